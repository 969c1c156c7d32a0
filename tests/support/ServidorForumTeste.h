#pragma once

#include "ServidorApiTeste.h"

// The community family of the maker's server: attachments of the forum and
// the support chat, groups and group invitations. Routes are scripted per
// test with `quando` as on any ServidorHttpTeste; these are the replies the
// server sends, and the decoding of what the client sent.
class ServidorForumTeste : public ServidorApiTeste {
public:
    static const QString kAnexosForum; // "/v1/forum/anexos"
    static const QString kAnexosSuporte; // "/v1/suporte/anexos"
    static const QString kGrupos; // "/v1/forum/grupos"
    static const QString kConvites; // "/v1/forum/grupos/convites"
    static const QString kRegras; // "/v1/forum/regras"
    static const QString kAceitar; // "/v1/forum/regras/aceitar"
    static const QString kAssuntos; // "/v1/forum/assuntos": GET lists, POST creates

    explicit ServidorForumTeste(QObject* pai = nullptr);

    // Every upload POSTed to `caminho` is stored: 201 {"anexo": {"id": "a1",
    // "nome": the decoded "X-Anexo-Nome", "tamanho": bytes received}}, ids
    // counting up from a1. `atrasoMs` holds each reply.
    void aceitarUploads(const QString& caminho, int atrasoMs = 0);

    // A download reply: 200 with `dados` and, when not null, the header
    // "X-Anexo-Sha256: digest".
    static Resposta anexo(const QByteArray& dados, const QByteArray& digest);

    // The forum rules: version `versao`, accepted or not, writing allowed,
    // with the keys of `mais` on top.
    static Resposta regras(bool aceitas, int versao, const QJsonObject& mais = QJsonObject());
    // The query items of a request, in order, each name and value decoded.
    static QList<QPair<QString, QString>> consulta(const Pedido& p);

    // The name the client sent in "X-Anexo-Nome", percent-decoded from UTF-8.
    static QString nomeEnviado(const Pedido& p);

    // The cases of a reply whose 201 comes cut, for a _data() table:
    // "resposta" (quebrada, parada or grandeDemais; only parada waits out
    // the client's deadline), "guardada" (the stand-in stores
    // the reply as it answers), "igualAntes" (an older message of this
    // professional with the same text is there already) and "caixa" (how
    // the box shown, titled `titulo`, starts).
    static void casosDeRespostaCortada(const QString& titulo);

private:
    int m_proximoAnexo = 1;
};
