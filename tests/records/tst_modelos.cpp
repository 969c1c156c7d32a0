// The document-template engine: filling placeholders, the template table, and
// issuing a patient's document as an A4 PDF stored among their documents.
#include "support/AmbienteTeste.h"
#include "support/BancoTeste.h"
#include "support/DesktopTeste.h"
#include "support/Telas.h"
#include "support/TextoPdf.h"

#include "app/Relogio.h"
#include "db/DbLocal.h"
#include "records/Documentos.h"
#include "records/DocumentosOrvela.h"
#include "records/EmitirDocumentoDialog.h"
#include "records/ListaDocumentos.h"
#include "records/ModelosDocumento.h"
#include "records/ModelosDocumentoDialog.h"
#include "server/Sessao.h"
#include "server/SessaoEstado.h"
#include "ui/Caixa.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTextEdit>

using ModelosDocumento::Campo;

namespace {

// The birth date is fixed at 1990-03-07, so a document that prints it must show 07/03/1990. The
// returned id is what the dialog and the storing functions take to find the patient again.
int inserirPaciente(const QString& nome, const QString& cpf)
{
    return BancoTeste::inserir(
        QStringLiteral("INSERT INTO meus_pacientes (nome, cpf, data_nascimento) VALUES (?, ?, '1990-03-07')"),
        { nome, cpf });
}

// Leaves `html` as the only template of the patient documents.
void unicoModelo(const QString& html)
{
    // QVERIFY returns from this helper alone: a failure here is recorded, but the calling test
    // carries on with whatever templates are left.
    QVERIFY(QSqlQuery().exec(QStringLiteral("DELETE FROM documento_modelos")));
    // The id -1 marks a template that has no row yet, so salvarModelo() inserts it. The name
    // matters too: the stored file names checked further down begin with "Declaração - ".
    ModelosDocumento::Modelo m { -1, QStringLiteral("Declaração"), QStringLiteral("paciente"), html };
    QString erro;
    QVERIFY2(ModelosDocumento::salvarModelo(&m, &erro), qPrintable(erro));
}

// Gives -1 when the query fails, so a comparison with 0 cannot pass just because the table could
// not be read.
int documentosGuardados()
{
    QSqlQuery q(QStringLiteral("SELECT COUNT(*) FROM documentos"));
    return q.next() ? q.value(0).toInt() : -1;
}

// Looks for a fragment, case included, in the boxes recorded since init() cleared them. Tests use
// it where other boxes may have been shown as well and their order does not matter.
bool algumaCaixaCom(const QString& trecho)
{
    for (const Caixa::Registro& r : Caixa::mostradas()) {
        if (r.texto.contains(trecho))
            return true;
    }
    return false;
}

} // namespace

// Qt Test runs init() and cleanup() around each test and each row of a data-driven test, so a row
// may drop tables, delete templates or change the session without the next one noticing.
class TesteModelos : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        QString erro;
        QVERIFY2(DbLocal::abrir(&erro), qPrintable(erro));
        // The documents draw on this row: name and CRP appear in the letterhead, and city and
        // state print together as "São Paulo/SP". Changing a value here means changing the texts
        // expected in emitirGuardaPdfA4().
        QVERIFY(QSqlQuery().exec(
            QStringLiteral("INSERT INTO meu_cadastro (nome, crp, cidade, uf, profissao) "
                           "VALUES ('Ana Lúcia Ribeiro', '06/123456', 'São Paulo', 'SP', 'psicologia')")));
        // From here on the patient context has its four starting templates, which
        // tabelaSemeadaUmaVez() and editorDeModelos() count.
        DocumentosOrvela::configurar();
        // Comes last so that a box raised during the setup is not counted by a test that checks
        // how many were shown.
        Caixa::limpar();
    }
    void cleanup()
    {
        // emitirRecusado() can leave a read-only session behind, which would make the next test
        // refuse to issue documents.
        Sessao::detalhe::zerar();
        AmbienteTeste::limparDados();
    }

    // The expected texts depend on the fields and values fixed in preencher(), which are the same
    // for all rows. Plain literals become QString as UTF-8, so accents can be written directly.
    void preencher_data()
    {
        QTest::addColumn<QString>("modelo");
        QTest::addColumn<QString>("esperado");
        QTest::addColumn<QStringList>("desconhecidos");
        QTest::addColumn<QStringList>("vazios");

        // Accented letters come out as they are, not turned into HTML entities.
        QTest::newRow("acentos") << "<p>Eu, {nome}, de {cidade}.</p>"
                                 << "<p>Eu, João Ávila, de São Paulo.</p>" << QStringList() << QStringList();
        // The value is `<b>Zé</b> & cia`. It has to be escaped on its way in, or the contents of a
        // field could change the formatting of the document.
        QTest::newRow("marcação no valor vira texto")
            << "<p>{apelido}</p>"
            << "<p>&lt;b&gt;Zé&lt;/b&gt; &amp; cia</p>" << QStringList() << QStringList();
        // The value "Rua A\nBloco 2" gets a real br tag. Escaping therefore has to come before the
        // line break is converted, otherwise the tag itself would print as text.
        QTest::newRow("quebra de linha do valor") << "{endereco}"
                                                  << "Rua A<br>Bloco 2" << QStringList() << QStringList();
        // An unknown field stays in the text with its braces and is reported the same way, while
        // an empty one is reported by its label, as the next row shows.
        QTest::newRow("campo desconhecido fica e é listado uma vez")
            << "{nome} {valor} {valor}"
            << "João Ávila {valor} {valor}" << QStringList { "{valor}" } << QStringList();
        // The value of cpf is two spaces. It counts as empty, and the spaces are not printed
        // either: both places end up with nothing.
        QTest::newRow("campo sem valor, listado uma vez")
            << "CPF: {cpf}; de novo {cpf}"
            << "CPF: ; de novo " << QStringList() << QStringList { "CPF" };
        // A placeholder needs a key directly between the braces. A style rule, a name with spaces
        // around it and an empty pair all pass through untouched and unreported.
        QTest::newRow("chaves de estilo não são campos")
            << "<style>p { margin: 0 }</style>{ nome } {}"
            << "<style>p { margin: 0 }</style>{ nome } {}" << QStringList() << QStringList();
    }

    void preencher()
    {
        QFETCH(QString, modelo);
        QFETCH(QString, esperado);
        QFETCH(QStringList, desconhecidos);
        QFETCH(QStringList, vazios);
        // Each field pairs the key written in the template with the label shown to the user.
        // {valor} is left out on purpose of the rows, which makes it the unknown field.
        const QList<Campo> campos { { "nome", "Nome" }, { "cidade", "Cidade" }, { "apelido", "Apelido" },
            { "cpf", "CPF" }, { "endereco", "Endereço" } };
        const QHash<QString, QString> valores { { "nome", "João Ávila" }, { "cidade", "São Paulo" },
            { "apelido", "<b>Zé</b> & cia" }, { "cpf", "  " }, { "endereco", "Rua A\nBloco 2" } };
        const ModelosDocumento::Preenchimento p = ModelosDocumento::preencher(modelo, campos, valores);
        QCOMPARE(p.html, esperado);
        QCOMPARE(p.desconhecidos, desconhecidos);
        QCOMPARE(p.vazios, vazios);
    }

    void tabelaSemeadaUmaVez()
    {
        QList<ModelosDocumento::Modelo> modelos;
        QVERIFY(ModelosDocumento::listarModelos(QStringLiteral("paciente"), &modelos));
        QStringList nomes;
        for (const auto& m : modelos)
            nomes << m.nome;
        // Comparing whole lists checks the order as well as the names.
        QCOMPARE(nomes, (QStringList { "Atestado", "Declaração de comparecimento", "Laudo", "Recibo" }));

        // Starting again, or with every template deleted by hand later, seeds nothing twice...
        DocumentosOrvela::configurar();
        // The same list goes into each call, so a size of 4 also shows that listarModelos()
        // replaces what the list held instead of adding to it.
        QVERIFY(ModelosDocumento::listarModelos(QStringLiteral("paciente"), &modelos));
        QCOMPARE(modelos.size(), 4);

        // ...and a database that lost the table gets it back.
        QVERIFY(QSqlQuery().exec(QStringLiteral("DROP TABLE documento_modelos")));
        QString erro;
        // configurar() is not called again here: garantirTabela() by itself has to create the
        // table and put the four templates back.
        QVERIFY2(ModelosDocumento::garantirTabela(&erro), qPrintable(erro));
        QVERIFY(ModelosDocumento::listarModelos(QStringLiteral("paciente"), &modelos));
        QCOMPARE(modelos.size(), 4);
    }

    void salvarModeloRecusado()
    {
        QString erro;
        // Three spaces count as no name, so testing for an empty string would not be enough to
        // refuse this one.
        ModelosDocumento::Modelo semNome { -1, QStringLiteral("   "), QStringLiteral("paciente"), "x" };
        QVERIFY(!ModelosDocumento::salvarModelo(&semNome, &erro));
        QCOMPARE(erro, QStringLiteral("Dê um nome ao modelo."));

        // An id other than -1 asks for an update. No row has 9999, and the save must report that
        // instead of succeeding with nothing changed or inserting the template anew.
        ModelosDocumento::Modelo sumiu { 9999, QStringLiteral("Velho"), QStringLiteral("paciente"), "x" };
        QVERIFY(!ModelosDocumento::salvarModelo(&sumiu, &erro));
        QCOMPARE(erro, QStringLiteral("O modelo não existe mais."));

        // A file that cannot grow (as on a full disk) is told as the disk of
        // the database's folder being full, with what to do.
        QSqlQuery q;
        QVERIFY(q.exec(QStringLiteral("PRAGMA page_count")) && q.next());
        QVERIFY(q.exec(QStringLiteral("PRAGMA max_page_count = %1").arg(q.value(0).toInt())));
        // The text has to outgrow any room left in the existing pages. At SQLite's usual 4096
        // bytes a page, 40000 characters need about ten.
        ModelosDocumento::Modelo grande { -1, QStringLiteral("Grande"), QStringLiteral("paciente"),
            QString(40000, QLatin1Char('x')) };
        QVERIFY(!ModelosDocumento::salvarModelo(&grande, &erro));
        // The message names the folder of the database, not the file, and keeps SQLite's own words
        // in brackets.
        QVERIFY2(erro.startsWith(QStringLiteral("o disco da pasta %1 está cheio (database or disk is full")
                                     .arg(QFileInfo(DbLocal::caminhoBanco()).absolutePath())),
            qPrintable(erro));
        QVERIFY2(erro.endsWith(QStringLiteral("e tente de novo.")), qPrintable(erro));
    }

    // The whole road: template, patient data with accents and markup in the
    // name, letterhead, A4 PDF, and the row the patient's documents keep.
    void emitirGuardaPdfA4()
    {
        unicoModelo(QStringLiteral("<p>Declaro que {paciente_nome}, nascido em {paciente_nascimento}, "
                                   "compareceu em {profissional_cidade}.</p>"));
        // The markup in the name must reach the PDF as visible characters. The registered name
        // also differs from the title "Zé" given to the dialog, which tells apart where each one
        // is used.
        const int id = inserirPaciente(QStringLiteral("José <b>da</b> Conceição"), QStringLiteral("123"));
        EmitirDocumentoDialog dialogo(
            QStringLiteral("paciente"), id, QStringLiteral("Zé"),
            [id](const QString& nome, const QByteArray& pdf, QString* erro) {
                // The dialog does not store anything by itself: it hands the file name and the PDF
                // bytes to this function, which returns false and fills *erro when it fails.
                return DocumentosOrvela::guardarPdfDoPaciente(id, nome, pdf, erro);
            },
            QStringLiteral("nos Documentos do paciente"));
        QCOMPARE(dialogo.windowTitle(), QStringLiteral("Emitir documento — Zé"));
        QPushButton* gerar = Telas::botao(&dialogo, QStringLiteral("Gerar PDF"));
        QVERIFY(gerar);
        // The last constructor argument completes both this tooltip and the success notice, so it
        // has to read well after "guarda" and after "foi guardado".
        QCOMPARE(gerar->toolTip(), QStringLiteral("Gera o PDF e guarda nos Documentos do paciente"));

        QVERIFY(dialogo.gerarPdf());
        QVERIFY(algumaCaixaCom(QStringLiteral("foi guardado nos Documentos do paciente")));

        // length() counts bytes on a BLOB, so comparing it with tamanho checks that the recorded
        // size is that of the PDF as stored.
        QSqlQuery q(
            QStringLiteral("SELECT id_paciente, contexto, data IS NULL, horario IS NULL, nome_arquivo, "
                           "tipo, tamanho, length(conteudo), cifrado, criado_em, conteudo FROM documentos"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), id);
        QCOMPARE(q.value(1).toString(), QStringLiteral("paciente"));
        QVERIFY(q.value(2).toBool() && q.value(3).toBool());
        // The file name is made of the template's name, the dialog's title and the date. It uses
        // "Zé", not the name in the register.
        QVERIFY(q.value(4).toString().startsWith(QStringLiteral("Declaração - Zé - ")));
        QVERIFY(q.value(4).toString().endsWith(QStringLiteral(".pdf")));
        QCOMPARE(q.value(5).toString(), QStringLiteral("pdf"));
        QCOMPARE(q.value(6).toInt(), q.value(7).toInt());
        QCOMPARE(q.value(8).toInt(), 0);
        QVERIFY(
            QDateTime::fromString(q.value(9).toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss")).isValid());
        const QByteArray pdf = q.value(10).toByteArray();

        // simplified() turns line breaks into single spaces, so the sentence is found wherever the
        // page layout happened to wrap it.
        const QString texto = textoDoPdf(pdf).simplified();
        QVERIFY2(texto.contains(QStringLiteral("Declaro que José <b>da</b> Conceição, nascido em 07/03/1990, "
                                               "compareceu em São Paulo/SP.")),
            qPrintable(texto));
        // Neither the name nor the CRP is in the template, so finding them shows that the
        // letterhead was added to the page.
        QVERIFY2(texto.contains(QStringLiteral("Ana Lúcia Ribeiro")), qPrintable(texto));
        QVERIFY2(texto.contains(QStringLiteral("CRP 06/123456")), qPrintable(texto));
        // Here the PDF goes through pdfinfo instead of the text extractor, and "(A4)" is how that
        // program labels the page size.
        QVERIFY(textoDoPdf(pdf, QStringLiteral("pdfinfo")).contains(QStringLiteral("(A4)")));
    }

    // A long nickname as the document's title made a name the file system
    // refuses: the document is stored under a name cut to fit, keeping the
    // template's name and the date, and opens from the patient's documents.
    void tituloLongoAbre_data()
    {
        QTest::addColumn<QString>("titulo");
        QTest::addColumn<QString>("comecoDoCorte");
        // One byte per letter: 300 bytes of title alone are already over the 255 that a file name
        // may take.
        QTest::newRow("letras") << QString(300, 'z') << "zzz";
        // "Conceição " has 10 characters but 12 bytes in UTF-8, so 30 of them take 360 bytes. The
        // cut has to count bytes, not characters.
        QTest::newRow("acentos") << QStringLiteral("Conceição ").repeated(30) << "Conceição Conceição";
        // Each emoji is 4 bytes and two QChars. A hundred make 200 QChars, which looks short
        // enough, yet 400 bytes. A cut between the two halves of one would leave a broken
        // character that does not survive UTF-8.
        QTest::newRow("emoji") << QStringLiteral("🌻").repeated(100) << "🌻🌻";
    }
    void tituloLongoAbre()
    {
        QFETCH(QString, titulo);
        QFETCH(QString, comecoDoCorte);
        // The file name ends in the current date, so the clock is held still for the check against
        // 10-03-2025.
        Relogio::fixar(QDateTime(QDate(2025, 3, 10), QTime(9, 0)));
        unicoModelo(QStringLiteral("<p>Declaro que {paciente_nome} compareceu.</p>"));
        const int id = inserirPaciente(QStringLiteral("Maria"), QString());
        EmitirDocumentoDialog dialogo(
            QStringLiteral("paciente"), id, titulo,
            [id](const QString& nome, const QByteArray& pdf, QString* erro) {
                return DocumentosOrvela::guardarPdfDoPaciente(id, nome, pdf, erro);
            },
            QStringLiteral("nos Documentos do paciente"));
        const bool gerou = dialogo.gerarPdf();
        // Released before the result is checked: a failing QVERIFY leaves the function at once and
        // would keep the clock fixed for the tests that follow.
        Relogio::liberar();
        QVERIFY(gerou);
        QSqlQuery q(QStringLiteral("SELECT nome_arquivo FROM documentos"));
        QVERIFY(q.next());
        const QString guardado = q.value(0).toString();
        // "Declaração - " takes 15 bytes and "… - 10-03-2025.pdf" takes 20, the ellipsis counting
        // 3. That leaves at most 220 bytes for the title, or 55 of the emoji.
        QVERIFY2(guardado.toUtf8().size() <= 255, qPrintable(guardado));
        QVERIFY2(guardado.startsWith(QStringLiteral("Declaração - ") + comecoDoCorte), qPrintable(guardado));
        QVERIFY2(guardado.endsWith(QStringLiteral("… - 10-03-2025.pdf")), qPrintable(guardado));
        // Cut at whole characters: the name survives a round trip through UTF-8.
        QCOMPARE(QString::fromUtf8(guardado.toUtf8()), guardado);

        DesktopTeste desktop;
        // File URLs now go to the abrir slot of `desktop`, so the test can read the requested path
        // without starting a viewer. The slot is found by this name at run time.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &desktop, "abrir");
        ListaDocumentos lista(id, QStringLiteral("paciente"), QString(), QString());
        lista.findChild<QTableWidget*>()->selectRow(0);
        Telas::botao(&lista, QStringLiteral("Abrir"))->click();
        // Has to happen before `desktop` goes out of scope, and before the comparisons below,
        // which may return early.
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        QCOMPARE(Caixa::mostradas().size(), 1); // the "guardado" notice only
        QCOMPARE(desktop.pedidos.size(), 1);
        // The document lives in the database, so opening it means writing a copy to disk. The copy
        // existing under the stored name proves that the file system accepted that name.
        const QFileInfo aberto(desktop.pedidos.first().toLocalFile());
        QVERIFY(aberto.exists());
        QCOMPARE(aberto.fileName(), guardado);
        Documentos::limparPastaTemporaria();
    }

    void emitirRecusado_data()
    {
        QTest::addColumn<QString>("modelo");
        QTest::addColumn<QStringList>("respostas");
        QTest::addColumn<bool>("soConsulta");
        QTest::addColumn<bool>("falhaAoGuardar");
        QTest::addColumn<QString>("mensagem");

        QTest::newRow("campo desconhecido") << "<p>{paciente_nome} pagou {valor_pago}</p>" << QStringList()
                                            << false << false << "que o Orvela não conhece: {valor_pago}";
        // The patient is inserted without a CPF, so the dialog asks whether to go on, and the
        // queued "No" stops it. The box lists the field's label, not its placeholder.
        QTest::newRow("dado em branco, não gera") << "<p>CPF {paciente_cpf}</p>" << QStringList { "No" }
                                                  << false << false << "saíram em branco: CPF do paciente";
        QTest::newRow("somente consulta")
            << "<p>{paciente_nome}</p>" << QStringList() << true << false << "só para consulta";
        // The reason after the line break is the text the storing function put in *erro, passed on
        // unchanged.
        QTest::newRow("falha ao guardar") << "<p>{paciente_nome}</p>" << QStringList() << false << true
                                          << "O PDF não foi guardado:\ndisco cheio";
    }

    void emitirRecusado()
    {
        QFETCH(QString, modelo);
        QFETCH(QStringList, respostas);
        QFETCH(bool, soConsulta);
        QFETCH(bool, falhaAoGuardar);
        QFETCH(QString, mensagem);

        unicoModelo(modelo);
        const int id = inserirPaciente(QStringLiteral("Maria"), QString());
        // The session turns read-only after the template and the patient are stored, so what is
        // refused is the issuing itself.
        if (soConsulta)
            Sessao::entrarSoConsulta(QStringLiteral("Recepção"), QString());
        // Answers are queued before gerarPdf() runs, since the boxes take them as they appear. Any
        // text other than "No" stands for Yes.
        for (const QString& r : respostas)
            Caixa::responder(r == QLatin1String("No") ? QMessageBox::No : QMessageBox::Yes);
        EmitirDocumentoDialog dialogo(
            QStringLiteral("paciente"), id, QStringLiteral("Maria"),
            [&](const QString& nome, const QByteArray& pdf, QString* erro) {
                if (falhaAoGuardar) {
                    *erro = QStringLiteral("disco cheio");
                    return false;
                }
                return DocumentosOrvela::guardarPdfDoPaciente(id, nome, pdf, erro);
            },
            QStringLiteral("nos Documentos do paciente"));

        QVERIFY(!dialogo.gerarPdf());
        QVERIFY2(algumaCaixaCom(mensagem), qPrintable(mensagem));
        // The right message is not enough: in each of these cases the table must also still be
        // empty.
        QCOMPARE(documentosGuardados(), 0);
    }

    // What the register holds is text: braces in a name are no placeholder,
    // and a CPF stored as its bare mask prints as nothing.
    void emitirComValoresDoCadastro_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("cpf");
        QTest::addColumn<bool>("perguntaEmBranco");
        QTest::addColumn<QString>("esperado");

        // A value that has been filled in is not searched again, so {teste} is neither replaced
        // nor reported as an unknown field.
        QTest::newRow("chaves no nome")
            << "Ana {teste}"
            << "123.456.789-09" << false << "Recebi de Ana {teste}, CPF 123.456.789-09, a";
        // Replacing one field after another over the whole text would fill the {paciente_cpf}
        // brought in by the name and print the CPF twice. Only a single pass over the template
        // gives this result.
        QTest::newRow("nome igual a um campo")
            << "{paciente_cpf}"
            << "123.456.789-09" << false << "Recebi de {paciente_cpf}, CPF 123.456.789-09, a";
        // "..-" is the mask without digits. It counts as blank, so the question appears and
        // nothing is printed between "CPF " and the comma.
        QTest::newRow("CPF só com a máscara") << "Maria"
                                              << "..-" << true << "Recebi de Maria, CPF , a";
    }

    void emitirComValoresDoCadastro()
    {
        QFETCH(QString, nome);
        QFETCH(QString, cpf);
        QFETCH(bool, perguntaEmBranco);
        QFETCH(QString, esperado);

        unicoModelo(QStringLiteral("<p>Recebi de {paciente_nome}, CPF {paciente_cpf}, a</p>"));
        const int id = inserirPaciente(nome, cpf);
        if (perguntaEmBranco)
            Caixa::responder(QMessageBox::Yes);
        // The PDF is caught here instead of going to the database. Returning true is all the
        // dialog needs to take it as stored.
        QByteArray guardado;
        EmitirDocumentoDialog dialogo(
            QStringLiteral("paciente"), id, nome,
            [&](const QString&, const QByteArray& pdf, QString*) {
                guardado = pdf;
                return true;
            },
            QStringLiteral("nos Documentos do paciente"));
        QVERIFY(dialogo.gerarPdf());
        // Checked both ways: the question must appear for the bare mask and must stay away for a
        // filled CPF.
        QCOMPARE(algumaCaixaCom(QStringLiteral("saíram em branco: CPF do paciente")), perguntaEmBranco);
        const QString texto = textoDoPdf(guardado).simplified();
        QVERIFY2(texto.contains(esperado), qPrintable(texto));
    }

    // A placeholder of the template that no field answers to stops the PDF
    // only while it is still in the text.
    void campoDesconhecidoApagadoDoTextoEmite()
    {
        unicoModelo(QStringLiteral("<p>{paciente_nome} pagou {valor_pago}</p>"));
        const int id = inserirPaciente(QStringLiteral("Maria"), QString());
        EmitirDocumentoDialog dialogo(
            QStringLiteral("paciente"), id, QStringLiteral("Maria"),
            [](const QString&, const QByteArray&, QString*) { return true; },
            QStringLiteral("nos Documentos do paciente"));
        auto* texto = dialogo.findChild<QTextEdit*>();
        // The editor still shows {valor_pago} because no field answers to it. Replacing it changes
        // the dialog's text and not the template, and gerarPdf() goes by that text.
        texto->setPlainText(
            texto->toPlainText().replace(QStringLiteral("{valor_pago}"), QStringLiteral("R$ 80,00")));
        QVERIFY(dialogo.gerarPdf());
    }

    void guardarPdfFalhaDizPorque()
    {
        // Without the table the insert must fail, and the error has to name what is missing
        // instead of giving a general message.
        QVERIFY(QSqlQuery().exec(QStringLiteral("DROP TABLE documentos")));
        QString erro;
        QVERIFY(!DocumentosOrvela::guardarPdfDoPaciente(1, QStringLiteral("a.pdf"), "%PDF", &erro));
        QVERIFY2(erro.contains(QStringLiteral("documentos")), qPrintable(erro));
    }

    // The editor saves a new template, warns about a field that does not
    // exist, and does not lose pending changes on close.
    void editorDeModelos()
    {
        ModelosDocumentoDialog editor;
        auto* lista = editor.findChild<QListWidget*>();
        QCOMPARE(lista->count(), 4);

        Telas::botao(&editor, QStringLiteral("Novo"))->click();
        auto* nome = editor.findChild<QLineEdit*>();
        nome->setText(QStringLiteral("Encaminhamento"));
        // setText() does not emit textEdited, which Qt sends for typing alone, so the signal is
        // sent by hand to make the editor see the new name.
        Q_EMIT nome->textEdited(nome->text());
        editor.findChild<QTextEdit*>()->setPlainText(QStringLiteral("Encaminho {paciente_nome} {cid}."));
        // Queued for the warning about {cid}. Yes saves the template with the unknown field still
        // in it.
        Caixa::responder(QMessageBox::Yes);
        Telas::botao(&editor, QStringLiteral("Salvar"))->click();
        QVERIFY(algumaCaixaCom(QStringLiteral("campos que não existem: {cid}")));
        QCOMPARE(lista->count(), 5);
        // After saving, the list has the new template and keeps it selected, so further edits go
        // to that one.
        QCOMPARE(lista->currentItem()->text(), QStringLiteral("Encaminhamento"));
        QSqlQuery q(
            QStringLiteral("SELECT html, contexto FROM documento_modelos WHERE nome = 'Encaminhamento'"));
        QVERIFY(q.next());
        QVERIFY(q.value(0).toString().contains(QStringLiteral("Encaminho {paciente_nome} {cid}.")));
        QCOMPARE(q.value(1).toString(), QStringLiteral("paciente"));

        // The dialog has to be visible first, as the test tells a refused close from an accepted
        // one by isVisible().
        editor.show();
        editor.findChild<QTextEdit*>()->setPlainText(QStringLiteral("outro texto"));
        // No to discarding keeps the dialog open with the pending text. The second reject() asks
        // again and gets Yes.
        Caixa::responder(QMessageBox::No);
        editor.reject();
        QVERIFY(editor.isVisible());
        QCOMPARE(Caixa::mostradas().last().texto, QStringLiteral("Descartar as alterações?"));
        Caixa::responder(QMessageBox::Yes);
        editor.reject();
        QVERIFY(!editor.isVisible());
        // A new query reads what is stored now: the saved text is still there, so "outro texto"
        // was dropped and not written on closing.
        QSqlQuery depois(QStringLiteral("SELECT html FROM documento_modelos WHERE nome = 'Encaminhamento'"));
        QVERIFY(depois.next() && depois.value(0).toString().contains(QStringLiteral("Encaminho")));
    }
};

ORVELA_TESTE_MAIN(TesteModelos)
#include "tst_modelos.moc"
