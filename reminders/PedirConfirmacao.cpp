/*
 * Sends one appointment's confirmation request on demand, and holds the setting and clock checks
 * that decide whether one may be asked for. pedirConfirmacaoAgora goes through its refusals in
 * order, builds an Item from its arguments and the patient's row, reserves a send key, marks the
 * request as started and posts it on a single leg. The answer comes back in a callback that hands
 * the same item, channel and key to concluirPedidoConfirmacao, together with the caller's own
 * callback. Nothing is posted or reserved until every refusal has been passed.
 */
#include "reminders/PedirConfirmacao.h"

#include "app/Relogio.h"
#include "notices/ApiAvisos.h"
#include "reminders/ItemAviso.h"
#include "reminders/RecusasEnvio.h"
#include "reminders/RegistroEnvios.h"
#include "server/ApiHttp.h"
#include "server/Sessao.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QSqlQuery>
#include <QTime>

namespace AvisosAutomaticos {
namespace {

// The on-demand requests' own manager: one for the process, so a request
// outlives the screen that asked for it and ends with the program.
QNetworkAccessManager* rede()
{
    // The application object owns the manager, and QPointer turns null when that owner deletes it,
    // so a later call creates a new manager instead of using a dangling pointer.
    static QPointer<QNetworkAccessManager> nam;
    if (!nam)
        nam = new QNetworkAccessManager(QCoreApplication::instance());
    return nam;
}

struct Contatos {
    QString telefone;
    QString whatsapp;
};

bool lerContatos(Contatos* c)
{
    QSqlQuery q;
    if (!q.exec(QStringLiteral("SELECT telefone, celular FROM meu_cadastro WHERE id = 1 LIMIT 1"))
        || !q.next())
        return false;
    c->whatsapp = q.value(1).toString().trimmed();
    c->telefone = ApiAvisos::primeiroPreenchido(q.value(0).toString(), q.value(1).toString());
    return true;
}

// The e-mail is trimmed here, so an address made only of spaces counts as empty later. The mobile
// stays as typed because normalizarCelular handles it when the destination is chosen. On false the
// item is unchanged.
bool lerPaciente(int idPaciente, Item* item)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT nome, email, celular FROM meus_pacientes WHERE id = ? LIMIT 1"));
    q.addBindValue(idPaciente);
    if (!q.exec() || !q.next())
        return false;
    item->nome = q.value(0).toString();
    item->email = q.value(1).toString().trimmed();
    item->celular = q.value(2).toString();
    return true;
}

} // namespace

int normalizarPedirConfirmacao(const QVariant& valor)
{
    // Null needs its own test: a null variant of an integer type converts to 0 with ok true and
    // would be taken for the setting 0. Otherwise 2 stays 2, while 5 or an unreadable text gives
    // 1.
    if (valor.isNull())
        return 1;
    bool ok = false;
    const int n = valor.toInt(&ok);
    return ok && (n == 0 || n == 2) ? n : 1;
}

int pedirConfirmacaoDoCadastro()
{
    QSqlQuery q;
    if (q.exec(QStringLiteral("SELECT pedir_confirmacao FROM meu_cadastro WHERE id = 1 LIMIT 1")) && q.next())
        return normalizarPedirConfirmacao(q.value(0));
    return 1;
}

bool horarioJaPassou(const QDate& data, const QString& horario)
{
    // The h between the numbers is quoted because a bare h is an hour field in Qt's format;
    // "07h30" reads as 07:30. The comparison includes equality, so at exactly 07:30:00 the
    // appointment has already passed.
    const QTime hora = QTime::fromString(horario, QStringLiteral("HH'h'mm"));
    return !data.isValid() || !hora.isValid() || QDateTime(data, hora) <= Relogio::agora();
}

void pedirConfirmacaoAgora(int idPaciente, const QDate& data, const QString& horario, const QString& canal,
    std::function<void(bool ok, const QString& mensagem)> resposta)
{
    // Captures resposta by reference, which holds because it is only called before this function
    // returns. The callbacks of the posts below outlive the function and copy it instead.
    const auto recusar = [&resposta](const QString& texto) {
        if (resposta)
            resposta(false, texto);
    };
    if (Sessao::somenteConsulta())
        return recusar(recusas::somenteConsulta());
    if (emAndamento())
        return recusar(recusas::emAndamento());
    if (lembreteJaEnviado(idPaciente, data, horario))
        return recusar(QStringLiteral("O lembrete desta consulta já foi enviado."));
    if (horarioJaPassou(data, horario))
        return recusar(recusas::horarioPassou());
    Contatos contatos;
    if (!lerContatos(&contatos))
        return recusar(recusas::semCadastro());
    const QString token = tokenApi();
    if (token.isEmpty())
        return recusar(ApiAvisos::textoSemToken());
    Item item(TipoItem::Consulta, idPaciente);
    if (!lerPaciente(idPaciente, &item))
        return recusar(QStringLiteral("Paciente não encontrado."));

    // Only the exact text "email" selects e-mail; every other value goes by WhatsApp.
    const bool porEmail = canal == QLatin1String("email");
    // The log, the key and the booking know the channel by its own name,
    // whatever text the caller used for WhatsApp.
    const QString nomeCanal = porEmail ? QStringLiteral("email") : QStringLiteral("whatsapp");
    // Exactly one leg is opened, the one asked for; the patient's notice preferences are not read
    // on this path.
    item.porEmail = porEmail;
    item.porWhatsApp = !porEmail;
    item.data = data;
    item.horario = horario;
    item.canalConfirmacao = nomeCanal;

    // An 11-digit Brazilian mobile gains the 55 prefix here and becomes a 13-digit destination; an
    // unusable one becomes empty and is refused just below.
    const QString destino = porEmail ? item.email : normalizarCelular(item.celular);
    // This refusal is also written to the log as a failed "lembrete". It comes before
    // reservarChave, so no key is reserved for a notice that has nowhere to go.
    if (destino.isEmpty()) {
        registrarLog(item, QStringLiteral("lembrete"), nomeCanal, false,
            porEmail ? QStringLiteral("Paciente sem e-mail cadastrado")
                     : QStringLiteral("Celular inválido ou não informado"),
            QString());
        return recusar(porEmail
                ? QStringLiteral("O paciente não tem e-mail cadastrado. Corrija em Meus Pacientes.")
                : QStringLiteral("O celular do paciente está vazio ou inválido. Corrija em Meus Pacientes."));
    }

    ApiAvisos::DadosAviso dados = dadosDoItem(item);
    if (porEmail)
        dados.telefone = contatos.telefone;
    else
        dados.whatsapp = contatos.whatsapp;
    // The key is reserved before the post because it travels inside the data; the callback returns
    // the same key so that the outcome is matched to this reservation.
    const QString chave = reservarChave(item, nomeCanal);
    dados.chaveEnvio = chave;
    ApiAvisos::ReferenciaConsulta referencia;
    referencia.idPaciente = idPaciente;
    referencia.data = data;
    referencia.horario = horario;

    // Must stay below the last refusal: an early return after this call would leave a request
    // marked as started with no answer to conclude it.
    iniciarPedidoConfirmacao();
    if (porEmail) {
        ApiAvisos::enviarEmailConfirmacao(rede(), token, destino, dados, referencia,
            [item, resposta, nomeCanal, chave](
                bool ok, const QString& mensagem, const QString& avisoId, const QString&) {
                // The e-mail answer has no separate confirmation flag, so ok is passed twice: a
                // successful e-mail counts as having carried the request. The WhatsApp answer
                // reports comConfirmacao by itself, and that value is passed on.
                concluirPedidoConfirmacao(item, nomeCanal, true, chave, resposta, ok, mensagem, ok, avisoId);
            });
        return;
    }
    ApiAvisos::enviarWhatsAppConfirmacao(rede(), token, destino, dados, referencia,
        [item, resposta, nomeCanal, chave](
            bool ok, const QString& mensagem, bool comConfirmacao, const QString& avisoId, const QString&) {
            concluirPedidoConfirmacao(
                item, nomeCanal, false, chave, resposta, ok, mensagem, comConfirmacao, avisoId);
        });
}

} // namespace AvisosAutomaticos
