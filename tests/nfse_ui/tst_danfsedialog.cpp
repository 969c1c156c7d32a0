/*
 * Drives the note dialog through its real buttons and checks what leaves it: URLs sent to the
 * desktop, files on disk, message boxes and the e-mail queue. Each test stores a note, opens a
 * DanfseDialog on its id, finds a button by its caption and clicks it. File and https URLs end up
 * in desktop_ instead of a viewer or browser, while Caixa records the boxes and gives the answers
 * queued with responder(), which must be set before the click. The stored document is made once
 * for the whole run, but the database, the box record and the URL list start fresh for every test.
 */
#include "support/AmbienteTeste.h"
#include "support/BancoTeste.h"
#include "support/DesktopTeste.h"
#include "support/FerramentasTeste.h"
#include "support/NotaDanfseTeste.h"
#include "support/TextoPdf.h"

#include "nfse_ui/DanfseDialog.h"
#include "nfse/NfseFilaEmail.h"
#include "nfse/NfseNotas.h"
#include "ui/Caixa.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBrowser>

#include <unistd.h>

using namespace NotaDanfseTeste;

namespace {

// Written into a note row by hand, so that the expected consultation URL can be built from the
// same value.
const QString kChave = QStringLiteral("35503082212345678000199000000000012325031234567890");

// Matches the whole caption and returns the first hit, or nullptr when none fits. Callers use the
// result directly, so the texts in the tests must equal the captions to the letter.
QPushButton* botao(QWidget* janela, const QString& texto)
{
    for (QPushButton* b : janela->findChildren<QPushButton*>())
        if (b->text() == texto)
            return b;
    return nullptr;
}

// Takes the first QLabel found among the children. The status checks rest on that one being the
// status line.
QLabel* rotulo(QWidget* janela)
{
    return janela->findChild<QLabel*>();
}

} // namespace

class TesteDanfseDialog : public QObject {
    Q_OBJECT

    QString armazenado_;
    DesktopTeste desktop_;

    // The usual note: a patient with a well-formed address and a stored document. It needs
    // armazenado_, so it works only after initTestCase().
    int notaDe()
    {
        return nota(paciente(QStringLiteral("Maria"), QStringLiteral("maria@exemplo.com.br")), armazenado_);
    }

private Q_SLOTS:
    void initTestCase()
    {
        armazenado_ = guardado(xml());
        Caixa::ativarModoTeste();
        // QDesktopServices::openUrl() now calls the slot abrir for these schemes. "file" catches
        // the opened PDF and "https" the public consultation page.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &desktop_, "abrir");
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &desktop_, "abrir");
    }
    void cleanupTestCase()
    {
        // The handlers are global to the process and point at desktop_, so they are removed while
        // that object still exists.
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    }
    void init()
    {
        QVERIFY(BancoTeste::abrirNovo());
        Caixa::limpar();
        // The tests expect exactly one request, so those of the previous row must go first.
        desktop_.pedidos.clear();
    }
    void cleanup() { AmbienteTeste::limparDados(); }

    void titulos_data()
    {
        QTest::addColumn<QString>("situacao");
        QTest::addColumn<QString>("ambiente");
        QTest::addColumn<QString>("titulo");
        QTest::addColumn<bool>("envia");
        // Sending by e-mail is offered only for "emitida"; the cancelled and the replaced note can
        // still be opened and saved.
        QTest::newRow("emitida") << "emitida" << "1" << "Nota fiscal — NFS-e nº 123" << true;
        // Both marks can appear together, the test mark before the state.
        QTest::newRow("teste cancelada") << "cancelada" << "2" << "Nota fiscal — NFS-e nº 123  (TESTE)  (CANCELADA)"
                                         << false;
        QTest::newRow("substituída") << "substituida" << "1" << "Nota fiscal — NFS-e nº 123  (SUBSTITUÍDA)" << false;
    }
    void titulos()
    {
        QFETCH(QString, situacao);
        QFETCH(QString, ambiente);
        QFETCH(QString, titulo);
        QFETCH(bool, envia);
        // The document's own environment decides over the row's.
        const QByteArray documento = xml().replace("<tpAmb>1</tpAmb>", "<tpAmb>" + ambiente.toLatin1() + "</tpAmb>");
        DanfseDialog d(nota(paciente(QStringLiteral("Maria"), QStringLiteral("maria@exemplo.com.br")),
            guardado(documento), situacao, ambiente));
        QCOMPARE(d.windowTitle(), titulo);
        QVERIFY(botao(&d, QStringLiteral("Abrir / imprimir"))->isEnabled());
        QVERIFY(botao(&d, QStringLiteral("Salvar PDF..."))->isEnabled());
        QCOMPARE(botao(&d, QStringLiteral("Enviar por e-mail"))->isEnabled(), envia);
        // The patient row says just "Maria", so this name comes from the document. Finding the <b>
        // in the plain text shows it was escaped; as markup it would have vanished.
        QVERIFY(d.findChild<QTextBrowser*>()->toPlainText().contains(QStringLiteral("Maria & Filhos <b>")));
    }

    void falhaNaCargaMostraOTextoEDeixaSoAConsulta()
    {
        // The empty second argument leaves the note without a stored document, which is what makes
        // the load fail.
        const int id = nota(paciente(QStringLiteral("Maria"), QString()), QString());
        QVERIFY(BancoTeste::executar(QStringLiteral("UPDATE nfse_notas SET chave_acesso = ? WHERE id = ?"), { kChave, id }));
        DanfseDialog d(id);
        QCOMPARE(d.windowTitle(), QStringLiteral("Nota fiscal"));
        QCOMPARE(d.findChild<QTextBrowser*>()->toPlainText(),
            QStringLiteral("Esta nota não tem o arquivo da Sefin guardado no sistema (ex.: emitida por outro programa "
                           "ou recuperada sem ele).\n\nUse \"Consulta pública\" para ver a nota no site da NFS-e."));
        // These three need the document, while the public consultation needs only the access key.
        for (const char* texto : { "Abrir / imprimir", "Salvar PDF...", "Enviar por e-mail" })
            QVERIFY(!botao(&d, QString::fromUtf8(texto))->isEnabled());
        QPushButton* consulta = botao(&d, QStringLiteral("Consulta pública"));
        QVERIFY(consulta->isEnabled());
        consulta->click();
        QCOMPARE(desktop_.pedidos.size(), 1);
        QCOMPARE(desktop_.pedidos.first().toString(), Nfse::urlConsultaPublica(kChave));

        // The database is new and holds one note, so id + 50 matches no row. Without a row there
        // is no key either, and the consultation is disabled too.
        DanfseDialog semNada(id + 50);
        QVERIFY(!botao(&semNada, QStringLiteral("Consulta pública"))->isEnabled());
        QVERIFY(semNada.findChild<QTextBrowser*>()->toPlainText().startsWith(QStringLiteral("Nota não encontrada.")));
    }

    void abrirESalvarUsamOMesmoPdf()
    {
        DanfseDialog d(notaDe());
        botao(&d, QStringLiteral("Abrir / imprimir"))->click();
        QCOMPARE(desktop_.pedidos.size(), 1);
        const QString aberto = desktop_.pedidos.first().toLocalFile();
        // The month is joined to the year with a hyphen, since the slash of "março/2025" would
        // split the file name into folders.
        QVERIFY(aberto.endsWith(QStringLiteral("/NFS-e 123 - Maria - março-2025.pdf")));
        QFile arquivo(aberto);
        QVERIFY(arquivo.open(QIODevice::ReadOnly));
        const QByteArray pdf = arquivo.readAll();
        QVERIFY(textoDoPdf(pdf).contains(QStringLiteral("Clínica Exemplo Ltda")));

        QTemporaryDir pasta;
        const QString destino = pasta.filePath(QStringLiteral("nota.pdf"));
        // Queued before the click, because the click opens the file dialog and needs its answer at
        // once.
        Caixa::responder(destino);
        botao(&d, QStringLiteral("Salvar PDF..."))->click();
        const auto dialogos = Caixa::dialogosDeArquivo();
        QCOMPARE(dialogos.size(), 1);
        QCOMPARE(dialogos.first().titulo, QStringLiteral("Salvar a nota em PDF"));
        QVERIFY(dialogos.first().caminho.endsWith(QStringLiteral("/NFS-e 123 - Maria - março-2025.pdf")));
        QCOMPARE(dialogos.first().filtro, QStringLiteral("PDF (*.pdf)"));
        QFile salvo(destino);
        QVERIFY(salvo.open(QIODevice::ReadOnly));
        QCOMPARE(salvo.readAll(), pdf); // made once: the same bytes
        // Masks the read bits of group and others and expects none set: the saved note is readable
        // by its owner only.
        QCOMPARE(salvo.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
        QCOMPARE(rotulo(&d)->text(), QStringLiteral("✅ PDF salvo em: ") + destino);
        QVERIFY(Caixa::mostradas().isEmpty());
    }

    // A name of 200 characters, accents and all, made a file name longer
    // than the file system takes: the viewer opens it in every month, and the
    // save dialog proposes the same name.
    void nomeLongoAbreEmTodoMes_data()
    {
        QTest::addColumn<int>("mes");
        QTest::addColumn<QString>("nomeDoMes");
        const char* meses[] = { "janeiro", "fevereiro", "março", "abril", "maio", "junho", "julho", "agosto",
            "setembro", "outubro", "novembro", "dezembro" };
        // Month names differ in length, from "maio" to "fevereiro", and so does the room left for
        // the patient's name; hence one row for each month.
        for (int m = 1; m <= 12; ++m)
            QTest::addRow("%s", meses[m - 1]) << m << QString::fromUtf8(meses[m - 1]);
    }
    void nomeLongoAbreEmTodoMes()
    {
        QFETCH(int, mes);
        QFETCH(QString, nomeDoMes);
        // One repetition has 35 characters, so seven give 245, cut to 199 plus a final "s". The 29
        // accented letters take two bytes each in UTF-8, making 229 bytes. With "NFS-e 123 - " and
        // " - maio-2025.pdf" that is 257, over the usual limit of 255 bytes for a file name.
        const QString nome
            = QStringLiteral("Conceição Araújo Gonçalves Brandão ").repeated(7).left(199) + "s";
        QCOMPARE(nome.size(), 200);
        const int id = nota(paciente(nome, QStringLiteral("maria@exemplo.com.br")), armazenado_);
        // The month is padded to two digits: 3 becomes "2025-03".
        QVERIFY(BancoTeste::executar(QStringLiteral("UPDATE nfse_notas SET competencia = ? WHERE id = ?"),
            { QStringLiteral("2025-%1").arg(mes, 2, 10, QLatin1Char('0')), id }));
        DanfseDialog d(id);
        botao(&d, QStringLiteral("Abrir / imprimir"))->click();
        QCOMPARE(Caixa::mostradas().size(), 0);
        QCOMPARE(desktop_.pedidos.size(), 1);
        const QFileInfo aberto(desktop_.pedidos.first().toLocalFile());
        QVERIFY(aberto.exists());
        QVERIFY(aberto.size() > 0);
        const QString fim = QStringLiteral(" - %1-2025.pdf").arg(nomeDoMes);
        // Start and month ending must both survive, so any shortening has to fall inside the
        // patient's name.
        QVERIFY2(aberto.fileName().startsWith(QStringLiteral("NFS-e 123 - Conceição Araújo")),
            qPrintable(aberto.fileName()));
        QVERIFY2(aberto.fileName().endsWith(fim), qPrintable(aberto.fileName()));

        botao(&d, QStringLiteral("Salvar PDF..."))->click(); // the dialog is cancelled
        const auto dialogos = Caixa::dialogosDeArquivo();
        QCOMPARE(dialogos.size(), 1);
        // Compares names only, as the folder proposed for saving may differ from the one used for
        // opening.
        QCOMPARE(QFileInfo(dialogos.first().caminho).fileName(), aberto.fileName());
    }

    void salvarQueFalhaNaoEstragaNada_data()
    {
        QTest::addColumn<QString>("caso");
        QTest::newRow("pasta só de leitura") << "leitura";
        QTest::newRow("destino é uma pasta") << "pasta";
        QTest::newRow("destino dentro de um arquivo") << "arquivo";
    }
    void salvarQueFalhaNaoEstragaNada()
    {
        QFETCH(QString, caso);
        QTemporaryDir pasta;
        const QString antigo = pasta.filePath(QStringLiteral("antigo.pdf"));
        QVERIFY(FerramentasTeste::gravar(antigo, "conteúdo antigo"));
        // Stays as it is for the "pasta" case, where the destination is the folder itself.
        QString destino = pasta.path();
        if (caso == QLatin1String("leitura")) {
            // Permission bits do not hold root back, so the save would succeed and the case would
            // prove nothing.
            if (::geteuid() == 0)
                QSKIP("root writes into read-only folders");
            destino = antigo;
            // The folder's bits do not stop a write into an existing file. The save fails here
            // only if it has to create or swap a file in the folder, which is what keeps the old
            // content whole.
            QVERIFY(QFile::setPermissions(pasta.path(), QFile::ReadOwner | QFile::ExeOwner));
        } else if (caso == QLatin1String("arquivo")) {
            // Uses a regular file as if it were a folder, so the path cannot be created.
            destino = antigo + QStringLiteral("/nota.pdf");
        }
        DanfseDialog d(notaDe());
        const QString antes = rotulo(&d)->text();
        Caixa::responder(destino);
        botao(&d, QStringLiteral("Salvar PDF..."))->click();
        // Restored before the first check, because a failed check returns at once and
        // QTemporaryDir could not delete the contents of a read-only folder.
        QFile::setPermissions(pasta.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const auto caixas = Caixa::mostradas();
        QCOMPARE(caixas.size(), 1);
        QCOMPARE(caixas.first().icone, QMessageBox::Critical);
        QCOMPARE(caixas.first().titulo, QStringLiteral("Nota fiscal"));
        QVERIFY(caixas.first().texto.startsWith(QStringLiteral("Não foi possível salvar:\n")));
        // A failed save must not leave a success message, or any other change, in the status line.
        QCOMPARE(rotulo(&d)->text(), antes);
        // In all three cases the earlier file must still hold its old bytes.
        QFile arquivo(antigo);
        QVERIFY(arquivo.open(QIODevice::ReadOnly));
        QCOMPARE(arquivo.readAll(), QByteArray("conteúdo antigo"));
    }

    void envioSegueAFila()
    {
        const int id = notaDe();
        DanfseDialog d(id);
        QPushButton* enviar = botao(&d, QStringLiteral("Enviar por e-mail"));
        QVERIFY(enviar->isEnabled());
        // Declining the question must leave the queue untouched.
        Caixa::responder(QMessageBox::No);
        enviar->click();
        auto caixas = Caixa::mostradas();
        QCOMPARE(caixas.size(), 1);
        QCOMPARE(caixas.first().titulo, QStringLiteral("Enviar a nota por e-mail"));
        QCOMPARE(caixas.first().texto, QStringLiteral("Enviar esta nota (PDF) para maria@exemplo.com.br?"));
        QVERIFY(!Nfse::FilaEmail::instancia()->contem(id));

        // No token: the relay refuses at once and the note fails for good.
        Caixa::responder(QMessageBox::Yes);
        enviar->click();
        // Checked before the event loop runs again: the click itself queues the note and disables
        // the button, which prevents a second request while the first is pending.
        QVERIFY(Nfse::FilaEmail::instancia()->contem(id));
        QVERIFY(!enviar->isEnabled());
        QCOMPARE(rotulo(&d)->text(), QStringLiteral("⏳ E-mail na fila"));
        // Runs the event loop until the note leaves the queue, for at most 10 seconds.
        QVERIFY(QTest::qWaitFor([&] { return !Nfse::FilaEmail::instancia()->contem(id); }, 10000));
        // After the failure the button is enabled again, so the user can retry.
        QVERIFY(enviar->isEnabled());
        QVERIFY(rotulo(&d)->text().startsWith(QStringLiteral("❌ E-mail não enviado: ")));
        // The text after the prefix is an error message, and plain format keeps any markup in it
        // from being interpreted.
        QCOMPARE(rotulo(&d)->textFormat(), Qt::PlainText);
    }

    void semEmailValidoAvisaSemEnfileirar()
    {
        // "maria@" has no domain. The button stays enabled, since click() does nothing on a
        // disabled one, and the address is refused only when sending is asked for.
        const int id = nota(paciente(QStringLiteral("Maria"), QStringLiteral("maria@")), armazenado_);
        DanfseDialog d(id);
        botao(&d, QStringLiteral("Enviar por e-mail"))->click();
        const auto caixas = Caixa::mostradas();
        QCOMPARE(caixas.size(), 1);
        QCOMPARE(caixas.first().icone, QMessageBox::Information);
        QCOMPARE(caixas.first().texto, QStringLiteral("O e-mail do paciente no cadastro não parece válido: maria@"));
        QVERIFY(!Nfse::FilaEmail::instancia()->contem(id));
    }
};

ORVELA_TESTE_MAIN(TesteDanfseDialog)
#include "tst_danfsedialog.moc"
