// The tabs "Profissionais" and "Convites recebidos": members, permissions,
// invitations sent and received, and leaving the company.
#include "registration/MinhaEmpresaDialog.h"

#include "registration/ConvidarProfissionalDialog.h"
#include "registration/EmpresaApi.h"
#include "registration/EmpresaDados.h"
#include "ui/Caixa.h"
#include "ui/ColunasTabela.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// kMembros ends in a slash and kConvites does not: a member's id goes straight after the first,
// while kConvites is also used whole, to list the invitations and to create one. responderConvite
// therefore adds the slash itself.
const QString kMembros = QStringLiteral("/v1/empresa/membros/");
const QString kConvites = QStringLiteral("/v1/empresa/convites");
// The first cell of a member's row keeps two hidden values: the id under Qt::UserRole and the raw
// status under this next role. The selection and removal code decides by them and not by the
// visible text.
constexpr int kRoleStatus = Qt::UserRole + 1;
// The order must match the titles passed to novaTabela in criarAbaProfissionais, and the first
// four must also match `textos` in preencherMembros, whose cells are placed by their position, 0
// to 3. kEmitir and kReceber hold widgets, not items.
enum ColunaMembro { kNome, kId, kPapel, kSituacao, kEmitir, kReceber, kConvidadoEm };

// Rows are selected whole and one at a time, which lets the handlers work from currentRow() alone.
// `titulos` also sets the number of columns, `nomes` holds column indexes for
// ColunasTabela::ajustar, and `pai` owns the table.
QTableWidget* novaTabela(const QStringList& titulos, const QList<int>& nomes, QWidget* pai)
{
    auto* t = new QTableWidget(0, int(titulos.size()), pai);
    t->setHorizontalHeaderLabels(titulos);
    t->verticalHeader()->hide();
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    // Tab leaves the table, so the keyboard reaches the permission boxes and the buttons.
    t->setTabKeyNavigation(false);
    // Column 0 takes the width the others leave, so the loop starts at 1 in order not to undo
    // this.
    t->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int c = 1; c < titulos.size(); ++c)
        t->horizontalHeader()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    ColunasTabela::lembrarLarguras(t);
    ColunasTabela::ajustar(t, nomes);
    return t;
}

// The item has no owner until it is passed to setItem, which gives it to the table.
QTableWidgetItem* item(const QString& texto)
{
    return new QTableWidgetItem(texto);
}

// Shown when caminhoCom refuses the id. Its callers return before pedir, which is what makes the
// last sentence of the text true.
const QString kIdInvalidoMembro = QStringLiteral(
    "O ID Sistema deste profissional, como veio do servidor, não é válido. Nada foi enviado.");
const QString kIdInvalidoConvite
    = QStringLiteral("O identificador deste convite, como veio do servidor, não é válido. Nada foi enviado.");

} // namespace

// Makes only the widgets and their connections. The rows, and which widgets the user sees, come
// from mostrarPermissoes, which uses the members set here and so must run after this.
QWidget* MinhaEmpresaDialog::criarAbaProfissionais()
{
    auto* aba = new QWidget(this);
    auto* layout = new QVBoxLayout(aba);
    m_permissoes = new QLabel(aba);
    m_permissoes->setWordWrap(true);
    m_permissoes->setTextFormat(Qt::RichText);
    layout->addWidget(m_permissoes);

    m_tabelaMembros
        = novaTabela({ QStringLiteral("Nome"), QStringLiteral("ID Sistema"), QStringLiteral("Papel"),
                         QStringLiteral("Situação"), QStringLiteral("Emitir NF"),
                         QStringLiteral("Receber PIX"), QStringLiteral("Convidado em") },
            { 0 }, aba);
    m_tabelaMembros->setObjectName(QStringLiteral("membros"));
    m_tabelaMembros->horizontalHeaderItem(kEmitir)->setToolTip(
        QStringLiteral("Pode emitir nota fiscal em nome da empresa"));
    m_tabelaMembros->horizontalHeaderItem(kReceber)->setToolTip(
        QStringLiteral("Pode receber PIX dos pacientes na conta da empresa"));
    // selecaoMembroMudou looks at both the current row and the selection, and one can change
    // without the other, so both signals lead to it. Running twice for one click does no harm, as
    // it only sets the text and state of one button.
    connect(
        m_tabelaMembros, &QTableWidget::itemSelectionChanged, this, &MinhaEmpresaDialog::selecaoMembroMudou);
    connect(
        m_tabelaMembros, &QTableWidget::currentCellChanged, this, &MinhaEmpresaDialog::selecaoMembroMudou);
    layout->addWidget(m_tabelaMembros, 1);

    auto* aviso = new QLabel(
        QStringLiteral("<i>Os profissionais associados compartilham só os dados da empresa. "
                       "Pacientes, agenda e prontuários de cada um continuam sendo só dele.</i>"),
        aba);
    aviso->setWordWrap(true);
    layout->addWidget(aviso);

    auto* botoes = new QHBoxLayout;
    m_convidar = new QPushButton(QStringLiteral("Convidar profissional"), aba);
    m_remover = new QPushButton(QStringLiteral("Remover"), aba);
    m_remover->setEnabled(false);
    m_sair = new QPushButton(QStringLiteral("Sair da empresa"), aba);
    // Buttons in a dialog are auto-default unless told otherwise, and Enter could then press one
    // of these and start an invitation, a removal or a departure.
    for (QPushButton* b : { m_convidar, m_remover, m_sair })
        b->setAutoDefault(false);
    connect(m_convidar, &QPushButton::clicked, this, &MinhaEmpresaDialog::convidarProfissional);
    connect(m_remover, &QPushButton::clicked, this, &MinhaEmpresaDialog::removerSelecionado);
    connect(m_sair, &QPushButton::clicked, this, &MinhaEmpresaDialog::sairDaEmpresa);
    botoes->addWidget(m_convidar);
    botoes->addWidget(m_remover);
    botoes->addStretch();
    botoes->addWidget(m_sair);
    layout->addLayout(botoes);
    return aba;
}

// The answer buttons are local because nothing changes them later: they stay enabled even with no
// row selected, and responderConvite handles that case with a message.
QWidget* MinhaEmpresaDialog::criarAbaConvites()
{
    auto* aba = new QWidget(this);
    auto* layout = new QVBoxLayout(aba);
    auto* texto = new QLabel(
        QStringLiteral("Convites para você fazer parte da empresa de outro profissional. Ao "
                       "aceitar, os seus pacientes, agenda e prontuários continuam sendo só seus."),
        aba);
    texto->setWordWrap(true);
    layout->addWidget(texto);
    m_tabelaConvites
        = novaTabela({ QStringLiteral("Empresa"), QStringLiteral("CNPJ"), QStringLiteral("Convidado por"),
                         QStringLiteral("Permissões"), QStringLiteral("Data") },
            { 0, 2 }, aba);
    m_tabelaConvites->setObjectName(QStringLiteral("convites"));
    layout->addWidget(m_tabelaConvites, 1);
    auto* botoes = new QHBoxLayout;
    auto* aceitar = new QPushButton(QStringLiteral("Aceitar convite"), aba);
    auto* recusar = new QPushButton(QStringLiteral("Recusar convite"), aba);
    aceitar->setAutoDefault(false);
    recusar->setAutoDefault(false);
    connect(aceitar, &QPushButton::clicked, this, &MinhaEmpresaDialog::aceitarConviteSelecionado);
    connect(recusar, &QPushButton::clicked, this, &MinhaEmpresaDialog::recusarConviteSelecionado);
    botoes->addStretch();
    botoes->addWidget(aceitar);
    botoes->addWidget(recusar);
    botoes->addStretch();
    layout->addLayout(botoes);
    return aba;
}

// Gives an empty string when the query fails or the row is not there, and callers must allow for
// that. The text is trimmed because it is compared for equality with ids from the server. Each
// call runs the query again, so a changed registration is noticed.
QString MinhaEmpresaDialog::meuIdSistema() const
{
    QSqlQuery q;
    if (!q.exec(QStringLiteral("SELECT id_sistema FROM meu_cadastro WHERE id = 1 LIMIT 1")) || !q.next())
        return QString();
    return q.value(0).toString().trimmed();
}

// m_souDono must already be right for this answer, since it decides both what is shown and whether
// the members are read at all.
void MinhaEmpresaDialog::mostrarPermissoes(const QJsonObject& resposta)
{
    const QJsonObject minhas = EmpresaDados::objeto(resposta, QStringLiteral("minhas_permissoes"));
    auto simNao = [&minhas](const char* chave) {
        return EmpresaDados::sim(minhas, QLatin1String(chave)) ? QStringLiteral("Sim")
                                                               : QStringLiteral("Não");
    };
    m_permissoes->setText(
        QStringLiteral("Suas permissões: emitir nota fiscal em nome da empresa: <b>%1</b> · "
                       "receber PIX na conta da empresa: <b>%2</b>")
            .arg(simNao("pode_emitir_nf"), simNao("pode_receber_pix")));
    // Someone who is not the owner sees only their own permissions and the button to leave. The
    // hidden table is not refilled in that case.
    m_tabelaMembros->setVisible(m_souDono);
    m_convidar->setVisible(m_souDono);
    m_remover->setVisible(m_souDono);
    m_sair->setVisible(true);
    if (m_souDono)
        preencherMembros(EmpresaDados::lista(resposta, QStringLiteral("membros")));
}

void MinhaEmpresaDialog::preencherMembros(const QJsonArray& membros)
{
    m_membros = membros;
    const QList<EmpresaDados::Membro> linhas = EmpresaDados::membros(membros);
    // Read once before the loop, because each call to meuIdSistema is a database query.
    const QString meuId = meuIdSistema();
    const QColor apagado = palette().color(QPalette::Disabled, QPalette::Text);

    m_tabelaMembros->clearContents();
    m_tabelaMembros->setRowCount(int(linhas.size()));
    for (int r = 0; r < linhas.size(); ++r) {
        const EmpresaDados::Membro& m = linhas[r];
        // Without the test for an empty id, an unknown own id would match a member whose id also
        // came empty, and that row would be marked as the user's.
        const bool eu = !meuId.isEmpty() && m.idSistema == meuId;
        auto* nome = item(m.nome + (eu ? QStringLiteral(" (você)") : QString()));
        nome->setData(Qt::UserRole, m.idSistema);
        nome->setData(kRoleStatus, m.status);
        const QList<QTableWidgetItem*> textos { nome, item(m.idSistema),
            item(m.dono ? QStringLiteral("Responsável") : QStringLiteral("Profissional")),
            item(EmpresaApi::rotuloSituacao(m.status)) };
        for (int c = 0; c < textos.size(); ++c) {
            if (!m.vigente())
                textos[c]->setForeground(apagado);
            m_tabelaMembros->setItem(r, c, textos[c]);
        }
        m_tabelaMembros->setItem(r, kConvidadoEm, item(m.convidadoEm));

        // Ties each column to the field name sent to the server and to its present value. The name
        // travels unchanged through alterarPermissao into the request body, so it must be spelled
        // as the server expects.
        const QList<QPair<int, QPair<const char*, bool>>> caixas { { kEmitir,
                                                                       { "pode_emitir_nf", m.podeEmitirNf } },
            { kReceber, { "pode_receber_pix", m.podeReceberPix } } };
        for (const auto& [coluna, permissao] : caixas) {
            // The box sits in a widget of its own because a cell widget fills its cell; the layout
            // inside is what centres it. setCellWidget makes the table the owner.
            auto* celula = new QWidget(m_tabelaMembros);
            auto* centro = new QHBoxLayout(celula);
            centro->setContentsMargins(0, 0, 0, 0);
            centro->setAlignment(Qt::AlignCenter);
            auto* caixa = new QCheckBox(celula);
            // The value is set before toggled is connected. In the other order, filling the table
            // would itself send a change for each permission that is already granted.
            caixa->setChecked(permissao.second);
            caixa->setEnabled(m.vigente());
            centro->addWidget(caixa);
            // The lambda outlives this pass of the loop, so it takes copies. It keeps the member's
            // id and not the row number, which could mean someone else after a refill.
            const QString id = m.idSistema;
            const QString chave = QString::fromLatin1(permissao.first);
            connect(caixa, &QCheckBox::toggled, this,
                [this, id, chave](bool valor) { alterarPermissao(id, chave, valor); });
            m_tabelaMembros->setCellWidget(r, coluna, celula);
        }
    }
    // Called directly so that the button matches the new rows even if the refill sends no
    // selection signal.
    selecaoMembroMudou();
}

// An invited row turns the button into "Cancelar convite". An active one allows "Remover", except
// for the user's own row, because leaving has its own button and question. Any other status leaves
// the button disabled.
void MinhaEmpresaDialog::selecaoMembroMudou()
{
    const int linha = m_tabelaMembros->currentRow();
    QTableWidgetItem* primeira = linha >= 0 ? m_tabelaMembros->item(linha, kNome) : nullptr;
    // A table can keep a current cell while nothing is selected, so a current row alone is not
    // enough to enable the button.
    if (!primeira || m_tabelaMembros->selectedItems().isEmpty()) {
        m_remover->setText(QStringLiteral("Remover"));
        m_remover->setEnabled(false);
        return;
    }
    const QString status = primeira->data(kRoleStatus).toString();
    if (status == QLatin1String("convidado")) {
        m_remover->setText(QStringLiteral("Cancelar convite"));
        m_remover->setEnabled(true);
        return;
    }
    m_remover->setText(QStringLiteral("Remover"));
    m_remover->setEnabled(
        status == QLatin1String("ativo") && primeira->data(Qt::UserRole).toString() != meuIdSistema());
}

// Removing a member and cancelling an invitation are the same DELETE on the member's id; the
// status only chooses which question is asked.
void MinhaEmpresaDialog::removerSelecionado()
{
    const int linha = m_tabelaMembros->currentRow();
    QTableWidgetItem* primeira = linha >= 0 ? m_tabelaMembros->item(linha, kNome) : nullptr;
    if (!primeira)
        return;
    const QString nome = primeira->text();
    const bool convite = primeira->data(kRoleStatus).toString() == QLatin1String("convidado");
    const bool sim = convite
        ? Caixa::perguntar(
            this, QStringLiteral("Cancelar convite"), QStringLiteral("Cancelar o convite de %1?").arg(nome))
        : Caixa::perguntar(this, QStringLiteral("Remover profissional"),
            QStringLiteral("Remover %1 da empresa?\n\nEle(a) perde as permissões na hora. Os pacientes e "
                           "prontuários dele(a) não são afetados.")
                .arg(nome));
    if (!sim)
        return;
    QString caminho;
    if (!ApiHttp::caminhoCom(kMembros, primeira->data(Qt::UserRole).toString(), &caminho)) {
        Caixa::aviso(this, QStringLiteral("Profissionais"), kIdInvalidoMembro);
        return;
    }
    // An empty `mensagem` means success. The list is reloaded after a failure too, since the row
    // shown may no longer match what the server holds.
    pedir("DELETE", caminho, nullptr, [this](int, const QJsonObject&, const QString& mensagem) {
        if (!mensagem.isEmpty())
            Caixa::aviso(this, QStringLiteral("Profissionais"), mensagem);
        carregar();
    });
}

// Runs after the box has already changed on screen. Only the changed permission is sent: ticking
// the first box gives the body {"pode_emitir_nf": true}, and the other permission is not
// mentioned.
void MinhaEmpresaDialog::alterarPermissao(const QString& idSistema, const QString& permissao, bool valor)
{
    QString caminho;
    if (!ApiHttp::caminhoCom(kMembros, idSistema, &caminho)) {
        Caixa::aviso(this, QStringLiteral("Permissões"), kIdInvalidoMembro);
        // Nothing was sent, yet the box shows the new value; reloading is the way back to the
        // server's value.
        carregar();
        return;
    }
    const QJsonObject corpo { { permissao, valor } };
    // On success the box is already right and nothing is redrawn. On failure it shows a value the
    // server did not accept, hence the reload.
    pedir("PATCH", caminho, &corpo, [this](int, const QJsonObject&, const QString& mensagem) {
        if (mensagem.isEmpty())
            return;
        Caixa::aviso(this, QStringLiteral("Permissões"), mensagem);
        carregar();
    });
}

void MinhaEmpresaDialog::convidarProfissional()
{
    ConvidarProfissionalDialog convite(this);
    if (convite.exec() != QDialog::Accepted)
        return;
    const QJsonObject corpo { { QStringLiteral("id_sistema"), convite.idSistema() },
        { QStringLiteral("pode_emitir_nf"), convite.podeEmitirNf() },
        { QStringLiteral("pode_receber_pix"), convite.podeReceberPix() } };
    // An invitation that was already pending comes back as a success with `ja_convidado` set, not
    // as an error. It gets its own text, because the permissions just chosen in the dialog were
    // not applied to it.
    pedir("POST", kConvites, &corpo, [this](int, const QJsonObject& resposta, const QString& mensagem) {
        const QString titulo = QStringLiteral("Convidar profissional");
        if (!mensagem.isEmpty()) {
            Caixa::aviso(this, titulo, mensagem);
            return;
        }
        const QString nome = EmpresaDados::texto(
            EmpresaDados::objeto(resposta, QStringLiteral("convite")), QStringLiteral("nome"));
        if (EmpresaDados::sim(resposta, QStringLiteral("ja_convidado")))
            Caixa::informacao(this, titulo,
                QStringLiteral("%1 já tinha um convite pendente. Nada foi alterado.").arg(nome));
        else
            Caixa::informacao(this, titulo,
                QStringLiteral(
                    "Convite enviado para %1.\nO convite aparece quando o sistema dele for aberto.")
                    .arg(nome));
        carregar();
    });
}

// Leaving is the same DELETE as removing a member, with the user's own id. m_souDono only picks
// the question, as the owner's departure can close the company.
void MinhaEmpresaDialog::sairDaEmpresa()
{
    const QString titulo = QStringLiteral("Sair da empresa");
    const QString pergunta = m_souDono
        ? QStringLiteral(
            "Sair da empresa?\n\nComo você é o responsável e está sozinho(a), a empresa será ENCERRADA, "
            "e os convites pendentes serão cancelados.\n\nSe houver outros profissionais ativos, "
            "remova-os antes.")
        : QStringLiteral(
            "Sair da empresa?\n\nVocê perde as permissões da empresa (nota fiscal e PIX). Os seus "
            "pacientes, agenda e prontuários não são afetados.");
    if (!Caixa::perguntar(this, titulo, pergunta))
        return;
    QString caminho;
    // The message points to Meu Cadastro because this id is read from the local registration,
    // while the ids in the other handlers come from the server.
    if (!ApiHttp::caminhoCom(kMembros, meuIdSistema(), &caminho)) {
        Caixa::aviso(this, titulo,
            QStringLiteral("O seu ID Sistema não foi encontrado no Meu Cadastro. Nada foi enviado."));
        return;
    }
    pedir("DELETE", caminho, nullptr,
        [this, titulo](int, const QJsonObject& resposta, const QString& mensagem) {
            if (!mensagem.isEmpty()) {
                Caixa::aviso(this, titulo, mensagem);
                return;
            }
            // Which text is shown depends on the server's answer and not on m_souDono, so it tells
            // what really happened to the company.
            Caixa::informacao(this, titulo,
                EmpresaDados::sim(resposta, QStringLiteral("empresa_encerrada"))
                    ? QStringLiteral("Você saiu, e a empresa foi encerrada.")
                    : QStringLiteral("Você saiu da empresa."));
            carregar();
        });
}

// A failure is passed over without a message and leaves the table and the tab as they were.
void MinhaEmpresaDialog::carregarConvites()
{
    pedir("GET", kConvites, nullptr, [this](int, const QJsonObject& resposta, const QString& mensagem) {
        if (mensagem.isEmpty())
            preencherConvites(EmpresaDados::lista(resposta, QStringLiteral("convites")));
    });
}

// Fills the table first and then decides whether the tab is shown. m_temEmpresa must be up to date
// by the time the answer arrives.
void MinhaEmpresaDialog::preencherConvites(const QJsonArray& convites)
{
    m_convites = convites;
    const QList<EmpresaDados::Convite> linhas = EmpresaDados::convites(convites);
    m_tabelaConvites->clearContents();
    m_tabelaConvites->setRowCount(int(linhas.size()));
    for (int r = 0; r < linhas.size(); ++r) {
        const EmpresaDados::Convite& c = linhas[r];
        auto* empresa = item(c.empresa);
        // The id travels on the first cell, where responderConvite reads it back.
        empresa->setData(Qt::UserRole, c.id);
        m_tabelaConvites->setItem(r, 0, empresa);
        m_tabelaConvites->setItem(r, 1, item(c.cnpj));
        m_tabelaConvites->setItem(r, 2, item(c.convidadoPor));
        m_tabelaConvites->setItem(r, 3, item(c.permissoes));
        m_tabelaConvites->setItem(r, 4, item(c.data));
    }
    if (linhas.isEmpty()) {
        m_abas->setTabVisible(m_abaConvites, false);
        return;
    }
    // Someone who already has a company does not see the tab, even with invitations waiting, and
    // the heading and current tab are left alone.
    m_abas->setTabVisible(m_abaConvites, !m_temEmpresa);
    if (m_temEmpresa)
        return;
    m_cabecalho->setText(
        QStringLiteral("<b>Você recebeu %1 convite(s) para fazer parte de uma empresa.</b><br>"
                       "Selecione o convite e clique em <b>Aceitar</b> ou <b>Recusar</b>. Se "
                       "preferir ter a sua própria empresa, use a aba \"Dados da empresa\".")
            .arg(linhas.size()));
    // The tab has been made visible above, so it can now become the current one. Selecting row 0
    // gives responderConvite a current row, and the buttons work without a click on the list.
    m_abas->setCurrentIndex(m_abaConvites);
    m_tabelaConvites->selectRow(0);
}

void MinhaEmpresaDialog::aceitarConviteSelecionado()
{
    responderConvite(true);
}

void MinhaEmpresaDialog::recusarConviteSelecionado()
{
    responderConvite(false);
}

// Both answers share the checks and the reload; `aceitar` chooses the question, the end of the
// address and the final text.
void MinhaEmpresaDialog::responderConvite(bool aceitar)
{
    const int linha = m_tabelaConvites->currentRow();
    QTableWidgetItem* primeira = linha >= 0 ? m_tabelaConvites->item(linha, 0) : nullptr;
    if (!primeira) {
        Caixa::informacao(this, QStringLiteral("Convites"), QStringLiteral("Selecione um convite na lista."));
        return;
    }
    // Copied here because the reply comes later, when the table may have been refilled and
    // `primeira` deleted.
    const QString nome = primeira->text();
    const bool sim = aceitar
        ? Caixa::perguntar(this, QStringLiteral("Aceitar convite"),
            QStringLiteral(
                "Aceitar o convite para fazer parte de %1?\n\nOs seus pacientes, agenda e prontuários "
                "continuam sendo só seus.")
                .arg(nome))
        : Caixa::perguntar(
            this, QStringLiteral("Recusar convite"), QStringLiteral("Recusar o convite de %1?").arg(nome));
    if (!sim)
        return;
    QString caminho;
    if (!ApiHttp::caminhoCom(
            kConvites + QLatin1Char('/'), primeira->data(Qt::UserRole).toString(), &caminho)) {
        Caixa::aviso(this, QStringLiteral("Convites"), kIdInvalidoConvite);
        return;
    }
    // Added only after caminhoCom has accepted the id. For an id of 12 the address ends in
    // /convites/12/aceitar or /convites/12/recusar.
    caminho += aceitar ? QStringLiteral("/aceitar") : QStringLiteral("/recusar");
    pedir("POST", caminho, nullptr, [this, aceitar, nome](int, const QJsonObject&, const QString& mensagem) {
        if (!mensagem.isEmpty())
            Caixa::aviso(this, QStringLiteral("Convites"), mensagem);
        else
            Caixa::informacao(this, QStringLiteral("Convites"),
                aceitar ? QStringLiteral("Pronto! Agora você faz parte de %1.").arg(nome)
                        : QStringLiteral("Convite de %1 recusado.").arg(nome));
        // Reloaded after a failure as well, because the invitation may have changed on the server
        // meanwhile.
        carregar();
    });
}
