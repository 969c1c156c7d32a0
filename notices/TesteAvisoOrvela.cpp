/*
 * Supplies the notice test dialog with a ready Produto record: five message kinds, the sample form
 * fields and the callbacks the dialog calls while it works. A preview or test takes the typed
 * values through montar, which turns them into the notice's data, then through enviar, which posts
 * the request and hands the reply back. The reply is then worded with notas and, for WhatsApp,
 * textoModeloWhatsApp. The field keys tie the parts together: the keys listed for a kind, those of
 * the fields and those montar reads must be the same strings. The one object kept between calls is
 * the network manager.
 */
#include "notices/TesteAvisoOrvela.h"

#include "app/Relogio.h"
#include "notices/AvisoDados.h"
#include "notices/AvisoResultado.h"
#include "receiving/Pix.h"
#include "reminders/ConfigAvisos.h"
#include "server/ApiHttp.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QPointer>

namespace TesteAvisoOrvela {
namespace {

using Produto = TesteAvisoDialog::Produto;

// Splits the kinds in two: these three need an amount, and montar treats whatever else it gets as
// an appointment notice with a date and time. A new billing kind must be added here, or its amount
// is never read.
bool ehCobranca(const QString& tipo)
{
    return tipo == QLatin1String("cobranca") || tipo == QLatin1String("valor_mes")
        || tipo == QLatin1String("inadimplencia");
}

// Gets values the dialog has already checked, dates as yyyy-MM-dd and amounts as whole centavos.
// The last two parameters stay unnamed because this program sets no reference and refuses nothing
// here.
bool montar(const QString& tipo, const QString& canal, const QMap<QString, QString>& valores,
    QString* tipoServidor, QJsonObject* dados, QJsonObject*, QString*)
{
    ApiAvisos::DadosAviso d;
    d.paciente = valores.value(QStringLiteral("nome"));
    if (!ehCobranca(tipo)) {
        d.data = QDate::fromString(valores.value(QStringLiteral("data")), QStringLiteral("yyyy-MM-dd"));
        d.horario = valores.value(QStringLiteral("horario"));
    } else {
        // Settings are read again for each request, so a preview follows a change made to them in
        // the meantime.
        const AvisosAutomaticos::ConfigPagamento cfg = AvisosAutomaticos::lerConfigPagamento();
        const QDate hoje = Relogio::hoje();
        // A month's amount is about the month before: run in March, competencia is February and
        // the due date is worked out from a day in February. addMonths shortens the day when
        // needed, so 31 March still lands in February.
        if (tipo == QLatin1String("valor_mes")) {
            d.competencia = hoje.addMonths(-1).toString(QStringLiteral("yyyy-MM"));
            d.vencimento = AvisosAutomaticos::vencimentoDoMes(hoje.addMonths(-1), cfg);
        } else if (tipo == QLatin1String("inadimplencia")) {
            // A late payment has to be past due, so the sample goes back two months: run in March,
            // it uses January's due date. The plain "cobranca" kind gets neither a due date nor a
            // month.
            d.vencimento = AvisosAutomaticos::vencimentoDoMes(hoje.addMonths(-2), cfg);
        }
        bool ok = false;
        // "150,00" in the form arrives here as "15000". A missing or unreadable amount counts as
        // zero.
        const qint64 centavos = valores.value(QStringLiteral("valor")).toLongLong(&ok);
        d.valorCentavos = ok ? centavos : 0;
        // Must come after valorCentavos is set, since the code is made for that amount.
        d.pixCopiaCola = Pix::copiaEColaDoCadastro(0, d.valorCentavos);
    }
    // The professional's name and contacts come from the server's own copy
    // of the registration; a test carries no reference and no send key.
    *tipoServidor = tipo;
    *dados = ApiAvisos::dadosJsonDoTipo(tipo, d, canal == QLatin1String("email"));
    return true;
}

// The manager is created on the first request and shared by later ones. The application object
// owns it, and QPointer turns null when it is destroyed, so no dangling pointer is handed out. The
// application object must exist before the first call.
QNetworkAccessManager* gerenciador()
{
    static QPointer<QNetworkAccessManager> nam;
    if (!nam)
        nam = new QNetworkAccessManager(QCoreApplication::instance());
    return nam;
}

void enviar(const QString& caminho, const QJsonObject& corpo, TesteAvisoDialog::Retorno retorno)
{
    // The lambda keeps its own copy of retorno, because the reply comes after this function's
    // parameter is gone.
    ApiHttp::requisitar(gerenciador(), "POST", caminho, &corpo,
        [retorno](int status, const QJsonObject& resposta, const QString& erroRede) {
            retorno(status, resposta, erroRede);
        });
}

// Fills only the fields the two warning texts are made from, so the test words them through the
// same functions as the notice client. A key that is absent or not a string reads as empty text,
// and an empty warning is left out of the list.
QStringList notas(const QJsonObject& resposta)
{
    ApiAvisos::ResultadoAviso r;
    r.motivoPixIgnorado = resposta.value(QLatin1String("pix_ignorado")).toString();
    r.pixIgnorado = !r.motivoPixIgnorado.isEmpty();
    r.cancelamentoIgnorado = resposta.value(QLatin1String("cancelamento_ignorado")).toString();
    QStringList lista;
    for (const QString& nota : { ApiAvisos::avisoPixIgnorado(r), ApiAvisos::avisoCancelamentoIgnorado(r) })
        if (!nota.isEmpty())
            lista << nota;
    return lista;
}

// The relay's WhatsApp models as the patient reads them, with their "{{n}}"
// placeholders; the button lines after the footer stand for the message's
// buttons. Models of version 3 carry the short product word.
QString textoModeloWhatsApp(const QString& modelo)
{
    // Taken from the full name, before the version suffix is cut off below.
    const QString produto
        = modelo.endsWith(QLatin1String("_v3")) ? QStringLiteral("Orvela") : QStringLiteral("Orvela Kiv");
    const QString rodape = QStringLiteral("Mensagem automática do ") + produto + QLatin1Char('.');
    // Versions share their text, so "valor_mes_atendimentos_pix_v3" is looked up as
    // "valor_mes_atendimentos_pix". Both suffixes are three characters long, hence chop(3).
    QString base = modelo;
    if (base.endsWith(QLatin1String("_v2")) || base.endsWith(QLatin1String("_v3")))
        base.chop(3);
    // Only these two share their body with a model without PIX; "cobranca_pix_link" has the
    // paragraph and button written into its own text.
    const bool comPix = base == QLatin1String("valor_mes_atendimentos_pix")
        || base == QLatin1String("pagamento_em_atraso_pix");
    const QString paragrafoPix = comPix
        ? QStringLiteral("Para pagar por PIX, toque no botão abaixo: ele mostra o QR Code e o código copia e "
                         "cola.\n\n")
        : QString();
    const QString botaoPix = comPix ? QStringLiteral("\n\n[ Pagar com PIX ]") : QString();
    const QString botoesConfirmacao = QStringLiteral("\n\n[ Confirmo ]   [ Não poderei ir ]");

    if (base == QLatin1String("lembrete_consulta"))
        return QStringLiteral(
                   "Olá {{1}}, lembrando da sua consulta em {{2}} às {{3}}.\n\nAtenciosamente,\n{{4}}\n"
                   "WhatsApp {{5}}\n")
            + rodape;
    if (base == QLatin1String("lembrete_confirmacao"))
        return QStringLiteral("Olá {{1}}, lembrando da sua consulta em {{2}} às {{3}}. Você confirma a sua "
                              "presença?\n\nAtenciosamente,\n{{4}}\nWhatsApp {{5}}\n")
            + rodape + botoesConfirmacao;
    // The hours of notice take {{4}}, which moves the signature and the WhatsApp number to {{5}}
    // and {{6}}. Numbers matter in every text here: the preview puts the reply's nth value into
    // {{n}}.
    if (base == QLatin1String("lembrete_confirmacao_cancelamento"))
        return QStringLiteral(
                   "Olá {{1}}, lembrando da sua consulta em {{2}} às {{3}}. Você confirma a sua "
                   "presença?\n\nAviso "
                   "importante: caso não possa comparecer, avise com pelo menos {{4}} horas de antecedência, "
                   "para que o horário possa ser remanejado. O cancelamento fora desse prazo acarreta a "
                   "cobrança "
                   "da sessão. Agradecemos a compreensão. Estamos à disposição!\n\nAtenciosamente,\n{{5}}\n"
                   "WhatsApp {{6}}\n")
            + rodape + botoesConfirmacao;
    if (base == QLatin1String("cobranca_pix_link"))
        return QStringLiteral(
                   "Olá {{1}}, identificamos um valor em aberto de R$ {{2}} referente às suas "
                   "consultas.\n\nPara pagar por PIX, toque no botão abaixo: ele mostra o QR Code e o "
                   "código copia e cola.\n\nAtenciosamente,\n{{3}}\nWhatsApp {{4}}\n")
            + rodape + QStringLiteral("\n\n[ Pagar com PIX ]");
    // One body serves both names; without PIX the paragraph and the button are empty strings.
    if (base == QLatin1String("valor_mes_atendimentos")
        || base == QLatin1String("valor_mes_atendimentos_pix"))
        return QStringLiteral(
                   "Olá {{1}}, o valor dos seus atendimentos de {{2}} é de R$ {{3}}, com pagamento "
                   "até {{4}}.\n\n")
            + paragrafoPix + QStringLiteral("Atenciosamente,\n{{5}}\nWhatsApp {{6}}\n") + rodape + botaoPix;
    if (base == QLatin1String("pagamento_em_atraso") || base == QLatin1String("pagamento_em_atraso_pix"))
        return QStringLiteral("Olá {{1}}, consta em aberto o valor de R$ {{2}}, referente a atendimentos com "
                              "vencimento em {{3}}. Pedimos, por gentileza, que regularize o pagamento. Se o "
                              "pagamento já foi feito, desconsidere esta mensagem.\n\n")
            + paragrafoPix + QStringLiteral("Atenciosamente,\n{{4}}\nWhatsApp {{5}}\n") + rodape + botaoPix;
    if (base == QLatin1String("cobranca_pendente"))
        return QStringLiteral("Olá {{1}}, identificamos um valor em aberto de R$ {{2}} referente às suas "
                              "consultas.\n\nAtenciosamente,\n{{3}}\nWhatsApp {{4}}\n")
            + rodape;
    if (base == QLatin1String("lembrete_sessao"))
        return QStringLiteral("Olá {{1}}, passando para lembrar que a sua sessão em {{2}} às {{3}}, está "
                              "confirmada!\n\nAtenciosamente,\n{{4}}\nWhatsApp {{5}}\n")
            + rodape;
    // This one speaks to the professional, not the patient, and ends without a full stop, so
    // rodape is not reused.
    if (base == QLatin1String("aviso_resposta_paciente"))
        return QStringLiteral(
                   "Olá! O paciente {{1}} respondeu ao lembrete da consulta de {{2}} às {{3}}: {{4}}. "
                   "Confira a Agenda do ")
            + produto
            + QStringLiteral(" para reorganizar o horário, se for preciso.\n\nMensagem automática do ")
            + produto;
    // With an empty text the preview falls back to listing the model's name and its values.
    return QString();
}

} // namespace

TesteAvisoDialog::Produto produto()
{
    using Dlg = TesteAvisoDialog;
    // Kinds that share a list show the same fields.
    const QStringList consulta { QStringLiteral("nome"), QStringLiteral("data"), QStringLiteral("horario") };
    const QStringList cobranca { QStringLiteral("nome"), QStringLiteral("valor") };
    Produto p;
    p.nome = QStringLiteral("Orvela");
    p.destinatario = QStringLiteral("o paciente");
    p.tipos = {
        { QStringLiteral("lembrete"), QStringLiteral("Lembrete de consulta"), consulta },
        { QStringLiteral("confirmacao"), QStringLiteral("Lembrete com confirmação"), consulta },
        { QStringLiteral("cobranca"), QStringLiteral("Cobrança"), cobranca },
        { QStringLiteral("valor_mes"), QStringLiteral("Valor do mês"), cobranca },
        { QStringLiteral("inadimplencia"), QStringLiteral("Aviso de atraso (inadimplência)"), cobranca },
    };
    // The entries are filled by position, so their order must follow the members of Campo. The "1"
    // for the date means tomorrow.
    p.campos = {
        { QStringLiteral("nome"), QStringLiteral("Nome do paciente:"), Dlg::Texto, QStringLiteral("Clara"),
            60, QString() },
        { QStringLiteral("data"), QStringLiteral("Data da consulta:"), Dlg::Data, QStringLiteral("1"), 0,
            QString() },
        { QStringLiteral("horario"), QStringLiteral("Horário:"), Dlg::Hora, QStringLiteral("14:00"), 0,
            QString() },
        { QStringLiteral("valor"), QStringLiteral("Valor em aberto (R$):"), Dlg::Valor,
            QStringLiteral("150,00"), 0, QString() },
    };
    p.montar = montar;
    p.enviar = enviar;
    p.modeloWhatsApp = textoModeloWhatsApp;
    p.textoDeErro = ApiAvisos::mensagemDeErro;
    p.notas = notas;
    return p;
}

} // namespace TesteAvisoOrvela
