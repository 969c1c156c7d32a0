/*
 * Turns a news reply into what the user sees of the staff notices, and sends the read marks back.
 * processarNovidades picks the staff entries out of the reply, sets the button, and hands
 * important ones with an unknown key to abrirAviso. Closing that pop-up goes through marcarLido,
 * whose result decides whether the key stays blocked. Two process-wide key sets link these steps:
 * a key is put in the open set before its dialog is shown and moves to the seen set on closing, so
 * repeated replies do not stack the same pop-up.
 */
#include "community/AvisosEquipe.h"

#include "community/ForumApi.h"
#include "server/ApiHttp.h"
#include "shell/DialogoNaTela.h"

#include <QDateTime>
#include <QDialog>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QToolButton>
#include <QVBoxLayout>

namespace AvisosEquipe {

namespace {

// Keys whose pop-up is open now, and keys closed in this run whose read mark
// has not failed. Never stored: a restart pops a listed notice up again.
QSet<QString>& avisosAbertos()
{
    // A function-local static is built on first use and shared by callers for the rest of the run,
    // so two windows handling replies see the same keys.
    static QSet<QString> s;
    return s;
}
QSet<QString>& avisosVistos()
{
    static QSet<QString> s;
    return s;
}

// Expects a key that is not empty and in neither set; processarNovidades checks this before
// calling. It returns while the dialog is still open, and the rest happens in the finished
// handler.
void abrirAviso(QWidget* janela, QNetworkAccessManager* rede, const QJsonObject& n)
{
    const QString chave = n.value(QStringLiteral("chave")).toString();
    const QString avisoId
        = textoId(n.value(QStringLiteral("ref")).toObject().value(QStringLiteral("aviso_id")));
    auto* dialogo = new QDialog(janela);
    DialogoNaTela::manterNaTela(dialogo);
    // Nobody keeps a pointer to the dialog: it deletes itself once closed, which is why the
    // handler below captures values only.
    dialogo->setAttribute(Qt::WA_DeleteOnClose);
    dialogo->setObjectName(QStringLiteral("avisoEquipe"));
    dialogo->setWindowTitle(QStringLiteral("Aviso da equipe do Orvela"));
    dialogo->setMinimumWidth(460);
    auto* layout = new QVBoxLayout(dialogo);
    auto* titulo = new QLabel(n.value(QStringLiteral("titulo")).toString(), dialogo);
    titulo->setObjectName(QStringLiteral("titulo"));
    titulo->setTextFormat(Qt::PlainText);
    titulo->setWordWrap(true);
    QFont fonte = titulo->font();
    fonte.setBold(true);
    fonte.setPointSize(fonte.pointSize() + 2);
    titulo->setFont(fonte);
    auto* texto = new QLabel(n.value(QStringLiteral("texto")).toString(), dialogo);
    texto->setObjectName(QStringLiteral("texto"));
    texto->setTextFormat(Qt::PlainText);
    texto->setWordWrap(true);
    texto->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* linha = new QHBoxLayout;
    auto* entendi = new QPushButton(QStringLiteral("Entendi"), dialogo);
    entendi->setDefault(true);
    QObject::connect(entendi, &QPushButton::clicked, dialogo, &QDialog::accept);
    linha->addStretch();
    linha->addWidget(entendi);
    layout->addWidget(titulo);
    layout->addSpacing(8);
    layout->addWidget(texto);
    layout->addSpacing(8);
    layout->addLayout(linha);

    // Registered before show(), so a reply handled while the dialog is up finds the key and skips
    // it.
    avisosAbertos().insert(chave);
    // The dialog can stay open for long, so the manager is held weakly; if it is gone by then,
    // marcarLido receives null and reports false.
    QPointer<QNetworkAccessManager> redeViva(rede);
    // finished comes from the button, Escape and the close box alike, so each of these ways of
    // closing counts as reading the notice.
    QObject::connect(dialogo, &QDialog::finished, [chave, avisoId, redeViva] {
        avisosAbertos().remove(chave);
        // This insert must come before marcarLido, which may call back at once with false. In the
        // opposite order the removal would run first and the key would stay seen despite the
        // failed mark.
        avisosVistos().insert(chave);
        marcarLido(redeViva.data(), avisoId, [chave](bool ok) {
            if (!ok)
                avisosVistos().remove(chave);
        });
    });
    dialogo->setWindowModality(Qt::WindowModal);
    dialogo->show();
}

} // namespace

QString textoId(const QJsonValue& valor)
{
    // JSON numbers arrive as doubles: 42 gives "42", without a decimal point. Other non-string
    // values fall through to an empty text, with which marcarLido sends nothing.
    if (valor.isDouble())
        return QString::number(valor.toInteger());
    return valor.toString();
}

QString textoDataAviso(const QString& iso)
{
    // A time with a UTC offset is converted to the local zone: 17:30 UTC reads 14h30 at UTC-3. The
    // h is quoted in the pattern because a bare h means the hour.
    const QDateTime momento = QDateTime::fromString(iso, Qt::ISODateWithMs);
    return momento.isValid() ? momento.toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH'h'mm"))
                             : QString();
}

void marcarLido(QNetworkAccessManager* rede, const QString& id, std::function<void(bool)> retorno)
{
    const QString caminho
        = ForumApi::caminhoComId(QStringLiteral("/v1/avisos-equipe/"), id, QStringLiteral("/lido"));
    if (!rede || caminho.isEmpty()) {
        if (retorno)
            retorno(false);
        return;
    }
    ApiHttp::requisitar(
        rede, "POST", caminho, nullptr, [retorno](int status, const QJsonObject&, const QString&) {
            // 404: the notice is gone, so nothing is left to mark.
            if (retorno)
                retorno(status == 200 || status == 404);
        });
}

void processarNovidades(
    QWidget* janela, QNetworkAccessManager* rede, const QJsonObject& novidades, QToolButton* botao)
{
    // A missing or non-numeric count becomes 0, and so does a negative one.
    const qint64 naoLidos = std::max<qint64>(0,
        novidades.value(QStringLiteral("avisos_equipe"))
            .toObject()
            .value(QStringLiteral("nao_lidos"))
            .toInteger(0));
    QList<QJsonObject> equipe;
    for (const QJsonValue& v : novidades.value(QStringLiteral("notificacoes")).toArray()) {
        const QJsonObject n = v.toObject();
        if (n.value(QStringLiteral("tipo")).toString() == QLatin1String("aviso_da_equipe"))
            equipe << n;
    }

    if (botao) {
        // The count and the list may disagree, so the larger wins: a count of 7 with 3 entries
        // listed shows 7, and a missing count with 2 entries shows 2.
        const qint64 n = std::max<qint64>(naoLidos, equipe.size());
        botao->setVisible(n > 0);
        if (n > 0) {
            botao->setText(n == 1 ? QStringLiteral("📢") : QStringLiteral("📢 %1").arg(n));
            QString dica = QStringLiteral("<b>%1 aviso%2 da equipe do Orvela</b>")
                               .arg(n)
                               .arg(n == 1 ? QString() : QStringLiteral("s"));
            // Titles are escaped because the tooltip is rich text. With 6 entries the first 5 are
            // listed and a last line of dots stands for the rest.
            for (int i = 0; i < equipe.size() && i < 5; ++i)
                dica += QStringLiteral("<br>• ")
                    + (equipe[i].value(QStringLiteral("importante")).toBool() ? QStringLiteral("⚠️ ")
                                                                              : QString())
                    + equipe[i].value(QStringLiteral("titulo")).toString().toHtmlEscaped();
            if (equipe.size() > 5)
                dica += QStringLiteral("<br>• ...");
            botao->setToolTip(dica + QStringLiteral("<br><br><i>Clique para ler.</i>"));
        }
    }

    if (!janela)
        return;
    // Entries without a key are skipped because they could not be tracked as open or seen. A key
    // repeated within one reply opens once, since abrirAviso registers it before the loop moves
    // on.
    for (const QJsonObject& n : equipe) {
        const QString chave = n.value(QStringLiteral("chave")).toString();
        if (!n.value(QStringLiteral("importante")).toBool() || chave.isEmpty()
            || avisosAbertos().contains(chave) || avisosVistos().contains(chave))
            continue;
        abrirAviso(janela, rede, n);
    }
}

} // namespace AvisosEquipe
