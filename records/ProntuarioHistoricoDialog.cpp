/*
 * Shows a patient's record entries on a two-page stack: page 0 while the record is locked, page 1
 * with the table, the note and its attachments. carregar reads and deciphers the rows and keeps
 * each full text inside the table items; mostrarEntrada then works from the selected row's items,
 * and esvaziar wipes everything. The lock and unlock signals of the shared CryptoProntuario drive
 * the switch between the pages. The raw date and the time together identify an entry, and the same
 * pair leads to its attachments, to the note editor and to the appointments without a note.
 */
#include "records/ProntuarioHistoricoDialog.h"

#include "records/CampoAnotacao.h"
#include "records/CryptoProntuario.h"
#include "records/ListaDocumentos.h"
#include "records/ProntuarioEntradaDialog.h"
#include "records/SenhaProntuarioDialog.h"
#include "shell/DialogoNaTela.h"
#include "ui/Caixa.h"
#include "ui/ColunasTabela.h"
#include "ui/Fmt.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QSqlError>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString kTitulo = QStringLiteral("Prontuário");
// Item role for the full note in column 2, kept apart from Qt::UserRole, which holds the raw date
// in column 0.
constexpr int kPapelTexto = Qt::UserRole + 1;

} // namespace

// Both pages are built before anything is loaded, because the closing lines call carregar or
// esvaziar, and these use the table, the text, the combo box and the page stack.
ProntuarioHistoricoDialog::ProntuarioHistoricoDialog(
    int idPaciente, const QString& nomePaciente, QWidget* parent)
    : QDialog(parent)
    , m_idPaciente(idPaciente)
    , m_nomePaciente(nomePaciente)
{
    setWindowTitle(QStringLiteral("Histórico de Prontuário - ") + nomePaciente);
    DialogoNaTela::dimensionar(this, QSize(980, 640));

    // Locked page.
    auto* travada = new QWidget(this);
    auto* aviso = new QLabel(QStringLiteral("O prontuário está travado."), travada);
    aviso->setAlignment(Qt::AlignCenter);
    auto* destravar = new QPushButton(QStringLiteral("Digitar a senha do prontuário"), travada);
    auto* lt = new QVBoxLayout(travada);
    lt->addStretch();
    lt->addWidget(aviso);
    lt->addWidget(destravar, 0, Qt::AlignCenter);
    lt->addStretch();

    // Content page.
    auto* conteudo = new QWidget(this);
    m_entradas = new QTableWidget(0, 4, conteudo);
    m_entradas->setHorizontalHeaderLabels({ QStringLiteral("Data"), QStringLiteral("Horário"),
        QStringLiteral("Anotação"), QStringLiteral("Anexos") });
    m_entradas->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_entradas->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_entradas->setSelectionMode(QAbstractItemView::SingleSelection);
    m_entradas->verticalHeader()->hide();
    m_entradas->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Set after the general mode, so the note summary takes the leftover width while the other
    // columns fit their contents.
    m_entradas->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    ColunasTabela::ajustar(m_entradas, { 2 });
    m_texto = new CampoAnotacao(conteudo);
    m_texto->setReadOnly(true);
    auto* direita = new QWidget(conteudo);
    // Kept as a member because mostrarEntrada appends a new attachment list to the end of this
    // layout for each chosen entry.
    m_lugarAnexos = new QVBoxLayout(direita);
    m_lugarAnexos->setContentsMargins(0, 0, 0, 0);
    m_lugarAnexos->addWidget(m_texto, 3);
    m_lugarAnexos->addWidget(new QLabel(QStringLiteral("Anexos:"), direita));
    auto* divisor = new QSplitter(conteudo);
    divisor->addWidget(m_entradas);
    divisor->addWidget(direita);
    divisor->setStretchFactor(1, 1);

    m_atendimentos = new QComboBox(conteudo);
    m_atendimentos->setMinimumWidth(280);
    m_nova = new QPushButton(QStringLiteral("Nova anotação"), conteudo);
    m_editar = new QPushButton(QStringLiteral("Editar anotação"), conteudo);
    auto* acoes = new QHBoxLayout;
    acoes->addWidget(new QLabel(QStringLiteral("Atendimento sem anotação:"), conteudo));
    acoes->addWidget(m_atendimentos);
    acoes->addWidget(m_nova);
    acoes->addStretch();
    acoes->addWidget(m_editar);
    auto* lc = new QVBoxLayout(conteudo);
    lc->setContentsMargins(0, 0, 0, 0);
    lc->addWidget(divisor, 1);
    lc->addLayout(acoes);

    m_paginas = new QStackedWidget(this);
    // The order of these two calls fixes the indexes used by setCurrentIndex: 0 is the locked page
    // and 1 the content.
    m_paginas->addWidget(travada);
    m_paginas->addWidget(conteudo);
    auto* fechar = new QPushButton(QStringLiteral("Fechar"), this);
    auto* rodape = new QHBoxLayout;
    rodape->addStretch();
    rodape->addWidget(fechar);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_paginas, 1);
    layout->addLayout(rodape);

    connect(destravar, &QPushButton::clicked, this, &ProntuarioHistoricoDialog::pedirSenha);
    connect(fechar, &QPushButton::clicked, this, &QDialog::reject);
    connect(
        m_entradas, &QTableWidget::itemSelectionChanged, this, &ProntuarioHistoricoDialog::mostrarEntrada);
    // Going through the button rather than calling escrever keeps one path for editing, and a
    // click on a disabled button does nothing.
    connect(m_entradas, &QTableWidget::cellDoubleClicked, m_editar, &QPushButton::click);
    connect(m_nova, &QPushButton::clicked, this, [this] {
        // An empty combo box gives invalid data, hence an empty list, and the size test then stops
        // the call. A filled one gives two strings: raw date and time.
        const QStringList chave = m_atendimentos->currentData().toStringList();
        if (chave.size() == 2)
            escrever(chave.at(0), chave.at(1));
    });
    connect(m_editar, &QPushButton::clicked, this, [this] {
        const QList<QTableWidgetItem*> itens = m_entradas->selectedItems();
        if (itens.isEmpty())
            return;
        // The date comes from the item's data, not its text, since column 0 displays the Brazilian
        // form while escrever needs the database form. The time is displayed unchanged, so its
        // text serves directly.
        const int linha = itens.first()->row();
        escrever(
            m_entradas->item(linha, 0)->data(Qt::UserRole).toString(), m_entradas->item(linha, 1)->text());
    });
    // The cipher is one shared object, so locking or unlocking from another screen also reaches
    // this dialog while it is open.
    CryptoProntuario& cifra = CryptoProntuario::instancia();
    connect(&cifra, &CryptoProntuario::travado, this, &ProntuarioHistoricoDialog::esvaziar);
    connect(&cifra, &CryptoProntuario::desbloqueado, this, &ProntuarioHistoricoDialog::carregar);

    // The signals report only later changes, so the state that already holds at construction has
    // to be applied by hand.
    if (cifra.estaDesbloqueado())
        carregar();
    else
        esvaziar();
}

void ProntuarioHistoricoDialog::showEvent(QShowEvent* evento)
{
    QDialog::showEvent(evento);
    // The flag limits the automatic question to one per dialog. If the user cancels it, the button
    // on the locked page is the way to ask again.
    if (!m_jaPediu && !CryptoProntuario::instancia().estaDesbloqueado()) {
        m_jaPediu = true;
        // The zero timer delays the question until control is back in the event loop, so the modal
        // password dialog does not run inside the show event.
        QTimer::singleShot(0, this, &ProntuarioHistoricoDialog::pedirSenha);
    }
}

void ProntuarioHistoricoDialog::pedirSenha()
{
    // Unlocking emits `desbloqueado`, which fills the dialog.
    SenhaProntuarioDialog::garantirDesbloqueado(this);
}

// Runs when the record locks and also as the first step of carregar. Dropping the rows destroys
// their items, and with them the deciphered texts stored under kPapelTexto.
void ProntuarioHistoricoDialog::esvaziar()
{
    m_entradas->setRowCount(0);
    m_texto->clear();
    m_atendimentos->clear();
    // The pointer must be nulled after the delete, because this method and mostrarEntrada both
    // delete it again on later runs; deleting null does nothing.
    delete m_anexos;
    m_anexos = nullptr;
    m_paginas->setCurrentIndex(0);
}

// Rebuilds the whole content page from the database. It starts from the emptied state, so a
// repeated call adds no duplicate rows, and it shows page 1 only after both lists are filled.
void ProntuarioHistoricoDialog::carregar()
{
    esvaziar();
    CryptoProntuario& cifra = CryptoProntuario::instancia();
    if (!cifra.estaDesbloqueado())
        return;

    QSqlQuery q;
    // The subquery counts the documents with the entry's patient, date and time in the
    // 'prontuario' context, the same four values mostrarEntrada hands to ListaDocumentos.
    q.prepare(
        QStringLiteral("SELECT p.data, p.horario, p.conteudo, p.cifrado, "
                       "(SELECT COUNT(*) FROM documentos d WHERE d.id_paciente = p.id_paciente AND "
                       "d.contexto = 'prontuario' "
                       "AND d.data = p.data AND d.horario = p.horario) "
                       "FROM prontuario p WHERE p.id_paciente = ? ORDER BY p.data DESC, p.horario DESC"));
    q.addBindValue(m_idPaciente);
    if (!q.exec()) {
        Caixa::critico(
            this, kTitulo, QStringLiteral("Não foi possível ler o prontuário:\n") + q.lastError().text());
        return;
    }
    while (q.next()) {
        QString texto;
        bool legivel = true;
        // Only the value 1 marks an enciphered note. With 0 or null, for which toInt gives 0, the
        // bytes are read as plain UTF-8.
        if (q.value(3).toInt() != 1)
            texto = QString::fromUtf8(q.value(2).toByteArray());
        else
            legivel = cifra.decifrarTexto(q.value(2).toByteArray(), &texto);
        // A note that cannot be deciphered still gets its row, with a placeholder as text, so one
        // bad entry does not stop the load and its attachments can still be opened.
        if (!legivel) {
            qWarning().noquote() << "[Prontuario] anotação ilegível de" << q.value(0).toString()
                                 << q.value(1).toString();
            texto = QStringLiteral("(não foi possível decifrar esta anotação)");
        }
        const int linha = m_entradas->rowCount();
        m_entradas->insertRow(linha);
        // The cell shows the Brazilian date, while the value read from the database stays under
        // Qt::UserRole for lookups and editing.
        auto* data = new QTableWidgetItem(Fmt::dataParaBr(q.value(0).toString()));
        data->setData(Qt::UserRole, q.value(0).toString());
        m_entradas->setItem(linha, 0, data);
        m_entradas->setItem(linha, 1, new QTableWidgetItem(q.value(1).toString()));
        // The cell shows the first line only, cut to 120 characters, and the item carries the
        // whole note. For "Dor leve\nRetorno em 7 dias" the table shows "Dor leve" and the text
        // field later shows both lines.
        auto* resumo = new QTableWidgetItem(texto.section(QLatin1Char('\n'), 0, 0).left(120));
        resumo->setData(kPapelTexto, texto);
        m_entradas->setItem(linha, 2, resumo);
        m_entradas->setItem(linha, 3, new QTableWidgetItem(QString::number(q.value(4).toInt())));
    }

    // The patient's appointments marked or closed in the daily agenda that
    // have no note yet, newest first.
    int registrados = 0;
    QSqlQuery a;
    a.prepare(
        QStringLiteral("SELECT r.data, r.horario, r.descricao_atendimento, EXISTS (SELECT 1 FROM "
                       "prontuario p WHERE p.data = r.data AND p.horario = r.horario) FROM "
                       "agenda_realizada r WHERE r.id_paciente = ? ORDER BY r.data DESC, r.horario DESC"));
    a.addBindValue(m_idPaciente);
    if (a.exec()) {
        while (a.next()) {
            ++registrados;
            if (a.value(3).toInt() == 1)
                continue;
            QString rotulo
                = Fmt::dataParaBr(a.value(0).toString()) + QLatin1Char(' ') + a.value(1).toString();
            if (!a.value(2).toString().trimmed().isEmpty())
                rotulo += QStringLiteral(" - ") + a.value(2).toString().trimmed();
            // The label is for display only; the raw date and time travel as item data, and the
            // handler of the new note button takes them from there.
            m_atendimentos->addItem(rotulo, QStringList { a.value(0).toString(), a.value(1).toString() });
        }
    } else {
        qWarning().noquote() << "[Prontuario] atendimentos não lidos:" << a.lastError().text();
    }
    m_nova->setEnabled(m_atendimentos->count() > 0);
    if (m_atendimentos->count() > 0)
        m_nova->setToolTip(QString());
    else if (registrados > 0)
        m_nova->setToolTip(
            QStringLiteral("Todos os atendimentos registrados deste paciente já têm anotação."));
    else
        m_nova->setToolTip(QStringLiteral("Este paciente ainda não tem consulta marcada ou fechada na "
                                          "Agenda do Dia."));

    m_paginas->setCurrentIndex(1);
    // selectRow already triggers mostrarEntrada through the selection signal. The explicit call
    // after it matters for an empty table, where no selection change comes and the edit button
    // must still be disabled.
    if (m_entradas->rowCount() > 0)
        m_entradas->selectRow(0);
    mostrarEntrada();
}

// Brings the right side in line with the selection without querying or deciphering the note again.
// With no selection it leaves the text empty, no attachment list and editing disabled.
void ProntuarioHistoricoDialog::mostrarEntrada()
{
    delete m_anexos;
    m_anexos = nullptr;
    const QList<QTableWidgetItem*> itens = m_entradas->selectedItems();
    m_editar->setEnabled(!itens.isEmpty());
    if (itens.isEmpty()) {
        m_texto->clear();
        return;
    }
    // Selection is by single row, so all selected items share one row and the first is enough.
    const int linha = itens.first()->row();
    m_texto->definirTexto(m_entradas->item(linha, 2)->data(kPapelTexto).toString());
    // Created without a parent: addWidget gives it to the widget that holds the layout, which then
    // owns it until the next selection or esvaziar deletes it. Its stretch of 1 stands against 3
    // for the text.
    m_anexos = new ListaDocumentos(m_idPaciente, QStringLiteral("prontuario"),
        m_entradas->item(linha, 0)->data(Qt::UserRole).toString(), m_entradas->item(linha, 1)->text());
    m_lugarAnexos->addWidget(m_anexos, 1);
}

// Serves both new and existing notes, told apart only by the date and time passed. The reload that
// follows puts the selection back on the first row, and leaves the locked page showing if the
// record was locked meanwhile.
void ProntuarioHistoricoDialog::escrever(const QString& data, const QString& horario)
{
    ProntuarioEntradaDialog::editar(m_idPaciente, m_nomePaciente, data, horario, this);
    // Attachments may change even when the note is not saved.
    carregar();
}
