// Server-fed screens opening a reply far longer than any real one: a forum
// page and a support conversation of 10,000 messages (and of 3,000 long
// ones, and of two whose author name and topic title are a megabyte each),
// a transfer statement of 10,000 rows. For each, the longest stretch the
// event loop went without turning, from the click to the screen shown (and
// for a long page, for the press that adds the next part of it), next to
// the bare bound of parsing the same reply, against the 1 s a window may
// freeze at most; then the growth of peak memory.
#include "Medida.h"
#include "community/ForumView.h"
#include "community/SuporteView.h"
#include "receiving/RepasseView.h"
#include "support/AmbienteTeste.h"
#include "support/BancoTeste.h"
#include "support/ForumPaginaTeste.h"
#include "support/MedidaTeste.h"
#include "support/ServidorForumTeste.h"
#include "support/Telas.h"

#include "app/Relogio.h"
#include "server/SessaoEstado.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

namespace {

constexpr int kLinhas = 10000;
constexpr int kRodadas = 5;

// Peak memory of this process in MB since the last MedidaTeste::zerarPicoMemoria.
double picoMb()
{
    return double(MedidaTeste::picoMemoria()) / 1048576.0;
}

// The longest time between two turns of the event loop from `comecar` until
// `pronto` holds (and a little after, for deferred deletions and painting).
// A screen that is not ready in a minute is said and measured as it stands.
double maiorLacunaMs(const std::function<void()>& comecar, const std::function<bool()>& pronto)
{
    const MedidaTeste::Laco laco;
    comecar();
    if (!QTest::qWaitFor(pronto, 60000))
        std::printf("a tela não ficou pronta\n");
    QTest::qWait(200);
    return double(laco.maiorIntervaloMs());
}

void analisar(const QByteArray& corpo)
{
    if (QJsonDocument::fromJson(corpo).isNull())
        std::printf("JSON inválido\n");
}

QByteArray corpoDe(const QJsonObject& o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// The text of message `i`: a question of a line, or the same repeated up to
// `tamanho` characters (the longest the composers let anyone write is 5000).
QString texto(int i, int tamanho = 0)
{
    QString t
        = QStringLiteral("Mensagem %1: como vocês conduzem a primeira sessão com adolescentes que chegam "
                         "trazidos pelos pais?")
              .arg(i);
    while (t.size() < tamanho)
        t += QStringLiteral(" Como vocês conduzem a primeira sessão com adolescentes?");
    return tamanho > 0 ? t.left(tamanho) : t;
}

// The pages served: 10,000 short messages, or 3,000 of 5,000 characters
// (15 MB, just under the size a reply may have), or two messages whose
// author's name is a megabyte, with the topic's title as long or not.
struct Pagina {
    const char* figura;
    int mensagens;
    int tamanho;
    bool nomeLongo = false;
    bool tituloLongo = false;
};

const QString kLongo(1 << 20, QLatin1Char('N'));

QString autorDe(const Pagina& p)
{
    return p.nomeLongo ? kLongo : QStringLiteral("Ana Lima");
}

QString tituloDe(const Pagina& p)
{
    return p.tituloLongo ? kLongo : QStringLiteral("Adolescentes");
}

// The longest stretch of showing a new page until its topic list holds a
// row, and of choosing that row until `aberto` holds.
template <typename Tela>
double lacunaDeAbrir(std::unique_ptr<Tela>& view, const std::function<bool()>& aberto)
{
    const double lista = maiorLacunaMs(
        [&] {
            view = std::make_unique<Tela>();
            view->resize(1366, 768);
            view->show();
        },
        [&] { return view->template findChild<QListWidget*>()->count() > 0; });
    return std::max(
        lista, maiorLacunaMs([&] { view->template findChild<QListWidget*>()->setCurrentRow(0); }, aberto));
}

// The visible button that adds the next part of a long page, or null.
QPushButton* botaoDeParte(QWidget* raiz)
{
    for (QPushButton* b : raiz->findChildren<QPushButton*>(QStringLiteral("mostrarMais")))
        if (b->isVisibleTo(raiz))
            return b;
    return nullptr;
}

// The longest stretch of pressing `botao`, until the column holds more
// than `antes` of what `quantos` counts.
double lacunaDaParte(QPushButton* botao, int antes, const std::function<int()>& quantos)
{
    return maiorLacunaMs([botao] { botao->click(); }, [&] { return quantos() > antes; });
}

void linhaDaTela(const char* figura, const std::vector<double>& lacunas, const std::vector<double>& limites)
{
    std::vector<double> p = lacunas;
    std::vector<double> l = limites;
    const Medida::Tempos produto = Medida::detalhe::resumir(p);
    const Medida::Tempos limite = Medida::detalhe::resumir(l);
    Medida::imprimirAbsoluto(figura, produto, limite, 1000);
}

void forum(const Pagina& p)
{
    const QJsonObject autor { { "nome", autorDe(p) }, { "crp", "06/2" } };
    QJsonArray lista;
    for (int i = 0; i < p.mensagens; ++i)
        lista.append(ForumPaginaTeste::mensagem(
            QStringLiteral("m%1").arg(i), texto(i, p.tamanho), { { "autor", autor } }));
    const QJsonObject assunto
        = ForumPaginaTeste::assunto(QStringLiteral("t1"), tituloDe(p), { { "autor", autor } });
    const QJsonObject pagina { { "assunto", assunto }, { "mensagens", lista }, { "pagina", 1 },
        { "total_paginas", 1 }, { "pode_escrever", true } };
    const QByteArray corpo = corpoDe(pagina);
    const QByteArray corpoLista = corpoDe({ { "assuntos", QJsonArray { assunto } }, { "pagina", 1 },
        { "total_paginas", 1 }, { "pode_escrever", true } });
    const auto cartoes = [](QWidget* v) {
        return int(ForumPaginaTeste::botoesVisiveis(v).count(QStringLiteral("Denunciar")));
    };
    std::vector<double> lacunas, limites, partes, limitesPartes;
    double pico = 0;
    for (int r = 0; r < kRodadas; ++r) {
        std::unique_ptr<ServidorForumTeste> servidor(ForumPaginaTeste::preparar());
        servidor->quando("GET", ForumPaginaTeste::caminhoMensagens(QStringLiteral("t1")),
            ServidorHttpTeste::Resposta::texto(200, corpo));
        servidor->quando(
            "GET", ServidorForumTeste::kAssuntos, ServidorHttpTeste::Resposta::texto(200, corpoLista));
        MedidaTeste::zerarPicoMemoria();
        const double antes = picoMb();
        // The page with its topic list, then the topic opened.
        std::unique_ptr<ForumView> view;
        lacunas.push_back(lacunaDeAbrir(
            view, [&] { return ForumPaginaTeste::rotulo(view.get(), texto(0, p.tamanho)) != nullptr; }));
        limites.push_back(Medida::medir(1, [&] { analisar(corpo); }).mediana);
        if (QPushButton* mais = botaoDeParte(view.get())) {
            partes.push_back(lacunaDaParte(mais, cartoes(view.get()), [&] { return cartoes(view.get()); }));
            limitesPartes.push_back(limites.back());
        }
        pico = std::max(pico, picoMb() - antes);
    }
    linhaDaTela((QByteArray("fórum: ") + p.figura).constData(), lacunas, limites);
    if (!partes.empty())
        linhaDaTela(
            (QByteArray("fórum: ") + p.figura + ", mais uma parte").constData(), partes, limitesPartes);
    std::printf("  aumento do pico de memória: %.0f MB (meta < 300 MB)\n", pico);
}

void suporte(const Pagina& p)
{
    QJsonArray lista;
    for (int i = 0; i < p.mensagens; ++i)
        lista.append(QJsonObject { { "id", QStringLiteral("m%1").arg(i) },
            { "lado", i % 2 ? "equipe" : "cliente" }, { "autor", autorDe(p) },
            { "texto", texto(i, p.tamanho) }, { "criado_em", "2025-03-05T17:30:00Z" } });
    const QByteArray corpo
        = corpoDe({ { "assunto", QJsonObject { { "titulo", tituloDe(p) }, { "situacao", "respondido" } } },
            { "mensagens", lista } });
    const QByteArray corpoLista = corpoDe(
        { { "assuntos", QJsonArray { QJsonObject { { "id", "t1" }, { "titulo", tituloDe(p) } } } } });
    // The conversation opens on its latest messages: the last one shown
    // says it is on screen.
    const QString ultima = texto(p.mensagens - 1, p.tamanho);
    const auto quadros
        = [](QWidget* v) { return int(v->findChildren<QWidget*>(QStringLiteral("mensagem")).size()); };
    std::vector<double> lacunas, limites, partes, limitesPartes;
    double pico = 0;
    for (int r = 0; r < kRodadas; ++r) {
        Sessao::detalhe::zerar();
        ServidorForumTeste servidor;
        if (!servidor.ligar())
            return;
        ServidorApiTeste::usarToken(QStringLiteral("tok-suporte"));
        servidor.concederCracha();
        servidor.quando("GET", QStringLiteral("/v1/suporte/assuntos"),
            ServidorHttpTeste::Resposta::texto(200, corpoLista));
        servidor.quando("GET", QStringLiteral("/v1/suporte/equipe/assuntos"),
            ServidorHttpTeste::Resposta::json(403, { { "erro", "nao_e_equipe" } }));
        servidor.quando("GET", QStringLiteral("/v1/suporte/assuntos/t1/mensagens"),
            ServidorHttpTeste::Resposta::texto(200, corpo));
        MedidaTeste::zerarPicoMemoria();
        const double antes = picoMb();
        std::unique_ptr<SuporteView> view;
        lacunas.push_back(
            lacunaDeAbrir(view, [&] { return ForumPaginaTeste::rotulo(view.get(), ultima) != nullptr; }));
        limites.push_back(Medida::medir(1, [&] { analisar(corpo); }).mediana);
        if (QPushButton* anteriores = botaoDeParte(view.get())) {
            partes.push_back(
                lacunaDaParte(anteriores, quadros(view.get()), [&] { return quadros(view.get()); }));
            limitesPartes.push_back(limites.back());
        }
        pico = std::max(pico, picoMb() - antes);
    }
    linhaDaTela((QByteArray("suporte: ") + p.figura).constData(), lacunas, limites);
    if (!partes.empty())
        linhaDaTela(
            (QByteArray("suporte: ") + p.figura + ", mais uma parte").constData(), partes, limitesPartes);
    std::printf("  aumento do pico de memória: %.0f MB (meta < 300 MB)\n", pico);
}

void repasse()
{
    QJsonArray pagamentos;
    QJsonArray totais;
    for (int i = 0; i < kLinhas; ++i) {
        pagamentos.append(QJsonObject { { "pago_em", "2025-04-03T13:05:09.250Z" },
            { "membro", QStringLiteral("Profissional %1").arg(i % 40) }, { "valor_centavos", 15000 + i },
            { "devolvido_centavos", 0 }, { "numero_cobranca", i },
            { "txid", QStringLiteral("TX%1").arg(i) } });
        totais.append(QJsonObject { { "membro", QStringLiteral("Profissional %1").arg(i) },
            { "id_sistema", QStringLiteral("ID%1").arg(i) }, { "situacao", "ativo" }, { "quantidade", 250 },
            { "total_centavos", 3750000 }, { "devolvido_centavos", 0 } });
    }
    const QByteArray corpo = corpoDe({ { "conta_id", 11 }, { "conta", "empresa" }, { "ambiente", "producao" },
        { "periodo", QJsonObject { { "de", "2025-04-01" }, { "ate", "2025-04-30" } } },
        { "total_geral_centavos", 150000000 }, { "totais_por_membro", totais },
        { "pagamentos", pagamentos } });
    std::vector<double> lacunas, limites;
    double pico = 0;
    for (int r = 0; r < kRodadas; ++r) {
        if (!BancoTeste::abrirNovo()
            || !BancoTeste::executar(
                QStringLiteral("INSERT INTO contas_recebimento (nome, tipo, conta_id, padrao, "
                               "ativo) VALUES ('Clínica PJ', 'empresa', '11', 1, 1)")))
            return;
        Sessao::detalhe::zerar();
        ServidorApiTeste servidor;
        if (!servidor.ligar())
            return;
        servidor.concederCracha();
        ServidorApiTeste::usarToken(QStringLiteral("tok-repasse"));
        servidor.quando("GET", QStringLiteral("/v1/recebimentos/repasse"),
            ServidorHttpTeste::Resposta::texto(200, corpo));
        MedidaTeste::zerarPicoMemoria();
        const double antes = picoMb();
        std::unique_ptr<RepasseView> view;
        QTableWidget* tabela = nullptr;
        lacunas.push_back(maiorLacunaMs(
            [&] {
                view = std::make_unique<RepasseView>();
                view->resize(1366, 768);
                view->show();
                tabela = view->findChild<QTableWidget*>(QStringLiteral("repasse_pagamentos"));
            },
            [&] { return tabela->rowCount() == kLinhas; }));
        pico = std::max(pico, picoMb() - antes);
        limites.push_back(Medida::medir(1, [&] { analisar(corpo); }).mediana);
    }
    linhaDaTela("repasse: 10.000 pagamentos", lacunas, limites);
    std::printf("  aumento do pico de memória: %.0f MB (meta < 300 MB)\n", pico);
}

} // namespace

int main(int argc, char** argv)
{
    AmbienteTeste::preparar();
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    AmbienteTeste::aposCriarAplicacao();
    if (!BancoTeste::abrirNovo())
        return 1;
    Relogio::fixar(QDateTime(QDate(2025, 4, 30), QTime(10, 0)));
    // One screen when named on the command line ("forum", "suporte", "repasse").
    const QString so = app.arguments().value(1);
    const Pagina paginas[]
        = { { "10.000 mensagens", kLinhas, 0 }, { "3.000 mensagens de 5.000 letras", 3000, 5000 },
              { "2 mensagens, nome do autor de 1 MB", 2, 0, true },
              { "2 mensagens, nome do autor e título de 1 MB", 2, 0, true, true } };
    // "longas" on the command line after the screen: only the long pages.
    const bool soLongas = app.arguments().value(2) == QLatin1String("longas");
    for (const Pagina& p : paginas) {
        if (soLongas && p.tamanho == 0 && !p.nomeLongo)
            continue;
        if (so.isEmpty() || so == QLatin1String("forum"))
            forum(p);
        if (so.isEmpty() || so == QLatin1String("suporte"))
            suporte(p);
    }
    if (so.isEmpty() || so == QLatin1String("repasse"))
        repasse();
    AmbienteTeste::limparDados();
    return 0;
}
