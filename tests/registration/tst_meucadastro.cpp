// The registration page without a network: first save, modes, the rules as
// the page shows them, the settings handed to their owners, the logo and the
// question before leaving.
#include "MeuCadastroTeste.h"

#include "support/Digitar.h"
#include "support/Modal.h"

#include "app/Relogio.h"
#include "records/ModelosDocumento.h"
#include "reminders/ConfigAvisos.h"
#include "ui/AuthSistema.h"
#include "ui/BloqueioInatividade.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTableWidget>

#include <memory>

using namespace MeuCadastroTeste;

// Each test starts from a new database, stores a registration with gravarCadastro() if it needs
// one, and only then opens the page, which shows what is stored at that moment. The tests drive
// the widgets by object name or button text, and check three places: the widgets, the database
// through coluna() and BancoTeste, and the message boxes that Caixa records instead of showing.
// Answers to boxes and handlers for modal windows must be set before the click that needs them.
class TesteMeuCadastro : public QObject {
    Q_OBJECT

    // A page shown and active, so focus moves can be seen.
    std::unique_ptr<MeuCadastro> abrir()
    {
        // The caller owns the page. Letting the pointer go or resetting it destroys the page,
        // which the tests use to make the next one read everything from the database.
        auto p = std::make_unique<MeuCadastro>();
        p->show();
        p->activateWindow();
        // Focus reaches a widget only in an active window, so the hasFocus() checks depend on this
        // wait. It warns instead of failing because QVERIFY returns without a value and cannot be
        // used in a function that returns one.
        if (!QTest::qWaitForWindowActive(p.get()))
            qWarning("page did not become active");
        return p;
    }

private Q_SLOTS:
    // The lock reads its period the way the program configures it.
    void initTestCase() { AuthSistema::configurarModuloAcesso(); }
    void init()
    {
        QVERIFY(BancoTeste::abrirNovo());
        // The record of boxes does not belong to the page, so it is emptied by hand; otherwise the
        // first caixas() of a test could include boxes from an earlier one.
        Caixa::limpar();
    }
    void cleanup()
    {
        Caixa::limpar();
        AmbienteTeste::limparDados();
    }

    // With no row stored the page opens directly in edit mode with the focus on the name. The
    // first save creates the row and the ID Sistema; the second one must update that row and leave
    // the ID alone.
    void primeiroSalvar()
    {
        auto p = abrir();
        QVERIFY(!linha(p.get(), "nome")->isReadOnly());
        QVERIFY(linha(p.get(), "nome")->hasFocus());
        // The start date is prefilled from the program's own clock. The field shows
        // day/month/year, while the column checked further down holds the ISO form.
        QCOMPARE(
            linha(p.get(), "inicio_uso")->text(), Relogio::hoje().toString(QStringLiteral("dd/MM/yyyy")));
        QCOMPARE(
            linha(p.get(), "id_sistema")->placeholderText(), QStringLiteral("gerado ao concluir o cadastro"));
        QVERIFY(!botao(p.get(), QStringLiteral("Copiar"))->isEnabled());
        // "Alterar" is off because the page is already in edit mode, and "Copiar" because there is
        // no ID to copy yet.
        QVERIFY(!botao(p.get(), QStringLiteral("Alterar"))->isEnabled());

        digitar(linha(p.get(), "nome"), QStringLiteral("Lúcia Ramos"));
        // Typed key by key without the slash: the field turns 061234 into 06/1234 by itself.
        digitar(linha(p.get(), "registro"), QStringLiteral("061234"));
        QCOMPARE(linha(p.get(), "registro")->text(), QStringLiteral("06/1234"));
        digitar(linha(p.get(), "email"), QStringLiteral("lucia@exemplo.com.br"));
        botao(p.get(), QStringLiteral("Salvar"))->click();
        // caixas() returns the boxes since its last call, so the size of 1 expected after the
        // second save counts that save's box alone.
        QCOMPARE(caixas(), QStringList { QStringLiteral("Sucesso | Dados salvos com sucesso!") });

        const QString id = coluna("id_sistema").toString();
        QVERIFY2(QRegularExpression(QStringLiteral("^[A-Z0-9]{12}$")).match(id).hasMatch(), qPrintable(id));
        QCOMPARE(linha(p.get(), "id_sistema")->text(), id);
        QVERIFY(botao(p.get(), QStringLiteral("Copiar"))->isEnabled());
        QVERIFY(linha(p.get(), "nome")->isReadOnly());
        // A successful save leaves this mark in the row. linhaRecusada() checks the counterpart: a
        // save that was rolled back leaves no mark.
        QCOMPARE(coluna("cadastro_servidor_pendente").toInt(), 1);
        QCOMPARE(coluna("inicio_uso").toString(), Relogio::hoje().toString(Qt::ISODate));

        botao(p.get(), QStringLiteral("Alterar"))->click();
        linha(p.get(), "nome")->setText(QStringLiteral("Lúcia R."));
        botao(p.get(), QStringLiteral("Salvar"))->click();
        QCOMPARE(caixas().size(), 1);
        // The same ID and a single row prove that the second save was an update. A new ID would
        // cut the professional off from everything known under the old one.
        QCOMPARE(coluna("id_sistema").toString(), id);
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT COUNT(*) FROM meu_cadastro")).toInt(), 1);
    }

    // The rules as the page shows them: the box, and where the focus goes.
    void regrasNaTela_data()
    {
        // Each row breaks one field of an otherwise valid registration, so the one box that
        // appears belongs to that rule.
        QTest::addColumn<QString>("campoMudado");
        QTest::addColumn<QString>("valor");
        QTest::addColumn<QString>("titulo");
        QTest::addColumn<QString>("focado"); // empty: the focus stays
        QTest::addColumn<int>("aba");
        QTest::newRow("name") << "nome"
                              << ""
                              << "Campo obrigatório"
                              << "nome" << 0;
        // This refusal moves neither tab nor focus: the UF field lives on another tab, yet the
        // page remains on tab 0 and the box is the only sign.
        QTest::newRow("state stays") << "uf"
                                     << "XX"
                                     << "UF inválida"
                                     << "" << 0;
        QTest::newRow("e-mail") << "email"
                                << "sem-arroba"
                                << "Email inválido"
                                << "email" << 0;
        // The refused field is on tab 2, so the page has to change tabs before the field can take
        // the focus. The day 29 is refused, whereas the stored 10 passes.
        QTest::newRow("due day on the notices tab") << "dia_vencimento"
                                                    << "29"
                                                    << "Dia de vencimento inválido"
                                                    << "dia_vencimento" << 2;
    }
    void regrasNaTela()
    {
        QFETCH(QString, campoMudado);
        QFETCH(QString, valor);
        QFETCH(QString, titulo);
        QFETCH(QString, focado);
        QFETCH(int, aba);
        QVERIFY(gravarCadastro());
        auto p = abrir();
        botao(p.get(), QStringLiteral("Alterar"))->click();
        caixa(p.get(), "avisos_automaticos")->setChecked(true);
        // The UF field is on the address tab; the page starts on the first one.
        auto* abas = p->findChild<QTabWidget*>();
        // Tab and focus are put in a known state first, so where they are after the click is the
        // work of the refusal alone.
        abas->setCurrentIndex(0);
        linha(p.get(), "nome")->setFocus();
        QLineEdit* campo = p->findChild<QLineEdit*>(campoMudado);
        // setText() does not consult a validator, so the bad value reaches the rules of the save,
        // as it would from a stored row.
        campo->setText(valor);
        botao(p.get(), QStringLiteral("Salvar"))->click();
        // The list is copied once, because reading it again would return only the boxes shown
        // after this call.
        const QList<Caixa::Registro> mostradas = Caixa::mostradas();
        QCOMPARE(mostradas.size(), 1);
        QCOMPARE(mostradas.first().titulo, titulo);
        QCOMPARE(abas->currentIndex(), aba);
        // A refusal keeps the page in edit mode, so the user can correct the value and press
        // "Salvar" again.
        QVERIFY(!linha(p.get(), "nome")->isReadOnly());
        if (focado.isEmpty())
            QVERIFY(linha(p.get(), "nome")->hasFocus());
        else
            QVERIFY(p->findChild<QLineEdit*>(focado)->hasFocus());
        QCOMPARE(coluna("nome").toString(), QStringLiteral("Lúcia Ramos")); // nothing written
    }

    // A stored registration opens for viewing: fields locked, "Salvar" off, and the buttons that
    // lead to other windows usable. "Alterar" then switches the same page to editing.
    void modos()
    {
        QVERIFY(gravarCadastro());
        auto p = abrir();
        QWidget* w = p.get();
        QVERIFY(linha(w, "nome")->isReadOnly());
        QVERIFY(linha(w, "inicio_uso")->isReadOnly());
        QCOMPARE(linha(w, "inicio_uso")->text(), QStringLiteral("03/02/2025"));
        // The name is passed as the failure message, since the line number alone would not tell
        // which widget of the loop was wrong.
        for (const char* nome : { "profissao", "formato_nome" })
            QVERIFY2(!combo(w, nome)->isEnabled(), nome);
        QVERIFY(!numero(w, "bloqueio")->isEnabled());
        QVERIFY(!botao(w, QStringLiteral("Salvar"))->isEnabled());
        QVERIFY(botao(w, QStringLiteral("Alterar"))->isEnabled());
        QVERIFY(!botao(w, QStringLiteral("Escolher imagem..."))->isEnabled());
        QVERIFY(!botao(w, QStringLiteral("Tirar"))->isEnabled());
        QVERIFY(botao(w, QStringLiteral("Copiar"))->isEnabled());
        QVERIFY(botao(w, QStringLiteral("Minha Empresa"))->isEnabled());
        // These actions do not depend on edit mode, so they must work while the form is locked.
        for (const char* pronto : { "Já possuo um ID", "Reconectar este computador", "Backup na nuvem" })
            QVERIFY2(botao(w, QString::fromUtf8(pronto))->isEnabled(), pronto);
        QString janelaCelular;
        // The handler is installed before the click because the click does not return while the
        // modal window is open. The handler notes the title and closes the window, which lets the
        // test go on.
        aoAbrirModal([&janelaCelular](QWidget* j) {
            janelaCelular = j->windowTitle();
            j->close();
        });
        botao(w, QStringLiteral("Agenda no celular"))->click();
        QCOMPARE(janelaCelular, QStringLiteral("Agenda no celular"));

        botao(w, QStringLiteral("Alterar"))->click();
        QVERIFY(!linha(w, "nome")->isReadOnly());
        // Edit mode does not open every field: the start date and the ID Sistema are fixed once
        // the registration exists.
        QVERIFY(linha(w, "inicio_uso")->isReadOnly());
        QVERIFY(linha(w, "id_sistema")->isReadOnly());
        QVERIFY(combo(w, "profissao")->isEnabled());
        QVERIFY(botao(w, QStringLiteral("Escolher imagem..."))->isEnabled());
        QVERIFY(!botao(w, QStringLiteral("Tirar"))->isEnabled()); // no logo yet
        QVERIFY(!botao(w, QStringLiteral("Alterar"))->isEnabled());

        // "Receber por:" follows its check box, in edit mode only.
        QVERIFY(!combo(w, "canal")->isEnabled());
        caixa(w, "aviso_profissional")->setChecked(true);
        QVERIFY(combo(w, "canal")->isEnabled());

        // The sending group follows the notices switch.
        QCheckBox* avisos = caixa(w, "avisos_automaticos");
        // The group is reached as the parent of one of its fields. isHidden() is used because its
        // tab is not the current one: isVisible() would be false in either state, whereas
        // isHidden() tells whether the group itself was hidden.
        QWidget* grupo = numero(w, "confirmacao_horas")->parentWidget();
        QVERIFY(grupo->isHidden());
        avisos->setChecked(true);
        QVERIFY(!grupo->isHidden());
    }

    // The profession decides how the registration number is written: the length, the label, the
    // placeholder, and whether the council has to be named in a field of its own.
    void conselho()
    {
        auto p = abrir();
        QWidget* w = p.get();
        QLineEdit* registro = linha(w, "registro");
        QLineEdit* conselho = linha(w, "conselho");
        // The limit of ten characters belongs to the initial profession. Choosing "outra" below
        // raises it to twenty, as an unlisted council may use another format.
        QCOMPARE(registro->maxLength(), 10);
        QVERIFY(!conselho->isVisibleTo(w));
        // The slash is also added when the text is set by code. The result is well formed, but its
        // region is refused by colour while typing, before any save.
        registro->setText(QStringLiteral("2512"));
        QCOMPARE(registro->text(), QStringLiteral("25/12"));
        QVERIFY(!registro->styleSheet().isEmpty()); // region 25 is marked

        escolher(combo(w, "profissao"), QStringLiteral("outra"));
        QVERIFY(conselho->isVisibleTo(w));
        QCOMPARE(registro->maxLength(), 20);
        // The label is searched for by its text among all labels of the page, and one match is
        // enough.
        bool registroRotulado = false;
        for (QLabel* l : w->findChildren<QLabel*>())
            registroRotulado |= l->text() == QLatin1String("Registro:");
        QVERIFY(registroRotulado);
        digitar(registro, QStringLiteral("A"));
        QVERIFY(registro->styleSheet().isEmpty()); // the red border goes at the next keystroke

        // Going back to a listed profession must undo the free form: the council field disappears
        // and the placeholder shows that profession's pattern.
        escolher(combo(w, "profissao"), QStringLiteral("fisioterapia"));
        QVERIFY(!conselho->isVisibleTo(w));
        QCOMPARE(registro->placeholderText(), QStringLiteral("123456-F"));
    }

    // Enabled and visible states of the notice settings.
    void camposDosAvisos()
    {
        QVERIFY(gravarCadastro());
        auto p = abrir();
        QWidget* w = p.get();
        QSpinBox* atraso = numero(w, "atraso_dias");
        QSpinBox* repetir = numero(w, "repetir_atraso");
        QVERIFY(!atraso->isEnabled()); // view mode
        botao(w, QStringLiteral("Alterar"))->click();
        caixa(w, "avisos_automaticos")->setChecked(true);
        // Switching off the overdue notice disables both of its numbers, even in edit mode with
        // notices on. A field is therefore enabled only when the mode and its own switch both
        // allow it.
        caixa(w, "aviso_atraso")->setChecked(false);
        QVERIFY(!atraso->isEnabled());
        QVERIFY(!repetir->isEnabled());
        caixa(w, "aviso_atraso")->setChecked(true);
        QVERIFY(atraso->isEnabled() && repetir->isEnabled());

        // escolher() looks items up by their data, so 1 and 0 are stored values and not positions
        // in the list. With 1 there is no due day to enter; with 0 the field returns, still
        // holding the stored day 10.
        escolher(combo(w, "vencimento"), 1);
        QVERIFY(linha(w, "dia_vencimento")->isHidden());
        escolher(combo(w, "vencimento"), 0);
        QVERIFY(!linha(w, "dia_vencimento")->isHidden());
        QCOMPARE(linha(w, "dia_vencimento")->text(), QStringLiteral("10"));

        // Zero is shown as words rather than as a number of days, and the suffix follows the
        // value: "1 dia", "2 dias".
        repetir->setValue(0);
        QCOMPARE(repetir->text(), QStringLiteral("não repetir"));
        repetir->setValue(1);
        QCOMPARE(repetir->suffix(), QStringLiteral(" dia"));
        repetir->setValue(2);
        QCOMPARE(repetir->suffix(), QStringLiteral(" dias"));

        QCheckBox* confirmacao = caixa(w, "pedir_confirmacao");
        QSpinBox* cancelamento = numero(w, "cancelamento_horas");
        // Without the confirmation request, its hours, the rule and the cancellation hours are all
        // disabled, since they have no message to apply to. The reminder has a switch of its own
        // and stays usable.
        confirmacao->setChecked(false);
        QVERIFY(!numero(w, "confirmacao_horas")->isEnabled());
        QVERIFY(!combo(w, "regra")->isEnabled());
        QVERIFY(!cancelamento->isEnabled());
        caixa(w, "lembrete")->setChecked(true);
        QVERIFY(numero(w, "lembrete_horas")->isEnabled());
        confirmacao->setChecked(true);
        // Two conditions govern the cancellation hours: the request for confirmation is on, and
        // the rule is 1. Rule 0 alone is enough to disable them.
        escolher(combo(w, "regra"), 0);
        QVERIFY(!cancelamento->isEnabled());
        escolher(combo(w, "regra"), 1);
        QVERIFY(cancelamento->isEnabled());

        cancelamento->setValue(1);
        QCOMPARE(cancelamento->suffix(), QStringLiteral(" hora de antecedência"));
        QVERIFY(cancelamento->toolTip().contains(QStringLiteral("pelo menos 1 horas")));
        cancelamento->setValue(36);
        // The hours appear in three places that must change together: the suffix of the number,
        // its tooltip and the tooltip of the rule.
        QCOMPARE(cancelamento->suffix(), QStringLiteral(" horas de antecedência"));
        QVERIFY(combo(w, "regra")->toolTip().contains(QStringLiteral("pelo menos 36 horas")));
        numero(w, "bloqueio")->setValue(1);
        QCOMPARE(numero(w, "bloqueio")->suffix(), QStringLiteral(" minuto sem uso"));
    }

    // The settings reach their owners, and a saved form loads back the same.
    void configuracoesIdaEVolta()
    {
        QVERIFY(gravarCadastro());
        {
            // The inner block destroys the first page before the second is opened, so the values
            // compared later come from the database and not from widgets still alive.
            auto p = abrir();
            QWidget* w = p.get();
            botao(w, QStringLiteral("Alterar"))->click();
            caixa(w, "avisos_automaticos")->setChecked(true);
            // The values entered from this point on are deliberate changes, so that a setting
            // which is not stored, or is stored in another's place, shows up as a difference in
            // the second page.
            escolher(combo(w, "vencimento"), 1);
            caixa(w, "aviso_mes")->setChecked(true);
            numero(w, "atraso_dias")->setValue(5);
            numero(w, "repetir_atraso")->setValue(0);
            numero(w, "confirmacao_horas")->setValue(60);
            escolher(combo(w, "regra"), 1);
            numero(w, "cancelamento_horas")->setValue(30);
            caixa(w, "lembrete")->setChecked(true);
            numero(w, "lembrete_horas")->setValue(12);
            caixa(w, "aviso_profissional")->setChecked(true);
            escolher(combo(w, "canal"), QStringLiteral("whatsapp"));
            numero(w, "bloqueio")->setValue(25);
            escolher(combo(w, "formato_nome"), 0);
            botao(w, QStringLiteral("Salvar"))->click();
            QCOMPARE(caixas(), QStringList { QStringLiteral("Sucesso | Dados salvos com sucesso!") });
        }
        // One save spreads the form over several tables. These checks read the tables directly,
        // because a page that wrote and read the same wrong place would still agree with itself.
        QCOMPARE(
            BancoTeste::valor(QStringLiteral("SELECT cancelamento_horas FROM cfg_confirmacao")).toInt(), 30);
        // The choice with data 0 is stored as the word "completo". The second page has to
        // translate it back, which the last check on formato_nome confirms.
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT formato_nome FROM agenda_celular_cfg")).toString(),
            QStringLiteral("completo"));
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT canal FROM cfg_aviso_profissional")).toString(),
            QStringLiteral("whatsapp"));
        QCOMPARE(coluna("periodo_inatividade_bloqueio").toInt(), 25);
        // The running lock takes the new period at the save itself, so it applies without a
        // restart. The column and the lock object must both say 25.
        QCOMPARE(DolvekAcesso::BloqueioInatividade::instancia()->minutos(), 25);

        // This page is opened only for reading, and it is used again below to save once more
        // without the rule.
        auto p = abrir();
        QWidget* w = p.get();
        QVERIFY(caixa(w, "avisos_automaticos")->isChecked());
        QCOMPARE(combo(w, "vencimento")->currentData().toInt(), 1);
        QVERIFY(caixa(w, "aviso_mes")->isChecked());
        QCOMPARE(numero(w, "atraso_dias")->value(), 5);
        QCOMPARE(numero(w, "repetir_atraso")->value(), 0);
        QCOMPARE(numero(w, "confirmacao_horas")->value(), 60);
        QCOMPARE(combo(w, "regra")->currentData().toInt(), 1);
        QCOMPARE(numero(w, "cancelamento_horas")->value(), 30);
        QCOMPARE(numero(w, "lembrete_horas")->value(), 12);
        QCOMPARE(combo(w, "canal")->currentData().toString(), QStringLiteral("whatsapp"));
        QCOMPARE(numero(w, "bloqueio")->value(), 25);
        QCOMPARE(combo(w, "formato_nome")->currentData().toInt(), 0);

        // Without the rule the hours stored are 0, and the page offers 24.
        botao(w, QStringLiteral("Alterar"))->click();
        escolher(combo(w, "regra"), 0);
        botao(w, QStringLiteral("Salvar"))->click();
        // The 30 hours saved before are overwritten with 0. In the table, 0 hours is therefore the
        // way "no rule" is expressed.
        QCOMPARE(
            BancoTeste::valor(QStringLiteral("SELECT cancelamento_horas FROM cfg_confirmacao")).toInt(), 0);
        Caixa::limpar();
        // The old page is destroyed before the new one is built. Assigning straight from abrir()
        // would have two pages alive at the same time.
        p.reset();
        p = abrir();
        // The 0 must be read as rule 0 and must not land in the hours field, where the page
        // proposes its default of 24 instead.
        QCOMPARE(combo(p.get(), "regra")->currentData().toInt(), 0);
        QCOMPARE(numero(p.get(), "cancelamento_horas")->value(), 24);
    }

    // A refused write of the row itself: the error box, everything rolled
    // back, the page still in edit mode with what was typed.
    void linhaRecusada_data()
    {
        // "existente" chooses between the insert of a first save and the update of a stored row,
        // which differ in what must be left behind after the failure.
        QTest::addColumn<bool>("existente");
        QTest::addColumn<QString>("gatilho");
        QTest::newRow("first insert") << false << QStringLiteral("BEFORE INSERT ON meu_cadastro");
        // An UPDATE OF trigger fires only for statements that set the named column, so this row
        // and the next one make the writes of two different columns fail.
        QTest::newRow("profession") << true << QStringLiteral("BEFORE UPDATE OF profissao ON meu_cadastro");
        QTest::newRow("lock period") << true
                                     << QStringLiteral(
                                            "BEFORE UPDATE OF periodo_inatividade_bloqueio ON meu_cadastro");
    }
    void linhaRecusada()
    {
        QFETCH(bool, existente);
        QFETCH(QString, gatilho);
        if (existente)
            QVERIFY(gravarCadastro());
        // The trigger makes SQLite abort the write with the text "disco cheio", which the page
        // must pass on. It is a real database error, so the page's own rollback is what gets
        // tested.
        QVERIFY(BancoTeste::executar(
            QStringLiteral("CREATE TRIGGER falha %1 BEGIN SELECT RAISE(ABORT, 'disco cheio'); END")
                .arg(gatilho)));
        auto p = abrir();
        QWidget* w = p.get();
        // Without a stored row the page is already in edit mode and "Alterar" is disabled, so it
        // is pressed only for an existing registration.
        if (existente)
            botao(w, QStringLiteral("Alterar"))->click();
        linha(w, "nome")->setText(QStringLiteral("Nome novo"));
        linha(w, "registro")->setText(QStringLiteral("061234"));
        linha(w, "email")->setText(QStringLiteral("novo@exemplo.com"));
        botao(w, QStringLiteral("Salvar"))->click();
        const QStringList mostradas = caixas();
        QCOMPARE(mostradas.size(), 1);
        QVERIFY2(mostradas.first().startsWith(QStringLiteral("Erro | Erro ao salvar:\n")),
            qPrintable(mostradas.first()));
        QVERIFY(mostradas.first().contains(QStringLiteral("disco cheio")));
        QVERIFY(!linha(w, "nome")->isReadOnly());
        QCOMPARE(linha(w, "nome")->text(), QStringLiteral("Nome novo"));
        // A first save that failed must not leave a generated ID on the screen, since the user
        // could copy one that was never stored.
        QCOMPARE(linha(w, "id_sistema")->text(), existente ? kId : QString());
        QCOMPARE(coluna("nome").toString(), existente ? QStringLiteral("Lúcia Ramos") : QString());
        // No row reads as 0 as well, so this check serves both the insert and the updates.
        QCOMPARE(coluna("cadastro_servidor_pendente").toInt(), 0);

        // Once the fault is gone the same page saves: as an insert when there
        // was no row, so its id was not taken from the failed attempt.
        QVERIFY(BancoTeste::executar(QStringLiteral("DROP TRIGGER falha")));
        // "Alterar" is not pressed again: the failed save left the page in edit mode with the
        // typed name, and the second attempt uses exactly that.
        botao(w, QStringLiteral("Salvar"))->click();
        QCOMPARE(caixas(), QStringList { QStringLiteral("Sucesso | Dados salvos com sucesso!") });
        QCOMPARE(coluna("nome").toString(), QStringLiteral("Nome novo"));
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT COUNT(*) FROM meu_cadastro")).toInt(), 1);
    }

    // Each owner's refused write is named in the final box instead of the
    // plain success.
    void donoRecusa_data()
    {
        // "tabela" is the table whose writes are made to fail, and "nomeado" the words by which
        // the final box must tell the user what was not saved.
        QTest::addColumn<QString>("tabela");
        QTest::addColumn<QString>("nomeado");
        QTest::newRow("cancellation rule") << "cfg_confirmacao"
                                           << "o prazo para desmarcar";
        QTest::newRow("messages") << "cfg_lembretes"
                                  << "as mensagens antes da consulta";
        QTest::newRow("payment") << "cfg_pagamento"
                                 << "as regras de pagamento";
        QTest::newRow("phone names") << "agenda_celular_cfg"
                                     << "o nome dos pacientes no celular";
        QTest::newRow("your notice") << "cfg_aviso_profissional"
                                     << "o aviso de desmarcação para você";
    }
    void donoRecusa()
    {
        QFETCH(QString, tabela);
        QFETCH(QString, nomeado);
        QVERIFY(gravarCadastro());
        // Both kinds of write are blocked, so the test does not depend on whether a table already
        // holds its row. For the first data row the names become falha_INSERT and falha_UPDATE on
        // cfg_confirmacao.
        for (const char* quando : { "INSERT", "UPDATE" })
            QVERIFY(
                BancoTeste::executar(QStringLiteral("CREATE TRIGGER falha_%1 BEFORE %1 ON %2 BEGIN SELECT "
                                                    "RAISE(ABORT, 'disco cheio'); END")
                                         .arg(QLatin1String(quando), tabela)));
        auto p = abrir();
        botao(p.get(), QStringLiteral("Alterar"))->click();
        escolher(combo(p.get(), "formato_nome"), 2); // a change, so the name format is written
        botao(p.get(), QStringLiteral("Salvar"))->click();
        const QList<Caixa::Registro> mostradas = Caixa::mostradas();
        QCOMPARE(mostradas.size(), 1);
        // This outcome lies between success and failure: the registration is stored and the page
        // returns to view mode, but a warning names the refused part and the word "sucesso" must
        // not appear.
        QCOMPARE(mostradas.first().icone, QMessageBox::Warning);
        QCOMPARE(mostradas.first().titulo, QStringLiteral("Dados salvos"));
        QVERIFY2(mostradas.first().texto.contains(nomeado), qPrintable(mostradas.first().texto));
        QVERIFY(!mostradas.first().texto.contains(QStringLiteral("sucesso")));
        QVERIFY(linha(p.get(), "nome")->isReadOnly()); // the row itself was saved
    }

    // Text beyond a field's limit is cut by the field; quotes and emoji come
    // back as typed.
    // The notice test opens over the page with the mobile and e-mail typed
    // there, saved or not.
    void testeDosAvisos()
    {
        QVERIFY(gravarCadastro());
        auto p = abrir();
        QWidget* w = p.get();
        QPushButton* testar = botao(w, QStringLiteral("Testar Envio dos Avisos"));
        QVERIFY(testar->isEnabled());
        botao(w, QStringLiteral("Alterar"))->click();
        // Changed on the page and not saved, so the number seen in the window tells whether it was
        // taken from the field or from the stored row.
        linha(w, "celular")->setText(QStringLiteral("(21) 97777-6666"));
        QStringList vistos;
        // The handler runs while the click is still waiting for the modal window. It records the
        // title, then "1" if the page is the window's parent, then the texts that look like an
        // address or a phone number.
        aoAbrirModal([&vistos, w](QWidget* modal) {
            vistos << modal->windowTitle() << QString::number(modal->parentWidget() == w);
            for (QLineEdit* e : modal->findChildren<QLineEdit*>())
                if (e->text().contains(QLatin1Char('@')) || e->text().startsWith(QLatin1Char('(')))
                    vistos << e->text();
            // Rejecting the dialog ends its modal loop. Without this the click below would not
            // return.
            static_cast<QDialog*>(modal)->reject();
        });
        testar->click();
        // The mobile is the one just typed, not the stored (11) number, while the untouched e-mail
        // is the stored one. The order is that of the fields as findChildren() returns them.
        QCOMPARE(vistos, QStringList({ "Teste dos avisos", "1", "(21) 97777-6666", "lucia@exemplo.com.br" }));
    }

    void textoComoDigitado()
    {
        QVERIFY(gravarCadastro());
        // Quotes and a closing bracket would end a text literal if the value were pasted into the
        // SQL, and the emoji takes two UTF-16 units, so both the statement and the encoding are
        // tried.
        const QString estranho = QStringLiteral("O'Brien \"🙂\" '); DROP TABLE x; --");
        {
            auto p = abrir();
            QWidget* w = p.get();
            botao(w, QStringLiteral("Alterar"))->click();
            // The text has 33 UTF-16 units, emoji counted as two, followed by 80 letters. The
            // field keeps 64 of these 113, which leaves 31 letters n.
            linha(w, "nome")->setText(estranho + QString(80, QLatin1Char('n')));
            linha(w, "complemento")->setText(estranho);
            linha(w, "cidade")->setText(QString(50, QLatin1Char('c')));
            botao(w, QStringLiteral("Salvar"))->click();
            QCOMPARE(caixas().size(), 1);
        }
        auto p = abrir();
        QCOMPARE(linha(p.get(), "nome")->text(), (estranho + QString(80, QLatin1Char('n'))).left(64));
        QCOMPARE(linha(p.get(), "complemento")->text(), estranho);
        // The city field stops at 40 characters, so ten of the fifty typed are dropped before the
        // save and not by the database.
        QCOMPARE(linha(p.get(), "cidade")->text(), QString(40, QLatin1Char('c')));
    }

    // Logo files of every kind; before the first save nothing can be kept.
    void logotipo_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QByteArray>("tipo"); // how the test makes it
        QTest::addColumn<QString>("prefixo"); // of the stored URI; empty: refused
        QTest::newRow("PNG with alpha") << "alfa.png" << QByteArray("alfa") << "data:image/png;base64,";
        QTest::newRow("JPEG") << "foto.jpg" << QByteArray("jpeg") << "data:image/jpeg;base64,";
        // For the large picture only "data:image/" is expected, leaving open which format the page
        // stores after dealing with its size.
        QTest::newRow("huge") << "grande.png" << QByteArray("grande") << "data:image/";
        QTest::newRow("corrupt") << "quebrada.png" << QByteArray("corrompida") << "";
        QTest::newRow("empty") << "vazia.png" << QByteArray("vazia") << "";
        QTest::newRow("not an image") << "texto.jpg" << QByteArray("texto") << "";
    }
    void logotipo()
    {
        QFETCH(QString, nome);
        QFETCH(QByteArray, tipo);
        QFETCH(QString, prefixo);
        // The files are written into the test environment's own folder, with the extension of the
        // row: QImage::save() picks the format from it.
        const QString caminho = AmbienteTeste::raiz() + QLatin1Char('/') + nome;
        QImage imagem;
        if (tipo == "alfa") {
            imagem = QImage(120, 60, QImage::Format_ARGB32);
            imagem.fill(Qt::transparent);
            // The painter is a temporary that ends with this statement. It has to be finished
            // before the image is saved below. The half-transparent red gives the alpha channel
            // something to keep.
            QPainter(&imagem).fillRect(20, 10, 60, 30, QColor(200, 0, 0, 128));
        } else if (tipo == "jpeg" || tipo == "grande") {
            imagem = QImage(tipo == "grande" ? QSize(6000, 3000) : QSize(300, 100), QImage::Format_RGB32);
            imagem.fill(Qt::white);
            QPainter(&imagem).fillRect(10, 10, 200, 50, Qt::blue);
        }
        // A null image marks the kinds that are not pictures: "corrompida", "vazia" and "texto".
        // These files are written by hand, and "vazia" is just opened and closed, which leaves
        // zero bytes.
        if (!imagem.isNull()) {
            QVERIFY(imagem.save(caminho));
        } else {
            QFile f(caminho);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The file opens with a genuine PNG signature and goes on with filler, so it is
            // recognised as a PNG and fails only when it is decoded.
            if (tipo == "corrompida")
                f.write(QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(200, '\x13'));
            else if (tipo == "texto")
                f.write("isto não é uma imagem");
        }

        // No registration yet: the file may be fine, but nothing is kept.
        {
            auto p = abrir();
            // Queues the path as the answer to the file question, so no file window opens. It has
            // to come before the click.
            Caixa::responder(caminho);
            botao(p.get(), QStringLiteral("Escolher imagem..."))->click();
            const QList<Caixa::Registro> m = Caixa::mostradas();
            QCOMPARE(m.size(), 1);
            QCOMPARE(m.first().titulo, QStringLiteral("Logotipo"));
            // A good file fails for want of a registration, and the box says so. For a broken file
            // the reason may be the file itself, so only the single box and its title are checked.
            if (!prefixo.isEmpty())
                QCOMPARE(m.first().texto,
                    QStringLiteral(
                        "Não foi possível guardar a imagem (salve o Meu Cadastro uma vez antes)."));
        }

        // From this point the same file is chosen again with a row to keep it in, so any
        // difference from the first attempt is due to the registration.
        QVERIFY(gravarCadastro());
        auto p = abrir();
        botao(p.get(), QStringLiteral("Alterar"))->click();
        Caixa::responder(caminho);
        botao(p.get(), QStringLiteral("Escolher imagem..."))->click();
        const QList<Caixa::Registro> m = Caixa::mostradas();
        const QString guardado = coluna("logotipo").toString();
        auto* previa = p->findChild<QLabel*>(QStringLiteral("logotipo"));
        if (prefixo.isEmpty()) {
            QString erro;
            // Opens the file directly to obtain the expected reason, so the box is compared with
            // the real message and not with a copy of it.
            QVERIFY(ModelosDocumento::abrirImagem(caminho, &erro).isNull());
            QCOMPARE(m.size(), 1);
            QCOMPARE(m.first().titulo, QStringLiteral("Logotipo"));
            QCOMPARE(m.first().texto, erro);
            QCOMPARE(guardado, QString());
            QCOMPARE(previa->text(), QStringLiteral("sem logotipo"));
            return;
        }
        // The message is itself guarded, as first() must not be called on an empty list and the
        // macro may evaluate the message even when the check passes.
        QVERIFY2(m.isEmpty(), m.isEmpty() ? "" : qPrintable(m.first().texto));
        QVERIFY2(guardado.startsWith(prefixo), qPrintable(guardado.left(40)));
        QVERIFY(!previa->pixmap().isNull());
        // The preview must fit its box of 182 by 72 pixels, also for the picture of 6000 by 3000.
        QVERIFY(previa->pixmap().width() <= 182 && previa->pixmap().height() <= 72);
        QVERIFY(botao(p.get(), QStringLiteral("Tirar"))->isEnabled());

        // "Tirar" asks first; No keeps it.
        Caixa::responder(QMessageBox::No);
        botao(p.get(), QStringLiteral("Tirar"))->click();
        // After No the stored text must be identical, not merely present.
        QCOMPARE(coluna("logotipo").toString(), guardado);
        Caixa::responder(QMessageBox::Yes);
        botao(p.get(), QStringLiteral("Tirar"))->click();
        const QList<Caixa::Registro> perguntas = Caixa::mostradas();
        // The record was last read after the logo was chosen, so it now holds both questions, the
        // one answered No and the one answered Yes.
        QCOMPARE(perguntas.size(), 2);
        QVERIFY(perguntas.first().texto.startsWith(QStringLiteral("Tirar o logotipo?\n")));
        // Choosing and removing the logo write to the database at once, outside the form's own
        // save. "Fechar" without saving does not bring a removed logo back.
        QCOMPARE(coluna("logotipo").toString(), QString());
        QCOMPARE(previa->text(), QStringLiteral("sem logotipo"));
        QVERIFY(!botao(p.get(), QStringLiteral("Tirar"))->isEnabled());
        QVERIFY(coluna("nome").toString() == QStringLiteral("Lúcia Ramos")); // "Salvar" was never pressed
    }

    // Leaving a changed form asks first; an unchanged one leaves at once.
    void sair()
    {
        QVERIFY(gravarCadastro());
        auto p = abrir();
        // "Fechar" asks to be closed through this signal. Nothing is connected to it in the test,
        // so the page stays open, can be used again, and the spy adds up the requests.
        QSignalSpy fechar(p.get(), &MeuCadastro::solicitarFechar);
        botao(p.get(), QStringLiteral("Alterar"))->click();
        botao(p.get(), QStringLiteral("Fechar"))->click();
        // Being in edit mode is not a change: with nothing altered the page leaves without a
        // question.
        QCOMPARE(fechar.count(), 1);
        QVERIFY(Caixa::mostradas().isEmpty());

        linha(p.get(), "bairro")->setText(QStringLiteral("Centro"));
        Caixa::responder(QMessageBox::No);
        botao(p.get(), QStringLiteral("Fechar"))->click();
        // The count stays at 1 because No cancels the leaving. The typed text remains, so the next
        // press asks the same question again.
        QCOMPARE(fechar.count(), 1);
        QCOMPARE(caixas(), QStringList { QStringLiteral("Meu Cadastro | Descartar as alterações?") });
        Caixa::responder(QMessageBox::Yes);
        botao(p.get(), QStringLiteral("Fechar"))->click();
        QCOMPARE(fechar.count(), 2);
    }

    // Invoice settings typed and not saved count when the page is left;
    // the invoice form's own silent fills and edits do not change the page.
    void sairComNotaFiscalAlterada()
    {
        QVERIFY(gravarCadastro());
        auto p = abrir();
        QSignalSpy fechar(p.get(), &MeuCadastro::solicitarFechar);
        auto* abas = p->findChild<QTabWidget*>();
        // Position 4 is the invoice tab; abasEmbutidas() fixes the order of the tabs that this
        // number relies on.
        QWidget* nota = abas->widget(4);
        QVERIFY(abas->isTabEnabled(4));
        abas->setCurrentIndex(4);
        // The invoice form has an "Alterar" of its own. It is searched for inside the tab, since
        // the botao() helper for the page skips buttons of embedded dialogs.
        Telas::botao(nota, QStringLiteral("Alterar"))->click();
        nota->findChild<QLineEdit*>(QStringLiteral("inscricao"))->setText(QStringLiteral("123"));
        abas->setCurrentIndex(0);
        Caixa::responder(QMessageBox::No);
        botao(p.get(), QStringLiteral("Fechar"))->click();
        // The question came although no field of the page itself was touched: the page has to ask
        // the embedded form for its unsaved state.
        QCOMPARE(fechar.count(), 0);
        QCOMPARE(caixas(), QStringList { QStringLiteral("Meu Cadastro | Descartar as alterações?") });
        abas->setCurrentIndex(4);
        // Cancelling in the invoice form drops the typed value, so the form counts as unchanged
        // and the page may leave without asking.
        Telas::botao(nota, QStringLiteral("Cancelar"))->click();
        abas->setCurrentIndex(0);
        botao(p.get(), QStringLiteral("Fechar"))->click();
        QCOMPARE(fechar.count(), 1);
        QVERIFY(Caixa::mostradas().isEmpty());
    }

    // The two tabs of other forms hide the save row while they are current.
    void abasEmbutidas()
    {
        auto p = abrir();
        auto* abas = p->findChild<QTabWidget*>();
        QStringList nomes;
        for (int i = 0; i < abas->count(); ++i)
            nomes << abas->tabText(i);
        // Other tests address tabs by number, 2 for the notices and 4 for the invoice, so moving a
        // tab means changing them too.
        QCOMPARE(nomes,
            QStringList({ "Dados", "Endereço", "Avisos aos pacientes", "Contas de recebimento", "Nota fiscal",
                "Sistema" }));
        QPushButton* salvar = botao(p.get(), QStringLiteral("Salvar"));
        // The account is added behind the page's back, after it was opened. Finding it in the list
        // later proves that the list is read again when its tab is shown.
        QVERIFY(BancoTeste::executar(QStringLiteral(
            "INSERT INTO contas_recebimento (nome, tipo, ativo, padrao) VALUES ('Conta nova', 'caixa', 1, 0)")));
        // Tabs 3 and 4 save through their own forms, so the page's "Salvar" would mislead there.
        // Tab 5 in between shows that the button comes back each time.
        for (int i : { 3, 4 }) {
            abas->setCurrentIndex(i);
            QVERIFY(!salvar->isVisible());
            abas->setCurrentIndex(5);
            QVERIFY(salvar->isVisible());
        }
        // The accounts tab holds the accounts list, read again each time it becomes current.
        abas->setCurrentIndex(3);
        auto* tabela = abas->widget(3)->findChild<QTableWidget*>();
        QVERIFY(tabela);
        QVERIFY(!tabela->findItems(QStringLiteral("Conta nova"), Qt::MatchExactly).isEmpty());
        // Escape would close a dialog standing on its own. Embedded in a tab, the list must stay
        // visible, or the user would be left with an empty tab.
        QTest::keyClick(tabela, Qt::Key_Escape);
        QVERIFY(tabela->isVisible());
        // Nothing typed on this page: leaving it asks nothing.
        botao(p.get(), QStringLiteral("Fechar"))->click();
        QVERIFY(Caixa::mostradas().isEmpty());
    }
};

// As the class is defined in a .cpp file, its moc file is included below, after the full
// definition.
ORVELA_TESTE_MAIN(TesteMeuCadastro)
#include "tst_meucadastro.moc"
