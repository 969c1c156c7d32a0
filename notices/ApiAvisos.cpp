/*
 * Turns each kind of notice into one JSON envelope and hands it to postarAviso, which does the
 * posting, waiting and re-posting. Every call first passes recusaLocal, so a missing manager or
 * token is answered on the spot. WhatsApp replies are read by lerResultadoAviso and e-mail replies
 * by lerEmail, and the simpler calls wrap the detailed ones and drop what their callback has no
 * room for. No state is shared: whatever a reply needs is captured in its callback.
 */
#include "notices/ApiAvisos.h"

#include "notices/ApiAvisosPostar.h"

#include <QNetworkAccessManager>
#include <QPointer>

namespace ApiAvisos {
namespace {

const QString kWhatsApp = QStringLiteral("/v1/avisos/whatsapp");
const QString kEmail = QStringLiteral("/v1/avisos/email");
const QString kConfirmacao = QStringLiteral("confirmacao");
const QString kLembrete = QStringLiteral("lembrete");

// Why a call may not post at all; empty when it may.
QString recusaLocal(QNetworkAccessManager* nam, const QString& token)
{
    if (!nam)
        return QStringLiteral("QNetworkAccessManager não fornecido.");
    if (token.isEmpty())
        return textoSemToken();
    return QString();
}

// The fields common to WhatsApp and e-mail notices. The send key is left out when empty instead of
// going as an empty string.
QJsonObject envelopeBase(const QString& tipo, const QString& destino, const DadosAviso& dados, bool email)
{
    QJsonObject e;
    e.insert(QStringLiteral("tipo"), tipo);
    e.insert(QStringLiteral("destino"), destino);
    e.insert(QStringLiteral("dados"), dadosJsonDoTipo(tipo, dados, email));
    if (!dados.chaveEnvio.isEmpty())
        e.insert(QStringLiteral("chave_envio"), dados.chaveEnvio);
    return e;
}

// A WhatsApp reference needs a patient, and for a confirmation or a reminder also a valid date.
// Other kinds go with the patient alone.
bool levaReferenciaWhatsApp(const QString& tipo, const ReferenciaConsulta& r)
{
    if (r.idPaciente <= 0)
        return false;
    if (tipo == kConfirmacao || tipo == kLembrete)
        return r.data.isValid();
    return true;
}

// Differs from the WhatsApp rule in one case: a confirmation always carries its reference. With
// patient 7 and no valid date, a confirmation has a reference by e-mail but not by WhatsApp, and a
// reminder has none in either.
bool levaReferenciaEmail(const QString& tipo, const ReferenciaConsulta& r)
{
    if (tipo == kConfirmacao)
        return true;
    if (r.idPaciente <= 0)
        return false;
    return tipo != kLembrete || r.data.isValid();
}

// An absent field or one that is not a string reads as empty, so callers need no separate test.
QString textoDoCorpo(const QJsonObject& corpo, const char* chave)
{
    return corpo.value(QLatin1String(chave)).toString();
}

bool motivoConsultorioNovo(const QJsonObject& corpo)
{
    return textoDoCorpo(corpo, "motivo") == QLatin1String("consultorio_novo");
}

// Both are required: a 200 whose "ok" is missing, false or not a boolean counts as a failure.
bool aceito(int status, const QJsonObject& corpo)
{
    return status == 200 && corpo.value(QLatin1String("ok")).toBool();
}

using Dica = QString (*)(int status, const QJsonObject& corpo);
using Mensagem = QString (*)(int status, const QJsonObject& corpo, const QString& erroRede);

// Status 0 means no HTTP reply came, so there is no server hint to read and a retry in minutes is
// suggested. Otherwise the server's hint is passed on, even when empty.
QString dicaEmail(int status, const QJsonObject& corpo)
{
    return status == 0 ? QStringLiteral("minutos") : textoDoCorpo(corpo, "tentar_de_novo");
}

// An invoice e-mail the server gave no hint for is retried only when the
// failure may pass by itself.
QString dicaNotaFiscal(int status, const QJsonObject& corpo)
{
    const QString dica = textoDoCorpo(corpo, "tentar_de_novo");
    if (!dica.isEmpty())
        return dica;
    // Without a hint, a 503 or a 429 gives "minutos", while a 422 gives "nao", since the same
    // request would fail again.
    return status == 0 || status == 429 || status >= 500 ? QStringLiteral("minutos") : QStringLiteral("nao");
}

// Reads an e-mail reply into the e-mail callback's four arguments.
ApiHttp::Retorno lerEmail(RetornoEmail retorno, Dica dica, Mensagem mensagem)
{
    // dica and mensagem are plain function pointers, which lets ordinary notices and invoices
    // share this reader with different rules.
    return [retorno = std::move(retorno), dica, mensagem](
               int status, const QJsonObject& corpo, const QString& erroRede) {
        if (!retorno)
            return;
        // Read before the outcome is known, because a failed notice may have a number too.
        const QString avisoId = textoDeId(corpo.value(QLatin1String("aviso_id")));
        if (aceito(status, corpo)) {
            retorno(true, QString(), avisoId, QString());
            return;
        }
        // The reason "consultorio_novo" overrules any hint: even if the body says "minutos", the
        // caller gets "nao".
        const QString d = motivoConsultorioNovo(corpo) ? QStringLiteral("nao") : dica(status, corpo);
        retorno(false, mensagem(status, corpo, erroRede), avisoId, d);
    };
}

// The common path of the e-mail calls other than the invoice one. A local refusal comes back with
// an empty hint, unlike the invoice's "nao".
void postarEmail(QNetworkAccessManager* nam, const QString& token, const QString& tipo,
    const QString& destino, const DadosAviso& dados, const ReferenciaConsulta& referencia,
    RetornoEmail retorno)
{
    const QString recusa = recusaLocal(nam, token);
    if (!recusa.isEmpty()) {
        if (retorno)
            retorno(false, recusa, QString(), QString());
        return;
    }
    QJsonObject envelope = envelopeBase(tipo, destino, dados, true);
    if (levaReferenciaEmail(tipo, referencia))
        envelope.insert(QStringLiteral("referencia"), referenciaJson(referencia));
    postarAviso(nam, token, kEmail, envelope, lerEmail(std::move(retorno), dicaEmail, mensagemDeErro));
}

} // namespace

void enviarWhatsAppDetalhado(QNetworkAccessManager* nam, const QString& token, const QString& tipo,
    const QString& destino, const DadosAviso& dados, const ReferenciaConsulta& referencia,
    const OpcoesEnvio& opcoes, RetornoDetalhado retorno)
{
    const QString recusa = recusaLocal(nam, token);
    if (!recusa.isEmpty()) {
        // Only the message is filled in; the other fields keep the defaults of ResultadoAviso.
        ResultadoAviso r;
        r.mensagem = recusa;
        if (retorno)
            retorno(r);
        return;
    }
    QJsonObject envelope = envelopeBase(tipo, destino, dados, false);
    if (levaReferenciaWhatsApp(tipo, referencia))
        envelope.insert(QStringLiteral("referencia"), referenciaJson(referencia));
    // Both flags are written only when set. pedeAtualizarFalhas reads an absent flag as false and
    // so treats the post as a real send.
    if (opcoes.teste)
        envelope.insert(QStringLiteral("teste"), true);
    if (opcoes.simular)
        envelope.insert(QStringLiteral("simular"), true);
    postarAviso(nam, token, kWhatsApp, envelope,
        [retorno](int status, const QJsonObject& corpo, const QString& erroRede) {
            if (retorno)
                retorno(lerResultadoAviso(status, corpo, erroRede));
        });
}

void enviarWhatsApp(QNetworkAccessManager* nam, const QString& token, const QString& tipo,
    const QString& destino, const DadosAviso& dados, RetornoSimples retorno)
{
    enviarWhatsAppDetalhado(nam, token, tipo, destino, dados, ReferenciaConsulta(), OpcoesEnvio(),
        [retorno](const ResultadoAviso& r) {
            if (retorno)
                retorno(r.ok, r.mensagem);
        });
}

void enviarWhatsAppConfirmacao(QNetworkAccessManager* nam, const QString& token, const QString& destino,
    const DadosAviso& dados, const ReferenciaConsulta& referencia, RetornoConfirmacao retorno)
{
    // The reply arrives later, when the manager may be gone. The QPointer then converts to null,
    // and the second send is refused by recusaLocal instead of using a dead pointer.
    QPointer<QNetworkAccessManager> gerenciador(nam);
    enviarWhatsAppDetalhado(nam, token, kConfirmacao, destino, dados, referencia, OpcoesEnvio(),
        [gerenciador, token, destino, dados, retorno](const ResultadoAviso& r) {
            if (r.ok) {
                if (retorno)
                    retorno(true, QString(), true, r.avisoId, QString());
                return;
            }
            // Only this exact refusal falls back to a reminder. Any other failure goes to the
            // caller as it is, since a different notice would not cure it.
            if (r.status == 409 && r.erro == QLatin1String("confirmacao_nao_configurada")) {
                // A plain reminder is a different notice: it must not reuse the
                // confirmation's send key nor claim its appointment.
                DadosAviso lembrete = dados;
                lembrete.chaveEnvio.clear();
                // From here the reminder's own reply answers the caller, so this branch returns
                // without calling retorno itself. Even a successful reminder reports false for the
                // confirmation.
                enviarWhatsAppDetalhado(gerenciador, token, kLembrete, destino, lembrete,
                    ReferenciaConsulta(), OpcoesEnvio(), [retorno](const ResultadoAviso& s) {
                        if (retorno)
                            retorno(s.ok, s.mensagem, false, s.avisoId, s.tentarDeNovo);
                    });
                return;
            }
            if (retorno)
                retorno(false, r.mensagem, false, r.avisoId, r.tentarDeNovo);
        });
}

void enviarEmailDetalhado(QNetworkAccessManager* nam, const QString& token, const QString& tipo,
    const QString& destino, const DadosAviso& dados, RetornoEmail retorno,
    const ReferenciaConsulta& referencia)
{
    postarEmail(nam, token, tipo, destino, dados, referencia, std::move(retorno));
}

// Sends with an empty reference, and drops the notice number and the retry hint from the answer.
void enviarEmail(QNetworkAccessManager* nam, const QString& token, const QString& tipo,
    const QString& destino, const DadosAviso& dados, RetornoSimples retorno)
{
    postarEmail(nam, token, tipo, destino, dados, ReferenciaConsulta(),
        [retorno](bool ok, const QString& mensagem, const QString&, const QString&) {
            if (retorno)
                retorno(ok, mensagem);
        });
}

void enviarEmailConfirmacao(QNetworkAccessManager* nam, const QString& token, const QString& destino,
    const DadosAviso& dados, const ReferenciaConsulta& referencia, RetornoEmail retorno)
{
    postarEmail(nam, token, kConfirmacao, destino, dados, referencia, std::move(retorno));
}

void enviarEmailNotaFiscal(QNetworkAccessManager* nam, const QString& token, const QString& destino,
    const NotaFiscalEmail& nota, RetornoEmail retorno)
{
    // Repeats the check made in postarEmail because this call builds its own envelope and does not
    // pass through there.
    const QString recusa = recusaLocal(nam, token);
    if (!recusa.isEmpty()) {
        if (retorno)
            retorno(false, recusa, QString(), QStringLiteral("nao"));
        return;
    }
    const QJsonObject dados {
        { QStringLiteral("paciente"), nota.paciente },
        { QStringLiteral("competencia"), nota.competencia },
        { QStringLiteral("valor_centavos"), nota.valorCentavos },
        { QStringLiteral("numero_nfse"), nota.numeroNfse },
        { QStringLiteral("chave_acesso"), nota.chaveAcesso },
        { QStringLiteral("nota_teste"), nota.notaTeste },
    };
    // JSON cannot hold raw bytes, so the PDF goes as base64, four characters for every three
    // bytes: a 300 KB file takes about 400 KB. Base64 is plain ASCII, so fromLatin1 loses nothing.
    const QJsonObject anexo {
        { QStringLiteral("nome"), nota.nomeArquivo },
        { QStringLiteral("tipo"), QStringLiteral("application/pdf") },
        { QStringLiteral("conteudo_base64"), QString::fromLatin1(nota.pdf.toBase64()) },
    };
    // Unlike the other notices, this envelope has neither a send key nor a reference.
    const QJsonObject envelope {
        { QStringLiteral("tipo"), QStringLiteral("nota_fiscal") },
        { QStringLiteral("destino"), destino },
        { QStringLiteral("dados"), dados },
        { QStringLiteral("anexo"), anexo },
    };
    postarAviso(
        nam, token, kEmail, envelope, lerEmail(std::move(retorno), dicaNotaFiscal, mensagemDeErroNotaFiscal));
}

} // namespace ApiAvisos
