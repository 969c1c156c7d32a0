/*
 * Loads, edits and stores the note of one appointment, found in the prontuario table by its date
 * and time. The constructor builds the widgets and calls carregar, which fills the editor or
 * disables it; a disabled editor is the shared sign that salvar must refuse and reject need not
 * ask. salvar encrypts the text, writes it in one statement and accepts the dialog. The record
 * must be unlocked before construction, because loading may decrypt at once.
 */
#include "records/ProntuarioEntradaDialog.h"

#include "db/EspacoEmDisco.h"
#include "records/CampoAnotacao.h"
#include "records/CryptoProntuario.h"
#include "records/ListaDocumentos.h"
#include "records/SenhaProntuarioDialog.h"
#include "server/Sessao.h"
#include "shell/DialogoNaTela.h"
#include "ui/Caixa.h"
#include "ui/Fmt.h"
#include "ui/PerguntaDescartar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace {

const QString kTitulo = QStringLiteral("Prontuário");

} // namespace

ProntuarioEntradaDialog::ProntuarioEntradaDialog(
    int idPaciente, const QString& nomePaciente, const QString& data, const QString& horario, QWidget* parent)
    : QDialog(parent)
    , m_idPaciente(idPaciente)
    , m_nomePaciente(nomePaciente)
    , m_data(data)
    , m_horario(horario)
{
    setWindowTitle(
        QStringLiteral("Prontuário - %1 - %2 %3").arg(nomePaciente, Fmt::dataParaBr(data), horario));
    DialogoNaTela::dimensionar(this, QSize(760, 600));

    m_texto = new CampoAnotacao(this);
    m_anexos = new ListaDocumentos(idPaciente, QStringLiteral("prontuario"), data, horario, this);
    auto* salvar = new QPushButton(QStringLiteral("Salvar"), this);
    auto* cancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    auto* rodape = new QHBoxLayout;
    rodape->addStretch();
    rodape->addWidget(salvar);
    rodape->addWidget(cancelar);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Anotação do atendimento:"), this));
    layout->addWidget(m_texto, 3);
    layout->addWidget(new QLabel(QStringLiteral("Anexos do atendimento:"), this));
    layout->addWidget(m_anexos, 1);
    layout->addLayout(rodape);

    connect(salvar, &QPushButton::clicked, this, &ProntuarioEntradaDialog::salvar);
    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
    // On locking, the text and attachments are cleared first and the base class reject is called
    // directly. The override could ask about unsaved changes and let the window stay open. Passing
    // this as context ends the connection with the dialog.
    connect(&CryptoProntuario::instancia(), &CryptoProntuario::travado, this, [this] {
        m_texto->clear();
        m_anexos->esvaziar();
        QDialog::reject();
    });
    carregar();
    // Taken from the widget after loading, so any change the editor itself makes to the text while
    // loading does not count as an edit.
    m_textoCarregado = m_texto->toPlainText();
    m_texto->setFocus();
}

void ProntuarioEntradaDialog::reject()
{
    // A disabled editor holds nothing the user could have typed, so it never counts as changed.
    const bool alterado = m_texto->isEnabled() && m_texto->toPlainText() != m_textoCarregado;
    if (PerguntaDescartar::podeFechar(this, kTitulo, alterado))
        QDialog::reject();
}

// Looks up the slot by date and time alone, not by patient, so that a note belonging to someone
// else is noticed instead of the slot appearing free.
void ProntuarioEntradaDialog::carregar()
{
    QSqlQuery q;
    q.prepare(QStringLiteral(
        "SELECT id_paciente, conteudo, cifrado FROM prontuario WHERE data = ? AND horario = ?"));
    q.addBindValue(m_data);
    q.addBindValue(m_horario);
    if (!q.exec()) {
        Caixa::critico(
            this, kTitulo, QStringLiteral("Não foi possível ler o prontuário:\n") + q.lastError().text());
        // After a failed read the stored note is unknown; disabling the editor keeps an empty text
        // from being written over it.
        m_texto->setEnabled(false);
        return;
    }
    // A free slot leaves the editor empty and enabled, with m_existe false.
    if (!q.next())
        return;
    m_existe = true;
    if (q.value(0).toInt() != m_idPaciente) {
        // The appointment's slot holds another patient's note: never shown
        // here, and the disabled editor keeps it from being saved over.
        m_texto->setPlainText(QStringLiteral("Já há uma anotação de outro paciente neste dia e horário."));
        m_texto->setEnabled(false);
        return;
    }
    QString texto;
    QString erro;
    // Rows whose cifrado is not 1 hold the note as plain UTF-8. They are shown as they are, and
    // the next salvar writes them back encrypted.
    if (q.value(2).toInt() != 1)
        texto = QString::fromUtf8(q.value(1).toByteArray());
    else if (!CryptoProntuario::instancia().decifrarTexto(q.value(1).toByteArray(), &texto, &erro)) {
        Caixa::critico(this, kTitulo, erro);
        // A note that cannot be decrypted must not be replaced by the empty editor, so saving is
        // blocked here too.
        m_texto->setEnabled(false);
        return;
    }
    m_texto->definirTexto(texto);
}

// Cheap checks on the text come first, then the questions to the user, then encryption and the
// write. Any refusal leaves the dialog open with the text intact.
bool ProntuarioEntradaDialog::salvar()
{
    if (!m_texto->isEnabled()) {
        Caixa::aviso(this, kTitulo, QStringLiteral("Esta anotação não pode ser salva aqui."));
        return false;
    }
    if (m_texto->toPlainText().size() > CampoAnotacao::kLimite) {
        Caixa::aviso(this, kTitulo, CampoAnotacao::textoLimite());
        return false;
    }
    // Only a new note must have text; an existing one may be saved empty, which clears its content
    // but keeps the row.
    if (!m_existe && m_texto->toPlainText().trimmed().isEmpty()) {
        Caixa::aviso(this, kTitulo, QStringLiteral("Escreva a anotação antes de salvar."));
        return false;
    }
    if (!Sessao::confirmarAlteracao(this) || !SenhaProntuarioDialog::garantirDesbloqueado(this))
        return false;
    QString erro;
    const QByteArray selado = CryptoProntuario::instancia().cifrarTexto(m_texto->toPlainText(), &erro);
    // An empty result means that encryption failed, so nothing is written.
    if (selado.isEmpty()) {
        Caixa::critico(this, kTitulo, erro);
        return false;
    }
    // The slot's note is only ever replaced for the same patient.
    QSqlQuery q;
    // A free slot gets a new row and the same patient's slot is updated. If the slot belongs to
    // another patient, the WHERE makes the update a no-op: no SQL error, zero rows affected. ON
    // CONFLICT relies on a unique key over (data, horario).
    q.prepare(QStringLiteral(
        "INSERT INTO prontuario (id_paciente, nome_paciente, data, horario, conteudo, cifrado) "
        "VALUES (?, ?, ?, ?, ?, 1) ON CONFLICT(data, horario) DO UPDATE SET "
        "conteudo = excluded.conteudo, cifrado = 1, nome_paciente = excluded.nome_paciente "
        "WHERE prontuario.id_paciente = excluded.id_paciente"));
    q.addBindValue(m_idPaciente);
    q.addBindValue(m_nomePaciente);
    q.addBindValue(m_data);
    q.addBindValue(m_horario);
    q.addBindValue(selado);
    // Both failures end here. A valid lastError means that the database refused the write;
    // otherwise zero rows were affected, which is the other patient's case. This also covers a
    // slot taken after carregar ran.
    if (!q.exec() || q.numRowsAffected() != 1) {
        Caixa::critico(this, kTitulo,
            QStringLiteral("A anotação não foi salva:\n")
                + (q.lastError().isValid()
                        ? EspacoEmDisco::textoDoErro(q.lastError())
                        : QStringLiteral("já há uma anotação de outro paciente neste dia e "
                                         "horário.")));
        return false;
    }
    accept();
    return true;
}

bool ProntuarioEntradaDialog::editar(
    int idPaciente, const QString& nomePaciente, const QString& data, const QString& horario, QWidget* pai)
{
    // Must precede the construction below, whose carregar decrypts the note; if the user gives up
    // on the password, no editor opens.
    if (!SenhaProntuarioDialog::garantirDesbloqueado(pai))
        return false;
    ProntuarioEntradaDialog dialogo(idPaciente, nomePaciente, data, horario, pai);
    return dialogo.exec() == QDialog::Accepted;
}
