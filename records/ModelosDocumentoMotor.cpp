/*
 * Turns a template into a finished document: preencher replaces the placeholders,
 * documentoComCabecalho puts the letterhead on top, and gerarPdf prints the resulting HTML to PDF
 * bytes. The rest of the program supplies fields, values, letterhead and the change confirmation
 * as callbacks in one shared Configuracao, set through configurar. Each callback is optional and
 * has a fallback here, so these functions also work before configurar runs.
 */
#include "records/ModelosDocumento.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSet>
#include <QTextDocument>

namespace ModelosDocumento {

namespace {

// The single process-wide configuration, created on first use; configurar replaces it as a whole,
// and references returned by configuracao() then see the new contents.
Configuracao& guardada()
{
    static Configuracao configuracao;
    return configuracao;
}

// A value as HTML text: markup characters escaped, line breaks kept.
QString comoTexto(const QString& valor)
{
    // Escaping must come before the line breaks are replaced, otherwise the inserted <br> tags
    // would be escaped too and show up as text.
    QString escapado = valor.toHtmlEscaped();
    escapado.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    return escapado;
}

// What lies between <body ...> and </body>, or the whole text when it is a
// fragment.
QString corpoDe(const QString& html)
{
    static const QRegularExpression corpo(QStringLiteral("<body[^>]*>(.*)</body>"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = corpo.match(html);
    return m.hasMatch() ? m.captured(1) : html;
}

} // namespace

void configurar(const Configuracao& configuracao)
{
    // The callbacks are stored before the table is checked, so they are in force even when the
    // table cannot be prepared; that failure is only logged.
    guardada() = configuracao;
    QString erro;
    if (!garantirTabela(&erro))
        qWarning().noquote() << "[ModelosDocumento] tabela de modelos indisponível:" << erro;
}

const Configuracao& configuracao()
{
    return guardada();
}

QList<Campo> campos(const QString& contexto)
{
    return guardada().campos ? guardada().campos(contexto) : QList<Campo>();
}

QHash<QString, QString> valores(const QString& contexto, int id)
{
    return guardada().valores ? guardada().valores(contexto, id) : QHash<QString, QString>();
}

Cabecalho cabecalho()
{
    return guardada().cabecalho ? guardada().cabecalho() : Cabecalho();
}

// Without a callback, pronto runs synchronously, before this function returns, with the result of
// cabecalho(). An empty pronto is tolerated on that path.
void pedirCabecalho(QObject* dono, std::function<void(const Cabecalho&)> pronto)
{
    if (guardada().pedirCabecalho)
        guardada().pedirCabecalho(dono, std::move(pronto));
    else if (pronto)
        pronto(cabecalho());
}

bool confirmarAlteracao(QWidget* pai)
{
    // With no callback set, the change is allowed.
    return !guardada().confirmarAlteracao || guardada().confirmarAlteracao(pai);
}

// Copies the HTML in one pass, replacing known placeholders. With a field {data, "Data"} and no
// value for it, "Dia {data}, {x}" becomes "Dia , {x}", with "Data" in vazios and "{x}" in
// desconhecidos. Each key is reported at most once, however often it occurs.
Preenchimento preencher(
    const QString& html, const QList<Campo>& campos, const QHash<QString, QString>& valores)
{
    // A key starts with a letter or underscore, so "{1a}" and "{a b}" are not placeholders and
    // pass through as plain text.
    static const QRegularExpression marcador(QStringLiteral("\\{([A-Za-z_][A-Za-z0-9_]*)\\}"));
    QHash<QString, QString> descricoes;
    for (const Campo& c : campos)
        descricoes.insert(c.chave, c.descricao);

    Preenchimento resultado;
    QSet<QString> vistos;
    qsizetype inicio = 0;
    QRegularExpressionMatchIterator it = marcador.globalMatch(html);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // Copies the text between the previous placeholder and this one; inicio then moves past
        // the match.
        resultado.html += QStringView(html).mid(inicio, m.capturedStart() - inicio);
        inicio = m.capturedEnd();
        const QString chave = m.captured(1);
        // What makes a key known is the field list, not the values: a value whose key has no field
        // is never used.
        if (!descricoes.contains(chave)) {
            resultado.html += m.captured(0);
            if (!vistos.contains(chave))
                resultado.desconhecidos.append(m.captured(0));
            vistos.insert(chave);
            continue;
        }
        // Whitespace alone counts as empty. The value goes to the output without being scanned
        // again, so braces inside a patient's data are not expanded.
        const QString valor = valores.value(chave).trimmed();
        resultado.html += comoTexto(valor);
        if (valor.isEmpty() && !vistos.contains(chave))
            resultado.vazios.append(descricoes.value(chave));
        vistos.insert(chave);
    }
    resultado.html += QStringView(html).mid(inicio);
    return resultado;
}

QString documentoComCabecalho(const Cabecalho& cabecalho, const QString& corpo)
{
    QString topo;
    const bool temTexto = !cabecalho.nome.trimmed().isEmpty() || !cabecalho.linhas.isEmpty();
    // With no name, no lines and no logo, topo stays empty and the page has neither table nor
    // rule.
    if (temTexto || !cabecalho.logotipo.isNull()) {
        QString texto;
        if (!cabecalho.nome.trimmed().isEmpty())
            texto += QStringLiteral("<span style=\"font-size:14pt; font-weight:bold;\">%1</span>")
                         .arg(comoTexto(cabecalho.nome.trimmed()));
        for (const QString& linha : cabecalho.linhas)
            texto += QStringLiteral("<br>") + comoTexto(linha);
        QString logo;
        const QString uri = imagemParaDataUri(cabecalho.logotipo);
        if (!uri.isEmpty())
            logo = QStringLiteral("<td width=\"1%\" valign=\"middle\"><img src=\"%1\" height=\"70\"></td>")
                       .arg(uri);
        topo = QStringLiteral("<table width=\"100%\" cellpadding=\"4\"><tr>%1"
                              "<td valign=\"middle\">%2</td></tr></table><hr>")
                   .arg(logo, texto);
    }
    // A body that is a complete HTML page is reduced to its inner part, so that no second html
    // element is nested in this one.
    return QStringLiteral("<html><head><meta charset=\"utf-8\"></head><body>") + topo + corpoDe(corpo)
        + QStringLiteral("</body></html>");
}

QByteArray gerarPdf(const QString& html, const QString& titulo, QString* erro)
{
    QByteArray bytes;
    {
        // The end of this block destroys the document, the writer and the buffer, in that order,
        // so the check below reads finished output.
        QBuffer saida(&bytes);
        saida.open(QIODevice::WriteOnly);
        QPdfWriter pdf(&saida);
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
            QMarginsF(20, 15, 20, 15), QPageLayout::Millimeter));
        pdf.setResolution(300);
        pdf.setTitle(titulo);
        pdf.setCreator(guardada().nomeProduto);

        QTextDocument documento;
        documento.setHtml(html);
        // Must come after setHtml, which creates the image fragments it looks for, and before
        // print, which draws them.
        registrarImagensEmbutidas(&documento);
        documento.print(&pdf);
    }
    if (!bytes.startsWith("%PDF")) {
        qWarning() << "[ModelosDocumento] o PDF não foi gerado";
        if (erro)
            *erro = QStringLiteral("Não foi possível gerar o PDF do documento.");
        return {};
    }
    return bytes;
}

} // namespace ModelosDocumento
