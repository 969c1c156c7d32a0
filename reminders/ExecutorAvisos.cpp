/*
 * Sends a queue of due notices one item at a time, without blocking the event loop. proximo takes
 * an item, processarItem obtains the PIX data a payment notice needs, then the e-mail leg runs and
 * its reply starts the WhatsApp leg. Each path through an item ends in concluirItem, which hands
 * both results to anotarEnvio together with execucao, where the callback to proximo is kept; a
 * path that skipped it would stall the run. The replies hold a weak pointer to the executor and do
 * nothing once it is gone. A flag shared by the whole module stops the queue when the program
 * closes.
 */
#include "reminders/ExecutorAvisos.h"

#include "app/Relogio.h"
#include "notices/ApiAvisos.h"
#include "receiving/ContasRecebimento.h"
#include "receiving/Pix.h"
#include "receiving/RecebimentosApi.h"
#include "receiving/RecebimentosLocal.h"
#include "reminders/ConfigAvisos.h"
#include "ui/Caixa.h"

#include <QDebug>
#include <QEventLoop>
#include <QProgressDialog>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>

namespace AvisosAutomaticos {
namespace {

// The flag lives in a function so that proximo, encerrar, fechando and the closing wait share one
// value, created at first use.
bool& programaFechando()
{
    static bool f = false;
    return f;
}

QString tipoDoEmail(const Item& item)
{
    switch (item.tipo) {
    case TipoItem::Consulta:
        return QStringLiteral("lembrete");
    case TipoItem::ValorMes:
        return QStringLiteral("valor_mes");
    default:
        return item.cobrancaSimples ? QStringLiteral("cobranca") : QStringLiteral("inadimplencia");
    }
}

// The value "ambos" matches either channel, so such an appointment asks for confirmation in both
// legs. Payment notices never ask.
bool confirmaPor(const Item& item, const QString& canal)
{
    return item.tipo == TipoItem::Consulta
        && (item.canalConfirmacao == canal || item.canalConfirmacao == QLatin1String("ambos"));
}

// The server's word that the month statement has no WhatsApp message yet,
// kept for six hours.
void anotarValorMesIndisponivel()
{
    // The upsert creates row 1 when it is absent and otherwise changes this one column, leaving
    // the other payment settings as they are.
    QSqlQuery q;
    q.prepare(QStringLiteral(
        "INSERT INTO cfg_pagamento (id, valor_mes_indisponivel_em) VALUES (1, ?) "
        "ON CONFLICT(id) DO UPDATE SET valor_mes_indisponivel_em = excluded.valor_mes_indisponivel_em"));
    q.addBindValue(Relogio::agora().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    if (!q.exec())
        qWarning().noquote() << "AvisosAutomaticos: não foi possível anotar o modelo indisponível:"
                             << q.lastError().text();
}

// Failed items are told apart: those with a resend queued will be tried
// again; the others (the server said not to, no contact, too near the
// appointment, already a resend) will not, and are never promised it.
QString linhaDeConclusao(int enviados, int comReenvio, int semReenvio)
{
    // The comma is placed by hand: 3 sent, 1 to retry and 2 dropped give "3 enviados, 1 com falha
    // (...), 2 não enviados (...)."; with nothing to retry the second part follows the first comma
    // directly. With no failure at all, "0 com falha" is still written.
    QString linha = QStringLiteral("AvisosAutomaticos: concluído — %1 enviados,").arg(enviados);
    if (comReenvio > 0 || semReenvio == 0)
        linha += QStringLiteral(" %1 com falha (serão tentados de novo na próxima abertura)").arg(comReenvio);
    if (semReenvio > 0)
        linha += QStringLiteral("%1 %2 não enviados (não serão tentados de novo)")
                     .arg(comReenvio > 0 ? QStringLiteral(",") : QString())
                     .arg(semReenvio);
    return linha + QLatin1Char('.');
}

QString textoDeConclusao(int enviados, int comReenvio, int semReenvio)
{
    QString texto = QStringLiteral(
        "%1 aviso(s) automático(s) enviado(s) (lembretes de consulta e/ou avisos de pagamento).")
                        .arg(enviados);
    if (comReenvio > 0)
        texto += QStringLiteral("\n%1 falharam e serão tentados de novo mais tarde.").arg(comReenvio);
    if (semReenvio > 0)
        texto += QStringLiteral("\n%1 não foram enviados e não serão tentados de novo.").arg(semReenvio);
    return texto;
}

} // namespace

Executor::Executor(const QString& token_, const QString& telefone_, const QString& whatsapp_,
    QList<Item> itens_, QWidget* janela_, bool silencioso_)
    : silencioso(silencioso_)
    , token(token_)
    , telefone(telefone_)
    , whatsapp(whatsapp_)
    , itens(std::move(itens_))
    , janela(janela_)
{
    // anotarEnvio gets the executor and the next step through execucao. The callback captures this
    // bare, so it must not be run after the executor is deleted.
    execucao.executor = this;
    execucao.proximo = [this] { proximo(); };
    execucao.temToken = !token.isEmpty();
}

Executor::~Executor() = default;

void Executor::proximo()
{
    // Closing is checked between items: the item under way finishes both legs, and those still in
    // the queue are dropped from this run.
    if (itens.isEmpty() || programaFechando()) {
        encerrar();
        return;
    }
    const Item item = itens.takeFirst();
    // Both flags belong to a single item; left over from the one before, they would change how
    // this one is counted.
    execucao.valorMesIndisponivel = false;
    reenvioAgendado = false;
    processarItem(item);
}

void Executor::encerrar()
{
    const int enviados = execucao.enviados;
    const int falhas = execucao.falhas;
    // Never negative, because concluirItem raises falhasComReenvio only for an item that also
    // raised falhas.
    const int semReenvio = falhas - falhasComReenvio;
    if (enviados > 0 || falhas > 0)
        qInfo().noquote() << linhaDeConclusao(enviados, falhasComReenvio, semReenvio);
    // A run with failures and nothing sent shows no message and is only logged. While the program
    // closes, a message box would hold up the wait in aguardarAoFechar.
    if (enviados > 0 && !silencioso && !programaFechando())
        Caixa::informacao(janela, QStringLiteral("Avisos Automáticos"),
            textoDeConclusao(enviados, falhasComReenvio, semReenvio));
    definirEnvioAutomatico(false);
    if (aoConcluir)
        aoConcluir(enviados, falhas);
    // Deferred deletion, since this still runs inside a method of the executor; the object goes
    // when control is back in the event loop.
    deleteLater();
}

void Executor::processarItem(const Item& item)
{
    const ApiAvisos::DadosAviso dados = dadosDoItem(item);
    const bool emailPossivel = item.porEmail && !item.email.isEmpty() && !token.isEmpty();
    const bool whatsPossivel
        = item.porWhatsApp && !normalizarCelular(item.celular).isEmpty() && !token.isEmpty();
    // An appointment reminder has no amount to charge. A payment notice that can leave by neither
    // channel skips the PIX step too, so no bank charge is created for a message nobody would get;
    // the legs still log the reason.
    if (item.tipo == TipoItem::Consulta || (!emailPossivel && !whatsPossivel)) {
        enviarEmailDoItem(item, dados);
        return;
    }
    // Capturing this is enough here: prepararPix calls the continuation either at once or after
    // checking its weak pointer.
    prepararPix(item, dados,
        [this, item](const ApiAvisos::DadosAviso& completos) { enviarEmailDoItem(item, completos); });
}

// Picks one of four outcomes: a "caixa" account gets no PIX at all, an account without conta_id
// gets its own static code, no account and no preferred one gets the code of the registration, and
// the rest ask the bank for a charge. Three of them call seguir before returning, the last one
// when the reply comes. seguir runs once, or not at all if the executor is gone.
void Executor::prepararPix(
    const Item& item, ApiAvisos::DadosAviso dados, std::function<void(const ApiAvisos::DadosAviso&)> seguir)
{
    const ContasRecebimento::Conta conta = ContasRecebimento::contaDoPaciente(item.idPaciente);
    const int idPaciente = item.idPaciente;
    const qint64 valor = dados.valorCentavos;
    QPointer<Executor> eu(this);
    // Builds the static code only when the bank charge fails, from values captured now, so the
    // fallback follows the same account and amount.
    std::function<QString()> codigoEstatico;
    QString contaId;
    if (conta.id > 0) {
        if (conta.tipo == QLatin1String("caixa")) {
            seguir(dados);
            return;
        }
        if (conta.conta_id.isEmpty()) {
            dados.pixCopiaCola = ContasRecebimento::codigoPix(conta, idPaciente, valor);
            seguir(dados);
            return;
        }
        // Stays empty when the patient has no account of their own, and cobrar then receives no
        // account id.
        contaId = conta.conta_id;
        codigoEstatico
            = [conta, idPaciente, valor] { return ContasRecebimento::codigoPix(conta, idPaciente, valor); };
    } else {
        if (RecebimentosLocal::preferencia().conta.isEmpty()) {
            dados.pixCopiaCola = Pix::copiaEColaDoCadastro(idPaciente, valor);
            seguir(dados);
            return;
        }
        codigoEstatico = [idPaciente, valor] { return Pix::copiaEColaDoCadastro(idPaciente, valor); };
    }
    RecebimentosLocal::cobrar(
        &rede, idPaciente, valor, QString(),
        [eu, dados, seguir, codigoEstatico](const RecebimentosApi::Resultado& r) mutable {
            if (!eu)
                return;
            aplicarCobrancaNoBanco(dados, r, codigoEstatico);
            seguir(dados);
        },
        contaId);
}

// Each way out goes on to the WhatsApp leg, so a missing address or a failed e-mail never keeps
// the other channel from being tried. A leg that was not requested leaves no log entry; one that
// was requested and cannot go out is logged as failed.
void Executor::enviarEmailDoItem(const Item& item, const ApiAvisos::DadosAviso& dados)
{
    const QString tipo = tipoDoEmail(item);
    const QString canal = QStringLiteral("email");
    if (!item.porEmail) {
        enviarWhatsAppDoItem(item, dados, false, false);
        return;
    }
    // No resend is queued for a missing address or token, as falhaDaPerna is not called: the item
    // then counts among those not tried again unless the other leg queues one.
    if (item.email.isEmpty()) {
        registrarLog(item, tipo, canal, false, QStringLiteral("Paciente sem e-mail cadastrado"), QString());
        enviarWhatsAppDoItem(item, dados, false, false);
        return;
    }
    if (token.isEmpty()) {
        registrarLog(item, tipo, canal, false,
            QStringLiteral("Sem conta no servidor do Orvela: o e-mail não saiu"), QString());
        enviarWhatsAppDoItem(item, dados, false, false);
        return;
    }
    ApiAvisos::DadosAviso dadosEmail = dados;
    dadosEmail.telefone = telefone;
    // Reserved before the request leaves and concluded only after a success, so a program closed
    // in between leaves the key reserved and not concluded.
    dadosEmail.chaveEnvio = reservarChave(item, canal);
    const bool comConfirmacao = confirmaPor(item, canal);
    QPointer<Executor> eu(this);
    auto resposta = [eu, item, tipo, canal, dadosEmail, comConfirmacao](bool ok, const QString& mensagem,
                        const QString& avisoId, const QString& tentarDeNovo) {
        if (!eu)
            return;
        if (ok)
            concluirChave(dadosEmail.chaveEnvio);
        const QString detalhe
            = ok ? (comConfirmacao ? QStringLiteral("com pedido de confirmação") : QString()) : mensagem;
        registrarLog(item, tipo, canal, ok, detalhe, avisoId);
        if (!ok) {
            eu->falhaDaPerna(item, canal, tentarDeNovo);
            qWarning().noquote() << "AvisosAutomaticos: falha ao enviar e-mail pra" << item.email << "-"
                                 << mensagem;
        }
        // Confirmation counts as asked only if the e-mail really went out, hence ok &&
        // comConfirmacao. The WhatsApp leg starts here, after the reply, which keeps the two legs
        // in order.
        eu->enviarWhatsAppDoItem(item, dadosEmail, ok, ok && comConfirmacao);
    };
    const ApiAvisos::ReferenciaConsulta referencia = referenciaDoItem(item);
    if (comConfirmacao)
        ApiAvisos::enviarEmailConfirmacao(&rede, token, item.email, dadosEmail, referencia, resposta);
    else
        ApiAvisos::enviarEmailDetalhado(&rede, token, tipo, item.email, dadosEmail, resposta, referencia);
}

// The order of the checks matters: the month-statement hold and the change to a simple charge come
// before the contact checks and the key, so a held notice neither logs a failure nor reserves a
// key.
void Executor::enviarWhatsAppDoItem(
    const Item& item, ApiAvisos::DadosAviso dados, bool okEmail, bool confirmacaoPorEmail)
{
    if (!item.porWhatsApp) {
        concluirItem(item, okEmail, false, confirmacaoPorEmail);
        return;
    }
    if (item.tipo == TipoItem::ValorMes && valorMesIndisponivelRecente()) {
        // Tells the bookkeeping that the WhatsApp leg was held back by the server's earlier word,
        // which the false result alone would not show.
        execucao.valorMesIndisponivel = true;
        concluirItem(item, okEmail, false, confirmacaoPorEmail);
        return;
    }
    // Once one overdue notice of this run was refused for lack of a template, later ones go
    // straight to the simple charge, without its due date. The call repeats once at most, because
    // the copy has cobrancaSimples set.
    if (item.tipo == TipoItem::Cobranca && !item.cobrancaSimples && inadimplenciaSemModelo) {
        Item simples = item;
        simples.cobrancaSimples = true;
        dados.vencimento = QDate();
        enviarWhatsAppDoItem(simples, dados, okEmail, confirmacaoPorEmail);
        return;
    }
    const QString tipo = tipoDoServidor(item);
    const QString canal = QStringLiteral("whatsapp");
    const QString destino = normalizarCelular(item.celular);
    if (destino.isEmpty()) {
        registrarLog(
            item, tipo, canal, false, QStringLiteral("Celular inválido ou não informado"), QString());
        concluirItem(item, okEmail, false, confirmacaoPorEmail);
        return;
    }
    if (token.isEmpty()) {
        registrarLog(item, tipo, canal, false,
            QStringLiteral("Sem conta no servidor do Orvela: o WhatsApp não saiu"), QString());
        concluirItem(item, okEmail, false, confirmacaoPorEmail);
        return;
    }
    dados.whatsapp = whatsapp;
    // Replaces the e-mail's key, which came along in dados: each channel has a key of its own.
    dados.chaveEnvio = reservarChave(item, canal);
    QPointer<Executor> eu(this);
    const ApiAvisos::ReferenciaConsulta referencia = referenciaDoItem(item);
    if (confirmaPor(item, canal)) {
        const QString chave = dados.chaveEnvio;
        ApiAvisos::enviarWhatsAppConfirmacao(&rede, token, destino, dados, referencia,
            [eu, item, tipo, canal, chave, okEmail, confirmacaoPorEmail](bool ok, const QString& mensagem,
                bool comConfirmacao, const QString& avisoId, const QString& tentarDeNovo) {
                if (!eu)
                    return;
                if (ok)
                    concluirChave(chave);
                const QString detalhe = ok
                    ? (comConfirmacao ? QStringLiteral("com pedido de confirmação") : QString())
                    : mensagem;
                registrarLog(item, tipo, canal, ok, detalhe, avisoId);
                if (!ok) {
                    eu->falhaDaPerna(item, canal, tentarDeNovo);
                    qWarning().noquote() << "AvisosAutomaticos: falha ao enviar WhatsApp pra" << item.celular
                                         << "-" << mensagem;
                }
                // Confirmation holds if either leg asked for it: an e-mail that asked followed by
                // a failed WhatsApp still passes true. The server may also send the WhatsApp
                // without the request, so its own comConfirmacao is used, not the item's wish.
                eu->concluirItem(item, okEmail, ok, (ok && comConfirmacao) || confirmacaoPorEmail);
            });
        return;
    }
    ApiAvisos::OpcoesEnvio opcoes;
    ApiAvisos::enviarWhatsAppDetalhado(&rede, token, tipo, destino, dados, referencia, opcoes,
        [eu, item, dados, tipo, okEmail, confirmacaoPorEmail](const ApiAvisos::ResultadoAviso& r) {
            if (eu)
                eu->respostaWhatsApp(item, dados, tipo, okEmail, confirmacaoPorEmail, r);
        });
}

// The answer "tipo_indisponivel" is handled before the ordinary bookkeeping, because for two kinds
// of notice it is not a failure: an overdue notice goes again as a simple charge, and a month
// statement waits. For other items, a simple charge included, it falls through and is logged as a
// failure, which also keeps the second attempt from looping.
void Executor::respostaWhatsApp(const Item& item, const ApiAvisos::DadosAviso& dados, const QString& tipo,
    bool okEmail, bool confirmacaoPorEmail, const ApiAvisos::ResultadoAviso& r)
{
    const QString canal = QStringLiteral("whatsapp");
    if (!r.ok && r.erro == QLatin1String("tipo_indisponivel")) {
        if (item.tipo == TipoItem::Cobranca && !item.cobrancaSimples) {
            qInfo().noquote()
                << "AvisosAutomaticos: inadimplência ainda sem modelo no WhatsApp; vai a cobrança de antes";
            // Remembered for the rest of the run, so the following overdue notices skip the
            // refused request.
            inadimplenciaSemModelo = true;
            Item simples = item;
            simples.cobrancaSimples = true;
            ApiAvisos::DadosAviso semVencimento = dados;
            semVencimento.vencimento = QDate();
            // The refused notice's key is not carried over; the second pass reserves one for the
            // simple charge.
            semVencimento.chaveEnvio.clear();
            enviarWhatsAppDoItem(simples, semVencimento, okEmail, confirmacaoPorEmail);
            return;
        }
        if (item.tipo == TipoItem::ValorMes) {
            qInfo().noquote()
                << "AvisosAutomaticos: valor do mês ainda sem modelo no WhatsApp; fica para depois";
            // Stored in the database as well as in execucao: the flag serves this item, the stored
            // time serves later items and runs. No log entry or resend is made.
            anotarValorMesIndisponivel();
            execucao.valorMesIndisponivel = true;
            concluirItem(item, okEmail, false, confirmacaoPorEmail);
            return;
        }
    }
    if (r.ok)
        concluirChave(dados.chaveEnvio);
    QString detalhe;
    if (r.ok) {
        detalhe = ApiAvisos::avisoPixIgnorado(r);
        if (!detalhe.isEmpty())
            qWarning().noquote() << "AvisosAutomaticos:" << detalhe;
        // Takes the place of the PIX note in the log entry; that note has already gone to the
        // program's output above.
        if (r.lembreteConfirmado)
            detalhe = QStringLiteral("lembrete \"sessão confirmada\"");
    } else {
        detalhe = r.mensagem;
    }
    registrarLog(item, tipo, canal, r.ok, detalhe, r.avisoId);
    if (!r.ok) {
        falhaDaPerna(item, canal, r.tentarDeNovo);
        qWarning().noquote() << "AvisosAutomaticos: falha ao enviar WhatsApp pra" << item.celular << "-"
                             << r.mensagem;
    }
    concluirItem(item, okEmail, r.ok, confirmacaoPorEmail);
}

// Either leg may set the flag, and nothing here clears it: a later leg without a resend does not
// undo the promise made by the first.
void Executor::falhaDaPerna(const Item& item, const QString& canal, const QString& tentarDeNovo)
{
    if (agendarReenvio(item, canal, tentarDeNovo))
        reenvioAgendado = true;
}

void Executor::concluirItem(const Item& item, bool okEmail, bool okWhatsApp, bool comConfirmacao)
{
    // Whether the item counts as failed is decided in anotarEnvio, so the count is compared before
    // and after. An item with both legs queued for resend still adds 1. The flag is read after
    // that call, so the next step must not run inside it: proximo would have cleared the flag.
    const int falhasAntes = execucao.falhas;
    anotarEnvio(execucao, item, okEmail, okWhatsApp, comConfirmacao);
    if (execucao.falhas > falhasAntes && reenvioAgendado)
        ++falhasComReenvio;
}

// The mark is set before the executor exists, so the run already shows as in progress during the
// wait for its first step. The executor has no parent and is freed by encerrar; with it as the
// timer's context, the step is dropped if it is deleted first.
void iniciarExecucao(const QString& token, const QString& telefone, const QString& whatsapp,
    QList<Item> itens, QWidget* janela, bool silencioso, AoConcluir aoConcluir)
{
    definirEnvioAutomatico(true);
    auto* executor = new Executor(token, telefone, whatsapp, std::move(itens), janela, silencioso);
    executor->aoConcluir = std::move(aoConcluir);
    QTimer::singleShot(0, executor, [executor] { executor->proximo(); });
}

bool fechando()
{
    return programaFechando();
}

void detalhe::esquecerFechamento()
{
    programaFechando() = false;
}

void aguardarAoFechar(QWidget* janela, int limiteMs)
{
    // Set before looking for a run, so that one in progress stops after its current item and
    // fechando answers true from here on, even when there is nothing to wait for.
    programaFechando() = true;
    if (!emAndamento())
        return;
    // Minimum and maximum both 0 show a busy bar, as the time left is not known.
    QProgressDialog progresso(
        QStringLiteral("Terminando de enviar os avisos aos pacientes...\nOs que faltam saem "
                       "na próxima vez que o Orvela abrir."),
        QStringLiteral("Fechar agora"), 0, 0, janela);
    progresso.setWindowTitle(QStringLiteral("Avisos"));
    progresso.setWindowModality(Qt::WindowModal);
    progresso.setMinimumDuration(500);
    progresso.setAutoClose(false);
    progresso.setAutoReset(false);
    progresso.setValue(0);

    // The nested loop keeps network replies and timers running, which the current item needs to
    // finish. It ends in one of three ways: the 100 ms poll finds no run in progress, the user
    // presses the button, or limiteMs passes.
    QEventLoop espera;
    QTimer sondagem;
    sondagem.setInterval(100);
    QObject::connect(&sondagem, &QTimer::timeout, &espera, [&espera] {
        if (!emAndamento())
            espera.quit();
    });
    QObject::connect(&progresso, &QProgressDialog::canceled, &espera, &QEventLoop::quit);
    QTimer::singleShot(limiteMs, &espera, &QEventLoop::quit);
    sondagem.start();
    espera.exec();
    sondagem.stop();
    progresso.close();
    // Reached with a run still marked when the user or the time limit ended the wait; the notice
    // may yet arrive although its result is not recorded.
    if (emAndamento())
        qWarning().noquote()
            << "AvisosAutomaticos: fechado com um aviso ainda saindo (a chave de envio evita a repetição)";
}

} // namespace AvisosAutomaticos
