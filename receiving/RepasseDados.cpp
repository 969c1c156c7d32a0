/*
 * Turns the server's reply about an account's Pix payments into what is shown and exported: table
 * rows, a summary and a total in HTML, a file name and a CSV. respostaDaConta tells whether the
 * reply is about the account asked for, and textoOutraConta words the refusal when it is not. The
 * row builders produce formatted text, which csv takes as it is, so the order of their cells must
 * match the title lists at the end. The functions keep no state besides those constant titles.
 */
#include "receiving/RepasseDados.h"

#include "finance/RelatorioRecebimentosDados.h"
#include "records/Documentos.h"
#include "ui/Fmt.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonValue>
#include <QRegularExpression>

namespace RepasseDados {
namespace {

// Going through QVariant lets a JSON number serve as text too: 12 gives "12". A missing key, null
// or an object gives an empty text.
QString texto(const QJsonObject& o, const char* chave)
{
    return o.value(QLatin1String(chave)).toVariant().toString();
}

QString dinheiro(const QJsonObject& o, const char* chave)
{
    return Fmt::centavosParaValor(centavos(o.value(QLatin1String(chave))));
}

// The exact moment is shown in local time; when it is missing or unreadable, the server's "data"
// text is shown unchanged.
QString dataOuHora(const QJsonObject& pagamento)
{
    const QDateTime pago = QDateTime::fromString(texto(pagamento, "pago_em"), Qt::ISODateWithMs);
    if (pago.isValid())
        return pago.toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
    return texto(pagamento, "data");
}

QString periodo(const QJsonObject& resposta, const char* chave)
{
    return texto(resposta.value(QLatin1String("periodo")).toObject(), chave);
}

// A server text placed in a file name keeps only what a date is made of.
QString soData(const QString& s)
{
    // "2026-03-01" passes whole, while slashes, dots and letters go, so the text cannot add a
    // folder or an extension to the file name.
    QString d = s;
    d.remove(QRegularExpression(QStringLiteral("[^0-9-]")));
    return d;
}

bool teste(const QJsonObject& resposta)
{
    return texto(resposta, "ambiente") == QLatin1String("sandbox");
}

void escrever(QByteArray& saida, const QStringList& campos)
{
    QStringList c;
    for (const QString& campo : campos)
        c << RelatorioRecebimentosDados::campoCsv(campo);
    saida += c.join(QLatin1Char(';')).toUtf8();
    saida += '\n';
}

} // namespace

// Also used for counts. The text "1050" gives 1050, "10.50" gives 0, and a JSON number loses any
// fraction; what cannot be read counts as 0, so a bad field does not stop the report.
qint64 centavos(const QJsonValue& valor)
{
    if (valor.isDouble())
        return qint64(valor.toDouble());
    if (valor.isString()) {
        bool ok = false;
        const qint64 v = valor.toString().trimmed().toLongLong(&ok);
        return ok ? v : 0;
    }
    return 0;
}

bool respostaDaConta(const Pedido& pedido, const QJsonObject& resposta)
{
    // When both sides carry an id, it alone decides, whatever the names say.
    const QString contaId = texto(resposta, "conta_id");
    if (!pedido.contaId.isEmpty() && !contaId.isEmpty())
        return contaId == pedido.contaId;
    if (texto(resposta, "conta") != pedido.conta)
        return false;
    // Here the names already match. A request made by id accepts a reply without one; a request
    // without id must also match the environment, so "sandbox" asked and "producao" answered is
    // refused.
    return !pedido.contaId.isEmpty() || texto(resposta, "ambiente") == pedido.ambiente;
}

QString textoOutraConta(const Pedido& pedido, const QJsonObject& resposta)
{
    return QStringLiteral("❌ O servidor respondeu sobre outra conta (%1, %2) e não sobre a pedida (%3, %4). "
                          "Os números não foram mostrados. Avise o suporte.")
        .arg(texto(resposta, "conta"), texto(resposta, "ambiente"), pedido.conta, pedido.ambiente);
}

// Six cells per member, in the order of titulosTotais. Only "saiu" marks someone who left; any
// other situation, even a missing one, reads as "ativo".
QList<QStringList> linhasTotais(const QJsonObject& resposta)
{
    QList<QStringList> linhas;
    const QJsonArray membros = resposta.value(QLatin1String("totais_por_membro")).toArray();
    for (const QJsonValue& v : membros) {
        const QJsonObject m = v.toObject();
        linhas << QStringList { texto(m, "membro"), texto(m, "id_sistema"),
            texto(m, "situacao") == QLatin1String("saiu") ? QStringLiteral("saiu da empresa")
                                                          : QStringLiteral("ativo"),
            QString::number(centavos(m.value(QLatin1String("quantidade")))), dinheiro(m, "total_centavos"),
            dinheiro(m, "devolvido_centavos") };
    }
    return linhas;
}

QList<QStringList> linhasPagamentos(const QJsonObject& resposta)
{
    QList<QStringList> linhas;
    const QJsonArray pagamentos = resposta.value(QLatin1String("pagamentos")).toArray();
    for (const QJsonValue& v : pagamentos) {
        const QJsonObject p = v.toObject();
        // A missing, zero or negative refund shows as "-", so that real refunds stand out in the
        // column.
        const qint64 devolvido = centavos(p.value(QLatin1String("devolvido_centavos")));
        linhas << QStringList { dataOuHora(p), texto(p, "membro"), dinheiro(p, "valor_centavos"),
            devolvido < 1 ? QStringLiteral("-") : Fmt::centavosParaValor(devolvido),
            texto(p, "numero_cobranca"), texto(p, "txid") };
    }
    return linhas;
}

QString linhaTotal(const QJsonObject& resposta)
{
    const qint64 recebido = centavos(resposta.value(QLatin1String("total_geral_centavos")));
    const qint64 devolvido = centavos(resposta.value(QLatin1String("total_devolvido_centavos")));
    // The received total is gross. With 100000 centavos received and 2500 refunded, the line adds
    // a net of 97500; without refunds the net would be the same figure and is left out.
    QString linha = QStringLiteral("Total recebido: <b>R$ %1</b>").arg(Fmt::centavosParaValor(recebido));
    if (devolvido > 0)
        linha += QStringLiteral(" · devolvido: R$ %1 · <b>líquido: R$ %2</b>")
                     .arg(Fmt::centavosParaValor(devolvido), Fmt::centavosParaValor(recebido - devolvido));
    return linha;
}

QString resumo(const QString& textoConta, const QJsonObject& resposta)
{
    // The result is rich text, so account and company names are escaped; an "&" or "<" in them
    // would otherwise be read as markup.
    QString r = QStringLiteral("<b>%1</b>").arg(textoConta.toHtmlEscaped());
    const QJsonObject empresa = resposta.value(QLatin1String("empresa")).toObject();
    if (!empresa.isEmpty())
        r += QStringLiteral(" · %1 (%2)")
                 .arg(texto(empresa, "nome").toHtmlEscaped(), texto(empresa, "cnpj").toHtmlEscaped());
    r += QStringLiteral(" · de %1 até %2")
             .arg(Fmt::dataParaBr(periodo(resposta, "de")), Fmt::dataParaBr(periodo(resposta, "ate")));
    if (teste(resposta))
        r += QStringLiteral(" · <b style='color:#b45309'>TESTE (banco simulado, sem dinheiro de verdade)</b>");
    return r;
}

QString nomeArquivo(const QString& textoConta, const QJsonObject& resposta)
{
    QString conta = textoConta;
    // Each run of other characters, accented letters included, becomes one underscore: "Conta
    // (A/B)" gives "Conta_A_B_".
    conta.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("_"));
    // A long account name gives way to the period, which tells the exports apart.
    return Documentos::nomeSeguro(QStringLiteral("repasse_"), conta,
        QStringLiteral("_%1_a_%2%3.csv")
            .arg(soData(periodo(resposta, "de")), soData(periodo(resposta, "ate")),
                teste(resposta) ? QStringLiteral("_TESTE") : QString()));
}

QByteArray csv(const QList<QStringList>& totais, const QList<QStringList>& pagamentos)
{
    // The UTF-8 byte order mark lets spreadsheet programs recognise the encoding and show accented
    // letters correctly.
    QByteArray saida = QByteArrayLiteral("\xEF\xBB\xBF");
    const auto tabela = [&saida](const QStringList& titulos, const QList<QStringList>& linhas) {
        // The titles are joined without campoCsv, so they must hold no semicolon, quote or line
        // break.
        saida += titulos.join(QLatin1Char(';')).toUtf8() + '\n';
        // Each row is a copy, so filling a short one up to the number of titles leaves the
        // caller's list as it was.
        for (QStringList linha : linhas) {
            while (linha.size() < titulos.size())
                linha << QString();
            escrever(saida, linha);
        }
    };
    tabela(titulosTotais(), totais);
    // The empty line separates the two tables, which have different columns, within the one file.
    saida += '\n';
    tabela(titulosPagamentos(), pagamentos);
    return saida;
}

// The number of titles also sets the width to which csv fills the rows. A new column needs its
// cell at the same position in linhasTotais.
const QStringList& titulosTotais()
{
    static const QStringList t { QStringLiteral("Profissional"), QStringLiteral("ID Sistema"),
        QStringLiteral("Situação"), QStringLiteral("PIX recebidos"), QStringLiteral("Recebido (R$)"),
        QStringLiteral("Devolvido (R$)") };
    return t;
}

// Same order as the cells of linhasPagamentos; the last column holds the "txid".
const QStringList& titulosPagamentos()
{
    static const QStringList t { QStringLiteral("Data"), QStringLiteral("Profissional"),
        QStringLiteral("Valor (R$)"), QStringLiteral("Devolvido (R$)"), QStringLiteral("Nº cobrança"),
        QStringLiteral("Identificador no extrato") };
    return t;
}

} // namespace RepasseDados
