/*
 * Announces a newer version on a button and leads the user from the click to the updater. The
 * constructor starts the checks; VersaoNova::disponivel feeds mostrarVersao, which stores the
 * version and notes that atualizar later shows. Separately, palette changes of the parent reach
 * aplicarEstilo through an event filter, and changeEvent moves that filter when the button gets a
 * new parent.
 */
#include "server/BotaoVersaoNova.h"

#include "server/VersaoNova.h"
#include "ui/Caixa.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>

namespace DolvekVersao {

BotaoVersaoNova::BotaoVersaoNova(QNetworkAccessManager* rede, const Configuracao& cfg,
    std::function<bool()> antesDeAtualizar, QWidget* pai)
    : QPushButton(pai)
    , m_cfg(cfg)
    , m_antesDeAtualizar(std::move(antesDeAtualizar))
{
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    // A parent given here sends no parent-change event to this class, so it is
    // watched from the start.
    observar(pai);
    aplicarEstilo();
    hide();

    trocarInstalador(m_cfg);

    // The checker and the periodic timer are children of the button, so neither outlives it.
    auto* verificador = new VersaoNova(rede, m_cfg, this);
    connect(verificador, &VersaoNova::disponivel, this, &BotaoVersaoNova::mostrarVersao);
    connect(this, &QPushButton::clicked, this, &BotaoVersaoNova::atualizar);

    QTimer::singleShot(m_cfg.primeiraVerificacaoMs, verificador, &VersaoNova::verificar);
    // The periodic checks keep their own rhythm, whatever became of the first.
    auto* periodico = new QTimer(this);
    // The first periodic check comes one full interval after construction: with the defaults,
    // checks start at 20 seconds, 12 hours, 24 hours and so on.
    periodico->setInterval(m_cfg.intervaloMs);
    connect(periodico, &QTimer::timeout, verificador, &VersaoNova::verificar);
    periodico->start();
}

void BotaoVersaoNova::mostrarVersao(const QString& versao, const QString& notas)
{
    m_versaoDisponivel = versao;
    m_notasDisponiveis = notas;
    setText(QStringLiteral("⬆ Versão ") + versao + QStringLiteral(" disponível"));
    const QString novidades
        = notas.isEmpty() ? QString() : QStringLiteral("Novidades: ") + notas + QLatin1Char('\n');
    // The two-argument arg fills both places in one pass, so a "%1" inside the notes stays as
    // written.
    setToolTip(
        QStringLiteral("Você está na versão %1.\n%2Clique para atualizar.").arg(m_cfg.versao, novidades));
    show();
}

void BotaoVersaoNova::atualizar()
{
    // As a public slot this can be called without a click, even before a version was announced.
    if (m_versaoDisponivel.isEmpty())
        return;
    // The host may destroy this button while it closes; keep what comes after.
    const Configuracao cfg = m_cfg;
    const std::function<bool()> antesDeAtualizar = m_antesDeAtualizar;
    QWidget* janela = window();

    QMessageBox pergunta(QMessageBox::Information, QStringLiteral("Versão nova"),
        QStringLiteral("Há uma versão nova do %1: %2 (você está na %3).")
            .arg(cfg.nome, m_versaoDisponivel, cfg.versao),
        QMessageBox::NoButton, janela);
    const QString novidades = m_notasDisponiveis.isEmpty()
        ? QString()
        : QStringLiteral("Novidades: ") + m_notasDisponiveis + QStringLiteral("\n\n");
    pergunta.setInformativeText(novidades + QStringLiteral("Para atualizar, o ") + cfg.nome
        + QStringLiteral(" fecha e o atualizador abre. Antes de trocar os arquivos, ele guarda uma "
                         "cópia dos seus dados (db e db-backup) na pasta copias.\n\nAtualizar agora?"));
    // The notes come from the download server: shown as written, never as markup.
    pergunta.setTextFormat(Qt::PlainText);
    // The box's own text format covers the main text; the informative text has a separate label,
    // created by setInformativeText, so the lookup must follow that call.
    if (auto* informativo = pergunta.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
        informativo->setTextFormat(Qt::PlainText);
    QPushButton* agora = pergunta.addButton(QStringLiteral("Atualizar agora"), QMessageBox::AcceptRole);
    QPushButton* depois = pergunta.addButton(QStringLiteral("Depois"), QMessageBox::RejectRole);
    pergunta.setDefaultButton(agora);
    pergunta.setEscapeButton(depois);
    if (Caixa::executar(pergunta) != agora)
        return;

    // A missing updater is reported before the host is asked to close, so the program stays open.
    if (caminhoAtualizador(cfg).isEmpty()) {
        abrirAtualizador(janela, cfg);
        return;
    }
    // The host window may be gone after this call, so the box that may follow gets no parent and
    // only the local copies are used.
    if (antesDeAtualizar && !antesDeAtualizar())
        return;
    // The program ends even when no terminal started: the box has told the user
    // how to run the updater by hand.
    abrirAtualizador(nullptr, cfg);
    QCoreApplication::exit(0);
}

void BotaoVersaoNova::observar(QWidget* pai)
{
    // One parent is watched at a time; without this removal a former parent would keep sending its
    // events here.
    if (m_observado)
        m_observado->removeEventFilter(this);
    m_observado = pai;
    if (m_observado)
        m_observado->installEventFilter(this);
}

void BotaoVersaoNova::aplicarEstilo()
{
    if (m_aplicandoEstilo)
        return;
    // The colour is read from the parent because the style sheet set below changes this button's
    // own palette.
    const QWidget* referencia = parentWidget() ? parentWidget() : this;
    const QString cor = referencia->palette().color(QPalette::WindowText).name();
    if (cor == m_corAplicada)
        return;
    // setStyleSheet can send change events to changeEvent before it returns; the flag stops that
    // second entry.
    m_aplicandoEstilo = true;
    m_corAplicada = cor;
    setStyleSheet(QStringLiteral("QPushButton { font-weight: bold; color: %1; border: none; "
                                 "background: transparent; padding: 2px 8px; }"
                                 "QPushButton:hover { text-decoration: underline; }")
                      .arg(cor));
    m_aplicandoEstilo = false;
}

void BotaoVersaoNova::changeEvent(QEvent* evento)
{
    QPushButton::changeEvent(evento);
    if (evento->type() == QEvent::ParentChange) {
        observar(parentWidget());
        aplicarEstilo();
    } else if (evento->type() == QEvent::PaletteChange) {
        aplicarEstilo();
    }
}

bool BotaoVersaoNova::eventFilter(QObject* objeto, QEvent* evento)
{
    if (objeto == m_observado && evento->type() == QEvent::PaletteChange)
        aplicarEstilo();
    return QPushButton::eventFilter(objeto, evento);
}

} // namespace DolvekVersao
