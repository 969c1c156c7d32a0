#include "support/AmbienteTeste.h"

#include "ui/DelegadoRotulos.h"

#include <QHeaderView>
#include <QImage>
#include <QTableWidget>

namespace {

// A one-column table of `texto`, `largura` pixels wide, drawn with the
// view's own delegate or with DelegadoRotulos.
QImage desenhar(bool rotulos, const QString& texto, int largura, const QString& modo)
{
    QTableWidget tabela(3, 1);
    tabela.horizontalHeader()->hide();
    tabela.verticalHeader()->hide();
    tabela.setWordWrap(false);
    tabela.resize(largura + 2 * tabela.frameWidth(), 120);
    tabela.setColumnWidth(0, largura);
    if (rotulos)
        tabela.setItemDelegateForColumn(0, new DelegadoRotulos(&tabela));
    for (int linha = 0; linha < 3; ++linha) {
        auto* item = new QTableWidgetItem(texto);
        item->setForeground(QColor(QStringLiteral("#27500A")));
        if (modo == QLatin1String("direita"))
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        if (modo == QLatin1String("marca"))
            item->setCheckState(Qt::Checked);
        if (modo == QLatin1String("negrito")) {
            QFont fonte = tabela.font();
            fonte.setBold(true);
            item->setFont(fonte);
        }
        tabela.setItem(linha, 0, item);
    }
    tabela.selectRow(1);
    tabela.show();
    QImage imagem(tabela.size(), QImage::Format_ARGB32_Premultiplied);
    tabela.render(&imagem);
    return imagem;
}

} // namespace

class TesteDelegadoRotulos : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A label drawn from its kept layout is the label the view's own delegate
    // draws, pixel for pixel: plain, selected, in its colour, aligned to the
    // right, bold, beside a check box, too long for its cell (elided), in a
    // column that was narrowed after it was drawn.
    void desenhaComoOProprioDaVista_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<int>("largura");
        QTest::addColumn<QString>("modo");
        QTest::newRow("emoji") << QStringLiteral("✅ Entregue") << 160 << QString();
        QTest::newRow("aviso") << QStringLiteral("⚠️ Não entregue") << 160 << QString();
        QTest::newRow("à direita") << QStringLiteral("❌ Falhou") << 160 << QStringLiteral("direita");
        QTest::newRow("negrito") << QStringLiteral("Lembrete") << 160 << QStringLiteral("negrito");
        QTest::newRow("com marca") << QStringLiteral("✅ Lido") << 160 << QStringLiteral("marca");
        QTest::newRow("cortado") << QStringLiteral("✅ Enviado pelo servidor da clínica") << 70 << QString();
        QTest::newRow("vazio") << QString() << 160 << QString();
    }
    void desenhaComoOProprioDaVista()
    {
        QFETCH(QString, texto);
        QFETCH(int, largura);
        QFETCH(QString, modo);
        QCOMPARE(desenhar(true, texto, largura, modo), desenhar(false, texto, largura, modo));
    }

    // The same delegate, its layouts kept, as the column is narrowed.
    void larguraNovaDesenhaDeNovo()
    {
        QTableWidget tabela(1, 1);
        tabela.horizontalHeader()->hide();
        tabela.verticalHeader()->hide();
        tabela.setWordWrap(false);
        auto* rotulos = new DelegadoRotulos(&tabela);
        tabela.setItem(0, 0, new QTableWidgetItem(QStringLiteral("✅ Entregue")));
        tabela.item(0, 0)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        tabela.resize(400, 60);
        tabela.show();
        for (const int largura : { 200, 150, 40 }) {
            tabela.setColumnWidth(0, largura);
            tabela.setItemDelegateForColumn(0, rotulos);
            QImage comRotulos(tabela.size(), QImage::Format_ARGB32_Premultiplied);
            tabela.render(&comRotulos);
            tabela.setItemDelegateForColumn(0, nullptr);
            QImage propria(tabela.size(), QImage::Format_ARGB32_Premultiplied);
            tabela.render(&propria);
            QVERIFY2(comRotulos == propria, qPrintable(QString::number(largura)));
        }
    }
};

ORVELA_TESTE_MAIN(TesteDelegadoRotulos)
#include "tst_delegadorotulos.moc"
