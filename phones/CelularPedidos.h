#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QNetworkAccessManager;

// The change requests that paired phones leave on the maker's server, sealed
// with each phone's key: fetched in batches, opened, applied to the agenda
// (CelularPedidos::aplicar) and logged in celular_pedidos_local in the same
// commit, and answered one by one; a request the log holds is answered from
// it, never applied again. A run that handled anything sends the agenda copy
// again and tells the agenda screens and the status bar.
namespace CelularPedidos {

// Associated data of every request: this text, the phone id, ":" and the
// request id. The phone application seals with the same text; "1" is the
// version of this sealing.
inline constexpr char kPrefixoPedido[] = "orvela-pedido-celular-1:";
static_assert(sizeof(kPrefixoPedido) - 1 == 24, "the phones expect a 24-character prefix");

// A batch of this many elements or more is full: the next one follows the
// last answer.
constexpr int kLoteCheio = 50;

// The totals of a run that applied or refused something.
class Notificador : public QObject {
    Q_OBJECT
public:
    static Notificador* instancia();

Q_SIGNALS:
    void processados(int aplicados, int recusados);

private:
    Notificador() = default;
};

using Fim = std::function<void(int aplicados, int recusados)>;

// Starts a run. Without a manager, during a run, without a server token or
// on a consult-only computer nothing is sent and `fim` (when given) gets 0
// and 0 at once; otherwise `fim` gets the run's totals when it ends. Every
// request of a run ends within the server link's deadline, so a run always
// ends and the next call starts a new one.
void processar(QNetworkAccessManager* nam, Fim fim = {});

// A stored time as the windows show it: "dd/MM/yyyy HH'h'mm" in local time
// from an ISO 8601 text (any offset) or "yyyy-MM-dd HH:mm:ss"; any other text
// comes back unchanged.
QString formatarMomento(const QString& texto);

// Creates the request log when it does not exist; the change window reads it
// before the first run.
void criarTabelaLog();

} // namespace CelularPedidos
