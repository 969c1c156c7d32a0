/*
 * Lets the user attach files to a message: each chosen file is uploaded at once and, when the
 * server accepts it, appears as a chip that can be taken off again. The accepted records and the
 * count of uploads still running together decide how many more files fit. Replies arrive later, so
 * each upload remembers the generation it began in; limpar starts a new generation, and late
 * replies from an older one no longer touch the editor. Changes to the list or the count end in
 * atualizar, which refreshes the strip and tells the owner.
 */
#include "community/AnexosEditor.h"

#include "community/ForumApi.h"
#include "ui/Caixa.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace {

// The limit is also written out as 5 in the tooltip and in both messages of anexar, which must
// follow any change here.
constexpr int kMaxAnexos = 5;
const QString kCaminhoAnexos = QStringLiteral("/v1/forum/anexos");

} // namespace

AnexosEditor::AnexosEditor(QNetworkAccessManager* rede_, QWidget* parent)
    : QWidget(parent)
    , rede(rede_)
    , botaoAnexar(new QPushButton(QStringLiteral("📎 Anexar"), this))
    , rotuloSituacao(new QLabel(this))
    , layoutChips(new QVBoxLayout)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto* linha = new QHBoxLayout;
    botaoAnexar->setToolTip(QStringLiteral("PDF ou imagens (JPG, PNG), até 10 MB cada e até 5 por mensagem"));
    connect(botaoAnexar, &QPushButton::clicked, this, &AnexosEditor::anexar);
    rotuloSituacao->setStyleSheet(QStringLiteral("color: palette(mid);"));
    rotuloSituacao->setTextFormat(Qt::PlainText);
    linha->addWidget(botaoAnexar);
    linha->addWidget(rotuloSituacao, 1);
    layout->addLayout(linha);
    layoutChips->setSpacing(1);
    layout->addLayout(layoutChips);
}

void AnexosEditor::anexar()
{
    // Running uploads take up places too: with two chips and one upload under way, two places are
    // left. Otherwise a second selection could pass the limit before the first had finished.
    const int livres = kMaxAnexos - int(m_anexos.size()) - m_enviando;
    if (livres <= 0) {
        Caixa::informacao(
            this, QStringLiteral("Anexar"), QStringLiteral("Cada mensagem pode ter no máximo 5 anexos."));
        return;
    }
    QMessageBox aviso(QMessageBox::Information, QStringLiteral("Anexar arquivos"),
        QStringLiteral("📎 <b>Anexos:</b> somente <b>PDF</b> e <b>imagens</b> (JPG ou PNG), até <b>10 MB</b> "
                       "cada e até <b>5 por mensagem</b>.<br><br>Confira se o arquivo <b>não tem nenhum dado "
                       "que identifique pacientes</b>: nome, documentos, laudos, prontuários ou fotos. Nas "
                       "imagens, o sistema remove automaticamente as informações escondidas (como o local da "
                       "foto); nos PDFs, confira antes de enviar."),
        QMessageBox::NoButton, this);
    aviso.setTextFormat(Qt::RichText);
    QPushButton* escolher = aviso.addButton(QStringLiteral("Escolher arquivos"), QMessageBox::AcceptRole);
    // Closing the box or pressing Esc then counts as Cancelar, so no file is chosen without an
    // explicit yes.
    aviso.setEscapeButton(aviso.addButton(QStringLiteral("Cancelar"), QMessageBox::RejectRole));
    aviso.setDefaultButton(escolher);
    if (Caixa::executar(aviso) != escolher)
        return;

    QStringList arquivos = Caixa::arquivosParaAbrir(this, QStringLiteral("Anexar arquivos"),
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
        QStringLiteral("PDF e imagens (*.pdf *.jpg *.jpeg *.png)"));
    if (arquivos.isEmpty())
        return;
    if (arquivos.size() > livres) {
        Caixa::informacao(this, QStringLiteral("Anexar"),
            QStringLiteral("Só cabem mais %1 anexo(s) nesta mensagem. Os primeiros serão anexados.")
                .arg(livres));
        arquivos = arquivos.mid(0, livres);
    }
    for (const QString& caminho : std::as_const(arquivos)) {
        // Counted before the request starts, so the reply always has its own unit to take off.
        ++m_enviando;
        atualizar();
        QPointer<AnexosEditor> eu(this);
        const QString nome = QFileInfo(caminho).fileName();
        const int geracao = m_geracao;
        ForumApi::enviarAnexo(
            rede, caminho,
            [eu, nome, geracao](bool ok, const QJsonObject& anexo, const QString& erro) {
                if (!eu)
                    return;
                // limpar has already set the count to zero, so a late reply must not lower it:
                // that would make it negative or cancel out an upload of the new generation. If
                // the old generation was discarded, a file that still got through is deleted from
                // the server here, because no chip exists for it.
                if (geracao != eu->m_geracao) {
                    if (ok && eu->m_geracoesApagadas.contains(geracao))
                        apagarNoServidor(eu->rede, anexo.value(QStringLiteral("id")).toString());
                    return;
                }
                --eu->m_enviando;
                if (ok)
                    eu->adicionarChip(anexo);
                else
                    Caixa::aviso(eu, QStringLiteral("Anexar"), nome + QStringLiteral(":\n") + erro);
                eu->atualizar();
            },
            kCaminhoAnexos);
    }
}

// Holds only finished uploads, in the order their replies came, which may differ from the order of
// selection.
QStringList AnexosEditor::ids() const
{
    QStringList r;
    for (const auto& anexo : m_anexos)
        r << anexo.anexo.value(QStringLiteral("id")).toString();
    return r;
}

QJsonArray AnexosEditor::registros() const
{
    QJsonArray r;
    for (const auto& anexo : m_anexos)
        r.append(anexo.anexo);
    return r;
}

// With apagar the files are deleted from the server as well; without it only the editor is emptied
// and the uploaded files stay there.
void AnexosEditor::limpar(bool apagar)
{
    for (const auto& anexo : std::as_const(m_anexos)) {
        if (apagar)
            apagarNoServidor(rede, anexo.anexo.value(QStringLiteral("id")).toString());
        anexo.widget->deleteLater();
    }
    m_anexos.clear();
    // Has to record the number before it is raised, or the next generation's uploads would be the
    // ones marked as discarded.
    if (apagar)
        m_geracoesApagadas.insert(m_geracao);
    ++m_geracao;
    m_enviando = 0;
    atualizar();
}

void AnexosEditor::atualizar()
{
    rotuloSituacao->setText(
        m_enviando > 0 ? QStringLiteral("Enviando %1 anexo(s)...").arg(m_enviando) : QString());
    // A disabled strip disables the button with it, whatever the count.
    botaoAnexar->setEnabled(m_anexos.size() + m_enviando <= kMaxAnexos - 1);
    if (aoMudar)
        aoMudar();
}

void AnexosEditor::adicionarChip(const QJsonObject& anexo)
{
    const QString id = anexo.value(QStringLiteral("id")).toString();
    auto* chip = new QWidget(this);
    auto* linha = new QHBoxLayout(chip);
    linha->setContentsMargins(0, 0, 0, 0);
    auto* rotulo = new QLabel(
        QStringLiteral("📎 %1  ·  %2")
            .arg(anexo.value(QStringLiteral("nome")).toString(),
                ForumApi::textoTamanho(qint64(anexo.value(QStringLiteral("tamanho")).toDouble()))),
        chip);
    // The file name comes from outside, so it is shown literally even if it looks like markup.
    rotulo->setTextFormat(Qt::PlainText);
    auto* retirarBotao = new QPushButton(QStringLiteral("✕"), chip);
    retirarBotao->setFlat(true);
    retirarBotao->setFixedWidth(28);
    retirarBotao->setToolTip(QStringLiteral("Retirar este anexo"));
    linha->addWidget(rotulo, 1);
    linha->addWidget(retirarBotao);
    layoutChips->addWidget(chip);
    m_anexos.append(Chip { anexo, chip });
    // Captures the id rather than the position, since positions shift when an earlier chip is
    // removed.
    connect(retirarBotao, &QPushButton::clicked, this, [this, id] { retirar(id); });
}

void AnexosEditor::retirar(const QString& id)
{
    apagarNoServidor(rede, id);
    for (int i = 0; i < m_anexos.size(); ++i) {
        if (m_anexos[i].anexo.value(QStringLiteral("id")).toString() == id) {
            // The click comes from a button inside this very chip, so the widget may only be
            // destroyed after the signal has returned.
            m_anexos[i].widget->deleteLater();
            m_anexos.removeAt(i);
            break;
        }
    }
    atualizar();
}

// Receives the network manager as an argument because the upload reply calls it without capturing
// the editor itself. The outcome is not reported back, so the chip disappears whether or not the
// deletion succeeds.
void AnexosEditor::apagarNoServidor(QNetworkAccessManager* rede, const QString& id)
{
    ForumApi::chamar(
        rede, "DELETE", ForumApi::caminhoComId(kCaminhoAnexos + QLatin1Char('/'), id), nullptr, {});
}
