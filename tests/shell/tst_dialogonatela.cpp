// Dialogs on a 1024 x 768 screen, the smallest laptop the program meets: the
// size rule on its own, "Receita Saúde" cut to the screen, and every dialog
// the agenda, finance and community pages open, with a 200-character name
// wherever a name shows, wholly inside the screen with every button on it.
#include "support/AmbienteTeste.h"
#include "support/BancoTeste.h"
#include "support/Modal.h"
#include "support/PedidosAbertos.h"
#include "support/ServidorForumTeste.h"

#include "agenda/AgendaSemanalDialog.h"
#include "agenda/AgendaSemanalView.h"
#include "agenda/EncaixeDialog.h"
#include "agenda/FeriadosDialog.h"
#include "agenda/RemarcarDialog.h"
#include "app/Relogio.h"
#include "community/AvisosEquipeDialog.h"
#include "community/ConvitesGrupoDialog.h"
#include "community/DialogoMensagem.h"
#include "community/ForumView.h"
#include "community/GrupoDialog.h"
#include "community/GruposForum.h"
#include "db/DbLocal.h"
#include "finance/PagamentoDialog.h"
#include "finance/ReciboSaudeDialog.h"
#include "finance/RelatorioRecebimentosDialog.h"
#include "nfse_ui/NotasFiscaisDialog.h"
#include "receiving/GerarPixDialog.h"
#include "records/ProntuarioEntradaDialog.h"
#include "server/SessaoEstado.h"
#include "shell/DialogoNaTela.h"
#include "ui/Caixa.h"

#include <QAbstractButton>
#include <QDialog>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>

#include <functional>
#include <memory>

namespace {

// Three given names and four surnames, and then some: 200 characters.
const QString kNomeLongo = QStringLiteral("Maria Aparecida Conceição dos Santos Oliveira Ferreira ")
                               .repeated(4)
                               .left(200)
                               .trimmed();

// Available geometry leaves out whatever the platform reserves, such as a task bar, so the limit
// may be smaller than 1024 x 768. The tests compare against this and not against the fixed
// numbers.
QRect livre()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// What of `dialogo` is not where a user can reach it: its frame outside
// the screen, or a button outside the dialog.
QStringList foraDoAlcance(QWidget* dialogo)
{
    // An empty list means that everything is reachable. Callers compare it with QStringList() or
    // join it into the failure message, so it carries readable text and not a flag.
    QStringList fora;
    // The frame counts, not just the contents, or a title bar above the top of the screen would go
    // unnoticed. The window system settles the frame when the window is shown, so call this on an
    // exposed dialog.
    if (!livre().contains(dialogo->frameGeometry()))
        fora << QStringLiteral("janela em %1,%2 %3x%4")
                    .arg(dialogo->frameGeometry().x())
                    .arg(dialogo->frameGeometry().y())
                    .arg(dialogo->frameGeometry().width())
                    .arg(dialogo->frameGeometry().height());
    for (QAbstractButton* b : dialogo->findChildren<QAbstractButton*>()) {
        // Hidden buttons, such as those on a tab that is not in front, have no meaningful place.
        // Those without text include the corner button that Qt puts inside each table view.
        if (!b->isVisible() || b->text().isEmpty())
            continue;
        // mapTo() adds up the offsets of the nested parents, giving the button's place in the
        // dialog's own coordinates. In a dialog 958 wide, a button at x 900 and 80 wide ends at
        // 980 and is listed; one that just touches the edge passes.
        if (!dialogo->rect().contains(QRect(b->mapTo(dialogo, QPoint(0, 0)), b->size())))
            fora << b->text();
    }
    return fora;
}

// A dialog of a page, opened as the page opens it: `ver` is handed the
// dialog once it is on screen.
using Abertura = std::function<void(const std::function<void(QWidget*)>& ver)>;

// A dialog built on its own and shown; `pronto` says when it has what it
// shows (a server's answer).
template <typename Dialogo>
Abertura construido(std::function<Dialogo*()> criar, std::function<bool(Dialogo*)> pronto = {})
{
    // Captured by value, because the closure is stored in a data row and runs long after this
    // function has returned. `criar` runs only then, once the test body has filled the database
    // and started the server.
    return [criar, pronto](const std::function<void(QWidget*)>& ver) {
        // Owned here, so the dialog dies before the closure returns and therefore before cleanup()
        // deletes the server it may be talking to. `ver` must not keep the pointer.
        std::unique_ptr<Dialogo> d(criar());
        d->show();
        QVERIFY(QTest::qWaitForWindowExposed(d.get()));
        // The default is an empty function, which tests false: dialogs with no `pronto` are
        // measured as soon as they are exposed. The others get up to 10 seconds.
        if (pronto)
            QVERIFY(QTest::qWaitFor([&] { return pronto(d.get()); }, 10000));
        ver(d.get());
    };
}

// A dialog a page runs modally: `abrir` runs it, and the modal hook looks
// and closes it.
Abertura modal(std::function<void()> abrir)
{
    return [abrir](const std::function<void(QWidget*)>& ver) {
        bool visto = false;
        // The hook has to be in place before `abrir` runs, since that call blocks in the dialog's
        // own event loop. Capturing by reference works because the locals live until `abrir` has
        // returned.
        aoAbrirModal([&](QWidget* w) {
            QVERIFY(QTest::qWaitForWindowExposed(w));
            ver(w);
            visto = true;
            // The answer is given ahead of reject(), so that it is already there should closing
            // the dialog raise a question. Without the reject(), `abrir` would not come back.
            Caixa::responder(QMessageBox::Yes);
            static_cast<QDialog*>(w)->reject();
        });
        abrir();
        // Catches an `abrir` that returned without opening a modal dialog, which would otherwise
        // pass with nothing measured.
        QVERIFY(visto);
    };
}

} // namespace

// addColumn() and QFETCH carry the closures through Qt's metatype system. The macro specialises a
// Qt template, so it stands at global scope, after the unnamed namespace has closed.
Q_DECLARE_METATYPE(Abertura)

class TesteDialogoNaTela : public QObject {
    Q_OBJECT

    ServidorForumTeste* servidor = nullptr;

private Q_SLOTS:
    void initTestCase()
    {
        // The expected sizes below depend on this screen. A failure in initTestCase() makes Qt
        // Test skip the tests, instead of reporting many misleading sizes.
        QCOMPARE(QGuiApplication::primaryScreen()->size(), QSize(1024, 768));
        // Becomes the default for each QLocale made later, so dates and amounts formatted through
        // it have the same text, and the same width, on any machine.
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    }

    void init()
    {
        Caixa::limpar();
        Sessao::detalhe::zerar();
    }

    // Qt Test calls this after each data row, also when a check made the test return early, which
    // is why the server is released here and not at the end of the test body.
    void cleanup()
    {
        delete servidor;
        // Tests that start no server also come through here. Deleting null does nothing, whereas a
        // stale pointer would be deleted a second time.
        servidor = nullptr;
        Relogio::liberar();
        AmbienteTeste::limparDados();
    }

    void caber_data()
    {
        QTest::addColumn<QSize>("tamanho");
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QMargins>("moldura");
        QTest::addColumn<QSize>("esperado");
        const QRect laptop(0, 0, 1024, 740);
        QTest::newRow("cabe") << QSize(760, 480) << laptop << QMargins() << QSize(760, 480);
        QTest::newRow("larga demais") << QSize(1100, 620) << laptop << QMargins() << QSize(1024, 620);
        QTest::newRow("alta demais") << QSize(760, 820) << laptop << QMargins() << QSize(760, 740);
        QTest::newRow("as duas") << QSize(1400, 900) << laptop << QMargins() << QSize(1024, 740);
        // The frame takes 2 + 2 from the width and 30 + 2 from the height: 1024 - 4 = 1020, which
        // the dialog just fits, and 740 - 32 = 708, to which its 720 is cut.
        QTest::newRow("cabe só sem a moldura")
            << QSize(1020, 720) << laptop << QMargins(2, 30, 2, 2) << QSize(1020, 708);
        // Only the width of the area counts, not where it starts: 960 - 2 = 958. Measuring up to
        // the right edge, at 1024, would wrongly give 1022.
        QTest::newRow("área deslocada, painel à esquerda")
            << QSize(1100, 620) << QRect(64, 0, 960, 768) << QMargins(1, 1, 1, 1) << QSize(958, 620);
        // A null area means that there is no limit, so the size comes back as asked and not cut to
        // nothing.
        QTest::newRow("área desconhecida") << QSize(1100, 620) << QRect() << QMargins() << QSize(1100, 620);
    }
    void caber()
    {
        QFETCH(QSize, tamanho);
        QFETCH(QRect, area);
        QFETCH(QMargins, moldura);
        QFETCH(QSize, esperado);
        QCOMPARE(DialogoNaTela::caber(tamanho, area, moldura), esperado);
    }

    // The designed size when the screen has room, cut to it otherwise; a
    // dialog sized by its contents is cut at each showing; and one placed
    // by hand off the screen comes back inside.
    void dimensionarEManter()
    {
        QDialog cabe;
        DialogoNaTela::dimensionar(&cabe, QSize(760, 480));
        QCOMPARE(cabe.size(), QSize(760, 480));

        QDialog larga;
        DialogoNaTela::dimensionar(&larga, QSize(1100, 620));
        // At y 500 a height of 620 would end at 1120, far below the screen, so the check on reach
        // passes only if showing the dialog also moves it.
        larga.move(600, 500);
        larga.show();
        QVERIFY(QTest::qWaitForWindowExposed(&larga));
        // An upper bound and not an exact width, as the frame's share depends on the platform. The
        // height is exact because 620 fits and must be left alone.
        QVERIFY(larga.width() <= livre().width());
        QCOMPARE(larga.height(), 620);
        QCOMPARE(foraDoAlcance(&larga), QStringList());

        QDialog conteudo;
        // Called while the dialog is still empty, so the cut cannot be worked out here and has to
        // come at showing. The second call checks that asking twice does no harm.
        DialogoNaTela::manterNaTela(&conteudo);
        DialogoNaTela::manterNaTela(&conteudo);
        auto* tabela = new QTableWidget(100, 30, &conteudo);
        auto* layout = new QVBoxLayout(&conteudo);
        layout->addWidget(tabela);
        conteudo.resize(3000, 2000);
        conteudo.show();
        QVERIFY(QTest::qWaitForWindowExposed(&conteudo));
        QCOMPARE(foraDoAlcance(&conteudo), QStringList());
    }

    void receitaSaudeCortadaNaTela()
    {
        QVERIFY(DbLocal::abrir());
        ReciboSaudeDialog d;
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QCOMPARE(d.height(), 620);
        // What the screen offers less the frame's two sides: with 1024 free and 2 px on each side,
        // 1020. The equality demands that the dialog use the full width, and the frame can be read
        // only after exposure.
        QCOMPARE(d.width(), livre().width() - (d.frameGeometry().width() - d.width()));
        QCOMPARE(foraDoAlcance(&d), QStringList());
    }

    // Rows only store closures. Qt Test runs this function before init() and the test body, so
    // nothing that needs the database, the clock or the server may be built outside a closure.
    void dialogosDasPaginas_data()
    {
        QTest::addColumn<Abertura>("abrir");

        // The agenda's.
        QTest::newRow("escolha do paciente da Agenda Semanal") << modal([] {
            AgendaSemanalView pagina;
            auto* grade = pagina.findChild<QTableWidget*>(QStringLiteral("grade"));
            // Looked up by its header text, so the row may move within the grid. The hour matches
            // the start of the mornings that the test body writes to cfg_agenda.
            int linha = -1;
            for (int r = 0; r < grade->rowCount(); ++r)
                if (grade->verticalHeaderItem(r)->text() == QLatin1String("08h00"))
                    linha = r;
            // Stands in for the user's double click. A direct connection runs the slot inside this
            // call, so `pagina` outlives the modal dialog opened from it.
            Q_EMIT grade->cellDoubleClicked(linha, 1);
        });
        QTest::newRow("Agenda Semanal do paciente") << construido<AgendaSemanalDialog>([] {
            return new AgendaSemanalDialog({ { "id", 1 }, { "nome", kNomeLongo } }, nullptr);
        });
        QTest::newRow("Encaixe") << construido<EncaixeDialog>(
            [] { return new EncaixeDialog(QStringLiteral("15h00")); });
        QTest::newRow("Remarcar consulta") << construido<RemarcarDialog>([] {
            return new RemarcarDialog(
                QStringLiteral("03/03/2025 08h00 - "), kNomeLongo, QStringLiteral(" (Sessão)"));
        });
        QTest::newRow("Feriados") << construido<FeriadosDialog>([] { return new FeriadosDialog(nullptr); });
        QTest::newRow("Prontuário do atendimento") << construido<ProntuarioEntradaDialog>([] {
            return new ProntuarioEntradaDialog(
                1, kNomeLongo, QStringLiteral("2025-03-03"), QStringLiteral("08h00"));
        });

        // The finance page's.
        QTest::newRow("Recebimentos")
            << construido<RelatorioRecebimentosDialog>([] { return new RelatorioRecebimentosDialog; });
        QTest::newRow("Notas fiscais")
            << construido<NotasFiscaisDialog>([] { return new NotasFiscaisDialog(nullptr, 2025, 3); });
        QTest::newRow("Pagamentos do paciente")
            << construido<PagamentoDialog>([] { return new PagamentoDialog(1, kNomeLongo, nullptr); });
        QTest::newRow("Receita Saúde") << construido<ReciboSaudeDialog>([] { return new ReciboSaudeDialog; });
        QTest::newRow("PIX para o paciente")
            << construido<GerarPixDialog>([] { return new GerarPixDialog(1, kNomeLongo, 15000); });

        // The community pages'.
        QTest::newRow("Gerenciar grupo")
            << construido<GrupoDialog>([] { return new GrupoDialog(QStringLiteral("g1")); },
                   [](GrupoDialog* d) { return !pedidoAberto(d); });
        QTest::newRow("Convidar para o grupo") << modal([] {
            GrupoDialog grupo(QStringLiteral("g1"));
            // The group's answer must be in before the invitation is opened. `grupo` itself is
            // never shown; the modal hook measures the dialog that convidar() runs.
            QVERIFY(QTest::qWaitFor([&grupo] { return !pedidoAberto(&grupo); }, 10000));
            grupo.convidar();
        });
        QTest::newRow("Convites de grupo") << construido<ConvitesGrupoDialog>(
            [] { return new ConvitesGrupoDialog; }, [](ConvitesGrupoDialog* d) { return !pedidoAberto(d); });
        QTest::newRow("Criar grupo") << modal([] {
            // The strings are handed over by pointer and already filled, so the fields open with
            // 200 characters in them.
            QString nome = kNomeLongo;
            QString descricao = kNomeLongo;
            GruposForum::pedirDadosDoGrupo(nullptr, QStringLiteral("Criar grupo"), &nome, &descricao);
        });
        QTest::newRow("Novo assunto") << modal([] {
            QString titulo = kNomeLongo;
            QString texto = kNomeLongo;
            QNetworkAccessManager rede;
            QJsonArray anexos;
            dialogoMensagem(nullptr, QStringLiteral("Novo assunto"), &titulo, &texto, &rede, &anexos, false);
        });
        QTest::newRow("Regras do grupo") << modal([] {
            ForumView forum;
            // Invoked by name, which the compiler does not check. If the name stopped matching, no
            // dialog would open and the `visto` check in modal() would fail the row.
            QMetaObject::invokeMethod(&forum, "mostrarRegras");
        });
        QTest::newRow("Suspender participação") << modal([] {
            ForumView forum;
            forum.suspenderAutor({ { "nome", kNomeLongo }, { "id_sistema", "ABCDEF123456" } });
        });
        QTest::newRow("Denunciar mensagem") << modal([] {
            ForumView forum;
            forum.denunciarMensagem(QStringLiteral("m1"));
        });
        QTest::newRow("Avisos da equipe") << construido<AvisosEquipeDialog>([] {
            // Static because the dialog keeps being used after this lambda returns; a local
            // manager would be gone before the dialog was shown. It is created on the first call,
            // when the application object already exists.
            static QNetworkAccessManager rede;
            return new AvisosEquipeDialog(&rede);
        });
    }
    void dialogosDasPaginas()
    {
        QFETCH(Abertura, abrir);
        QVERIFY(DbLocal::abrir());
        // A Wednesday of a week whose mornings are free: every slot of the
        // weekly grid may take a patient.
        Relogio::fixar(QDateTime(QDate(2025, 3, 5), QTime(10, 0)));
        // Id 1 is the patient whom the dialogs above are given, with the same long name, so the
        // name is long whether it comes from the argument or from the table.
        QVERIFY(BancoTeste::executar(QStringLiteral("INSERT INTO meus_pacientes (id, nome, estado) VALUES "
                                                    "(1, ?, 'Ativo'), (2, 'Bia', 'Ativo')"),
            { kNomeLongo }));
        QVERIFY(BancoTeste::executar(
            QStringLiteral(
                "INSERT INTO meus_atendimentos (id, descricao, tempo, valor, periodico, em_uso) VALUES "
                "(1, ?, '01h00', 150, 'Semanal', 0)"),
            { kNomeLongo }));
        for (int dia = 2; dia <= 6; ++dia)
            QVERIFY(BancoTeste::executar(
                QStringLiteral("INSERT INTO cfg_agenda (nr_dia_semana, ativo_manha, inicio_manha, fim_manha, "
                               "ativo_tarde, inicio_tarde, fim_tarde) VALUES (?, 1, '08h00', '12h00', 1, "
                               "'14h00', '18h00')"),
                { dia }));

        // Held in the member and not in a local, so cleanup() can delete it even when a check
        // below returns early.
        servidor = new ServidorForumTeste;
        QVERIFY(servidor->ligar());
        ServidorApiTeste::usarToken(QStringLiteral("tok-dialogos"));
        const QJsonObject membro { { "nome", kNomeLongo }, { "crp", "06/1" },
            { "id_sistema", "ABCDEF123456" }, { "papel", "membro" }, { "status", "ativo" },
            { "entrou_em", "2025-03-05T17:30:00.000Z" } };
        // Answers are registered before `abrir`, ready for the first request of a dialog. The path
        // ends in g1, the id that the group rows pass.
        servidor->quando("GET", QStringLiteral("/v1/forum/grupos/g1"),
            ServidorHttpTeste::Resposta::json(200,
                { { "grupo",
                      QJsonObject { { "id", "g1" }, { "nome", kNomeLongo }, { "descricao", kNomeLongo },
                          { "meu_papel", "administrador" } } },
                    { "membros", QJsonArray { membro } } }));
        servidor->quando("GET", ServidorForumTeste::kConvites,
            ServidorHttpTeste::Resposta::json(200,
                { { "convites",
                    QJsonArray { QJsonObject { { "id", "c1" },
                        { "grupo",
                            QJsonObject {
                                { "id", "g1" }, { "nome", kNomeLongo }, { "descricao", kNomeLongo } } },
                        { "convidado_por", QJsonObject { { "nome", kNomeLongo }, { "crp", "06/1" } } },
                        { "convidado_em", "2025-03-05T17:30:00.000Z" } } } } }));

        QStringList fora;
        bool visto = false;
        abrir([&](QWidget* d) {
            // Lets layout and moves queued by the showing take effect before anything is measured.
            QCoreApplication::processEvents();
            // Kept for after the dialog has closed: a failed check inside this callback would
            // leave only the callback, and the test would go on.
            fora = foraDoAlcance(d);
            visto = true;
        });
        // `abrir` returns nothing, and a check that fails inside it leaves only its closure. This
        // stops the test when no dialog was measured, since an empty `fora` would look like
        // success.
        QVERIFY(visto);
        QVERIFY2(fora.isEmpty(), qPrintable(fora.join(QStringLiteral(", "))));
    }
};

// The size given here has to agree with the one that initTestCase() checks.
ORVELA_TESTE_MAIN_NA_TELA(TesteDialogoNaTela, 1024, 768)
#include "tst_dialogonatela.moc"
