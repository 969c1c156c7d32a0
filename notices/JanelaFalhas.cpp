/*
 * Lists the patient notices that did not go out and offers the two ways to clear them, resending
 * and discarding. The checked failures and the table rows share one index, so ticks, button states
 * and actions are all expressed as row numbers. A refill rebuilds both together, and the
 * notifier's signal triggers it for as long as the window exists. Each action gathers its data,
 * asks for confirmation, marks the window busy and sends; its finishing method then clears the
 * busy flag, reports in the status band and, on success, asks for a fresh list.
 */
#include "notices/JanelaFalhas.h"

#include "reminders/ReenvioManual.h"
#include "server/ApiHttp.h"
#include "server/Sessao.h"
#include "shell/DialogoNaTela.h"
#include "ui/Botao.h"
#include "ui/Caixa.h"
#include "ui/ColunasTabela.h"
#include "ui/EscolhaNome.h"
#include "ui/TextoRico.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QLabel>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <numeric>

namespace {

// The order is the column order on screen and must match the header labels set in the constructor.
// kColunas comes last, so its value is the number of columns, 5.
enum Coluna { kPaciente, kAviso, kCanal, kNaoSaiu, kAcao, kColunas };

QString quandoFalhou(const AvisosFalhas::Falha& f)
{
    // The quotes keep "às" and "h" literal; an unquoted h would be taken as an hour field. 09:05
    // comes out as 09h05, and a missing or unparsable time as a dash.
    return f.enviadoEm.isValid() ? f.enviadoEm.toString(QStringLiteral("dd/MM/yyyy 'às' HH'h'mm"))
                                 : QStringLiteral("—");
}

QString nomeDoCanal(const QString& canal)
{
    // Only the exact text "email" means e-mail; any other value, an empty one included, reads as
    // WhatsApp. This wording goes inside sentences, while the table writes its own capitalised
    // form.
    return canal == QLatin1String("email") ? QStringLiteral("e-mail") : QStringLiteral("WhatsApp");
}

// Makes a cell that can be neither selected nor edited, since enabled is the only flag left. The
// caller must hand it to the table, which then owns it.
QTableWidgetItem* item(const QString& texto, const QString& dica = QString())
{
    auto* i = new QTableWidgetItem(texto);
    i->setFlags(Qt::ItemIsEnabled);
    // The server's reason is outside text: Qt would read it as markup.
    if (!dica.isEmpty())
        i->setToolTip(TextoRico::dePlano(dica));
    return i;
}

} // namespace

namespace AvisosFalhas {

// Every band goes through here, so colour, text and visibility change together. The window's bands
// are rich text labels, so a caller must escape outside text before passing it.
void mostrarFaixa(QLabel* rotulo, const char* rgb, const QString& texto)
{
    rotulo->setStyleSheet(estiloFaixa(rgb));
    rotulo->setText(texto);
    rotulo->show();
}

// Builds one line per outcome that happened and omits the zero counts: 2 resent, 1 failed and 0
// dropped gives two lines, and three zeros give an empty list. The lines carry no separator, so
// each caller joins them to suit its own display.
QStringList relatoDoReenvio(int reenviados, int falhas, int descartados, bool aconselharDescarte)
{
    QStringList linhas;
    if (reenviados > 0)
        linhas << QStringLiteral("✅ %1 aviso(s) reenviado(s).").arg(reenviados);
    if (falhas > 0)
        linhas << QStringLiteral("%1 não saíram de novo e continuam na lista.").arg(falhas);
    if (descartados > 0)
        linhas << (aconselharDescarte ? QStringLiteral("%1 não foram enviados porque já estão pagos, a consulta saiu "
                                                       "da agenda ou o paciente não aceita mais esse canal: "
                                                       "descarte-os.")
                                      : QStringLiteral("%1 não foram enviados porque já estão pagos, a consulta saiu "
                                                       "da agenda ou o paciente não aceita mais esse canal."))
                      .arg(descartados);
    return linhas;
}

void abrirJanela(QWidget* pai)
{
    JanelaFalhas janela(pai);
    // The table is filled before the update is requested, so the window opens with the failures
    // already known. If the list changes while exec runs, the notifier's signal refills it.
    janela.preencher();
    atualizar(nullptr, true);
    DialogoNaTela::dimensionar(&janela, QSize(1000, 520));
    janela.exec();
}

} // namespace AvisosFalhas

JanelaFalhas::JanelaFalhas(QWidget* pai)
    : QDialog(pai)
    , rede(new QNetworkAccessManager(this))
{
    setWindowTitle(QStringLiteral("Avisos não enviados"));
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(10);

    auto* intro = new QLabel(QStringLiteral("Estes avisos aos pacientes <b>não chegaram</b> "
                                            "(lembretes, confirmações e cobranças). Marque a "
                                            "caixinha dos avisos: reenvie os que ainda fazem sentido "
                                            "e descarte os outros. Um aviso também some "
                                            "sozinho daqui quando outro do mesmo tipo sai depois para "
                                            "o mesmo paciente."),
        this);
    intro->setWordWrap(true);
    // Rich text is set explicitly because the sentence carries bold tags.
    intro->setTextFormat(Qt::RichText);
    intro->setMinimumWidth(820);
    layout->addWidget(intro);

    faixaWhatsApp = new QLabel(this);
    faixaWhatsApp->setObjectName(QStringLiteral("faixaWhatsApp"));
    faixaWhatsApp->setWordWrap(true);
    faixaWhatsApp->setTextFormat(Qt::RichText);
    // Both bands start hidden and take no room in the layout until mostrarFaixa shows them.
    faixaWhatsApp->hide();
    layout->addWidget(faixaWhatsApp);

    tabela = new QTableWidget(0, kColunas, this);
    tabela->setHorizontalHeaderLabels({ QStringLiteral("Paciente"), QStringLiteral("Aviso"),
        QStringLiteral("Canal"), QStringLiteral("Não saiu em"), QStringLiteral("O que dá para fazer") });
    // Rows are chosen by their tick box alone. Selection, focus and editing are switched off so
    // that a highlighted row cannot be mistaken for a ticked one.
    tabela->setSelectionMode(QAbstractItemView::NoSelection);
    tabela->setFocusPolicy(Qt::NoFocus);
    tabela->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabela->verticalHeader()->hide();
    tabela->setWordWrap(false);
    tabela->horizontalHeader()->setStretchLastSection(true);
    ColunasTabela::ajustar(tabela, { kPaciente, kAviso, kAcao });
    tabela->setMinimumHeight(320);
    layout->addWidget(tabela, 1);

    faixaSituacao = new QLabel(this);
    faixaSituacao->setObjectName(QStringLiteral("faixaSituacao"));
    faixaSituacao->setWordWrap(true);
    faixaSituacao->setTextFormat(Qt::RichText);
    faixaSituacao->hide();
    layout->addWidget(faixaSituacao);

    auto* linha = new QHBoxLayout;
    // Its text changes to "Desmarcar todos" and back: the room follows it.
    botaoMarcar = Botao::comFolga(QStringLiteral("Marcar todos"), this);
    botaoMarcar->setToolTip(QStringLiteral("Marca (ou desmarca) a caixinha de todos os avisos da lista."));
    // In a dialog, push buttons are auto-default unless told otherwise, and Enter could then press
    // this one.
    botaoMarcar->setAutoDefault(false);
    linha->addWidget(botaoMarcar);
    linha->addStretch(1);
    botaoReenviarMarcados = Botao::semPadrao(QStringLiteral("Reenviar os selecionados"),
        QStringLiteral("Reenvia agora os avisos selecionados que ainda podem ser "
                       "reenviados.\n"
                       "A cobrança vai com o valor vencido de hoje e um PIX novo."),
        this);
    botaoReenviarTodos = Botao::semPadrao(QStringLiteral("Reenviar todos"),
        QStringLiteral("Reenvia agora todos os que ainda podem ser reenviados."), this);
    botaoDescartar = Botao::semPadrao(QStringLiteral("Descartar os selecionados"),
        QStringLiteral("Tira da lista os avisos selecionados. Eles NÃO são reenviados."), this);
    auto* fechar = Botao::semPadrao(QStringLiteral("Fechar"), QString(), this);
    for (QPushButton* b : { botaoReenviarMarcados, botaoReenviarTodos, botaoDescartar, fechar })
        linha->addWidget(b);
    layout->addLayout(linha);

    // Naming this window as the receiver ends the connection when it is destroyed, so the
    // notifier, which is shared, never calls a window that is gone.
    connect(AvisosFalhas::Notificador::instancia(), &AvisosFalhas::Notificador::mudou, this,
        &JanelaFalhas::preencher);
    // Only the patient column carries a tick box, so changes in other columns cannot affect the
    // buttons. Code that changes many ticks at once blocks this signal and calls atualizarBotoes
    // itself.
    connect(tabela, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* i) {
        if (i->column() == kPaciente)
            atualizarBotoes();
    });
    connect(botaoMarcar, &QPushButton::clicked, this, &JanelaFalhas::marcarTodos);
    connect(botaoReenviarMarcados, &QPushButton::clicked, this, [this] { reenviarLinhas(linhasMarcadas()); });
    connect(botaoReenviarTodos, &QPushButton::clicked, this, [this] {
        // Fills the list with every row index, so 3 failures give 0, 1, 2. Rows that cannot be
        // resent are included here and dropped later by reenviarLinhas.
        QList<int> todas(conferidas.size());
        std::iota(todas.begin(), todas.end(), 0);
        reenviarLinhas(todas);
    });
    connect(botaoDescartar, &QPushButton::clicked, this, &JanelaFalhas::descartarMarcados);
    connect(fechar, &QPushButton::clicked, this, &QDialog::accept);
}

// Rebuilds conferidas first and the table from it, so that row n always shows conferidas.at(n).
// Ticks are not carried over, because a row number may stand for another notice after the refill.
void JanelaFalhas::preencher()
{
    conferidas.clear();
    for (const AvisosFalhas::Falha& f : AvisosFalhas::lista())
        conferidas.append(AvisosFalhas::conferir(f));

    // Unavailability is tested first, so the good news appears only when WhatsApp can be used now.
    // With neither case the band is hidden, which also removes a message left by an earlier
    // refill.
    if (!AvisosFalhas::whatsAppDisponivel())
        AvisosFalhas::mostrarFaixa(faixaWhatsApp, AvisosFalhas::kAmbar,
            QStringLiteral("⚠️ ") + AvisosFalhas::mensagemWhatsApp().toHtmlEscaped());
    else if (AvisosFalhas::whatsAppVoltou())
        AvisosFalhas::mostrarFaixa(faixaWhatsApp, AvisosFalhas::kVerde,
            QStringLiteral("✅ O WhatsApp do Orvela voltou a funcionar: já dá para reenviar."));
    else
        faixaWhatsApp->hide();

    // Without the block, each new tick box would fire itemChanged and recompute the buttons while
    // later rows are still missing or old.
    const bool bloqueados = tabela->blockSignals(true);
    tabela->setRowCount(int(conferidas.size()));
    for (int linha = 0; linha < conferidas.size(); ++linha) {
        const AvisosFalhas::FalhaConferida& c = conferidas.at(linha);
        QStringList nomes;
        for (const AvisosFalhas::Candidato& p : c.candidatos)
            nomes << p.nome;
        // A contact may belong to several patients, and then all their names are joined with " ou
        // ". With no known patient the cell shows the destination itself.
        auto* paciente = item(nomes.isEmpty() ? c.falha.destino : nomes.join(QStringLiteral(" ou ")));
        paciente->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        paciente->setCheckState(Qt::Unchecked);
        // The reason comes before the suggested action and is left out when there is none, so the
        // tip never shows an empty "Motivo:".
        const QString dica = c.falha.mensagem.isEmpty()
            ? c.acao
            : QStringLiteral("Motivo: ") + c.falha.mensagem + QLatin1Char('\n') + c.acao;
        // setItem takes ownership and deletes the cell it replaces, so pointers to cells must not
        // be kept across a refill.
        tabela->setItem(linha, kPaciente, paciente);
        tabela->setItem(linha, kAviso, item(AvisosFalhas::descricaoAviso(c.falha), dica));
        tabela->setItem(linha, kCanal,
            item(c.falha.canal == QLatin1String("email") ? QStringLiteral("E-mail")
                                                         : QStringLiteral("WhatsApp")));
        tabela->setItem(linha, kNaoSaiu, item(quandoFalhou(c.falha)));
        tabela->setItem(linha, kAcao, item(c.acao, dica));
    }
    ColunasTabela::restaurar(tabela, {});
    // Only an empty list rewrites the status band. With rows left, the band stays as it was, so
    // the result of a resend or discard survives the refill that follows it.
    if (conferidas.isEmpty())
        AvisosFalhas::mostrarFaixa(faixaSituacao, AvisosFalhas::kVerde,
            QStringLiteral("✅ Nenhum aviso pendente: todos os avisos saíram."));
    atualizarBotoes();
    // Puts back the earlier state rather than plain false, so a caller that had already blocked
    // the signals keeps its block.
    tabela->blockSignals(bloqueados);
}

QList<int> JanelaFalhas::linhasMarcadas() const
{
    QList<int> r;
    // Bounded by both sizes, so every index returned is valid in conferidas and callers may use
    // at() without checking again.
    for (int i = 0; i < tabela->rowCount() && i < conferidas.size(); ++i) {
        const QTableWidgetItem* it = tabela->item(i, kPaciente);
        if (it && it->checkState() == Qt::Checked)
            r << i;
    }
    return r;
}

// Derives every button from the ticks, the busy flag and the right to alter data, so it must run
// after any of them changes. Resending needs that right and at least one resendable notice;
// discarding needs only a tick.
void JanelaFalhas::atualizarBotoes()
{
    const QList<int> marcadas = linhasMarcadas();
    const bool pode = Sessao::podeAlterar();
    const auto reenviavel = [this](int i) { return conferidas.at(i).podeReenviar; };
    botaoReenviarMarcados->setEnabled(
        !ocupada && pode && std::any_of(marcadas.begin(), marcadas.end(), reenviavel));
    botaoReenviarTodos->setEnabled(!ocupada && pode
        && std::any_of(conferidas.begin(), conferidas.end(),
            [](const AvisosFalhas::FalhaConferida& c) { return c.podeReenviar; }));
    botaoDescartar->setEnabled(!ocupada && !marcadas.isEmpty());
    botaoMarcar->setEnabled(!ocupada && !conferidas.isEmpty());
    // The empty check matters: with no rows, 0 ticked equals 0 listed and the button would offer
    // to untick everything.
    botaoMarcar->setText(!conferidas.isEmpty() && marcadas.size() == conferidas.size()
            ? QStringLiteral("Desmarcar todos")
            : QStringLiteral("Marcar todos"));
}

void JanelaFalhas::marcarTodos()
{
    // Unticks only when every row is ticked. With 2 of 5 ticked the first click ticks all 5 and
    // the next one clears them.
    const Qt::CheckState novo = linhasMarcadas().size() == conferidas.size() ? Qt::Unchecked : Qt::Checked;
    // Blocked so that 50 rows cause one button update at the end instead of 50. The table is then
    // repainted explicitly.
    const bool bloqueados = tabela->blockSignals(true);
    for (int i = 0; i < tabela->rowCount(); ++i)
        if (QTableWidgetItem* it = tabela->item(i, kPaciente))
            it->setCheckState(novo);
    tabela->blockSignals(bloqueados);
    tabela->viewport()->update();
    atualizarBotoes();
}

void JanelaFalhas::descartarMarcados()
{
    QJsonArray ids;
    // Ids are collected before the question opens. The question lets events run, and a refill
    // during it would change what the row numbers stand for.
    const QList<int> marcadas = linhasMarcadas();
    // A notice without an id cannot be named to the server, so it is left out. If no id remains,
    // nothing is asked or sent.
    for (int i : marcadas)
        if (!conferidas.at(i).falha.avisoId.isEmpty())
            ids.append(conferidas.at(i).falha.avisoId);
    if (ids.isEmpty())
        return;
    // "No" is the default button, so a careless Enter keeps the notices.
    if (Caixa::mostrar(this, QMessageBox::Question, QStringLiteral("Descartar avisos"),
            QStringLiteral("Descartar %1 aviso(s)?\n\nEles saem da "
                           "lista e NÃO serão reenviados.")
                .arg(marcadas.size()),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        != QMessageBox::Yes)
        return;
    // Set before the request leaves, so that no second discard or resend can start until the
    // answer comes. fimDoDescarte clears it.
    ocupada = true;
    atualizarBotoes();
    QJsonObject corpo;
    corpo.insert(QStringLiteral("aviso_ids"), ids);
    // The answer may come after the window has been closed and destroyed; the QPointer is null by
    // then and the callback does nothing.
    QPointer<JanelaFalhas> janela(this);
    ApiHttp::requisitar(rede, "POST", QStringLiteral("/v1/avisos/falhas/descartar"), &corpo,
        [janela](int status, const QJsonObject& resposta, const QString& erroRede) {
            if (janela)
                janela->fimDoDescarte(status, resposta, erroRede);
        });
}

void JanelaFalhas::fimDoDescarte(int status, const QJsonObject& corpo, const QString& erroRede)
{
    // Cleared before anything else, because a refill recomputes the buttons from this flag and
    // would otherwise leave them disabled.
    ocupada = false;
    if (status == 200) {
        // The count is the server's own, and 0 if the field is missing, so it may differ from the
        // number the user confirmed.
        AvisosFalhas::mostrarFaixa(faixaSituacao, AvisosFalhas::kVerde,
            QStringLiteral("✅ %1 aviso(s) descartado(s).")
                .arg(corpo.value(QLatin1String("descartados")).toInt()));
        AvisosFalhas::atualizar(nullptr, true);
        return;
    }
    // An incomplete answer is tested first because it can come with any status. Then 0 means that
    // no answer arrived, and any other status is shown as a code.
    AvisosFalhas::mostrarFaixa(faixaSituacao, AvisosFalhas::kVermelho,
        ApiHttp::respostaIncompleta(status, corpo) ? erroRede
            : status == 0 ? QStringLiteral("Sem conexão com o servidor. Tente de novo em instantes.")
                          : QStringLiteral("Não foi possível descartar agora (código %1).").arg(status));
    // A failed discard asks for no new list, so the buttons must be re-enabled here. The ticks are
    // untouched and the user can try again at once.
    atualizarBotoes();
}

// Turns row numbers into resend requests in three stages: copy the rows, settle which patient each
// notice was for, then confirm the whole batch. Rows that cannot be resent or have no patient are
// skipped silently, and an empty batch ends without a question.
void JanelaFalhas::reenviarLinhas(const QList<int>& linhas)
{
    if (!Sessao::confirmarAlteracao(this))
        return;
    // Copies, not references: the patient question below runs its own event loop, in which
    // preencher may clear conferidas.
    QList<AvisosFalhas::FalhaConferida> escolhidas;
    for (int i : linhas)
        if (i >= 0 && i < conferidas.size())
            escolhidas << conferidas.at(i);

    QPointer<JanelaFalhas> janela(this);
    QList<AvisosAutomaticos::PedidoReenvio> pedidos;
    QStringList descricoes;
    for (const AvisosFalhas::FalhaConferida& c : escolhidas) {
        if (!c.podeReenviar || c.candidatos.isEmpty())
            continue;
        // With a single candidate there is nothing to ask, and the first one stands.
        AvisosFalhas::Candidato escolhido = c.candidatos.first();
        if (c.candidatos.size() > 1) {
            QList<ModeloEscolhas::Escolha> opcoes;
            for (const AvisosFalhas::Candidato& p : c.candidatos)
                opcoes.append({ p.id, p.nome });
            // Last, after every patient: not resending this one.
            opcoes.append({ 0, QStringLiteral("Não reenviar este") });
            const int indice = EscolhaNome::escolher(this, QStringLiteral("Qual paciente?"),
                QStringLiteral("A %1 de %2 foi para um contato usado por mais de um paciente.\n"
                               "Para qual deles era?")
                    .arg(AvisosFalhas::descricaoAviso(c.falha).toLower(), quandoFalhou(c.falha)),
                std::move(opcoes));
            // The window may have been destroyed while the question was open, so this must be
            // checked before any member is used.
            if (!janela)
                return;
            // Names are cut for the list: the answer is a place, never a name.
            if (indice < 0 || indice >= c.candidatos.size())
                continue;
            escolhido = c.candidatos.at(indice);
        }
        // The notice is identified by type, channel, patient, date, time and billing month. The
        // old message text is not passed on.
        AvisosAutomaticos::PedidoReenvio p;
        p.tipo = c.falha.tipo;
        p.canal = c.falha.canal;
        p.idPaciente = escolhido.id;
        p.data = c.falha.data;
        p.horario = c.falha.horario;
        p.competencia = c.falha.competencia;
        pedidos << p;
        // Passing the three values in one arg call replaces them in a single pass, so a "%"
        // sequence inside a name is not taken for a placeholder.
        descricoes << QStringLiteral("• %1 para %2, por %3")
                          .arg(AvisosFalhas::descricaoAviso(c.falha), escolhido.nome,
                              nomeDoCanal(c.falha.canal));
    }
    if (pedidos.isEmpty())
        return;

    QMessageBox pergunta(QMessageBox::Question, QStringLiteral("Reenviar avisos"),
        QStringLiteral("Reenviar agora %1 aviso(s)?").arg(pedidos.size()), QMessageBox::NoButton, this);
    pergunta.setTextFormat(Qt::PlainText);
    pergunta.setInformativeText(TextoRico::dePlano(descricoes.join(QLatin1Char('\n'))
        + QStringLiteral("\n\nA cobrança e o aviso de atraso vão com o valor "
                         "vencido de HOJE e um PIX novo; o "
                         "valor do mês, com o valor em aberto daquele mês (depois "
                         "do vencimento ele não sai "
                         "mais: vale o aviso de atraso). Se já estiver pago, ou se "
                         "a consulta tiver saído da "
                         "agenda, o aviso não sai.")));
    QPushButton* reenviar = pergunta.addButton(QStringLiteral("Reenviar"), QMessageBox::AcceptRole);
    pergunta.addButton(QStringLiteral("Cancelar"), QMessageBox::RejectRole);
    // Anything but the resend button counts as a refusal, closing the box included. The window is
    // checked again because this box also ran an event loop.
    if (Caixa::executar(pergunta) != reenviar || !janela)
        return;

    // From here until fimDoReenvio the buttons stay disabled, even if a refill happens meanwhile,
    // since atualizarBotoes reads this flag.
    ocupada = true;
    atualizarBotoes();
    AvisosFalhas::mostrarFaixa(faixaSituacao, AvisosFalhas::kAmbar, QStringLiteral("⏳ Reenviando..."));
    AvisosAutomaticos::reenviar(
        pedidos, [janela](int reenviados, int falhas, int descartados, const QString& erro) {
            if (janela)
                janela->fimDoReenvio(reenviados, falhas, descartados, erro);
        });
}

void JanelaFalhas::fimDoReenvio(int reenviados, int falhas, int descartados, const QString& erro)
{
    ocupada = false;
    // An error text replaces the whole report, the counts are ignored and no new list is
    // requested. It is escaped because the band renders rich text.
    if (!erro.isEmpty()) {
        AvisosFalhas::mostrarFaixa(faixaSituacao, AvisosFalhas::kVermelho, erro.toHtmlEscaped());
        atualizarBotoes();
        return;
    }
    // Green needs at least one notice sent and no failure. 3 sent and 1 dropped is green; 0 sent
    // and 2 dropped is amber.
    AvisosFalhas::mostrarFaixa(faixaSituacao,
        falhas < 1 && reenviados > 0 ? AvisosFalhas::kVerde : AvisosFalhas::kAmbar,
        AvisosFalhas::relatoDoReenvio(reenviados, falhas, descartados, true).join(QStringLiteral("<br>")));
    AvisosFalhas::atualizar(nullptr, true);
}
