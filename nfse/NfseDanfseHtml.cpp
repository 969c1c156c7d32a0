/*
 * Builds the printable page of a note as one HTML string, with tables and inline styles, from data
 * that carregarDanfse has already prepared. The parts are joined from top to bottom: warnings,
 * issuer header, main box with the QR code, then the customer, service and value sections.
 * Escaping follows a split that changes must respect: linhaTabela takes plain text and escapes it,
 * while secao inserts its rows as finished markup. Besides the note's data, the header reads the
 * professional's CRP from the database and the logo from ModelosDocumento.
 */
#include "nfse/NfseDanfseHtml.h"

#include "nfse/NfseDanfseDados.h"
#include "nfse/NfseNotas.h"
#include "receiving/ImagemQrCode.h"
#include "records/ModelosDocumento.h"

#include <QImage>
#include <QLocale>
#include <QSqlQuery>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <cmath>

namespace Nfse {

namespace {

// Already markup, so it has to join texts that were escaped beforehand; escaping the joined line
// would print its entities literally.
const QString kSeparador = QStringLiteral(" &nbsp;·&nbsp; ");

QString esc(const QString& texto)
{
    return texto.toHtmlEscaped();
}

QLocale brasil()
{
    // A fixed locale keeps amounts Brazilian on a computer set to another language: 1234.5 prints
    // as "1.234,50".
    return QLocale(QLocale::Portuguese, QLocale::Brazil);
}

QString percentual(double valor)
{
    return brasil().toString(valor, 'f', 2) + QStringLiteral(" %");
}

QString crpDoProfissional()
{
    QSqlQuery q;
    if (q.exec(QStringLiteral("SELECT COALESCE(crp, '') FROM meu_cadastro WHERE id = 1 LIMIT 1")) && q.next())
        return q.value(0).toString().simplified();
    // A failed query and a missing row look the same to the header, which then simply leaves the
    // CRP out.
    return QString();
}

QString telefone(const QString& fone)
{
    QString d;
    for (const QChar c : fone)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            d += c;
    // Eleven digits split 2-5-4 and ten split 2-4-4: "00912345678" gives "(00) 91234-5678" and
    // "0012345678" gives "(00) 1234-5678". Any other length, such as a number with a country code,
    // is shown as received.
    if (d.size() == 11)
        return QStringLiteral("(%1) %2-%3").arg(d.left(2), d.mid(2, 5), d.mid(7));
    if (d.size() == 10)
        return QStringLiteral("(%1) %2-%3").arg(d.left(2), d.mid(2, 4), d.mid(6));
    return fone;
}

bool onzeDigitos(const QString& texto)
{
    // The text arrives already punctuated, so digits are counted instead of its length:
    // "123.456.789-01" has 14 characters but 11 digits.
    int n = 0;
    for (const QChar c : texto)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            ++n;
    return n == 11;
}

QString cabecalho(const DadosDanfse& d)
{
    QStringList linhas;
    linhas << QStringLiteral("<span style=\"font-size:12pt;\"><b>") + esc(d.emitenteNome)
            + QStringLiteral("</b></span>");
    QString documento = (onzeDigitos(d.emitenteDocumento) ? QStringLiteral("CPF ") : QStringLiteral("CNPJ "))
        + esc(d.emitenteDocumento);
    const QString crp = crpDoProfissional();
    if (!crp.isEmpty())
        documento += kSeparador + QStringLiteral("CRP ") + esc(crp);
    if (!d.emitenteInscricao.isEmpty())
        documento += kSeparador + QStringLiteral("Inscrição municipal ") + esc(d.emitenteInscricao);
    linhas << documento;
    if (!d.emitenteEndereco.isEmpty())
        linhas << esc(d.emitenteEndereco);
    QStringList contatos;
    const QString fone = telefone(d.emitenteFone);
    if (!fone.isEmpty())
        contatos << esc(fone);
    if (!d.emitenteEmail.isEmpty())
        contatos << esc(d.emitenteEmail);
    if (!contatos.isEmpty())
        linhas << contatos.join(kSeparador);
    if (!d.regime.isEmpty())
        linhas << esc(d.regime);

    QString celulaLogo;
    const QImage imagem = ModelosDocumento::imagemDoLogotipo();
    // The size checks also protect the two divisions below, which use the width and the height as
    // divisors.
    if (!imagem.isNull() && imagem.width() > 0 && imagem.height() > 0) {
        // The logo is made about as tall as the text beside it, 21 for the name and 15 for each
        // further line, so this must run after `linhas` is complete. With five lines the height is
        // 81; a 400 by 100 image would then be 324 wide, so it is limited to 200 and the height
        // recomputed as 50, keeping its proportions.
        double altura = 21 + 15 * (linhas.size() - 1);
        double largura = altura * imagem.width() / imagem.height();
        if (largura > 200) {
            largura = 200;
            altura = 200.0 * imagem.height() / imagem.width();
        }
        const long l = std::lround(largura);
        const long a = std::lround(altura);
        // All four values go in a single arg call, which replaces the markers in one pass; with
        // chained calls, a percent sequence inside the logo's text could be taken for a marker.
        // The extra 12 in the cell's width equals the table's padding of 6 on both sides.
        celulaLogo = QStringLiteral("<td width=\"%1\" valign=\"middle\"><img src=\"%2\" width=\"%3\" height=\"%4\"></td>")
                         .arg(QString::number(l + 12), ModelosDocumento::logotipo(), QString::number(l),
                             QString::number(a));
    }
    return QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"6\" border=\"0\"><tr>") + celulaLogo
        + QStringLiteral("<td valign=\"middle\">") + linhas.join(QStringLiteral("<br>"))
        + QStringLiteral("</td></tr></table>");
}

QString caixaPrincipal(const DadosDanfse& d)
{
    QString qr;
    // Without a key there is nothing to look up, so the code is left out; the cell keeps its
    // caption either way.
    if (!d.chaveAcesso.isEmpty()) {
        const QImage imagem = imagemQrCode(urlConsultaPublica(d.chaveAcesso), 4);
        if (!imagem.isNull())
            qr = QStringLiteral("<img src=\"%1\" width=\"110\" height=\"110\">")
                     .arg(ModelosDocumento::imagemParaDataUri(imagem));
    }
    QString s = QStringLiteral(
        "<table width=\"100%\" cellspacing=\"0\" cellpadding=\"6\" border=\"1\" style=\"border-collapse:collapse; "
        "border-color:#999; margin-top:6px;\"><tr><td>"
        "<p style=\"font-size:13pt;\"><b>DANFSe</b> — Documento Auxiliar da NFS-e</p>"
        "<p style=\"font-size:11pt;\">NFS-e nº <b>");
    s += d.numeroNfse.isEmpty() ? QStringLiteral("—") : esc(d.numeroNfse);
    s += QStringLiteral("</b></p><p>Emitida em: ") + esc(d.dataProcessamento) + QStringLiteral("<br>Competência: ")
        + esc(d.dataCompetencia);
    if (!d.nDps.isEmpty())
        s += QStringLiteral("<br>DPS: série ") + esc(d.serie) + QStringLiteral(", nº ") + esc(d.nDps);
    if (!d.localEmissao.isEmpty())
        s += QStringLiteral("<br>Município: ") + esc(d.localEmissao);
    // The caption under the code shows only the site's host, obtained by building the lookup
    // address with an empty key. The complete address appears in the page's footer.
    s += QStringLiteral("</p><p>Chave de acesso:<br><b>") + esc(d.chaveAcesso)
        + QStringLiteral("</b></p></td><td width=\"130\" align=\"center\">") + qr
        + QStringLiteral("<br><span style=\"font-size:7pt;\">Consulte a autenticidade em<br>")
        + esc(QUrl(urlConsultaPublica(QString())).host()) + QStringLiteral("</span></td></tr></table>");
    return s;
}

QString secao(const QString& titulo, const QString& linhas)
{
    // `linhas` goes in unescaped and must consist of whole table rows. The title spans two columns
    // to match the label and value cells that linhaTabela produces.
    return QStringLiteral(
               "<table width=\"100%\" cellspacing=\"0\" cellpadding=\"4\" border=\"1\" style=\"border-collapse:"
               "collapse; border-color:#999; margin-top:8px;\"><tr><td colspan=\"2\" bgcolor=\"#E8ECEF\"><b>")
        + esc(titulo) + QStringLiteral("</b></td></tr>") + linhas + QStringLiteral("</table>");
}

QString codigoServico(const DadosDanfse& d)
{
    QString codigo = d.codigoTributacao;
    // "041601" is shown as "04.16.01"; a code of another length is left as it is. The result is
    // still plain text, since linhaTabela escapes it later.
    if (codigo.size() == 6)
        codigo = codigo.left(2) + QLatin1Char('.') + codigo.mid(2, 2) + QLatin1Char('.') + codigo.mid(4);
    if (!d.descricaoTributacao.isEmpty())
        codigo += QStringLiteral(" — ") + d.descricaoTributacao;
    return codigo;
}

QString valores(const DadosDanfse& d)
{
    QString s = linhaTabela(QStringLiteral("Valor do serviço"), formatarReais(d.valorServico));
    // A negative value marks a rate the document does not state, so zero passes the test and is
    // printed as "0,00 %".
    if (d.aliquota >= 0)
        s += linhaTabela(QStringLiteral("Alíquota do ISS"), percentual(d.aliquota));
    if (d.valorIss >= 0)
        s += linhaTabela(QStringLiteral("Valor do ISS"), formatarReais(d.valorIss));
    s += linhaTabela(QStringLiteral("ISS"), d.issRetido);
    // An amount up to 0.004 would be printed as "R$ 0,00", so the row is left out.
    if (d.valorRetencoes > 0.004)
        s += linhaTabela(QStringLiteral("Retenções"), formatarReais(d.valorRetencoes));
    if (!d.tributosSimples.isEmpty()) {
        const double tributos = d.tributosSimples.toDouble();
        // Text that is not a number converts to 0 and is dropped together with a real zero.
        if (tributos > 0)
            s += linhaTabela(QStringLiteral("Tributos (Simples Nacional, aprox.)"), percentual(tributos));
    }
    // Written by hand because linhaTabela would escape the bold markup. This row has no condition,
    // so the section closes with the net value even when it is zero.
    return s + QStringLiteral("<tr><td><b>VALOR LÍQUIDO</b></td><td><b>") + formatarReais(d.valorLiquido)
        + QStringLiteral("</b></td></tr>");
}

} // namespace

QString linhaTabela(const QString& rotulo, const QString& valor)
{
    // Blank values give no row at all, which lets callers pass optional fields without testing
    // them first.
    if (valor.trimmed().isEmpty())
        return QString();
    return QStringLiteral("<tr><td width=\"30%\"><span style=\"color:#555;\">") + esc(rotulo)
        + QStringLiteral("</span></td><td>") + esc(valor) + QStringLiteral("</td></tr>");
}

QString formatarReais(double valor)
{
    return QStringLiteral("R$ ") + brasil().toString(valor, 'f', 2);
}

QString htmlDanfse(const DadosDanfse& d)
{
    QString s = QStringLiteral("<html><body style=\"font-size:9pt;\">");
    // `substituida` is consulted only inside this branch, so a record with that flag alone would
    // show no banner; carregarDanfse sets both. The test warning below is independent, and a
    // cancelled test note carries the two.
    if (d.cancelada) {
        s += QStringLiteral("<p align=\"center\" style=\"color:#C0392B; font-size:16pt;\"><b>");
        s += d.substituida ? QStringLiteral("NOTA SUBSTITUÍDA") : QStringLiteral("NOTA CANCELADA");
        if (!d.canceladaEm.isEmpty())
            s += QStringLiteral(" EM ") + esc(d.canceladaEm);
        s += QStringLiteral("</b></p>");
    }
    if (d.teste)
        s += QStringLiteral("<p align=\"center\" style=\"color:#C0392B; font-size:12pt;\"><b>NOTA DE TESTE "
                            "(produção restrita) — SEM VALOR FISCAL</b></p>");
    s += cabecalho(d);
    s += caixaPrincipal(d);
    s += secao(QStringLiteral("TOMADOR DO SERVIÇO"),
        linhaTabela(QStringLiteral("Nome"), d.tomadorNome) + linhaTabela(QStringLiteral("CPF/CNPJ"), d.tomadorDocumento)
            + linhaTabela(QStringLiteral("E-mail"), d.tomadorEmail));
    // The description has its own full-width row because it may hold several lines. It is escaped
    // first and only then are line breaks turned into markup; in the opposite order the break tags
    // would be printed as text.
    s += secao(QStringLiteral("SERVIÇO"),
        linhaTabela(QStringLiteral("Código do serviço"), codigoServico(d))
            + linhaTabela(QStringLiteral("NBS"), d.codigoNbs)
            + linhaTabela(QStringLiteral("Local da prestação"), d.localPrestacao)
            + QStringLiteral("<tr><td colspan=\"2\">")
            + esc(d.descricao).replace(QLatin1Char('\n'), QStringLiteral("<br>")) + QStringLiteral("</td></tr>"));
    s += secao(QStringLiteral("VALORES"), valores(d));
    s += QStringLiteral("<p style=\"font-size:7pt; color:#555;\">Documento gerado pelo Orvela a partir da NFS-e "
                        "autorizada pela Sefin Nacional. A nota vale pela chave de acesso: consulte em ")
        + esc(urlConsultaPublica(d.chaveAcesso)) + QStringLiteral("</p></body></html>");
    return s;
}

} // namespace Nfse
