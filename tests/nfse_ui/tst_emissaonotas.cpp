// Issuing from the month list: every refusal in its order, the emission
// options with the retry deadline and the first-production warning, and a
// whole month issued against the national service's stand-in over mutual TLS.
#include "support/AmbienteTeste.h"
#include "support/BancoTeste.h"
#include "support/CertificadosTeste.h"
#include "support/FerramentasTeste.h"
#include "support/NotaDanfseTeste.h"
#include "support/NotasMesTeste.h"
#include "support/SefinTeste.h"
#include "support/ServidorHttpTeste.h"
#include "support/Telas.h"

#include "app/Preferencias.h"
#include "nfse/NfseConfig.h"
#include "nfse/NfseFila.h"
#include "nfse/NfseSefin.h"
#include "nfse_ui/ConfirmarEmissao.h"
#include "nfse_ui/NotasFiscaisDialog.h"
#include "ui/Caixa.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QInputDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

using namespace NotasMesTeste;
using Resposta = ServidorHttpTeste::Resposta;

namespace {

const QString kEnvio = QStringLiteral("/SefinNacional/nfse");
// The same bytes lock the .pfx in initTestCase and are typed into the password prompt through
// Modais, so a change here reaches both sides. They are plain ASCII, which is why fromLatin1 gives
// back the exact text.
const QByteArray kSenha = QByteArrayLiteral("senha-da-lista");
const QString kOpcoes = QStringLiteral("Emitir notas fiscais");
// Index i is the same patient here, in semearMes's names and in pacientes_: 0 is Ana, 1 is Bia, 2
// is Caio. emiteOMes pairs answers and requests by that index, so the order must not change in one
// place alone.
const QStringList kCpfs { QStringLiteral("11144477735"), QStringLiteral("12345678909"), QStringLiteral("98765432100") };

// Answers every modal window the code under test opens, one at a time, and
// writes down the title of each: the options dialog presses `botao` (after
// ticking "Entendi" when `entendi`), the password prompt types `senha` (or
// cancels when it is empty), any other window is closed.
class Modais : public QObject {
public:
    QString botao = QStringLiteral("Cancelar");
    bool entendi = false;
    // Left empty by default, so a test that sets nothing sees the prompt cancelled.
    QString senha;
    QStringList titulos;

    Modais()
    {
        // The code under test blocks in a modal window's nested event loop, where timers still
        // fire. Polling every 10 ms is what lets the answer come while the test itself is stuck
        // inside emitirSelecionadas.
        connect(&timer, &QTimer::timeout, this, [this] { tratar(); });
        timer.start(10);
    }

private:
    void tratar()
    {
        QWidget* w = QApplication::activeModalWidget();
        // A window gets one answer only, even if it is still the active one at the next tick.
        if (!w || vistos.contains(w))
            return;
        vistos << w;
        // Titles are noted before the window is answered, in the order the windows came up, and
        // the tests compare the whole list.
        titulos << w->windowTitle();
        if (auto* in = qobject_cast<QInputDialog*>(w)) {
            if (senha.isEmpty())
                in->reject();
            else {
                in->setTextValue(senha);
                in->accept();
            }
        } else if (w->windowTitle() == kOpcoes) {
            // The tick must come before the press: with the first-production warning shown, the
            // issuing buttons stay disabled until the box is ticked, and click() on a disabled
            // button does nothing. The window would then stay open, since it is already in
            // `vistos`.
            if (entendi)
                w->findChild<QCheckBox*>()->setChecked(true);
            Telas::botao(w, botao)->click();
        } else {
            w->close();
        }
    }

    QTimer timer;
    // QPointer turns null when its window is destroyed, so a later dialog that happens to be
    // created at the same address is not taken for one already answered.
    QList<QPointer<QWidget>> vistos;
};

// Joins each recorded box as "title | text", the form in which recusas_data writes its expected
// boxes.
QStringList caixas()
{
    QStringList r;
    for (const Caixa::Registro& c : Caixa::mostradas())
        r << c.titulo + QStringLiteral(" | ") + c.texto;
    return r;
}

// First day of the previous month. Going to day 1 before stepping back avoids any clamping of the
// day, and the year follows: from 15 January 2026 it gives 1 December 2025.
QDate mesPassado()
{
    const QDate hoje = QDate::currentDate();
    return QDate(hoje.year(), hoje.month(), 1).addMonths(-1);
}

// Finds the month list's footer by its word wrap, as the first wrapping label among the children.
// Another wrapping label placed ahead of it would be picked instead, and with none the result is
// null.
QLabel* rodape(QWidget* janela)
{
    for (QLabel* l : janela->findChildren<QLabel*>())
        if (l->wordWrap())
            return l;
    return nullptr;
}

} // namespace

// Each test starts from an empty queue, a reset server, a valid configuration and three freshly
// seeded patients, then drives NotasFiscaisDialog or confirmarEmissao directly. Modal windows are
// answered from timers set up before the blocking call. The queue is a single instance that
// outlives each test, which is why init checks it and cleanup waits for it.
class TesteEmissaoNotas : public QObject {
    Q_OBJECT

    QTemporaryDir pasta_;
    // One server for the whole class: initTestCase starts it and init resets it, so an answer
    // scripted by one test must not be counted on by the next.
    ServidorHttpTeste sefin_;
    std::shared_ptr<NfseCore::Certificado> certificado_;
    QString arquivoCertificado_;
    // Database ids in the order Ana, Bia, Caio, refilled by every init.
    QList<int> pacientes_;

    Nfse::Fila* fila() { return Nfse::Fila::instancia(); }

    // Ana, Bia and Caio with two charged appointments each last month.
    void semearMes()
    {
        // Needed because init runs this before every test: without it the ids of earlier tests
        // would stay in front and pacientes_[1] would no longer be Bia of the current data.
        pacientes_.clear();
        const QStringList nomes { QStringLiteral("Ana"), QStringLiteral("Bia"), QStringLiteral("Caio") };
        for (int i = 0; i < 3; ++i) {
            const int id = paciente(nomes[i], kCpfs[i]);
            // The month starts on day 1, so adding dia - 1 lands on the 3rd and the 17th, days
            // that exist in every month. The hour comes from the patient's index, padded to two
            // digits: 08h00, 09h00 and 10h00, so no two patients share a slot.
            for (int dia : { 3, 17 })
                sessao(id, mesPassado().addDays(dia - 1).toString(QStringLiteral("yyyy-MM-dd")),
                    QStringLiteral("%1h00").arg(8 + i, 2, 10, QLatin1Char('0')));
            pacientes_ << id;
        }
    }

    void marcar(NotasFiscaisDialog& d, const QStringList& nomes)
    {
        QTableWidget* t = tabela(&d);
        // The row is looked up again for every name, because it depends on how the table is
        // sorted. Column 0 holds the tick box.
        for (const QString& n : nomes)
            t->item(linhaDe(t, n), 0)->setCheckState(Qt::Checked);
    }

    void configurarArquivo(const QString& caminho)
    {
        // Starts from the stored configuration and replaces two fields only, so whatever was saved
        // before, such as the environment, stays as it was.
        Nfse::Config c = Nfse::carregarConfig();
        c.certificado_arquivo = caminho;
        c.competencia_regra = QStringLiteral("sessoes");
        QVERIFY(c.salvar());
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Boxes are recorded instead of being opened, which is why recusas finds their texts in
        // caixas() and not among the window titles Modais collects.
        Caixa::ativarModoTeste();
        QString erro;
        QVERIFY2(SefinTeste::iniciar(sefin_, &certificado_, &erro), qPrintable(erro));
        // The pair named "lista" has to be generated before pkcs12() can export it under the same
        // name and kSenha a few lines below.
        QVERIFY2(CertificadosTeste::gerar(QStringLiteral("lista"), CertificadosTeste::Opcoes(), &erro), qPrintable(erro));
        arquivoCertificado_ = pasta_.filePath(QStringLiteral("a1.pfx"));
        QFile f(arquivoCertificado_);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.write(CertificadosTeste::pkcs12(QStringLiteral("lista"), kSenha)) > 0);
        // Closing flushes the buffered bytes, so the dialog finds a complete file when a test
        // makes it read the certificate.
        f.close();
        // Delivery by e-mail is replaced by a function that does nothing, so a note issued in a
        // test sends no message.
        fila()->definirEntregaEmail([](int, int) {});
    }
    void init()
    {
        // An item left by an earlier test would be counted with this one's, and the exact queue
        // sizes compared below would be wrong.
        QCOMPARE(fila()->quantidade(), 0);
        QVERIFY(SefinTeste::recomecar(sefin_));
        // Both waits are cut to a few milliseconds, so three notes go through the queue quickly.
        Nfse::esperas().entrePacientesMs = 10;
        Nfse::esperas().filaEntreItensMs = 20;
        configurarArquivo(arquivoCertificado_);
        // Removes the deadline an earlier test stored. soUmaParaConferir and the "unset" row of
        // prazo depend on starting without one, and both expect 60 minutes.
        Preferencias::loja().remove(QStringLiteral("nfse/prazo_tentativas"));
        Caixa::limpar();
        semearMes();
    }
    void cleanup()
    {
        // Waits up to a minute for notes still being sent, as after soUmaParaConferir, which ends
        // with one queued. Clearing the data first would take the patients away from under the
        // queue.
        QTRY_COMPARE_WITH_TIMEOUT(fila()->quantidade(), 0, 60000);
        AmbienteTeste::limparDados();
    }

    // Each refusal stops before anything is queued and keeps the ticks;
    // some open the configuration right after their box.
    void recusas_data()
    {
        QTest::addColumn<QString>("caso");
        QTest::addColumn<QStringList>("esperadas");
        // Titles of the windows opened, in order. A row that lists the configuration after kOpcoes
        // means the refusal came only after the options were confirmed.
        QTest::addColumn<QStringList>("janelas");
        const QString config = QStringLiteral("Configuração da nota fiscal (NFS-e Nacional)");
        QTest::newRow("month to come")
            << "futuro"
            << QStringList { "Notas fiscais | Este mês ainda não começou: a nota só pode ser emitida no próprio mês "
                             "ou depois." }
            << QStringList {};
        QTest::newRow("nothing ticked") << "nenhuma"
                                        << QStringList { "Notas fiscais | Marque os pacientes (a caixinha ao lado do nome)." }
                                        << QStringList {};
        QTest::newRow("no municipality")
            << "ibge" << QStringList { "Notas fiscais | Antes, informe o código IBGE do município na configuração." }
            << QStringList { config };
        // Only the title is listed: recusas checks the start of this long text itself and then
        // cuts the entry down to the title.
        QTest::newRow("no competência rule") << "regra" << QStringList { "Nota fiscal" } << QStringList { config };
        QTest::newRow("options cancelled") << "cancelar" << QStringList {} << QStringList { kOpcoes };
        QTest::newRow("no certificate file")
            << "arquivo" << QStringList { "Notas fiscais | Antes, configure a nota fiscal (o certificado digital A1)." }
            << QStringList { kOpcoes, config };
        QTest::newRow("password prompt cancelled") << "senha" << QStringList {}
                                                   << QStringList { kOpcoes, "Certificado digital" };
    }
    void recusas()
    {
        QFETCH(QString, caso);
        QFETCH(QStringList, esperadas);
        QFETCH(QStringList, janelas);
        Nfse::Config c = Nfse::carregarConfig();
        if (caso == QLatin1String("ibge"))
            c.cod_municipio = QStringLiteral("355030");
        if (caso == QLatin1String("regra"))
            c.competencia_regra.clear();
        if (caso == QLatin1String("arquivo"))
            c.certificado_arquivo.clear();
        QVERIFY(c.salvar());
        // 180 is not the 60 minutes offered when nothing is stored, so a refusal that fell back to
        // the default would show in the check at the end. Rows that confirm the options are
        // offered this same value and store it again.
        Nfse::Fila::definirPrazoTentativas(180);
        // Only the year and month are used, so it does not matter that addMonths shortens the day,
        // as from 31 January to the end of February.
        const QDate mes = caso == QLatin1String("futuro") ? QDate::currentDate().addMonths(1) : mesPassado();
        NotasFiscaisDialog d(nullptr, mes.year(), mes.month());
        // "futuro" goes without a tick as well: the seeded appointments are all last month. Its
        // expected box is the one about the month, which shows that the month is checked before
        // the ticks.
        if (caso != QLatin1String("nenhuma") && caso != QLatin1String("futuro"))
            marcar(d, { QStringLiteral("Bia") });
        Modais modais;
        // `senha` stays empty in every row, so the one row that reaches the password prompt has it
        // cancelled.
        modais.botao = caso == QLatin1String("cancelar") ? QStringLiteral("Cancelar") : QStringLiteral("Emitir");
        d.emitirSelecionadas();
        QStringList vistas = caixas();
        if (caso == QLatin1String("regra")) {
            QCOMPARE(vistas.size(), 1);
            QVERIFY(vistas.first().startsWith(QStringLiteral(
                "Nota fiscal | Antes de emitir, escolha a regra da competência das notas na configuração (abre a "
                "seguir):")));
            vistas.first() = QStringLiteral("Nota fiscal");
        }
        QCOMPARE(vistas, esperadas);
        QCOMPARE(modais.titulos, janelas);
        QCOMPARE(fila()->quantidade(), 0);
        QCOMPARE(Nfse::Fila::prazoTentativas(), 180);
        if (caso != QLatin1String("nenhuma") && caso != QLatin1String("futuro"))
            QCOMPARE(tabela(&d)->item(linhaDe(tabela(&d), QStringLiteral("Bia")), 0)->checkState(), Qt::Checked);
    }

    // What the options dialog offers for the environment, the count and the
    // production notes issued so far.
    void opcoes_data()
    {
        QTest::addColumn<QString>("ambiente");
        // Status of an earlier note, empty for none. A trailing " teste" makes it a test note:
        // "emitida teste" is stored as "emitida" in environment 2, while a bare status goes into
        // environment 1.
        QTest::addColumn<QString>("anterior");
        QTest::addColumn<int>("quantidade");
        QTest::addColumn<bool>("aviso");
        QTest::addColumn<QString>("sim");
        QTest::addColumn<bool>("soUma");
        QTest::newRow("test, three") << "2" << "" << 3 << false << "Emitir as 3" << false;
        QTest::newRow("first production, three") << "1" << "" << 3 << true << "Emitir as 3" << true;
        QTest::newRow("first production, one") << "1" << "" << 1 << true << "Emitir" << false;
        // A cancelled production note was issued once, so the warning is gone; a pending one, in
        // the next row, was not and leaves it on. The offer to issue just one needs both the
        // warning and more than one note.
        QTest::newRow("after a cancelled production note") << "1" << "cancelada" << 3 << false << "Emitir as 3" << false;
        QTest::newRow("only a pending production note") << "1" << "pendente" << 2 << true << "Emitir as 2" << true;
        QTest::newRow("test notes do not count") << "1" << "emitida teste" << 1 << true << "Emitir" << false;
    }
    void opcoes()
    {
        QFETCH(QString, ambiente);
        QFETCH(QString, anterior);
        QFETCH(int, quantidade);
        QFETCH(bool, aviso);
        QFETCH(QString, sim);
        QFETCH(bool, soUma);
        configurar(ambiente, QStringLiteral("sessoes"));
        if (!anterior.isEmpty())
            nota(pacientes_[0], QStringLiteral("2025-01"), anterior.section(QLatin1Char(' '), 0, 0),
                { { QStringLiteral("ambiente"),
                    anterior.endsWith(QLatin1String("teste")) ? QStringLiteral("2") : QStringLiteral("1") } });
        OpcoesEmissao o;
        o.mesSessoes = QDate(2026, 10, 1);
        o.competencia = o.mesSessoes;
        o.quantidade = quantidade;
        // Starts as true so that the check after the call proves the dialog clears it on a cancel,
        // rather than finding a value that was false all along.
        o.soUmaParaConferir = true;
        QString principal, quadro;
        bool temAviso = false, temSoUma = false;
        // Queued before the blocking call and run by the dialog's own event loop. It copies what
        // it sees into the locals above, because the widgets may be gone once confirmarEmissao
        // returns.
        QTimer::singleShot(0, [&] {
            QWidget* w = QApplication::activeModalWidget();
            QVERIFY(w);
            principal = w->findChildren<QLabel*>().first()->text();
            auto* frame = w->findChild<QFrame*>(QStringLiteral("avisoPrimeiraEmissao"));
            temAviso = frame;
            QPushButton* botaoSim = Telas::botao(w, sim);
            QPushButton* botaoSoUma = Telas::botao(w, QStringLiteral("Emitir só uma, para conferir"));
            temSoUma = botaoSoUma;
            QVERIFY(botaoSim);
            if (frame) {
                quadro = Telas::textoSimples(frame->findChild<QLabel*>()->text());
                QCheckBox* entendi = frame->findChild<QCheckBox*>();
                // Going off, on and off again shows that the buttons follow the tick both ways,
                // not only that ticking enables them.
                for (bool marcado : { false, true, false }) {
                    entendi->setChecked(marcado);
                    QCOMPARE(botaoSim->isEnabled(), marcado);
                    if (botaoSoUma)
                        QCOMPARE(botaoSoUma->isEnabled(), marcado);
                }
            } else {
                QVERIFY(botaoSim->isEnabled());
            }
            Telas::botao(w, QStringLiteral("Cancelar"))->click();
        });
        // No choice has this value, so finding it unchanged means that the cancel wrote nothing.
        int prazo = -7;
        QVERIFY(!confirmarEmissao(nullptr, QStringLiteral("T"), QStringLiteral("Pergunta?"), &prazo, &o));
        QCOMPARE(prazo, -7);
        QVERIFY(!o.soUmaParaConferir);
        QCOMPARE(principal, QStringLiteral("Pergunta?\n\nSessões de: outubro/2026\nCompetência na nota: outubro/2026 (mês das sessões)"));
        QCOMPARE(temAviso, aviso);
        QCOMPARE(temSoUma, soUma);
        if (aviso)
            QVERIFY(quadro.startsWith(QStringLiteral(
                "⚠ Primeira emissão pelo Orvela\n\nCompetência pela regra da configuração: mês das sessões (nesta "
                "nota: outubro/2026).\n\nSe você vinha emitindo pelo site do gov.br com outra regra")));
    }

    // A competência other than the rule's: no rule in brackets, the amber line.
    void competenciaDiferente()
    {
        // Under the "emissao" rule the expected competência is the current month, so a fixed April
        // 2025 in the past differs from it on any later day.
        configurar(QStringLiteral("2"), QStringLiteral("emissao"));
        OpcoesEmissao o;
        o.mesSessoes = QDate(2025, 3, 1);
        o.competencia = QDate(2025, 4, 1);
        o.quantidade = 1;
        QStringList textos;
        Telas::fecharModal([&](QWidget* w) {
            for (QLabel* l : w->findChildren<QLabel*>())
                textos << l->text();
        });
        int prazo = 0;
        // The markup in the question checks that the text reaches the label exactly as given.
        QVERIFY(!confirmarEmissao(nullptr, QStringLiteral("T"), QStringLiteral("<b>Ana</b>?"), &prazo, &o));
        QCOMPARE(textos.value(0), QStringLiteral("<b>Ana</b>?\n\nSessões de: março/2025\nCompetência na nota: abril/2025"));
        const QString esperado = QStringLiteral("⚠ Atenção: a competência escolhida é diferente da regra da "
                                                "configuração (mês da emissão, que daria %1).");
        // The rule's month depends on the day of the run, so the expected line is built from
        // today's date, in the lower-case "março/2025" form the dialog uses.
        const QDate hoje = QDate::currentDate();
        QVERIFY(textos.contains(esperado.arg(QLocale(QLocale::Portuguese, QLocale::Brazil)
                                                 .standaloneMonthName(hoje.month())
                                                 .toLower()
            + QLatin1Char('/') + QString::number(hoje.year()))));
    }

    // The deadline offered is the stored one (the first choice when it is
    // none of them) and the one confirmed becomes the next default.
    void prazo_data()
    {
        // -1 stores nothing, and an empty `escolha` leaves the combo as offered. `depois` is in
        // minutes, so "24 horas" becomes 1440, and on a cancel it equals what was stored before.
        QTest::addColumn<int>("guardado");
        QTest::addColumn<QString>("escolha");
        QTest::addColumn<bool>("confirma");
        QTest::addColumn<QString>("oferecido");
        QTest::addColumn<int>("depois");
        QTest::newRow("unset") << -1 << "" << true << "1 hora" << 60;
        QTest::newRow("45 is no choice") << 45 << "" << true << "não tentar de novo" << 0;
        QTest::newRow("24 hours chosen") << 60 << "24 horas" << true << "1 hora" << 1440;
        QTest::newRow("cancelled") << 180 << "24 horas" << false << "3 horas" << 180;
    }
    void prazo()
    {
        QFETCH(int, guardado);
        QFETCH(QString, escolha);
        QFETCH(bool, confirma);
        QFETCH(QString, oferecido);
        QFETCH(int, depois);
        if (guardado >= 0)
            Nfse::Fila::definirPrazoTentativas(guardado);
        OpcoesEmissao o;
        o.mesSessoes = o.competencia = QDate(2026, 10, 1);
        o.quantidade = 1;
        QString lido;
        QTimer::singleShot(0, [&] {
            QWidget* w = QApplication::activeModalWidget();
            auto* combo = w->findChild<QComboBox*>();
            lido = combo->currentText();
            if (!escolha.isEmpty())
                combo->setCurrentIndex(combo->findText(escolha));
            Telas::botao(w, confirma ? QStringLiteral("Emitir") : QStringLiteral("Cancelar"))->click();
        });
        // Also no valid choice: a confirm must replace it and a cancel must leave it.
        int minutos = -1;
        QCOMPARE(confirmarEmissao(nullptr, QStringLiteral("T"), QStringLiteral("P"), &minutos, &o), confirma);
        QCOMPARE(lido, oferecido);
        QCOMPARE(minutos, confirma ? depois : -1);
        QCOMPARE(Nfse::Fila::prazoTentativas(), depois);
    }

    // The whole month against the stand-in: each ticked patient's request
    // is signed and covers the patient's month; afterwards the list shows
    // the NFS-e numbers, and the refused patient its reason.
    void emiteOMes()
    {
        // Answers are keyed by CPF and not by arrival, so the order of the requests can be checked
        // on its own further down.
        QHash<QString, Resposta> respostas;
        for (int i = 0; i < 2; ++i) {
            QByteArray documento = NotaDanfseTeste::xml();
            // Gives each accepted note its own number, 501 for Ana and 502 for Bia, which the list
            // must show later.
            documento.replace("<nNFSe>123</nNFSe>", "<nNFSe>50" + QByteArray::number(i + 1) + "</nNFSe>");
            respostas.insert(kCpfs[i],
                Resposta::json(201,
                    QJsonObject { { QStringLiteral("chaveAcesso"), SefinTeste::chaveAcesso(i + 1) },
                        { QStringLiteral("nfseXmlGZipB64"), SefinTeste::gzipBase64(documento) } }));
        }
        // The markup in the refusal must appear in the list as literal text.
        respostas.insert(kCpfs[2],
            Resposta::json(400,
                QJsonObject { { QStringLiteral("erros"),
                    QJsonObject { { QStringLiteral("codigo"), QStringLiteral("E0010") },
                        { QStringLiteral("descricao"), QStringLiteral("CPF <b>inválido</b>") } } } }));
        // The answers are captured by value because the server keeps this handler after the test
        // function has returned and its locals are gone.
        sefin_.quandoTratar("POST", kEnvio, [respostas](const ServidorHttpTeste::Pedido& p) {
            const QByteArray xml = SefinTeste::documentoEnviado(p, QStringLiteral("dpsXmlGZipB64"));
            for (auto it = respostas.cbegin(); it != respostas.cend(); ++it)
                if (xml.contains("<CPF>" + it.key().toUtf8() + "</CPF>"))
                    return it.value();
            return Resposta::texto(400, "sem roteiro");
        });
        const QDate mes = mesPassado();
        NotasFiscaisDialog d(nullptr, mes.year(), mes.month());
        QTableWidget* t = tabela(&d);
        Telas::botao(&d, QStringLiteral("Marcar todos"))->click();
        Modais modais;
        modais.botao = QStringLiteral("Emitir as 3");
        modais.senha = QString::fromLatin1(kSenha);
        // The spy has to exist before the emission starts, or the end of the queue could pass
        // unseen.
        QSignalSpy fim(fila(), &Nfse::Fila::terminou);
        d.emitirSelecionadas();
        QCOMPARE(modais.titulos, QStringList({ kOpcoes, QStringLiteral("Certificado digital") }));
        // emitirSelecionadas returns with the notes only queued. The sending happens when the
        // event loop runs again, so all three are still there.
        QCOMPARE(fila()->quantidade(), 3);
        QCOMPARE(rodape(&d)->text(), QStringLiteral("3 nota(s) na fila. Pode fechar esta janela e continuar usando "
                                                    "o sistema: o andamento aparece na barra de baixo."));
        for (int l = 0; l < 3; ++l) {
            // While queued, a patient keeps the tick but the user cannot change it.
            QCOMPARE(t->item(l, 0)->checkState(), Qt::Checked);
            QVERIFY(!(t->item(l, 0)->flags() & Qt::ItemIsUserCheckable));
        }
        QVERIFY(fim.wait(60000));
        // Two of the three were accepted; the refused one is not in the count.
        QCOMPARE(fim.last().at(0).toInt(), 2);
        // The list reloads by itself once the queue is done.
        QTRY_COMPARE(t->item(linhaDe(t, QStringLiteral("Caio")), 5)->text(),
            QStringLiteral("❌ E0010 - CPF <b>inválido</b>"));
        QCOMPARE(t->item(linhaDe(t, QStringLiteral("Ana")), 4)->text(), QStringLiteral("501"));
        QCOMPARE(t->item(linhaDe(t, QStringLiteral("Bia")), 4)->text(), QStringLiteral("502"));
        // A refused patient can be ticked again.
        QVERIFY(t->item(linhaDe(t, QStringLiteral("Caio")), 0)->flags() & Qt::ItemIsUserCheckable);

        const auto enviados = sefin_.pedidosPara(kEnvio);
        QCOMPARE(enviados.size(), 3);
        for (int i = 0; i < 3; ++i) {
            QByteArray gz, xml;
            // The request is unpacked with the command-line base64 and gunzip, so an error in the
            // program's own packing cannot cancel itself out here.
            const QByteArray b64 = enviados[i].json().value(QStringLiteral("dpsXmlGZipB64")).toString().toLatin1();
            QCOMPARE(FerramentasTeste::rodar(QStringLiteral("base64"), { QStringLiteral("-d") }, b64, &gz), 0);
            QCOMPARE(FerramentasTeste::rodar(QStringLiteral("gunzip"), { QStringLiteral("-c") }, gz, &xml), 0);
            QString relato;
            QVERIFY2(SefinTeste::assinaturaConfere(xml, QStringLiteral("infDPS"), &relato), qPrintable(relato));
            // Patients go in table order, each with its own month.
            QVERIFY(xml.contains("<CPF>" + kCpfs[i].toUtf8() + "</CPF>"));
            QVERIFY(xml.contains("<dCompet>" + mes.toString(QStringLiteral("yyyy-MM")).toUtf8()));
            // The two appointments seeded for each patient add up to one amount on a single note.
            QVERIFY(xml.contains("<vServ>300.00"));
        }
    }

    // In production before any note: "Emitir só uma, para conferir" queues
    // only the first ticked patient in the order the table shows.
    void soUmaParaConferir()
    {
        configurar(QStringLiteral("1"), QStringLiteral("sessoes"));
        // Must follow configurar: it loads the configuration just stored and sets the certificate
        // on top, keeping environment 1.
        configurarArquivo(arquivoCertificado_);
        // A plain refusal is enough, since this test looks only at what was queued. cleanup then
        // waits for the note to get this answer and leave the queue.
        sefin_.quando("POST", kEnvio, Resposta::texto(400, "recusado"));
        const QDate mes = mesPassado();
        NotasFiscaisDialog d(nullptr, mes.year(), mes.month());
        // Descending order puts Bia above Ana, though Ana is ticked and seeded first. Finding
        // pacientes_[1] in the queue therefore proves that the table's order decides.
        tabela(&d)->sortItems(0, Qt::DescendingOrder);
        marcar(d, { QStringLiteral("Ana"), QStringLiteral("Bia") });
        Modais modais;
        modais.entendi = true;
        modais.botao = QStringLiteral("Emitir só uma, para conferir");
        modais.senha = QString::fromLatin1(kSenha);
        d.emitirSelecionadas();
        QCOMPARE(fila()->quantidade(), 1);
        QVERIFY(fila()->contem(pacientes_[1], mes.year(), mes.month()));
        QCOMPARE(rodape(&d)->text(), QStringLiteral("1 nota na fila, para conferir. Quando ela sair, mostre ao seu "
                                                    "contador; depois emita as outras."));
        // init removed the stored deadline, so the options offered 1 hour and confirming them
        // stored it.
        QCOMPARE(Nfse::Fila::prazoTentativas(), 60);
    }
};

ORVELA_TESTE_MAIN(TesteEmissaoNotas)
#include "tst_emissaonotas.moc"
