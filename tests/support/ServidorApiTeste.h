#pragma once

#include "ServidorHttpTeste.h"

class QNetworkAccessManager;

#include <QJsonArray>

// The maker's API server as the tests need it: a scripted loopback server
// (see ServidorHttpTeste) with the badge endpoints and the set-up every
// server test repeats. Later feature families add their own conveniences here.
class ServidorApiTeste : public ServidorHttpTeste {
public:
    static const QString kAbrir; // "/v1/sessao/abrir"
    static const QString kRenovar; // "/v1/sessao/renovar"
    static const QString kFechar; // "/v1/sessao/fechar"
    static const QString kCadastro; // "/v1/consultorio/cadastro": PUT sends, GET reads back
    // The three steps of the desktop-password reset.
    static const QString kSenhaSolicitar; // "/v1/consultorio/senha/solicitar"
    static const QString kSenhaConfirmar; // "/v1/consultorio/senha/confirmar"
    static const QString kSenhaConcluir; // "/v1/consultorio/senha/concluir"
    // The notice relay (WhatsApp, and e-mail with the invoice e-mail).
    static const QString kAvisosWhatsApp; // "/v1/avisos/whatsapp"
    static const QString kAvisosEmail; // "/v1/avisos/email"
    // The failure list (GET) and its discard (POST {"aviso_ids": [...]}).
    static const QString kFalhas; // "/v1/avisos/falhas"
    static const QString kDescartarFalhas; // "/v1/avisos/falhas/descartar"
    // The patients' confirmation answers, read page by page (GET, "desde").
    static const QString kConfirmacoes; // "/v1/confirmacoes"

    // The phone family: agenda copies (PUT "/v1/celulares/<id>/retrato") and
    // pairing codes (POST, then GET and DELETE of "/v1/celulares/pareamentos/<id>").
    static const QString kRetratos; // "/v1/celulares/*": every copy upload
    static const QString kPareamentos; // "/v1/celulares/pareamentos"

    explicit ServidorApiTeste(QObject* pai = nullptr);

    // Listens on loopback and points "servidor/url_api" at this server.
    bool ligar();

    // Gives this computer the server token `token` (empty: none) through the
    // real token vault, on a data folder of the test's own.
    static void usarToken(const QString& token);

    // What a test that talks to a stand-in undoes after each case: the manager
    // and the server go (in that order), the badge state is forgotten and the
    // envelope's deadline is back to its default.
    static void encerrar(ServidorHttpTeste* servidor, QNetworkAccessManager* nam);

    // Badge replies as the server sends them.
    static Resposta cracha(int renovarACadaS = 0);
    static Resposta emOutroComputador(const QString& nome, const QString& desde = QString());
    static Resposta emDisputa();
    static Resposta assumida(const QString& nome, const QString& em = QString());
    // 409 "sessao_nao_ativa", with `motivo` and, when given, `nome`.
    static Resposta recusa(const QString& motivo, const QString& nome = QString());
    // An error reply: `status` with {"erro": codigo} and the keys of `mais`.
    static Resposta erro(int status, const QString& codigo, const QJsonObject& mais = QJsonObject());
    // Answers of `status` the server begins and does not finish: a JSON
    // body that breaks off after its first bytes (the connection closes),
    // the same body that stops there with the connection left open (only
    // the client's deadline ends it), and a body a byte past the envelope's
    // cap.
    static Resposta quebrada(int status);
    static Resposta parada(int status);
    static Resposta grandeDemais(int status);

    // A notice the relay took: 200 {"ok": true, "aviso_id": avisoId} with the keys of `mais`.
    static Resposta avisoAceito(const QString& avisoId, const QJsonObject& mais = QJsonObject());

    // Opening and renewal both grant the badge; the release answers 200.
    void concederCracha(int renovarACadaS = 0);
    void quandoAbrir(const Resposta& r) { quando("POST", kAbrir, r); }
    void quandoRenovar(const Resposta& r) { quando("POST", kRenovar, r); }
    void quandoEnviarCadastro(const Resposta& r) { quando("PUT", kCadastro, r); }
    void quandoBuscarCadastro(const Resposta& r) { quando("GET", kCadastro, r); }

    // The relay's answers to successive posts; the last one repeats.
    void quandoWhatsApp(const QList<Resposta>& rs) { quandoSequencia("POST", kAvisosWhatsApp, rs); }
    void quandoEmail(const QList<Resposta>& rs) { quandoSequencia("POST", kAvisosEmail, rs); }

    // One page of answers: 200 {"respostas": respostas} with "proximo_desde"
    // when `proximo` is given.
    static Resposta paginaConfirmacoes(const QJsonArray& respostas, const QString& proximo = QString());
    // The answers to successive page requests; the last one repeats.
    void quandoConfirmacoes(const QList<Resposta>& rs) { quandoSequencia("GET", kConfirmacoes, rs); }

    // 200 {"falhas": falhas}.
    static Resposta listaFalhas(const QJsonArray& falhas);
    // The answers to successive fetches of the failure list; the last one repeats.
    void quandoFalhas(const QList<Resposta>& rs) { quandoSequencia("GET", kFalhas, rs); }
    void quandoDescartar(const Resposta& r) { quando("POST", kDescartarFalhas, r); }

    // Every copy upload gets `r`.
    void quandoRetrato(const Resposta& r) { quando("PUT", kRetratos, r); }
    // The copy uploads received, in order.
    QList<Pedido> retratos() const;
    // 201 with a new pairing code: {"pareamento_id", "codigo", "url"}.
    static Resposta codigoPareamento(const QString& id, const QString& codigo, const QString& url);
    // A poll answer: 200 {"status": status}, and when `celularId` is given
    // {"celular": {"id", "nome"}}.
    static Resposta situacaoPareamento(
        const QString& status, const QString& celularId = QString(), const QString& nome = QString());
    void quandoPedirCodigo(const QList<Resposta>& rs) { quandoSequencia("POST", kPareamentos, rs); }
    void quandoConsultarPareamento(const QList<Resposta>& rs)
    {
        quandoSequencia("GET", kPareamentos + QStringLiteral("/*"), rs);
    }

    // The queue that closes or reopens the reminders of changed appointments
    // ("/v1/avisos/referencias/encerrar" and ".../reabrir"): the answers to
    // successive posts, both paths counted as one
    // sequence in arrival order; the last one repeats.
    void quandoReferencias(const QList<Resposta>& rs);
    // The reference posts received (both paths), oldest first.
    QList<Pedido> pedidosReferencias() const;

    // The phones' list and change requests: GET "/v1/celulares", GET
    // "/v1/celulares/pedidos" (one batch each) and the answers, POST
    // "/v1/celulares/pedidos/<id>/resultado".
    static const QString kListaCelulares; // "/v1/celulares"
    static const QString kPedidosCelular; // "/v1/celulares/pedidos"
    void quandoListaCelulares(const Resposta& r) { quando("GET", kListaCelulares, r); }
    // The batches handed out to successive fetches; the last one repeats.
    void quandoLotes(const QList<Resposta>& rs) { quandoSequencia("GET", kPedidosCelular, rs); }
    void quandoResultadoPedido(const Resposta& r) { quando("POST", kPedidosCelular + QStringLiteral("/*"), r); }
    // 200 {"pedidos": pedidos}.
    static Resposta lote(const QJsonArray& pedidos);
    // 200 {"celulares": celulares}.
    static Resposta listaCelulares(const QJsonArray& celulares);
    // A waiting request as the server lists it, `documento` sealed as the
    // phone application does: a random nonce, then XChaCha20-Poly1305 (IETF)
    // under `chave` with the request prefix, the phone id, ":" and `uuid` as
    // associated data, in Base64.
    static QJsonObject pedidoSelado(const QString& uuid, const QString& celularId, const QByteArray& chave,
        const QByteArray& documento);
    static QString selar(const QByteArray& chave, const QByteArray& adicionais, const QByteArray& documento);
    // The answers received, in order: the request id of the path and the body.
    QList<QPair<QString, QJsonObject>> resultadosPedidos() const;
    // The batch fetches received.
    int buscasDeLote() const { return int(pedidosPara(kPedidosCelular).size()); }

    // A reset the server goes along with: the code went to `emailMascarado`,
    // its confirmation gives `autorizacao`, and the conclusion answers 200.
    void concederRedefinicao(const QString& emailMascarado, const QString& autorizacao);
};
