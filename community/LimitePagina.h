#pragma once

#include <QString>

class QLabel;
class QWidget;

// How much of one page of messages the forum conversation and the support
// chat show. The server pages its messages, but a page that came with far
// more than a person reads at once (many messages, or very long ones) would
// hold the window for seconds while its cards are laid out; such a page
// shows its first messages and a line that says how many were left out.
namespace LimitePagina {

// The most message cards one page shows, and the most characters of text
// they hold together (a dozen messages as long as the composers allow):
// past either, the rest of the page is left out.
constexpr int kMensagens = 100;
constexpr int kCaracteres = 60000;
// The most characters one card shows of its text (four times what the
// composers let anyone write); a longer text ends in "…".
constexpr int kTextoMensagem = 20000;

// Counts what a page has shown and says when it has shown enough.
class Contagem {
public:
    // Whether a message with `caracteres` of text still goes on the page
    // (it counts with what its card shows of it); once one does not, no
    // later one does.
    bool cabe(qsizetype caracteres);
    int deixadas() const { return m_deixadas; }

private:
    int m_mostradas = 0;
    qsizetype m_caracteres = 0;
    int m_deixadas = 0;
};

// A message's text as a card shows it: whole up to kTextoMensagem
// characters, else its start and "…".
QString textoDaMensagem(const QString& texto);

// `onde` ("Esta página", "Esta conversa") + " tem mais %1 mensagens, que não
// foram mostradas." (the singular for one) as the line closing the column,
// plain text.
QLabel* rotuloDeixadas(int quantas, const QString& onde, QWidget* pai);

} // namespace LimitePagina
