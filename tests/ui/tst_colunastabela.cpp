#include "support/AmbienteTeste.h"

#include "ui/ColunasTabela.h"

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QSettings>
#include <QStandardItemModel>
#include <QTableView>

namespace {

const QString kChaveNomeTelefone = QStringLiteral("colunas/95602c70548a45f9");

// A patients-like table: two columns sized to their contents, a stretching
// last one.
struct Tabela {
    QStandardItemModel modelo;
    QTableView vista;
    explicit Tabela(const QStringList& titulos = { "Nome", "Telefone", "Obs" })
    {
        modelo.setHorizontalHeaderLabels(titulos);
        vista.setModel(&modelo);
        QHeaderView* h = vista.horizontalHeader();
        for (int c = 0; c < titulos.size(); ++c)
            h->setSectionResizeMode(
                c, c + 1 < titulos.size() ? QHeaderView::ResizeToContents : QHeaderView::Stretch);
    }
    void linha()
    {
        QList<QStandardItem*> itens;
        itens << new QStandardItem(QStringLiteral("Maria da Conceição Albuquerque Silva"))
              << new QStandardItem(QStringLiteral("(11) 98765-4321"));
        while (itens.size() < modelo.columnCount())
            itens << new QStandardItem(QStringLiteral("x"));
        modelo.appendRow(itens);
    }
    QHeaderView* cabecalho() { return vista.horizontalHeader(); }
    // The width the column's contents ask for, measured on a second view.
    int conteudo(int c)
    {
        QTableView medida;
        medida.setModel(&modelo);
        medida.resizeColumnToContents(c);
        return medida.horizontalHeader()->sectionSize(c);
    }
    bool pronta() { return vista.property("colunasProntas").toBool(); }
};

QVariantList guardado(const QString& chave)
{
    return QSettings().value(chave).toList();
}

QString chaveDe(const QStringList& titulos)
{
    return QStringLiteral("colunas/")
        + QString::fromLatin1(
            QCryptographicHash::hash(titulos.join(QLatin1Char('|')).toUtf8(), QCryptographicHash::Md5)
                .toHex()
                .left(16));
}

} // namespace

class TesteColunasTabela : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { QSettings().clear(); }

    void chaveFeitaDosTitulos()
    {
        Tabela t({ "Nome", "Telefone" });
        t.linha();
        ColunasTabela::lembrarLarguras(&t.vista);
        QTRY_VERIFY(t.pronta());
        t.cabecalho()->resizeSection(0, 321);
        QCOMPARE(guardado(kChaveNomeTelefone), (QVariantList { 321, t.cabecalho()->sectionSize(1) }));
    }

    void primeiraAberturaEsperaAPrimeiraLinha()
    {
        Tabela t;
        ColunasTabela::lembrarLarguras(&t.vista);
        QCOMPARE(t.cabecalho()->sectionResizeMode(0), QHeaderView::Interactive);
        QCOMPARE(t.cabecalho()->sectionResizeMode(1), QHeaderView::Interactive);
        QCOMPARE(t.cabecalho()->sectionResizeMode(2), QHeaderView::Stretch);
        QTest::qWait(20);
        QVERIFY(!t.pronta());

        // A burst of rows while the screen fills its table: one sizing, by
        // the real contents, after the filling is done.
        for (int i = 0; i < 5; ++i)
            t.linha();
        QTRY_VERIFY(t.pronta());
        QVERIFY(t.conteudo(0) > t.cabecalho()->defaultSectionSize());
        QCOMPARE(t.cabecalho()->sectionSize(0), t.conteudo(0));
        QCOMPARE(t.cabecalho()->sectionSize(1), t.conteudo(1));
        QVERIFY(guardado(chaveDe({ "Nome", "Telefone", "Obs" })).isEmpty());

        t.cabecalho()->resizeSection(1, 77);
        const QVariantList salvo = guardado(chaveDe({ "Nome", "Telefone", "Obs" }));
        QCOMPARE(salvo.size(), 3);
        QCOMPARE(salvo[1].toInt(), 77);

        // Once in place, nothing is restored again and the key stays.
        t.modelo.setHorizontalHeaderLabels({ "A", "B", "C" });
        t.modelo.clear();
        t.modelo.setHorizontalHeaderLabels({ "A", "B", "C" });
        t.linha();
        QTest::qWait(20);
        t.cabecalho()->resizeSection(0, 55);
        QCOMPARE(guardado(chaveDe({ "Nome", "Telefone", "Obs" })).value(0).toInt(), 55);
        QVERIFY(guardado(chaveDe({ "A", "B", "C" })).isEmpty());
    }

    void restauraEmOutraTelaComOsMesmosTitulos()
    {
        QSettings().setValue(chaveDe({ "Nome", "Telefone", "Obs" }), QVariantList { 150, 90, 40 });
        Tabela t;
        ColunasTabela::lembrarLarguras(&t.vista);
        // A stored list is applied even before any row arrives.
        QTRY_VERIFY(t.pronta());
        QCOMPARE(t.cabecalho()->sectionSize(0), 150);
        QCOMPARE(t.cabecalho()->sectionSize(1), 90);
        QCOMPARE(t.cabecalho()->sectionResizeMode(2), QHeaderView::Stretch);
    }

    void larguraGuardadaZeroEhIgnorada()
    {
        QSettings().setValue(chaveDe({ "Nome", "Telefone", "Obs" }), QVariantList { 0, 90, 40 });
        Tabela t;
        const int antes = t.cabecalho()->sectionSize(0);
        ColunasTabela::lembrarLarguras(&t.vista);
        QTRY_VERIFY(t.pronta());
        QCOMPARE(t.cabecalho()->sectionSize(0), antes);
        QCOMPARE(t.cabecalho()->sectionSize(1), 90);
    }

    void listaDeOutroTamanhoEhIgnorada()
    {
        const QString chave = chaveDe({ "Nome", "Telefone", "Obs" });
        QSettings().setValue(chave, QVariantList { 150, 90 });
        Tabela t;
        t.linha();
        ColunasTabela::lembrarLarguras(&t.vista);
        QTRY_VERIFY(t.pronta());
        QCOMPARE(t.cabecalho()->sectionSize(0), t.conteudo(0));
        t.cabecalho()->resizeSection(0, 200);
        QCOMPARE(guardado(chave).size(), 3);
    }

    void colunasNomeadas()
    {
        Tabela t;
        t.linha();
        ColunasTabela::lembrarLarguras(&t.vista, { 1 });
        QCOMPARE(t.cabecalho()->sectionResizeMode(0), QHeaderView::ResizeToContents);
        QCOMPARE(t.cabecalho()->sectionResizeMode(1), QHeaderView::Interactive);
        QTRY_VERIFY(t.pronta());
    }

    void semColunasParaLembrar()
    {
        Tabela t;
        t.cabecalho()->setSectionResizeMode(QHeaderView::Interactive);
        t.cabecalho()->setSectionResizeMode(2, QHeaderView::Stretch);
        t.linha();
        ColunasTabela::lembrarLarguras(&t.vista);
        t.linha();
        QTest::qWait(20);
        QVERIFY(!t.pronta());
        t.cabecalho()->resizeSection(0, 200);
        QVERIFY(guardado(chaveDe({ "Nome", "Telefone", "Obs" })).isEmpty());
    }

    void vistaSemModelo()
    {
        QTableView vista;
        ColunasTabela::lembrarLarguras(&vista);
        ColunasTabela::lembrarLarguras(nullptr);
        ColunasTabela::restaurar(&vista, {});
        QVERIFY(!vista.property("colunasProntas").toBool());
    }

    void vistaDestruidaAntesDaRestauracao()
    {
        auto* t = new Tabela;
        t->linha();
        ColunasTabela::lembrarLarguras(&t->vista);
        delete t;
        QTest::qWait(20);
    }

    // Rows blank in the column a first sizing waits for size the columns
    // for now but store nothing and keep waiting; the first rows with text
    // there give the real sizing.
    void primeiraLarguraEsperaOTextoDaColuna()
    {
        const QString chave = chaveDe({ "Nome", "Telefone", "Obs" });
        Tabela t;
        ColunasTabela::lembrarLarguras(&t.vista);
        ColunasTabela::aguardarTexto(&t.vista, 0);
        t.modelo.appendRow({ new QStandardItem(), new QStandardItem(QStringLiteral("1")),
            new QStandardItem(QStringLiteral("x")) });
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QVERIFY(!t.pronta());
        t.cabecalho()->resizeSection(2, 99); // a stretching column is the program's
        QVERIFY(guardado(chave).isEmpty());
        t.linha();
        QTRY_VERIFY(t.pronta());
        QCOMPARE(t.cabecalho()->sectionSize(0), t.conteudo(0));
    }

    // A border dragged before the first sizing stays where the user left it
    // and is stored then; one dragged later is never grown by semCortar.
    void larguraArrastadaFica_data()
    {
        QTest::addColumn<bool>("antesDaPrimeira");
        QTest::newRow("antes da primeira medida") << true;
        QTest::newRow("depois") << false;
    }
    void larguraArrastadaFica()
    {
        QFETCH(bool, antesDaPrimeira);
        const QString chave = chaveDe({ "Nome", "Telefone", "Obs" });
        Tabela t;
        t.vista.resize(800, 300);
        t.vista.show();
        ColunasTabela::lembrarLarguras(&t.vista);
        ColunasTabela::semCortar(&t.vista, { 0 });
        if (antesDaPrimeira)
            t.cabecalho()->resizeSection(0, 30);
        t.linha();
        QTRY_VERIFY(t.pronta());
        if (!antesDaPrimeira)
            t.cabecalho()->resizeSection(0, 30);
        QCOMPARE(t.cabecalho()->sectionSize(0), 30);
        QCOMPARE(guardado(chave).value(0).toInt(), 30);
        t.linha();
        t.vista.verticalScrollBar()->setValue(1);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(t.cabecalho()->sectionSize(0), 30);
    }

    // A width stored for the last column, when it stretches, is not put
    // back: it takes what the other columns leave.
    void ultimaColunaEsticadaIgnoraAGuardada()
    {
        QSettings().setValue(chaveDe({ "Nome", "Telefone", "Obs" }), QVariantList { 100, 90, 2000 });
        Tabela t;
        t.cabecalho()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
        t.cabecalho()->setStretchLastSection(true);
        t.vista.resize(600, 300);
        t.vista.show();
        ColunasTabela::lembrarLarguras(&t.vista, { 0, 1, 2 });
        QTRY_VERIFY(t.pronta());
        QCOMPARE(t.cabecalho()->sectionSize(0), 100);
        QCOMPARE(t.cabecalho()->length(), t.vista.viewport()->width());
    }

    // A column kept whole grows to texts longer than those it was sized to,
    // whether sized on this visit or stored by an earlier one, and stores
    // its new width; a column wider than its texts stays as the user left it.
    void semCortarCresceENuncaEstreita_data()
    {
        QTest::addColumn<int>("guardada"); // the stored width of "Telefone"; 0 for none
        QTest::newRow("primeira visita") << 0;
        QTest::newRow("largura guardada estreita") << 40;
        QTest::newRow("largura guardada larga") << 400;
    }
    void semCortarCresceENuncaEstreita()
    {
        QFETCH(int, guardada);
        const QString chave = chaveDe({ "Nome", "Telefone", "Obs" });
        if (guardada > 0)
            QSettings().setValue(chave, QVariantList { 100, guardada, 50 });
        Tabela t;
        t.vista.resize(800, 300);
        t.vista.show();
        ColunasTabela::lembrarLarguras(&t.vista);
        ColunasTabela::semCortar(&t.vista, { 1 });
        // What the list shows first is short; longer texts come later.
        t.modelo.appendRow({ new QStandardItem(QStringLiteral("Ana")), new QStandardItem(QStringLiteral("1")),
            new QStandardItem(QStringLiteral("x")) });
        QTRY_VERIFY(t.pronta());
        const int antes = t.cabecalho()->sectionSize(1);
        t.linha();
        QTRY_VERIFY(t.cabecalho()->sectionSize(1) >= t.conteudo(1));
        if (guardada == 400)
            QCOMPARE(t.cabecalho()->sectionSize(1), 400);
        else
            QVERIFY(t.cabecalho()->sectionSize(1) > antes);
        QCOMPARE(guardado(chave).value(1).toInt(), t.cabecalho()->sectionSize(1));
    }
};

ORVELA_TESTE_MAIN(TesteColunasTabela)
#include "tst_colunastabela.moc"
