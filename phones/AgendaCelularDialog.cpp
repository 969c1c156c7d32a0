/*
 * Builds a dialog over the paired phones and keeps three things in step: the table, the local
 * store of phones and the server's list. carregar() asks for the list and preencher() rebuilds the
 * table from the reply, bringing the local store into line on the way. Ticking a permission box or
 * disconnecting a phone sends a request for that phone, and a successful reply leads back to
 * carregar(), so the table shows the server's state. m_preenchendo tells the code's own changes
 * from the user's ticks, and replies go through a QPointer, as the window may be gone by then.
 */
#include "phones/AgendaCelularDialog.h"

#include "phones/AlteracoesCelularDialog.h"
#include "phones/Celulares.h"
#include "phones/EnvioCelular.h"
#include "phones/FormatoNome.h"
#include "phones/ParearCelularDialog.h"
#include "server/ApiHttp.h"
#include "shell/DialogoNaTela.h"
#include "ui/Caixa.h"
#include "ui/ColunasTabela.h"

#include <QDateTime>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Shared by every instance of the dialog and read when a reload is scheduled, so a new value does
// not move a reload already waiting.
int g_atrasoRecargaMs = 2500;
// Prefix of the path of one phone, for PATCH and DELETE; the list itself is read from the same
// path without the final slash.
const QString kCelulares = QStringLiteral("/v1/celulares/");
const QString kTituloPermissao = QStringLiteral("Pode alterar a agenda");
// Must stay the position of the permission header in the table: the itemChanged handler,
// preencher() and alterarPermissao() all find the box by it.
constexpr int kColunaPermissao = 5;

// Turns the server's ISO time into local time for a cell: 17:30Z reads "14h30" on a computer at
// UTC-3. A missing or unreadable value becomes "-".
QString textoDataHora(const QJsonValue& valor)
{
    const QDateTime momento = QDateTime::fromString(valor.toString(), Qt::ISODateWithMs);
    if (!momento.isValid())
        return QStringLiteral("-");
    const QDateTime local = momento.toLocalTime();
    return local.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" às ")
        + local.toString(QStringLiteral("HH'h'mm"));
}

// The flags leave out editing and ticking, so a cell made here is read-only; preencher() adds the
// tick flag to the one kind of cell that needs it.
QTableWidgetItem* celula(const QString& texto)
{
    auto* item = new QTableWidgetItem(texto);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return item;
}

} // namespace

void AgendaCelularDialog::definirAtrasoRecargaMs(int ms)
{
    g_atrasoRecargaMs = ms;
}

AgendaCelularDialog::AgendaCelularDialog(QWidget* parent)
    : QDialog(parent)
    , m_rede(new QNetworkAccessManager(this))
{
    setWindowTitle(QStringLiteral("Agenda no celular"));
    DialogoNaTela::dimensionar(this, QSize(720, 560));
    auto* layout = new QVBoxLayout(this);

    auto* titulo = new QLabel(QStringLiteral("📱 Agenda no celular"));
    QFont fonte = titulo->font();
    fonte.setWeight(QFont::Bold);
    fonte.setPointSizeF(fonte.pointSizeF() + 4);
    titulo->setFont(fonte);
    layout->addWidget(titulo);

    auto* explicacao = new QLabel(QStringLiteral(
        "Consulte a sua agenda no celular (hoje e os próximos 13 dias). A agenda vai <b>cifrada</b>: só os "
        "celulares conectados aqui conseguem abrir; nem o servidor do Orvela da Dolvek consegue ler. Nunca "
        "vão para o celular prontuários, anotações, telefones ou valores."));
    explicacao->setWordWrap(true);
    layout->addWidget(explicacao);

    auto* grupo = new QGroupBox(QStringLiteral("Como mostrar os pacientes no celular"));
    auto* opcoes = new QVBoxLayout(grupo);
    m_inicial = new QRadioButton(
        QStringLiteral("Nome e inicial do sobrenome  (ex.: Renata Souza R.)  — recomendado"));
    m_completo = new QRadioButton(QStringLiteral("Nome completo  (ex.: Renata Souza Rodo)"));
    m_iniciais = new QRadioButton(QStringLiteral("Só as iniciais  (ex.: R. S. R.)"));
    m_avisoCompleto = new QLabel(QStringLiteral(
        "⚠ O celular é mais fácil de perder ou de ser visto por outras pessoas. Prefira o nome abreviado, se "
        "não precisar do nome completo."));
    m_avisoCompleto->setWordWrap(true);
    m_avisoCompleto->setStyleSheet(QStringLiteral("color: #B7791F;"));
    // The casts give the list a single element type; radio buttons and a label together would not
    // deduce one.
    for (QWidget* w : { static_cast<QWidget*>(m_inicial), static_cast<QWidget*>(m_completo),
             static_cast<QWidget*>(m_iniciais), static_cast<QWidget*>(m_avisoCompleto) })
        opcoes->addWidget(w);
    // Any stored value other than the two named here selects the name with the initial, so one
    // option is marked whatever was saved.
    const int formato = AgendaCelular::lerFormatoNome();
    (formato == AgendaCelular::Completo          ? m_completo
            : formato == AgendaCelular::Iniciais ? m_iniciais
                                                 : m_inicial)
        ->setChecked(true);
    // Set by hand because the toggled signals are not connected yet, so the setChecked above did
    // not reach salvarFormato().
    m_avisoCompleto->setVisible(formato == AgendaCelular::Completo);
    // Connected only now, so opening the window saves nothing.
    for (QRadioButton* opcao : { m_inicial, m_completo, m_iniciais })
        connect(opcao, &QRadioButton::toggled, this, [this](bool marcado) {
            // A switch toggles two buttons, one off and one on. Only the one turned on saves, so
            // the agenda is sent once per choice and not twice.
            if (marcado)
                salvarFormato();
        });
    layout->addWidget(grupo);

    layout->addWidget(new QLabel(QStringLiteral("<b>Celulares conectados</b>")));

    // Why the list could not be read, whole: a table cell would cut it.
    m_falha = new QLabel(this);
    m_falha->setObjectName(QStringLiteral("falhaCelulares"));
    // Left to detect the format by itself, a QLabel would treat tags in the error text as markup.
    m_falha->setTextFormat(Qt::PlainText);
    m_falha->setWordWrap(true);
    m_falha->hide();
    layout->addWidget(m_falha);

    m_tabela = new QTableWidget(0, 6, this);
    m_tabela->setObjectName(QStringLiteral("tabelaCelulares"));
    // preencher() fills the cells by number, so this order and its column indexes have to change
    // together.
    m_tabela->setHorizontalHeaderLabels({ QStringLiteral("Celular"), QStringLiteral("Conectado em"),
        QStringLiteral("Último acesso"), QStringLiteral("Agenda enviada"), QStringLiteral("PIN"),
        QStringLiteral("Pode alterar a agenda") });
    QHeaderView* cabecalho = m_tabela->horizontalHeader();
    cabecalho->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int c = 1; c < 6; ++c)
        cabecalho->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    ColunasTabela::lembrarLarguras(m_tabela);
    ColunasTabela::ajustar(m_tabela, { 0 });
    m_tabela->verticalHeader()->hide();
    m_tabela->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tabela->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tabela->setSelectionMode(QAbstractItemView::SingleSelection);
    // The button depends on currentRow(), and the current cell and the selection can change one
    // without the other, so both signals are followed.
    connect(m_tabela, &QTableWidget::itemSelectionChanged, this, &AgendaCelularDialog::atualizarDesconectar);
    connect(m_tabela, &QTableWidget::currentCellChanged, this, &AgendaCelularDialog::atualizarDesconectar);
    // Changes made by the code arrive here as well. Without the m_preenchendo test, putting a box
    // back after a refusal would count as a new click and send another request.
    connect(m_tabela, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (m_preenchendo || item->column() != kColunaPermissao)
            return;
        // The box already shows the new state at this point, so alterarPermissao() has to undo it
        // whenever the change does not go through.
        alterarPermissao(item->row(), item->checkState() == Qt::Checked);
    });
    layout->addWidget(m_tabela, 1);

    auto* nota = new QLabel(QStringLiteral(
        "<b>Pode alterar a agenda</b>: o celular poderá cancelar e remarcar sessões (as mudanças entram aqui "
        "quando o Orvela for aberto). Só para celular <b>com PIN</b>; o PIN é criado no próprio celular, ao "
        "abrir a agenda nele. Começa desligado."));
    nota->setTextFormat(Qt::RichText);
    nota->setWordWrap(true);
    layout->addWidget(nota);

    auto* botoes = new QHBoxLayout;
    auto* conectar = new QPushButton(QStringLiteral("Conectar meu celular..."));
    connect(conectar, &QPushButton::clicked, this, &AgendaCelularDialog::conectarCelular);
    m_desconectar = new QPushButton(QStringLiteral("Desconectar"));
    m_desconectar->setEnabled(false);
    connect(m_desconectar, &QPushButton::clicked, this, &AgendaCelularDialog::desconectar);
    auto* enviar = new QPushButton(QStringLiteral("Enviar a agenda agora"));
    connect(enviar, &QPushButton::clicked, this, [this] {
        AgendaCelular::enviarRetratos(true);
        // The table is read again only after the delay, so the "Agenda enviada" column shows what
        // the server has by then.
        recarregarDepois();
    });
    auto* alteracoes = new QPushButton(QStringLiteral("Alterações pelo celular..."));
    alteracoes->setToolTip(
        QStringLiteral("Cancelamentos e remarcações pedidos pelo celular (aplicados e recusados)"));
    connect(alteracoes, &QPushButton::clicked, this, [this] {
        AlteracoesCelularDialog janela(this);
        janela.exec();
    });
    auto* fechar = new QPushButton(QStringLiteral("Fechar"));
    connect(fechar, &QPushButton::clicked, this, &QDialog::accept);
    for (QPushButton* b : { conectar, m_desconectar, enviar, alteracoes })
        botoes->addWidget(b);
    botoes->addStretch();
    botoes->addWidget(fechar);
    layout->addLayout(botoes);

    m_inicial->setFocus();
    // Comes last because filling the table touches m_falha, m_tabela and m_desconectar, which must
    // all exist.
    carregar();
}

// The timer is tied to the dialog and does not fire once it is destroyed. Each call schedules its
// own reload; an earlier one is not replaced.
void AgendaCelularDialog::recarregarDepois()
{
    QTimer::singleShot(g_atrasoRecargaMs, this, &AgendaCelularDialog::carregar);
}

void AgendaCelularDialog::salvarFormato()
{
    const bool completo = m_completo->isChecked();
    // Stored before the sending below, which is not handed the format and so can only find the new
    // choice where it was saved. With neither of the other two buttons checked, the choice is the
    // initial.
    AgendaCelular::salvarFormatoNome(completo ? AgendaCelular::Completo
            : m_iniciais->isChecked()         ? AgendaCelular::Iniciais
                                              : AgendaCelular::Inicial);
    m_avisoCompleto->setVisible(completo);
    AgendaCelular::enviarRetratos(true);
}

void AgendaCelularDialog::carregar()
{
    // The reply comes later, possibly after the dialog was destroyed; the QPointer is then null
    // and the reply is dropped.
    QPointer<AgendaCelularDialog> janela(this);
    ApiHttp::requisitar(m_rede, "GET", QStringLiteral("/v1/celulares"), nullptr,
        [janela](int status, const QJsonObject& corpo, const QString& erroRede) {
            if (janela)
                janela->preencher(status, corpo, erroRede);
        });
}

// Handles a reply in a fixed order: clear the table, decide whether the reply is a usable list,
// bring the local store into line, then add the rows. Both ways out switch m_preenchendo off again
// and refresh the Desconectar button.
void AgendaCelularDialog::preencher(int status, const QJsonObject& corpo, const QString& erroRede)
{
    m_preenchendo = true;
    // The old rows go even when the reply is a failure, so the error text is never shown beside a
    // list that may be out of date.
    m_tabela->setRowCount(0);
    const QJsonValue lista = corpo.value(QStringLiteral("celulares"));
    // A reply without a real list says nothing about which phones are gone:
    // it is a failure, and no phone is removed.
    const bool falhou = status != 200 || !lista.isArray();
    m_falha->setText(falhou ? AgendaCelular::textoDeErro(status, corpo, erroRede) : QString());
    m_falha->setVisible(falhou);
    if (falhou) {
        m_preenchendo = false;
        atualizarDesconectar();
        return;
    }
    const QJsonArray celulares = lista.toArray();
    // The phones the server knows, kept to find local ones that are no longer among them.
    QSet<QString> ids;
    for (const QJsonValue& v : celulares)
        ids.insert(v.toObject().value(QStringLiteral("id")).toString());
    // A true result makes the agenda go out at once, without waiting for the user to press the
    // button.
    if (AgendaCelular::sincronizarCelulares(celulares))
        AgendaCelular::enviarRetratos(true);
    // With A and B in the local store and only A in the reply, B is removed here. A valid but
    // empty list therefore removes every local phone, which is why failures must have returned
    // before this point.
    for (const AgendaCelular::Celular& c : AgendaCelular::listarCelulares()) {
        if (!ids.contains(c.celularId))
            AgendaCelular::removerCelular(c.celularId);
    }

    if (celulares.isEmpty()) {
        // This row carries no id in its first cell, so Desconectar stays disabled on it and
        // desconectar() does nothing.
        m_tabela->insertRow(0);
        m_tabela->setItem(0, 0, celula(QStringLiteral("Nenhum celular conectado ainda.")));
    }
    for (const QJsonValue& v : celulares) {
        const QJsonObject o = v.toObject();
        const int linha = m_tabela->rowCount();
        m_tabela->insertRow(linha);
        QTableWidgetItem* nome = celula(o.value(QStringLiteral("nome")).toString());
        // The id travels hidden in the first cell. atualizarDesconectar(), alterarPermissao() and
        // desconectar() read it from there, so it must stay on column 0.
        nome->setData(Qt::UserRole, o.value(QStringLiteral("id")).toString());
        m_tabela->setItem(linha, 0, nome);
        m_tabela->setItem(linha, 1, celula(textoDataHora(o.value(QStringLiteral("conectado_em")))));
        m_tabela->setItem(linha, 2, celula(textoDataHora(o.value(QStringLiteral("ultimo_acesso_em")))));
        const QJsonObject retrato = o.value(QStringLiteral("retrato")).toObject();
        // No "retrato" object means nothing was received for this phone; an object whose time
        // cannot be read shows "-" instead.
        m_tabela->setItem(linha, 3,
            celula(retrato.isEmpty() ? QStringLiteral("ainda não")
                                     : textoDataHora(retrato.value(QStringLiteral("recebido_em")))));
        // A missing or non-boolean "pin" reads as false, which leaves the phone without a box to
        // tick.
        const bool pin = o.value(QStringLiteral("pin")).toBool();
        QTableWidgetItem* itemPin = celula(pin ? QStringLiteral("🔒 com PIN") : QStringLiteral("sem PIN"));
        if (!pin)
            itemPin->setToolTip(QStringLiteral(
                "O PIN é criado no próprio celular, na próxima vez que a agenda for aberta nele."));
        m_tabela->setItem(linha, 4, itemPin);
        QTableWidgetItem* permissao = celula(pin ? QString() : QStringLiteral("só com PIN"));
        // Only a phone with a PIN gets a check state. Without one the cell has no box at all, just
        // the grey text, so the permission cannot be clicked.
        if (pin) {
            permissao->setFlags(Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
            permissao->setCheckState(
                o.value(QStringLiteral("pode_alterar")).toBool() ? Qt::Checked : Qt::Unchecked);
            permissao->setToolTip(
                QStringLiteral("Marque para este celular poder cancelar e remarcar sessões"));
        } else {
            permissao->setForeground(QColor(QStringLiteral("#888888")));
            permissao->setToolTip(
                QStringLiteral("Este celular ainda não tem PIN: crie o PIN no celular primeiro."));
        }
        m_tabela->setItem(linha, kColunaPermissao, permissao);
    }
    m_preenchendo = false;
    atualizarDesconectar();
}

void AgendaCelularDialog::atualizarDesconectar()
{
    const int linha = m_tabela->currentRow();
    // currentRow() is -1 when no cell is current, and an empty id marks the "none connected" row;
    // both leave the button off.
    const QTableWidgetItem* item = linha >= 0 ? m_tabela->item(linha, 0) : nullptr;
    m_desconectar->setEnabled(item && !item->data(Qt::UserRole).toString().isEmpty());
}

// Runs after the box has changed on screen. Granting asks first, withdrawing does not; then the
// request goes out, and the box either is confirmed by a reload or returns to its former state.
void AgendaCelularDialog::alterarPermissao(int linha, bool permitir)
{
    const QTableWidgetItem* item = m_tabela->item(linha, 0);
    const QString id = item ? item->data(Qt::UserRole).toString() : QString();
    if (id.isEmpty())
        return;
    const QString nome = item->text();
    // Puts the box into a given state without triggering another request, hence the flag around
    // setCheckState. The cell is looked up anew because the row may no longer be there.
    auto voltar = [this, linha](bool marcado) {
        if (QTableWidgetItem* caixa = m_tabela->item(linha, kColunaPermissao)) {
            m_preenchendo = true;
            caixa->setCheckState(marcado ? Qt::Checked : Qt::Unchecked);
            m_preenchendo = false;
        }
    };
    if (permitir
        && !Caixa::perguntar(this, kTituloPermissao,
            QStringLiteral(
                "Permitir que \"%1\" altere a agenda (cancelar e remarcar sessões)?\n\nQuem estiver com "
                "esse celular desbloqueado e souber o PIN poderá fazer mudanças. Cada mudança fica "
                "registrada.")
                .arg(nome))) {
        voltar(false);
        return;
    }
    QString caminho;
    if (!ApiHttp::caminhoCom(kCelulares, id, &caminho)) {
        // `permitir` is the state just clicked, so its opposite is the one before: a tick (true)
        // goes back to unticked (false).
        voltar(!permitir);
        return;
    }
    // Keeps the user from ticking another box or choosing another row until the reply is in.
    m_tabela->setEnabled(false);
    const QJsonObject corpo { { QStringLiteral("pode_alterar"), permitir } };
    QPointer<AgendaCelularDialog> janela(this);
    ApiHttp::requisitar(m_rede, "PATCH", caminho, &corpo,
        [janela, voltar, permitir](int status, const QJsonObject& resposta, const QString& erroRede) {
            // Must come before any use of `voltar`, which holds a plain `this` and would touch a
            // destroyed dialog.
            if (!janela)
                return;
            janela->m_tabela->setEnabled(true);
            if (status == 200) {
                // Reloading shows the permission as the server now holds it and refreshes the
                // other columns too.
                janela->carregar();
                return;
            }
            voltar(!permitir);
            QString texto;
            // Only a 409 that names "sem_pin" gets this text; a 409 for another reason falls
            // through to the general error text.
            if (status == 409
                && resposta.value(QStringLiteral("erro")).toString() == QLatin1String("sem_pin"))
                texto = QStringLiteral(
                    "Este celular ainda não tem PIN. Crie o PIN no celular (ao abrir a agenda "
                    "nele) e tente de novo.");
            else if (status == 404)
                texto = QStringLiteral("Este celular não está mais conectado.");
            else
                texto = AgendaCelular::textoDeErro(status, resposta, erroRede);
            Caixa::aviso(janela, kTituloPermissao, texto);
            // Checked again because the dialog may have gone while the message was open. A 404 or
            // 409 shows that the table no longer matches the server, so it is read anew; other
            // errors leave it as it was.
            if (janela && (status == 404 || status == 409))
                janela->carregar();
        });
}

void AgendaCelularDialog::desconectar()
{
    const int linha = m_tabela->currentRow();
    const QTableWidgetItem* item = linha >= 0 ? m_tabela->item(linha, 0) : nullptr;
    const QString id = item ? item->data(Qt::UserRole).toString() : QString();
    if (id.isEmpty())
        return;
    if (!Caixa::perguntar(this, QStringLiteral("Desconectar"),
            QStringLiteral(
                "Desconectar \"%1\"?\n\nEle deixa de receber a agenda na hora, e a agenda guardada no "
                "servidor para ele é apagada.")
                .arg(item->text())))
        return;
    QString caminho;
    if (!ApiHttp::caminhoCom(kCelulares, id, &caminho))
        return;
    QPointer<AgendaCelularDialog> janela(this);
    ApiHttp::requisitar(m_rede, "DELETE", caminho, nullptr,
        [janela, id](int status, const QJsonObject& resposta, const QString& erroRede) {
            if (!janela)
                return;
            // A 404 counts as done: the server no longer has the phone, so the local store drops
            // it too. On any other error the local phone stays.
            if (status == 200 || status == 404)
                AgendaCelular::removerCelular(id);
            else
                Caixa::aviso(janela, QStringLiteral("Desconectar"),
                    AgendaCelular::textoDeErro(status, resposta, erroRede));
            // Done after a failure as well, so the table returns to what the server reports.
            if (janela)
                janela->carregar();
        });
}

void AgendaCelularDialog::conectarCelular()
{
    ParearCelularDialog pareamento(this);
    // Leaving the pairing without finishing it shows no message and starts no reload.
    if (pareamento.exec() != QDialog::Accepted)
        return;
    Caixa::informacao(this, QStringLiteral("Agenda no celular"),
        QStringLiteral("Conectado: ") + pareamento.nomeCelular()
            + QStringLiteral(
                "\n\nA agenda já foi enviada para ele.\n\nSe esse não é um celular seu, selecione-o na "
                "lista e clique em \"Desconectar\"."));
    recarregarDepois();
}
