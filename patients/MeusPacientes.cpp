/*
 * Shows the patient register with debts and credits and is the starting point for what can be done
 * with one patient: editing, records, documents, payments, PIX, invoice and WhatsApp. carregar
 * gets the figures, sorts the active and the other patients apart, and writes them over the
 * existing cells, followed by a blank row and a Total row. Selecting a row sets idSelecionado,
 * which the handlers use, and enables the buttons; desativarSelecao undoes both at each load.
 * Patient dialogs save through salvarPaciente while still open, and actions that can change the
 * listed data or money call carregar afterwards.
 */
#include "patients/MeusPacientes.h"

#include "agenda/Agenda.h"
#include "agenda/AgendaSemanalDialog.h"
#include "app/Relogio.h"
#include "db/Transacao.h"

#include "db/EspacoEmDisco.h"
#include "finance/DebitosDados.h"
#include "finance/PagamentoDialog.h"
#include "finance/Pagamentos.h"
#include "nfse_ui/NotaPacienteDialog.h"
#include "patients/FigurasPacientes.h"
#include "patients/OrdemPacientes.h"
#include "patients/PacienteDialog.h"
#include "patients/VinculosCadastro.h"
#include "receiving/GerarPixDialog.h"
#include "records/AnamneseDialog.h"
#include "records/DocumentosDialog.h"
#include "records/DocumentosOrvela.h"
#include "records/EmitirDocumentoDialog.h"
#include "records/Profissoes.h"
#include "records/ProntuarioHistoricoDialog.h"
#include "server/Sessao.h"
#include "ui/Botao.h"
#include "ui/Caixa.h"
#include "ui/CelulaTabela.h"
#include "ui/ColunasTabela.h"
#include "ui/Fmt.h"
#include "ui/FmtDigitos.h"
#include "ui/PreenchimentoQuieto.h"
#include "ui/TextosDeValor.h"
#include "ui/TituloPagina.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <QtDebug>

namespace {

const QString kWhatsApp = QStringLiteral("https://wa.me");

// Table columns, in the order of the header labels and of the texts built in escreverLinha. All
// three must change together, since those texts are placed by index.
enum { ColId = 0, ColEstado, ColApelido, ColNome, ColTelefone, ColCelular, ColIdade, ColDebito, ColCredito };

// The text of an amount in reais, already rounded to cents; most patients
// owe nothing and have no credit, and many owe the same, so each amount's
// text is made once per load.
QString dinheiro(double reais, TextosDeValor& valores)
{
    // Whole cents are the key: 12.5 reais becomes 1250, so equal amounts share one text without
    // comparing doubles.
    return valores.texto(Pagamentos::centavos(reais));
}

// What a cell of the table is: a patient's, or one of the blank and "Total"
// rows below them, which cannot be selected (the "Total" row is bold).
enum class Celula { Paciente, Vazia, Total };

// The kind is not stored in the item but read back from what celula gave it: flags of exactly
// ItemIsEnabled for the blank and Total rows, bold for Total alone. Changing the flags or font of
// a cell elsewhere would make escrever misjudge it.
Celula tipoDe(const QTableWidgetItem* item)
{
    if (item->flags() != Qt::ItemIsEnabled)
        return Celula::Paciente;
    return item->font().bold() ? Celula::Total : Celula::Vazia;
}

// A new cell, with everything it shows set before it joins the table; its
// text kept in itself, so the cells of a large register cost one allocation
// less each to make and to free.
QTableWidgetItem* celula(const QString& texto, int coluna, Celula tipo)
{
    auto* item = new CelulaTabela(texto);
    if (coluna == ColDebito || coluna == ColCredito)
        item->alinhada(Qt::AlignRight | Qt::AlignVCenter);
    // Enabled but not selectable: the row looks normal, yet a click on it cannot pick a patient.
    if (tipo != Celula::Paciente)
        item->setFlags(Qt::ItemIsEnabled);
    if (tipo == Celula::Total) {
        QFont f = item->font();
        f.setWeight(QFont::Bold);
        item->setFont(f);
    }
    return item;
}

// Puts `texto` in a cell. A reload keeps the item already there when it is of
// the same kind and changes only its text: deleting and making again the
// hundreds of thousands of cells of a large register costs more than reading
// it.
void escrever(QTableWidget* tabela, int linha, int coluna, const QString& texto, Celula tipo)
{
    // Null in a row just added. When a list of 10 patients grows to 12, rows 10 and 11 were the
    // blank and Total rows and now hold patients, so their kind differs and new items are made;
    // setItem deletes the old ones. Alignment needs no check because it depends on the column
    // alone.
    QTableWidgetItem* item = tabela->item(linha, coluna);
    if (item && tipoDe(item) == tipo)
        item->setText(texto);
    else
        tabela->setItem(linha, coluna, celula(texto, coluna, tipo));
}

QPushButton* botao(const QString& texto, int largura, QWidget* pai)
{
    QPushButton* b = Botao::comFolga(texto, pai);
    Botao::ateLargura(b, largura);
    return b;
}

QHBoxLayout* linhaCentrada(const QList<QPushButton*>& botoes)
{
    auto* l = new QHBoxLayout;
    l->addStretch();
    for (QPushButton* b : botoes)
        l->addWidget(b);
    l->addStretch();
    return l;
}

// The mobile number as WhatsApp wants it (country code first), or empty when
// it cannot be a mobile number.
QString numeroWhatsApp(const QString& celular)
{
    // With a leading + the country code is taken as typed and 8 digits are enough. Without it, up
    // to 9 digits lack the area code and give an empty text, 10 or 11 are a Brazilian number and
    // get 55 in front, and 12 or more are taken to include the country code already.
    const QString digitos = Fmt::digitos(celular);
    if (celular.trimmed().startsWith(QLatin1Char('+')))
        return digitos.size() < 8 ? QString() : digitos;
    if (digitos.size() <= 9)
        return QString();
    return digitos.size() <= 11 ? QStringLiteral("55") + digitos : digitos;
}

// Numbers the patient rows "1" to N and leaves the blank and "Total" rows
// unlabelled. A label that changes gets a new item holding its text: changing
// the text of a header item in place makes the table search for that item
// among all the others, once per row.
void numerarLinhas(QTableWidget* tabela, int pacientes)
{
    {
        // Each new header item would otherwise announce itself through the model. The block closes
        // before the emit below, because the blocker would swallow that signal too.
        const QSignalBlocker quieto(tabela->model());
        // The rows must already exist, so carregar calls this after setRowCount. With 3 patients,
        // rows 0 to 2 read 1 to 3 and rows 3 and 4 have an empty label.
        for (int i = 0; i < pacientes + 2; ++i) {
            const QString rotulo = i < pacientes ? QString::number(i + 1) : QString();
            const QTableWidgetItem* atual = tabela->verticalHeaderItem(i);
            if (!atual || atual->text() != rotulo)
                tabela->setVerticalHeaderItem(i, new CelulaTabela(rotulo));
        }
    }
    // One announcement for the whole range, whose last row is the Total row at pacientes + 1;
    // without it the header would not learn of the new labels.
    emit tabela->model()->headerDataChanged(Qt::Vertical, 0, pacientes + 1);
}

// What the user is told when the database refuses the patient's row: a
// repeated name or nickname in words, anything else in the database's text.
QString textoDaRecusa(const QString& texto)
{
    // SQLite names the offending column as table.column in the message, and that text is what
    // tells a repeated nickname from a repeated name.
    const bool unico = texto.contains(QLatin1String("UNIQUE constraint failed"), Qt::CaseInsensitive);
    if (unico && texto.contains(QLatin1String("meus_pacientes.apelido")))
        return QStringLiteral("Já existe um paciente cadastrado com esse apelido. Escolha outro.");
    if (unico && texto.contains(QLatin1String("meus_pacientes.nome")))
        return QStringLiteral("Já existe um paciente cadastrado com esse nome.");
    return texto;
}

// Returns false in every case so that salvarPaciente can leave with a single statement; a null
// erro is allowed and the text is then just logged.
bool naoGravado(const QString& texto, QString* erro)
{
    if (erro)
        *erro = texto;
    qWarning() << "[MeusPacientes] paciente não gravado:" << texto;
    return false;
}

} // namespace

MeusPacientes::MeusPacientes(QWidget* parent)
    : QWidget(parent)
{
    // The interface comes first because carregar reads the check box and fills the table made
    // there.
    montarInterface();
    carregar();
}

void MeusPacientes::montarInterface()
{
    auto* layout = new QVBoxLayout(this);

    layout->addWidget(TituloPagina::criar(QStringLiteral("Meus Pacientes"), this));

    mostrarTodos = new QCheckBox(
        QStringLiteral("Mostrar também os pacientes Inativos, de Alta e de Desistência"), this);
    mostrarTodos->setToolTip(
        QStringLiteral("Desmarcado: esses pacientes só aparecem se tiverem débito ou crédito."));
    connect(mostrarTodos, &QCheckBox::toggled, this, &MeusPacientes::carregar);
    layout->addWidget(mostrarTodos);

    tabelaPacientes = new QTableWidget(0, 9, this);
    tabelaPacientes->setHorizontalHeaderLabels(
        { QStringLiteral("Id"), QStringLiteral("Estado"), QStringLiteral("Apelido"), QStringLiteral("Nome"),
            QStringLiteral("Telefone"), QStringLiteral("Celular"), QStringLiteral("Idade"),
            QStringLiteral("Débito"), QStringLiteral("Crédito") });
    tabelaPacientes->setColumnHidden(ColId, true);
    QHeaderView* h = tabelaPacientes->horizontalHeader();
    for (int c = 0; c < 9; ++c)
        h->setSectionResizeMode(c, c == ColNome ? QHeaderView::Stretch : QHeaderView::ResizeToContents);
    h->setSectionsClickable(true);
    h->setSortIndicatorShown(true);
    // The header just displays the order. A click goes to ordenarPor, which reloads in the new
    // order; a sort done by the table itself would mix the blank and Total rows with the patients.
    h->setSortIndicator(colunaOrdem, ordemColuna);
    connect(h, &QHeaderView::sectionClicked, this, &MeusPacientes::ordenarPor);
    tabelaPacientes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabelaPacientes->setSelectionBehavior(QAbstractItemView::SelectRows);
    tabelaPacientes->setSelectionMode(QAbstractItemView::SingleSelection);
    ColunasTabela::lembrarLarguras(tabelaPacientes, {});
    ColunasTabela::ajustar(tabelaPacientes, { ColApelido, ColNome });
    connect(tabelaPacientes, &QTableWidget::itemSelectionChanged, this, &MeusPacientes::onRowSelected);
    connect(
        tabelaPacientes, &QTableWidget::itemDoubleClicked, this, &MeusPacientes::abrirPacienteDuploClique);
    layout->addWidget(tabelaPacientes);

    botaoAdicionar = botao(QStringLiteral("Adicionar"), 130, this);
    botaoExibir = botao(QStringLiteral("Exibir"), 130, this);
    botaoAlterar = botao(QStringLiteral("Alterar"), 130, this);
    botaoExcluir = botao(QStringLiteral("Excluir"), 130, this);
    botaoAtendimentos = botao(QStringLiteral("Atendimentos"), 130, this);
    botaoProntuario = botao(QStringLiteral("Prontuário"), 130, this);
    // The profession in use decides how many of these buttons there are, so they live in a list
    // that is joined to the fixed buttons wherever those are laid out, enabled or disabled.
    for (const Profissoes::TipoAnamnese& tipo : Profissoes::atual().anamneses)
        botoesAnamnese << botao(tipo.titulo, 160, this);
    botaoPagamentos = botao(QStringLiteral("Pagamentos"), 130, this);
    botaoGerarPix = botao(QStringLiteral("Gerar PIX"), 130, this);
    botaoDocumentos = botao(QStringLiteral("Documentos"), 130, this);
    botaoEmitirDocumento = botao(QStringLiteral("Emitir Documento"), 160, this);
    botaoNotaFiscal = botao(QStringLiteral("Nota Fiscal"), 130, this);
    botaoWhatsApp = botao(QStringLiteral("WhatsApp"), 130, this);
    botaoVoltar = botao(QStringLiteral("Voltar"), 130, this);

    botaoDocumentos->setToolTip(
        QStringLiteral("Receitas, encaminhamentos, exames e outros documentos do paciente"));
    botaoEmitirDocumento->setToolTip(
        QStringLiteral("Declaração, atestado, recibo e outros documentos, a partir dos modelos, em PDF"));
    botaoNotaFiscal->setToolTip(
        QStringLiteral("Emite a nota fiscal (NFS-e) deste paciente: escolhe o mês e confere o valor"));
    botaoGerarPix->setToolTip(QStringLiteral(
        "QR Code, copia-e-cola e link do PIX do débito deste paciente (o valor pode ser mudado)"));

    connect(botaoAdicionar, &QPushButton::clicked, this, &MeusPacientes::adicionarPaciente);
    connect(botaoExibir, &QPushButton::clicked, this, &MeusPacientes::exibirPaciente);
    connect(botaoAlterar, &QPushButton::clicked, this, &MeusPacientes::alterarPaciente);
    connect(botaoExcluir, &QPushButton::clicked, this, &MeusPacientes::excluirPaciente);
    connect(botaoWhatsApp, &QPushButton::clicked, this, &MeusPacientes::abrirWhatsApp);
    connect(botaoAtendimentos, &QPushButton::clicked, this, &MeusPacientes::abrirAtendimentos);
    connect(botaoPagamentos, &QPushButton::clicked, this, &MeusPacientes::abrirPagamentos);
    connect(botaoGerarPix, &QPushButton::clicked, this, &MeusPacientes::gerarPix);
    connect(botaoNotaFiscal, &QPushButton::clicked, this, &MeusPacientes::abrirNotaFiscal);
    connect(botaoVoltar, &QPushButton::clicked, this, &MeusPacientes::fecharJanela);

    // The record and document dialogs; none of them changes what the table shows.
    auto nomeSelecionado
        = [this] { return lerRegistroSelecionado().value(QStringLiteral("nome")).toString(); };
    // The nickname can come from its cell, which holds it trimmed. The name cannot: patients of
    // the second group have their state written in front of it, so the name is read from the
    // database when the button is clicked.
    auto apelidoSelecionado = [this] {
        const QTableWidgetItem* item = tabelaPacientes->item(tabelaPacientes->currentRow(), ColApelido);
        return item ? item->text() : QString();
    };
    connect(botaoProntuario, &QPushButton::clicked, this, [this, nomeSelecionado] {
        ProntuarioHistoricoDialog d(idSelecionado, nomeSelecionado(), this);
        d.exec();
    });
    const QList<Profissoes::TipoAnamnese> tipos = Profissoes::atual().anamneses;
    // Button i belongs to type i because both follow the order of the same list; checking both
    // lengths keeps the index valid. The type is copied into the lambda, which outlives this list.
    for (int i = 0; i < botoesAnamnese.size() && i < tipos.size(); ++i) {
        connect(
            botoesAnamnese.at(i), &QPushButton::clicked, this, [this, nomeSelecionado, tipo = tipos.at(i)] {
                AnamneseDialog d(idSelecionado, nomeSelecionado(), tipo, this);
                d.exec();
            });
    }
    connect(botaoDocumentos, &QPushButton::clicked, this, [this, apelidoSelecionado] {
        DocumentosDialog d(idSelecionado, apelidoSelecionado(), this);
        d.exec();
    });
    connect(botaoEmitirDocumento, &QPushButton::clicked, this, [this, apelidoSelecionado] {
        // Copied into the save step, so the PDF is filed under the patient the dialog was opened
        // for.
        const int id = idSelecionado;
        EmitirDocumentoDialog d(
            QStringLiteral("paciente"), id, apelidoSelecionado(),
            [id](const QString& nome, const QByteArray& pdf, QString* erro) {
                return DocumentosOrvela::guardarPdfDoPaciente(id, nome, pdf, erro);
            },
            QStringLiteral("nos Documentos do paciente"), this);
        d.exec();
    });

    layout->addLayout(linhaCentrada({ botaoAdicionar, botaoExibir, botaoAlterar, botaoExcluir }));
    layout->addLayout(
        linhaCentrada(QList<QPushButton*> { botaoAtendimentos, botaoProntuario } + botoesAnamnese));
    layout->addLayout(linhaCentrada({ botaoPagamentos, botaoGerarPix, botaoDocumentos, botaoEmitirDocumento,
        botaoNotaFiscal, botaoWhatsApp, botaoVoltar }));
    // Comes last because it disables the buttons created above.
    desativarSelecao();
}

void MeusPacientes::escreverLinha(
    int linha, const LinhaPaciente& p, bool segundoGrupo, const QDate& hoje, TextosDeValor& valores)
{
    // The position in this array is the column number. A patient of the second group shows the
    // state in the name cell: state Alta and name X read as Alta- X.
    const QString textos[] = {
        QString::number(p.id),
        p.estado,
        p.apelido.trimmed(),
        segundoGrupo ? p.estado.trimmed() + QStringLiteral("- ") + p.nome : p.nome,
        p.telefone,
        p.celular,
        Fmt::idade(p.dataNascimento, hoje),
        dinheiro(p.debito, valores),
        dinheiro(p.credito, valores),
    };
    for (int col = 0; col < 9; ++col)
        escrever(tabelaPacientes, linha, col, textos[col], Celula::Paciente);
}

void MeusPacientes::carregar()
{
    FigurasPacientes::Carga c = FigurasPacientes::carregar(mostrarTodos->isChecked());
    // The groups are sorted separately so that, in any order chosen, the active patients stay
    // above the others.
    OrdemPacientes::ordenar(&c.ativos, colunaOrdem, ordemColuna);
    OrdemPacientes::ordenar(&c.outros, colunaOrdem, ordemColuna);

    const int pacientes = c.ativos.size() + c.outros.size();
    tabelaPacientes->setUpdatesEnabled(false);
    // Rows are about to be reused for other patients, so a selection kept by position could end up
    // on someone else.
    tabelaPacientes->clearSelection();
    tabelaPacientes->selectionModel()->clearCurrentIndex();
    // Two more rows than patients, for the blank and Total rows. Rows that remain keep their
    // items, which is what lets escrever reuse them; surplus rows are deleted with theirs.
    tabelaPacientes->setRowCount(pacientes + 2);
    {
        const PreenchimentoQuieto quieto(tabelaPacientes);
        int linha = 0;
        // Read once, so all ages of one load refer to the same day even if midnight passes
        // meanwhile.
        const QDate hoje = Relogio::hoje();
        TextosDeValor valores;
        for (const LinhaPaciente& p : std::as_const(c.ativos))
            escreverLinha(linha++, p, false, hoje, valores);
        for (const LinhaPaciente& p : std::as_const(c.outros))
            escreverLinha(linha++, p, true, hoje, valores);
        // With 10 patients, row 10 is the blank one and row 11 the Total. The totals cover the
        // whole register, so they can differ from the sum of the visible rows: with 100 of debt
        // shown and a hidden patient at -20, the Total is 80.
        for (int col = 0; col < 9; ++col) {
            escrever(tabelaPacientes, pacientes, col, QString(), Celula::Vazia);
            escrever(tabelaPacientes, pacientes + 1, col,
                col == ColNome          ? QStringLiteral("Total")
                    : col == ColDebito  ? dinheiro(c.totalDebito, valores)
                    : col == ColCredito ? dinheiro(c.totalCredito, valores)
                                        : QString(),
                Celula::Total);
        }
    }
    numerarLinhas(tabelaPacientes, pacientes);
    tabelaPacientes->setUpdatesEnabled(true);
    // Leaves the page without a patient. A caller that wants the selection back has to remember
    // the id before the load, as ordenarPor does.
    desativarSelecao();
}

void MeusPacientes::desativarSelecao()
{
    // Goes with the buttons below, so an action cannot start from a patient who is no longer
    // selected. Adicionar and Voltar are not in the list because they need no patient.
    idSelecionado = -1;
    const QList<QPushButton*> botoes = QList<QPushButton*> { botaoExibir, botaoAlterar, botaoExcluir,
        botaoAtendimentos, botaoProntuario, botaoPagamentos, botaoWhatsApp, botaoDocumentos,
        botaoEmitirDocumento, botaoNotaFiscal, botaoGerarPix }
        + botoesAnamnese;
    for (QPushButton* b : botoes)
        b->setEnabled(false);
}

int MeusPacientes::idDaLinha(int linha) const
{
    const QTableWidgetItem* item = tabelaPacientes->item(linha, ColId);
    if (!item)
        return -1;
    bool ok = false;
    // The blank and Total rows have an empty id cell, so the conversion fails and they give -1,
    // the same answer as a missing cell.
    const int id = item->text().toInt(&ok, 10);
    return ok && id > 0 ? id : -1;
}

void MeusPacientes::onRowSelected()
{
    // The signal also comes when the selection is cleared, and the current row may then still
    // point at a patient, so the selection is checked first.
    const int id = tabelaPacientes->selectedItems().isEmpty() ? -1 : idDaLinha(tabelaPacientes->currentRow());
    if (id < 0) {
        desativarSelecao();
        return;
    }
    idSelecionado = id;
    botaoExibir->setEnabled(true);
    botaoAlterar->setEnabled(true);
    botaoExcluir->setEnabled(true);
    botaoAtendimentos->setEnabled(true);
    botaoPagamentos->setEnabled(true);
    for (QPushButton* b :
        QList<QPushButton*> { botaoProntuario, botaoDocumentos, botaoEmitirDocumento } + botoesAnamnese)
        b->setEnabled(true);

    QSqlQuery q;
    // Permission for either kind of message, reminder or charge, enables WhatsApp; if neither is
    // 1, NULL included, the button stays disabled. For the invoice a NULL counts as yes.
    q.prepare(QStringLiteral("SELECT (avisar_lembrete_whats = 1 OR avisar_cobranca_whats = 1), "
                             "COALESCE(emitir_nf, 1) FROM meus_pacientes WHERE id = ? LIMIT 1"));
    q.addBindValue(id);
    // When the row cannot be read, both WhatsApp and the invoice are disabled.
    const bool lido = q.exec() && q.next();
    botaoWhatsApp->setEnabled(lido && q.value(0).toInt() == 1);

    const bool emiteNota = lido && q.value(1).toInt() == 1;
    botaoNotaFiscal->setEnabled(emiteNota);
    // Set at every selection in both directions, since the text left by the previous patient may
    // explain the opposite state.
    botaoNotaFiscal->setToolTip(emiteNota
            ? QStringLiteral("Emite a nota fiscal (NFS-e) deste paciente: escolhe o mês e confere o valor")
            : QStringLiteral("Este paciente está sem \"Emitir nota fiscal\" no cadastro."));
    const qint64 centavos = debitoEmAbertoCentavos(id);
    // Stays enabled without a debt: gerarPix then explains why there is nothing to charge, and the
    // tool tip says so beforehand.
    botaoGerarPix->setEnabled(true);
    botaoGerarPix->setToolTip(centavos > 0
            ? QStringLiteral("Débito em aberto: R$ %1\nGera o PIX desse valor (ou de parte dele)")
                  .arg(Fmt::centavosParaValor(centavos))
            : QStringLiteral("Este paciente não tem débito em aberto."));
}

void MeusPacientes::abrirNotaFiscal()
{
    if (idSelecionado < 0)
        return;
    NotaPacienteDialog dialogo(idSelecionado, this);
    dialogo.exec();
}

void MeusPacientes::gerarPix()
{
    if (idSelecionado < 0)
        return;
    // Read again instead of keeping the figure from the selection, as the debt may have changed
    // since then. Less than one cent, a negative balance included, opens no dialog.
    const qint64 centavos = debitoEmAbertoCentavos(idSelecionado);
    if (centavos < 1) {
        Caixa::informacao(
            this, QStringLiteral("Gerar PIX"), QStringLiteral("Este paciente não tem débito em aberto."));
        return;
    }
    GerarPixDialog d(
        idSelecionado, lerRegistroSelecionado().value(QStringLiteral("nome")).toString(), centavos, this);
    d.exec();
    // Reloaded however the dialog was closed, so the debt and credit shown are current; this also
    // clears the selection.
    carregar();
}

void MeusPacientes::abrirPacienteDuploClique(QTableWidgetItem* item)
{
    if (!item)
        return;
    // The row under the mouse decides, not the selection, so idSelecionado is set here. The blank
    // and Total rows give -1 and are ignored.
    const int id = idDaLinha(item->row());
    if (id < 1)
        return;
    idSelecionado = id;
    exibirPaciente();
}

QVariantMap MeusPacientes::lerRegistroSelecionado() const
{
    return idSelecionado < 0 ? QVariantMap() : lerRegistro(idSelecionado);
}

QVariantMap MeusPacientes::lerRegistro(int id)
{
    // The map stays empty both when the query fails and when the id no longer exists; just the
    // failure is logged. Otherwise it holds all columns under their database names, the same keys
    // salvarPaciente takes.
    QVariantMap r;
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT * FROM meus_pacientes WHERE id = ? LIMIT 1"));
    q.addBindValue(id);
    if (!q.exec()) {
        qWarning().noquote() << "[MeusPacientes] leitura do paciente falhou:" << q.lastError().text();
        return r;
    }
    if (!q.next())
        return r;
    const QSqlRecord rec = q.record();
    for (int i = 0; i < rec.count(); ++i)
        r.insert(rec.fieldName(i), rec.value(i));
    return r;
}

void MeusPacientes::adicionarPaciente()
{
    if (!Sessao::confirmarAlteracao(this))
        return;
    PacienteDialog d(QVariantMap(), false, this);
    // The id -1 makes salvarPaciente insert. The step runs while the dialog is open, and a refusal
    // goes back through erro, so the typed data is kept.
    d.definirGravacao([](const QVariantMap& v, QString* erro) { return salvarPaciente(v, -1, erro); });
    if (d.exec() == QDialog::Accepted)
        carregar();
}

void MeusPacientes::exibirPaciente()
{
    // No save step is given and nothing is reloaded, so viewing needs no confirmation from Sessao
    // either.
    PacienteDialog d(lerRegistroSelecionado(), true, this);
    d.exec();
}

void MeusPacientes::alterarPaciente()
{
    if (!Sessao::confirmarAlteracao(this))
        return;
    // Fixed before the dialog opens, so the save reaches the patient whose data was loaded. It
    // must not be negative, which salvarPaciente would take as an insert; the button is enabled
    // just while a patient is selected.
    const int id = idSelecionado;
    PacienteDialog d(lerRegistroSelecionado(), false, this);
    d.definirGravacao([id](const QVariantMap& v, QString* erro) { return salvarPaciente(v, id, erro); });
    if (d.exec() == QDialog::Accepted)
        carregar();
}

bool MeusPacientes::verificarVinculos(int idPaciente, QString* detalhes)
{
    // The last number of each entry matches the placeholders in its query: an exception can name
    // the patient as original or as substitute, so the id is needed twice there.
    return VinculosCadastro::verificar(
        {
            { "SELECT COUNT(*) FROM agenda_semanal WHERE id_paciente = ?", "%1 agendamento(s) semanal(is)",
                1 },
            { "SELECT COUNT(*) FROM agenda_realizada WHERE id_paciente = ?",
                "%1 atendimento(s) já realizado(s)/cobrado(s)", 1 },
            { "SELECT COUNT(*) FROM prontuario WHERE id_paciente = ?", "%1 registro(s) de prontuário", 1 },
            { "SELECT COUNT(*) FROM documentos WHERE id_paciente = ?", "%1 documento(s) anexado(s)", 1 },
            { "SELECT COUNT(*) FROM mp_pagamentos WHERE id_paciente = ?", "%1 pagamento(s) registrado(s)",
                1 },
            { "SELECT COUNT(*) FROM agenda_excecoes WHERE id_paciente_original = ? OR "
              "id_paciente_substituto = ?",
                "%1 exceção(ões)/encaixe(s) de agenda", 2 },
        },
        idPaciente, detalhes);
}

void MeusPacientes::excluirPaciente()
{
    if (!Sessao::confirmarAlteracao(this) || idSelecionado < 0)
        return;
    QString detalhes;
    // Comes before the question: a patient with linked records is refused outright, with the
    // counts, and the user is pointed to changing the state instead.
    if (verificarVinculos(idSelecionado, &detalhes)) {
        Caixa::aviso(this, QStringLiteral("Não é possível excluir"),
            QStringLiteral("Este paciente possui registros vinculados e não pode ser excluído, para "
                           "preservar o histórico clínico e financeiro:\n\n")
                + detalhes
                + QStringLiteral("\n\nSe o paciente não está mais em atendimento, altere o \"Estado\" "
                                 "para Inativo, Alta ou Desistência em vez de excluí-lo."));
        return;
    }
    // Used for the text of the question alone; the row to delete is found by idSelecionado.
    const QTableWidgetItem* apelido = tabelaPacientes->item(tabelaPacientes->currentRow(), ColApelido);
    if (!Caixa::perguntar(this, QStringLiteral("Confirmação de Exclusão"),
            QStringLiteral("Deseja realmente excluir o paciente\n%1 (ID %2)?")
                .arg(apelido ? apelido->text() : QString(), QString::number(idSelecionado))))
        return;
    QSqlQuery q;
    q.prepare(QStringLiteral("DELETE FROM meus_pacientes WHERE id = ?"));
    q.addBindValue(idSelecionado);
    if (!q.exec()) {
        Caixa::aviso(this, QStringLiteral("Erro"),
            QStringLiteral("Não foi possível excluir: ") + EspacoEmDisco::textoDoErro(q.lastError()));
        return;
    }
    // Done before the message, so the list behind the box no longer shows the deleted patient.
    carregar();
    Caixa::informacao(this, QStringLiteral("Sucesso"), QStringLiteral("Paciente excluído com sucesso."));
}

void MeusPacientes::abrirWhatsApp()
{
    if (idSelecionado < 0)
        return;
    const QVariantMap r = lerRegistroSelecionado();
    const QString numero = numeroWhatsApp(r.value(QStringLiteral("celular")).toString());
    if (numero.isEmpty()) {
        Caixa::aviso(this, QStringLiteral("WhatsApp"),
            QStringLiteral("Este paciente não tem um número de celular válido cadastrado."));
        return;
    }
    // The part of the name before the first space, used to greet the patient.
    const QString primeiroNome = r.value(QStringLiteral("nome")).toString().section(QLatin1Char(' '), 0, 0);
    const QString mensagem = QStringLiteral("Olá %1, tudo bem?").arg(primeiroNome);
    // The message is encoded because spaces, accents or an & in it would break the query part of
    // the link: Olá becomes Ol%C3%A1. The result is plain ASCII, so fromLatin1 loses nothing.
    const QString link = kWhatsApp + QLatin1Char('/') + numero + QStringLiteral("?text=")
        + QString::fromLatin1(QUrl::toPercentEncoding(mensagem));
    QDesktopServices::openUrl(QUrl(link, QUrl::TolerantMode));
}

void MeusPacientes::fecharJanela()
{
    emit solicitarFechar();
}

void MeusPacientes::ordenarPor(int coluna)
{
    // Column 0 is the hidden id and is not offered as an order.
    if (coluna < 1)
        return;
    // A second click on the same column turns ascending into descending and a third turns it back;
    // another column starts ascending. This has to be worked out before colunaOrdem is overwritten
    // below.
    ordemColuna = coluna == colunaOrdem && ordemColuna == Qt::AscendingOrder ? Qt::DescendingOrder
                                                                             : Qt::AscendingOrder;
    colunaOrdem = coluna;
    tabelaPacientes->horizontalHeader()->setSortIndicator(colunaOrdem, ordemColuna);

    // carregar sets idSelecionado to -1, so the patient is remembered first and looked for again
    // by id, as the row has probably moved.
    const int lembrado = idSelecionado;
    carregar();
    if (lembrado <= 0)
        return;
    for (int l = 0; l < tabelaPacientes->rowCount(); ++l) {
        if (idDaLinha(l) == lembrado) {
            // Selecting the row fires onRowSelected, which restores idSelecionado and the buttons.
            // If the patient is no longer listed, the loop ends and nothing is selected.
            tabelaPacientes->selectRow(l);
            tabelaPacientes->scrollToItem(tabelaPacientes->item(l, ColApelido));
            return;
        }
    }
}

qint64 MeusPacientes::debitoEmAbertoCentavos(int idPaciente)
{
    return DebitosDados::emAbertoCentavos(idPaciente);
}

// Inserts when id is negative, otherwise updates that patient. The keys of registro go into the
// SQL text as column names, so they must be real columns of meus_pacientes; the values are bound.
// Columns absent from the map keep their stored value in an update and take the table's default in
// an insert.
bool MeusPacientes::salvarPaciente(const QVariantMap& registro, int id, QString* erro)
{
    QVariantMap valores = registro;
    // The text columns keep '' for an empty text (their default); a null
    // text would be stored as NULL. Dates below are the exception: an empty
    // or invalid date is NULL.
    for (auto it = valores.begin(); it != valores.end(); ++it)
        if (it.value().typeId() == QMetaType::QString && it.value().toString().isNull())
            it.value() = QStringLiteral("");
    // Must follow the loop above, which would turn the null dates made here back into empty texts.
    // A date missing from the map is skipped, so an update does not erase it.
    for (const char* c :
        { "data_nascimento", "data_nascimento_pai", "data_nascimento_mae", "data_inicio_atendimento" }) {
        const QString coluna = QLatin1String(c);
        if (!valores.contains(coluna))
            continue;
        const QString iso = Fmt::dataParaIso(valores.value(coluna).toString().trimmed());
        // The null carries the text type so that it is bound as a database NULL.
        valores.insert(coluna, iso.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(iso));
    }

    // This one list orders the columns, the placeholders and the bound values, which is what keeps
    // them matched. With nome and telefone, an insert gets the terms ?, ? and an update nome = ?,
    // telefone = ?.
    const QStringList colunas = valores.keys();
    QStringList termos;
    for (const QString& c : colunas)
        termos << (id < 0 ? QStringLiteral("?") : c + QStringLiteral(" = ?"));
    QSqlQuery q;
    q.prepare(id < 0 ? QStringLiteral("INSERT INTO meus_pacientes (%1) VALUES (%2)")
                           .arg(colunas.join(QStringLiteral(", ")), termos.join(QStringLiteral(", ")))
                     : QStringLiteral("UPDATE meus_pacientes SET %1 WHERE id = ?")
                           .arg(termos.join(QStringLiteral(", "))));
    for (const QString& c : colunas) {
        const QVariant v = valores.value(c);
        // Flags are stored as 1 or 0, the form the comparisons in onRowSelected expect.
        q.addBindValue(v.typeId() == QMetaType::Bool ? QVariant(v.toBool() ? 1 : 0) : v);
    }
    // The placeholder of the WHERE comes after those of the columns, so the id is bound last.
    if (id >= 0)
        q.addBindValue(id);
    // The agenda keeps a copy of the name on what is still to come: a
    // corrected name reaches it with the patient's row or not at all.
    Transacao t;
    if (!t.ativa())
        return naoGravado(t.erro(), erro);
    // Executed with the transaction already open. Each return from here until confirmar succeeds
    // reports failure, and the dialog then stays open with the reason.
    if (!q.exec())
        return naoGravado(textoDaRecusa(q.lastError().text()), erro);
    QString falha;
    // Done just for an existing patient whose map includes the name; a patient being inserted has
    // no appointments that could carry an old name.
    if (id >= 0 && valores.contains(QStringLiteral("nome"))
        && !Agenda::renomearPaciente(id, valores.value(QStringLiteral("nome")).toString(), &falha))
        return naoGravado(falha, erro);
    if (!t.confirmar(&falha))
        return naoGravado(falha, erro);
    return true;
}

void MeusPacientes::abrirAtendimentos()
{
    // A patient who already has weekly appointments needs a yes from the user first; for one
    // without any, the check passes silently.
    if (idSelecionado < 0 || !confirmarAgendamentosExistentes(idSelecionado))
        return;
    // No reload follows, because the table shows nothing that comes from the weekly agenda.
    AgendaSemanalDialog dialogo(lerRegistroSelecionado(), this);
    dialogo.exec();
}

void MeusPacientes::abrirPagamentos()
{
    if (idSelecionado < 0)
        return;
    PagamentoDialog dialogo(
        idSelecionado, lerRegistroSelecionado().value(QStringLiteral("nome")).toString(), this);
    dialogo.exec();
    // Payments change the debt and credit columns, so the table is reloaded without looking at how
    // the dialog was closed.
    carregar();
}

bool MeusPacientes::confirmarAgendamentosExistentes(int idPaciente)
{
    QSqlQuery q;
    // The LEFT JOIN keeps appointments whose service row does not exist; their description is then
    // NULL and is replaced by a fixed text below.
    q.prepare(
        QStringLiteral("SELECT a.dia_da_semana, a.inicio_atendimento, m.descricao AS atendimento FROM "
                       "agenda_semanal a LEFT JOIN meus_atendimentos m ON a.id_atendimento = m.id WHERE "
                       "a.id_paciente = ? ORDER BY a.dia_da_semana, a.inicio_atendimento"));
    q.addBindValue(idPaciente);
    // This is a warning and not a barrier, so when the appointments cannot be read the user may go
    // on.
    if (!q.exec())
        return true;
    QStringList linhas;
    while (q.next()) {
        const QString descricao = q.value(2).toString();
        // A start stored as 14h30 is shown as 14:30. The three values go into one arg call, so a
        // %1 inside a description is not taken for a placeholder.
        linhas << QStringLiteral("%1 - %2 - %3")
                      .arg(Fmt::nomeDiaSemana(q.value(0).toInt()),
                          q.value(1).toString().replace(QLatin1Char('h'), QLatin1Char(':')),
                          descricao.isEmpty() ? QStringLiteral("Atendimento sem descrição") : descricao);
    }
    if (linhas.isEmpty())
        return true;
    return Caixa::perguntar(this, QStringLiteral("Aviso - Agendamentos existentes"),
        QStringLiteral("Paciente já tem atendimento(s) agendado(s):\n\n") + linhas.join(QLatin1Char('\n'))
            + QStringLiteral("\n\nDeseja continuar e agendar mais um atendimento?"));
}
