// The status-bar indicators of the background work: the invoice queue, the
// failed patient notices, the bank Pix settlements and the phones' agenda
// changes. Each tells what happened while the professional worked elsewhere,
// and only while it has something to say.
#include "shell/MainWindow.h"

#include "app/Relogio.h"
#include "nfse/NfseConfig.h"
#include "phones/AlteracoesCelularDialog.h"
#include "phones/CelularPedidos.h"
#include "nfse/NfseFila.h"
#include "nfse_ui/NotasFiscaisDialog.h"
#include "notices/AvisosFalhas.h"
#include "receiving/RecebimentosSync.h"
#include "ui/Caixa.h"
#include "ui/TextoRico.h"

#include <QSqlQuery>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>

namespace {

// Thirty seconds, the life of the status-bar messages below and the delay before mostrarBaixasPix
// clears its tooltip.
constexpr int kMensagemMs = 30000;

} // namespace

// Needs the three indicator buttons to exist already, since a connection from a null button is
// refused. Call it once per window: a second call would connect the lambdas again, and one click
// would then open its dialog twice.
void MainWindow::ligarIndicadores()
{
    Nfse::Fila* fila = Nfse::Fila::instancia();
    connect(fila, &Nfse::Fila::mudou, this, &MainWindow::atualizarNotasNaBarra);
    connect(fila, &Nfse::Fila::terminou, this, &MainWindow::mostrarNotasEmitidas);
    connect(botaoNotasPendentes, &QToolButton::clicked, this, [this] {
        // With the queue empty the button shows a finished or unanswered result, so the click
        // counts as having read it and hides it. While notes are still queued it stays, because
        // its text is live progress. The dialog opens on the month last stored by
        // atualizarNotasNaBarra or verificarNotasPendentes.
        if (Nfse::Fila::instancia()->quantidade() == 0)
            botaoNotasPendentes->hide();
        NotasFiscaisDialog lista(this, anoNotas, mesNotas);
        lista.exec();
    });

    connect(AvisosFalhas::Notificador::instancia(), &AvisosFalhas::Notificador::mudou, this,
        &MainWindow::atualizarFalhas);
    connect(botaoFalhas, &QToolButton::clicked, this, [this] { AvisosFalhas::abrirJanela(this); });
    connect(CelularPedidos::Notificador::instancia(), &CelularPedidos::Notificador::processados, this,
        &MainWindow::mostrarAlteracoesCelular);
    connect(botaoAlteracoesCelular, &QToolButton::clicked, this, [this] {
        // Hidden before exec(), which runs its own event loop: changes processed while the dialog
        // is open can show the button again, and hiding it afterwards would wipe out that newer
        // notice.
        botaoAlteracoesCelular->hide();
        AlteracoesCelularDialog janela(this);
        janela.exec();
    });

    auto* recebimentos = RecebimentosSync::Notificador::instancia();
    connect(recebimentos, &RecebimentosSync::Notificador::baixasFeitas, this,
        [this](int quantidade, bool algumaDeTeste, const QStringList& detalhes) {
            mostrarBaixasPix(quantidade, algumaDeTeste, detalhes);
            // The settled payments change the home panel's figures.
            atualizarPainelInicial();
        });
    connect(recebimentos, &RecebimentosSync::Notificador::devolucao, this,
        [this](const QString& texto) { Caixa::informacao(this, QStringLiteral("Devolução de PIX"), texto); });
    connect(recebimentos, &RecebimentosSync::Notificador::pagamentoSemBaixa, this,
        [this](const QString& texto) { Caixa::informacao(this, QStringLiteral("PIX sem baixa"), texto); });
}

// An empty queue returns without touching the button, so the result left by mostrarNotasEmitidas
// or the warning from verificarNotasPendentes is not erased by a late change signal.
void MainWindow::atualizarNotasNaBarra()
{
    const Nfse::Fila* fila = Nfse::Fila::instancia();
    if (!botaoNotasPendentes || fila->quantidade() == 0)
        return;
    // Fills the year and month that the button's click handler later passes to the dialog.
    fila->primeiroMes(&anoNotas, &mesNotas);
    botaoNotasPendentes->setText(fila->textoBarra());
    botaoNotasPendentes->setToolTip(
        QStringLiteral("Notas fiscais sendo emitidas em segundo plano.\nClique para ver cada uma."));
    botaoNotasPendentes->show();
}

// With WhatsApp available, the button depends on the count and disappears at zero. With it
// unavailable, the button shows even at zero, because the outage itself is the news.
void MainWindow::atualizarFalhas()
{
    const int n = AvisosFalhas::quantidade();
    if (AvisosFalhas::whatsAppDisponivel()) {
        if (n == 0) {
            botaoFalhas->hide();
            return;
        }
        botaoFalhas->setText(QStringLiteral("⚠️ %1").arg(n));
        // Both values go into one arg() call. The second is empty unless whatsAppVoltou() holds,
        // so the resend hint takes no room otherwise.
        botaoFalhas->setToolTip(QStringLiteral(
            "<b>%1 aviso(s) não chegaram aos pacientes</b><br><br>%2<i>Clique para ver, reenviar "
            "ou descartar.</i>")
                                    .arg(QString::number(n),
                                        AvisosFalhas::whatsAppVoltou() ? QStringLiteral(
                                            "O WhatsApp voltou: já dá para reenviar.<br><br>")
                                                                       : QString()));
    } else {
        // No number at zero: an outage with no failed notice reads "⚠️", with three of them "⚠️
        // 3".
        botaoFalhas->setText(n <= 0 ? QStringLiteral("⚠️") : QStringLiteral("⚠️ %1").arg(n));
        // The server's text about the line shows as it came.
        botaoFalhas->setToolTip(QStringLiteral("<b>WhatsApp do Orvela fora do ar</b><br><br>")
            + AvisosFalhas::mensagemWhatsApp().toHtmlEscaped()
            + QStringLiteral("<br><br><i>Clique para ver os avisos que não saíram.</i>"));
    }
    botaoFalhas->show();
}

// Replaces the progress text with the result: 4 issued and 1 failed give "🧾 Notas fiscais: 4
// emitida(s), 1 com problema". The message bar forgets it after the timeout, while the button
// keeps it until it is clicked. The stored month is left as it was.
void MainWindow::mostrarNotasEmitidas(int emitidas, int comProblema)
{
    QString texto = QStringLiteral("🧾 Notas fiscais: %1 emitida(s)").arg(emitidas);
    if (comProblema > 0)
        texto += QStringLiteral(", %1 com problema").arg(comProblema);
    botaoNotasPendentes->setText(texto);
    botaoNotasPendentes->setToolTip(QStringLiteral("Clique para ver as notas."));
    botaoNotasPendentes->show();
    statusBar()->showMessage(texto + QLatin1Char('.'), kMensagemMs);
}

void MainWindow::mostrarBaixasPix(int quantidade, bool algumaDeTeste, const QStringList& detalhes)
{
    // A single payment is described by its own detail line. Several, or one that came without
    // details, fall back to the count, and the details go to the tooltip: three with a test among
    // them read "💸 3 PIX recebidos (TESTE)."
    const QString mensagem = quantidade == 1 && !detalhes.isEmpty()
        ? QStringLiteral("💸 PIX recebido: ") + detalhes.first()
            + QStringLiteral(". Baixa feita no Financeiro.")
        : QStringLiteral("💸 %1 PIX recebidos%2. Baixa feita no Financeiro (passe o mouse para ver).")
              .arg(quantidade)
              .arg(algumaDeTeste ? QStringLiteral(" (TESTE)") : QString());
    statusBar()->showMessage(mensagem, kMensagemMs);
    // The lines hold patients' names: they show as typed, never as markup.
    statusBar()->setToolTip(TextoRico::dePlano(
        QStringLiteral("PIX baixados automaticamente:\n• ") + detalhes.join(QStringLiteral("\n• "))));
    // The tooltip has no timeout of its own, unlike the message, so a timer empties it. Having the
    // window as context keeps the lambda from running after the window is destroyed.
    QTimer::singleShot(kMensagemMs, this, [this] { statusBar()->setToolTip(QString()); });
}

// Looks for notes left unanswered in the database. It gives way to a working queue, whose notes
// already have their progress on the same button.
void MainWindow::verificarNotasPendentes()
{
    if (!botaoNotasPendentes || Nfse::Fila::instancia()->quantidade() > 0)
        return;
    // The patient-months of this environment whose latest note, created in
    // the last 60 days, never got the service's answer.
    QSqlQuery q;
    // The subquery keeps the newest row per patient, month and environment, so a retry supersedes
    // the older attempt: if row 10 is pending and row 14 for the same patient and month is not,
    // nothing is counted. MAX(competencia) picks the month the click will open.
    q.prepare(QStringLiteral(
        "SELECT COUNT(*), MAX(competencia) FROM nfse_notas n WHERE situacao = 'pendente' AND ambiente = ? "
        "AND criado_em >= ? AND id = (SELECT MAX(id) FROM nfse_notas x WHERE x.id_paciente = n.id_paciente "
        "          AND x.competencia = n.competencia AND x.ambiente = n.ambiente)"));
    q.addBindValue(Nfse::carregarConfig().ambiente);
    // The cutoff is bound as text, year first and zero-padded, so comparing it as text follows
    // time order as long as criado_em has the same layout. The binds are positional: environment
    // first, then cutoff.
    q.addBindValue(Relogio::agora().addDays(-60).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    // A failed query ends quietly and leaves the button as it is.
    if (!q.exec() || !q.next())
        return;
    const int quantidade = q.value(0).toInt();
    // An aggregate without GROUP BY returns a row even when nothing matches, so "none" arrives
    // here as a count of 0.
    if (quantidade < 1)
        return;
    const QStringList competencia = q.value(1).toString().split(QLatin1Char('-'));
    // Expects year and month joined by one hyphen; a month of "04" is read as 4. Another shape
    // leaves the stored month unchanged, and the button still appears.
    if (competencia.size() == 2) {
        anoNotas = competencia.at(0).toInt();
        mesNotas = competencia.at(1).toInt();
    }
    botaoNotasPendentes->setText(QStringLiteral("🧾 %1 nota(s) fiscal(is) sem resposta").arg(quantidade));
    botaoNotasPendentes->setToolTip(QStringLiteral(
        "A Sefin não respondeu (ou o programa foi fechado no meio).\nClique para abrir as notas e emitir de "
        "novo: o sistema confere\nantes se a nota já foi gerada."));
    botaoNotasPendentes->show();
}

// Builds one summary for both the message and the tooltip, leaving out a part that is zero: 2 and
// 1 give "2 alterações aplicadas, 1 recusada". With both at zero nothing is shown, and a button
// from an earlier call stays.
void MainWindow::mostrarAlteracoesCelular(int aplicados, int recusados)
{
    if (aplicados + recusados == 0)
        return;
    QStringList partes;
    if (aplicados > 0)
        partes << (aplicados == 1 ? QStringLiteral("1 alteração aplicada")
                                  : QStringLiteral("%1 alterações aplicadas").arg(aplicados));
    if (recusados > 0)
        partes << (recusados == 1 ? QStringLiteral("1 recusada") : QStringLiteral("%1 recusadas").arg(recusados));
    const QString resumo = QStringLiteral("📱 Agenda pelo celular: ") + partes.join(QStringLiteral(", "));
    statusBar()->showMessage(resumo + QStringLiteral(". Clique em 📱 para ver."), kMensagemMs);
    botaoAlteracoesCelular->setText(QStringLiteral("📱 Ver alterações"));
    botaoAlteracoesCelular->setToolTip(
        resumo + QStringLiteral("\nClique para ver o histórico das alterações pelo celular."));
    botaoAlteracoesCelular->show();
}
