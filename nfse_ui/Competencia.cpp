/*
 * Fills the box for choosing the competência month and turns months into text. Both the suggestion
 * and the stop before issuing depend on the configured rule, read anew at each call, so a rule
 * chosen in the meantime counts at once. The list, its hint and the messages share mesPorExtenso
 * for the month's name.
 */
#include "nfse_ui/Competencia.h"

#include "nfse/NfseConfig.h"
#include "nfse/NfseResumo.h"
#include "nfse_ui/NfsePortais.h"
#include "ui/Caixa.h"

#include <QComboBox>
#include <QLabel>
#include <QLocale>
#include <QSignalBlocker>

void preencherCompetencia(QComboBox* competencia, QLabel* dica, int ano, int mes)
{
    const Nfse::Config config = Nfse::carregarConfig();
    // Clearing, adding and selecting would each make the box signal a change; the signals stay
    // blocked until this function returns.
    const QSignalBlocker bloqueio(competencia);
    competencia->clear();
    for (const QDate& dia : Nfse::mesesAteAtual(ano, mes))
        competencia->addItem(mesPorExtenso(dia), dia);
    // The match is made on the whole QDate kept as item data, day included. When the suggestion is
    // not in the list, the first month is selected.
    const int sugerida = competencia->findData(config.competenciaPara(ano, mes));
    competencia->setCurrentIndex(sugerida >= 0 ? sugerida : 0);
    // With a single month there is nothing to choose, so the box only displays it.
    competencia->setEnabled(competencia->count() > 1);
    competencia->setToolTip(
        QStringLiteral("A competência que vai na nota: entre o mês das sessões e o mês atual.\n"
                       "Vem sugerida pela regra da configuração da nota fiscal; pode trocar nesta emissão."));
    if (!config.competencia_regra.isEmpty()) {
        dica->setText(QStringLiteral("sugerida pela configuração: ")
            + Nfse::nomeRegraCompetencia(config.competencia_regra));
        dica->setStyleSheet(QStringLiteral("color: gray;"));
    } else {
        dica->setText(QStringLiteral("⚠ escolha a regra da competência na configuração da nota fiscal"));
        dica->setStyleSheet(QStringLiteral("color: #b08900; font-weight: bold;"));
    }
}

bool exigirRegraCompetencia(QWidget* pai, const QString& onde)
{
    if (!Nfse::carregarConfig().competencia_regra.isEmpty())
        return true;
    Caixa::informacao(pai, QStringLiteral("Nota fiscal"),
        QStringLiteral("Antes de emitir, escolha a regra da competência das notas ") + onde
            + QStringLiteral(":\n\n• mês das sessões (atendimentos de outubro → competência outubro), ou\n"
                             "• mês da emissão (atendimentos de outubro emitidos em novembro → competência "
                             "novembro, como muita gente faz no site do ")
            + Nfse::nomePortalGoverno() + QStringLiteral(").\n\nNa dúvida, pergunte ao seu contador."));
    return false;
}

QString mesPorExtenso(const QString& anoMes)
{
    // The locale is fixed, so the month name is Portuguese whatever the system language is.
    static const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    // A day is added to make a full date: "2025-03" is read as 2025-03-01 and gives "março/2025",
    // while "2025-13" is no date and is returned as it came.
    const QDate dia = QDate::fromString(anoMes + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
    if (!dia.isValid())
        return anoMes;
    return br.standaloneMonthName(dia.month(), QLocale::LongFormat).toLower() + QLatin1Char('/')
        + QString::number(dia.year());
}

QString mesPorExtenso(const QDate& data)
{
    // An invalid date formats as an empty text, which the other overload returns unchanged.
    return mesPorExtenso(data.toString(QStringLiteral("yyyy-MM")));
}
