// A computer that has no access to the maker's server yet (no token): every
// screen of the phones, the forum, the groups, the support chat and the staff
// notices says so in the envelope's one sentence, not as a server error.
#include "support/AmbienteTeste.h"
#include "support/CaixasVistas.h"
#include "support/ServidorApiTeste.h"

#include "community/AvisosEquipeDialog.h"
#include "community/ConvitesGrupoDialog.h"
#include "community/ForumView.h"
#include "community/GrupoDialog.h"
#include "community/SuporteView.h"
#include "db/DbLocal.h"
#include "phones/AgendaCelularDialog.h"
#include "phones/ParearCelularDialog.h"
#include "server/SessaoEstado.h"
#include "ui/Caixa.h"

#include <QLabel>
#include <QListWidget>
#include <QNetworkAccessManager>
#include <QSignalSpy>

namespace {

// The tests compare this sentence as a whole, character by character, so any change to its wording
// in the application must be made here too.
const QString kSemAcesso = QStringLiteral(
    "Este computador ainda não tem acesso ao servidor do Orvela da Dolvek: falta a conta dele no servidor. "
    "Salve o Meu Cadastro com a internet ligada e tente de novo.");

} // namespace

class TesteTelasSemToken : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // A failed QVERIFY here makes Qt Test skip all the rows, so no screen is built without an
        // open database.
        QVERIFY(DbLocal::abrir());
        Sessao::detalhe::zerar();
        ServidorApiTeste::usarToken(QString());
    }

    // Runs before each data row. Both tests compare the whole list of boxes, so one left from an
    // earlier row would make the next fail.
    void init() { Caixa::limpar(); }

    // Screens that write it in themselves.
    void telaMostra_data()
    {
        QTest::addColumn<QString>("tela");
        QTest::newRow("pareamento do celular") << "pareamento";
        QTest::newRow("agenda no celular") << "agenda";
        QTest::newRow("fale conosco") << "suporte";
        QTest::newRow("avisos da equipe") << "avisos";
    }
    void telaMostra()
    {
        QFETCH(QString, tela);
        // Declared before the window that gets its address: locals are destroyed in reverse order,
        // so the network manager outlives the dialog.
        QNetworkAccessManager rede;
        std::unique_ptr<QWidget> janela;
        // Reads the text afresh on every call. QTRY_COMPARE repeats the call while events run, so
        // the sentence may arrive some time after show().
        std::function<QString()> mostrado;
        if (tela == QLatin1String("pareamento")) {
            janela = std::make_unique<ParearCelularDialog>();
            // The label is found by its object name, so renaming it in the dialog breaks this
            // lookup.
            mostrado = [&] { return janela->findChild<QLabel*>(QStringLiteral("status"))->text(); };
        } else if (tela == QLatin1String("agenda")) {
            janela = std::make_unique<AgendaCelularDialog>();
            mostrado = [&] { return janela->findChild<QLabel*>(QStringLiteral("falhaCelulares"))->text(); };
        } else if (tela == QLatin1String("suporte")) {
            janela = std::make_unique<SuporteView>();
            mostrado = [&] {
                // While the list has no rows item(0) is null; the empty string then keeps the
                // polling going until the first row arrives.
                const QListWidgetItem* item = janela->findChild<QListWidget*>()->item(0);
                return item ? item->text() : QString();
            };
        } else {
            janela = std::make_unique<AvisosEquipeDialog>(&rede);
            mostrado = [&] {
                // This label is looked up by its text, not by an object name, so a failure reports
                // an empty string instead of what the dialog really showed.
                for (const QLabel* l : janela->findChildren<QLabel*>())
                    if (l->text() == kSemAcesso)
                        return l->text();
                return QString();
            };
        }
        janela->show();
        QTRY_COMPARE(mostrado(), kSemAcesso);
        // The sentence must stand in the screen only; a box repeating it would fail the row.
        QCOMPARE(caixasVistas(), QStringList());
    }

    // Screens that warn in a box titled after them as they load; the forum
    // page then asks to be closed, the group window gives up.
    void telaAvisa_data()
    {
        QTest::addColumn<QString>("tela");
        QTest::addColumn<QString>("titulo");
        QTest::newRow("fórum") << "forum"
                               << "Grupo de Discussões";
        QTest::newRow("grupo") << "grupo"
                               << "Gerenciar grupo";
        QTest::newRow("convites de grupo") << "convites"
                                           << "Convites de grupo";
    }
    void telaAvisa()
    {
        QFETCH(QString, tela);
        QFETCH(QString, titulo);
        if (tela == QLatin1String("forum")) {
            ForumView pagina;
            // The request to close is awaited with the event loop running, so the warning may come
            // after show() has returned.
            QSignalSpy fechar(&pagina, &ForumView::solicitarFechar);
            pagina.show();
            QTRY_COMPARE(fechar.count(), 1);
        } else if (tela == QLatin1String("grupo")) {
            // The window is neither shown nor run: building it must be enough to set the flag and
            // record the warning.
            GrupoDialog dialogo(QStringLiteral("g1"));
            QVERIFY(dialogo.grupoIndisponivel);
        } else {
            ConvitesGrupoDialog dialogo;
        }
        // Each entry reads "title | text", as in "Gerenciar grupo | Este computador...". Comparing
        // the whole list also catches a warning given twice.
        QCOMPARE(caixasVistas(), QStringList { titulo + QStringLiteral(" | ") + kSemAcesso });
    }
};

ORVELA_TESTE_MAIN(TesteTelasSemToken)
#include "tst_telassemtoken.moc"
