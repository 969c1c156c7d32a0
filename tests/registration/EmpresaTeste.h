#pragma once

// The company dialog's test bench: the database with the professional's
// registration, the server and postal-code stand-ins, and ways to reach the
// dialog's widgets as a user would.

#include "support/AmbienteTeste.h"
#include "support/BancoTeste.h"
#include "support/PedidosAbertos.h"
#include "support/ServidorEmpresaTeste.h"
#include "support/Telas.h"

#include "app/Preferencias.h"
#include "db/DbLocal.h"
#include "registration/MinhaEmpresaDialog.h"
#include "server/ApiHttp.h"
#include "server/SessaoEstado.h"
#include "ui/Caixa.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QtTest>

#include <memory>

namespace EmpresaTeste {

inline const QString kMeuId = QStringLiteral("MEUID0000001");

// A fresh database whose registration row has the given ID Sistema and address.
inline bool prepararBanco(const QString& idSistema = kMeuId)
{
    QString erro;
    if (!DbLocal::abrir(&erro))
        return false;
    return BancoTeste::executar(
        QStringLiteral(
            "INSERT INTO meu_cadastro (id, nome, id_sistema, endereco, nr, bairro, cep, cidade, uf) "
            "VALUES (1, 'Ana', ?, 'Rua das Flores', '12', 'Centro', '88010-000', 'Florianópolis', 'SC')"),
        { idSistema });
}

// The server and postal-code stand-ins, with a token, for one test function.
struct Servidores {
    std::unique_ptr<ServidorEmpresaTeste> api = std::make_unique<ServidorEmpresaTeste>();
    std::unique_ptr<ServidorHttpTeste> cep = std::make_unique<ServidorHttpTeste>();

    bool ligar()
    {
        Sessao::detalhe::zerar();
        if (!api->ligar() || !cep->iniciar())
            return false;
        Preferencias::loja().setValue(QStringLiteral("servidor/url_cep"), cep->url());
        ServidorApiTeste::usarToken(QStringLiteral("tok-empresa"));
        api->quandoConvites(QJsonArray());
        return true;
    }
    // A postal code the lookup stand-in knows.
    void conhecerCep(const QString& digitos, const QJsonObject& endereco)
    {
        cep->quando("GET", QStringLiteral("/ws/%1/json/").arg(digitos),
            ServidorHttpTeste::Resposta::json(200, endereco));
    }
    int quantos(const QByteArray& metodo, const QString& caminho) const
    {
        int n = 0;
        for (const auto& p : api->pedidos())
            n += p.metodo == metodo && p.caminho == caminho;
        return n;
    }
};

// The start of every test function: database, stand-ins, no boxes left.
inline bool comecar(std::unique_ptr<Servidores>* srv)
{
    if (!prepararBanco())
        return false;
    *srv = std::make_unique<Servidores>();
    Caixa::limpar();
    return (*srv)->ligar();
}

// The end of every test function, once the dialog and the stand-ins are gone.
inline void terminar()
{
    Sessao::detalhe::zerar();
    ApiHttp::definirTempoLimiteMs(30000);
    Caixa::limpar();
    AmbienteTeste::limparDados();
}

inline QLabel* cabecalho(MinhaEmpresaDialog* d)
{
    return d->findChild<QLabel*>(QStringLiteral("cabecalho"));
}
inline QLineEdit* campo(MinhaEmpresaDialog* d, const QString& chave)
{
    return d->findChild<QLineEdit*>(chave);
}
inline QComboBox* regime(MinhaEmpresaDialog* d)
{
    return d->findChild<QComboBox*>(QStringLiteral("regime_tributario"));
}
inline QTabWidget* abas(MinhaEmpresaDialog* d)
{
    return d->findChild<QTabWidget*>();
}
// Which of the three tabs are visible, as "D P C" with "-" for a hidden one.
inline QString abasVisiveis(MinhaEmpresaDialog* d)
{
    QTabWidget* a = abas(d);
    QStringList r;
    const QStringList letras { "D", "P", "C" };
    for (int i = 0; i < 3; ++i)
        r << (a->isTabVisible(i) ? letras[i] : QStringLiteral("-"));
    return r.join(QLatin1Char(' '));
}
// The main button of the data tab, whatever it reads now.
inline QPushButton* principal(MinhaEmpresaDialog* d)
{
    for (const char* t :
        { "Cadastrar empresa", "Cadastrar minha empresa", "Alterar", "Salvar", "Salvar cadastro" }) {
        if (QPushButton* b = Telas::botao(d, QString::fromUtf8(t)))
            return b;
    }
    return nullptr;
}

// Runs the event loop until `feito` holds; the limit only stops a hung step,
// however loaded the machine.
template <typename F> bool esperar(F feito, int ms = 30000)
{
    return QTest::qWaitFor(feito, ms);
}

// Waits until the dialog has dealt with the answers to what it sent, and
// with anything they set off: none of its requests is open.
inline bool esperarRespostas(MinhaEmpresaDialog* d)
{
    return esperar([d] { return !pedidoAberto(d); });
}

// Waits until the header no longer reads "Carregando..." and the dialog has
// dealt with the requests that follow a load: none of its own is open.
inline bool esperarCarga(MinhaEmpresaDialog* d)
{
    return esperar([d] { return cabecalho(d)->text() != QLatin1String("Carregando..."); })
        && esperarRespostas(d);
}

// The texts of the boxes shown since the last call, "title | text" each.
inline QStringList caixas()
{
    QStringList r;
    for (const Caixa::Registro& c : Caixa::mostradas())
        r << c.titulo + QStringLiteral(" | ") + c.texto;
    return r;
}

// Opens the dialog into `dialogo` with `carga` as the answer of its first
// load, and waits until that load has been shown.
inline MinhaEmpresaDialog* abrir(
    Servidores* srv, std::unique_ptr<MinhaEmpresaDialog>* dialogo, const ServidorHttpTeste::Resposta& carga)
{
    srv->api->quandoEmpresa(carga);
    *dialogo = std::make_unique<MinhaEmpresaDialog>();
    (*dialogo)->show();
    if (!esperarCarga(dialogo->get()))
        qWarning("the first load did not end");
    return dialogo->get();
}

} // namespace EmpresaTeste
