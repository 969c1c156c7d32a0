/*
 * Drives the forum page against a scripted local server and reads back what the page shows. A test
 * first prepares the server, then opens the page, and from there waits on request counts and looks
 * widgets up by their text. The reply builders start from plausible defaults and lay the test's
 * own keys on top, so a test states only what matters to it. Lookups consider just the widgets
 * that would be seen with the given root shown, so a hidden page or panel does not count.
 */
#include "ForumPaginaTeste.h"
#include "PedidosAbertos.h"
#include "PrazosTeste.h"

#include "community/ForumView.h"
#include "server/SessaoEstado.h"
#include "ui/Caixa.h"
#include "ui/RotuloNome.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

namespace ForumPaginaTeste {
namespace {

// Keys of `mais` replace those of `base`: a base with "pode_escrever" true and a `mais` with it
// false gives false. The merge is shallow, so a nested object such as "autor" is replaced whole.
QJsonObject com(QJsonObject base, const QJsonObject& mais)
{
    for (auto i = mais.begin(); i != mais.end(); ++i)
        base.insert(i.key(), i.value());
    return base;
}

} // namespace

ServidorForumTeste* preparar()
{
    // State left by an earlier case is cleared before the new server exists, so no case depends on
    // the order they run in.
    Sessao::detalhe::zerar();
    Caixa::limpar();
    auto* servidor = new ServidorForumTeste;
    if (!servidor->ligar()) {
        delete servidor;
        return nullptr;
    }
    ServidorApiTeste::usarToken(QStringLiteral("tok-forum"));
    roteirizar(*servidor);
    // The caller owns the server and must delete it.
    return servidor;
}

void roteirizar(ServidorForumTeste& servidor, const QJsonObject& regrasMais)
{
    servidor.quando("GET", ServidorForumTeste::kRegras, ServidorForumTeste::regras(true, 3, regrasMais));
    // The first group's name holds HTML tags, so a label that took it for rich text would not look
    // like the name. The two roles differ so that a test can compare an administrator's view with
    // a member's.
    servidor.quando("GET", ServidorForumTeste::kGrupos,
        Resposta::json(200,
            QJsonObject { { "grupos",
                QJsonArray { QJsonObject { { "id", "g1" }, { "nome", "<b>Supervisão</b>" },
                                 { "nao_lidas", 2 }, { "meu_papel", "administrador" } },
                    QJsonObject { { "id", "g2" }, { "nome", "Leituras" }, { "nao_lidas", 1 },
                        { "meu_papel", "membro" } } } } }));
    servidor.quando(
        "GET", ServidorForumTeste::kConvites, Resposta::json(200, { { "convites", QJsonArray() } }));
    servidor.quando("GET", ServidorForumTeste::kAssuntos,
        assuntos({ assunto("t1", "Primeiro"), assunto("t2", "Segundo") }));
}

std::unique_ptr<ForumView> abrir(ServidorForumTeste& servidor)
{
    // Counted before the page exists, because the server keeps the requests of earlier pages: with
    // 2 already there, the wait is for the third.
    const int antes = int(servidor.pedidosPara(ServidorForumTeste::kAssuntos).size());
    auto pagina = std::make_unique<ForumView>();
    pagina->resize(1100, 700);
    pagina->show();
    esperar(servidor, ServidorForumTeste::kAssuntos, antes + 1);
    return pagina;
}

bool esperar(ServidorForumTeste& servidor, const QString& caminho, int n)
{
    // `n` is the total since the server began, not the number of new requests, and more than `n`
    // also satisfies it.
    if (!QTest::qWaitFor([&] { return servidor.pedidosPara(caminho).size() >= n; }, 5000))
        return false;
    // Done once no window still holds the request open: its answer, however
    // slowly a loaded machine gets to it, has been dealt with.
    return QTest::qWaitFor(
        [&] {
            // The list is taken again on each poll, since windows may open or close while the loop
            // runs. With no window left the condition holds at once.
            const QWidgetList janelas = QApplication::topLevelWidgets();
            return std::none_of(janelas.begin(), janelas.end(),
                [&caminho](const QWidget* janela) { return pedidoAberto(janela, caminho); });
        },
        PrazosTeste::kLongoMs);
}

Resposta assuntos(const QJsonArray& lista, int pagina, int total, const QJsonObject& mais)
{
    return Resposta::json(200,
        com({ { "assuntos", lista }, { "pagina", pagina }, { "total_paginas", total },
                { "pode_escrever", true } },
            mais));
}

QJsonObject assunto(const QString& id, const QString& titulo, const QJsonObject& mais)
{
    return com({ { "id", id }, { "titulo", titulo },
                   { "autor", QJsonObject { { "nome", "Ana" }, { "crp", "06/1" } } },
                   { "total_mensagens", 2 }, { "criado_em", "2025-03-05T17:30:00.000Z" } },
        mais);
}

Resposta mensagens(const QJsonObject& assunto, const QJsonArray& lista, const QJsonObject& mais)
{
    return Resposta::json(200,
        com({ { "assunto", assunto }, { "mensagens", lista }, { "pagina", 1 }, { "total_paginas", 1 },
                { "pode_escrever", true } },
            mais));
}

QJsonObject mensagem(const QString& id, const QString& texto, const QJsonObject& mais)
{
    return com(
        { { "id", id }, { "texto", texto },
            { "autor",
                QJsonObject { { "nome", "Bia" }, { "crp", "06/2" }, { "id_sistema", "BIA000000001" } } },
            { "criado_em", "2025-03-05T17:30:00.000Z" } },
        mais);
}

QString caminhoMensagens(const QString& assunto)
{
    return ServidorForumTeste::kAssuntos + QLatin1Char('/') + assunto + QStringLiteral("/mensagens");
}

QLabel* rotulo(QWidget* raiz, const QString& texto)
{
    // isVisibleTo ignores whether `raiz` itself is on screen and asks only whether something below
    // it hides the label.
    for (QLabel* l : raiz->findChildren<QLabel*>())
        if (l->text() == texto && l->isVisibleTo(raiz))
            return l;
    return nullptr;
}

namespace {

// The whole texts of the visible labels and name lines under `raiz`.
QStringList textosVisiveis(QWidget* raiz)
{
    QStringList r;
    for (QLabel* l : raiz->findChildren<QLabel*>())
        if (l->isVisibleTo(raiz))
            r << l->text();
    // The accessible name is read because the drawn text of a name line may be cut to fit.
    for (RotuloNome* n : raiz->findChildren<RotuloNome*>())
        if (n->isVisibleTo(raiz))
            r << n->accessibleName();
    return r;
}

} // namespace

bool mostrado(QWidget* raiz, const QString& texto)
{
    // Matches a whole entry of the list, not a part of one: "Ana" is not found in a label that
    // reads "Ana Maria".
    return textosVisiveis(raiz).contains(texto);
}

QString mostradoQueComeca(QWidget* raiz, const QString& inicio)
{
    // Labels are listed before name lines, so when both match, the label wins whatever their
    // places on the page.
    for (const QString& t : textosVisiveis(raiz))
        if (t.startsWith(inicio))
            return t;
    return QString();
}

QStringList botoesVisiveis(QWidget* raiz)
{
    QStringList r;
    for (QPushButton* b : raiz->findChildren<QPushButton*>())
        if (b->isVisibleTo(raiz))
            r << b->text();
    return r;
}

} // namespace ForumPaginaTeste
