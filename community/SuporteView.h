#pragma once

#include "community/LimitePagina.h"
#include "ui/PerguntaDescartar.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QNetworkAccessManager;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;
class RotuloNome;
class QWidget;

// The "Fale conosco" page: the practice's topics with the maker's staff, the
// conversation of the open one with its reply box, new topics and their
// attachments. A user the server confirms as staff also gets a staff mode
// over every practice's topics, with a search and resolve/reopen. Everything
// lives on the server; the page keeps nothing and its requests end with it.
class SuporteView : public QWidget, public PerguntaDescartar::Pagina {
    Q_OBJECT
public:
    // An uploaded attachment not sent yet: (id, file name).
    using Pendente = QPair<QString, QString>;

    explicit SuporteView(QWidget* parent = nullptr);

    // Opens one of the practice's own topics (a notice of a new answer):
    // back to "Meus assuntos" first; it opens when the current filter lists it.
    void irParaAssunto(const QString& id);

    // Asks before what was written and not sent is lost: the reply being
    // typed with its attachments, or a new topic the server refused.
    bool podeSair() override;

signals:
    void solicitarFechar();

private:
    // A topic row's text without the unread count the list added to it.
    static constexpr int kLidoRole = Qt::UserRole + 1;

    // ---- Topics and staff mode (SuporteView.cpp) ----
    void montarInterface();
    bool modoEquipe() const;
    QString caminhoBase() const;
    void carregarAssuntos(const QString& abrir);
    void verificarEquipe();
    void aplicarModo();
    void mostrarAssuntos(
        const QString& abrir, bool equipe, int status, const QJsonObject& corpo, const QString& erroRede);
    // A warning box titled `titulo` with the failure text of a reply.
    void avisarErro(const QString& titulo, int status, const QJsonObject& corpo, const QString& erroRede);
    // Sends one request of the page; a reply with status `sucesso` goes to
    // `aoSucesso`, any other to a warning box titled `titulo` and then to
    // `aoFalhar`. An empty `caminho` (an id refused for a path) warns at once
    // and sends nothing. Nothing runs once the page is gone.
    void pedir(const QByteArray& metodo, const QString& caminho, const QJsonObject* corpo,
        const QString& titulo, int sucesso, std::function<void(const QJsonObject&)> aoSucesso,
        std::function<void()> aoFalhar = {});

    // ---- Conversation (SuporteViewConversa.cpp) ----
    void aoSelecionarAssunto();
    // `depois` runs once the answer has been dealt with: given the
    // conversation when it was shown, null when it failed.
    void carregarConversa(std::function<void(const QJsonObject* conversa)> depois = {});
    // base + "/assuntos/" + the open topic + "/mensagens"; empty for an id
    // that may not stand in a path.
    QString caminhoConversa() const;
    void mostrarConversa(const QJsonObject& resposta);
    QWidget* criarMensagem(const QJsonObject& mensagem, bool equipe);
    void enviarResposta(bool resolver);
    void resolverOuReabrir(bool resolver);
    void corrigirMensagem(const QString& id, const QString& texto);
    void limparNaoLidas();
    // A conversation too long for one pass opens on its latest part; the
    // button above the first message shown adds the part before it.
    QWidget* criarParte(int parte);
    void mostrarParteAnterior();
    void atualizarBotaoAnteriores();
    // The reply box while a reply is being sent: nothing can be typed,
    // attached or sent again.
    void travarResposta(bool travar);
    // Whether the reply box or its attachments hold anything.
    bool respostaEscrita() const;
    // True when the reply may be left for another topic: nothing is in the
    // box, or the user answered Sim to "Descartar as alterações?"; then the
    // box and the attachments are emptied (nothing deleted on the server).
    bool deixarResposta();
    // Empties the box and the attachments sent with it.
    void esvaziarResposta();
    // After the reply number `numero`, `texto`, got an answer that came
    // cut: the conversation is read again, the box still locked, and a
    // message of this side with that text newer than `depoisDe` (the newest
    // shown before the send) means it was stored, so the box is emptied.
    void conferirResposta(int numero, const QString& texto, const QDateTime& depoisDe);

    // ---- New topic and attachments (SuporteViewAnexos.cpp) ----
    void novoAssunto();
    void anexar(QWidget* pai, QList<Pendente>* lista, QWidget* faixa);
    void mostrarPendentes(QList<Pendente>* lista, QWidget* faixa);
    void apagarAnexo(const QString& id);
    void abrirAnexo(const QString& id, const QString& nome);
    void salvarAnexo(const QString& id, const QString& nome);

    QNetworkAccessManager* rede = nullptr;
    bool ehEquipe = false;
    QString assuntoAtual;
    QString situacaoAtual;
    QList<Pendente> pendentes;
    // Uploads for the reply box not yet answered, and which reply they are
    // for: one the user let go drops what they bring.
    int anexandoResposta = 0;
    int respostaDosAnexos = 0;
    // The messages of the conversation shown, in the parts one pass lays
    // out; the parts from `primeiraParte` to the last are on screen, drawn
    // as staff or not as `equipeConversa` says.
    QJsonArray mensagensConversa;
    QList<qsizetype> limitesPartes;
    int primeiraParte = 0;
    bool equipeConversa = false;
    // The reply being sent: its number, so that the answer to a reply the
    // user discarded meanwhile does not touch the box.
    bool enviandoResposta = false;
    int envioResposta = 0;

    // A refused new topic: what was typed and attached, offered again by the
    // next "Novo assunto" of this page so nothing written is lost.
    struct Rascunho {
        QString titulo;
        QString texto;
        QList<Pendente> anexos;
    };
    Rascunho rascunho;

    QPushButton* botaoNovo = nullptr;
    QComboBox* comboModo = nullptr;
    QComboBox* comboFiltro = nullptr;
    QLineEdit* campoBusca = nullptr;
    QListWidget* lista = nullptr;
    RotuloNome* rotuloTituloAssunto = nullptr;
    QLabel* rotuloCabecalho = nullptr;
    QPushButton* botaoResolver = nullptr;
    QPushButton* botaoReabrir = nullptr;
    QLabel* rotuloEquipe = nullptr;
    QVBoxLayout* layoutMensagens = nullptr;
    LimitePagina::Ancora* ancora = nullptr;
    QPointer<QPushButton> botaoAnteriores;
    QWidget* areaResposta = nullptr;
    QPlainTextEdit* caixaResposta = nullptr;
    QWidget* faixaPendentes = nullptr;
    QPushButton* botaoAnexar = nullptr;
    QPushButton* botaoResponderResolver = nullptr;
    QPushButton* botaoEnviar = nullptr;
};
