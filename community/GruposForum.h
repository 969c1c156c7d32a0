#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QString>

#include <functional>

class QNetworkAccessManager;
class QWidget;

// The forum's private groups: creating one, the name-and-description
// dialog, the short date of the group windows and the process-wide notice
// of answered invitations. Everything about groups lives on the server.
namespace GruposForum {

// Asks for a name and a description and creates the group on `nam`; on
// success tells the user and then calls `aoCriar` with the reply's "grupo"
// object. Returns at once. Failures are shown on `pai`; `aoCriar` then never runs.
void criarGrupo(QWidget* pai, QNetworkAccessManager* nam, std::function<void(const QJsonObject&)> aoCriar);

// The modal name-and-description dialog with `*nome` and `*descricao` as
// initial values; true when saved, with both written back trimmed; false on
// cancel, both untouched. An empty name and a description over 500
// characters keep it open with a warning.
bool pedirDadosDoGrupo(QWidget* pai, const QString& titulo, QString* nome, QString* descricao);

// "dd/MM/yyyy" in local time of an ISO 8601 timestamp with milliseconds;
// "-" when it does not parse.
QString textoData(const QJsonValue& valor);

// Announces every answered invitation, for the forum page to refresh.
class Notificador : public QObject {
    Q_OBJECT
public:
    static Notificador* instancia();

Q_SIGNALS:
    // After an answer: the accepted group's id, or empty after a refusal.
    void convitesMudaram(const QString& grupoAceito);

private:
    Notificador() = default;
};

} // namespace GruposForum
