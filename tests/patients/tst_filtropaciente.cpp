// The patient filter of the finance page and of the notice history: who it
// offers and in which order, what a failed read leaves, and that its width
// does not come from measuring the names.
#include "BancoPacientes.h"
#include "support/AmbienteTeste.h"

#include "patients/FiltroPaciente.h"

#include <QComboBox>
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
