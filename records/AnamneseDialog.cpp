/*
 * Edits one patient's intake form, with fields generated from the question list of the chosen
 * type. The dialog opens disabled; after its first show, preparar unlocks the record, loads or
 * agrees to replace the stored form, and only then sets m_pronto and takes the snapshot in
 * m_retrato. reject compares the fields with that snapshot to decide whether to ask, while salvar
 * encrypts the answers and writes the patient's single row. If the record locks, the fields are
 * emptied and the dialog closes without a question.
 */
#include "records/AnamneseDialog.h"

#include "app/Relogio.h"
#include "db/EspacoEmDisco.h"
#include "records/CryptoProntuario.h"
#include "records/SenhaProntuarioDialog.h"
#include "server/Sessao.h"
#include "shell/DialogoNaTela.h"
#include "ui/Caixa.h"
#include "ui/PerguntaDescartar.h"

#include <QComboBox>
#include <QDateTime>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>
#include <QVBoxLayout>

using AnamneseQuestoes::Resposta;

namespace {

const QString kTitulo = QStringLiteral("Anamnese");

// The title of a stored type among the current profession's forms.
QString tituloDoTipo(const QString& chave)
{
    for (const Profissoes::TipoAnamnese& t : Profissoes::atual().anamneses) {
        if (t.chave == chave)
            return t.titulo;
    }
    return chave;
}

// Reads the format salvar writes, so the two must change together. A text that doesn't parse, an
// empty one included, is returned as stored.
QString quandoTexto(const QString& quando)
{
    const QDateTime d = QDateTime::fromString(quando, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy 'às' HH:mm")) : quando;
}

} // namespace

AnamneseDialog::AnamneseDialog(
    int idPaciente, const QString& nomePaciente, const Profissoes::TipoAnamnese& tipo, QWidget* parent)
    : QDialog(parent)
    , m_idPaciente(idPaciente)
    , m_tipo(tipo)
    , m_questoes(AnamneseQuestoes::doTipo(tipo.chave))
{
    setWindowTitle(QStringLiteral("Anamnese (") + tipo.titulo + QStringLiteral(") - ") + nomePaciente);
    DialogoNaTela::dimensionar(this, QSize(820, 680));

    auto* folha = new QWidget;
    auto* colunas = new QVBoxLayout(folha);
    QFormLayout* form = nullptr;
    QString secao;
    for (const AnamneseQuestoes::Questao& q : std::as_const(m_questoes)) {
        // A new box starts whenever the section differs from the previous question's, so questions
        // of one section must be adjacent in the list; otherwise its title appears on two boxes.
        if (!form || q.secao != secao) {
            secao = q.secao;
            auto* grupo = new QGroupBox(secao, folha);
            form = new QFormLayout(grupo);
            colunas->addWidget(grupo);
        }
        QWidget* campo = nullptr;
        // Each kind of answer needs a case here, because campo is used right after the switch. A
        // new kind also needs a branch in mostrar and respostas.
        switch (q.resposta) {
        case Resposta::Linha:
            campo = new QLineEdit(folha);
            break;
        case Resposta::Texto: {
            auto* texto = new QPlainTextEdit(folha);
            // Tab moves on to the next field instead of being typed into the answer.
            texto->setTabChangesFocus(true);
            texto->setMinimumHeight(70);
            campo = texto;
            break;
        }
        case Resposta::Escolha: {
            auto* escolha = new QComboBox(folha);
            escolha->addItems(q.opcoes);
            campo = escolha;
            break;
        }
        }
        campo->setObjectName(q.chave);
        // mostrar and respostas find the widget by this key, so a key must be unique within a
        // form.
        m_campos.insert(q.chave, campo);
        form->addRow(q.pergunta + QLatin1Char(':'), campo);
    }
    colunas->addStretch();
    auto* rolagem = new QScrollArea(this);
    rolagem->setWidgetResizable(true);
    rolagem->setWidget(folha);

    m_situacao = new QLabel(this);
    auto* salvar = new QPushButton(QStringLiteral("Salvar"), this);
    auto* fechar = new QPushButton(QStringLiteral("Fechar"), this);
    auto* rodape = new QHBoxLayout;
    rodape->addWidget(m_situacao, 1);
    rodape->addWidget(salvar);
    rodape->addWidget(fechar);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(rolagem, 1);
    layout->addLayout(rodape);

    connect(salvar, &QPushButton::clicked, this, &AnamneseDialog::salvar);
    // reject is virtual, so this reaches the override below and asks about changed answers.
    connect(fechar, &QPushButton::clicked, this, &QDialog::reject);
    // On locking, the decrypted answers leave the screen at once. QDialog::reject is called by
    // name to skip the override's question, which could otherwise keep the dialog open; with
    // m_pronto false, salvar returns immediately.
    connect(&CryptoProntuario::instancia(), &CryptoProntuario::travado, this, [this] {
        limpar();
        m_pronto = false;
        QDialog::reject();
    });
    // Nothing can be typed or saved until preparar has finished.
    setEnabled(false);
}

// A dialog can be shown more than once, so m_preparado limits the preparation to the first time.
// The zero timer lets the show event finish before preparar opens any prompt over the dialog.
void AnamneseDialog::showEvent(QShowEvent* evento)
{
    QDialog::showEvent(evento);
    if (!m_preparado) {
        m_preparado = true;
        QTimer::singleShot(0, this, &AnamneseDialog::preparar);
    }
}

// Every early exit goes through reject while m_pronto is still false, so the empty fields don't
// count as changed answers.
void AnamneseDialog::preparar()
{
    if (!SenhaProntuarioDialog::garantirDesbloqueado(this)) {
        reject();
        return;
    }
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT tipo, conteudo, cifrado, data_preenchimento, data_atualizacao "
                             "FROM anamnese WHERE id_paciente = ?"));
    q.addBindValue(m_idPaciente);
    if (!q.exec()) {
        Caixa::critico(
            this, kTitulo, QStringLiteral("Não foi possível ler a anamnese:\n") + q.lastError().text());
        reject();
        return;
    }
    if (q.next()) {
        const QString tipo = q.value(0).toString();
        // Another type is stored: its answers are neither decrypted nor shown, and the fields stay
        // blank. The old row remains in the database until salvar succeeds, so closing now loses
        // nothing.
        if (tipo != m_tipo.chave) {
            if (!Caixa::perguntar(this, kTitulo,
                    QStringLiteral("Este paciente já tem a “%1”, preenchida em %2.\n\nPreencher a “%3” no "
                                   "lugar dela? Ao salvar, as respostas da “%1” serão apagadas.")
                        .arg(tituloDoTipo(tipo), quandoTexto(q.value(3).toString()), m_tipo.titulo))) {
                reject();
                return;
            }
            m_situacao->setText(QStringLiteral("Substituirá a “%1” ao salvar.").arg(tituloDoTipo(tipo)));
        } else {
            // Rows with cifrado other than 1 hold the JSON as it is; the others have it replaced
            // by the decrypted text.
            QByteArray json = q.value(1).toByteArray();
            QString erro;
            if (q.value(2).toInt() == 1
                && !CryptoProntuario::instancia().decifrar(q.value(1).toByteArray(), &json, &erro)) {
                // Nothing is shown, so nothing can be saved over answers that may still be recovered.
                Caixa::critico(this, kTitulo, erro);
                reject();
                return;
            }
            mostrar(QJsonDocument::fromJson(json).object());
            m_situacao->setText(
                QStringLiteral("Preenchida em %1; alterada em %2.")
                    .arg(quandoTexto(q.value(3).toString()), quandoTexto(q.value(4).toString())));
        }
    }
    m_pronto = true;
    setEnabled(true);
    // first() must not be called on an empty list.
    if (!m_questoes.isEmpty())
        m_campos.value(m_questoes.first().chave)->setFocus();
    // Taken after the stored answers were filled in, so loading them isn't seen as an edit.
    m_retrato = PerguntaDescartar::retrato(this);
}

void AnamneseDialog::reject()
{
    // Before the form is ready there is no snapshot to compare with, so it counts as unchanged.
    const bool alterado = m_pronto && PerguntaDescartar::retrato(this) != m_retrato;
    if (PerguntaDescartar::podeFechar(this, kTitulo, alterado))
        QDialog::reject();
}

// Fills every field from the object. A missing key gives an empty text, which is how limpar blanks
// the form; keys without a question are ignored.
void AnamneseDialog::mostrar(const QJsonObject& respostas)
{
    for (const AnamneseQuestoes::Questao& q : std::as_const(m_questoes)) {
        const QString valor = respostas.value(q.chave).toString();
        QWidget* campo = m_campos.value(q.chave);
        if (auto* linha = qobject_cast<QLineEdit*>(campo))
            linha->setText(valor);
        else if (auto* texto = qobject_cast<QPlainTextEdit*>(campo))
            texto->setPlainText(valor);
        else if (auto* escolha = qobject_cast<QComboBox*>(campo))
            escolha->setCurrentIndex(std::max(0, escolha->findText(valor)));
    }
}

// Collects one entry per question, unanswered ones as an empty text. Only the current questions
// are included, so other keys of the stored object are not carried over when saving.
QJsonObject AnamneseDialog::respostas() const
{
    QJsonObject r;
    for (const AnamneseQuestoes::Questao& q : m_questoes) {
        QWidget* campo = m_campos.value(q.chave);
        if (auto* linha = qobject_cast<QLineEdit*>(campo))
            r.insert(q.chave, linha->text());
        else if (auto* texto = qobject_cast<QPlainTextEdit*>(campo))
            r.insert(q.chave, texto->toPlainText());
        else if (auto* escolha = qobject_cast<QComboBox*>(campo))
            r.insert(q.chave, escolha->currentText());
    }
    return r;
}

void AnamneseDialog::limpar()
{
    mostrar(QJsonObject());
    m_situacao->clear();
}

bool AnamneseDialog::salvar()
{
    // Checked in this order and stopped at the first refusal, so the user isn't asked for a
    // password after declining the change.
    if (!m_pronto || !Sessao::confirmarAlteracao(this) || !SenhaProntuarioDialog::garantirDesbloqueado(this))
        return false;
    QString erro;
    const QByteArray selado = CryptoProntuario::instancia().cifrar(
        QJsonDocument(respostas()).toJson(QJsonDocument::Compact), &erro);
    // An empty result means encryption failed; the answers are never written unencrypted instead.
    if (selado.isEmpty()) {
        Caixa::critico(this, kTitulo, erro);
        return false;
    }
    const QString agora = Relogio::agora().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // A form of another type starts over: its fill date is today's.
    QSqlQuery q;
    // The conflict clause keeps one row per patient. Filled on day 1 and saved again on day 5, the
    // same type keeps day 1 as its fill date; another type gets day 5 for both dates. The CASE
    // sees the old row's type even though tipo is assigned in the same statement.
    q.prepare(QStringLiteral(
        "INSERT INTO anamnese (id_paciente, tipo, data_preenchimento, data_atualizacao, conteudo, cifrado) "
        "VALUES (?, ?, ?, ?, ?, 1) ON CONFLICT(id_paciente) DO UPDATE SET "
        "data_preenchimento = CASE WHEN anamnese.tipo = excluded.tipo THEN anamnese.data_preenchimento "
        "ELSE excluded.data_preenchimento END, "
        "tipo = excluded.tipo, data_atualizacao = excluded.data_atualizacao, conteudo = excluded.conteudo, "
        "cifrado = 1"));
    // Bound by position, so the order must follow the column list; agora serves as both fill and
    // update date of a new row.
    q.addBindValue(m_idPaciente);
    q.addBindValue(m_tipo.chave);
    q.addBindValue(agora);
    q.addBindValue(agora);
    q.addBindValue(selado);
    // The dialog stays open with the answers in it, so saving can be tried again.
    if (!q.exec()) {
        Caixa::critico(this, kTitulo,
            QStringLiteral("A anamnese não foi salva:\n") + EspacoEmDisco::textoDoErro(q.lastError()));
        return false;
    }
    // accept doesn't pass through reject, so no question about changed answers follows a save.
    accept();
    return true;
}
