/*
 * Loads one group from the server, shows its header and member table, and turns button clicks into
 * requests about the group or the selected member. The server's reply is the only source of what
 * is shown: carregar fetches it, mostrarGrupo stores it in `grupo`, `membros` and
 * `souAdministrador` and refills the table, and atualizarBotoes derives the button states from the
 * selected row. The actions confirm or ask for input first, send their request and, on success,
 * either load again or close the window with `grupoIndisponivel` set. Replies arrive through
 * callbacks that may outlive the dialog, so each one holds a QPointer and tests it before touching
 * a member.
 */
#include "community/GrupoDialog.h"

#include "community/DialogoDescartavel.h"
#include "community/ForumApi.h"
#include "community/GruposForum.h"
#include "shell/DialogoNaTela.h"
#include "ui/Caixa.h"
#include "ui/ColunasTabela.h"
#include "ui/RotuloNome.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Title of the window, and of the message boxes that report a failed load, removal or cancelled
// invitation.
const QString kTitulo = QStringLiteral("Gerenciar grupo");

// A missing key, a null or a value that is not a string all come back as an empty string, so
// callers test isEmpty() rather than whether the key exists.
QString texto(const QJsonObject& o, const char* chave)
{
    return o.value(QLatin1String(chave)).toString();
}

// Maps the status codes of the reply to the text of the "Situação" column. A code not listed here
// is shown as it came, so a new one stays visible instead of leaving the cell blank.
QString situacao(const QString& status)
{
    if (status == QLatin1String("ativo"))
        return QStringLiteral("Ativo");
    if (status == QLatin1String("convidado"))
        return QStringLiteral("Convite pendente");
    if (status == QLatin1String("recusado"))
        return QStringLiteral("Recusou o convite");
    if (status == QLatin1String("removido"))
        return QStringLiteral("Removido");
    if (status == QLatin1String("saiu"))
        return QStringLiteral("Saiu");
    return status;
}

// The colour comes from the palette rather than a fixed value, so the note follows a light or dark
// theme.
QLabel* nota(const QString& t, QWidget* pai)
{
    auto* l = new QLabel(t, pai);
    l->setWordWrap(true);
    l->setStyleSheet(QStringLiteral("color: palette(mid); font-size: 11px;"));
    return l;
}

} // namespace

// Builds the whole window before asking for any data. The widgets get `this` as parent, so Qt
// deletes them with the dialog. carregar comes last because its reply fills the widgets set up
// above it.
GrupoDialog::GrupoDialog(const QString& id, QWidget* parent)
    : QDialog(parent)
    , grupoId(id)
    , rede(new QNetworkAccessManager(this))
    // A name or a description from the server may be of any length: both are
    // cut and elided, the whole in the tool tip.
    , cabecalho(new RotuloNome(QString(), QString(), QString(), this))
    , descricao(new RotuloNome(QString(), QString(), QString(), this))
    , tabela(new QTableWidget(0, 6, this))
    , botaoConvidar(new QPushButton(QStringLiteral("Convidar..."), this))
    , botaoRemover(new QPushButton(QStringLiteral("Remover"), this))
    , botaoAdministrador(new QPushButton(QStringLiteral("Tornar administrador"), this))
    , botaoEditar(new QPushButton(QStringLiteral("Editar nome e descrição"), this))
    , botaoSair(new QPushButton(QStringLiteral("Sair do grupo"), this))
    , botaoEncerrar(new QPushButton(QStringLiteral("Encerrar grupo"), this))
{
    setWindowTitle(kTitulo);
    DialogoNaTela::dimensionar(this, QSize(820, 560));
    auto* layout = new QVBoxLayout(this);

    QFont fonte = cabecalho->font();
    fonte.setWeight(QFont::Bold);
    // The size is relative to the font in use: a 9 point font gives a 12 point header.
    fonte.setPointSizeF(fonte.pointSizeF() + 3);
    cabecalho->setFont(fonte);
    layout->addWidget(cabecalho);
    layout->addWidget(descricao);

    tabela->setHorizontalHeaderLabels(
        { QStringLiteral("Nome"), QStringLiteral("CRP"), QStringLiteral("Papel"), QStringLiteral("Situação"),
            QStringLiteral("ID Sistema"), QStringLiteral("Desde") });
    tabela->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabela->setSelectionBehavior(QAbstractItemView::SelectRows);
    tabela->setSelectionMode(QAbstractItemView::SingleSelection);
    tabela->verticalHeader()->hide();
    tabela->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    // Columns 1 to 5 fit their contents and column 0, the name, takes the width left over. The 6
    // here, the column count given to the table and the header labels must agree, and so must the
    // order of `celulas` in mostrarGrupo.
    for (int c = 1; c < 6; ++c)
        tabela->horizontalHeader()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    ColunasTabela::lembrarLarguras(tabela);
    ColunasTabela::ajustar(tabela, { 0 });
    layout->addWidget(tabela, 1);
    layout->addWidget(
        nota(QStringLiteral("Quem sai ou é removido perde o acesso ao grupo na hora, inclusive às "
                            "próprias mensagens (elas continuam no grupo)."),
            this));

    auto* acoes = new QHBoxLayout;
    acoes->addWidget(botaoConvidar);
    acoes->addWidget(botaoRemover);
    acoes->addWidget(botaoAdministrador);
    acoes->addWidget(botaoEditar);
    acoes->addStretch();
    acoes->addWidget(botaoSair);
    acoes->addWidget(botaoEncerrar);
    layout->addLayout(acoes);

    auto* fim = new QHBoxLayout;
    auto* fechar = new QPushButton(QStringLiteral("Fechar"), this);
    fechar->setFixedWidth(150);
    fim->addStretch();
    fim->addWidget(fechar);
    fim->addStretch();
    layout->addLayout(fim);

    connect(botaoConvidar, &QPushButton::clicked, this, &GrupoDialog::convidar);
    connect(botaoRemover, &QPushButton::clicked, this, &GrupoDialog::removerOuCancelar);
    connect(botaoAdministrador, &QPushButton::clicked, this, &GrupoDialog::tornarAdministrador);
    connect(botaoEditar, &QPushButton::clicked, this, &GrupoDialog::editar);
    connect(botaoSair, &QPushButton::clicked, this, &GrupoDialog::sair);
    connect(botaoEncerrar, &QPushButton::clicked, this, &GrupoDialog::encerrar);
    connect(fechar, &QPushButton::clicked, this, &QDialog::accept);
    // Each change of selection recomputes the text and state of the member buttons, so the
    // handlers find a member their action applies to.
    connect(tabela, &QTableWidget::itemSelectionChanged, this, &GrupoDialog::atualizarBotoes);

    // Until the first load says otherwise, no administrator's control shows.
    for (QPushButton* b : { botaoConvidar, botaoRemover, botaoAdministrador, botaoEditar, botaoEncerrar })
        b->hide();
    // Column 4 is "ID Sistema". It stays hidden until mostrarGrupo knows that the user is an
    // administrator.
    tabela->setColumnHidden(4, true);
    // Enter closes the window rather than starting an action.
    fechar->setDefault(true);
    // Push buttons in a QDialog are auto-default: one holding the focus would take Enter over from
    // "Fechar". Starting in the table avoids that.
    tabela->setFocus();
    carregar();
}

// Asks for the group and its members and passes the reply to mostrarGrupo. It runs once from the
// constructor and again after the actions that keep the window open. A failure closes the window
// even if an earlier load had worked, since the data shown can no longer be confirmed.
void GrupoDialog::carregar()
{
    // Becomes null when the dialog is destroyed, which may happen before the reply arrives. A
    // plain `this` in the callback would then dangle.
    QPointer<GrupoDialog> eu(this);
    ForumApi::chamar(rede, "GET", ForumApi::caminhoComId(QStringLiteral("/v1/forum/grupos/"), grupoId),
        nullptr, [eu](int, const QJsonObject& resposta, const QString& mensagem, const QString&) {
            if (!eu)
                return;
            // A non-empty message is how a call reports failure; the callbacks in this class test
            // it before they use the reply.
            if (!mensagem.isEmpty()) {
                Caixa::aviso(eu, kTitulo, mensagem);
                // Tested again because the dialog may have been destroyed by the time the warning
                // returns.
                if (!eu)
                    return;
                // Set before accept(), which emits its signals synchronously: whoever listens to
                // them already reads the final value.
                eu->grupoIndisponivel = true;
                eu->accept();
                return;
            }
            eu->mostrarGrupo(resposta);
        });
}

// Replaces the stored reply and rebuilds everything that depends on it. `membros` and the table
// change together, because each row keeps an index into that array.
void GrupoDialog::mostrarGrupo(const QJsonObject& resposta)
{
    grupo = resposta.value(QStringLiteral("grupo")).toObject();
    membros = resposta.value(QStringLiteral("membros")).toArray();
    // Decides the visibility of the ID column and of the administrator's buttons. Any other role,
    // or none at all, counts as an ordinary member.
    souAdministrador = texto(grupo, "meu_papel") == QLatin1String("administrador");

    cabecalho->mudar(QStringLiteral("👥 "), texto(grupo, "nome"), QString());
    const QString d = texto(grupo, "descricao");
    // The placeholder goes in as a separate argument from the description, and only when there is
    // no description.
    descricao->mudar(QString(), d, d.isEmpty() ? QStringLiteral("(sem descrição)") : QString());

    tabela->setColumnHidden(4, !souAdministrador);
    // Deletes the old cells and clears the selection before the row count changes, so no cell
    // keeps an index into the previous list.
    tabela->clearContents();
    tabela->setRowCount(int(membros.size()));
    // The palette's disabled text colour, for the rows of people who are no longer in the group or
    // refused to join.
    const QColor apagada = palette().color(QPalette::Disabled, QPalette::WindowText);
    for (int i = 0; i < membros.size(); ++i) {
        const QJsonObject m = membros.at(i).toObject();
        const QString status = texto(m, "status");
        const bool ativo = status == QLatin1String("ativo");
        // Only the exact code "administrador" gives that label; anything else reads as "Membro". A
        // creator who is an administrator shows as "Administrador (criador)".
        QString papel = texto(m, "papel") == QLatin1String("administrador") ? QStringLiteral("Administrador")
                                                                            : QStringLiteral("Membro");
        if (m.value(QStringLiteral("criador")).toBool())
            papel += QStringLiteral(" (criador)");
        // The order must match the header labels. The date is the joining date for an active
        // member and the invitation date for the others: a row with status "saiu" shows "Saiu"
        // beside the day the person was invited.
        const QStringList celulas { texto(m, "nome"), texto(m, "crp"), papel, situacao(status),
            texto(m, "id_sistema"),
            GruposForum::textoData(
                m.value(ativo ? QStringLiteral("entrou_em") : QStringLiteral("convidado_em"))) };
        // Active members and pending invitations keep the normal colour. The other statuses are
        // greyed, including one that situacao does not know.
        const bool cinza = !ativo && status != QLatin1String("convidado");
        for (int c = 0; c < celulas.size(); ++c) {
            // Sent by the server, a name may be megabytes long: cut as it
            // comes in, it costs a paint what a short one does.
            auto* item = new QTableWidgetItem(RotuloNome::cortar(celulas[c]));
            // The index into `membros` is kept in the name cell only, which is where
            // membroSelecionado looks for it.
            if (c == 0)
                item->setData(Qt::UserRole, i);
            if (cinza)
                item->setForeground(apagada);
            tabela->setItem(i, c, item);
        }
    }

    // "Sair do grupo" is not in this list because it is offered to ordinary members too.
    // Visibility depends on the user's role, while the enabled state depends on the selected row
    // and is left to atualizarBotoes.
    for (QPushButton* b : { botaoConvidar, botaoRemover, botaoAdministrador, botaoEditar, botaoEncerrar })
        b->setVisible(souAdministrador);
    // Refilling the table dropped the selection, so the member buttons are brought back to their
    // state for no selection.
    atualizarBotoes();
}

// Goes from the selection to its row, then to that row's name cell, and from the index stored
// there to the member's object. The object is the one from the last load and may be older than the
// server's data.
QJsonObject GrupoDialog::membroSelecionado() const
{
    const QList<QTableWidgetItem*> selecionados = tabela->selectedItems();
    if (selecionados.isEmpty())
        return {};
    // Selecting a row selects all its cells, and the first in the list need not be the name, so
    // column 0 is fetched explicitly.
    const QTableWidgetItem* primeira = tabela->item(selecionados.first()->row(), 0);
    if (!primeira)
        return {};
    const int indice = primeira->data(Qt::UserRole).toInt();
    return membros.at(indice).toObject();
}

// Without a selection the object is empty, its status matches neither code below, and both buttons
// end up disabled. An active administrator who is not the creator can be removed but not promoted;
// an active creator cannot be removed.
void GrupoDialog::atualizarBotoes()
{
    const QJsonObject m = membroSelecionado();
    const QString status = texto(m, "status");
    const bool temId = !m.isEmpty() && !texto(m, "id_sistema").isEmpty();
    const bool ativo = status == QLatin1String("ativo");
    // One button serves two actions. removerOuCancelar makes the same choice from the same status,
    // so the label and the request sent must be kept in step.
    if (status == QLatin1String("convidado")) {
        botaoRemover->setText(QStringLiteral("Cancelar convite"));
        botaoRemover->setEnabled(true);
    } else {
        botaoRemover->setText(QStringLiteral("Remover"));
        botaoRemover->setEnabled(temId && ativo && !m.value(QStringLiteral("criador")).toBool());
    }
    botaoAdministrador->setEnabled(temId && ativo && texto(m, "papel") != QLatin1String("administrador"));
}

// Returns true only after "Enviar convite" with 12 characters typed, and then writes them to
// `*idSistema` in upper case: "ab12cd34ef56" becomes "AB12CD34EF56". On cancel it returns false
// and leaves `*idSistema` untouched.
bool GrupoDialog::pedirIdSistema(QString* idSistema)
{
    DialogoDescartavel dialogo(this);
    dialogo.setWindowTitle(QStringLiteral("Convidar para o grupo"));
    auto* layout = new QVBoxLayout(&dialogo);
    auto* explicacao
        = new QLabel(QStringLiteral("Informe o <b>ID Sistema</b> do profissional. Ele aparece no "
                                    "\"Meu Cadastro\" e na barra de status do sistema dele.<br>O "
                                    "convite aparece para ele no ícone 📨, para aceitar ou recusar."),
            &dialogo);
    explicacao->setTextFormat(Qt::RichText);
    explicacao->setWordWrap(true);
    auto* campo = new QLineEdit(&dialogo);
    campo->setMaxLength(12);
    campo->setPlaceholderText(QStringLiteral("12 caracteres"));
    // The lower bound is 0 so that a partly typed ID is accepted while the user types; the full
    // length is checked on confirmation.
    campo->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[A-Za-z0-9]{0,12}")), campo));
    auto* botoes = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialogo);
    botoes->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Enviar convite"));
    botoes->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
    layout->addWidget(explicacao);
    layout->addWidget(campo);
    layout->addWidget(botoes);
    connect(botoes, &QDialogButtonBox::rejected, &dialogo, &QDialog::reject);
    // Confirmation passes through this check instead of going straight to accept(): "AB12" has 4
    // characters, so the warning shows and the dialog stays open with the text kept. Capturing by
    // reference works because exec() returns before these locals go away.
    connect(botoes, &QDialogButtonBox::accepted, &dialogo, [&] {
        if (campo->text().trimmed().size() != 12) {
            Caixa::aviso(
                &dialogo, QStringLiteral("Convidar"), QStringLiteral("O ID Sistema tem 12 caracteres."));
            return;
        }
        dialogo.accept();
    });
    campo->setFocus();
    dialogo.marcarInicio();
    if (dialogo.exec() != QDialog::Accepted)
        return false;
    *idSistema = campo->text().trimmed().toUpper();
    return true;
}

// Asks for an ID, sends the invitation and loads again so that the new row appears. A failure only
// shows the message, since the list has not changed.
void GrupoDialog::convidar()
{
    QString idSistema;
    if (!pedirIdSistema(&idSistema))
        return;
    // A local passed by address to the call below; it does not exist any more when the reply is
    // handled, so the callback must not use it.
    const QJsonObject corpo { { QStringLiteral("id_sistema"), idSistema } };
    QPointer<GrupoDialog> eu(this);
    ForumApi::chamar(rede, "POST",
        ForumApi::caminhoComId(QStringLiteral("/v1/forum/grupos/"), grupoId, QStringLiteral("/convites")),
        &corpo, [eu](int, const QJsonObject& resposta, const QString& mensagem, const QString&) {
            if (!eu)
                return;
            if (!mensagem.isEmpty()) {
                Caixa::aviso(eu, QStringLiteral("Convidar"), mensagem);
                return;
            }
            // The name comes from the reply, because the user typed only an ID. An invitation that
            // was already pending is not an error: it only changes the wording, and the list is
            // still loaded again.
            const QString nome = texto(resposta.value(QStringLiteral("convite")).toObject(), "nome");
            Caixa::informacao(eu, QStringLiteral("Convidar"),
                resposta.value(QStringLiteral("ja_convidado")).toBool()
                    ? nome + QStringLiteral(" já tinha um convite pendente.")
                    : QStringLiteral("Convite enviado para ") + nome + QStringLiteral("."));
            if (eu)
                eu->carregar();
        });
}

// Sends a DELETE for the selected row, under "/convites/" for a pending invitation and under
// "/membros/" otherwise. The member's object is copied before the question, so the answer applies
// to the person named in it even if the table changes meanwhile.
void GrupoDialog::removerOuCancelar()
{
    const QJsonObject m = membroSelecionado();
    if (m.isEmpty())
        return;
    const bool convite = texto(m, "status") == QLatin1String("convidado");
    const QString nome = texto(m, "nome");
    const bool sim = convite
        ? Caixa::perguntar(
            this, QStringLiteral("Cancelar convite"), QStringLiteral("Cancelar o convite de %1?").arg(nome))
        : Caixa::perguntar(this, QStringLiteral("Remover do grupo"),
            QStringLiteral("Remover %1 do grupo?\n\nEle(a) perde o acesso na hora, inclusive às próprias "
                           "mensagens, que continuam no grupo.")
                .arg(nome));
    if (!sim)
        return;
    // The path is built in two steps because it holds two ids, the group's and then the person's.
    // An empty first step stays empty, so the second never builds a path without the group.
    QString caminho = ForumApi::caminhoComId(QStringLiteral("/v1/forum/grupos/"), grupoId,
        convite ? QStringLiteral("/convites/") : QStringLiteral("/membros/"));
    caminho = caminho.isEmpty() ? QString() : ForumApi::caminhoComId(caminho, texto(m, "id_sistema"));
    QPointer<GrupoDialog> eu(this);
    ForumApi::chamar(rede, "DELETE", caminho, nullptr,
        [eu](int, const QJsonObject&, const QString& mensagem, const QString&) {
            if (!eu)
                return;
            // A failure does not end the callback: the list is loaded again either way, as the
            // member may have left or answered the invitation in the meantime.
            if (!mensagem.isEmpty())
                Caixa::aviso(eu, kTitulo, mensagem);
            if (eu)
                eu->carregar();
        });
}

// Relies on atualizarBotoes to offer the button only for an active member who is not yet an
// administrator; here only an empty selection is ruled out.
void GrupoDialog::tornarAdministrador()
{
    const QJsonObject m = membroSelecionado();
    if (m.isEmpty())
        return;
    if (!Caixa::perguntar(this, QStringLiteral("Tornar administrador"),
            QStringLiteral(
                "Tornar %1 administrador(a) do grupo?\n\nAdministradores convidam, removem membros e "
                "moderam as mensagens do grupo.")
                .arg(texto(m, "nome"))))
        return;
    QString caminho
        = ForumApi::caminhoComId(QStringLiteral("/v1/forum/grupos/"), grupoId, QStringLiteral("/membros/"));
    // Same two steps as in removerOuCancelar, with "/administrador" after the member's id.
    caminho = caminho.isEmpty()
        ? QString()
        : ForumApi::caminhoComId(caminho, texto(m, "id_sistema"), QStringLiteral("/administrador"));
    QPointer<GrupoDialog> eu(this);
    ForumApi::chamar(rede, "POST", caminho, nullptr,
        [eu](int, const QJsonObject&, const QString& mensagem, const QString&) {
            if (!eu)
                return;
            if (!mensagem.isEmpty())
                Caixa::aviso(eu, QStringLiteral("Tornar administrador"), mensagem);
            if (eu)
                eu->carregar();
        });
}

// Opens the dialog with the values of the last load and sends both fields, changed or not. The
// header is not updated from the typed text: it changes when the new load brings the server's
// values.
void GrupoDialog::editar()
{
    QString nome = texto(grupo, "nome");
    QString desc = texto(grupo, "descricao");
    if (!GruposForum::pedirDadosDoGrupo(this, QStringLiteral("Editar grupo"), &nome, &desc))
        return;
    // A cleared description is sent as an explicit null, so the request says that it was removed;
    // criarGrupo leaves the key out instead.
    const QJsonObject corpo { { QStringLiteral("nome"), nome },
        { QStringLiteral("descricao"), desc.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(desc) } };
    QPointer<GrupoDialog> eu(this);
    ForumApi::chamar(rede, "PATCH", ForumApi::caminhoComId(QStringLiteral("/v1/forum/grupos/"), grupoId),
        &corpo, [eu](int, const QJsonObject&, const QString& mensagem, const QString&) {
            if (!eu)
                return;
            if (!mensagem.isEmpty())
                Caixa::aviso(eu, QStringLiteral("Editar grupo"), mensagem);
            if (eu)
                eu->carregar();
        });
}

// On success the window closes instead of loading again, because the user no longer has access to
// the group. On failure it stays open as it was.
void GrupoDialog::sair()
{
    if (!Caixa::perguntar(this, QStringLiteral("Sair do grupo"),
            QStringLiteral(
                "Sair deste grupo?\n\nVocê perde o acesso na hora, inclusive às suas mensagens, que "
                "continuam no grupo. Para voltar, alguém precisa convidar você de novo.")))
        return;
    QPointer<GrupoDialog> eu(this);
    ForumApi::chamar(rede, "POST",
        ForumApi::caminhoComId(QStringLiteral("/v1/forum/grupos/"), grupoId, QStringLiteral("/sair")),
        nullptr, [eu](int, const QJsonObject& resposta, const QString& mensagem, const QString&) {
            if (!eu)
                return;
            if (!mensagem.isEmpty()) {
                Caixa::aviso(eu, QStringLiteral("Sair do grupo"), mensagem);
                return;
            }
            // The text grows with what the reply reports. An absent "novo_administrador" reads as
            // an empty object and an absent "grupo_encerrado" as false, so a plain departure shows
            // only the first sentence.
            QString t = QStringLiteral("Você saiu do grupo.");
            const QJsonObject novo = resposta.value(QStringLiteral("novo_administrador")).toObject();
            if (!novo.isEmpty())
                t += QStringLiteral("\n\n%1 passou a ser o administrador.").arg(texto(novo, "nome"));
            if (resposta.value(QStringLiteral("grupo_encerrado")).toBool())
                t += QStringLiteral("\n\nComo você era o último membro, o grupo foi encerrado.");
            Caixa::informacao(eu, QStringLiteral("Sair do grupo"), t);
            if (!eu)
                return;
            eu->grupoIndisponivel = true;
            eu->accept();
        });
}

// Follows the same course as sair: confirm, send, and close the window only once the server has
// accepted.
void GrupoDialog::encerrar()
{
    if (!Caixa::perguntar(this, QStringLiteral("Encerrar grupo"),
            QStringLiteral(
                "Encerrar este grupo?\n\nNinguém mais terá acesso a ele, e, depois de 30 dias, tudo "
                "será apagado (assuntos, mensagens e anexos). Não dá para desfazer.")))
        return;
    QPointer<GrupoDialog> eu(this);
    ForumApi::chamar(rede, "POST",
        ForumApi::caminhoComId(QStringLiteral("/v1/forum/grupos/"), grupoId, QStringLiteral("/encerrar")),
        nullptr, [eu](int, const QJsonObject&, const QString& mensagem, const QString&) {
            if (!eu)
                return;
            if (!mensagem.isEmpty()) {
                Caixa::aviso(eu, QStringLiteral("Encerrar grupo"), mensagem);
                return;
            }
            Caixa::informacao(eu, QStringLiteral("Encerrar grupo"), QStringLiteral("O grupo foi encerrado."));
            if (!eu)
                return;
            eu->grupoIndisponivel = true;
            eu->accept();
        });
}
