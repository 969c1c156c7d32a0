/*
 * Lists the files stored in the database for one patient or one record entry, and adds, opens,
 * copies out and deletes them. The table holds what is displayed plus the id of each row; the
 * bytes are fetched by lerConteudo() when a file is opened or copied. The context fixed at
 * construction decides both the filter and the encryption, so the paths that touch contents ask
 * cifrado() and have the record unlocked before going on. Adding and deleting reload the list and
 * then emit mudou(); a failed or cancelled step returns before both.
 */
#include "records/ListaDocumentos.h"

#include "app/Relogio.h"
#include "db/ArquivosPrivados.h"
#include "db/EspacoEmDisco.h"
#include "records/CryptoProntuario.h"
#include "records/Documentos.h"
#include "records/SenhaProntuarioDialog.h"
#include "server/Sessao.h"
#include "ui/Caixa.h"
#include "ui/ColunasTabela.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLocale>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const QString kTitulo = QStringLiteral("Documentos");
// Compared with the context to choose the encrypted, per-appointment behaviour. The context is
// also written to the contexto column, so a changed text here would no longer find the rows
// already saved.
const QString kProntuario = QStringLiteral("prontuario");

// Counts in units of 1024 and writes with Brazilian separators whatever the system locale is: 1536
// bytes give “1,5 kB”, and the size limit with `casas` 0 gives “20 MB”.
QString tamanhoTexto(qint64 bytes, int casas = 1)
{
    return QLocale(QLocale::Portuguese, QLocale::Brazil)
        .formattedDataSize(bytes, casas, QLocale::DataSizeTraditionalFormat);
}

// Binds the filter of the list: patient and context, plus the appointment
// for the record's attachments.
void vincularFiltro(
    QSqlQuery& q, int idPaciente, const QString& contexto, const QString& data, const QString& horario)
{
    // The values are positional, so their order must follow the question marks of the query in
    // recarregar(); a swap would filter by the wrong column without raising an error.
    q.addBindValue(idPaciente);
    q.addBindValue(contexto);
    // Must agree with cifrado(), which adds the two extra placeholders to the query: two values
    // are bound for a patient's own documents, four for a record entry.
    if (contexto == kProntuario) {
        q.addBindValue(data);
        q.addBindValue(horario);
    }
}

} // namespace

ListaDocumentos::ListaDocumentos(
    int idPaciente, const QString& contexto, const QString& data, const QString& horario, QWidget* parent)
    : QWidget(parent)
    , m_idPaciente(idPaciente)
    , m_contexto(contexto)
    , m_data(data)
    , m_horario(horario)
{
    m_tabela = new QTableWidget(0, 4, this);
    m_tabela->setHorizontalHeaderLabels({ QStringLiteral("Arquivo"), QStringLiteral("Tipo"),
        QStringLiteral("Tamanho"), QStringLiteral("Guardado em") });
    m_tabela->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tabela->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tabela->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tabela->verticalHeader()->hide();
    QHeaderView* h = m_tabela->horizontalHeader();
    h->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int c = 1; c < 4; ++c)
        h->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    ColunasTabela::lembrarLarguras(m_tabela);
    ColunasTabela::ajustar(m_tabela, { 0 });

    auto* adicionar = new QPushButton(
        cifrado() ? QStringLiteral("Anexar arquivo...") : QStringLiteral("Adicionar..."), this);
    m_abrir = new QPushButton(QStringLiteral("Abrir"), this);
    m_salvarCopia = new QPushButton(QStringLiteral("Salvar cópia..."), this);
    m_excluir = new QPushButton(QStringLiteral("Excluir"), this);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(adicionar);
    botoes->addWidget(m_abrir);
    botoes->addWidget(m_salvarCopia);
    botoes->addWidget(m_excluir);
    botoes->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tabela, 1);
    layout->addLayout(botoes);

    connect(adicionar, &QPushButton::clicked, this, &ListaDocumentos::adicionar);
    connect(m_abrir, &QPushButton::clicked, this, &ListaDocumentos::abrir);
    connect(m_salvarCopia, &QPushButton::clicked, this, &ListaDocumentos::salvarCopia);
    connect(m_excluir, &QPushButton::clicked, this, &ListaDocumentos::excluir);
    connect(m_tabela, &QTableWidget::itemSelectionChanged, this, &ListaDocumentos::atualizarBotoes);
    // The slot takes no arguments, so the row and column are dropped; abrir() goes by the
    // selection, which the click has already moved to that row.
    connect(m_tabela, &QTableWidget::cellDoubleClicked, this, &ListaDocumentos::abrir);
    // Comes last because it ends in atualizarBotoes(), which uses the buttons created above.
    recarregar();
}

// Goes by the context alone. How a stored row was really written is told by its own cifrado
// column, which lerConteudo() reads.
bool ListaDocumentos::cifrado() const
{
    return m_contexto == kProntuario;
}

// Rebuilds the table from the database, newest first; files stored in the same second are ordered
// by the higher id. The previous selection is lost, and after a read error the table stays empty.
void ListaDocumentos::recarregar()
{
    m_tabela->setRowCount(0);
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT id, nome_arquivo, tipo, tamanho, criado_em FROM documentos "
                             "WHERE id_paciente = ? AND contexto = ?%1 ORDER BY criado_em DESC, id DESC")
                  .arg(cifrado() ? QStringLiteral(" AND data = ? AND horario = ?") : QString()));
    vincularFiltro(q, m_idPaciente, m_contexto, m_data, m_horario);
    if (!q.exec()) {
        qWarning().noquote() << "[Documentos] lista não lida:" << q.lastError().text();
        Caixa::critico(
            this, kTitulo, QStringLiteral("Não foi possível ler os documentos:\n") + q.lastError().text());
        atualizarBotoes();
        return;
    }
    while (q.next()) {
        const int linha = m_tabela->rowCount();
        m_tabela->insertRow(linha);
        auto* nome = new QTableWidgetItem(q.value(1).toString());
        // The id is kept hidden in the item of the first column, where idSelecionado() looks for
        // it.
        nome->setData(Qt::UserRole, q.value(0).toInt());
        m_tabela->setItem(linha, 0, nome);
        m_tabela->setItem(linha, 1, new QTableWidgetItem(q.value(2).toString()));
        m_tabela->setItem(linha, 2, new QTableWidgetItem(tamanhoTexto(q.value(3).toLongLong())));
        // “2024-03-05 14:07:00” is shown as “05/03/2024 14:07”; a text that does not parse is
        // shown as it was stored.
        const QDateTime quando
            = QDateTime::fromString(q.value(4).toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        m_tabela->setItem(linha, 3,
            new QTableWidgetItem(quando.isValid() ? quando.toString(QStringLiteral("dd/MM/yyyy HH:mm"))
                                                  : q.value(4).toString()));
    }
    atualizarBotoes();
}

void ListaDocumentos::esvaziar()
{
    // Only the table is cleared; the stored rows stay, and recarregar() lists them again.
    m_tabela->setRowCount(0);
    atualizarBotoes();
}

// Runs on selection changes and after the table is emptied or refilled, so the buttons that need a
// file are off while none is selected. The button for adding is left alone, as it needs no
// selection.
void ListaDocumentos::atualizarBotoes()
{
    const bool selecionado = idSelecionado() >= 0;
    m_abrir->setEnabled(selecionado);
    m_salvarCopia->setEnabled(selecionado);
    m_excluir->setEnabled(selecionado);
}

// Returns -1 and leaves `nome` untouched when nothing is selected; callers must test the id before
// using the name.
int ListaDocumentos::idSelecionado(QString* nome) const
{
    const QList<QTableWidgetItem*> itens = m_tabela->selectedItems();
    if (itens.isEmpty())
        return -1;
    // The first selected item may belong to another column, so the lookup goes back to column 0,
    // which carries both the name and the id.
    QTableWidgetItem* item = m_tabela->item(itens.first()->row(), 0);
    if (nome)
        *nome = item->text();
    return item->data(Qt::UserRole).toInt();
}

// Shows its own message on failure, so callers just stop when it returns false. Unlocking is asked
// for before the query, and a refusal there ends the read.
bool ListaDocumentos::lerConteudo(int id, QByteArray* conteudo)
{
    if (cifrado() && !SenhaProntuarioDialog::garantirDesbloqueado(this))
        return false;
    QSqlQuery q;
    // The patient is part of the condition, so an id belonging to another patient finds no row.
    q.prepare(QStringLiteral("SELECT conteudo, cifrado FROM documentos WHERE id = ? AND id_paciente = ?"));
    q.addBindValue(id);
    q.addBindValue(m_idPaciente);
    // A failed query and a missing row both land here; only the first leaves a valid error, which
    // is how the message tells them apart.
    if (!q.exec() || !q.next()) {
        Caixa::critico(this, kTitulo,
            QStringLiteral("Não foi possível ler o documento:\n")
                + (q.lastError().isValid() ? q.lastError().text() : QStringLiteral("ele não existe mais.")));
        return false;
    }
    // The row's own flag decides whether to decipher: anything but 1 is handed over as stored.
    if (q.value(1).toInt() != 1) {
        *conteudo = q.value(0).toByteArray();
        return true;
    }
    QString erro;
    if (!CryptoProntuario::instancia().decifrar(q.value(0).toByteArray(), conteudo, &erro)) {
        Caixa::critico(this, kTitulo, erro);
        return false;
    }
    return true;
}

// Runs the checks that may refuse before anything is written: permission to change, unlocking,
// file choice, size, reading and emptiness.
void ListaDocumentos::adicionar()
{
    if (!Sessao::confirmarAlteracao(this))
        return;
    if (cifrado() && !SenhaProntuarioDialog::garantirDesbloqueado(this))
        return;
    const QString caminho = Caixa::arquivoParaAbrir(this,
        cifrado() ? QStringLiteral("Anexar arquivo") : QStringLiteral("Adicionar documento"),
        QDir::homePath(), QStringLiteral("Todos os arquivos (*)"));
    if (caminho.isEmpty())
        return;

    const QFileInfo info(caminho);
    const QString nome = info.fileName();
    // Refuses by the size on disk first, so that a huge file is not loaded just to be turned away.
    if (info.size() > kTamanhoMaximo) {
        Caixa::aviso(this, kTitulo,
            QStringLiteral("O arquivo “%1” tem %2; o limite é de %3 por arquivo.")
                .arg(nome, tamanhoTexto(info.size()), tamanhoTexto(kTamanhoMaximo, 0)));
        return;
    }
    QFile arquivo(caminho);
    QByteArray conteudo;
    // Reading one byte past the limit bounds the memory used and still shows a file that grew
    // since the first check: 20971521 bytes read means it is too large. The comma runs the read
    // first and then tests its error.
    if (!arquivo.open(QIODevice::ReadOnly)
        || (conteudo = arquivo.read(kTamanhoMaximo + 1), arquivo.error() != QFileDevice::NoError)) {
        Caixa::aviso(this, kTitulo,
            QStringLiteral("Não foi possível ler o arquivo “%1”:\n%2").arg(nome, arquivo.errorString()));
        return;
    }
    if (conteudo.size() > kTamanhoMaximo) {
        Caixa::aviso(this, kTitulo,
            QStringLiteral("O arquivo “%1” passa do limite de %2 por arquivo.")
                .arg(nome, tamanhoTexto(kTamanhoMaximo, 0)));
        return;
    }
    if (conteudo.isEmpty()) {
        Caixa::aviso(this, kTitulo, QStringLiteral("O arquivo “%1” está vazio.").arg(nome));
        return;
    }
    // Taken before encryption, so the list shows the size of the original file and not that of the
    // sealed bytes.
    const qint64 tamanho = conteudo.size();
    if (cifrado()) {
        QString erro;
        conteudo = CryptoProntuario::instancia().cifrar(conteudo, &erro);
        // An empty result is the sign of failure; the contents were checked not to be empty above.
        if (conteudo.isEmpty()) {
            Caixa::critico(this, kTitulo, erro);
            return;
        }
    }

    QSqlQuery q;
    q.prepare(
        QStringLiteral("INSERT INTO documentos (id_paciente, contexto, data, horario, nome_arquivo, tipo, "
                       "tamanho, conteudo, cifrado, criado_em) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    q.addBindValue(m_idPaciente);
    q.addBindValue(m_contexto);
    // A patient's own document gets NULL for date and time, as it belongs to no appointment.
    q.addBindValue(cifrado() ? QVariant(m_data) : QVariant());
    q.addBindValue(cifrado() ? QVariant(m_horario) : QVariant());
    q.addBindValue(nome);
    // Only what follows the last dot counts, in lower case and cut to 10 characters:
    // “exame.final.PDF” gives “pdf”, and a name without a dot gives an empty type.
    q.addBindValue(QString(info.suffix().toLower().left(10)));
    q.addBindValue(tamanho);
    q.addBindValue(conteudo);
    q.addBindValue(cifrado() ? 1 : 0);
    // Year first and zero-padded, so that sorting the column as text in recarregar() is also
    // sorting by time; the same format is parsed there.
    q.addBindValue(Relogio::agora().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    if (!q.exec()) {
        Caixa::critico(this, kTitulo,
            QStringLiteral("O arquivo não foi guardado:\n") + EspacoEmDisco::textoDoErro(q.lastError()));
        return;
    }
    recarregar();
    Q_EMIT mudou();
}

void ListaDocumentos::abrir()
{
    QString nome;
    const int id = idSelecionado(&nome);
    QByteArray conteudo;
    // The id is tested first, so without a selection nothing is queried and no unlocking is asked
    // for.
    if (id < 0 || !lerConteudo(id, &conteudo))
        return;
    QString erro;
    const bool aberto = cifrado() ? Documentos::abrirDecifradoComProgramaPadrao(nome, conteudo, &erro)
                                  : Documentos::abrirComProgramaPadrao(nome, conteudo, &erro);
    if (!aberto)
        Caixa::aviso(this, kTitulo, erro);
}

void ListaDocumentos::salvarCopia()
{
    QString nome;
    const int id = idSelecionado(&nome);
    if (id < 0)
        return;
    const QString destino = Caixa::arquivoParaSalvar(this, QStringLiteral("Salvar cópia"),
        QDir::homePath() + QLatin1Char('/') + Documentos::nomeSeguro(nome), QString());
    QByteArray conteudo;
    // The contents are read only after a destination was chosen; cancelling the file dialog
    // therefore never leads to the unlocking step.
    if (destino.isEmpty() || !lerConteudo(id, &conteudo))
        return;
    // A patient's file is readable by its owner only, wherever it goes.
    QString motivo;
    if (!ArquivosPrivados::gravar(destino, conteudo, &motivo)) {
        Caixa::critico(this, kTitulo,
            QStringLiteral("A cópia não foi salva em “%1”:\n%2").arg(destino, motivo));
        return;
    }
}

void ListaDocumentos::excluir()
{
    QString nome;
    const int id = idSelecionado(&nome);
    if (id < 0 || !Sessao::confirmarAlteracao(this))
        return;
    if (!Caixa::perguntar(this, kTitulo,
            QStringLiteral("Excluir “%1”?\n\nO arquivo sai do Orvela e não pode ser recuperado.").arg(nome)))
        return;
    QSqlQuery q;
    q.prepare(QStringLiteral("DELETE FROM documentos WHERE id = ? AND id_paciente = ?"));
    q.addBindValue(id);
    q.addBindValue(m_idPaciente);
    // Deleting a row that is already gone is no SQL error, so it goes on to the reload, which
    // drops the stale line.
    if (!q.exec()) {
        Caixa::critico(this, kTitulo,
            QStringLiteral("O documento não foi excluído:\n") + EspacoEmDisco::textoDoErro(q.lastError()));
        return;
    }
    recarregar();
    Q_EMIT mudou();
}
