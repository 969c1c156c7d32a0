#include "support/AmbienteTeste.h"

#include "ui/DicaTextoCortado.h"
#include "ui/TextoRico.h"

#include <QApplication>
#include <QHeaderView>
#include <QTableWidget>
#include <QToolTip>

class TesteDicaTextoCortado : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The tool tip of a cell: its whole text, as typed, when its column cuts
    // it, its own tool tip when it has one, nothing when it shows whole.
    void dicaDaCelula_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("propria"); // the cell's own tool tip
        QTest::addColumn<QString>("esperada");
        const QString longo = QStringLiteral("Maria Aparecida Albuquerque Sá");
        QTest::newRow("cortado") << longo << QString() << TextoRico::dePlano(longo);
        // A name that looks like markup shows as typed.
        const QString marcado = QStringLiteral("<b>Maria</b> Aparecida Albuquerque Sá");
        QTest::newRow("cortado, com marcação") << marcado << QString() << TextoRico::dePlano(marcado);
        QTest::newRow("inteiro") << QStringLiteral("Ana") << QString() << QString();
        QTest::newRow("dica própria") << longo << QStringLiteral("Paciente") << QStringLiteral("Paciente");
        QTest::newRow("vazio") << QString() << QString() << QString();
    }
    void dicaDaCelula()
    {
        QFETCH(QString, texto);
        QFETCH(QString, propria);
        QFETCH(QString, esperada);
        QTableWidget tabela(1, 2);
        tabela.horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
        tabela.setColumnWidth(0, 80);
        auto* item = new QTableWidgetItem(texto);
        item->setToolTip(propria);
        tabela.setItem(0, 0, item);
        DicaTextoCortado::instalar(&tabela);
        tabela.resize(400, 200);
        tabela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tabela));

        QToolTip::hideText();
        const QPoint ponto = tabela.visualItemRect(item).center();
        QHelpEvent ajuda(QEvent::ToolTip, ponto, tabela.viewport()->mapToGlobal(ponto));
        QApplication::sendEvent(tabela.viewport(), &ajuda);
        QCOMPARE(QToolTip::isVisible() ? QToolTip::text() : QString(), esperada);
    }
};

ORVELA_TESTE_MAIN(TesteDicaTextoCortado)
#include "tst_dicatextocortado.moc"
