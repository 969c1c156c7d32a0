/*
 * Shows the birthday box: a header that lives as long as the frame, and below it one block of
 * entries that is discarded and built again at each refresh. atualizar reads the day, fetches the
 * groups, and either hides the frame or fills it through montarEntradas.
 */
#include "shell/AniversariantesPainel.h"

#include "app/Relogio.h"
#include "ui/RotuloNome.h"

#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

namespace {

constexpr int kPixelsHoje = 14; // today's group stands out

} // namespace

AniversariantesPainel::AniversariantesPainel(QWidget* parent)
    : QFrame(parent)
{
    // The style rule selects by this name. QLabel is itself a QFrame, so a rule for plain QFrame
    // would put the border around the header too.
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
    // Comes last because it uses the layout and the header made above.
    atualizar();
}

void AniversariantesPainel::atualizar()
{
    if (m_entradas) {
        layout()->removeWidget(m_entradas);
        // deleteLater frees the block only once control is back in the event loop, and
        // removeWidget leaves it a child of the frame, so without hiding it could still be seen.
        m_entradas->hide();
        m_entradas->deleteLater();
        // The early return below may leave no new block, and the next refresh must not touch the
        // old one.
        m_entradas = nullptr;
    }

    // Read once, so that midnight passing between the two calls cannot give them different days.
    // The first call of a new day also writes to the settings store.
    const QDate hoje = Relogio::hoje();
    const AniversariantesDados::Grupos g
        = AniversariantesDados::grupos(hoje, AniversariantesDados::aberturaAnterior(hoje));
    // A failed read also ends here, since it leaves the groups empty.
    if (g.hoje.isEmpty() && g.passados.isEmpty() && g.emBreve.isEmpty()) {
        hide();
        return;
    }

    m_cabecalho->setText(g.hoje.isEmpty()
            ? QStringLiteral("🎂 Aniversariantes")
            : QStringLiteral("🎂 Aniversariantes — hoje: %1").arg(g.hoje.size()));
    m_entradas = montarEntradas(g);
    layout()->addWidget(m_entradas);
    m_entradas->show();
    if (parentWidget())
        show();
}

RotuloNome* AniversariantesPainel::montarEntradas(const AniversariantesDados::Grupos& g)
{
    // Fixed so that day names come out in Portuguese whatever the system's language.
    static const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    QList<RotuloNome::Linha> linhas;
    linhas.reserve(g.hoje.size() + g.passados.size() + g.emBreve.size());
    const auto adicionar
        = [&](const QString& prefixo, const QList<AniversariantesDados::Aniversariante>& grupo, int pixels) {
              for (const AniversariantesDados::Aniversariante& a : grupo)
                  linhas.append({ prefixo + QLatin1Char(' '), a.nome,
                      QStringLiteral(" — %1 (%2 anos)")
                          .arg(br.toString(a.data, QStringLiteral("ddd dd/MM")), QString::number(a.idade)),
                      pixels });
          };
    adicionar(QStringLiteral("🎉 Hoje:"), g.hoje, kPixelsHoje);
    adicionar(QStringLiteral("⏪ Passou:"), g.passados, 0);
    adicionar(QStringLiteral("📅 Em breve:"), g.emBreve, 0);
    // Made in place but not shown yet: nothing of it is laid out or drawn
    // before it is whole, and nothing is moved to another parent afterwards.
    auto* entradas = new RotuloNome(linhas, true, this);
    entradas->setObjectName(QStringLiteral("entradasAniversarios"));
    return entradas;
}
