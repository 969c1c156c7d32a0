// Typed work on a page of the main window is never dropped without a word:
// each page that can hold it, typed into, then left by each way (a menu
// entry, the page's own way out, closing the window, the updater's hook).
// "Não", the default, keeps the page, what was typed and the menu entry that
// shows it; "Sim" leaves. Pages with nothing typed leave without a question.
#include "support/AmbienteTeste.h"
#include "support/CaixasVistas.h"
#include "support/Digitar.h"
#include "support/ForumPaginaTeste.h"
#include "support/Modal.h"
#include "support/ServidorForumTeste.h"
#include "support/Telas.h"

#include "db/DbLocal.h"
#include "server/ApiHttp.h"
#include "server/SessaoEstado.h"
#include "shell/MainWindow.h"
#include "shell/PainelInicial.h"
#include "ui/BloqueioInatividade.h"
#include "ui/Caixa.h"
#include "ui/DolvekAcesso.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

using Resposta = ServidorHttpTeste::Resposta;

namespace {

const QString kSuporte = QStringLiteral("/v1/suporte/assuntos");

QString classe(const QWidget* w)
{
    return w ? QString::fromLatin1(w->metaObject()->className()) : QString();
}

QStringList copiasDiarias()
{
    return QDir(AmbienteTeste::pastaDados() + QStringLiteral("/db-backup"))
        .entryList({ QStringLiteral("db-*.db") }, QDir::Files);
}

// How a page is reached, what shows it in the menu, the title of its
// question and its own way out.
struct Pagina {
    const char* slot; // the window's slot that opens it
    const char* menu; // the menu entry checked while it is shown
    const char* titulo; // the title of its question
    const char* saida; // its own way out
};

Pagina pagina(const QString& nome)
{
    if (nome == QLatin1String("meu cadastro") || nome == QLatin1String("nota fiscal"))
        return { "abrirMeuCadastro", "Configurações", "Meu Cadastro", "Fechar" };
    if (nome == QLatin1String("expediente"))
        return { "abrirCfgAgenda", "Configurações", "Expediente da agenda", "Fechar" };
    if (nome == QLatin1String("fórum"))
        return { "abrirForum", "Discussões", "Grupo de Discussões", "Voltar" };
    return { "abrirFaleConosco", "Fale conosco", "Fale conosco", "Voltar" };
}

} // namespace

class TesteTrabalhoDigitado : public QObject {
    Q_OBJECT

    ServidorForumTeste servidor;
    std::unique_ptr<MainWindow> janela;

    // Opens page `nome` and, when `digitarAlgo`, types into it; gives the
    // field of the typing (whose text must survive a "Não"), null when the
    // page did not come up.
    QWidget* abrirPagina(const QString& nome, bool digitarAlgo)
    {
        const Pagina p = pagina(nome);
        if (!QMetaObject::invokeMethod(janela.get(), p.slot))
            return nullptr;
        QWidget* tela = janela->telaAtual();
        QWidget* campo = nullptr;
        if (nome == QLatin1String("meu cadastro")) {
            campo = tela->findChild<QLineEdit*>(QStringLiteral("nome"));
        } else if (nome == QLatin1String("nota fiscal")) {
            tela->findChild<QTabWidget*>()->setCurrentIndex(4);
            QWidget* nota = tela->findChild<QTabWidget*>()->currentWidget();
            nota->findChild<QPushButton*>(QStringLiteral("alterar"))->click();
            campo = nota->findChild<QLineEdit*>(QStringLiteral("inscricao"));
        } else if (nome == QLatin1String("expediente")) {
            campo = tela->findChild<QCheckBox*>(QStringLiteral("ativo_manha_2"));
        } else if (nome == QLatin1String("fórum")) {
            if (!ForumPaginaTeste::esperar(servidor, ServidorForumTeste::kAssuntos, 1))
                return nullptr;
            tela->findChild<QListWidget*>()->setCurrentRow(0);
            if (!ForumPaginaTeste::esperar(
                    servidor, ForumPaginaTeste::caminhoMensagens(QStringLiteral("t1")), 1))
                return nullptr;
            for (QPlainTextEdit* t : tela->findChildren<QPlainTextEdit*>())
                if (t->placeholderText() == QStringLiteral("Escreva uma resposta..."))
                    campo = t;
        } else {
            if (!QTest::qWaitFor([&] { return tela->findChild<QListWidget*>()->count() > 0; }))
                return nullptr;
            tela->findChild<QListWidget*>()->setCurrentRow(0);
            for (QPlainTextEdit* t : tela->findChildren<QPlainTextEdit*>())
                if (t->placeholderText() == QStringLiteral("Escreva a sua mensagem..."))
                    campo = t;
            if (!campo || !QTest::qWaitFor([&] { return campo->isVisible(); }))
                return nullptr;
        }
        if (!campo || !digitarAlgo)
            return campo;
        if (auto* caixa = qobject_cast<QCheckBox*>(campo))
            caixa->click();
        else
            digitar(campo, QStringLiteral("Dra. Lúcia, até amanhã"));
        return campo;
    }

    static QString conteudo(QWidget* campo)
    {
        if (auto* linha = qobject_cast<QLineEdit*>(campo))
            return linha->text();
        if (auto* texto = qobject_cast<QPlainTextEdit*>(campo))
            return texto->toPlainText();
        return qobject_cast<QCheckBox*>(campo)->isChecked() ? QStringLiteral("marcada") : QString();
    }

    // Leaves the page shown by `forma`; true when the window went on (the
    // page was replaced or the window closed).
    bool sair(const QString& forma, const char* saida)
    {
        if (forma == QLatin1String("menu")) {
            Telas::botao(janela.get(), QStringLiteral("Pacientes"))->click();
            return classe(janela->telaAtual()) == QLatin1String("MeusPacientes");
        }
        if (forma == QLatin1String("própria")) {
            Telas::botao(janela->telaAtual(), QString::fromUtf8(saida))->click();
            return qobject_cast<PainelInicial*>(janela->telaAtual());
        }
        if (forma == QLatin1String("janela"))
            return janela->close();
        return janela->antesDeAtualizar()();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(servidor.ligar());
        ApiHttp::definirTempoLimiteMs(2000);
    }

    void init()
    {
        QVERIFY(DbLocal::abrir());
        Caixa::limpar();
        Sessao::detalhe::zerar();
        ServidorApiTeste::usarToken(QStringLiteral("tok-forum"));
        servidor.limparRotas();
        servidor.concederCracha();
        servidor.quando("GET", QStringLiteral("/v1/novidades"), Resposta::json(200, {}));
        ForumPaginaTeste::roteirizar(servidor);
        servidor.quando("GET", ForumPaginaTeste::caminhoMensagens(QStringLiteral("t1")),
            ForumPaginaTeste::mensagens(
                ForumPaginaTeste::assunto(QStringLiteral("t1"), QStringLiteral("Primeiro")),
                { ForumPaginaTeste::mensagem(QStringLiteral("m1"), QStringLiteral("Bom dia")) }));
        servidor.quando("GET", kSuporte,
            Resposta::json(200,
                { { "assuntos",
                    QJsonArray {
                        QJsonObject { { "id", "t1" }, { "titulo", "Recibo" }, { "situacao", "respondido" },
                            { "ultima_atividade_em", "2025-03-05T17:30:00Z" } } } } }));
        servidor.quando("GET", kSuporte + QStringLiteral("/t1/mensagens"),
            Resposta::json(200,
                { { "assunto", QJsonObject { { "titulo", "Recibo" }, { "situacao", "respondido" } } } }));
        servidor.quando("GET", QStringLiteral("/v1/suporte/equipe/assuntos"), Resposta::json(403, {}));
        janela = std::make_unique<MainWindow>();
        janela->show();
        QVERIFY(QTest::qWaitForWindowExposed(janela.get()));
        caixasVistas();
    }

    void cleanup()
    {
        janela.reset();
        AmbienteTeste::limparDados();
    }

    void paginaDigitadaPergunta_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("forma");
        for (const char* nome : { "meu cadastro", "nota fiscal", "expediente", "fórum", "suporte" })
            for (const char* forma : { "menu", "própria", "janela", "atualizador" })
                QTest::newRow(qPrintable(
                    QStringLiteral("%1, %2").arg(QString::fromUtf8(nome), QString::fromUtf8(forma))))
                    << QString::fromUtf8(nome) << QString::fromUtf8(forma);
    }
    void paginaDigitadaPergunta()
    {
        QFETCH(QString, nome);
        QFETCH(QString, forma);
        const Pagina p = pagina(nome);
        QWidget* campo = abrirPagina(nome, true);
        QVERIFY(campo);
        const QString digitado = conteudo(campo);
        QVERIFY(!digitado.isEmpty());
        QWidget* tela = janela->telaAtual();
        caixasVistas();

        // No answer queued: the box takes its default, "Não".
        QVERIFY(!sair(forma, p.saida));
        QCOMPARE(caixasVistas(), QStringList { QString::fromUtf8(p.titulo) + " | Descartar as alterações?" });
        QCOMPARE(janela->telaAtual(), tela);
        QVERIFY(tela->isVisible());
        QCOMPARE(conteudo(campo), digitado);
        QCOMPARE(Telas::entradaMarcada(janela.get())->text(), QString::fromUtf8(p.menu));
        // Nothing of the close sequence ran: no copy of the database was made.
        QVERIFY(copiasDiarias().isEmpty());

        Caixa::responder(QMessageBox::Yes);
        QVERIFY(sair(forma, p.saida));
        QCOMPARE(caixasVistas(), QStringList { QString::fromUtf8(p.titulo) + " | Descartar as alterações?" });
    }

    void paginaSemDigitarSaiSemPerguntar_data()
    {
        QTest::addColumn<QString>("nome");
        for (const char* nome : { "meu cadastro", "nota fiscal", "expediente", "fórum", "suporte" })
            QTest::newRow(nome) << QString::fromUtf8(nome);
    }
    void paginaSemDigitarSaiSemPerguntar()
    {
        QFETCH(QString, nome);
        QVERIFY(abrirPagina(nome, false));
        QVERIFY(sair(QStringLiteral("menu"), nullptr));
        QCOMPARE(caixasVistas(), QStringList());
    }

    // The lock's "Fechar": behind the lock the window refuses at once, asking
    // nothing; once the lock lets go, the question comes, and "Não" brings
    // the lock back over the page as it was.
    void fecharPeloBloqueio()
    {
        DolvekAcesso::Configuracao c;
        c.nomePrograma = QStringLiteral("Orvela");
        c.loginAtual = [] { return QStringLiteral("ana"); };
        c.verificarSenha = [](const QString&, const QString& senha, QString*) { return senha == "certa"; };
        DolvekAcesso::configurar(c);
        QWidget* campo = abrirPagina(QStringLiteral("expediente"), true);
        QVERIFY(campo);
        caixasVistas();

        bool recusouBloqueada = false;
        aoAbrirModal([&](QWidget* senha) {
            recusouBloqueada = !janela->close();
            Caixa::responder(QMessageBox::Yes); // "Fechar o Orvela agora?"; the next box gets its default
            Telas::botao(senha, QStringLiteral("Fechar o Orvela"))->click();
        });
        bool voltou = false;
        DolvekAcesso::BloqueioInatividade::instancia()->bloquearAgora();
        aoAbrirModal([&](QWidget* senha) {
            voltou = true;
            senha->findChild<QLineEdit*>(QStringLiteral("senha"))->setText(QStringLiteral("certa"));
            Telas::botao(senha, QStringLiteral("Desbloquear"))->click();
        });
        QVERIFY(QTest::qWaitFor([&] { return voltou; }, 5000));
        DolvekAcesso::configurar(DolvekAcesso::Configuracao());
        QVERIFY(recusouBloqueada);
        const QStringList vistas = caixasVistas();
        QCOMPARE(vistas.size(), 2);
        QVERIFY(vistas.first().startsWith(QStringLiteral("Fechar o Orvela | ")));
        QCOMPARE(vistas.last(), QStringLiteral("Expediente da agenda | Descartar as alterações?"));
        QVERIFY(janela->isVisible());
        QCOMPARE(classe(janela->telaAtual()), QStringLiteral("CfgAgenda"));
        QCOMPARE(conteudo(campo), QStringLiteral("marcada"));
    }
};

ORVELA_TESTE_MAIN(TesteTrabalhoDigitado)
#include "tst_trabalhodigitado.moc"
