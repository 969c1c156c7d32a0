// The backup window against the loopback backup service: its three states,
// the password form's hints, the activation through the recovery sheet (its
// PDF read back with poppler) to the first backup, the version lines, the
// plan with its confirmation loop, answers that arrive after the window is
// gone, and the restore chain up to the restart (a stand-in program named
// by APPIMAGE).
#include "support/AmbienteTeste.h"
#include "support/BancoTeste.h"
#include "support/CaixasVistas.h"
#include "support/DesktopTeste.h"
#include "support/EstadoBackupTeste.h"
#include "support/FerramentasTeste.h"
#include "support/Modal.h"
#include "support/ServidorBackupTeste.h"

#include "backup/ArquivoBackup.h"
#include "backup/BackupNuvemDialog.h"
#include "backup/ChaveRecuperacao.h"
#include "backup/ChavesBackup.h"
#include "backup/EnvioBackup.h"
#include "backup/EstadoBackup.h"
#include "backup/FolhaRecuperacao.h"
#include "db/DbLocal.h"
#include "ui/Caixa.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QtTest>

#include <ctime>
#include <memory>

using Resposta = ServidorHttpTeste::Resposta;
// Needed so that a scripted answer can be a data column: linhasQueSoInformam_data stores one per
// row and QFETCH takes it back out of a QVariant.
Q_DECLARE_METATYPE(ServidorHttpTeste::Resposta)

namespace {

// Shared by the key ring made in initTestCase, the activation form and the restore prompt. With 19
// characters it passes the ten-character minimum that dicaDaSenha checks.
const QString kSenha = QStringLiteral("senha de backup boa");

// Finds a button by its exact caption, so a caption changed in the window has to change in the
// tests too.
QPushButton* botao(QWidget* w, const QString& texto)
{
    for (QPushButton* b : w->findChildren<QPushButton*>())
        if (b->text() == texto)
            return b;
    return nullptr;
}

// Gives a program's output as text. The outcome of the run itself is not reported, so a tool that
// fails shows up as missing text in the caller's checks.
QString saida(const QString& programa, const QStringList& args)
{
    QByteArray texto;
    FerramentasTeste::rodar(programa, args, {}, &texto);
    return QString::fromUtf8(texto);
}

// Collects the row texts in order, so a test can compare the whole list at once and catch extra or
// swapped rows.
QStringList linhas(QListWidget* lista)
{
    QStringList r;
    for (int i = 0; i < lista->count(); ++i)
        r << lista->item(i)->text();
    return r;
}

// Waits until every send started before has told its end: sends take turns,
// and one whose manager is gone by its turn ends then, as cancelled.
bool enviosAnterioresTerminados()
{
    // Shared ownership, because the callback may still run after the wait below has timed out and
    // this function has returned.
    auto terminou = std::make_shared<bool>(false);
    {
        // Lives just for this block: it is gone before the queued send gets its turn, so the send
        // ends there and uploads nothing.
        QNetworkAccessManager semUso;
        BackupNuvem::enviar(
            &semUso, true, [terminou](BackupNuvem::ResultadoEnvio, const QString&) { *terminou = true; });
    }
    // Keeps the event loop running while it waits, which the earlier sends need to finish. Gives
    // false when the time limit passes first.
    return QTest::qWaitFor([terminou] { return *terminou; }, PrazosTeste::kLongoMs);
}

} // namespace

// The database state and the server are set up anew for each test and each data row, while the key
// ring is made once and shared. Slots run in the order they are declared, which matters for the
// restore test at the end.
class TesteBackupNuvemDialog : public QObject {
    Q_OBJECT

    ServidorBackupTeste* servidor = nullptr;
    // Its parts must stay together: the ring and the recovery part go to the server, and the data
    // key goes to this computer and encrypts the version that is restored. Mixing parts of two
    // rings would leave a backup that the password cannot open.
    BackupNuvem::ChaveiroNovo novo;
    // Receives the "file" addresses the program asks the desktop to open and keeps them in
    // pedidos.
    DesktopTeste desktop;

    // Turns backup on at both ends without going through the window: the server gets the ring
    // under number 1 and this computer gets the data key with the same number. Call it after
    // prepararBanco, and before creating the dialog, which reads the state as it is built.
    bool ligarAqui()
    {
        servidor->chaveiros.insert(1, novo.chaveiro);
        servidor->recuperacao = novo.recuperacao;
        return EstadoBackupTeste::ativarAqui(novo.chaveDados, 1);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Expected dates are written in local time, three hours behind UTC for the dates used
        // here. Without a fixed zone the results would depend on the machine; tzset makes the C
        // library read the new value.
        qputenv("TZ", "America/Sao_Paulo");
        tzset();
        // From here on message boxes take their answers from Caixa::responder and are read back
        // through Caixa::mostradas.
        Caixa::ativarModoTeste();
        // Opening a saved PDF becomes a call to abrir on this object, so the test can count the
        // requests and no viewer starts.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &desktop, "abrir");
        QString erro;
        QVERIFY2(BackupNuvem::criarChaveiro(kSenha, &novo, &erro), qPrintable(erro));
    }

    void init()
    {
        QVERIFY(EstadoBackupTeste::prepararBanco(QStringLiteral("tok-teste")));
        // The ID ends up in the PDF's file name and in the copied text. The angle brackets in the
        // name show whether it is treated as plain text on the recovery sheet.
        QVERIFY(BancoTeste::executar(
            QStringLiteral("UPDATE meu_cadastro SET id_sistema = 'ABCD12345678', nome = 'Ana <Souza>' WHERE id = 1")));
        servidor = new ServidorBackupTeste(this);
        QVERIFY(servidor->ligar());
        // The result is dropped: taking the list empties it, so boxes from an earlier test cannot
        // upset the isEmpty() checks.
        Caixa::mostradas();
        desktop.pedidos.clear();
    }

    // Runs after a failed check as well, so no server outlives its own test or row.
    void cleanup() { delete servidor; }

    void estados_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<bool>("ligado");
        QTest::addColumn<bool>("ativarVisivel");
        QTest::addColumn<bool>("agoraVisivel");
        // An empty token means no account: neither activating nor sending is offered.
        QTest::newRow("sem conta") << QString() << false << false << false;
        QTest::newRow("desligado") << "tok-teste" << false << true << false;
        QTest::newRow("ligado") << "tok-teste" << true << false << true;
    }

    void estados()
    {
        QFETCH(QString, token);
        QFETCH(bool, ligado);
        QFETCH(bool, ativarVisivel);
        QFETCH(bool, agoraVisivel);
        // Replaces the state init() has just written, because the row may need an empty token. It
        // has to come before ligarAqui, which builds on that state.
        QVERIFY(EstadoBackupTeste::prepararBanco(token));
        if (ligado)
            QVERIFY(ligarAqui());
        BackupNuvemDialog d;
        // isVisible() is true just for widgets whose window is shown, so the checks below depend
        // on this call.
        d.show();
        QCOMPARE(botao(&d, QStringLiteral("Ativar backup na nuvem"))->isVisible(), ativarVisivel);
        QCOMPARE(botao(&d, QStringLiteral("Fazer backup agora"))->isVisible(), agoraVisivel);
        QCOMPARE(d.findChild<QListWidget*>()->isVisible(), ligado);
        QCOMPARE(botao(&d, QStringLiteral("Restaurar a versão selecionada"))->isVisible(), ligado);
        QCOMPARE(botao(&d, QStringLiteral("Trocar plano"))->isVisible(), ligado);
        QVERIFY(botao(&d, QStringLiteral("Fechar"))->isVisible());
        // When off, the window settles at a smaller height once layout events have run, hence the
        // retries. When on, the single row is the message that there are no versions, since the
        // server has none stored.
        if (!ligado)
            QTRY_VERIFY(d.width() == 640 && d.height() >= 200 && d.height() < 680);
        else
            QTRY_COMPARE(d.findChild<QListWidget*>()->count(), 1);
    }

    void ultimoEnvio_data()
    {
        QTest::addColumn<QString>("guardado");
        QTest::addColumn<QString>("visto");
        // A null value means nothing has been sent yet and gets its own words, whereas a value
        // that is not a date leaves the bold part empty.
        QTest::newRow("nenhum") << QString() << "ainda nenhum";
        // 13:05 UTC less three hours gives 10h05 in São Paulo.
        QTest::newRow("hora local") << "2026-12-26T13:05:00.000Z" << "26/12/2026 às 10h05";
        QTest::newRow("não é data") << "ontem" << QString();
    }

    void ultimoEnvio()
    {
        QFETCH(QString, guardado);
        QFETCH(QString, visto);
        QVERIFY(ligarAqui());
        // Written before the dialog exists, because the label is read straight after construction,
        // with no event loop in between.
        QVERIFY(BancoTeste::executar(QStringLiteral("UPDATE meu_cadastro SET backup_ultimo_envio = ?"), { guardado }));
        BackupNuvemDialog d;
        QVERIFY(d.findChild<QLabel*>(QStringLiteral("situacao"))
                    ->text()
                    .contains(QStringLiteral("Último envio: <b>%1</b>").arg(visto)));
    }

    void tamanhoNoEstadoLigado_data()
    {
        QTest::addColumn<int>("altura");
        QTest::addColumn<int>("esperada");
        // 600 is the limit: a window of 599 is raised to 680, while one of 600 keeps the size it
        // has.
        QTest::newRow("599 cresce") << 599 << 680;
        QTest::newRow("600 fica") << 600 << 600;
    }

    void tamanhoNoEstadoLigado()
    {
        QFETCH(int, altura);
        QFETCH(int, esperada);
        QVERIFY(ligarAqui());
        BackupNuvemDialog d;
        d.resize(640, altura);
        // Called directly after the resize so that the row's height is the one judged, and not the
        // height the constructor left.
        d.atualizarSituacao();
        QTRY_COMPARE(d.height(), esperada);
    }

    void dicaDaSenha_data()
    {
        QTest::addColumn<QString>("primeira");
        QTest::addColumn<QString>("segunda");
        QTest::addColumn<QString>("trecho");
        QTest::addColumn<bool>("pode");
        QTest::newRow("vazia") << QString() << QString() << QString() << false;
        // Ten characters are needed, so nine leave one missing.
        QTest::newRow("nove") << "123456789" << QString() << "Faltam 1 caractere(s)." << false;
        // Ten spaces already reach the minimum; the password is not trimmed, and the hint moves on
        // to asking for the repetition.
        QTest::newRow("espaços contam") << "          " << QString() << "Agora repita" << false;
        QTest::newRow("só maiúsculas diferem") << "abcdefghij" << "ABCDEFGHIJ" << "não são iguais" << false;
        QTest::newRow("espaço a mais difere") << "abcdefghij" << "abcdefghij " << "não são iguais" << false;
        QTest::newRow("conferem") << "ção abcdefg" << "ção abcdefg" << "✓ As senhas conferem." << true;
    }

    void dicaDaSenha()
    {
        QFETCH(QString, primeira);
        QFETCH(QString, segunda);
        QFETCH(QString, trecho);
        QFETCH(bool, pode);
        // Starts as the opposite of the expected value, so a function that forgot to set it would
        // fail the comparison.
        bool liberado = !pode;
        const QString dica = BackupNuvem::dicaDaSenha(primeira, segunda, &liberado);
        QCOMPARE(liberado, pode);
        // Every string contains the empty string, so a row that expects no hint must check for
        // emptiness instead.
        QVERIFY2(trecho.isEmpty() ? dica.isEmpty() : dica.contains(trecho), qPrintable(dica));
    }

    // Activation from the window through the sheet (PDF) to the first backup.
    void ativaEFazOPrimeiroBackup()
    {
        const QString pdf = QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                                .filePath(QStringLiteral("Orvela - Folha de recuperacao - ABCD12345678.pdf"));
        QVERIFY(QDir().mkpath(QFileInfo(pdf).absolutePath()));
        // Ensures that the PDF examined below was written by this run.
        QFile::remove(pdf);
        BackupNuvemDialog d;
        d.show();
        QString chaveVista;
        // Each callback must be in place before the click that opens its window, because it runs
        // while that window is open. Here they nest: the form, then the sheet, then the sheet
        // shown again.
        aoAbrirModal([&](QWidget* w) {
            auto* form = qobject_cast<QDialog*>(w);
            form->findChild<QLineEdit*>(QStringLiteral("senha"))->setText(kSenha);
            form->findChild<QLineEdit*>(QStringLiteral("repetir"))->setText(kSenha);
            QVERIFY(botao(form, QStringLiteral("Continuar"))->isEnabled());
            // The form is still open when this wait is set up, so it is passed in to tell it apart
            // from the sheet.
            aoAbrirModal(
                [&](QWidget* f) {
                    auto* folha = qobject_cast<QDialog*>(f);
                    auto* guardei = folha->findChild<QCheckBox*>();
                    // The confirmation box stays locked until the key has been saved or copied.
                    QVERIFY(!guardei->isEnabled());
                    // A cancelled save changes nothing.
                    botao(folha, QStringLiteral("Salvar a folha em PDF (para imprimir)"))->click();
                    QVERIFY(!guardei->isEnabled());
                    // Queues the path as the answer to the save question. Nothing was queued for
                    // the first click, which is why that one counted as cancelled.
                    Caixa::responder(pdf);
                    botao(folha, QStringLiteral("Salvar a folha em PDF (para imprimir)"))->click();
                    QVERIFY(guardei->isEnabled());
                    // The key's label is recognised by its shape, thirteen groups joined by twelve
                    // hyphens. A change to the key format has to be repeated here.
                    for (QLabel* l : folha->findChildren<QLabel*>())
                        if (l->text().count(QLatin1Char('-')) == 12)
                            chaveVista = l->text();
                    // Escape does not end the sheet; only "Concluir" does.
                    folha->reject();
                    // After the reject the sheet comes up again, and this callback finishes it.
                    // The check box found the first time is used again, so it relies on the sheet
                    // being the same object.
                    aoAbrirModal([guardei](QWidget* de_novo) {
                        guardei->setChecked(true);
                        botao(de_novo, QStringLiteral("Concluir"))->click();
                    });
                },
                10000, form);
            botao(form, QStringLiteral("Continuar"))->click();
        });
        botao(&d, QStringLiteral("Ativar backup na nuvem"))->click();
        // Nobody clicks "Fazer backup agora" in this test: activation itself starts the first
        // upload.
        QTRY_VERIFY_WITH_TIMEOUT(servidor->versoes.size() == 1, 30000);
        // The list is loaded again once the upload's answer is in, which on a
        // loaded machine can come well after the server stored the version:
        // until then it still says there is none. Wait for the version's row.
        QListWidget* versoes = d.findChild<QListWidget*>();
        // A count of 1 is not enough, because the message row counts too; a version's row differs
        // by carrying an id under Qt::UserRole.
        QTRY_VERIFY_WITH_TIMEOUT(
            versoes->count() == 1 && !versoes->item(0)->data(Qt::UserRole).toString().isEmpty(), 30000);
        QVERIFY(versoes->currentItem());
        QVERIFY(BackupNuvem::ativo());
        QVERIFY(QApplication::overrideCursor() == nullptr);

        const auto caixas = Caixa::mostradas();
        QVERIFY(!caixas.isEmpty());
        QVERIFY2(caixas.last().texto.startsWith(QStringLiteral("Backup enviado (")), qPrintable(caixas.last().texto));
        // One request for two clicks: the cancelled save opened nothing.
        QCOMPARE(desktop.pedidos.size(), 1);
        QCOMPARE(desktop.pedidos.first().toLocalFile(), pdf);

        QCOMPARE(QFile(pdf).permissions() & 0077, QFileDevice::Permissions());
        const QString info = saida(QStringLiteral("pdfinfo"), { pdf });
        QVERIFY2(info.contains(QStringLiteral("Folha de recuperação do backup")), qPrintable(info));
        QVERIFY2(info.contains(QStringLiteral("(A4)")), qPrintable(info));
        // The "-" makes pdftotext write to standard output, where saida can pick it up.
        const QString texto = saida(QStringLiteral("pdftotext"), { pdf, QStringLiteral("-") });
        // "Ana <Souza>" must come out whole; read as markup, the part in brackets would vanish
        // from the page.
        for (const QString& trecho : { QStringLiteral("Orvela — Folha de recuperação do backup"),
                 QStringLiteral("Consultório: Ana <Souza>"), QStringLiteral("ABCD12345678"),
                 QStringLiteral("Para que serve"), QStringLiteral("Guarde com cuidado"),
                 QStringLiteral("Quem tiver esta folha consegue abrir os seus backups.") })
            QVERIFY2(texto.contains(trecho), qPrintable(trecho));
        QVERIFY(!chaveVista.isEmpty());
        // The PDF may break the key across lines, so all white space is removed from the extracted
        // text before looking for it.
        QVERIFY2(texto.simplified().remove(QLatin1Char(' ')).contains(chaveVista), qPrintable(texto));
        // The key shown opens the key ring that was sent.
        QByteArray chave;
        // The key as read from the sheet is used, not the one in memory, so the formatted text is
        // proved to work. The result is checked right after the call, which relies on the callback
        // having run by then.
        BackupNuvem::abrirChaveiro(servidor->chaveiros.value(1), false, chaveVista,
            [&chave](const QByteArray& c, const QString&) { chave = c; });
        QCOMPARE(chave.size(), 32);
    }

    void copiarAChave()
    {
        // Copying the key is the other way to unlock the confirmation box, with no PDF saved.
        aoAbrirModal([](QWidget* f) {
            auto* guardei = f->findChild<QCheckBox*>();
            QPushButton* copiar = botao(f, QStringLiteral("Copiar a chave"));
            copiar->click();
            QCOMPARE(copiar->text(), QStringLiteral("Copiado!"));
            QVERIFY(guardei->isEnabled() && guardei->toolTip().isEmpty());
            QPushButton* concluir = botao(f, QStringLiteral("Concluir"));
            guardei->setChecked(true);
            // Taking the tick away must disable "Concluir" again, not just leave it as it was.
            guardei->setChecked(false);
            QVERIFY(!concluir->isEnabled());
            guardei->setChecked(true);
            concluir->click();
        });
        // A fixed key lets the expected clipboard text be computed. The call returns once
        // "Concluir" has closed the sheet, so the clipboard can be read next.
        BackupNuvem::mostrarFolhaRecuperacao(nullptr, QByteArray(32, '\x01'));
        QCOMPARE(QGuiApplication::clipboard()->text(),
            QStringLiteral("ID Sistema: ABCD12345678\nChave de recuperação: ")
                + BackupNuvem::codificarChaveRecuperacao(QByteArray(32, '\x01')));
    }

    void linhasDasVersoes()
    {
        QVERIFY(ligarAqui());
        // Covers odd server data. 02:30 UTC falls on the day before at 23h30; 1536.9 bytes are cut
        // to 1 KB; and a negative, huge or missing size also shows 1 KB. An unreadable date leaves
        // its places blank, unknown labels such as "Semanal" pass unchanged, and an entry that is
        // not an object still gets a row.
        const QJsonArray versoes {
            QJsonObject { { "id", "v9" }, { "criado_em", "2026-12-26T02:30:00.000Z" }, { "tamanho", 1536.9 },
                { "mantida_como", "diaria" }, { "chaveiro_versao", 1 } },
            QJsonObject { { "id", 7 }, { "criado_em", "2026-12-20T15:00:00.000Z" }, { "tamanho", 2048 },
                { "mantida_como", "mais_recente" } },
            QJsonObject { { "id", "v1" }, { "criado_em", "ontem" }, { "tamanho", -5 }, { "mantida_como", "Semanal" } },
            QJsonObject { { "id", "v0" }, { "tamanho", 1e300 }, { "mantida_como", "mensal" } },
            QJsonValue(3),
        };
        // This scripted answer takes the place of the server's own version list.
        servidor->roteirizar("GET", ServidorBackupTeste::kVersoes, { Resposta::json(200, { { "versoes", versoes } }) });
        BackupNuvemDialog d;
        auto* lista = d.findChild<QListWidget*>();
        QTRY_COMPARE(lista->count(), 5);
        QCOMPARE(linhas(lista),
            QStringList({ QStringLiteral("25/12/2026 às 23h30  ·  1 KB  ·  diária"),
                QStringLiteral("20/12/2026 às 12h00  ·  2 KB  ·  a mais recente"),
                QStringLiteral(" às   ·  1 KB  ·  Semanal"), QStringLiteral(" às   ·  1 KB  ·  mensal"),
                QStringLiteral(" às   ·  1 KB  ·  ") }));
        // The first row is selected without any click, so the restore button has a target at once.
        QCOMPARE(lista->currentRow(), 0);
        // A numeric id cannot be restored: nothing is asked.
        lista->setCurrentRow(1);
        botao(&d, QStringLiteral("Restaurar a versão selecionada"))->click();
        QVERIFY(Caixa::mostradas().isEmpty());
    }

    void linhasQueSoInformam_data()
    {
        QTest::addColumn<Resposta>("resposta");
        QTest::addColumn<QString>("linha");
        QTest::newRow("vazia") << Resposta::json(200, { { "versoes", QJsonArray() } })
                               << "Nenhuma versão guardada ainda.";
        // The error code is turned into a sentence for the user; the test compares just its
        // beginning.
        QTest::newRow("erro") << Resposta::json(401, { { "erro", "token_invalido" } })
                              << "Não foi possível carregar as versões: Este computador não está mais conectado";
    }

    void linhasQueSoInformam()
    {
        QFETCH(Resposta, resposta);
        QFETCH(QString, linha);
        QVERIFY(ligarAqui());
        servidor->roteirizar("GET", ServidorBackupTeste::kVersoes, { resposta });
        BackupNuvemDialog d;
        auto* lista = d.findChild<QListWidget*>();
        // No event has been processed since construction, so the answer cannot be in yet and the
        // loading row must be the one showing.
        QCOMPARE(linhas(lista), QStringList { QStringLiteral("Carregando...") });
        botao(&d, QStringLiteral("Restaurar a versão selecionada"))->click();
        QTRY_VERIFY(lista->count() == 1 && lista->item(0)->text().startsWith(linha));
        // Selects the message row by hand: having a current row must not be enough to start a
        // restore.
        lista->setCurrentRow(0);
        botao(&d, QStringLiteral("Restaurar a versão selecionada"))->click();
        QVERIFY(Caixa::mostradas().isEmpty());
    }

    void plano()
    {
        QVERIFY(ligarAqui());
        // Markup and "%1" in a plan's name show as the server wrote them.
        servidor->descricaoDePlano[QStringLiteral("basico")].first = QStringLiteral("<i>Básico %1</i>");
        BackupNuvemDialog d;
        auto* texto = d.findChild<QLabel*>(QStringLiteral("textoPlano"));
        auto* escolha = d.findChild<QComboBox*>();
        QPushButton* trocar = botao(&d, QStringLiteral("Trocar plano"));
        QTRY_COMPARE(escolha->count(), 2);
        // The label shows rich text, so the name has to be escaped there, while the combo box
        // shows plain text and takes it unescaped. The "%1" must also survive, so the name cannot
        // be part of a string that is still to be filled by arg().
        QCOMPARE(texto->text(),
            QStringLiteral(
                "Plano atual: <b>&lt;i&gt;Básico %1&lt;/i&gt;</b> — dá para voltar até <b>7 dias</b>."));
        QCOMPARE(escolha->itemText(0), QStringLiteral("<i>Básico %1</i> — volta até 7 dias  (atual)"));
        QCOMPARE(escolha->itemText(1), QStringLiteral("Mais — volta até 30 dias"));
        QCOMPARE(escolha->currentIndex(), 0);
        // The button is enabled just while the choice differs from the current plan, and going
        // back to that plan disables it again.
        QVERIFY(!trocar->isEnabled());
        escolha->setCurrentIndex(1);
        QVERIFY(trocar->isEnabled());
        escolha->setCurrentIndex(0);
        QVERIFY(!trocar->isEnabled());
        escolha->setCurrentIndex(1);
        trocar->click();
        QStringList vistas;
        // Reading the boxes removes them, so each retry adds to vistas; a plain assignment could
        // lose a box seen in an earlier round.
        QTRY_VERIFY((vistas += caixasVistas(), !vistas.isEmpty()));
        QCOMPARE(vistas, QStringList { QStringLiteral("Trocar plano | Plano trocado para Mais.") });
        QCOMPARE(servidor->plano, QStringLiteral("mais"));
        // The mark moves after the new plan has been read back, which can come later than the
        // message box.
        QTRY_VERIFY(escolha->itemText(1).endsWith(QStringLiteral("(atual)")));
        QVERIFY(!trocar->isEnabled());
    }

    void planoQueNaoCarrega()
    {
        QVERIFY(ligarAqui());
        servidor->roteirizar("GET", ServidorBackupTeste::kPlano, { Resposta::json(500, { { "erro", "<b>x</b>" } }) });
        BackupNuvemDialog d;
        auto* texto = d.findChild<QLabel*>(QStringLiteral("textoPlano"));
        QTRY_VERIFY(texto->text().startsWith(QStringLiteral("Não foi possível carregar o plano: ")));
        // The server's error text goes into a rich text label, so its tags must arrive escaped.
        QVERIFY(!texto->text().contains(QStringLiteral("<b>x")));
        QCOMPARE(d.findChild<QComboBox*>()->count(), 0);
        // With no plans loaded there is nothing to choose, so the button must stay disabled.
        QVERIFY(!botao(&d, QStringLiteral("Trocar plano"))->isEnabled());
    }

    // A change that deletes versions asks with the number, declining sends
    // nothing more, and confirming repeats the same plan with that number.
    void trocaQueApagaVersoes_data()
    {
        QTest::addColumn<int>("guardadas");
        QTest::addColumn<bool>("sim");
        QTest::addColumn<QString>("pergunta");
        QTest::addColumn<QString>("resultado");
        // The basic plan keeps three versions: 4 stored means 1 deleted and 5 means 2, which
        // covers the singular and the plural wording.
        QTest::newRow("uma, sim") << 4 << true << "Isto vai apagar 1 versão de backup. Continuar?"
                                  << "Plano trocado para Básico.\n1 versão antiga foi apagada.";
        QTest::newRow("duas, sim") << 5 << true << "Isto vai apagar 2 versões de backup. Continuar?"
                                   << "Plano trocado para Básico.\n2 versões antigas foram apagadas.";
        QTest::newRow("duas, não") << 5 << false << "Isto vai apagar 2 versões de backup. Continuar?" << QString();
    }

    void trocaQueApagaVersoes()
    {
        QFETCH(int, guardadas);
        QFETCH(bool, sim);
        QFETCH(QString, pergunta);
        QFETCH(QString, resultado);
        QVERIFY(ligarAqui());
        // Set before the dialog loads, so "mais" at index 1 is the current plan and choosing index
        // 0 is the change that deletes.
        servidor->plano = QStringLiteral("mais");
        for (int i = 0; i < guardadas; ++i)
            servidor->versoes.append({ i + 1, 1, QByteArray("x") });
        BackupNuvemDialog d;
        auto* escolha = d.findChild<QComboBox*>();
        QTRY_COMPARE(escolha->count(), 2);
        QCOMPARE(escolha->currentIndex(), 1);
        escolha->setCurrentIndex(0);
        Caixa::responder(sim ? QMessageBox::Yes : QMessageBox::No);
        botao(&d, QStringLiteral("Trocar plano"))->click();
        QStringList vistas;
        // Agreeing shows the question and then the result, whereas declining shows the question
        // alone.
        const int esperadas = sim ? 2 : 1;
        QTRY_VERIFY((vistas += caixasVistas(), vistas.size() >= esperadas));
        QCOMPARE(vistas.first(), QStringLiteral("Trocar plano | ") + pergunta);
        const auto puts = servidor->pedidosPara(ServidorBackupTeste::kPlano);
        int trocas = 0;
        // The same path also answers the GET that loads the plan, so just the PUT requests are
        // counted: one that brings back the number and, after a yes, one that confirms it.
        for (const auto& p : puts)
            trocas += p.metodo == "PUT";
        QCOMPARE(trocas, sim ? 2 : 1);
        if (sim) {
            QCOMPARE(vistas.at(1), QStringLiteral("Trocar plano | ") + resultado);
            QCOMPARE(servidor->plano, QStringLiteral("basico"));
            // The list is loaded again after the change and shows the three versions left.
            QTRY_COMPARE(d.findChild<QListWidget*>()->count(), 3);
        } else {
            QCOMPARE(servidor->plano, QStringLiteral("mais"));
            // Declining puts the choice back on the plan still in force.
            QTRY_COMPARE(escolha->currentIndex(), 1);
        }
    }

    void fecharNoMeioDaChamada()
    {
        QVERIFY(ligarAqui());
        // The answer is held back for 800 ms, long enough for the window to be gone when it
        // arrives.
        Resposta lenta = Resposta::json(201, { { "id", "1" } }, 800);
        servidor->roteirizar("POST", ServidorBackupTeste::kVersoes, { lenta });
        {
            BackupNuvemDialog d;
            botao(&d, QStringLiteral("Fazer backup agora"))->click();
            // The wait cursor shows that the backup is under way, so the block ends in the middle
            // of it.
            QTRY_VERIFY(QApplication::overrideCursor() != nullptr);
        }
        // The cursor belongs to the whole application, so closing the window must give it back
        // without waiting for the answer.
        QVERIFY(QApplication::overrideCursor() == nullptr);
        // Without this wait, the check for boxes could pass simply because the late answer had not
        // come yet.
        QVERIFY(enviosAnterioresTerminados());
        QVERIFY(Caixa::mostradas().isEmpty());
    }

    // Last: the restart ends every event loop of this process.
    void restauraAVersaoEscolhida()
    {
        QVERIFY(ligarAqui());
        const QString corpo = QDir::temp().filePath(QStringLiteral("origem.db"));
        // VACUUM INTO refuses a target file that already has content, so one left by an earlier
        // run would make it fail.
        QFile::remove(corpo);
        QSqlQuery q;
        QVERIFY(q.exec(QStringLiteral("VACUUM INTO '%1'").arg(corpo)));
        // Changed after the copy was made, so the name tells the two databases apart: "Ana
        // <Souza>" is in the backup, "depois" in the one in use.
        QVERIFY(BancoTeste::executar(QStringLiteral("UPDATE meu_cadastro SET nome = 'depois' WHERE id = 1")));
        const QString cifrado = corpo + QStringLiteral(".bin");
        // Must use the data key held in the ring on the server, because the restore gets its key
        // by opening that ring with the password.
        QVERIFY(BackupNuvem::cifrarArquivo(corpo, cifrado, novo.chaveDados));
        QFile f(cifrado);
        QVERIFY(f.open(QIODevice::ReadOnly));
        servidor->versoes.append({ 1, 1, f.readAll() });

        QTemporaryDir dir;
        const QString marca = dir.filePath(QStringLiteral("iniciado"));
        const QString script = dir.filePath(QStringLiteral("orvela.AppImage"));
        QFile s(script);
        QVERIFY(s.open(QIODevice::WriteOnly));
        // The script stands in for the program: it writes its arguments to a marker file, whose
        // existence later proves that the restart launched it.
        s.write(QStringLiteral("#!/bin/sh\necho \"$@\" > '%1'\n").arg(marca).toUtf8());
        // Closing writes out the buffered text, and Linux refuses to execute a file that is still
        // open for writing.
        s.close();
        QVERIFY(s.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        qputenv("APPIMAGE", script.toUtf8());

        BackupNuvemDialog d;
        auto* lista = d.findChild<QListWidget*>();
        // Waits for a real version and not a message row, since the restore button does nothing
        // without an id.
        QTRY_VERIFY(lista->count() == 1 && lista->currentItem() && !lista->item(0)->data(Qt::UserRole).toString().isEmpty());
        // Kept as a pointer instead of being looked up by caption each time, as the caption itself
        // is checked after the failed attempt.
        QPushButton* restaurar = botao(&d, QStringLiteral("Restaurar a versão selecionada"));
        // The restored copy is placed beside the database under this suffix.
        const QString alvo = DbLocal::caminhoBanco() + QStringLiteral(".restaurar");

        // A wrong password stops at the key ring, even here.
        Caixa::responder(QMessageBox::Yes);
        aoAbrirModal([](QWidget* w) {
            auto* e = qobject_cast<QInputDialog*>(w);
            QCOMPARE(e->textEchoMode(), QLineEdit::Password);
            e->setTextValue(QStringLiteral("senha errada de backup"));
            e->accept();
        });
        restaurar->click();
        QStringList vistas;
        // The first box is the confirmation question and the second is the refusal, so the message
        // to check is at index 1.
        QTRY_VERIFY_WITH_TIMEOUT((vistas += caixasVistas(), vistas.size() >= 2), 20000);
        QCOMPARE(vistas.at(1), QStringLiteral("Restaurar backup | A senha de backup não abre este backup."));
        QVERIFY(restaurar->isEnabled());
        QCOMPARE(restaurar->text(), QStringLiteral("Restaurar a versão selecionada"));
        QVERIFY(QApplication::overrideCursor() == nullptr);
        // A refused password must not leave a file waiting to be restored.
        QVERIFY(!QFileInfo::exists(alvo));

        Caixa::responder(QMessageBox::Yes);
        aoAbrirModal([](QWidget* w) {
            auto* e = qobject_cast<QInputDialog*>(w);
            e->setTextValue(kSenha);
            e->accept();
        });
        restaurar->click();
        // The marker appears once the script has run, which is the last step of the restore.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(marca), 20000);
        qunsetenv("APPIMAGE");
        vistas = caixasVistas();
        QVERIFY(vistas.contains(
            QStringLiteral("Restaurar backup | Backup pronto para restaurar. O sistema vai reiniciar agora.")));
        QVERIFY(BackupNuvem::reiniciando());
        // The old name shows that the copy comes from the backup and not from the current
        // database.
        QCOMPARE(BancoTeste::ler(alvo, QStringLiteral("SELECT nome FROM meu_cadastro")).toString(),
            QStringLiteral("Ana <Souza>"));
        // The encrypted download is a temporary file next to the database and must be gone once
        // the copy is ready.
        QVERIFY(!QFileInfo::exists(QFileInfo(DbLocal::caminhoBanco()).absolutePath() + QStringLiteral("/.backup-baixado.bin")));
        QVERIFY(QApplication::overrideCursor() == nullptr);
    }
};

ORVELA_TESTE_MAIN(TesteBackupNuvemDialog)
#include "tst_backupnuvemdialog.moc"
