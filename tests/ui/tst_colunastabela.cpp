#include "support/AmbienteTeste.h"
#include "support/ColunasTeste.h"

#include "ui/ColunasTabela.h"
#include "ui/TextoRico.h"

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
    // and is stored then; one dragged later is never grown by the rule.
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
        ColunasTabela::ajustar(&t.vista);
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
        t.vista.resize(900, 300);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(t.cabecalho()->sectionSize(0), 30);
    }

    // A column shown again after being hidden is not a border the user
    // dragged: the rule goes on fitting it to its texts, and nothing is
    // stored.
    void colunaMostradaDeNovoNaoEhArrastada()
    {
        const QString chave = chaveDe({ "Nome", "Telefone", "Obs" });
        Tabela t;
        t.vista.resize(800, 300);
        t.vista.show();
        ColunasTabela::lembrarLarguras(&t.vista);
        ColunasTabela::ajustar(&t.vista, { 0 });
        t.vista.setColumnHidden(1, true);
        t.linha();
        QTRY_VERIFY(t.pronta());
        t.vista.setColumnHidden(1, false);
        QVERIFY(!ColunasTabela::arrastada(&t.vista, 1));
        QTRY_VERIFY2(
            ColunasTeste::inteira(&t.vista, 0, 1), qPrintable(ColunasTeste::medidas(&t.vista, 0, 1)));
        QVERIFY(guardado(chave).isEmpty());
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
    // whether sized on this visit or stored by an earlier one; a column wider
    // than its texts stays as stored. What the rule sizes is not stored.
    void colunaInteiraCresceComOTexto_data()
    {
        QTest::addColumn<int>("guardada"); // the stored width of "Telefone"; 0 for none
        QTest::newRow("primeira visita") << 0;
        QTest::newRow("largura guardada estreita") << 40;
        QTest::newRow("largura guardada larga") << 400;
    }
    void colunaInteiraCresceComOTexto()
    {
        QFETCH(int, guardada);
        const QString chave = chaveDe({ "Nome", "Telefone", "Obs" });
        if (guardada > 0)
            QSettings().setValue(chave, QVariantList { 100, guardada, 50 });
        Tabela t;
        t.vista.resize(800, 300);
        t.vista.show();
        ColunasTabela::lembrarLarguras(&t.vista);
        ColunasTabela::ajustar(&t.vista, { 0 });
        // What the list shows first is short; longer texts come later.
        t.modelo.appendRow({ new QStandardItem(QStringLiteral("Ana")), new QStandardItem(QStringLiteral("1")),
            new QStandardItem(QStringLiteral("x")) });
        QTRY_VERIFY(t.pronta());
        const int antes = t.cabecalho()->sectionSize(1);
        t.linha();
        QTRY_VERIFY2(
            ColunasTeste::inteira(&t.vista, 1, 1), qPrintable(ColunasTeste::medidas(&t.vista, 1, 1)));
        if (guardada == 400)
            QCOMPARE(t.cabecalho()->sectionSize(1), 400);
        else
            QVERIFY(t.cabecalho()->sectionSize(1) > antes);
        QCOMPARE(guardado(chave).value(1).toInt(), guardada);
    }

    // Digits are of one width in the program's fonts, plain and bold: of two
    // amounts, the one with more characters is the wider.
    void digitosDeUmaLargura_data()
    {
        QTest::addColumn<bool>("negrito");
        QTest::newRow("normal") << false;
        QTest::newRow("negrito") << true;
    }
    void digitosDeUmaLargura()
    {
        QFETCH(bool, negrito);
        QTableView vista;
        QFont fonte = vista.font();
        fonte.setBold(negrito);
        const QFontMetrics medidas(fonte);
        for (char digito = '1'; digito <= '9'; ++digito)
            QVERIFY2(
                medidas.horizontalAdvance(QLatin1Char(digito)) == medidas.horizontalAdvance(QLatin1Char('0')),
                qPrintable(QStringLiteral("%1 em %2").arg(QLatin1Char(digito)).arg(fonte.family())));
    }

    // A column of figures shows its widest text whole wherever it is: past
    // the first thousand rows, in a bold totals row (which cannot be
    // selected) as long as the widest plain ones, beside a check box to tick;
    // and, changed later, after the change, also while a long list is still
    // being read.
    void figurasInteirasEmQualquerLinha_data()
    {
        QTest::addColumn<int>("linhas");
        QTest::addColumn<int>("linha"); // the row of the widest text
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("modo"); // "" plain, "negrito" bold, "marca" a check box
        // Each wider than a column's default width.
        const QString longo = QStringLiteral("9.999.999.999,99");
        QTest::newRow("depois da milésima linha") << 1500 << 1200 << longo << QString();
        QTest::newRow("total em negrito") << 1500 << 1499 << longo << QStringLiteral("negrito");
        QTest::newRow("com marca") << 1500 << 4 << longo << QStringLiteral("marca");
        QTest::newRow("mudada depois") << 1500 << 7 << longo << QStringLiteral("depois");
        QTest::newRow("lista longa") << 40000 << 25000 << longo << QString();
        QTest::newRow("lista longa, mudada ao ser lida")
            << 40000 << 39990 << longo << QStringLiteral("depois");
    }
    void figurasInteirasEmQualquerLinha()
    {
        QFETCH(int, linhas);
        QFETCH(int, linha);
        QFETCH(QString, texto);
        QFETCH(QString, modo);
        QStandardItemModel modelo(linhas, 2);
        modelo.setHorizontalHeaderLabels({ QStringLiteral("Nome"), QStringLiteral("Débito") });
        for (int l = 0; l < modelo.rowCount(); ++l) {
            modelo.setItem(l, 0, new QStandardItem(QStringLiteral("Paciente %1").arg(l)));
            modelo.setItem(l, 1, new QStandardItem(QStringLiteral("1.000,00")));
        }
        QTableView vista;
        vista.setModel(&modelo);
        vista.resize(600, 400);
        vista.show();
        ColunasTabela::ajustar(&vista, { 0 });
        if (modo != QLatin1String("depois")) {
            auto* item = new QStandardItem(texto);
            QFont fonte = vista.font();
            fonte.setBold(modo == QLatin1String("negrito"));
            if (fonte.bold()) {
                item->setFont(fonte);
                item->setFlags(Qt::ItemIsEnabled);
            }
            if (modo == QLatin1String("marca")) {
                item->setCheckable(true);
                item->setCheckState(Qt::Checked);
            }
            modelo.setItem(linha, 1, item);
            // Around it, plain texts as long: a bold one or one beside a box
            // is still the wider.
            for (int perto = linha - 4; perto <= linha + 4; ++perto)
                if (perto != linha && perto < modelo.rowCount())
                    modelo.setItem(perto, 1,
                        new QStandardItem(QString(texto).replace(QLatin1Char('9'), QLatin1Char('8'))));
        }
        QTRY_VERIFY2(
            ColunasTeste::inteira(&vista, linha, 1), qPrintable(ColunasTeste::medidas(&vista, linha, 1)));
        if (modo == QLatin1String("depois")) {
            QCoreApplication::processEvents();
            modelo.item(linha, 1)->setText(texto);
            QTRY_VERIFY2(
                ColunasTeste::inteira(&vista, linha, 1), qPrintable(ColunasTeste::medidas(&vista, linha, 1)));
        }
    }

    // A long name gives way to every other column at the view's width (and
    // elides, whole in its tool tip), never below its title; a wider view
    // gives it its width back. A stretching name column does the same and
    // stretches: neither wraps.
    void nomeCedeAsOutrasColunas_data()
    {
        QTest::addColumn<bool>("esticada");
        QTest::newRow("coluna de nome") << false;
        QTest::newRow("coluna de nome que estica") << true;
    }
    void nomeCedeAsOutrasColunas()
    {
        QFETCH(bool, esticada);
        QStandardItemModel modelo;
        modelo.setHorizontalHeaderLabels({ QStringLiteral("Paciente"), QStringLiteral("Telefone"),
            QStringLiteral("Valor"), QStringLiteral("Situação") });
        const QString nome = QStringLiteral("Maria Aparecida da Conceição ").repeated(7).trimmed();
        QVERIFY(nome.size() >= 200);
        modelo.appendRow({ new QStandardItem(nome), new QStandardItem(QStringLiteral("(11) 98765-4321")),
            new QStandardItem(QStringLiteral("R$ 1.250,00")),
            new QStandardItem(QStringLiteral("Compareceu")) });
        modelo.appendRow({ new QStandardItem(QStringLiteral("Ana")), new QStandardItem(QStringLiteral("1")),
            new QStandardItem(QStringLiteral("1,00")), new QStandardItem(QStringLiteral("Faltou")) });
        QTableView vista;
        vista.setModel(&modelo);
        if (esticada)
            vista.horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
        else
            vista.horizontalHeader()->setStretchLastSection(true);
        ColunasTabela::ajustar(&vista, { 0 });
        vista.resize(500, 300);
        vista.show();
        QVERIFY(QTest::qWaitForWindowExposed(&vista));

        const auto tudoAVista = [&] {
            for (int c = 1; c < modelo.columnCount(); ++c)
                if (!ColunasTeste::inteira(&vista, 0, c))
                    return false;
            return ColunasTeste::semRolagemLateral(&vista)
                && vista.horizontalHeader()->sectionSize(0) >= vista.horizontalHeader()->sectionSizeHint(0);
        };
        QTRY_VERIFY(tudoAVista());
        QVERIFY(!ColunasTeste::inteira(&vista, 0, 0));
        QCOMPARE(ColunasTeste::dica(&vista, 0, 0), TextoRico::dePlano(nome));
        QCOMPARE(ColunasTeste::dica(&vista, 1, 0), QString());

        const int larga = vista.sizeHintForIndex(modelo.index(0, 0)).width() + 600;
        vista.resize(larga, 300);
        QTRY_VERIFY2(ColunasTeste::inteira(&vista, 0, 0), qPrintable(ColunasTeste::medidas(&vista, 0, 0)));
        QVERIFY(tudoAVista());
        vista.resize(500, 300);
        QTRY_VERIFY(tudoAVista());
        QVERIFY(!ColunasTeste::inteira(&vista, 0, 0));
    }

    // Widths stored in a wider window: only the names give way, for this
    // showing; nothing is stored until the user drags a border, and then the
    // widths on screen are.
    void guardadasLargasDemaisSoNestaVez()
    {
        const QStringList titulos { "Paciente", "Atendimento", "Valor", "Situação" };
        const QString chave = chaveDe(titulos);
        const QVariantList guardadas { 700, 400, 300, 60 };
        QSettings().setValue(chave, guardadas);
        Tabela t(titulos);
        for (int c = 0; c < 4; ++c)
            t.cabecalho()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
        t.cabecalho()->setStretchLastSection(true);
        t.modelo.appendRow({ new QStandardItem(QStringLiteral("Maria da Conceição Albuquerque Silva")),
            new QStandardItem(QStringLiteral("Avaliação neuropsicológica")),
            new QStandardItem(QStringLiteral("R$ 1.250,00")),
            new QStandardItem(QStringLiteral("Compareceu")) });
        ColunasTabela::lembrarLarguras(&t.vista);
        ColunasTabela::ajustar(&t.vista, { 0, 1 });
        t.vista.resize(1000, 300);
        t.vista.show();
        QVERIFY(QTest::qWaitForWindowExposed(&t.vista));
        QTRY_VERIFY(t.pronta());
        QTRY_VERIFY(ColunasTeste::semRolagemLateral(&t.vista));
        // The amount keeps its stored width; the names share what is left.
        QCOMPARE(t.cabecalho()->sectionSize(2), 300);
        QVERIFY(t.cabecalho()->sectionSize(0) < 700);
        QVERIFY(ColunasTeste::inteira(&t.vista, 0, 3));
        t.vista.resize(900, 300);
        QTRY_VERIFY(ColunasTeste::semRolagemLateral(&t.vista));
        QCOMPARE(guardado(chave), guardadas);

        t.cabecalho()->resizeSection(2, 250);
        const QVariantList salvo = guardado(chave);
        QCOMPARE(salvo.value(2).toInt(), 250);
        QCOMPARE(salvo.value(0).toInt(), t.cabecalho()->sectionSize(0));
    }
};

ORVELA_TESTE_MAIN(TesteColunasTabela)
#include "tst_colunastabela.moc"
