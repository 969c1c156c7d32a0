/*
 * Reads the server's JSON defensively and turns it into the texts, numbers and flags that the
 * forum page shows. The small readers at the top give a default for a missing or mistyped key, and
 * the functions below take their fields through them, so nested lookups need no checks of their
 * own. Nothing is stored between calls, and the current time is passed in, so a result depends on
 * the arguments, apart from dates shown in the machine's time zone.
 */
#include "community/ForumDados.h"

#include "community/ForumApi.h"
#include "ui/RotuloNome.h"

#include <QUrl>

#include <cmath>
#include <limits>

namespace ForumDados {

QString texto(const QJsonObject& o, const char* chave)
{
    const QJsonValue v = o.value(QLatin1String(chave));
    return v.isString() ? v.toString() : QString();
}

int inteiro(const QJsonObject& o, const char* chave, int padrao)
{
    // JSON numbers arrive as doubles. The range is tested before the cast because converting an
    // out-of-range double to int is undefined. So 3.0 gives 3, while 2.5 and 3000000000 give
    // `padrao`.
    const QJsonValue v = o.value(QLatin1String(chave));
    if (!v.isDouble())
        return padrao;
    const double d = v.toDouble();
    if (!std::isfinite(d) || d != std::floor(d) || d < double(std::numeric_limits<int>::min())
        || d > double(std::numeric_limits<int>::max()))
        return padrao;
    return int(d);
}

bool logico(const QJsonObject& o, const char* chave)
{
    // No conversion takes place: 1 and "true" read as false.
    return o.value(QLatin1String(chave)).toBool(false);
}

QJsonObject objeto(const QJsonObject& o, const char* chave)
{
    return o.value(QLatin1String(chave)).toObject();
}

QString textoNovas(int naoLidas)
{
    if (naoLidas <= 0)
        return QString();
    // Brings its own two leading spaces, so callers append it directly and an empty result leaves
    // no gap.
    return QStringLiteral("  (%1 nova%2)").arg(naoLidas).arg(naoLidas == 1 ? QString() : QStringLiteral("s"));
}

QString textoItemGrupo(const QJsonObject& grupo)
{
    QString t = QStringLiteral("👥 ") + RotuloNome::cortar(texto(grupo, "nome"))
        + textoNovas(inteiro(grupo, "nao_lidas"));
    if (texto(grupo, "meu_papel") == QLatin1String("administrador"))
        t += QStringLiteral("  · administrador");
    return t;
}

Paginacao lerPaginacao(const QJsonObject& corpo)
{
    Paginacao p;
    // The total is settled first because it is the upper bound of the page, and qBound needs a
    // maximum not below its minimum. Page 9 of 4 becomes 4; a total of 0 becomes 1.
    p.total = qMax(1, inteiro(corpo, "total_paginas", 1));
    p.pagina = qBound(1, inteiro(corpo, "pagina", 1), p.total);
    return p;
}

QString consultaAssuntos(int pagina, const QString& busca, bool incluirOcultos, const QString& grupo)
{
    QStringList itens;
    // Only values are encoded, so keys must be plain ASCII. Encoding keeps a search for "a&b" in
    // one parameter, as "a%26b".
    const auto item = [&itens](const char* chave, const QString& valor) {
        itens << QLatin1String(chave) + QLatin1Char('=')
                + QString::fromLatin1(QUrl::toPercentEncoding(valor));
    };
    item("pagina", QString::number(pagina));
    if (!busca.isEmpty())
        item("busca", busca);
    if (incluirOcultos)
        item("incluir_ocultos", QStringLiteral("1"));
    // The scope and the group id go together; without a group neither is sent. Page 2 of group 7
    // searched for "dor" gives "pagina=2&busca=dor&escopo=grupo&grupo_id=7".
    if (!grupo.isEmpty()) {
        item("escopo", QStringLiteral("grupo"));
        item("grupo_id", grupo);
    }
    return itens.join(QLatin1Char('&'));
}

QString textoItemAssunto(const QJsonObject& assunto)
{
    QString primeira;
    if (logico(objeto(assunto, "moderacao"), "oculto"))
        primeira += QStringLiteral("[OCULTO] ");
    if (logico(assunto, "seguindo"))
        primeira += QStringLiteral("★ ");
    primeira += RotuloNome::cortar(texto(assunto, "titulo")) + textoNovas(inteiro(assunto, "nao_lidas"));
    // A missing count reads as 0 and takes the plural: "0 mensagens", but "1 mensagem".
    const int total = inteiro(assunto, "total_mensagens");
    // One pass: a name holding "%2" stays as typed.
    const QString segunda
        = QStringLiteral("%1 · %2 mensage%3 · %4")
              .arg(RotuloNome::cortar(texto(objeto(assunto, "autor"), "nome")), QString::number(total),
                  total == 1 ? QStringLiteral("m") : QStringLiteral("ns"),
                  ForumApi::textoDataHora(texto(assunto, "ultima_atividade_em")));
    return primeira + QLatin1Char('\n') + segunda;
}

ComNome textoInfoAssunto(const QJsonObject& assunto)
{
    const QJsonObject autor = objeto(assunto, "autor");
    const QJsonObject moderacao = objeto(assunto, "moderacao");
    const QString oculto = logico(moderacao, "oculto")
        ? QStringLiteral(" · Oculto pela moderação: ") + texto(moderacao, "motivo")
        : QString();
    // The name stays a separate part so that the display can shorten it without touching the words
    // around it.
    return { QStringLiteral("Aberto por "), texto(autor, "nome"),
        QStringLiteral(" (%1) em %2%3")
            .arg(ForumApi::rotuloConselho(autor), ForumApi::textoDataHora(texto(assunto, "criado_em")),
                oculto) };
}

ComNome linhaAutor(const QJsonObject& mensagem, bool podeModerar)
{
    const QJsonObject autor = objeto(mensagem, "autor");
    QString depois
        = QStringLiteral(" · %1 · %2")
              .arg(ForumApi::rotuloConselho(autor), ForumApi::textoDataHora(texto(mensagem, "criado_em")));
    if (!texto(mensagem, "editado_em").isEmpty())
        depois += QStringLiteral(" (editada)");
    // toVariant() lets the id arrive as a number or as a string. The key may be absent even for
    // someone who can moderate, and then nothing is added.
    if (podeModerar && autor.contains(QLatin1String("id_sistema")))
        depois += QStringLiteral(" · ID ") + autor.value(QLatin1String("id_sistema")).toVariant().toString();
    return { QString(), texto(autor, "nome"), depois };
}

QString textoBotaoAnexo(const QJsonObject& anexo)
{
    // The upper bound keeps the cast to qint64 defined, and below it a double still holds each
    // whole number exactly.
    const double tamanho = anexo.value(QLatin1String("tamanho")).toDouble();
    // A negative or absurd size from the server reads as nothing.
    const qint64 bytes = std::isfinite(tamanho) && tamanho > 0 && tamanho < 9.0e15 ? qint64(tamanho) : 0;
    QString nome = texto(anexo, "nome");
    nome.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return QStringLiteral("📎 %1  (%2, %3)")
        .arg(nome, texto(anexo, "tipo").toUpper(), ForumApi::textoTamanho(bytes));
}

QDateTime editavelAte(const QJsonObject& mensagem)
{
    return QDateTime::fromString(texto(mensagem, "editavel_ate"), Qt::ISODateWithMs);
}

Acoes acoesDaMensagem(
    const QJsonObject& mensagem, bool podeModerar, bool moderador, bool areaGeral, const QDateTime& agoraUtc)
{
    Acoes a;
    const bool oculta = logico(mensagem, "oculta");
    const QJsonObject autor = objeto(mensagem, "autor");
    const QJsonObject moderacao = objeto(mensagem, "moderacao");
    const bool minha = logico(autor, "eu");
    const QDateTime ate = editavelAte(mensagem);
    // Editing follows the window sent with the message, not `minha`: a missing or unreadable
    // "editavel_ate" gives an invalid date and no edit action. The comparison is strict, so at the
    // very end of the window editing is already over.
    a.editar = !oculta && ate.isValid() && ate > agoraUtc;
    a.apagar = !oculta && minha;
    a.denunciar = !oculta && !minha;
    if (podeModerar) {
        a.ocultar = !oculta;
        // Only what moderation hid can be shown again; a message its author deleted has no text
        // left to restore.
        a.reexibir = oculta && texto(moderacao, "ocultada_por") == QLatin1String("moderacao");
        // Suspending asks for more than podeModerar: the user must also be `moderador`, in the
        // general area, looking at someone else's message whose author id was sent.
        a.suspender = !minha && autor.contains(QLatin1String("id_sistema")) && areaGeral && moderador;
        a.denuncias = qMax(0, inteiro(moderacao, "denuncias_abertas"));
    }
    return a;
}

} // namespace ForumDados
