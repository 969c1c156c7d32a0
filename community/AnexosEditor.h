#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QStringList>
#include <QWidget>

#include <functional>

class QLabel;
class QNetworkAccessManager;
class QPushButton;
class QVBoxLayout;

// The attachment strip under a forum message editor: chooses files, uploads
// them at once (several at a time), shows one chip per finished upload and
// takes chips back. At most 5 attachments, uploads in flight counted. The
// owner reads `ids` for its message and refuses to send while `enviando`.
class AnexosEditor : public QWidget {
    Q_OBJECT
public:
    // Called at the end of every refresh, when set.
    std::function<void()> aoMudar;

    AnexosEditor(QNetworkAccessManager* rede, QWidget* parent = nullptr);

    // The "📎 Anexar" action: the notice, the chooser and the uploads.
    void anexar();
    // The uploaded attachments' ids, in the order their uploads finished.
    QStringList ids() const;
    // Their records as the server gave them ("id", "nome", "tamanho").
    QJsonArray registros() const;
    // Uploads started and not yet answered.
    int enviando() const { return m_enviando; }
    // Removes every chip; with `apagarNoServidor`, first asks the server to
    // delete each one (answers ignored). Uploads still running belong to the
    // message let go: they no longer count, their chips never come (a file
    // meant for one message never lands in the next one's strip), and with
    // `apagarNoServidor` what they upload is deleted as it arrives.
    void limpar(bool apagarNoServidor);
    // Status line and button, then aoMudar.
    void atualizar();
    // Adds the chip of a finished upload.
    void adicionarChip(const QJsonObject& anexo);

    // Asks the server to delete a forum attachment; the answer is ignored.
    static void apagarNoServidor(QNetworkAccessManager* rede, const QString& id);

private:
    void retirar(const QString& id);

    QNetworkAccessManager* rede;
    QPushButton* botaoAnexar;
    QLabel* rotuloSituacao;
    QVBoxLayout* layoutChips;
    struct Chip {
        QJsonObject anexo;
        QWidget* widget;
    };
    QList<Chip> m_anexos;
    int m_enviando = 0;
    // Which message the running uploads belong to: each limpar starts a new
    // one; those let go with their attachments deleted on the server.
    int m_geracao = 0;
    QSet<int> m_geracoesApagadas;
};
