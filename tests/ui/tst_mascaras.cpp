/*
 * Drives the Fmt helpers for line edits through real widgets and checks what the user would see:
 * text, cursor, border, focus and warning boxes. Three kinds of helper are told apart by when they
 * act: masks rewrite the text on each change, markers colour the border when called, and warnings
 * run when the field loses focus. Most slots are tables whose rows carry the helper itself as a
 * value, so one body serves many formats. Boxes are not answered by hand but read back from the
 * record in Caixa, which is emptied before each row. Tests that depend on focus use a shown window
 * and wait until it is active.
 */
#include "support/AmbienteTeste.h"
#include "support/Digitar.h"

#include "ui/Caixa.h"
#include "ui/Fmt.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QVBoxLayout>

#include <functional>

using Mascara = std::function<void(QLineEdit*)>;
using Funcao = void (*)(QLineEdit*);
// QTest keeps column values by meta-type, so both callable types are registered before addColumn
// and QFETCH use them.
Q_DECLARE_METATYPE(Mascara)
Q_DECLARE_METATYPE(Funcao)

namespace {

// Compared as a whole string with the field's style sheet, so it has to match what the markers set
// character for character.
const QString kVermelho = QStringLiteral("QLineEdit { border: 1px solid #E24B4A; }");

// Binds the digit limit, so that masks with a second argument fit the same column as those taking
// only the field. The limit is captured by value because the returned function outlives this call.
Mascara valor(int maximo)
{
    return [maximo](QLineEdit* c) { Fmt::mascaraValor(c, maximo); };
}
Mascara milhar(int maximo)
{
    return [maximo](QLineEdit* c) { Fmt::mascaraMilhar(c, maximo); };
}
Mascara numero(int maximo)
{
    return [maximo](QLineEdit* c) { Fmt::mascaraNumero(c, maximo); };
}

// A field wired the way the screens wire it: the mask on textChanged.
void conectar(QLineEdit& campo, const Mascara& mascara)
{
    // The field is also the context object, so the connection ends with it and the captured
    // reference cannot outlast it. The mask is copied, which lets callers pass a temporary such as
    // valor(8).
    QObject::connect(&campo, &QLineEdit::textChanged, &campo, [&campo, mascara] { mascara(&campo); });
}

// Two fields in a shown, active window, so focus really moves between them.
struct Janela {
    QWidget janela;
    // Created without a parent; adding them to the layout below hands both to the window, which
    // deletes them. They need no delete of their own.
    QLineEdit* campo = new QLineEdit;
    QLineEdit* outro = new QLineEdit;
    Janela()
    {
        auto* l = new QVBoxLayout(&janela);
        l->addWidget(campo);
        l->addWidget(outro);
        // Activation is only requested here and is granted later by the window system, so each
        // test still waits for the active window before moving focus.
        janela.show();
        janela.activateWindow();
    }
};

} // namespace

class TesteMascaras : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { Caixa::limpar(); }

    // Each row lists the text after every keystroke.
    void digitando_data()
    {
        QTest::addColumn<Mascara>("mascara");
        QTest::addColumn<QString>("teclas");
        // One entry for each key, refused keys included: a key that changes nothing repeats the
        // text before it.
        QTest::addColumn<QStringList>("passos");
        // Digits enter from the right as cents. After "0,01" a 2 gives the digits 0012, shown as
        // "0,12". The ninth digit exceeds the limit of 8 and is dropped, so the last two steps are
        // equal.
        QTest::newRow("amount, up to 8 digits") << valor(8) << "123456789"
                                                << QStringList { "0,01", "0,12", "1,23", "12,34", "123,45",
                                                       "1.234,56", "12.345,67", "123.456,78", "123.456,78" };
        QTest::newRow("amount, up to 11 digits")
            << valor(11) << "12345678901"
            << QStringList { "0,01", "0,12", "1,23", "12,34", "123,45", "1.234,56", "12.345,67", "123.456,78",
                   "1.234.567,89", "12.345.678,90", "123.456.789,01" };
        QTest::newRow("amount ignores letters")
            << valor(8) << "1a2" << QStringList { "0,01", "0,01", "0,12" };
        // Each accented letter is a single QChar, hence four steps for four keys. Both must be
        // dropped like plain letters.
        QTest::newRow("amount ignores accented letters")
            << valor(8) << QString::fromUtf8("1çã2") << QStringList { "0,01", "0,01", "0,01", "0,12" };
        QTest::newRow("thousands") << milhar(
            12) << "1234567" << QStringList { "1", "12", "123", "1.234", "12.345", "123.456", "1.234.567" };
        // This mask only groups, it does not read a number: "0012" becomes "0.012" with the zeros
        // kept. The number mask further down does the opposite.
        QTest::newRow("thousands keeps leading zeros")
            << milhar(12) << "0012" << QStringList { "0", "00", "001", "0.012" };
        QTest::newRow("thousands, up to 3 digits")
            << milhar(3) << "1234" << QStringList { "1", "12", "123", "123" };
        // The second 0 leaves "0" rather than "00", and the 7 then replaces it. A lone zero is
        // kept until another digit makes it needless.
        QTest::newRow("number drops leading zeros")
            << numero(3) << "0075" << QStringList { "0", "0", "7", "75" };
        QTest::newRow("number, up to 3 digits")
            << numero(3) << "1234" << QStringList { "1", "12", "123", "123" };
        // The hyphen moves with the length. Ten digits split 4 and 4 as "(11) 9876-5432"; the
        // eleventh shifts the split to 5 and 4, "(11) 98765-4321". A twelfth is refused.
        QTest::newRow("mobile telephone")
            << Mascara(&Fmt::mascaraTelefone) << "119876543210"
            << QStringList { "1", "11", "(11) 9", "(11) 98", "(11) 987", "(11) 9876", "(11) 9876-5",
                   "(11) 9876-54", "(11) 9876-543", "(11) 9876-5432", "(11) 98765-4321", "(11) 98765-4321" };
        // The slash comes with the third digit and at most seven digits follow it, so the tenth
        // key changes nothing.
        QTest::newRow("council registration")
            << Mascara(&Fmt::mascaraCrp) << "0612345678"
            << QStringList { "0", "06", "06/1", "06/12", "06/123", "06/1234", "06/12345", "06/123456",
                   "06/1234567", "06/1234567" };
        // Separators arrive together with the digit that follows them: "529" stays bare until the
        // 9 makes it "529.9". Deleting depends on this, since a separator left at the end can then
        // disappear.
        QTest::newRow("cpf") << Mascara(&Fmt::mascaraCpf) << "52998224725"
                             << QStringList { "5", "52", "529", "529.9", "529.98", "529.982", "529.982.2",
                                    "529.982.24", "529.982.247", "529.982.247-2", "529.982.247-25" };
        QTest::newRow("cpf ignores accented letters")
            << Mascara(&Fmt::mascaraCpf) << QString::fromUtf8("5é2") << QStringList { "5", "5", "52" };
        QTest::newRow("postal code") << Mascara(&Fmt::mascaraCep) << "013101009"
                                     << QStringList { "0", "01", "01.3", "01.31", "01.310", "01.310-1",
                                            "01.310-10", "01.310-100", "01.310-100" };
        QTest::newRow("day and month") << Mascara(&Fmt::mascaraDiaMes) << "12035"
                                       << QStringList { "1", "12/", "12/0", "12/03", "12/03" };
        // Unlike the CPF, the slash appears as soon as a pair is complete: "12" turns into "12/"
        // before the month is begun.
        QTest::newRow("date") << Mascara(&Fmt::mascaraData) << "120320245"
                              << QStringList { "1", "12/", "12/0", "12/03/", "12/03/2", "12/03/20",
                                     "12/03/202", "12/03/2024", "12/03/2024" };
    }
    void digitando()
    {
        QFETCH(Mascara, mascara);
        QFETCH(QString, teclas);
        QFETCH(QStringList, passos);
        QLineEdit campo;
        conectar(campo, mascara);
        // Attached after the mask, and counting signals the mask might send while rewriting. A
        // rewrite that announced itself would raise the count and would also call the mask again.
        QSignalSpy mudancas(&campo, &QLineEdit::textChanged);

        QStringList vistos;
        for (const QChar c : teclas) {
            digitar(&campo, QString(c));
            vistos << campo.text();
            // The next key goes in at the cursor, so a rewrite that left it elsewhere would put
            // the following digit in the wrong place.
            QCOMPARE(campo.cursorPosition(), campo.text().size());
        }
        QCOMPARE(vistos, passos);
        // Only the keystrokes announce a change; the mask's rewrite does not.
        QCOMPARE(mudancas.count(), teclas.size());
    }

    void apagando_data()
    {
        QTest::addColumn<Mascara>("mascara");
        QTest::addColumn<QString>("teclas");
        QTest::addColumn<bool>("tudo");
        QTest::addColumn<QString>("esperado");
        // Backspace turns "1,23" into "1,2", whose digits 12 are then read as cents: "0,12".
        QTest::newRow("amount, last character") << valor(8) << "123" << false << "0,12";
        // An emptied amount shows zero, whereas the date and the number below become blank.
        QTest::newRow("amount, whole text") << valor(8) << "123" << true << "0,00";
        // Backspace removes the slash from "12/", the mask sees two digits and adds it again, so
        // the text ends as it began.
        QTest::newRow("date, the slash comes back") << Mascara(&Fmt::mascaraData) << "12" << false << "12/";
        QTest::newRow("date, whole text") << Mascara(&Fmt::mascaraData) << "1203" << true << "";
        // "529.9" loses its 9 and becomes "529."; with only three digits there is no call for a
        // point, so it goes too.
        QTest::newRow("cpf, separator not rewritten")
            << Mascara(&Fmt::mascaraCpf) << "5299" << false << "529";
        QTest::newRow("number, whole text") << numero(3) << "12" << true << "";
    }
    void apagando()
    {
        QFETCH(Mascara, mascara);
        QFETCH(QString, teclas);
        QFETCH(bool, tudo);
        QFETCH(QString, esperado);
        QLineEdit campo;
        conectar(campo, mascara);
        digitar(&campo, teclas);
        // Without the selection, Backspace takes only the character before the cursor, which
        // typing has left at the end.
        if (tudo)
            campo.selectAll();
        QTest::keyClick(&campo, Qt::Key_Backspace);
        QCOMPARE(campo.text(), esperado);
    }

    // What a paste or a program's setText puts in the field.
    void textoPosto_data()
    {
        QTest::addColumn<Mascara>("mascara");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("amount with comma") << valor(8) << "150,00"
                                           << "150,00";
        // A point is dropped like any other separator. The digits 15000 remain and come out as
        // "150,00", the same as with a comma.
        QTest::newRow("amount with point") << valor(8) << "150.00"
                                           << "150,00";
        // Code that sets an amount must include its cents, because the last two digits are always
        // taken as such.
        QTest::newRow("whole amount is cents") << valor(8) << "150"
                                               << "1,50";
        // The limit of 12 lets all the digits through, but with more than 11 the text is left as
        // plain digits, with no points or comma.
        QTest::newRow("amount above 11 digits") << valor(12) << "123456789012"
                                                << "123456789012";
        // Zeros alone shrink to one zero, not to an empty field.
        QTest::newRow("number 000") << numero(3) << "000"
                                    << "0";
        QTest::newRow("telephone ten digits") << Mascara(&Fmt::mascaraTelefone) << "1198765432"
                                              << "(11) 9876-5432";
        QTest::newRow("telephone with text") << Mascara(&Fmt::mascaraTelefone) << "tel: 11 98765 4321"
                                             << "(11) 98765-4321";
        // Of the 15 digits the first 11 are kept and the rest are cut from the end.
        QTest::newRow("cpf too long") << Mascara(&Fmt::mascaraCpf) << "529982247251234"
                                      << "529.982.247-25";
    }
    void textoPosto()
    {
        QFETCH(Mascara, mascara);
        QFETCH(QString, texto);
        QFETCH(QString, esperado);
        QLineEdit campo;
        conectar(campo, mascara);
        campo.setText(texto);
        QCOMPARE(campo.text(), esperado);
        QCOMPARE(campo.cursorPosition(), esperado.size());
    }

    // The 4 typed before "1,23" gives the digits 4123, so it lands where it was typed. The cursor
    // does not stay beside it but goes to position 5, the end of "41,23".
    void digitarNoMeioLevaAoFim()
    {
        QLineEdit campo;
        conectar(campo, valor(8));
        digitar(&campo, QStringLiteral("123"));
        campo.setCursorPosition(0);
        digitar(&campo, QStringLiteral("4"));
        QCOMPARE(campo.text(), QStringLiteral("41,23"));
        QCOMPARE(campo.cursorPosition(), 5);
    }

    // A mask blocks the field's signals while it rewrites. It must then put back the state it
    // found, not simply unblock, or a caller filling a form under its own block would lose it
    // halfway.
    void mascaraRespeitaBloqueioAnterior()
    {
        QLineEdit campo;
        campo.blockSignals(true);
        campo.setText(QStringLiteral("123"));
        Fmt::mascaraValor(&campo, 8);
        QVERIFY(campo.signalsBlocked());
        campo.blockSignals(false);
        Fmt::mascaraValor(&campo, 8);
        QVERIFY(!campo.signalsBlocked());
    }

    void marcacao_data()
    {
        QTest::addColumn<Funcao>("marcar");
        QTest::addColumn<QString>("mascaraEntrada");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("vermelho");
        QTest::newRow("date valid") << &Fmt::marcarDataInvalida << ""
                                    << "29/02/2024" << false;
        QTest::newRow("date invalid") << &Fmt::marcarDataInvalida << ""
                                      << "29/02/2023" << true;
        QTest::newRow("date empty") << &Fmt::marcarDataInvalida << ""
                                    << "" << false;
        // A date shorter than its full length counts as still being typed and is left unmarked.
        QTest::newRow("date being typed") << &Fmt::marcarDataInvalida << ""
                                          << "12/0" << false;
        // This text has the full ten characters, so length alone would call it complete; the
        // underscores are what show it is unfinished.
        QTest::newRow("date underscore") << &Fmt::marcarDataInvalida << ""
                                         << "12/0_/____" << false;
        QTest::newRow("date being typed in a mask") << &Fmt::marcarDataInvalida << "00/00/0000;_"
                                                    << "120" << false;
        // All slots are filled, which ends the waiting, and 31 February does not exist.
        QTest::newRow("date complete in a mask") << &Fmt::marcarDataInvalida << "00/00/0000;_"
                                                 << "31022024" << true;
        QTest::newRow("cpf valid") << &Fmt::marcarCpfInvalido << ""
                                   << "529.982.247-25" << false;
        QTest::newRow("cpf invalid") << &Fmt::marcarCpfInvalido << ""
                                     << "529.982.247-24" << true;
        // A short CPF in a plain field is marked at once, unlike a short date or CNPJ. Only an
        // input mask with open slots, as two rows below, holds the mark back.
        QTest::newRow("cpf short") << &Fmt::marcarCpfInvalido << ""
                                   << "529.982" << true;
        // Separators without a digit count as an empty field, so there is nothing to mark.
        QTest::newRow("cpf no digits") << &Fmt::marcarCpfInvalido << ""
                                       << "..-" << false;
        QTest::newRow("cpf being typed in a mask") << &Fmt::marcarCpfInvalido << "000.000.000-00;_"
                                                   << "5299" << false;
        QTest::newRow("cnpj short") << &Fmt::marcarCnpjInvalido << ""
                                    << "11.222.333/0001-8" << false;
        QTest::newRow("cnpj valid") << &Fmt::marcarCnpjInvalido << ""
                                    << "12.ABC.345/01DE-35" << false;
        QTest::newRow("cnpj invalid") << &Fmt::marcarCnpjInvalido << ""
                                      << "11.222.333/0001-82" << true;
        // One character too many is marked, while one too few, in the first CNPJ row, is taken as
        // typing in progress.
        QTest::newRow("cnpj too long") << &Fmt::marcarCnpjInvalido << ""
                                       << "11.222.333/0001-811" << true;
        // A single digit after the slash is enough, since the number has no fixed length to wait
        // for.
        QTest::newRow("crp region only") << &Fmt::marcarCrpInvalido << ""
                                         << "06/1" << false;
        QTest::newRow("crp region 25") << &Fmt::marcarCrpInvalido << ""
                                       << "25/1234" << true;
        QTest::newRow("crp no region") << &Fmt::marcarCrpInvalido << ""
                                       << "/1234" << true;
        QTest::newRow("crp letters") << &Fmt::marcarCrpInvalido << ""
                                     << "ab/1234" << true;
        // With no slash yet the region cannot be told from the number, so the text is left
        // unmarked.
        QTest::newRow("crp no slash") << &Fmt::marcarCrpInvalido << ""
                                      << "061234" << false;
    }
    void marcacao()
    {
        QFETCH(Funcao, marcar);
        QFETCH(QString, mascaraEntrada);
        QFETCH(QString, texto);
        QFETCH(bool, vermelho);
        QLineEdit campo;
        campo.setInputMask(mascaraEntrada);
        // The field starts in the opposite state to the one expected, so a marker that does
        // nothing fails in both directions.
        campo.setStyleSheet(vermelho ? QString() : kVermelho);
        campo.setText(texto);
        marcar(&campo);
        // Unmarking leaves an empty style sheet, so a field using these markers cannot keep other
        // rules in its own sheet.
        QCOMPARE(campo.styleSheet(), vermelho ? kVermelho : QString());
    }

    void avisoAoSair_data()
    {
        QTest::addColumn<Funcao>("conectarAviso");
        QTest::addColumn<QString>("mascaraEntrada");
        QTest::addColumn<QString>("teclas");
        QTest::addColumn<QString>("aviso");
        QTest::newRow("cpf ten digits") << &Fmt::conectarAvisoCpfInvalido << ""
                                        << "123.456.789-0"
                                        << "CPF Inválido !";
        QTest::newRow("cpf valid") << &Fmt::conectarAvisoCpfInvalido << ""
                                   << "529.982.247-25"
                                   << "";
        QTest::newRow("cpf empty") << &Fmt::conectarAvisoCpfInvalido << ""
                                   << ""
                                   << "";
        QTest::newRow("cpf incomplete mask") << &Fmt::conectarAvisoCpfInvalido << "000.000.000-00;_"
                                             << "5299"
                                             << "CPF Inválido !";
        QTest::newRow("cpf empty mask") << &Fmt::conectarAvisoCpfInvalido << "000.000.000-00;_"
                                        << ""
                                        << "";
        // The same short CNPJ that the live marker tolerates is refused here: once the field is
        // left, unfinished means wrong.
        QTest::newRow("cnpj short") << &Fmt::conectarAvisoCnpjInvalido << ""
                                    << "11.222.333/0001-8"
                                    << "CNPJ Inválido !";
        // Lower-case letters pass the check, so a plain field does not have to turn them into
        // capitals first.
        QTest::newRow("cnpj alphanumeric") << &Fmt::conectarAvisoCnpjInvalido << ""
                                           << "12.abc.345/01de-35"
                                           << "";
        QTest::newRow("cnpj separators only") << &Fmt::conectarAvisoCnpjInvalido << ""
                                              << "../-"
                                              << "";
        QTest::newRow("crp region 25") << &Fmt::conectarAvisoCrpInvalido << ""
                                       << "25/1234"
                                       << "CRP Inválido !";
        QTest::newRow("crp valid") << &Fmt::conectarAvisoCrpInvalido << ""
                                   << "06/123456"
                                   << "";
        // Blanks alone are treated as empty, and an empty field may be left without a warning.
        QTest::newRow("crp blank") << &Fmt::conectarAvisoCrpInvalido << ""
                                   << "   "
                                   << "";
        QTest::newRow("date 31/02") << &Fmt::conectarAvisoDataInvalida << ""
                                    << "31/02/2024"
                                    << "Data Inválida !";
        QTest::newRow("date valid") << &Fmt::conectarAvisoDataInvalida << ""
                                    << "29/02/2024"
                                    << "";
        QTest::newRow("date incomplete mask") << &Fmt::conectarAvisoDataInvalida << "00/00/0000;_"
                                              << "1203"
                                              << "Data Inválida !";
        QTest::newRow("date empty mask") << &Fmt::conectarAvisoDataInvalida << "00/00/0000;_"
                                         << ""
                                         << "";
    }
    void avisoAoSair()
    {
        QFETCH(Funcao, conectarAviso);
        QFETCH(QString, mascaraEntrada);
        QFETCH(QString, teclas);
        QFETCH(QString, aviso);
        Janela j;
        // Focus changes reach the widgets only in an active window; without the wait the warning
        // might never be triggered.
        QVERIFY(QTest::qWaitForWindowActive(&j.janela));
        j.campo->setInputMask(mascaraEntrada);
        conectarAviso(j.campo);
        j.campo->setFocus();
        // Moves the cursor to the first slot, so under an input mask the typing fills the field
        // from its start.
        QTest::keyClick(j.campo, Qt::Key_Home);
        digitar(j.campo, teclas);
        // Set by hand after the typing, as no live marker is connected here. It shows whether
        // leaving the field clears an old mark.
        j.campo->setStyleSheet(kVermelho);

        // The check runs inside this call, as the field loses focus, so the recorded boxes can be
        // read straight after it.
        j.outro->setFocus();

        const QList<Caixa::Registro> caixas = Caixa::mostradas();
        if (aviso.isEmpty()) {
            QVERIFY(caixas.isEmpty());
            QCOMPARE(QApplication::focusWidget(), j.outro);
            QCOMPARE(j.campo->styleSheet(), QString());
            return;
        }
        QCOMPARE(caixas.size(), 1);
        QCOMPARE(caixas[0].icone, QMessageBox::Warning);
        QCOMPARE(caixas[0].titulo, aviso);
        QCOMPARE(caixas[0].texto, aviso);
        QCOMPARE(caixas[0].botoes.size(), 1);
        // The focus may come back only after the pending focus change is finished, so this
        // comparison keeps the event loop running until it does.
        QTRY_COMPARE(QApplication::focusWidget(), j.campo);
        // The whole content is selected on return, so typing replaces the wrong value without
        // deleting it first.
        QCOMPARE(j.campo->selectedText(), j.campo->displayText());
        // The red border a live check set stays while the content is wrong,
        // unless the way back finds it still incomplete.
        const bool incompleto = j.campo->displayText().contains(QLatin1Char('_'));
        QCOMPARE(j.campo->styleSheet(), incompleto ? QString() : kVermelho);
    }

    // Opening the field's own context menu takes the focus with the popup reason, though the user
    // has not left. "123" would bring a warning on a real exit, so the silence here comes from the
    // reason alone.
    void menuDoCampoNaoAvisa()
    {
        QLineEdit campo;
        Fmt::conectarAvisoCpfInvalido(&campo);
        campo.setText(QStringLiteral("123"));
        QFocusEvent saida(QEvent::FocusOut, Qt::PopupFocusReason);
        QCoreApplication::sendEvent(&campo, &saida);
        QVERIFY(Caixa::mostradas().isEmpty());
    }

    // What a field holds as stored: a masked field with no digit typed is
    // empty, not its separators; a plain field keeps what was typed.
    void textoDoCampo_data()
    {
        QTest::addColumn<QString>("mascara");
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QString>("guardado");
        QTest::newRow("CPF vazio") << "000.000.000-00;_"
                                   << ""
                                   << "";
        // QLineEdit drops the open slots but keeps the separators, so a half-filled CPF is stored
        // as "123..-" and stays recognisable as incomplete.
        QTest::newRow("CPF pela metade") << "000.000.000-00;_"
                                         << "123"
                                         << "123..-";
        QTest::newRow("CPF inteiro") << "000.000.000-00;_"
                                     << "52998224725"
                                     << "529.982.247-25";
        QTest::newRow("CNPJ vazio") << ">NN.NNN.NNN/NNNN-00;_"
                                    << ""
                                    << "";
        // The > at the start of the mask turns the letters after it into capitals, so the stored
        // text is upper case whatever was typed.
        QTest::newRow("CNPJ com letras") << ">NN.NNN.NNN/NNNN-00;_"
                                         << "12abc34501de35"
                                         << "12.ABC.345/01DE-35";
        QTest::newRow("CEP vazio") << "00000-000;_"
                                   << ""
                                   << "";
        QTest::newRow("data vazia") << "00/00/0000;_"
                                    << ""
                                    << "";
        // Without a mask the hyphen is content, not decoration: it is kept, and only the spaces
        // around it are trimmed.
        QTest::newRow("campo sem máscara") << ""
                                           << " - "
                                           << "-";
    }
    void textoDoCampo()
    {
        QFETCH(QString, mascara);
        QFETCH(QString, digitado);
        QFETCH(QString, guardado);
        QLineEdit campo;
        campo.setInputMask(mascara);
        campo.setText(digitado);
        QCOMPARE(Fmt::textoDoCampo(&campo), guardado);
        // A missing field reads as empty text, so callers need no null check of their own.
        QCOMPARE(Fmt::textoDoCampo(nullptr), QString());
    }

    // A click in the empty part of a masked field, or anywhere in an empty
    // one, puts the cursor where the next digit goes: typed digits land
    // instead of vanishing past the last slot.
    void cliqueNoCampoMascarado_data()
    {
        QTest::addColumn<QString>("mascara");
        QTest::addColumn<QString>("antes");
        QTest::addColumn<QString>("digitos");
        QTest::addColumn<QString>("mostrado");
        QTest::newRow("CPF vazio") << "000.000.000-00;_"
                                   << ""
                                   << "123"
                                   << "123.___.___-__";
        // The click must land after the 4, not where the mouse is: the 5 and 6 then complete the
        // second group.
        QTest::newRow("CPF pela metade") << "000.000.000-00;_"
                                         << "1234"
                                         << "56"
                                         << "123.456.___-__";
        QTest::newRow("CEP vazio") << "00000-000;_"
                                   << ""
                                   << "01310"
                                   << "01310-___";
        QTest::newRow("data vazia") << "00/00/0000;_"
                                    << ""
                                    << "1203"
                                    << "12/03/____";
        QTest::newRow("CNPJ vazio") << ">NN.NNN.NNN/NNNN-00;_"
                                    << ""
                                    << "12ab"
                                    << "12.AB_.___/____-__";
        QTest::newRow("código de seis números") << "999999;_"
                                                << ""
                                                << "42"
                                                << "42____";
    }
    void cliqueNoCampoMascarado()
    {
        QFETCH(QString, mascara);
        QFETCH(QString, antes);
        QFETCH(QString, digitos);
        QFETCH(QString, mostrado);
        Janela j;
        QVERIFY(QTest::qWaitForWindowActive(&j.janela));
        // A fixed width keeps the click at x = 100 inside the field, halfway along it, whatever
        // the layout would have chosen.
        j.campo->setFixedWidth(200);
        Fmt::definirMascara(j.campo, mascara);
        j.campo->setText(antes);
        // The other field holds the focus first, so the click has to bring the focus and place the
        // cursor in one go.
        j.outro->setFocus();
        QTest::mouseClick(j.campo, Qt::LeftButton, {}, QPoint(100, j.campo->height() / 2));
        QCOMPARE(QApplication::focusWidget(), j.campo);
        // No Home key is sent before typing, unlike in avisoAoSair(), since the position left by
        // the click is what is being tested.
        QTest::keyClicks(j.campo, digitos);
        QCOMPARE(j.campo->displayText(), mostrado);
    }

    // A click on a digit already typed keeps the cursor under the click, so
    // a digit in the middle can be corrected.
    void cliqueNoDigitoFicaNoLugar()
    {
        Janela j;
        QVERIFY(QTest::qWaitForWindowActive(&j.janela));
        j.campo->setFixedWidth(200);
        Fmt::definirMascara(j.campo, QStringLiteral("000.000.000-00;_"));
        j.campo->setText(QStringLiteral("123456"));
        j.outro->setFocus();
        // The first point of the field that is before the "2".
        const int meio = j.campo->height() / 2;
        // Searching for the point pixel by pixel avoids a fixed coordinate that would depend on
        // the font. The width bounds the loop if no such point is found.
        int x = 0;
        while (x < j.campo->width() && j.campo->cursorPositionAt(QPoint(x, meio)) < 1)
            ++x;
        QTest::mouseClick(j.campo, Qt::LeftButton, {}, QPoint(x, meio));
        QCOMPARE(j.campo->cursorPosition(), 1);
        // Under an input mask a key overwrites the slot at the cursor, so the 9 replaces the 2 and
        // the later digits do not move.
        QTest::keyClick(j.campo, Qt::Key_9);
        QCOMPARE(j.campo->displayText(), QStringLiteral("193.456.___-__"));

        // Shift and a click still selects, from where the cursor was.
        QTest::mouseClick(j.campo, Qt::LeftButton, Qt::ShiftModifier, QPoint(j.campo->width() - 4, meio));
        QVERIFY(j.campo->hasSelectedText());
    }

    void fabricas()
    {
        // The factory gives the field no parent, so until a layout or window adopts it the caller
        // owns it; here the smart pointer does.
        std::unique_ptr<QLineEdit> campo(Fmt::criarCampo(10));
        QCOMPARE(campo->parent(), nullptr);
        QCOMPARE(campo->maxLength(), 10);
        // The width is that of one W per character in the field's own font, plus 15 pixels. Equal
        // minimum and maximum make it fixed, so a layout cannot stretch it.
        const int dez = QFontMetrics(campo->font()).horizontalAdvance(QStringLiteral("WWWWWWWWWW"));
        QCOMPARE(campo->minimumWidth(), dez + 15);
        QCOMPARE(campo->maximumWidth(), dez + 15);
        QVERIFY(campo->inputMask().isEmpty());

        std::unique_ptr<QLineEdit> cep(Fmt::criarCampo(9, QStringLiteral("00000-000;_")));
        QCOMPARE(cep->inputMask(), QStringLiteral("00000-000;_"));
        // Passes by not crashing: a null field must be ignored.
        Fmt::ajustarLarguraCampo(nullptr, 5);

        std::unique_ptr<QLabel> negrito(Fmt::criarRotulo(QStringLiteral("Nome:"), true, 120));
        QCOMPARE(negrito->text(), QStringLiteral("Nome:"));
        QCOMPARE(negrito->font().weight(), QFont::Bold);
        QCOMPARE(negrito->alignment(), Qt::AlignRight | Qt::AlignVCenter);
        QCOMPARE(negrito->width(), 120);
        std::unique_ptr<QLabel> simples(Fmt::criarRotulo(QStringLiteral("CPF:")));
        // Without the optional arguments the label keeps the application's font weight, and its
        // maximum width stays at Qt's default, so a layout may size it freely.
        QCOMPARE(simples->font().weight(), QApplication::font().weight());
        QCOMPARE(simples->maximumWidth(), QWIDGETSIZE_MAX);
    }
};

ORVELA_TESTE_MAIN(TesteMascaras)
#include "tst_mascaras.moc"
