/*
 * Builds the export button and carries a finished CSV from the save dialog to the disk, reporting
 * a failed write in a box.
 */
#include "finance/PlanilhaCsv.h"

#include "db/ArquivosPrivados.h"
#include "ui/Caixa.h"

#include <QPushButton>
#include <QStandardPaths>

namespace PlanilhaCsv {

QPushButton* criarBotao(const QString& nomeObjeto)
{
    auto* b = new QPushButton(QStringLiteral("Exportar planilha (CSV)"));
    b->setObjectName(nomeObjeto);
    // Inside a dialog a push button is auto-default, so Enter in another field could press it and
    // start an export.
    b->setAutoDefault(false);
    b->setToolTip(
        QStringLiteral("Salva os totais e os pagamentos num arquivo que abre no Excel ou no LibreOffice"));
    b->setEnabled(false);
    return b;
}

QString salvar(QWidget* pai, const QString& nome, const QByteArray& conteudo)
{
    // Qt takes '/' as the separator on every platform, so the folder and name can simply be
    // joined.
    const QString caminho = Caixa::arquivoParaSalvar(pai, QStringLiteral("Exportar planilha"),
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QLatin1Char('/') + nome,
        QStringLiteral("Planilha CSV (*.csv)"));
    if (caminho.isEmpty())
        return QString();
    QString erro;
    if (!ArquivosPrivados::gravar(caminho, conteudo, &erro)) {
        Caixa::critico(
            pai, QStringLiteral("Exportar"), QStringLiteral("Não foi possível criar o arquivo:\n") + erro);
        return QString();
    }
    return caminho;
}

} // namespace PlanilhaCsv
