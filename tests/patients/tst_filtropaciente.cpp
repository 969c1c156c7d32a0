// The patient filter of the finance page and of the notice history: who it
// offers and in which order, what a failed read leaves, and that neither its
// width nor its popup's comes from measuring the names.
#include "BancoPacientes.h"
#include "support/AmbienteTeste.h"

#include "db/OrdemSemAcento.h"
#include "patients/FiltroPaciente.h"
#include "ui/TextoRico.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QSqlQuery>
#include <QToolTip>
#include <QtTest>

using namespace BancoPacientes;

namespace {

QStringList oferecidos(const QComboBox& c)
{
    QStringList r;
    for (int i = 0; i < c.count(); ++i)
        r << QStringLiteral("%1 %2").arg(c.itemData(i).toInt()).arg(c.itemText(i));
    return r;
}

} // namespace

class TesteFiltroPaciente : public QObject {
    Q_OBJECT

private slots:
    void init() { QVERIFY(BancoTeste::abrirNovo()); }

    void ativosEmOrdemDeNome()
    {
        const int amanda = paciente(QStringLiteral("Amanda"));
        const int alvaro = paciente(QStringLiteral("Álvaro"));
        paciente(QStringLiteral("Bia"), QStringLiteral("Inativo"));
        paciente(QStringLiteral("Caio"), QStringLiteral("ativo")); // only "Ativo" is active
        const int alberto = paciente(QStringLiteral("Alberto"));

        QComboBox c;
        c.addItem(QStringLiteral("antes"), 7);
        QVERIFY(FiltroPaciente::preencher(&c));
        QCOMPARE(oferecidos(c),
            (QStringList { QStringLiteral("-1 Todos os pacientes"), QStringLiteral("%1 Alberto").arg(alberto),
                QStringLiteral("%1 Álvaro").arg(alvaro), QStringLiteral("%1 Amanda").arg(amanda) }));
        QCOMPARE(c.currentIndex(), 0);
        QCOMPARE(c.findData(alvaro), 2);

        // Filled again, it reads the register again.
        const int duda = paciente(QStringLiteral("Duda"));
        c.setCurrentIndex(2);
        QVERIFY(FiltroPaciente::preencher(&c));
        QCOMPARE(c.count(), 5);
        QCOMPARE(c.itemData(4).toInt(), duda);
        QCOMPARE(c.currentIndex(), 0);
    }

    // Names the accent-folding order could be got wrong on come in the order
    // the database gives them through its terms, id by id; patients with no
    // name (NULL) included.
    void ordemIgualADoBanco()
    {
        const char* const nomes[] = { "ÁLVARO ÉDSON", "Álvaro Edson", "alvaro", "Amanda", " Bruno", "\tBruna",
            "\u00a0Bia", "D'Ávila", "Dávila", "Da-Silva", "Pão", "Pao", "PÃO", "Paciente 10", "Paciente 2",
            "\U0001d49cna", "\uff21na", "\U0001f600", "\ue000", "", "Zé", "zé", "Çarlos", "Carla" };
        for (const char* n : nomes)
            QVERIFY(paciente(QString::fromUtf8(n)) > 0);
        for (int i = 0; i < 2; ++i)
            QVERIFY(BancoTeste::inserir(
                        QStringLiteral("INSERT INTO meus_pacientes (nome, estado) VALUES (NULL, 'Ativo')"))
                > 0);
        paciente(QStringLiteral("Ana"), QStringLiteral("Inativo"));

        QList<int> esperado { -1 };
        QSqlQuery q;
        QVERIFY(q.exec(QStringLiteral("SELECT id FROM meus_pacientes WHERE estado = 'Ativo' ORDER BY ")
            + DbLocal::ordemSemAcento(QStringLiteral("nome"))));
        while (q.next())
            esperado << q.value(0).toInt();

        QComboBox c;
        QVERIFY(FiltroPaciente::preencher(&c));
        QList<int> obtido;
        for (int i = 0; i < c.count(); ++i)
            obtido << c.itemData(i).toInt();
        QCOMPARE(obtido, esperado);
    }

    // The popup lists the choices in the combo's order, as wide as the combo
    // however long a name is; a name it cuts shows whole, as typed, in its
    // tool tip.
    void listaAberta()
    {
        const QString longo = QStringLiteral("<b>Maria</b> ") + QStringLiteral("Aparecida ").repeated(30);
        paciente(QStringLiteral("Ana"));
        paciente(longo);
        QWidget janela;
        QComboBox c(&janela);
        c.setFixedWidth(240);
        janela.resize(400, 300);
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela));
        QVERIFY(FiltroPaciente::preencher(&c));

        c.showPopup();
        QAbstractItemView* lista = c.view();
        QTRY_VERIFY(lista->isVisible());
        QCOMPARE(lista->model(), c.model());
        QCOMPARE(lista->window()->width(), c.width());

        const QModelIndex indice = lista->model()->index(c.findText(longo), 0);
        QVERIFY(indice.isValid());
        QToolTip::hideText();
        const QPoint ponto = lista->visualRect(indice).center();
        QHelpEvent ajuda(QEvent::ToolTip, ponto, lista->viewport()->mapToGlobal(ponto));
        QApplication::sendEvent(lista->viewport(), &ajuda);
        QCOMPARE(QToolTip::isVisible() ? QToolTip::text() : QString(), TextoRico::dePlano(longo));
        c.hidePopup();
    }

    void registroIlegivelDeixaSoTodos()
    {
        paciente(QStringLiteral("Ana"));
        QVERIFY(BancoTeste::executar(QStringLiteral("ALTER TABLE meus_pacientes RENAME TO outra")));
        QComboBox c;
        QVERIFY(!FiltroPaciente::preencher(&c));
        QCOMPARE(oferecidos(c), QStringList { QStringLiteral("-1 Todos os pacientes") });
    }

    // A register of tens of thousands would be measured name by name: the
    // width is the same whatever the names are.
    void larguraNaoVemDosNomes()
    {
        paciente(QStringLiteral("Ana"));
        QComboBox c;
        QVERIFY(FiltroPaciente::preencher(&c));
        const int curto = c.sizeHint().width();
        paciente(QStringLiteral("Maria ").repeated(60));
        QVERIFY(FiltroPaciente::preencher(&c));
        QCOMPARE(c.count(), 3);
        QCOMPARE(c.sizeHint().width(), curto);
        QCOMPARE(c.minimumSizeHint().width(), curto);
    }
};

ORVELA_TESTE_MAIN(TesteFiltroPaciente)
#include "tst_filtropaciente.moc"
