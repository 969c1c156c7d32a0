#pragma once

#include "community/ForumApi.h"
#include "community/LimitePagina.h"
#include "ui/PerguntaDescartar.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class AnexosEditor;
class RotuloNome;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QNetworkAccessManager;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

// The work page "Grupo de Discussões": the professionals' forum in the main
// window's content area. The rules come first; then the area chooser (the
// general area and the user's private groups), the topic list on the left
// and the open topic's conversation on the right, with the report and
// moderation actions. Everything lives on the maker's server and goes
// through ForumApi on the page's own network manager, so pending requests
// end with the page. The page's parts are built in ForumView*.cpp, one file
// each: the frame and rules here, the areas, the topic list, the
// conversation, the message card and the moderation.
class ForumView : public QWidget, public PerguntaDescartar::Pagina {
    Q_OBJECT
public:
    explicit ForumView(QWidget* parent = nullptr);

    // Asks before what was written and not sent is lost: the reply being
    // typed with its attachments, or a new topic the server refused.
    bool podeSair() override;

    // The common reaction to a failed forum request: the warning, then the
    // rules again on "regras_nao_aceitas", or writing off on a block code.
    void mostrarErro(const QString& mensagem, const QString& codigo, const QJsonObject& corpo);
    // Stores and shows whether the user may write, and why not.
    void aplicarPermissao(bool pode, const QString& motivo, const QString& detalhes);
    void atualizarBotaoEnviar();

    void pedirAceite(const QJsonObject& regras);
    // Reloads the area chooser, then selects `grupoSelecionado` (empty: the
    // general area) and applies it.
    void carregarGrupos(const QString& grupoSelecionado);
    void atualizarConvitesGrupo();
    void atualizarArea();

    void carregarAssuntos(int pagina);
    void mostrarAssuntos(const QJsonArray& assuntos, bool acrescentar);

    // Opens a topic at `pagina`; 0 lets the server choose the page. `depois`
    // runs once the answer has been dealt with: given the page when it was
    // shown, null when it failed or was dropped.
    void abrirAssunto(
        const QString& id, int pagina, std::function<void(const QJsonObject* pagina)> depois = {});
    void mostrarMensagens(const QJsonObject& corpo);
    void recarregarAssunto();
    void limparConversa();
    void editarMensagem(const QJsonObject& mensagem);
    void apagarMensagem(const QString& id);
    void abrirAnexo(const QString& id, const QString& nome);
    void salvarAnexo(const QString& id, const QString& nome);

    void denunciarMensagem(const QString& id);
    void ocultarMensagem(const QString& id);
    void reexibirMensagem(const QString& id);
    void suspenderAutor(const QJsonObject& autor);

Q_SIGNALS:
    void solicitarFechar();

private Q_SLOTS:
    void iniciar();
    void buscar();
    void maisAssuntos();
    void assuntoSelecionado();
    void novoAssunto();
    void enviarResposta();
    void alternarSeguir();
    void paginaAnterior();
    void proximaPagina();
    void mostrarRegras();
    void ocultarOuReexibirAssunto();
    void areaMudou();
    void criarGrupo();
    void gerenciarGrupo();
    void abrirConvitesGrupo();

private:
    // A new topic the server refused: what was typed, kept for the next
    // "+ Novo assunto" in the same area.
    struct Rascunho {
        bool guardado = false;
        QString area;
        QString titulo;
        QString texto;
        QJsonArray anexos; // attachment records, already on the server
    };

    void montarInterface();
    QWidget* criarPainelAssuntos();
    QWidget* criarPainelConversa();
    QWidget* criarCartaoMensagem(const QJsonObject& mensagem);
    void mostrarConvites(int pendentes);
    // The reply of a change to a message or topic: any error shown, then
    // the open topic reloaded in every case.
    ForumApi::Retorno mostrarERecarregar();
    void descartarRascunho();
    void rolarParaNovas();
    // Takes every part and button out of the message column, deleted later.
    void esvaziarColuna();

    // The page shown in parts (ForumViewPartes.cpp): one part of the page's
    // messages as a block of cards, with the unread marker when it holds
    // the first unread message.
    QWidget* criarParte(int parte);
    void mostrarParteAnterior();
    void mostrarParteSeguinte();
    // The buttons above and below the parts shown, for the parts not shown.
    void atualizarBotoesPartes();

    // The reply box while a reply is being sent: nothing can be typed or
    // attached, and nothing sent again.
    void travarResposta(bool travar);
    // Whether the reply box or its strip holds anything.
    bool respostaEscrita() const;
    // True when the reply may be left for another topic or area: nothing
    // is in the box, or the user answered Sim to "Descartar as
    // alterações?"; then the box and the strip are emptied (nothing deleted
    // on the server).
    bool deixarResposta();
    // Empties the box and the strip (nothing deleted on the server).
    void esvaziarResposta();
    // After the reply number `numero`, `texto`, got an answer that came
    // cut: the topic is read again, the box still locked, and a message of
    // this professional with that text newer than `depoisDe` (the newest
    // shown before the send) means it was stored, so the box is emptied.
    void conferirResposta(int numero, const QString& texto, const QDateTime& depoisDe);

    QNetworkAccessManager* rede;
    bool podeModerar = false;
    bool moderador = false;
    int denunciasAbertas = 0;
    QString grupoAtual;
    bool administradorDoGrupo = false;
    bool podeEscrever = false;
    QString motivoBloqueio;
    QString detalhesBloqueio;
    QString textoRegras;
    int paginaAssuntos = 1;
    int totalPaginasAssuntos = 1;
    QString busca;
    QString assuntoAtual;
    QJsonObject dadosAssunto;
    int paginaMensagens = 1;
    int totalPaginasMensagens = 1;
    Rascunho rascunho;
    // The messages of the page shown, split in the parts one pass lays out;
    // the parts from `primeiraParte` to `ultimaParte` are on screen.
    QJsonArray mensagensPagina;
    QList<qsizetype> limitesPartes;
    QString primeiraNaoLida;
    int primeiraParte = 0;
    int ultimaParte = 0;
    // The scroll to the marker or the end of a page just shown is still to
    // come; a part added first takes its place.
    bool rolarAoAbrir = false;
    // The reply being sent: its number, so that the answer to a reply the
    // user discarded meanwhile does not touch the box.
    bool enviandoResposta = false;
    int envioResposta = 0;

    QLabel* rotuloPapel = nullptr;
    QComboBox* comboArea = nullptr;
    QPushButton* botaoCriarGrupo = nullptr;
    QPushButton* botaoGerenciarGrupo = nullptr;
    QPushButton* botaoConvites = nullptr;
    QLineEdit* campoBusca = nullptr;
    QPushButton* botaoNovoAssunto = nullptr;
    QCheckBox* caixaOcultos = nullptr;
    QListWidget* listaAssuntos = nullptr;
    QPushButton* botaoMaisAssuntos = nullptr;
    RotuloNome* rotuloAssunto = nullptr;
    QLabel* rotuloTitulo = nullptr;
    RotuloNome* rotuloInfoAssunto = nullptr;
    QPushButton* botaoSeguir = nullptr;
    QPushButton* botaoModerarAssunto = nullptr;
    QScrollArea* areaMensagens = nullptr;
    QWidget* painelMensagens = nullptr;
    QVBoxLayout* layoutMensagens = nullptr;
    QPushButton* botaoAnterior = nullptr;
    QPushButton* botaoSeguinte = nullptr;
    QLabel* rotuloPagina = nullptr;
    QLabel* rotuloBloqueio = nullptr;
    QPlainTextEdit* campoResposta = nullptr;
    QLabel* contadorResposta = nullptr;
    QPushButton* botaoEnviar = nullptr;
    AnexosEditor* anexosResposta = nullptr;
    QPointer<QLabel> marcadorNovas;
    QPointer<QPushButton> botaoAnteriores;
    QPointer<QPushButton> botaoSeguintes;
    LimitePagina::Ancora* ancora = nullptr;
};
