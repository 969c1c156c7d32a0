#include "shell/AniversariantesPainel.h"

#include "app/Relogio.h"

#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

AniversariantesPainel::AniversariantesPainel(QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("aniversarios"));
    setStyleSheet(QStringLiteral("QFrame#aniversarios { background: rgba(47, 158, 68, 0.10); "
                                 "border: 1px solid rgba(47, 158, 68, 0.55); border-radius: 8px; }"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->setSpacing(3);
    m_cabecalho = new QLabel(this);
    m_cabecalho->setObjectName(QStringLiteral("cabecalhoAniversarios"));
    m_cabecalho->setTextFormat(Qt::PlainText);
    m_cabecalho->setStyleSheet(QStringLiteral("font-weight: bold;"));
    layout->addWidget(m_cabecalho);
    m_linhas = new QVBoxLayout;
    m_linhas->setSpacing(2);
    layout->addLayout(m_linhas);
    atualizar();
}

void AniversariantesPainel::atualizar()
{
    while (QLayoutItem* item = m_linhas->takeAt(0)) {
        if (QWidget* w = item->widget())
            w->deleteLater();
        delete item;
    }

    const QDate hoje = Relogio::hoje();
    const AniversariantesDados::Grupos g
        = AniversariantesDados::grupos(hoje, AniversariantesDados::aberturaAnterior(hoje));
    const bool alguem = !g.hoje.isEmpty() || !g.passados.isEmpty() || !g.emBreve.isEmpty();
    setVisible(alguem);
    if (!alguem)
        return;

    m_cabecalho->setText(g.hoje.isEmpty()
            ? QStringLiteral("🎂 Aniversariantes")
            : QStringLiteral("🎂 Aniversariantes — hoje: %1").arg(g.hoje.size()));
    for (const AniversariantesDados::Aniversariante& a : g.hoje)
        adicionarLinha(QStringLiteral("🎉 Hoje:"), a, true);
    for (const AniversariantesDados::Aniversariante& a : g.passados)
        adicionarLinha(QStringLiteral("⏪ Passou:"), a, false);
    for (const AniversariantesDados::Aniversariante& a : g.emBreve)
        adicionarLinha(QStringLiteral("📅 Em breve:"), a, false);
}

void AniversariantesPainel::adicionarLinha(
    const QString& prefixo, const AniversariantesDados::Aniversariante& a, bool destaque)
{
    static const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    auto* linha = new QLabel(this);
    linha->setTextFormat(Qt::RichText);
    linha->setWordWrap(true);
    linha->setText(
        QStringLiteral("%1 <b>%2</b> — %3 (%4 anos)")
            .arg(prefixo.toHtmlEscaped(), a.nome.toHtmlEscaped(),
                br.toString(a.data, QStringLiteral("ddd dd/MM")).toHtmlEscaped(), QString::number(a.idade)));
    if (destaque)
        linha->setStyleSheet(QStringLiteral("font-size: 14px;"));
    m_linhas->addWidget(linha);
}
