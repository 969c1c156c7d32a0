#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

// What the maker's server says is new for this practice (the answer of GET
// "/v1/novidades"), read into the texts of the status bar's news buttons.
// Every key is optional: a missing or mistyped one counts as zero, empty or
// false, a negative count as zero. Names from the answer are cut to
// RotuloNome::kMaximo characters as they are read, and HTML-escaped before
// they enter a tooltip.
namespace Novidades {

struct ConviteEmpresa {
    QString id;
    QString empresa; // trade name, else the legal name
    QString cnpj; // as the server sent it
    QString convidadoPor;
};

struct ConviteGrupo {
    QString id;
    QString grupo;
    QString convidadoPor;
};

struct Resumo {
    // Forum: unread messages in followed topics and groups, open reports.
    qint64 naoLidasForum = 0;
    qint64 denunciasAbertas = 0;
    QString dicaForum; // empty when there is nothing to say

    // Support chat.
    bool suporteDisponivel = false;
    QString assuntoSuportePendente; // first topic with an unread staff answer
    QString dicaSuporte; // empty when there is nothing to say

    QList<ConviteEmpresa> convitesEmpresa;
    QList<ConviteGrupo> convitesGrupo;
    QString dicaConvites; // empty without invitations
};

Resumo ler(const QJsonObject& resposta);

// The question that announces a company invitation (plain text).
QString textoConviteEmpresa(const ConviteEmpresa& convite);

} // namespace Novidades
