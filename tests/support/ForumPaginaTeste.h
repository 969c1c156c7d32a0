#pragma once

#include "ServidorForumTeste.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <memory>

class ForumView;
class QLabel;
class QWidget;

// The forum page against a scripted forum: accepted rules, a general area
// and two groups ("g1" administered, "g2" not), one page of topics and
// whatever the test adds. Helpers to wait for requests and to reach the
// page's widgets the way a user sees them.
namespace ForumPaginaTeste {

using Resposta = ServidorHttpTeste::Resposta;

// What every forum page case starts from: badge state and boxes forgotten,
// a new listening stand-in with a server token and the default routes. Null
// when the server cannot listen.
ServidorForumTeste* preparar();

// The default routes; `regrasMais` goes into the rules reply.
void roteirizar(ServidorForumTeste& servidor, const QJsonObject& regrasMais = QJsonObject());

// Shows a new page and waits for its first topic list to arrive.
std::unique_ptr<ForumView> abrir(ServidorForumTeste& servidor);

// Runs the loop until `caminho` got `n` requests in all and no window holds
// one of them open any more (their answers were dealt with). False on
// time-out.
bool esperar(ServidorForumTeste& servidor, const QString& caminho, int n);

// A topic list reply of one page.
Resposta assuntos(
    const QJsonArray& lista, int pagina = 1, int total = 1, const QJsonObject& mais = QJsonObject());
// A topic as listed.
QJsonObject assunto(const QString& id, const QString& titulo, const QJsonObject& mais = QJsonObject());
// A messages page reply for topic `assunto`.
Resposta mensagens(
    const QJsonObject& assunto, const QJsonArray& lista, const QJsonObject& mais = QJsonObject());
// A message by someone else, with the keys of `mais` on top.
QJsonObject mensagem(const QString& id, const QString& texto, const QJsonObject& mais = QJsonObject());
// The path of a topic's messages.
QString caminhoMensagens(const QString& assunto);

// The visible label whose text is exactly `texto`; null when none.
QLabel* rotulo(QWidget* raiz, const QString& texto);
// Whether a visible label under `raiz` reads `texto` whole: a QLabel, or a
// line naming someone from the server (RotuloNome) with its name uncut.
bool mostrado(QWidget* raiz, const QString& texto);
// The whole text of the first visible label or name line under `raiz` that
// starts with `inicio`; empty when none.
QString mostradoQueComeca(QWidget* raiz, const QString& inicio);
// The texts of the visible push buttons under `raiz`.
QStringList botoesVisiveis(QWidget* raiz);

} // namespace ForumPaginaTeste
