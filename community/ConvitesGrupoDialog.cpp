/*
 * Lists the pending group invitations and sends the user's answers. carregar fetches them and
 * mostrarConvites rebuilds the table, storing the invitation and group ids in the first cell of
 * each row. responder reads those ids back from the selected row, posts the answer, announces a
 * success and then loads the list again, so the table follows the server instead of being edited
 * in place. Callbacks hold the window through a QPointer because it may close before a reply
 * comes.
 */
#include "community/ConvitesGrupoDialog.h"

#include "community/ForumApi.h"
#include "community/GruposForum.h"
#include "shell/DialogoNaTela.h"
#include "ui/Caixa.h"
#include "ui/ColunasTabela.h"
#include "ui/RotuloNome.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const QString kTitulo = QStringLiteral("Convites de grupo");

// A missing key or a value that is not a string gives an empty text, so an incomplete record still
// makes a row.
QString texto(const QJsonObject& o, const char* chave)
{
    return o.value(QLatin1String(chave)).toString();
}

} // namespace

// The network manager is a child of the window and is destroyed with it. The first fetch starts at
// the end, once the table and the label it fills are set up.
ConvitesGrupoDialog::ConvitesGrupoDialog(QWidget* parent)
    : QDialog(parent)
    , rede(new QNetworkAccessManager(this))
    , tabela(new QTableWidget(0, 4, this))
    , rotuloVazio(new QLabel(QStringLiteral("Nenhum convite pendente."), this))
{
    setWindowTitle(kTitulo);
    DialogoNaTela::dimensionar(this, QSize(700, 380));
    auto* layout = new QVBoxLayout(this);
    auto* explicacao
        = new QLabel(QStringLiteral("Convites para participar de grupos de discussão. Só os membros "
                                    "veem o que é conversado no grupo."),
            this);
    explicacao->setWordWrap(true);
    layout->addWidget(explicacao);

    tabela->setHorizontalHeaderLabels({ QStringLiteral("Grupo"), QStringLiteral("Convidado por"),
        QStringLiteral("Membros"), QStringLiteral("Data") });
    tabela->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabela->setSelectionBehavior(QAbstractItemView::SelectRows);
    tabela->setSelectionMode(QAbstractItemView::SingleSelection);
    tabela->verticalHeader()->hide();
    tabela->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    // The group name takes the width left over; the other three columns start from the size of
    // their contents.
    for (int c = 1; c < 4; ++c)
        tabela->horizontalHeader()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    ColunasTabela::lembrarLarguras(tabela);
    ColunasTabela::ajustar(tabela, { 0, 1 });
    layout->addWidget(tabela, 1);
    // Hidden until a reply arrives, so the window does not claim there are no invitations while it
    // is still asking.
    rotuloVazio->hide();
    layout->addWidget(rotuloVazio);

    auto* botoes = new QHBoxLayout;
    auto* aceitar = new QPushButton(QStringLiteral("Aceitar"), this);
    auto* recusar = new QPushButton(QStringLiteral("Recusar"), this);
    auto* fechar = new QPushButton(QStringLiteral("Fechar"), this);
    botoes->addWidget(aceitar);
    botoes->addWidget(recusar);
    botoes->addStretch();
    botoes->addWidget(fechar);
    layout->addLayout(botoes);
    connect(aceitar, &QPushButton::clicked, this, [this] { responder(true); });
    connect(recusar, &QPushButton::clicked, this, [this] { responder(false); });
    connect(fechar, &QPushButton::clicked, this, &QDialog::accept);
    // Enter closes the window: an answer is always a deliberate click.
    fechar->setDefault(true);
    tabela->setFocus();
    carregar();
}

void ConvitesGrupoDialog::carregar()
{
    QPointer<ConvitesGrupoDialog> eu(this);
    ForumApi::chamar(rede, "GET", QStringLiteral("/v1/forum/grupos/convites"), nullptr,
        [eu](int, const QJsonObject& resposta, const QString& mensagem, const QString&) {
            if (!eu)
                return;
            // Success is told by an empty message, not by the status, which is ignored. After a
            // failure the table keeps the rows it had.
            if (!mensagem.isEmpty()) {
                Caixa::aviso(eu, kTitulo, mensagem);
                return;
            }
            eu->mostrarConvites(resposta);
        });
}

void ConvitesGrupoDialog::mostrarConvites(const QJsonObject& resposta)
{
    const QJsonArray convites = resposta.value(QStringLiteral("convites")).toArray();
    // clearContents deletes the old cells but keeps the headers. Every row is then written anew,
    // so no old id can remain behind a new name.
    tabela->clearContents();
    tabela->setRowCount(int(convites.size()));
    for (int i = 0; i < convites.size(); ++i) {
        const QJsonObject c = convites.at(i).toObject();
        const QJsonObject grupo = c.value(QStringLiteral("grupo")).toObject();
        const QJsonObject quem = c.value(QStringLiteral("convidado_por")).toObject();
        // Names and descriptions from the server are cut as they come in,
        // whatever their length; the column elides what it cannot show.
        auto* nome = new QTableWidgetItem(RotuloNome::cortar(texto(grupo, "nome")));
        // These two roles are the only link from a row to the server: UserRole holds the
        // invitation id and UserRole + 1 the group id. responder reads the same roles from column
        // 0, so both places must change together.
        nome->setData(Qt::UserRole, texto(c, "id"));
        nome->setData(Qt::UserRole + 1, texto(grupo, "id"));
        // A tooltip is read as rich text when it looks like markup: escaped, it shows as typed.
        nome->setToolTip(RotuloNome::cortar(texto(grupo, "descricao")).toHtmlEscaped());
        tabela->setItem(i, 0, nome);
        // Both values go into a single arg call, which fills the markers in one pass. With chained
        // calls, a name containing "%2" would receive the CRP in the wrong place.
        tabela->setItem(i, 1,
            new QTableWidgetItem(
                QStringLiteral("%1 (CRP %2)")
                    .arg(RotuloNome::cortar(texto(quem, "nome")), RotuloNome::cortar(texto(quem, "crp")))));
        // A missing or non-numeric member count shows as 0.
        tabela->setItem(i, 2,
            new QTableWidgetItem(QString::number(grupo.value(QStringLiteral("membros_ativos")).toInteger())));
        tabela->setItem(
            i, 3, new QTableWidgetItem(GruposForum::textoData(c.value(QStringLiteral("convidado_em")))));
    }
    rotuloVazio->setVisible(convites.isEmpty());
    // Selecting the first row lets the buttons work at once. After an answer the reload also
    // brings the selection back to the top.
    if (!convites.isEmpty())
        tabela->selectRow(0);
}

// The answer goes out without a further question. The row is not removed here; it disappears when
// the reload no longer lists it.
void ConvitesGrupoDialog::responder(bool aceitar)
{
    const int linha = tabela->currentRow();
    // The row is tested first because currentRow() is -1 when nothing is selected; a row without a
    // cell in column 0 is treated the same way.
    const QTableWidgetItem* celula = linha < 0 ? nullptr : tabela->item(linha, 0);
    if (!celula) {
        Caixa::informacao(this, kTitulo, QStringLiteral("Selecione um convite na lista."));
        return;
    }
    // Copied before the request, because a reload deletes the cells and `celula` may no longer
    // exist when the reply comes.
    const QString conviteId = celula->data(Qt::UserRole).toString();
    const QString grupoId = celula->data(Qt::UserRole + 1).toString();
    const QString nome = celula->text();
    QPointer<ConvitesGrupoDialog> eu(this);
    ForumApi::chamar(rede, "POST",
        ForumApi::caminhoComId(QStringLiteral("/v1/forum/grupos/convites/"), conviteId,
            aceitar ? QStringLiteral("/aceitar") : QStringLiteral("/recusar")),
        nullptr,
        [eu, aceitar, grupoId, nome](int, const QJsonObject&, const QString& mensagem, const QString&) {
            if (!eu)
                return;
            if (!mensagem.isEmpty()) {
                Caixa::aviso(eu, kTitulo, mensagem);
            } else {
                // Accepting passes the group id to the listeners; refusing passes an empty string,
                // as no group was joined.
                Q_EMIT GruposForum::Notificador::instancia()->convitesMudaram(aceitar ? grupoId : QString());
                // Directly connected listeners run inside the emit and may cause this window to be
                // destroyed, so the pointer is tested again before use.
                if (eu && aceitar) {
                    // A later acceptance overwrites the id, while a refusal leaves the earlier one
                    // in place.
                    eu->grupoAceito = grupoId;
                    Caixa::informacao(eu, kTitulo,
                        QStringLiteral(
                            "Pronto! Agora você faz parte do grupo \"%1\". Ele aparece na lista de "
                            "áreas das Discussões.")
                            .arg(nome));
                }
            }
            // Reloads after a failure too, so an invitation that is no longer pending leaves the
            // list. The pointer is tested once more because the message boxes come before this
            // step.
            if (eu)
                eu->carregar();
        });
}
