/*
 * Fetches the staff notices once on construction and shows them as a list beside a reading pane.
 * The reply fills `avisos`, and list row i stands for element i of that array, which is how
 * mostrar finds a notice from a row number. Selecting a row runs mostrar, which fills the pane
 * and, for an unread notice, sends the read mark; its answer updates the array and the row's
 * weight. Replies may come after the window is gone, so the callbacks hold it through a QPointer.
 */
#include "community/AvisosEquipeDialog.h"

#include "app/Relogio.h"
#include "community/AvisosEquipe.h"
#include "server/ApiHttp.h"
#include "shell/DialogoNaTela.h"

#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

// A null, missing or empty `lido_em` counts as unread; the time itself is not looked at.
bool lido(const QJsonObject& aviso)
{
    const QJsonValue v = aviso.value(QStringLiteral("lido_em"));
    return v.isString() && !v.toString().isEmpty();
}

// font() returns a copy, so the changed font has to be set back on the item. Size and family stay
// as they were.
void definirNegrito(QListWidgetItem* item, bool negrito)
{
    QFont fonte = item->font();
    fonte.setBold(negrito);
    item->setFont(fonte);
}

} // namespace

AvisosEquipeDialog::AvisosEquipeDialog(QNetworkAccessManager* rede, QWidget* parent)
    : QDialog(parent)
    , rede(rede)
{
    setWindowTitle(QStringLiteral("Avisos da equipe"));
    DialogoNaTela::dimensionar(this, QSize(860, 520));
    auto* layout = new QVBoxLayout(this);
    auto* cabecalho = new QLabel(QStringLiteral("Avisos da equipe"), this);
    cabecalho->setTextFormat(Qt::PlainText);
    cabecalho->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    cabecalho->setStyleSheet(QStringLiteral(
        "font-size: 18px; font-weight: bold; color: palette(window-text); margin-bottom: 14px;"));
    cabecalho->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    layout->addWidget(cabecalho);
    auto* explicacao
        = new QLabel(QStringLiteral("Os avisos que a equipe do Orvela mandou para o seu consultório. Ao "
                                    "abrir um aviso, ele fica lido em todos os seus computadores."),
            this);
    explicacao->setWordWrap(true);
    layout->addWidget(explicacao);

    auto* divisor = new QSplitter(Qt::Horizontal, this);
    lista = new QListWidget(divisor);
    lista->setMinimumWidth(260);
    auto* painel = new QWidget(divisor);
    auto* direita = new QVBoxLayout(painel);
    direita->setContentsMargins(8, 0, 0, 0);
    rotuloTitulo = new QLabel(painel);
    // The title comes from the server, so markup in it is shown as typed.
    rotuloTitulo->setTextFormat(Qt::PlainText);
    rotuloTitulo->setWordWrap(true);
    QFont fonte = rotuloTitulo->font();
    fonte.setBold(true);
    fonte.setPointSize(fonte.pointSize() + 1);
    rotuloTitulo->setFont(fonte);
    caixaTexto = new QPlainTextEdit(painel);
    caixaTexto->setReadOnly(true);
    direita->addWidget(rotuloTitulo);
    direita->addWidget(caixaTexto, 1);
    // Extra width is shared one part to the list and two to the reading pane.
    divisor->setStretchFactor(0, 1);
    divisor->setStretchFactor(1, 2);
    layout->addWidget(divisor, 1);

    rotuloSituacao = new QLabel(this);
    rotuloSituacao->setWordWrap(true);
    layout->addWidget(rotuloSituacao);
    auto* rodape = new QHBoxLayout;
    auto* fechar = new QPushButton(QStringLiteral("Fechar"), this);
    connect(fechar, &QPushButton::clicked, this, &QDialog::accept);
    rodape->addStretch();
    rodape->addWidget(fechar);
    layout->addLayout(rodape);

    // Connected before carregar, because the reply selects the first row and relies on this signal
    // to show it.
    connect(lista, &QListWidget::currentRowChanged, this, [this](int linha) { mostrar(linha); });
    lista->setFocus();
    carregar();
}

void AvisosEquipeDialog::carregar()
{
    rotuloSituacao->setText(QStringLiteral("Buscando os avisos..."));
    QPointer<AvisosEquipeDialog> eu(this);
    ApiHttp::requisitar(rede, "GET", QStringLiteral("/v1/avisos-equipe"), nullptr,
        [eu](int status, const QJsonObject& corpo, const QString& erroRede) {
            if (!eu)
                return;
            // Status 0 means no complete HTTP answer. It is handled before the general failure so
            // that the user does not read "código 0"; respostaIncompleta decides between the
            // network layer's own message and the offline text.
            if (status == 0) {
                eu->rotuloSituacao->setText(ApiHttp::respostaIncompleta(status, corpo)
                        ? erroRede
                        : QStringLiteral("Sem conexão com o servidor. Tente de novo em instantes."));
                return;
            }
            if (status != 200) {
                // A message about missing access takes precedence over the generic one with the
                // code.
                const QString semAcesso = ApiHttp::textoSemAcesso(status, corpo);
                eu->rotuloSituacao->setText(semAcesso.isEmpty()
                        ? QStringLiteral("Não foi possível buscar os avisos (código %1).").arg(status)
                        : semAcesso);
                return;
            }
            // Replaced before the rows are built, so the array and the list come from the same
            // reply in the same order. Sorting or filtering the list alone would make mostrar open
            // the wrong notice.
            eu->avisos = corpo.value(QStringLiteral("avisos")).toArray();
            {
                // Rows are added quietly; the first is shown once the list is whole.
                const QSignalBlocker bloqueio(eu->lista);
                eu->lista->clear();
            }
            // With the list's signals blocked, clearing it does not reach mostrar, so the reading
            // pane is emptied here explicitly.
            eu->mostrar(-1);
            for (const QJsonValue& v : std::as_const(eu->avisos)) {
                const QJsonObject a = v.toObject();
                const bool vencido = a.value(QStringLiteral("vencido")).toBool();
                // Each row has two lines: the title, with a warning sign when important, then the
                // publication date, followed by " · vencido" when expired.
                auto* item = new QListWidgetItem(
                    (a.value(QStringLiteral("importante")).toBool() ? QStringLiteral("⚠️ ") : QString())
                    + a.value(QStringLiteral("titulo")).toString() + QLatin1Char('\n')
                    + AvisosEquipe::textoDataAviso(a.value(QStringLiteral("publicado_em")).toString())
                    + (vencido ? QStringLiteral(" · vencido") : QString()));
                // Bold marks what still deserves reading: an expired notice stays in normal weight
                // and grey even if it was never opened.
                definirNegrito(item, !lido(a) && !vencido);
                if (vencido)
                    item->setForeground(QColor(QStringLiteral("#888888")));
                // Only the list widget's own signals are silenced; its model still tells the view
                // about the new row. addItem takes ownership of the item.
                const QSignalBlocker bloqueio(eu->lista);
                eu->lista->addItem(item);
            }
            // The server's count is used rather than one made from the rows; when the field is
            // missing it reads as 0.
            const qint64 naoLidos = corpo.value(QStringLiteral("nao_lidos")).toInteger(0);
            if (eu->avisos.isEmpty())
                eu->rotuloSituacao->setText(QStringLiteral("Nenhum aviso da equipe até agora."));
            else if (naoLidos < 1)
                eu->rotuloSituacao->setText(QStringLiteral("Todos os avisos já foram lidos."));
            else
                eu->rotuloSituacao->setText(
                    QStringLiteral("%1 aviso(s) não lido(s), em negrito.").arg(naoLidos));
            // The blockers are out of scope here, so this emits currentRowChanged and runs
            // mostrar(0). Opening the window therefore marks the first notice read if it was
            // unread.
            if (!eu->avisos.isEmpty())
                eu->lista->setCurrentRow(0);
        });
}

// Fills the pane first and sends the mark afterwards, so the text is readable without waiting for
// the server.
void AvisosEquipeDialog::mostrar(int linha)
{
    // Row -1 is what the list reports when nothing is selected and what carregar passes to empty
    // the pane.
    if (linha < 0 || linha >= avisos.size()) {
        rotuloTitulo->clear();
        caixaTexto->clear();
        return;
    }
    const QJsonObject a = avisos.at(linha).toObject();
    rotuloTitulo->setText(a.value(QStringLiteral("titulo")).toString());
    QString texto = a.value(QStringLiteral("texto")).toString() + QStringLiteral("\n\n— Publicado em ")
        + AvisosEquipe::textoDataAviso(a.value(QStringLiteral("publicado_em")).toString());
    // The validity is optional. When present, the expired flag from the server picks the wording;
    // the date is not compared with the local clock.
    const QString validade = a.value(QStringLiteral("valido_ate")).toString();
    if (!validade.isEmpty())
        texto += (a.value(QStringLiteral("vencido")).toBool() ? QStringLiteral(" · venceu em ")
                                                              : QStringLiteral(" · válido até "))
            + AvisosEquipe::textoDataAviso(validade);
    caixaTexto->setPlainText(texto);
    // A notice already read ends here, so going back to it sends no second request.
    if (lido(a))
        return;
    QPointer<AvisosEquipeDialog> eu(this);
    AvisosEquipe::marcarLido(
        rede, AvisosEquipe::textoId(a.value(QStringLiteral("id"))), [eu, linha](bool ok) {
            // On failure the notice stays unread and bold, and selecting it again retries. The row
            // is checked again because the array is looked up only when the answer arrives.
            if (!ok || !eu || linha >= eu->avisos.size())
                return;
            // at() gives a copy, so the changed object must be put back in the array.
            QJsonObject marcado = eu->avisos.at(linha).toObject();
            // The local time only needs to make lido() true for this window; it is not displayed,
            // and the next window takes the value from the server.
            marcado.insert(QStringLiteral("lido_em"), Relogio::agora().toUTC().toString(Qt::ISODateWithMs));
            eu->avisos.replace(linha, marcado);
            if (QListWidgetItem* item = eu->lista->item(linha))
                definirNegrito(item, false);
        });
}
