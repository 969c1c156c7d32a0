// The pages on a 1366 x 768 screen, the smallest the program is made for:
// the window keeps the size it was given whatever page opens, and the texts
// that were seen cut there show whole.
#include "support/AgendaTeste.h"
#include "support/AmbienteTeste.h"
#include "support/BancoTeste.h"
#include "support/ColunasTeste.h"
#include "support/Telas.h"

#include "app/Preferencias.h"
#include "app/Relogio.h"
#include "db/CfgApp.h"
#include "db/DbLocal.h"
#include "shell/MainWindow.h"
#include "ui/Caixa.h"
#include "ui/CaixaNomes.h"
#include "ui/RotuloNome.h"
#include "ui/TextoRico.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QTableWidget>
#include <QToolTip>

namespace {

// What a column needs to show its title and its cells whole.
int larguraPedida(QTableWidget* tabela, int coluna)
{
    const QAbstractItemView* vista = tabela;
    return qMax(vista->sizeHintForColumn(coluna), tabela->horizontalHeader()->sectionSizeHint(coluna));
}

// The pixel in the middle of a button's left inside edge, away from its text.
QColor fundoDoBotao(QPushButton* botao)
{
    return botao->grab().toImage().pixelColor(6, botao->height() / 2);
}

// What the user reads and clicks on `pagina` that is not wholly inside the
// part of the content area on screen: buttons, fields, boxes and labels
// (totals among them). What sits in a list or a panel that scrolls by itself
// is that list's matter.
QStringList foraDaJanela(QWidget* pagina, QScrollArea* rolagem)
{
    QWidget* vista = rolagem->viewport();
    QStringList fora;
    for (QWidget* w : pagina->findChildren<QWidget*>()) {
        if (!w->isVisible()
            || !(qobject_cast<QAbstractButton*>(w) || qobject_cast<QLabel*>(w) || qobject_cast<QLineEdit*>(w)
                || qobject_cast<QComboBox*>(w)))
            continue;
        bool rolaSozinho = false;
        for (QWidget* acima = w->parentWidget(); acima && acima != pagina; acima = acima->parentWidget())
            rolaSozinho = rolaSozinho || qobject_cast<QAbstractScrollArea*>(acima);
        if (rolaSozinho)
            continue;
        if (!vista->rect().contains(QRect(w->mapTo(vista, QPoint(0, 0)), w->size()))) {
            const auto* botao = qobject_cast<QAbstractButton*>(w);
            const auto* rotulo = qobject_cast<QLabel*>(w);
            fora << (botao           ? botao->text()
                            : rotulo ? rotulo->text()
                                     : w->objectName())
                    + QStringLiteral(" em ") + QString::fromLatin1(w->metaObject()->className());
        }
    }
    return fora;
}

} // namespace

class TesteTelaPequena : public QObject {
    Q_OBJECT

    std::unique_ptr<MainWindow> janela;
    QSize tamanho; // the window's size before any page opened

    // Shows `slot`'s page and lets its deferred sizing run: each step of it
    // is a zero-time timer, run by one pass of the loop however slow the
    // machine, so a few passes run the whole chain.
    QWidget* abrir(const char* slot)
    {
        if (!QMetaObject::invokeMethod(janela.get(), slot))
            return nullptr;
        for (int passo = 0; passo < 4; ++passo)
            QCoreApplication::processEvents();
        return janela->telaAtual();
    }

private slots:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::primaryScreen()->size(), QSize(1366, 768));
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    }

    void init()
    {
        QVERIFY(DbLocal::abrir());
        Caixa::limpar();
        // A Monday, whose name is the longest weekday name.
        Relogio::fixar(QDateTime(QDate(2020, 12, 28), QTime(9, 0)));
        janela = std::make_unique<MainWindow>();
        janela->show();
        QVERIFY(QTest::qWaitForWindowExposed(janela.get()));
        tamanho = janela->size();
    }

    void cleanup()
    {
        janela.reset();
        Relogio::liberar();
        AmbienteTeste::limparDados();
        // No column width carries over.
        QSettings().clear();
        Preferencias::loja().remove(QStringLiteral("financeiro"));
    }

    // A page wider than the window (the patients' row of fixed-width
    // buttons) scrolls inside it instead of widening it.
    void janelaMantemOTamanho_data()
    {
        QTest::addColumn<QByteArray>("slot");
        for (const char* slot : { "abrirPacientes", "abrirAgendaDia", "abrirAgendaSemanal", "abrirFinanceiro",
                 "abrirMeuCadastro", "mostrarConfiguracoes", "abrirCfgAgenda", "abrirAtendimentos" })
            QTest::newRow(slot) << QByteArray(slot);
    }
    void janelaMantemOTamanho()
    {
        QFETCH(QByteArray, slot);
        QVERIFY(abrir(slot.constData()));
        QCOMPARE(janela->size(), tamanho);
        QVERIFY(abrir("mostrarPainelInicial"));
        QCOMPARE(janela->size(), tamanho);
    }

    // At the window's default size and at the screen's whole width, every
    // page of the menu shows its buttons, fields and totals inside the
    // window, and never scrolls sideways: a table too wide scrolls inside
    // itself.
    void paginaInteiraNaJanela_data()
    {
        QTest::addColumn<QByteArray>("slot");
        QTest::addColumn<bool>("telaInteira"); // the window as wide as the screen, else its default size
        for (const bool telaInteira : { false, true })
            for (const char* slot :
                { "mostrarPainelInicial", "abrirAgendaDia", "abrirAgendaSemanal", "abrirPacientes",
                    "abrirFinanceiro", "abrirAvisosEnviados", "abrirForum", "abrirFaleConosco",
                    "mostrarConfiguracoes", "abrirMeuCadastro", "abrirAtendimentos", "abrirCfgAgenda" })
                QTest::addRow("%s, %s", slot, telaInteira ? "1366" : "1024")
                    << QByteArray(slot) << telaInteira;
    }
    void paginaInteiraNaJanela()
    {
        QFETCH(QByteArray, slot);
        QFETCH(bool, telaInteira);
        QCOMPARE(tamanho.width(), 1024);
        if (telaInteira) {
            const int moldura = janela->frameGeometry().width() - janela->width();
            janela->move(0, 0);
            janela->resize(
                QGuiApplication::primaryScreen()->availableGeometry().width() - moldura, janela->height());
            QTRY_COMPARE(janela->frameGeometry().width(), 1366);
        }
        const QSize antes = janela->size();
        QWidget* pagina = abrir(slot.constData());
        QVERIFY(pagina);
        QCOMPARE(janela->size(), antes);
        auto* rolagem = janela->findChild<QScrollArea*>(QStringLiteral("rolagemConteudo"));
        QVERIFY(rolagem);
        QVERIFY(!rolagem->horizontalScrollBar()->isVisible());
        QCOMPARE(pagina->width(), rolagem->viewport()->width());
        QCOMPARE(foraDaJanela(pagina, rolagem), QStringList());
        // The period of the finance page is a row of its own.
        if (slot == "abrirFinanceiro") {
            Telas::botao(pagina, QStringLiteral("Todos em aberto"))->click();
            QCoreApplication::processEvents();
            QCOMPARE(janela->size(), antes);
            QCOMPARE(foraDaJanela(pagina, rolagem), QStringList());
        }
    }

    // A size or place saved that the screen cannot hold with the window's
    // frame around it (a window saved as wide as the screen) comes back with
    // its frame inside the screen's free area; one that fits stays as saved.
    void geometriaGuardadaDentroDaTela_data()
    {
        QTest::addColumn<QRect>("guardada");
        QTest::addColumn<bool>("cabe");
        QTest::newRow("largura da tela") << QRect(0, 0, 1366, 600) << false;
        QTest::newRow("largura da tela, sem posição") << QRect(-1, -1, 1366, 600) << false;
        QTest::newRow("encostada à direita") << QRect(400, 20, 966, 600) << false;
        QTest::newRow("altura da tela") << QRect(0, 0, 900, 768) << false;
        QTest::newRow("cabe") << QRect(100, 50, 1000, 600) << true;
    }
    void geometriaGuardadaDentroDaTela()
    {
        QFETCH(QRect, guardada);
        QFETCH(bool, cabe);
        janela.reset();
        CfgApp::salvarJanela(guardada.x(), guardada.y(), guardada.width(), guardada.height());
        janela = std::make_unique<MainWindow>();
        janela->show();
        QVERIFY(QTest::qWaitForWindowExposed(janela.get()));
        const QRect livre = QGuiApplication::primaryScreen()->availableGeometry();
        QTRY_VERIFY2(livre.contains(janela->frameGeometry()),
            qPrintable(QStringLiteral("%1, %2 %3 x %4")
                           .arg(janela->frameGeometry().x())
                           .arg(janela->frameGeometry().y())
                           .arg(janela->frameGeometry().width())
                           .arg(janela->frameGeometry().height())));
        if (cabe)
            QCOMPARE(QRect(janela->pos(), janela->size()), guardada);
    }

    void rodapeDoCadastroInteiro()
    {
        QWidget* pagina = abrir("abrirMeuCadastro");
        QVERIFY(pagina);
        for (const char* texto : { "Salvar", "Alterar", "Já possuo um ID", "Reconectar este computador",
                 "Minha Empresa", "Backup na nuvem", "Agenda no celular", "Fechar" }) {
            QPushButton* b = Telas::botao(pagina, QString::fromUtf8(texto));
            QVERIFY2(b, texto);
            QVERIFY2(b->width() >= b->sizeHint().width(), texto);
            QVERIFY2(b->width() >= 150, texto);
        }
    }

    void dataDoDiaInteira()
    {
        QWidget* pagina = abrir("abrirAgendaDia");
        auto* data = pagina->findChild<QDateEdit*>(QStringLiteral("data"));
        QVERIFY(data);
        QCOMPARE(data->text(), QStringLiteral("segunda-feira, 28/12/2020"));
        auto* linha = data->findChild<QLineEdit*>();
        // The line edit keeps 2 px on each side of its text.
        QVERIFY(linha->fontMetrics().horizontalAdvance(data->text()) <= linha->width() - 4);
    }

    // Sized when the day was first seen with its sessions still "Agendada",
    // the column then shows the longer marks whole.
    void situacaoDoDiaInteira()
    {
        AgendaTeste::gravarExpediente(2, QStringLiteral("08h00-12h00|"));
        AgendaTeste::gravarSemanal(2, QStringLiteral("08h00-08h50 Ana"));
        AgendaTeste::gravarSemanal(2, QStringLiteral("09h00-09h50 Bia"));
        QWidget* pagina = abrir("abrirAgendaDia");
        auto* tabela = pagina->findChild<QTableWidget*>(QStringLiteral("tabela"));
        QVERIFY(tabela && tabela->rowCount() > 0);
        tabela->selectRow(0);
        Telas::botao(pagina, QStringLiteral("Não cobrar"))->click();
        QCOMPARE(tabela->item(0, 5)->text(), QStringLiteral("Compareceu (sem cobrar)"));
        QTRY_VERIFY(tabela->horizontalHeader()->sectionSize(5) >= larguraPedida(tabela, 5));
        QCOMPARE(janela->size(), tamanho);
    }

    // The day's agenda seen first on a day of free times only, then on a day
    // with a long name, service and amount: those show whole, this run and
    // the next, and the confirmation column leaves them the room. Widths of
    // an earlier run (stored from such a first visit) grow the same way; a
    // width the user dragged is kept.
    void agendaDoDiaInteiraAposDiaVazio_data()
    {
        QTest::addColumn<QVariantList>("guardadas"); // widths stored by an earlier run; empty for none
        QTest::addColumn<bool>("arrasta"); // the user widens "Paciente" on the empty day
        QTest::newRow("primeira visita") << QVariantList() << false;
        QTest::newRow("larguras de um dia vazio guardadas")
            << QVariantList { 50, 50, 70, 90, 45, 60, 420 } << false;
        QTest::newRow("arrastada no dia vazio") << QVariantList() << true;
    }
    void agendaDoDiaInteiraAposDiaVazio()
    {
        QFETCH(QVariantList, guardadas);
        QFETCH(bool, arrasta);
        int arrastada = 0;
        const QString nome = QStringLiteral("Maria Aparecida Albuquerque Sá"); // 30 characters
        QCOMPARE(nome.size(), 30);
        AgendaTeste::gravarExpediente(2, QStringLiteral("08h00-12h00|"));
        AgendaTeste::gravarExpediente(3, QStringLiteral("08h00-12h00|"));
        AgendaTeste::gravarSemanal(3, QStringLiteral("08h00-08h50 Ana"));
        QVERIFY(BancoTeste::executar(QStringLiteral("UPDATE agenda_semanal SET nome_paciente = ?, "
                                                    "descricao_atendimento = ?, valor_atendimento = 1250"),
            { nome, QStringLiteral("Avaliação neuropsicológica") }));
        QVERIFY(BancoTeste::executar(
            QStringLiteral("UPDATE meus_pacientes SET nome = ? WHERE id = 1"), { nome }));
        const QString chave = QStringLiteral("colunas/")
            + QString::fromLatin1(QCryptographicHash::hash(
                QStringLiteral("Início|Fim|Paciente|Atendimento|Valor|Situação|Confirmação").toUtf8(),
                QCryptographicHash::Md5)
                                      .toHex()
                                      .left(16));
        if (!guardadas.isEmpty())
            QSettings().setValue(chave, guardadas);

        for (int visita = 0; visita < 2; ++visita) {
            QWidget* pagina = abrir("abrirAgendaDia");
            auto* tabela = pagina->findChild<QTableWidget*>(QStringLiteral("tabela"));
            QVERIFY(tabela && tabela->rowCount() > 0);
            QVERIFY(tabela->item(0, 2)->text().isEmpty()); // Monday: free times only
            QHeaderView* cabecalho = tabela->horizontalHeader();
            if (visita == 0 && guardadas.isEmpty()) {
                // Nothing learnt from a day without patients is kept.
                QCOMPARE(QSettings().value(chave), QVariant());
                if (arrasta) {
                    arrastada = tabela->fontMetrics().horizontalAdvance(nome) + 40;
                    cabecalho->resizeSection(2, arrastada);
                }
            }
            Telas::botao(pagina, QStringLiteral("▶"))->click();
            QCOMPARE(tabela->item(0, 2)->text(), nome);
            QCOMPARE(tabela->item(0, 4)->text(), QStringLiteral("R$ 1.250,00"));
            for (const int coluna : { 2, 3, 4, 5 })
                QTRY_VERIFY2(cabecalho->sectionSize(coluna) >= larguraPedida(tabela, coluna),
                    qPrintable(QStringLiteral("%1 na visita %2")
                                   .arg(tabela->horizontalHeaderItem(coluna)->text())
                                   .arg(visita)));
            if (arrastada > 0)
                QCOMPARE(cabecalho->sectionSize(2), arrastada);
            int antesDaConfirmacao = 0;
            for (int c = 0; c < 6; ++c)
                antesDaConfirmacao += cabecalho->sectionSize(c);
            // The confirmation column takes what is left, and no more.
            QVERIFY(antesDaConfirmacao + larguraPedida(tabela, 6) <= tabela->viewport()->width());
            QCOMPARE(cabecalho->length(), tabela->viewport()->width());
            // The next run starts from what this one stored.
            janela.reset();
            janela = std::make_unique<MainWindow>();
            janela->show();
            QVERIFY(QTest::qWaitForWindowExposed(janela.get()));
        }
    }

    // A first visit to an empty register, then patients: their mobile
    // numbers and ages show whole.
    void celularEIdadeInteiros()
    {
        QWidget* pagina = abrir("abrirPacientes");
        auto* tabela = pagina->findChild<QTableWidget*>();
        QVERIFY(tabela);
        for (const QString nome : { "Ana Souza", "Bia Lima" })
            QVERIFY(BancoTeste::executar(
                QStringLiteral("INSERT INTO meus_pacientes (nome, apelido, estado, celular, data_nascimento) "
                               "VALUES (?, ?, 'Ativo', '(11) 98765-4321', '1980-02-03')"),
                { nome, nome.section(QLatin1Char(' '), 0, 0) }));
        // The check box reloads the list, as a save does.
        pagina->findChild<QCheckBox*>()->toggle();
        QCOMPARE(tabela->item(0, 5)->text(), QStringLiteral("(11) 98765-4321"));
        for (const int coluna : { 5, 6 })
            QTRY_VERIFY2(tabela->horizontalHeader()->sectionSize(coluna) >= larguraPedida(tabela, coluna),
                qPrintable(tabela->horizontalHeaderItem(coluna)->text()));
    }

    // A week with three closed days at the window's default size: each day
    // takes its share of the width, the closed days' reasons wrap within
    // theirs (whole in the tool tip, and in the header's height), and no
    // working day is narrower than its title.
    void feriadoDaSemanaInteiro()
    {
        Relogio::fixar(QDateTime(QDate(2021, 1, 1), QTime(9, 0)));
        // A typed reason shows as typed, markup and all.
        for (const auto& [dia, nome] : { std::pair { 30, "Recesso de fim de ano" },
                 std::pair { 31, "Recesso <b>de</b> fim & ano" } })
            QVERIFY(BancoTeste::executar(
                QStringLiteral("INSERT INTO feriados (nome, dia, mes) VALUES (?, ?, 12)"),
                { QString::fromUtf8(nome), dia }));
        QWidget* pagina = abrir("abrirAgendaSemanal");
        auto* grade = pagina->findChild<QTableWidget*>(QStringLiteral("grade"));
        QVERIFY(grade);
        QHeaderView* cabecalho = grade->horizontalHeader();
        QFontMetrics medidas(cabecalho->font());
        QList<int> fechados;
        for (int c = 0; c < grade->columnCount(); ++c) {
            const QTableWidgetItem* topo = grade->horizontalHeaderItem(c);
            const QStringList linhas = topo->text().split(QLatin1Char('\n'));
            if (linhas.size() > 2) {
                fechados << c;
                QCOMPARE(topo->toolTip(), TextoRico::dePlano(linhas.mid(2).join(QLatin1Char('\n'))));
                continue;
            }
            if (topo->font().bold())
                medidas = QFontMetrics(topo->font());
            for (const QString& linha : linhas)
                QVERIFY2(
                    cabecalho->sectionSize(c) >= medidas.horizontalAdvance(linha) + 8, qPrintable(linha));
            medidas = QFontMetrics(cabecalho->font());
        }
        QCOMPARE(fechados.size(), 3);
        QVERIFY(grade->horizontalHeaderItem(fechados.last())
                    ->text()
                    .contains(QStringLiteral("Feriado: Confraternização Universal")));
        int total = 0;
        for (int c = 0; c < grade->columnCount(); ++c) {
            // A closed day is no wider than a working one.
            QVERIFY(qAbs(cabecalho->sectionSize(c) - cabecalho->sectionSize(0)) <= 1);
            total += cabecalho->sectionSize(c);
        }
        // The week fits the page, and the header is tall enough for the
        // wrapped reasons.
        QVERIFY(total <= grade->viewport()->width());
        const QRect reservado(0, 0, cabecalho->sectionSize(fechados.last()) - 8, 1 << 20);
        const QString motivo = grade->horizontalHeaderItem(fechados.last())->text();
        QVERIFY(cabecalho->height()
            >= medidas.boundingRect(reservado, Qt::AlignCenter | Qt::TextWordWrap, motivo).height());
    }

    // The finance page at the window's default size, after a window as wide
    // as the screen stored its widths, and then on a patient with nothing
    // open: every column in view, "Total Devido" and "Valor" whole.
    void financeiroInteiroAposTelaInteira()
    {
        const QString nome = QStringLiteral("Maria Aparecida da Conceição dos Santos Albuquerque Sá");
        QVERIFY(BancoTeste::executar(QStringLiteral("INSERT INTO meus_pacientes (id, nome, apelido, estado) "
                                                    "VALUES (1, ?, 'Maria', 'Ativo'), (2, 'Bia', 'Bia', "
                                                    "'Ativo')"),
            { nome }));
        QVERIFY(BancoTeste::executar(
            QStringLiteral("INSERT INTO agenda_realizada (data, horario, id_paciente, nome_paciente, "
                           "descricao_atendimento, cobrar, valor_cobrado, valor_pago, fechamento_dia) VALUES "
                           "('2020-12-14', '08h00', 1, ?, 'Sessão', 1, 1250, 0, 1)"),
            { nome }));
        const int moldura = janela->frameGeometry().width() - janela->width();
        janela->move(0, 0);
        janela->resize(
            QGuiApplication::primaryScreen()->availableGeometry().width() - moldura, janela->height());
        QTRY_COMPARE(janela->frameGeometry().width(), 1366);
        QVERIFY(abrir("abrirFinanceiro"));
        QTRY_VERIFY(!Preferencias::loja().value(QStringLiteral("financeiro/colunas_todos3")).isNull());

        janela.reset();
        janela = std::make_unique<MainWindow>();
        janela->show();
        QVERIFY(QTest::qWaitForWindowExposed(janela.get()));
        QCOMPARE(janela->size(), tamanho);
        QWidget* pagina = abrir("abrirFinanceiro");
        auto* tabela = pagina->findChild<QTableWidget*>(QStringLiteral("tabela"));
        QCOMPARE(tabela->rowCount(), 1);
        QTRY_VERIFY2(ColunasTeste::semRolagemLateral(tabela) && ColunasTeste::inteira(tabela, 0, 2),
            qPrintable(ColunasTeste::medidas(tabela, 0, 2)));

        auto* paciente = pagina->findChild<QComboBox*>(QStringLiteral("comboPaciente"));
        paciente->setCurrentIndex(paciente->findData(2));
        QCOMPARE(tabela->rowCount(), 0);
        QCOMPARE(tabela->horizontalHeaderItem(3)->text(), QStringLiteral("Valor"));
        QTRY_VERIFY(ColunasTeste::semRolagemLateral(tabela)
            && tabela->horizontalHeader()->sectionSize(3) >= tabela->horizontalHeader()->sectionSizeHint(3));
    }

    // A patient's name of 200 characters, paid into accounts of long names:
    // choosing her on the finance page at the window's default size leaves
    // the window as it was and every button, field and total inside it; the
    // line under each card's amount elides her name, whole in its tool tip,
    // and the received amount's accounts go on to a next line.
    void financeiroComNomeLongo()
    {
        const QString nome
            = QStringLiteral("Ana Luísa Beatriz Cristina Fernanda Gabriela Heloísa de "
                             "Albuquerque Cavalcanti Vasconcelos Bragança Orléans Saxe-Coburgo "
                             "Monteiro Pereira Nogueira Sampaio Figueiredo Magalhães Rodrigues "
                             "Teixeira da Costa Neta")
                  .left(200);
        QCOMPARE(nome.size(), 200);
        QVERIFY(BancoTeste::executar(
            QStringLiteral(
                "INSERT INTO meus_pacientes (id, nome, apelido, estado) VALUES (1, ?, '', 'Ativo')"),
            { nome }));
        QVERIFY(BancoTeste::executar(
            QStringLiteral("INSERT INTO agenda_realizada (data, horario, id_paciente, nome_paciente, "
                           "descricao_atendimento, cobrar, valor_cobrado, valor_pago, fechamento_dia) VALUES "
                           "('2020-12-14', '08h00', 1, ?, 'Sessão', 1, 250, 0, 1)"),
            { nome }));
        for (const char* conta : { "Conta corrente do consultório no banco da esquina da avenida",
                 "Poupança do consultório no banco do outro lado da rua principal",
                 "Caixa da recepção do consultório do segundo andar do prédio" }) {
            const int id = BancoTeste::inserir(QStringLiteral("INSERT INTO contas_recebimento (nome, tipo, "
                                                              "padrao, ativo) VALUES (?, 'pessoal', 0, 1)"),
                { QString::fromUtf8(conta) });
            QVERIFY(BancoTeste::executar(QStringLiteral("INSERT INTO mp_pagamentos (id_paciente, data, "
                                                        "valor_pago, id_conta_recebimento) VALUES (1, "
                                                        "'2020-12-14', 100, ?)"),
                { id }));
        }
        QWidget* pagina = abrir("abrirFinanceiro");
        QVERIFY(pagina);
        auto* rolagem = janela->findChild<QScrollArea*>(QStringLiteral("rolagemConteudo"));
        auto* paciente = pagina->findChild<QComboBox*>(QStringLiteral("comboPaciente"));
        paciente->setCurrentIndex(paciente->findData(1));
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        QCOMPARE(janela->size(), tamanho);
        QVERIFY(!rolagem->horizontalScrollBar()->isVisible());
        QCOMPARE(pagina->width(), rolagem->viewport()->width());
        QCOMPARE(foraDaJanela(pagina, rolagem), QStringList());
        // The chosen name elides in the closed filter, whole in its tool tip.
        auto* caixa = dynamic_cast<CaixaNomes*>(paciente);
        QVERIFY(caixa);
        QVERIFY2(caixa->textoMostrado().endsWith(QChar(0x2026)), qPrintable(caixa->textoMostrado()));
        QHelpEvent dicaFiltro(QEvent::ToolTip, QPoint(5, 5), caixa->mapToGlobal(QPoint(5, 5)));
        QCoreApplication::sendEvent(caixa, &dicaFiltro);
        QCOMPARE(QToolTip::text(), TextoRico::dePlano(nome));
        QToolTip::hideText();
        for (const char* nomeLegenda : { "legendaDevido", "legendaRecebido" }) {
            auto* linha = pagina->findChild<RotuloNome*>(QLatin1String(nomeLegenda));
            QVERIFY(linha && linha->isVisible());
            QVERIFY(rolagem->viewport()->rect().contains(
                QRect(linha->mapTo(rolagem->viewport(), QPoint(0, 0)), linha->size())));
            QVERIFY2(
                linha->texto().endsWith(QStringLiteral("… · dezembro de 2020")), qPrintable(linha->texto()));
            QHelpEvent dica(QEvent::ToolTip, QPoint(5, 5), linha->mapToGlobal(QPoint(5, 5)));
            QCoreApplication::sendEvent(linha, &dica);
            QVERIFY(QToolTip::text().contains(nome.left(60)));
            QToolTip::hideText();
        }
    }

    // The period box's own background rule stays on the box: its fields and
    // its button look like any other.
    void periodoDoFinanceiroComoOsOutros()
    {
        QWidget* pagina = abrir("abrirFinanceiro");
        Telas::botao(pagina, QStringLiteral("Todos em aberto"))->click();
        auto* caixa = pagina->findChild<QWidget*>(QStringLiteral("caixaPeriodo"));
        QVERIFY(caixa && caixa->isVisible());
        QPushButton* consultar = Telas::botao(caixa, QStringLiteral("Consultar"));
        QPushButton referencia(QStringLiteral("Consultar"), pagina);
        referencia.resize(consultar->size());
        referencia.show();
        QCOMPARE(fundoDoBotao(consultar), fundoDoBotao(&referencia));
        auto* de = caixa->findChild<QLineEdit*>(QStringLiteral("editDe"));
        QLineEdit outro(pagina);
        outro.resize(de->size());
        outro.show();
        const auto fundo = [](QLineEdit* campo) {
            return campo->grab().toImage().pixelColor(campo->width() - 6, campo->height() / 2);
        };
        QCOMPARE(fundo(de), fundo(&outro));
    }
};

ORVELA_TESTE_MAIN_NA_TELA(TesteTelaPequena, 1366, 768)
#include "tst_telapequena.moc"
