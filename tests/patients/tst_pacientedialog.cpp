// The patient form: what it shows, what it refuses, and what it stores.
#include "BancoPacientes.h"
#include "support/AmbienteTeste.h"

#include "agenda/AgendaDiaView.h"
#include "agenda/AgendaSemanalDados.h"
#include "app/Preferencias.h"
#include "app/Relogio.h"
#include "patients/MeusPacientes.h"
#include "patients/PacienteDialog.h"
#include "phones/FormatoNome.h"
#include "phones/RetratoCelular.h"
#include "support/Digitar.h"
#include "support/ServidorHttpTeste.h"
#include "support/Telas.h"
#include "ui/Caixa.h"
#include "ui/FmtDigitos.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

using namespace BancoPacientes;

namespace {

using Telas::botao;

// Finds an input by its object name, which is the database column name ("pais_" plus the column
// for a phone's country). A missing one logs the column before null goes back, so the log names
// the lookup that failed.
template <typename T> T* campo(QWidget& d, const QString& coluna)
{
    T* w = d.findChild<T*>(coluna);
    if (!w)
        qWarning() << "campo ausente" << coluna;
    return w;
}

QLineEdit* linha(QWidget& d, const char* coluna)
{
    return campo<QLineEdit>(d, QLatin1String(coluna));
}

// Reads the label that the form layout pairs with `w`. The result is empty when the parent's
// layout is not a QFormLayout or the row has no QLabel; `w` must already sit in a parent widget.
QString rotuloDe(QWidget* w)
{
    auto* form = qobject_cast<QFormLayout*>(w->parentWidget()->layout());
    auto* l = form ? qobject_cast<QLabel*>(form->labelForField(w)) : nullptr;
    return l ? l->text() : QString();
}

// Answers the next input box with `texto` (or cancels it when `texto` is null).
void responderEntrada(const QString& texto)
{
    // Call this before the action that opens the box: the box blocks its caller in an event loop
    // of its own, and that loop is what fires this zero-delay timer once the box is the active
    // modal widget.
    QTimer::singleShot(0, [texto] {
        auto* d = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        QVERIFY(d);
        if (texto.isNull()) {
            d->reject();
        } else {
            d->setTextValue(texto);
            d->accept();
        }
    });
}

// Reads a whole row keyed by column name, the same shape PacienteDialog takes as its starting
// values, so a result can be handed straight to a form. An unknown id or a failed query gives an
// empty map, which the form opens as a new patient.
QVariantMap lerPaciente(int id)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT * FROM meus_pacientes WHERE id = ?"));
    q.addBindValue(id);
    QVariantMap r;
    if (q.exec() && q.next())
        for (int i = 0; i < q.record().count(); ++i)
            r.insert(q.record().fieldName(i), q.value(i));
    return r;
}

// Every copy of a patient's name the agenda keeps, one "where: name" line each.
QStringList nomesNaAgenda()
{
    QStringList r;
    // The three tables are sorted together by the finished text, so the list compares the same
    // whatever order the rows were written in. An exception shows as "scheduled>substitute", where
    // either side can be empty; in SQL a NULL piece would blank the whole line, so the rows need
    // '' for a missing name.
    QSqlQuery q(QStringLiteral(
        "SELECT 'semanal ' || inicio_atendimento || ': ' || nome_paciente FROM agenda_semanal UNION ALL "
        "SELECT 'exceção ' || data || ' ' || inicio_atendimento || ': ' || nome_paciente_original || '>' "
        "|| nome_paciente_substituto FROM agenda_excecoes UNION ALL SELECT 'realizada ' || data || ' ' || "
        "horario || ': ' || nome_paciente FROM agenda_realizada ORDER BY 1"));
    while (q.next())
        r << q.value(0).toString();
    return r;
}

// The patient column of the day's agenda on `data`.
QStringList pacientesNoDia(AgendaDiaView& v, const QDate& data)
{
    // The view must move to the date before the table is read. Column 0 holds the time and column
    // 2 the patient; free slots have an empty patient and are left out.
    v.irPara(data);
    auto* t = v.findChild<QTableWidget*>(QStringLiteral("tabela"));
    QStringList r;
    for (int l = 0; l < t->rowCount(); ++l)
        if (!t->item(l, 2)->text().isEmpty())
            r << t->item(l, 0)->text() + QLatin1Char(' ') + t->item(l, 2)->text();
    return r;
}

} // namespace

// Forms are built from a column map and driven through their widgets, found by column name;
// results are read from valores(), the boxes recorded by Caixa or the database. A form is not
// shown unless mouse clicks need real geometry, so visibility is otherwise asked with isHidden()
// or isVisibleTo(), which do not depend on the window being open.
class TestePacienteDialog : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls this before each test and before each data row, so every row starts with a
    // database of its own, ids counted from 1, no boxes on record and the clock at Saturday
    // 30/03/2024 10:00. The birth date and agenda cases are worked out from that day.
    void init()
    {
        QVERIFY(BancoTeste::abrirNovo());
        Caixa::limpar();
        Relogio::fixar(QDateTime(QDate(2024, 3, 30), QTime(10, 0)));
    }

    void novoPacienteComecaComOsPadroes()
    {
        PacienteDialog d(QVariantMap(), false);
        QCOMPARE(campo<QComboBox>(d, "estado")->currentText(), QStringLiteral("Ativo"));
        QCOMPARE(campo<QComboBox>(d, "sexo")->currentText(), QString());
        QVERIFY(campo<QCheckBox>(d, "emitir_nf")->isChecked());
        QVERIFY(!campo<QCheckBox>(d, "nf_email")->isChecked());
        QCOMPARE(campo<QComboBox>(d, "nf_tipo")->currentText(), QStringLiteral("Pessoa física"));
        QVERIFY(linha(d, "nf_cnpj")->isHidden());
        QVERIFY(!linha(d, "nf_cpf")->isHidden());
        // Each phone column has a country list beside it; its item data is the dialling code as
        // text, without the plus sign.
        for (const char* tel :
            { "telefone", "celular", "telefone_pai", "telefone_mae", "telefone_emergencia" })
            QCOMPARE(
                campo<QComboBox>(d, QStringLiteral("pais_") + QLatin1String(tel))->currentData().toString(),
                QStringLiteral("55"));
        QCOMPARE(campo<QComboBox>(d, "id_conta_recebimento")->currentData().toInt(), 0);
        QVERIFY(!botao(&d, QStringLiteral("Prontuário"))->isEnabled());
        // The count pins the set of columns the form writes: a field added or dropped has to
        // change this number too. The id stays out because salvarPaciente() takes it as an
        // argument of its own, -1 for a new patient.
        QCOMPARE(d.valores().size(), 47);
        QVERIFY(!d.valores().contains(QStringLiteral("id")));
    }

    void telefoneGuardadoAbreNoPais_data()
    {
        QTest::addColumn<QString>("guardado");
        QTest::addColumn<QString>("pais");
        QTest::addColumn<QString>("numero");
        // A stored number with a plus sign carries its dialling code up to the space; one without
        // is taken as Brazilian and gets the mask. A code that is not in the list still opens,
        // labelled with the bare code.
        QTest::newRow("Portugal") << QStringLiteral("+351 912345678") << QStringLiteral("+351 Portugal")
                                  << QStringLiteral("912345678");
        QTest::newRow("código fora da lista")
            << QStringLiteral("+7 9123456789") << QStringLiteral("+7") << QStringLiteral("9123456789");
        QTest::newRow("Brasil com máscara") << QStringLiteral("11987654321") << QStringLiteral("+55 Brasil")
                                            << QStringLiteral("(11) 98765-4321");
    }

    void telefoneGuardadoAbreNoPais()
    {
        QFETCH(QString, guardado);
        QFETCH(QString, pais);
        QFETCH(QString, numero);
        PacienteDialog d({ { QStringLiteral("celular"), guardado } }, false);
        QComboBox* combo = campo<QComboBox>(d, "pais_celular");
        QCOMPARE(combo->currentText(), pais);
        QCOMPARE(linha(d, "celular")->text(), numero);
        // An extra code goes just before "Outro país...".
        QCOMPARE(combo->itemText(combo->count() - 1), QStringLiteral("Outro país..."));
        // Opening and reading back must not change a foreign number: "+7 9123456789" comes back
        // whole, prefix included. A Brazilian one comes back in its masked form with no prefix, so
        // "11987654321" returns as "(11) 98765-4321".
        QCOMPARE(d.valores().value(QStringLiteral("celular")).toString(),
            guardado.startsWith(QLatin1Char('+')) ? guardado : numero);
    }

    void trocarDePaisReescreveONumero()
    {
        PacienteDialog d({ { QStringLiteral("celular"), QStringLiteral("(11) 91234-5678") } }, false);
        QComboBox* combo = campo<QComboBox>(d, "pais_celular");
        const int portugal = combo->findData(QStringLiteral("351"));
        combo->setCurrentIndex(portugal);
        // setCurrentIndex() does not emit activated(), which Qt keeps for a choice by the user, so
        // the test emits it to set off the form's reaction to a change of country.
        emit combo->activated(portugal);
        QCOMPARE(linha(d, "celular")->text(), QStringLiteral("11912345678"));
        linha(d, "celular")->setText(QStringLiteral("0912-345-678"));
        QCOMPARE(linha(d, "celular")->text(), QStringLiteral("0912-345-678")); // no Brazilian mask abroad
        // The field keeps what was typed, and the tidying happens in valores(): hyphens and the
        // leading zero go, and the code is put in front, so "0912-345-678" yields "+351
        // 912345678".
        QCOMPARE(d.valores().value(QStringLiteral("celular")).toString(), QStringLiteral("+351 912345678"));
    }

    void outroPais_data()
    {
        QTest::addColumn<QString>("resposta");
        QTest::addColumn<QString>("pais");
        // `pais` is the code selected afterwards. A refused or cancelled answer falls back to 55,
        // the country the number had on opening; "+7" is accepted and kept as "7".
        QTest::newRow("cinco dígitos") << QStringLiteral("12345") << QStringLiteral("55");
        QTest::newRow("sem dígito") << QStringLiteral("abc") << QStringLiteral("55");
        QTest::newRow("cancelado") << QString() << QStringLiteral("55");
        QTest::newRow("código novo") << QStringLiteral("+7") << QStringLiteral("7");
    }

    void outroPais()
    {
        QFETCH(QString, resposta);
        QFETCH(QString, pais);
        PacienteDialog d({ { QStringLiteral("telefone"), QStringLiteral("(11) 3333-4444") } }, false);
        QComboBox* combo = campo<QComboBox>(d, "pais_telefone");
        const int outro = combo->findData(QStringLiteral("outro"));
        combo->setCurrentIndex(outro);
        // The answer has to be queued first, since activated() does not return until the input box
        // is closed.
        responderEntrada(resposta);
        emit combo->activated(outro);
        QCOMPARE(combo->currentData().toString(), pais);
        QCOMPARE(linha(d, "telefone")->text(),
            pais == QLatin1String("55") ? QStringLiteral("(11) 3333-4444") : QStringLiteral("1133334444"));
    }

    void datasGuardadas_data()
    {
        QTest::addColumn<QString>("guardada");
        QTest::addColumn<QString>("mostrada");
        QTest::newRow("ISO") << QStringLiteral("1980-03-05") << QStringLiteral("05/03/1980");
        // "//" is what text() returns for a blank date mask: the separators without the empty
        // positions. A date that does not exist, such as 30 February, therefore opens as a blank
        // field.
        QTest::newRow("dia que não existe") << QStringLiteral("1980-02-30") << QStringLiteral("//");
        QTest::newRow("já no formato do Brasil")
            << QStringLiteral("05/03/1980") << QStringLiteral("05/03/1980");
    }

    void datasGuardadas()
    {
        QFETCH(QString, guardada);
        QFETCH(QString, mostrada);
        PacienteDialog d({ { QStringLiteral("data_nascimento"), guardada } }, false);
        QCOMPARE(linha(d, "data_nascimento")->text(), mostrada);
    }

    // Values the lists do not offer must come back from valores() unchanged; otherwise saving some
    // other change would overwrite them with a listed choice.
    void escolhaForaDaListaEhMantida()
    {
        PacienteDialog d({ { QStringLiteral("estado"), QStringLiteral("Transferido") },
                             { QStringLiteral("sexo"), QStringLiteral("Outro") } },
            false);
        QCOMPARE(campo<QComboBox>(d, "estado")->currentText(), QStringLiteral("Transferido"));
        const QVariantMap v = d.valores();
        QCOMPARE(v.value(QStringLiteral("estado")).toString(), QStringLiteral("Transferido"));
        QCOMPARE(v.value(QStringLiteral("sexo")).toString(), QStringLiteral("Outro"));
    }

    void blocoDaNotaFiscal()
    {
        PacienteDialog d({ { QStringLiteral("nf_nome"), QStringLiteral("Pai") } }, false);
        auto* tipo = campo<QComboBox>(d, "nf_tipo");
        tipo->setCurrentIndex(tipo->findData(QStringLiteral("pj")));
        QCOMPARE(rotuloDe(linha(d, "nf_nome")), QStringLiteral("Razão social"));
        QVERIFY(linha(d, "nf_cpf")->isHidden());
        QVERIFY(!linha(d, "nf_cnpj")->isHidden());
        campo<QCheckBox>(d, "emitir_nf")->setChecked(false);
        QVERIFY(!linha(d, "nf_nome")->isEnabled());
        QVERIFY(!campo<QCheckBox>(d, "nf_email")->isEnabled());
        QCOMPARE(linha(d, "nf_nome")->text(), QStringLiteral("Pai")); // disabled, not cleared
    }

    // valores() empties the document that does not belong to the chosen kind of payer, but the
    // widget keeps its text. With "pj" the CPF comes back empty and the CNPJ stays; switching to
    // "pf" turns that around, and the CPF loaded at the start is returned again.
    void pagadorNormalizado()
    {
        PacienteDialog d({ { QStringLiteral("nf_cpf"), QStringLiteral("529.982.247-25") },
                             { QStringLiteral("nf_cnpj"), QStringLiteral("12.ABC.345/01DE-35") },
                             { QStringLiteral("nf_tipo"), QStringLiteral("pj") } },
            false);
        QVariantMap v = d.valores();
        QCOMPARE(v.value(QStringLiteral("nf_cpf")).toString(), QString());
        QCOMPARE(v.value(QStringLiteral("nf_cnpj")).toString(), QStringLiteral("12.ABC.345/01DE-35"));
        auto* tipo = campo<QComboBox>(d, "nf_tipo");
        tipo->setCurrentIndex(tipo->findData(QStringLiteral("pf")));
        v = d.valores();
        QCOMPARE(v.value(QStringLiteral("nf_tipo")).toString(), QStringLiteral("pf"));
        QCOMPARE(v.value(QStringLiteral("nf_cnpj")).toString(), QString());
        QCOMPARE(v.value(QStringLiteral("nf_cpf")).toString(), QStringLiteral("529.982.247-25"));
    }

    void checagens_data()
    {
        // Field texts typed over a form that is otherwise fine; the box expected.
        QTest::addColumn<QVariantMap>("textos");
        QTest::addColumn<QString>("titulo");
        QTest::addColumn<QString>("mensagem");

        // Fills in a name unless the case sets one, so that the missing-name check does not hide
        // the check under test. An empty title marks a form that must be accepted with no box.
        // fromUtf8() is needed because the texts are accented literals.
        const auto caso = [](const char* nome, QVariantMap t, const char* titulo, const char* mensagem) {
            if (!t.contains(QStringLiteral("nome")))
                t.insert(QStringLiteral("nome"), QStringLiteral("Ana"));
            QTest::newRow(nome) << t << QString::fromUtf8(titulo) << QString::fromUtf8(mensagem);
        };
        const QString S = QStringLiteral("nf_email"), E = QStringLiteral("email");
        caso("nome em branco", { { QStringLiteral("nome"), QStringLiteral("   ") } }, "Campo obrigatório",
            "O nome do paciente é obrigatório.");
        caso("nascimento incompleto", { { QStringLiteral("data_nascimento"), QStringLiteral("12/03") } },
            "Data inválida", "A data de nascimento está incompleta ou inválida.\nCorrija antes de salvar.");
        caso("31 de fevereiro", { { QStringLiteral("data_nascimento"), QStringLiteral("31/02/2000") } },
            "Data inválida", "A data de nascimento está incompleta ou inválida.\nCorrija antes de salvar.");
        // One day after the fixed clock is already the future; the accepted case further down uses
        // 30/03/2024, the very day of the clock.
        caso("nascimento amanhã", { { QStringLiteral("data_nascimento"), QStringLiteral("31/03/2024") } },
            "Data inválida", "A data de nascimento não pode ser uma data futura.");
        // Age is counted in full years at the fixed clock: born 01/01/1903 makes 121 on 30/03/2024
        // and is refused, while 01/06/1903, in the last case, has its birthday still to come,
        // makes 120 and passes.
        caso("121 anos", { { QStringLiteral("data_nascimento"), QStringLiteral("01/01/1903") } },
            "Data inválida",
            "A data de nascimento resulta em uma idade improvável (acima de 120 anos).\nVerifique se foi "
            "digitada corretamente.");
        caso("início só com o dia", { { QStringLiteral("data_inicio_atendimento"), QStringLiteral("12") } },
            "Data inválida",
            "A data de início do atendimento está incompleta ou inválida.\nCorrija ou apague antes de "
            "salvar.");
        caso("nota por e-mail sem arroba", { { S, true }, { E, QStringLiteral("ana.exemplo.com") } },
            "Nota fiscal",
            "Para enviar a nota por e-mail, preencha o Email do paciente.\n(Ou desmarque \"Enviar a nota por "
            "e-mail\".)");
        caso("empresa sem razão social", { { QStringLiteral("nf_tipo"), QStringLiteral("pj") } },
            "Nota fiscal",
            "Para a nota sair em nome de uma empresa, preencha a razão social.\n(Ou escolha \"Pessoa "
            "física\" "
            "em \"Nota em nome de\".)");
        // Just the last check digit is off: 11222333000181 would be valid, as 52998224725 would be
        // in the CPF case that follows.
        caso("empresa com CNPJ errado",
            { { QStringLiteral("nf_tipo"), QStringLiteral("pj") },
                { QStringLiteral("nf_nome"), QStringLiteral("Empresa") },
                { QStringLiteral("nf_cnpj"), QStringLiteral("11222333000182") } },
            "CNPJ inválido", "O CNPJ da empresa (nota fiscal) está vazio, incompleto ou não é válido.");
        caso("CPF do pagador errado",
            { { QStringLiteral("nf_nome"), QStringLiteral("Pai") },
                { QStringLiteral("nf_cpf"), QStringLiteral("52998224726") } },
            "CPF inválido", "O CPF de quem paga (nota fiscal) não é válido.");
        // The payer checks run because "emitir_nf" is ticked on a new form. With the payer left as
        // a person, an empty name and CPF mean that the patient pays, but a name with no CPF is
        // refused.
        caso("pagador sem CPF", { { QStringLiteral("nf_nome"), QStringLiteral("Pai") } }, "Nota fiscal",
            "Para a nota sair em nome de outra pessoa, preencha o nome E o CPF dela.\n(Ou deixe os dois "
            "vazios: "
            "a nota sai no nome do paciente.)");
        // Eleven equal digits satisfy the check-digit sums (54 × 10 mod 11 gives 1, and so does 65
        // × 10 mod 11), so this number needs a rule of its own to be refused.
        caso("CPF do paciente errado", { { QStringLiteral("cpf"), QStringLiteral("11111111111") } },
            "CPF inválido", "O CPF informado não é válido.");
        caso("CPF de outro paciente", { { QStringLiteral("cpf"), QStringLiteral("52998224725") } },
            "CPF duplicado", "Já existe paciente com esse CPF.");
        // Matches José's "zé do povo": case, accents, outer spaces and the length of inner gaps
        // are ignored when comparing, while the message quotes the text trimmed but with its
        // double spaces. The owner's status follows in parentheses as it is not "Ativo".
        caso("apelido de outro, sem caixa nem acento",
            { { QStringLiteral("apelido"), QStringLiteral(" ZÉ  do  Povo") } }, "Apelido repetido",
            "O apelido \"ZÉ  do  Povo\" já é de outro paciente: José (Alta).\n\nUse outro apelido, para não "
            "confundir os dois na agenda.");
        caso("tudo certo: hoje, 120 anos, empresa com letras",
            { { QStringLiteral("nf_tipo"), QStringLiteral("pj") },
                { QStringLiteral("nf_nome"), QStringLiteral("Empresa") },
                { QStringLiteral("nf_cnpj"), QStringLiteral("12ABC34501DE35") },
                { QStringLiteral("data_nascimento"), QStringLiteral("30/03/2024") } },
            "", "");
        // With "emitir_nf" off, the e-mail "x" is not checked although sending by e-mail is
        // ticked.
        caso("tudo certo: e-mail sem nota",
            { { QStringLiteral("emitir_nf"), false }, { S, true }, { E, QStringLiteral("x") },
                { QStringLiteral("data_nascimento"), QStringLiteral("01/06/1903") } },
            "", "");
    }

    void checagens()
    {
        QFETCH(QVariantMap, textos);
        QFETCH(QString, titulo);
        QFETCH(QString, mensagem);
        paciente(QStringLiteral("José"), QStringLiteral("Alta"), QStringLiteral("zé do povo"));
        QVERIFY(BancoTeste::executar(QStringLiteral("UPDATE meus_pacientes SET cpf = '529.982.247-25'")));

        PacienteDialog d(QVariantMap(), false);
        QMap<QLineEdit*, QString> digitados;
        // The key picks the widget and its type: line edit first, then check box, then list by
        // item data. The map runs in key order, so "emitir_nf" goes before "nf_email", and
        // "nf_nome" before "nf_tipo"; setting a widget from code works even while it is hidden or
        // disabled.
        for (auto it = textos.constBegin(); it != textos.constEnd(); ++it) {
            if (auto* l = d.findChild<QLineEdit*>(it.key())) {
                l->setText(it.value().toString());
                // Keeps the text as the field holds it after any mask, not the raw input: that is
                // what must still be there after a refusal.
                digitados.insert(l, l->text());
            } else if (auto* c = d.findChild<QCheckBox*>(it.key()))
                c->setChecked(it.value().toBool());
            else if (auto* b = d.findChild<QComboBox*>(it.key()))
                b->setCurrentIndex(b->findData(it.value()));
        }
        botao(&d, QStringLiteral("Salvar"))->click();
        const QList<Caixa::Registro> caixas = Caixa::mostradas();
        if (titulo.isEmpty()) {
            QVERIFY(caixas.isEmpty());
            QCOMPARE(d.result(), int(QDialog::Accepted));
            return;
        }
        QCOMPARE(caixas.size(), 1);
        QCOMPARE(caixas.at(0).titulo, titulo);
        QCOMPARE(caixas.at(0).texto, mensagem);
        QCOMPARE(d.result(), int(QDialog::Rejected));
        for (auto it = digitados.constBegin(); it != digitados.constEnd(); ++it)
            QCOMPARE(it.key()->text(), it.value()); // nothing typed is lost
    }

    void proprioCpfEApelidoPassamNaAlteracao()
    {
        const int id = paciente(QStringLiteral("José"), QStringLiteral("Ativo"), QStringLiteral("Zé"));
        QVERIFY(BancoTeste::executar(QStringLiteral("UPDATE meus_pacientes SET cpf = '529.982.247-25'")));
        // The row read back includes the id, which lets the uniqueness checks leave out the
        // patient's own CPF and nickname; without that, a patient who has them could not be saved
        // again.
        PacienteDialog d(lerPaciente(id), false);
        botao(&d, QStringLiteral("Salvar"))->click();
        QCOMPARE(Caixa::mostradas().size(), 0);
        QCOMPARE(d.result(), int(QDialog::Accepted));
    }

    void apelidoRepetidoAvisaUmaVez()
    {
        paciente(QStringLiteral("José"), QStringLiteral("Ativo"), QStringLiteral("Zé"));
        PacienteDialog d(QVariantMap(), false);
        QLineEdit* apelido = linha(d, "apelido");
        apelido->setText(QStringLiteral("ze"));
        // Qt can emit editingFinished() twice for one edit, on Enter and again when the focus
        // leaves, and the same clash must not open a second box.
        emit apelido->editingFinished();
        emit apelido->editingFinished();
        const QList<Caixa::Registro> caixas = Caixa::mostradas();
        QCOMPARE(caixas.size(), 1);
        QCOMPARE(caixas.at(0).titulo, QStringLiteral("Apelido repetido"));
        QCOMPARE(apelido->toolTip(), QStringLiteral("Este apelido já é de José."));
        QVERIFY(!apelido->styleSheet().isEmpty());
        apelido->setText(QStringLiteral("Zeca"));
        emit apelido->editingFinished();
        QVERIFY(apelido->styleSheet().isEmpty());
        // mostradas() hands over the boxes and starts afresh: the one read above is no longer
        // listed, so an empty list here means that "Zeca" caused none.
        QVERIFY(Caixa::mostradas().isEmpty());
    }

    void donoDoApelido_data()
    {
        QTest::addColumn<int>("editado"); // 0: a new patient
        QTest::addColumn<QString>("apelido");
        QTest::addColumn<QString>("dono");
        // "Zé" of Ana and "ze" of Zeca both match "ZÉ"; the earlier row wins. Ana is "Ativo", so
        // the name comes without a status. With Ana's own row open in the form, the search moves
        // on to Zeca, shown with "(Alta)".
        QTest::newRow("a primeira linha que colide decide")
            << 0 << QStringLiteral("ZÉ") << QStringLiteral("Ana");
        QTest::newRow("o próprio paciente não conta")
            << 1 << QStringLiteral("zé") << QStringLiteral("Zeca (Alta)");
        QTest::newRow("espaços internos contam") << 0 << QStringLiteral("Z é") << QString();
        // The table holds a patient whose nickname is two spaces, so comparing trimmed texts alone
        // would report that row.
        QTest::newRow("apelido em branco nunca colide") << 0 << QStringLiteral("   ") << QString();
    }

    void donoDoApelido()
    {
        QFETCH(int, editado);
        QFETCH(QString, apelido);
        QFETCH(QString, dono);
        QCOMPARE(paciente(QStringLiteral("Ana"), QStringLiteral("Ativo"), QStringLiteral("Zé")), 1);
        paciente(QStringLiteral("Sem apelido"), QStringLiteral("Ativo"), QStringLiteral("  "));
        paciente(QStringLiteral("Zeca"), QStringLiteral("Alta"), QStringLiteral("ze"));
        PacienteDialog d(editado ? lerPaciente(editado) : QVariantMap(), false);
        QCOMPARE(d.donoDoApelido(apelido), dono);
        QCOMPARE(d.donoDoApelido(apelido), dono); // the second check asks the index
    }

    void gravacaoRecusadaDeixaOFormularioAberto()
    {
        paciente(QStringLiteral("Ana Souza"));
        PacienteDialog d(QVariantMap(), false);
        // With a writer set, Salvar runs the form's checks and then this function, and the form is
        // accepted when it returns true. On false, the text left in `erro` goes into the box and
        // the form can be corrected and saved again.
        d.definirGravacao(
            [](const QVariantMap& v, QString* erro) { return MeusPacientes::salvarPaciente(v, -1, erro); });
        linha(d, "nome")->setText(QStringLiteral("Ana Souza"));
        linha(d, "rg")->setText(QStringLiteral("12.345.678-9"));
        botao(&d, QStringLiteral("Salvar"))->click();
        const QList<Caixa::Registro> caixas = Caixa::mostradas();
        QCOMPARE(caixas.size(), 1);
        QCOMPARE(caixas.at(0).titulo, QStringLiteral("Erro ao salvar"));
        QCOMPARE(caixas.at(0).texto, QStringLiteral("Já existe um paciente cadastrado com esse nome."));
        QCOMPARE(d.result(), int(QDialog::Rejected));
        QCOMPARE(linha(d, "rg")->text(), QStringLiteral("12.345.678-9"));

        linha(d, "nome")->setText(QStringLiteral("Ana Souza Lima"));
        botao(&d, QStringLiteral("Salvar"))->click();
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(
            BancoTeste::valor(QStringLiteral("SELECT rg FROM meus_pacientes WHERE nome = 'Ana Souza Lima'"))
                .toString(),
            QStringLiteral("12.345.678-9"));
    }

    // A corrected name reaches what is still to come in the agenda, with the
    // patient's row; what was held keeps the name it was made with. Should
    // any of it fail, nothing changes and the form stays open.
    void nomeCorrigidoNaAgenda_data()
    {
        QTest::addColumn<QString>("gatilho"); // the statement made to fail, if any
        QTest::newRow("saved") << QString();
        // Each of these rows blocks one of the copies that need renaming. The two exception
        // columns are blocked apart, so that a failure in either one has to undo the change as a
        // whole.
        QTest::newRow("weekly rows refused") << "BEFORE UPDATE ON agenda_semanal";
        QTest::newRow("cancelled patients refused")
            << "BEFORE UPDATE OF nome_paciente_original ON agenda_excecoes";
        QTest::newRow("fitted-in patients refused")
            << "BEFORE UPDATE OF nome_paciente_substituto ON agenda_excecoes";
    }
    void nomeCorrigidoNaAgenda()
    {
        QFETCH(QString, gatilho);
        // Saturday 30/03/2024 (init's clock); Mondays have working hours.
        QCOMPARE(paciente(QStringLiteral("Ana Souza")), 1);
        QCOMPARE(paciente(QStringLiteral("Bia")), 2);
        // In cfg_agenda and agenda_semanal weekday 2 is Monday. The exceptions straddle the clock:
        // 25/03 and 29/03 are past, 30/03 is today, 01/04 and 08/04 are still to come. Ana appears
        // both as the scheduled patient and as the substitute, in the past and in the future.
        for (const char* sql : { "INSERT INTO meus_atendimentos (id, descricao, tempo, valor) VALUES (1, "
                                 "'Sessão', '01h00', 100)",
                 "INSERT INTO cfg_agenda (nr_dia_semana, ativo_manha, inicio_manha, fim_manha) VALUES (2, 1, "
                 "'08h00', '12h00')",
                 "INSERT INTO agenda_semanal (dia_da_semana, id_atendimento, descricao_atendimento, "
                 "tempo_atendimento, inicio_atendimento, fim_atendimento, id_paciente, nome_paciente) VALUES "
                 "(2, 1, 'Sessão', '01h00', '08h00', '09h00', 1, 'Ana Souza'), "
                 "(2, 1, 'Sessão', '01h00', '09h00', '10h00', 2, 'Bia')",
                 "INSERT INTO agenda_excecoes (data, inicio_atendimento, fim_atendimento, "
                 "id_paciente_original, "
                 "nome_paciente_original, id_paciente_substituto, nome_paciente_substituto, "
                 "id_atendimento_substituto, descricao_atendimento_substituto) VALUES "
                 "('2024-03-25', '10h00', '11h00', 0, '', 1, 'Ana Souza', 1, 'Sessão'), "
                 "('2024-03-29', '08h00', '09h00', 1, 'Ana Souza', 0, '', 0, ''), "
                 "('2024-03-30', '11h00', '12h00', 0, '', 1, 'Ana Souza', 1, 'Sessão'), "
                 "('2024-04-01', '08h00', '09h00', 1, 'Ana Souza', 2, 'Bia', 1, 'Sessão'), "
                 "('2024-04-01', '10h00', '11h00', 0, '', 1, 'Ana Souza', 1, 'Sessão'), "
                 "('2024-04-08', '09h00', '10h00', 2, 'Bia', 1, 'Ana Souza', 1, 'Sessão'), "
                 "('2024-04-08', '11h00', '12h00', 1, 'Ana Souza', 0, '', 0, '')",
                 // Monday 25/03 was closed under the old name.
                 "INSERT INTO agenda_realizada (data, horario, id_paciente, nome_paciente, fechamento_dia) "
                 "VALUES ('2024-03-25', '08h00', 1, 'Ana Souza', 1), ('2024-03-25', '10h00', 1, 'Ana Souza', "
                 "1)" })
            QVERIFY(BancoTeste::executar(QString::fromUtf8(sql)));
        // The phones' name format is set to the full name so that the checks on the phone text at
        // the end can look for "Ana Prado" as it stands.
        QVERIFY(AgendaCelular::salvarFormatoNome(AgendaCelular::Completo));
        // A TEMP trigger stays with the connection and is not written to the database file.
        // RAISE(ABORT) undoes the failing statement but not the ones before it, so the patient's
        // row keeps its old name only if the whole save runs as one transaction and is rolled
        // back.
        if (!gatilho.isEmpty())
            QVERIFY(BancoTeste::executar(
                QStringLiteral("CREATE TEMP TRIGGER falha %1 BEGIN SELECT RAISE(ABORT, 'disco recusou'); END")
                    .arg(gatilho)));
        const QStringList antes = nomesNaAgenda();

        PacienteDialog d(lerPaciente(1), false);
        d.definirGravacao(
            [](const QVariantMap& v, QString* erro) { return MeusPacientes::salvarPaciente(v, 1, erro); });
        linha(d, "nome")->setText(QStringLiteral("Ana Prado"));
        botao(&d, QStringLiteral("Salvar"))->click();
        const QList<Caixa::Registro> caixas = Caixa::mostradas();
        if (!gatilho.isEmpty()) {
            QCOMPARE(caixas.size(), 1);
            QCOMPARE(caixas.first().titulo, QStringLiteral("Erro ao salvar"));
            QVERIFY2(caixas.first().texto.contains(QStringLiteral("disco recusou")),
                qPrintable(caixas.first().texto));
            QCOMPARE(d.result(), int(QDialog::Rejected));
            QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT nome FROM meus_pacientes WHERE id = 1")),
                QVariant(QStringLiteral("Ana Souza")));
            QCOMPARE(nomesNaAgenda(), antes);
            return;
        }
        QVERIFY(caixas.isEmpty());
        QCOMPARE(d.result(), int(QDialog::Accepted));
        // The dividing line is the day of the clock, today included: the exception of 30/03 takes
        // the new name and that of 29/03 keeps the old one. Rows of agenda_realizada keep it as
        // well, and Bia's name is untouched on whichever side of ">" it stands.
        QCOMPARE(nomesNaAgenda(),
            (QStringList { "exceção 2024-03-25 10h00: >Ana Souza", "exceção 2024-03-29 08h00: Ana Souza>",
                "exceção 2024-03-30 11h00: >Ana Prado", "exceção 2024-04-01 08h00: Ana Prado>Bia",
                "exceção 2024-04-01 10h00: >Ana Prado", "exceção 2024-04-08 09h00: Bia>Ana Prado",
                "exceção 2024-04-08 11h00: Ana Prado>", "realizada 2024-03-25 08h00: Ana Souza",
                "realizada 2024-03-25 10h00: Ana Souza", "semanal 08h00: Ana Prado", "semanal 09h00: Bia" }));

        // What reads those copies: the weekly grid, the day's agenda, the phones.
        QStringList naGrade;
        for (const AgendaSemanalDados::DiaDaSemana& dia : AgendaSemanalDados::semana(QDate(2024, 4, 15)).dias)
            for (const Agenda::HorarioDia& h : dia.horarios)
                if (h.semanal.idPaciente == 1)
                    naGrade << h.semanal.nomePaciente;
        QCOMPARE(naGrade, QStringList { QStringLiteral("Ana Prado") });
        AgendaDiaView agenda;
        // Ana's weekly 08h00 goes to Bia by exception, 09h00 is Bia's weekly slot, and 10h00 is
        // Ana fitted in.
        QCOMPARE(pacientesNoDia(agenda, QDate(2024, 4, 1)),
            (QStringList { "08h00 Bia", "09h00 Bia", "10h00 Ana Prado" }));
        // At 09h00 Ana stands in for Bia. At 11h00 Ana was cancelled with no substitute, and the
        // day still lists the name.
        QCOMPARE(pacientesNoDia(agenda, QDate(2024, 4, 8)),
            (QStringList { "08h00 Ana Prado", "09h00 Ana Prado", "11h00 Ana Prado" }));
        // The weekly row would give "Ana Prado" at 08h00; the old name shows that a closed day is
        // read from agenda_realizada.
        QCOMPARE(pacientesNoDia(agenda, QDate(2024, 3, 25)),
            (QStringList { "08h00 Ana Souza", "10h00 Ana Souza" }));
        const QByteArray celular = AgendaCelular::montarRetrato().texto();
        QVERIFY(celular.contains("Ana Prado"));
        QVERIFY(!celular.contains("Ana Souza"));
    }

    void salvarGuardaComoDigitado_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::newRow("aspas e ponto e vírgula")
            << QStringLiteral("O'Brien \"Zé\"; DROP TABLE meus_pacientes; --");
        QTest::newRow("fragmento de SQL") << QStringLiteral("x' OR '1'='1");
        QTest::newRow("emoji") << QStringLiteral("Ana 😀👍🏽 da Silva");
        // This stays under QLineEdit's default limit of 32767 characters; the closing "ç" shows up
        // any cut at the end.
        QTest::newRow("texto longo") << QString(20000, QLatin1Char('a')) + QStringLiteral("ç");
    }

    void salvarGuardaComoDigitado()
    {
        QFETCH(QString, texto);
        PacienteDialog d(QVariantMap(), false);
        // Masked fields and phone numbers are passed over because they reshape what is put in
        // them, so the text could not be compared as it stands.
        for (QLineEdit* l : d.findChildren<QLineEdit*>())
            if (l->inputMask().isEmpty() && !l->objectName().startsWith(QLatin1String("tel"))
                && l->objectName() != QLatin1String("celular"))
                l->setText(texto);
        linha(d, "apelido")->setText(QString()); // nicknames are unique
        campo<QPlainTextEdit>(d, "observacoes")->setPlainText(texto + QStringLiteral("\nsegunda linha"));
        QString erro;
        // valores() goes straight to salvarPaciente(), past the checks behind Salvar, which would
        // stop at the payer's name filled in without a CPF.
        QVERIFY2(MeusPacientes::salvarPaciente(d.valores(), -1, &erro), qPrintable(erro));

        QSqlQuery q(QStringLiteral("SELECT id FROM meus_pacientes"));
        QVERIFY(q.next());
        const QVariantMap r = lerPaciente(q.value(0).toInt());
        for (const char* c :
            { "nome", "rg", "email", "endereco", "complemento", "nome_mae", "medicamentos", "uf" })
            QCOMPARE(r.value(QLatin1String(c)).toString(), texto);
        QCOMPARE(
            r.value(QStringLiteral("observacoes")).toString(), texto + QStringLiteral("\nsegunda linha"));

        PacienteDialog reaberto(r, true);
        QCOMPARE(linha(reaberto, "nome")->text(), texto);
        QCOMPARE(campo<QPlainTextEdit>(reaberto, "observacoes")->toPlainText(),
            texto + QStringLiteral("\nsegunda linha"));
    }

    // Digits typed after a click in the empty part of a masked field are
    // kept and stored, instead of falling past the mask's last slot.
    void cliqueEmCampoMascaradoVazio_data()
    {
        QTest::addColumn<QString>("coluna");
        QTest::addColumn<QString>("digitos");
        QTest::addColumn<QString>("guardado");
        QTest::newRow("CPF") << "cpf"
                             << "52998224725"
                             << "529.982.247-25";
        QTest::newRow("nascimento") << "data_nascimento"
                                    << "05031980"
                                    << "05/03/1980";
        QTest::newRow("CEP") << "cep"
                             << "01310100"
                             << "01310-100";
    }
    void cliqueEmCampoMascaradoVazio()
    {
        QFETCH(QString, coluna);
        QFETCH(QString, digitos);
        QFETCH(QString, guardado);
        PacienteDialog d(QVariantMap(), false);
        d.show();
        // A simulated click needs a window on screen with its layout settled.
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QLineEdit* alvo = campo<QLineEdit>(d, coluna);
        auto* abas = d.findChild<QTabWidget*>();
        for (int i = 0; abas && i < abas->count(); ++i)
            if (abas->widget(i)->isAncestorOf(alvo))
                abas->setCurrentIndex(i);
        QTRY_VERIFY(alvo->isVisible());
        // Three quarters along the field lies well to the right of the first slot of a blank mask,
        // where a plain click could leave the cursor behind the last slot.
        QTest::mouseClick(alvo, Qt::LeftButton, {}, QPoint(alvo->width() * 3 / 4, alvo->height() / 2));
        digitar(alvo, digitos);
        // valores() still has dates in the Brazilian form; salvarPaciente() is what turns them
        // into ISO.
        QCOMPARE(d.valores().value(coluna).toString(), guardado);
    }

    void datasGuardadasEmIsoOuNulo()
    {
        PacienteDialog d(QVariantMap(), false);
        linha(d, "nome")->setText(QStringLiteral("Ana"));
        linha(d, "data_nascimento")->setText(QStringLiteral("05/03/1980"));
        // 31 February does not exist, so it is stored as NULL like a date left blank, and not as
        // text.
        linha(d, "data_nascimento_pai")->setText(QStringLiteral("31/02/1950"));
        QString erro;
        QVERIFY2(MeusPacientes::salvarPaciente(d.valores(), -1, &erro), qPrintable(erro));
        const QVariantMap r = lerPaciente(1);
        QCOMPARE(r.value(QStringLiteral("data_nascimento")).toString(), QStringLiteral("1980-03-05"));
        QVERIFY(r.value(QStringLiteral("data_nascimento_pai")).isNull());
        QVERIFY(r.value(QStringLiteral("data_inicio_atendimento")).isNull());
        QCOMPARE(r.value(QStringLiteral("pode_excluir")).toInt(), 1);
        QCOMPARE(r.value(QStringLiteral("emitir_nf")).toInt(), 1);

        // A change leaves the columns the form does not edit alone.
        QVERIFY(BancoTeste::executar(QStringLiteral("UPDATE meus_pacientes SET pode_excluir = 2")));
        // The value 2 differs from the 1 that a new patient gets, and `r` was read before it was
        // set. If the save wrote pode_excluir from the form's map or reset it to the default, it
        // would end up as 1.
        PacienteDialog alterar(r, false);
        linha(alterar, "nome")->setText(QStringLiteral("Ana Lima"));
        QVERIFY2(MeusPacientes::salvarPaciente(alterar.valores(), 1, &erro), qPrintable(erro));
        const QVariantMap depois = lerPaciente(1);
        QCOMPARE(depois.value(QStringLiteral("nome")).toString(), QStringLiteral("Ana Lima"));
        QCOMPARE(depois.value(QStringLiteral("pode_excluir")).toInt(), 2);
        QCOMPARE(depois.value(QStringLiteral("data_nascimento")).toString(), QStringLiteral("1980-03-05"));
    }

    // An empty text is stored as '' (the columns' default), on a new patient
    // and on a change, whichever kind of payer is chosen, and so is a masked
    // field left blank (CPF, payer's CPF, postal code), not its separators;
    // quote() tells NULL and '' apart.
    void textosVaziosFicamVazios_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("vazia"); // the payer column the choice empties
        QTest::newRow("empresa") << "pj"
                                 << "nf_cpf";
        QTest::newRow("pessoa física") << "pf"
                                       << "nf_cnpj";
    }
    void textosVaziosFicamVazios()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, vazia);
        const QString consulta
            = QStringLiteral("SELECT quote(%1) || quote(sexo) || quote(rg) || quote(nf_nome) "
                             "|| quote(cpf) || quote(nf_cpf) || quote(cep) FROM meus_pacientes WHERE id = 1")
                  .arg(vazia);
        PacienteDialog d(QVariantMap(), false);
        linha(d, "nome")->setText(QStringLiteral("Ana"));
        auto* combo = campo<QComboBox>(d, "nf_tipo");
        combo->setCurrentIndex(combo->findData(tipo));
        QString erro;
        QVERIFY2(MeusPacientes::salvarPaciente(d.valores(), -1, &erro), qPrintable(erro));
        // Seven quoted columns at two apostrophes each make 14. A NULL would show as the word
        // NULL, and a leftover mask as '..-', so either breaks the match.
        QCOMPARE(BancoTeste::valor(consulta).toString(), QString(14, QLatin1Char('\'')));

        PacienteDialog alterar(lerPaciente(1), false);
        linha(alterar, "nome")->setText(QStringLiteral("Ana Lima"));
        QVERIFY2(MeusPacientes::salvarPaciente(alterar.valores(), 1, &erro), qPrintable(erro));
        QCOMPARE(BancoTeste::valor(consulta).toString(), QString(14, QLatin1Char('\'')));
        // Dates follow another rule: a blank one is stored as NULL, not ''.
        QCOMPARE(
            BancoTeste::valor(QStringLiteral("SELECT quote(data_nascimento) FROM meus_pacientes")).toString(),
            QStringLiteral("NULL"));
    }

    // A register saved before blank masked fields were stored empty holds
    // their separators: such a value opens as a blank field, passes the
    // checks as no number at all, and is stored empty on the next save.
    void mascaraVaziaGuardadaLidaComoVazia()
    {
        QVERIFY(BancoTeste::executar(QStringLiteral(
            "INSERT INTO meus_pacientes (id, nome, apelido, estado, cpf, nf_cpf, cep, emitir_nf) "
            "VALUES (1, 'Ana', 'Ana', 'Ativo', '..-', '..-', '-', 1)")));
        PacienteDialog d(lerPaciente(1), false);
        // displayText() includes the mask's separators and blanks, so the test looks for digits
        // instead of an empty string.
        for (const char* coluna : { "cpf", "nf_cpf", "cep" })
            QVERIFY2(Fmt::digitos(linha(d, coluna)->displayText()).isEmpty(), coluna);
        d.definirGravacao([](const QVariantMap& valores, QString* erro) {
            return MeusPacientes::salvarPaciente(valores, 1, erro);
        });
        botao(&d, QStringLiteral("Salvar"))->click();
        QVERIFY(Caixa::mostradas().isEmpty());
        QCOMPARE(d.result(), int(QDialog::Accepted));
        // Three empty strings joined leave just the two bars. If one column were NULL, the whole
        // expression would be NULL and read as "", so the match also proves that none is.
        QCOMPARE(
            BancoTeste::valor(
                QStringLiteral("SELECT cpf || '|' || nf_cpf || '|' || cep FROM meus_pacientes WHERE id = 1"))
                .toString(),
            QStringLiteral("||"));
    }

    void apelidoRepetidoNaGravacao()
    {
        paciente(QStringLiteral("José"), QStringLiteral("Ativo"), QStringLiteral("Zé"));
        QString erro;
        // Called without a form: the writer refuses a nickname in use on its own account, with a
        // message of its own, and does not rely on the form's check.
        QVERIFY(!MeusPacientes::salvarPaciente({ { QStringLiteral("nome"), QStringLiteral("Outro") },
                                                   { QStringLiteral("apelido"), QStringLiteral("Zé") } },
            -1, &erro));
        QCOMPARE(erro, QStringLiteral("Já existe um paciente cadastrado com esse apelido. Escolha outro."));
    }

    void somenteLeitura()
    {
        const int id = paciente(QStringLiteral("Ana"));
        PacienteDialog d(lerPaciente(id), true);
        QVERIFY(!botao(&d, QStringLiteral("Salvar"))->isVisibleTo(&d));
        for (QLineEdit* l : d.findChildren<QLineEdit*>())
            QVERIFY2(!l->isEnabled(), qPrintable(l->objectName()));
        for (QComboBox* c : d.findChildren<QComboBox*>())
            QVERIFY2(!c->isEnabled(), qPrintable(c->objectName()));
        for (QCheckBox* c : d.findChildren<QCheckBox*>())
            QVERIFY2(!c->isEnabled(), qPrintable(c->objectName()));
    }

    void cepPreencheOEndereco()
    {
        ServidorHttpTeste servidor;
        QVERIFY(servidor.iniciar());
        // The address must be in the preferences before the form asks for it; pointing it at the
        // test server keeps the lookup away from the real service.
        Preferencias::loja().setValue(QStringLiteral("servidor/url_cep"), servidor.url());
        servidor.quando("GET", QStringLiteral("/ws/01310100/json/"),
            ServidorHttpTeste::Resposta::json(200,
                { { QStringLiteral("logradouro"), QStringLiteral("Avenida Paulista") },
                    { QStringLiteral("localidade"), QStringLiteral("São Paulo") },
                    { QStringLiteral("uf"), QStringLiteral("SP") } }));
        // `bairro` starts filled so that the lookup can be seen to clear it: the answer has no
        // such key, and keeping "antigo" would mix two addresses.
        PacienteDialog d({ { QStringLiteral("bairro"), QStringLiteral("antigo") } }, false);
        QLineEdit* cep = linha(d, "cep");
        cep->setText(QStringLiteral("0131010"));
        emit cep->editingFinished();
        cep->setText(QStringLiteral("01310-100"));
        emit cep->editingFinished();
        // The answer comes in through the event loop, so the first field is waited for; the others
        // are filled in the same go and can be compared at once.
        QTRY_COMPARE(linha(d, "endereco")->text(), QStringLiteral("Avenida Paulista"));
        QCOMPARE(linha(d, "cidade")->text(), QStringLiteral("São Paulo"));
        QCOMPARE(linha(d, "uf")->text(), QStringLiteral("SP"));
        QCOMPARE(linha(d, "bairro")->text(), QString()); // missing from the answer
        QCOMPARE(servidor.pedidos().size(), 1); // seven digits asked nothing
    }
};

ORVELA_TESTE_MAIN(TestePacienteDialog)
#include "tst_pacientedialog.moc"
