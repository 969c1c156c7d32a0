/*
 * Builds the last question before notes are issued and returns the user's choices through
 * prazoMinutos and opcoes. confirmarEmissao compares the chosen competência with the one the
 * configured rule suggests and warns when they differ. On a first production issue it adds a
 * notice whose check box must be ticked before the issue buttons work. Nothing is sent from here:
 * the caller receives true or false, the retry limit and whether only one note is wanted.
 */
#include "nfse_ui/ConfirmarEmissao.h"

#include "nfse/NfseConfig.h"
#include "nfse/NfseFila.h"
#include "nfse_ui/Competencia.h"
#include "nfse_ui/NfsePortais.h"
#include "shell/DialogoNaTela.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace {

// One choice of the retry limit: the UTF-8 label and its length in minutes, where 0 means no
// further attempts.
struct Prazo {
    const char* texto;
    int minutos;
};

// The first entry is also the one selected when the stored limit matches none of these, so its
// place in the list matters.
const Prazo kPrazos[] = { { "não tentar de novo", 0 }, { "15 minutos", 15 }, { "1 hora", 60 },
    { "3 horas", 180 }, { "6 horas", 360 }, { "12 horas", 720 }, { "24 horas", 1440 } };

// No production note was ever issued (a cancelled one counts as issued).
// False when the count cannot be read: then no warning, as in the tests'
// environment.
bool primeiraEmProducao()
{
    // The chain stops at the first failure, so the count is read only after a row was fetched. Any
    // count above 0 means the notice is no longer shown.
    QSqlQuery q;
    return q.exec(QStringLiteral(
               "SELECT COUNT(*) FROM nfse_notas WHERE ambiente = '1' AND situacao IN ('emitida', 'cancelada')"))
        && q.next() && q.value(0).toInt() == 0;
}

// Returns a frame without a parent; the caller must put it in a layout, which takes ownership. The
// check box handed back through entendi belongs to the frame and must not be deleted separately.
QFrame* avisoPrimeiraEmissao(const QString& regra, const QDate& competencia, QCheckBox** entendi)
{
    auto* quadro = new QFrame;
    // The style sheet selects by this name, so border and background apply to the frame alone and
    // not to the label and check box inside it; the two names must stay equal.
    quadro->setObjectName(QStringLiteral("avisoPrimeiraEmissao"));
    quadro->setStyleSheet(QStringLiteral("#avisoPrimeiraEmissao { background: rgba(176, 137, 0, 0.15); "
                                         "border: 1px solid #b08900; border-radius: 6px; }"));
    auto* v = new QVBoxLayout(quadro);
    auto* texto = new QLabel(QStringLiteral("<b>⚠ Primeira emissão pelo Orvela</b><br><br>Competência pela regra "
                                            "da configuração: <b>")
        + regra.toHtmlEscaped() + QStringLiteral("</b> (nesta nota: ") + mesPorExtenso(competencia).toHtmlEscaped()
        + QStringLiteral(").<br><br>Se você vinha emitindo pelo site do ") + Nfse::nomePortalGoverno().toHtmlEscaped()
        + QStringLiteral(
            " com <b>outra regra</b>, nesta troca duas emissões podem cair na mesma competência: o imposto não "
            "fica em dobro, mas é <b>adiantado um mês</b>, uma vez só. Na dúvida, <b>fale com o seu contador</b> "
            "antes.<br><br>Já emitiu pelo site alguma nota <b>destes mesmos atendimentos</b>? Clique em "
            "<b>Cancelar</b> e deixe esses pacientes de fora, para não sair nota em dobro.<br><br>"
            "<b>Recomendação:</b> emita <b>uma nota só</b>, confira com o seu contador (competência, valor e "
            "descrição) e só depois emita as outras."));
    texto->setTextFormat(Qt::RichText);
    texto->setWordWrap(true);
    v->addWidget(texto);
    *entendi = new QCheckBox(QStringLiteral("Entendi"));
    (*entendi)->setToolTip(QStringLiteral("Marque depois de ler o aviso: só então os botões de emitir acendem."));
    v->addWidget(*entendi);
    return quadro;
}

} // namespace

bool confirmarEmissao(
    QWidget* pai, const QString& titulo, const QString& pergunta, int* prazoMinutos, OpcoesEmissao* opcoes)
{
    const Nfse::Config config = Nfse::carregarConfig();
    // Worked out again from the month of the sessions, because opcoes carries only the month the
    // user settled on.
    const QDate sugerida = config.competenciaPara(opcoes->mesSessoes.year(), opcoes->mesSessoes.month());
    const QString regra = Nfse::nomeRegraCompetencia(config.competencia_regra);

    QDialog dialogo(pai);
    dialogo.setWindowTitle(titulo);
    auto* v = new QVBoxLayout(&dialogo);

    QString texto = pergunta + QStringLiteral("\n\nSessões de: ") + mesPorExtenso(opcoes->mesSessoes)
        + QStringLiteral("\nCompetência na nota: ") + mesPorExtenso(opcoes->competencia);
    // The rule is named beside the month only when the choice follows it. Without a configured
    // rule neither this nor the warning below appears.
    if (opcoes->competencia == sugerida && !regra.isEmpty())
        texto += QStringLiteral(" (") + regra + QLatin1Char(')');
    // The question may carry patients' names: shown as typed.
    auto* principal = new QLabel(texto);
    principal->setTextFormat(Qt::PlainText);
    principal->setWordWrap(true);
    principal->setTextInteractionFlags(Qt::TextSelectableByMouse);
    principal->setMinimumWidth(640);
    v->addWidget(principal);

    // For sessions of October under a rule that suggests October, choosing November brings this
    // warning, with October named as the month the rule would give.
    if (opcoes->competencia != sugerida && !regra.isEmpty()) {
        auto* diferente = new QLabel(QStringLiteral("⚠ Atenção: a competência escolhida é diferente da regra da "
                                                    "configuração (")
            + regra + QStringLiteral(", que daria ") + mesPorExtenso(sugerida) + QStringLiteral(")."));
        diferente->setTextFormat(Qt::PlainText);
        diferente->setWordWrap(true);
        diferente->setStyleSheet(QStringLiteral("color: #b08900; font-weight: bold;"));
        v->addWidget(diferente);
    }

    // Stays null when the notice is not shown; further down this decides whether the buttons start
    // locked.
    QCheckBox* entendi = nullptr;
    if (config.ambiente == QLatin1String("1") && primeiraEmProducao())
        v->addWidget(avisoPrimeiraEmissao(regra, opcoes->competencia, &entendi));

    auto* linhaPrazo = new QHBoxLayout;
    linhaPrazo->addWidget(new QLabel(QStringLiteral("Se a Sefin falhar, continuar tentando por:")));
    auto* prazo = new QComboBox;
    for (const Prazo& p : kPrazos)
        prazo->addItem(QString::fromUtf8(p.texto), p.minutos);
    // findData gives -1 for a stored limit that is not in the list, and qMax turns that into entry
    // 0, which means no retries.
    prazo->setCurrentIndex(qMax(0, prazo->findData(Nfse::Fila::prazoTentativas())));
    linhaPrazo->addWidget(prazo);
    linhaPrazo->addStretch();
    v->addLayout(linhaPrazo);

    auto* segundoPlano = new QLabel(QStringLiteral(
        "As notas são enviadas em segundo plano: pode fechar esta janela e continuar usando o sistema. Ele "
        "precisa ficar aberto (e o computador ligado) até terminar; o andamento aparece na barra de baixo."));
    segundoPlano->setWordWrap(true);
    segundoPlano->setStyleSheet(QStringLiteral("color: gray;"));
    v->addWidget(segundoPlano);

    auto* botoes = new QDialogButtonBox(QDialogButtonBox::Yes | QDialogButtonBox::No);
    QPushButton* sim = botoes->button(QDialogButtonBox::Yes);
    // Three notes give "Emitir as 3", a single one just "Emitir".
    sim->setText(opcoes->quantidade > 1 ? QStringLiteral("Emitir as %1").arg(opcoes->quantidade)
                                        : QStringLiteral("Emitir"));
    botoes->button(QDialogButtonBox::No)->setText(QStringLiteral("Cancelar"));
    QObject::connect(botoes, &QDialogButtonBox::accepted, &dialogo, &QDialog::accept);
    QObject::connect(botoes, &QDialogButtonBox::rejected, &dialogo, &QDialog::reject);
    if (entendi) {
        sim->setEnabled(false);
        // The ticked state is passed straight to setEnabled, so clearing the box locks the button
        // again.
        QObject::connect(entendi, &QCheckBox::toggled, sim, &QPushButton::setEnabled);
        if (opcoes->quantidade > 1) {
            // A button with ActionRole does not make the box emit accepted, so its own handler has
            // to close the dialog, after setting the flag. The option is offered only when there
            // is more than one note to choose from.
            auto* soUma = botoes->addButton(QStringLiteral("Emitir só uma, para conferir"), QDialogButtonBox::ActionRole);
            soUma->setToolTip(QStringLiteral(
                "Emite só a primeira nota da lista. Confira com o seu contador e depois emita as outras."));
            soUma->setEnabled(false);
            QObject::connect(entendi, &QCheckBox::toggled, soUma, &QPushButton::setEnabled);
            QObject::connect(soUma, &QPushButton::clicked, &dialogo, [&dialogo, opcoes] {
                opcoes->soUmaParaConferir = true;
                dialogo.accept();
            });
        }
    }
    v->addWidget(botoes);

    v->setSizeConstraint(QLayout::SetMinimumSize);
    // The word-wrapped labels need more height the narrower the window is, so the height for a
    // width of 700 is compared with the size hint; the larger one is used, plus 20 pixels to
    // spare.
    DialogoNaTela::dimensionar(
        &dialogo, QSize(700, qMax(dialogo.sizeHint().height(), dialogo.heightForWidth(700)) + 20));

    // Cleared just before the dialog runs, so a true left from an earlier use of the same options
    // cannot pass for a choice made now.
    opcoes->soUmaParaConferir = false;
    // A refusal leaves both prazoMinutos and the stored limit untouched.
    if (dialogo.exec() != QDialog::Accepted)
        return false;
    *prazoMinutos = prazo->currentData().toInt();
    // Handed to the queue so that the next opening of this dialog starts from the same limit.
    Nfse::Fila::definirPrazoTentativas(*prazoMinutos);
    return true;
}
