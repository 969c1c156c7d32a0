// The order of the patient list by each column.
#include "patients/OrdemPacientes.h"
#include "support/AmbienteTeste.h"

#include <QtTest>

namespace {

// "nome|apelido|nascimento|débito" per row, in the order the register query gave them.
QList<LinhaPaciente> linhas(const QStringList& especificacao)
{
    // Fields left off the end of a row read as empty, because value() past the end of the list
    // gives an empty string: "Ana|||10" yields no nickname, no birth date and 10.0, while a bare
    // "Amanda" yields 0.0 as its amount.
    QList<LinhaPaciente> r;
    for (const QString& e : especificacao) {
        const QStringList p = e.split(QLatin1Char('|'));
        LinhaPaciente l;
        l.nome = p.value(0);
        l.apelido = p.value(1);
        l.dataNascimento = p.value(2);
        l.debito = p.value(3).toDouble();
        // The fourth field feeds debit and credit alike, so one row format serves the cases of
        // both columns.
        l.credito = l.debito;
        r << l;
    }
    return r;
}

// Cuts the sorted rows down to names, so a case must give its rows distinct names for the order to
// show.
QStringList nomes(const QList<LinhaPaciente>& l)
{
    QStringList r;
    for (const LinhaPaciente& p : l)
        r << p.nome;
    return r;
}

} // namespace

class TesteOrdemPacientes : public QObject {
    Q_OBJECT

private slots:
    void ordena_data()
    {
        QTest::addColumn<QStringList>("entrada");
        QTest::addColumn<int>("coluna");
        QTest::addColumn<bool>("crescente");
        QTest::addColumn<QStringList>("esperado");

        // By code point Á comes after every unaccented letter, which would put Álvaro last; here
        // it ranks as A, so Alb, Álv, Ama.
        QTest::newRow("acentos não passam à frente das letras")
            << QStringList { QStringLiteral("Amanda"), QStringLiteral("Álvaro"), QStringLiteral("Alberto") }
            << 3 << true
            << QStringList { QStringLiteral("Alberto"), QStringLiteral("Álvaro"), QStringLiteral("Amanda") };
        // Compared as plain text, "10" would come before "2".
        QTest::newRow("números pelo valor")
            << QStringList { QStringLiteral("Paciente 10"), QStringLiteral("Paciente 2"),
                   QStringLiteral("Paciente 1") }
            << 3 << true
            << QStringList { QStringLiteral("Paciente 1"), QStringLiteral("Paciente 2"),
                   QStringLiteral("Paciente 10") };
        QTest::newRow("caixa igual mantém a ordem da consulta")
            << QStringList { QStringLiteral("Ana"), QStringLiteral("ana") } << 3 << true
            << QStringList { QStringLiteral("Ana"), QStringLiteral("ana") };
        QTest::newRow("nome decrescente")
            << QStringList { QStringLiteral("Bia"), QStringLiteral("Ana"), QStringLiteral("Caio") } << 3
            << false << QStringList { QStringLiteral("Caio"), QStringLiteral("Bia"), QStringLiteral("Ana") };
        // The names run A, B, C against the nicknames, so sorting by the name would give the
        // reverse of what is expected.
        QTest::newRow("apelido, sem caixa nem acento")
            << QStringList { QStringLiteral("A|zeca"), QStringLiteral("B|Édi"), QStringLiteral("C|davi") }
            << 2 << true << QStringList { QStringLiteral("C"), QStringLiteral("B"), QStringLiteral("A") };
        QTest::newRow("idade crescente: mais novo primeiro, sem data por último")
            << QStringList { QStringLiteral("Sem||"), QStringLiteral("Velho||1950-01-01"),
                   QStringLiteral("Novo||2010-05-05") }
            << 6 << true
            << QStringList { QStringLiteral("Novo"), QStringLiteral("Velho"), QStringLiteral("Sem") };
        // The two age orders are not mirror images: reversing the ascending result would bring the
        // row with no date to the top.
        QTest::newRow("idade decrescente: mais velho primeiro, sem data ainda por último")
            << QStringList { QStringLiteral("Sem||"), QStringLiteral("Novo||2010-05-05"),
                   QStringLiteral("Velho||1950-01-01") }
            << 6 << false
            << QStringList { QStringLiteral("Velho"), QStringLiteral("Novo"), QStringLiteral("Sem") };
        // Ana and Caio tie at 10 and enter as Caio, Ana; the name decides between them, still A to
        // Z though the column runs downwards.
        QTest::newRow("débito decrescente, empates de A a Z")
            << QStringList { QStringLiteral("Caio|||10"), QStringLiteral("Bia|||50"),
                   QStringLiteral("Ana|||10") }
            << 7 << false
            << QStringList { QStringLiteral("Bia"), QStringLiteral("Ana"), QStringLiteral("Caio") };
        QTest::newRow("crédito crescente")
            << QStringList { QStringLiteral("Ana|||5"), QStringLiteral("Bia|||-1"),
                   QStringLiteral("Caio|||0") }
            << 8 << true
            << QStringList { QStringLiteral("Bia"), QStringLiteral("Caio"), QStringLiteral("Ana") };
    }

    void ordena()
    {
        QFETCH(QStringList, entrada);
        QFETCH(int, coluna);
        QFETCH(bool, crescente);
        QFETCH(QStringList, esperado);
        QList<LinhaPaciente> l = linhas(entrada);
        // Sorts the list in place, so `l` holds the new order for the comparison below.
        OrdemPacientes::ordenar(&l, coluna, crescente ? Qt::AscendingOrder : Qt::DescendingOrder);
        QCOMPARE(nomes(l), esperado);
    }
};

ORVELA_TESTE_MAIN(TesteOrdemPacientes)
#include "tst_ordempacientes.moc"
