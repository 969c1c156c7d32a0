#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QPushButton;
class QScrollArea;
class QWidget;

// How much of one page of messages the forum conversation and the support
// chat lay out at a time. The server pages its messages, but a page that
// came with far more than a person reads at once (many messages, or very
// long ones) would hold the window for seconds while its cards are laid out;
// such a page is shown in parts, one pass each, and the column offers the
// part before or after the ones shown, so that every message can be read.
namespace LimitePagina {

// The most message cards one part holds, and the most characters of text
// they hold together (a dozen messages as long as the composers allow):
// past either, the next message starts the next part.
constexpr int kMensagens = 100;
constexpr int kCaracteres = 60000;
// The most characters one card shows of its text (four times what the
// composers let anyone write); a longer text ends in "…".
constexpr int kTextoMensagem = 20000;

// The parts of a page whose messages have `caracteres` of text each, in
// display order: the index where each part starts, then the number of
// messages, so that part i is [limites[i], limites[i + 1]). Each part holds
// at least one message. Counted from the first message, or with `doFim`
// from the last one backwards (a conversation that opens on its latest
// messages keeps its latest part full). A message counts with what its card
// shows of it.
QList<qsizetype> partes(const QList<qsizetype>& caracteres, bool doFim);

// A message's text as a card shows it: whole up to kTextoMensagem
// characters, else its start and "…".
QString textoDaMensagem(const QString& texto);

// The button at an end of the column that shows `quantas` more messages:
// "Mostrar mais %1 mensagens desta página" below the last card,
// "Mostrar %1 mensagens anteriores desta página" above the first (without
// "desta página" when the column holds a whole conversation), with
// "mensagem" in the singular for one.
enum class Lado { Seguintes, Anteriores, AnterioresDaConversa };
QPushButton* botaoMostrar(Lado lado, int quantas, QWidget* pai);

// Keeps a widget of a scroll area's column where it is on screen while the
// column grows above it (a part added on top), until the user scrolls the
// area or another widget is held.
class Ancora : public QObject {
public:
    explicit Ancora(QScrollArea* area);
    // Holds `alvo`, a direct child of the area's widget; null lets go.
    void prender(QWidget* alvo);

private:
    void manter();

    QScrollArea* m_area;
    QPointer<QWidget> m_alvo;
    int m_naTela = 0;
};

} // namespace LimitePagina
