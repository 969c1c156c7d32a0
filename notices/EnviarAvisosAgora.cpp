/*
 * Sends notices on demand and asks once a day whether to do so. When the user accepts, checarNoDia
 * leads into enviarAvisosAgora, which gathers the requests, asks for confirmation and starts the
 * work. The resend goes first, its callback starts the scan, and the scan's callback shows the
 * summary; Reenvio carries the resend's counts across that gap. Because the sends outlive the call
 * that starts them, the window travels as a QPointer and the automatic setting as a value read
 * before the question.
 */
#include "notices/EnviarAvisosAgora.h"

#include "app/Relogio.h"
#include "notices/AvisosFalhas.h"
#include "reminders/AvisosPendentes.h"
#include "reminders/RegistroEnvios.h"
#include "server/Sessao.h"
#include "ui/Caixa.h"
#include "ui/TextoRico.h"

#include <QDebug>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QSqlQuery>
#include <QVariant>

namespace AvisosFalhas {
namespace {

const QString kTitulo = QStringLiteral("Enviar avisos agora");

// What the resend left for the final box.
struct Reenvio {
    // The zero defaults stand for "no resend was made": enviarAvisosAgora passes them on when it
    // has no requests.
    int reenviados = 0;
    int falhas = 0;
    int descartados = 0;
    QString erro;
};

// A failed query or a missing row counts as switched off, so the scan does not run on a setting
// that could not be read.
bool avisosAutomaticosLigados()
{
    QSqlQuery q;
    return q.exec(QStringLiteral("SELECT avisos_automaticos_ativo FROM "
                                 "meu_cadastro WHERE id = 1"))
        && q.next() && q.value(0).toInt() == 1;
}

// Last step of a run. It joins the counts of the resend, in r, with those of the scan, and adds a
// line just for what happened.
void mostrarResultadoEnvio(const QPointer<QWidget>& janela, const Reenvio& r, int enviados, int falhas)
{
    // The pointer turns null once the window is destroyed. The notices are sent by then; the box
    // and the refresh below are what is skipped.
    if (!janela)
        return;
    QStringList linhas;
    if (!r.erro.isEmpty())
        linhas << QStringLiteral("O reenvio não foi feito: ") + r.erro;
    if (r.reenviados > 0)
        linhas << QStringLiteral("✅ %1 aviso(s) reenviado(s).").arg(r.reenviados);
    if (enviados > 0)
        linhas << QStringLiteral("✅ %1 aviso(s) que estavam na vez enviado(s).").arg(enviados);
    // Both steps can fail on their own, so the counts are added: 1 from the resend and 2 from the
    // scan show as 3.
    if (falhas + r.falhas > 0)
        linhas << QStringLiteral("%1 não saíram: veja em \"Avisos não enviados\" (Início).")
                      .arg(falhas + r.falhas);
    if (r.descartados > 0)
        linhas << QStringLiteral("%1 não foram reenviados porque já estão pagos, a "
                                 "consulta saiu da agenda ou o "
                                 "paciente não aceita mais esse canal.")
                      .arg(r.descartados);
    // Reached when there was no error and each count is zero, so the box is not left blank.
    if (linhas.isEmpty())
        linhas << QStringLiteral("Nenhum aviso estava na vez: está tudo em dia.");
    Caixa::informacao(janela, kTitulo, linhas.join(QStringLiteral("\n\n")));
    atualizar(nullptr, true);
}

// Second step, run after the resend or straight away when there was none. With the automatic
// notices off it goes to the summary, with zeros for the scan.
void varrerDepois(const QPointer<QWidget>& janela, const Reenvio& r, bool ligados)
{
    if (!ligados) {
        mostrarResultadoEnvio(janela, r, 0, 0);
        return;
    }
    // The callback holds its own copies of the pointer and the counts, since it may run after this
    // function has returned.
    AvisosAutomaticos::enviarPendentes(janela.data(), true,
        [janela, r](int enviados, int falhas) { mostrarResultadoEnvio(janela, r, enviados, falhas); });
}

} // namespace

// Runs each failure through conferir and builds a request from those that pass. The counter is
// reset here, but `linhas` is appended to, so the caller must pass an empty list to get one line
// per request.
QList<AvisosAutomaticos::PedidoReenvio> pedidosReenviaveis(QStringList* linhas, int* variosPacientes)
{
    if (variosPacientes)
        *variosPacientes = 0;
    QList<AvisosAutomaticos::PedidoReenvio> pedidos;
    for (const Falha& f : lista()) {
        const FalhaConferida c = conferir(f);
        if (!c.podeReenviar || c.candidatos.isEmpty())
            continue;
        // No request is made, because choosing the first candidate could send one patient's notice
        // in another's name.
        if (c.candidatos.size() > 1) {
            if (variosPacientes)
                ++*variosPacientes;
            continue;
        }
        AvisosAutomaticos::PedidoReenvio p;
        p.tipo = f.tipo;
        p.canal = f.canal;
        // Taken from the candidate, not from the failure: a failure matched by its contact has no
        // id of its own.
        p.idPaciente = c.candidatos.first().id;
        p.data = f.data;
        p.horario = f.horario;
        p.competencia = f.competencia;
        pedidos << p;
        if (linhas)
            *linhas << QStringLiteral("• %1 para %2, por %3")
                           .arg(descricaoAviso(f), c.candidatos.first().nome,
                               f.canal == QLatin1String("email") ? QStringLiteral("e-mail")
                                                                 : QStringLiteral("WhatsApp"));
    }
    return pedidos;
}

void enviarAvisosAgora(QWidget* janela)
{
    if (!Sessao::confirmarAlteracao(janela))
        return;
    // The view-only reason comes before the run in flight, as waiting would not help on such a
    // computer. An empty reason means the way is free.
    const QString motivo = Sessao::somenteConsulta()
        ? QStringLiteral("Este computador está só para consulta: os avisos "
                         "saem do computador que está com o "
                         "consultório.")
        : AvisosAutomaticos::emAndamento()
        ? QStringLiteral("Há avisos saindo agora. Espere um pouco e tente de novo.")
        : QString();
    if (!motivo.isEmpty()) {
        Caixa::informacao(janela, kTitulo, QStringLiteral("Não dá para mandar agora: ") + motivo);
        return;
    }

    QStringList linhas;
    int varios = 0;
    // Built once, before the question, and the same list is sent afterwards, so the lines the user
    // confirms match the requests.
    const QList<AvisosAutomaticos::PedidoReenvio> pedidos = pedidosReenviaveis(&linhas, &varios);
    const bool ligados = avisosAutomaticosLigados();
    QString texto;
    if (ligados) {
        texto = QStringLiteral("• Os avisos que estão na vez: lembretes das "
                               "consultas de amanhã, valor do mês e "
                               "atrasos (só os que ainda não saíram).\n");
    } else if (pedidos.isEmpty()) {
        // With the scan off and nothing to resend there is no work left to confirm. Failures that
        // belong to several patients do not count as work here.
        Caixa::informacao(janela, kTitulo,
            QStringLiteral("Os avisos automáticos estão desligados (Meu Cadastro → "
                           "Avisos) e não há aviso para reenviar."));
        return;
    } else {
        texto = QStringLiteral("• Os avisos automáticos estão desligados (Meu "
                               "Cadastro → Avisos): só os que não "
                               "saíram serão reenviados.\n");
    }
    if (!pedidos.isEmpty())
        texto += QStringLiteral("\nReenviar %1 aviso(s) que não saíram:\n").arg(pedidos.size())
            + linhas.join(QLatin1Char('\n')) + QLatin1Char('\n');
    if (varios > 0)
        texto += QStringLiteral("\n%1 aviso(s) foram para um contato de mais de um "
                                "paciente: reenvie pelo \"Ver e "
                                "reenviar\" do Início, escolhendo o paciente.\n")
                     .arg(varios);
    texto += QStringLiteral("\nA cobrança e o aviso de atraso vão com o valor vencido de HOJE e um "
                            "PIX novo. Se já "
                            "estiver pago, ou se a consulta tiver saído da agenda, o aviso não sai.");

    QMessageBox pergunta(QMessageBox::Question, kTitulo, QStringLiteral("Mandar os avisos agora?"),
        QMessageBox::NoButton, janela);
    pergunta.setTextFormat(Qt::PlainText);
    // The lines carry patients' names: they show as typed.
    pergunta.setInformativeText(TextoRico::dePlano(texto));
    QPushButton* enviar = pergunta.addButton(QStringLiteral("Enviar agora"), QMessageBox::AcceptRole);
    pergunta.addButton(QStringLiteral("Cancelar"), QMessageBox::RejectRole);
    // Cancelling or closing the box gives something other than this button, and nothing is sent.
    if (Caixa::executar(pergunta) != enviar)
        return;

    const QPointer<QWidget> guardada(janela);
    if (pedidos.isEmpty()) {
        varrerDepois(guardada, Reenvio(), ligados);
        return;
    }
    // The scan is chained to the end of the resend so that the two do not run at once. It follows
    // even when the resend reports an error, which is kept for the summary.
    AvisosAutomaticos::reenviar(
        pedidos, [guardada, ligados](int reenviados, int falhas, int descartados, const QString& erro) {
            varrerDepois(guardada, Reenvio { reenviados, falhas, descartados, erro }, ligados);
        });
}

void checarNoDia(QWidget* janela)
{
    const QDateTime agora = Relogio::agora();
    const int hora = agora.time().hour();
    // Hour 20 passes, so the last minute is 20:59. These exits come before the day is marked: a
    // look at 07:30 leaves the question free for a later call that day.
    if (hora < 8 || hora > 20 || !Sessao::podeAlterar() || AvisosAutomaticos::emAndamento())
        return;
    const QString hoje = agora.date().toString(Qt::ISODate);
    // The application's default store, opened by its file: opened the default
    // way it has no organisation name, and Qt then reports an access error
    // whatever a write did; by its path the status is the write's own.
    QSettings preferencias(QSettings().fileName(), QSettings::NativeFormat);
    if (preferencias.value(QStringLiteral("avisos/checagem_dia")).toString() == hoje)
        return;
    // Spent before counting: a day whose first look finds nothing is over too.
    preferencias.setValue(QStringLiteral("avisos/checagem_dia"), hoje);
    // Forces the write now, so that the status below tells its result. A failure is just logged
    // and the question still goes ahead.
    preferencias.sync();
    if (preferencias.status() != QSettings::NoError)
        qWarning().noquote() << "[AvisosFalhas] não foi possível guardar o dia da pergunta dos avisos";

    QSqlQuery q;
    // A queue that cannot be read counts as empty, and the failures alone then decide whether to
    // ask.
    const int naFila
        = q.exec(QStringLiteral("SELECT COUNT(*) FROM avisos_reenvio")) && q.next() ? q.value(0).toInt() : 0;
    const int falharam = quantidade();
    if (naFila == 0 && falharam == 0)
        return;
    QStringList partes;
    // One waiting notice and three failures read "1 aviso não foi enviado, 3 avisos falharam."
    if (naFila > 0)
        partes << (naFila == 1 ? QStringLiteral("1 aviso não foi enviado")
                               : QStringLiteral("%1 avisos não foram enviados").arg(naFila));
    if (falharam > 0)
        partes << (falharam == 1 ? QStringLiteral("1 aviso falhou")
                                 : QStringLiteral("%1 avisos falharam").arg(falharam));

    QMessageBox caixa(QMessageBox::Warning, QStringLiteral("Avisos aos pacientes"),
        partes.join(QStringLiteral(", ")) + QLatin1Char('.'), QMessageBox::NoButton, janela);
    caixa.setInformativeText(
        QStringLiteral("Deseja reenviar agora? (Antes de mandar, você confere a lista.)"));
    QPushButton* reenviar = caixa.addButton(QStringLiteral("Reenviar agora"), QMessageBox::AcceptRole);
    QPushButton* ver = caixa.addButton(QStringLiteral("Ver a lista"), QMessageBox::ActionRole);
    caixa.addButton(QStringLiteral("Agora não"), QMessageBox::RejectRole);
    // The window may be destroyed while the box is open; the pointer then passes null on instead
    // of a dangling address.
    const QPointer<QWidget> guardada(janela);
    QAbstractButton* escolhido = Caixa::executar(caixa);
    // Any other answer does nothing, and the day stays marked, so the question does not return
    // before tomorrow.
    if (escolhido == reenviar)
        enviarAvisosAgora(guardada);
    else if (escolhido == ver)
        abrirJanela(guardada);
}

} // namespace AvisosFalhas
