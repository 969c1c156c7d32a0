/*
 * Edits the document templates of a context: a list on the left, the name and rich text of one
 * template on the right. m_modelos holds the list as last read and m_atual the template in the
 * editor as last loaded or saved, with an id below 0 while it is new. Changing context, row or
 * template first passes through resolverPendencias(), which settles unsaved edits or stops the
 * change. m_alterado marks those edits, and m_carregando keeps signals raised by the code's own
 * updates from being taken for the user's.
 */
#include "records/ModelosDocumentoDialog.h"

#include "shell/DialogoNaTela.h"
#include "ui/Caixa.h"
#include "ui/PerguntaDescartar.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

const QString kTitulo = QStringLiteral("Modelos de documentos");

QPushButton* botaoFormato(const QString& texto, const QString& dica, QWidget* pai)
{
    auto* b = new QPushButton(texto, pai);
    b->setToolTip(dica);
    b->setFixedWidth(36);
    // Without focus of its own, a click leaves the keyboard in the text, so typing goes on in the
    // new format.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

} // namespace

ModelosDocumentoDialog::ModelosDocumentoDialog(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(kTitulo);
    DialogoNaTela::dimensionar(this, QSize(980, 640));

    m_contexto = new QComboBox(this);
    for (const ModelosDocumento::Contexto& c : ModelosDocumento::configuracao().contextos)
        m_contexto->addItem(c.nome, c.chave);
    m_lista = new QListWidget(this);
    auto* novo = new QPushButton(QStringLiteral("Novo"), this);
    auto* excluir = new QPushButton(QStringLiteral("Excluir"), this);

    auto* esquerda = new QVBoxLayout;
    esquerda->addWidget(new QLabel(QStringLiteral("Documentos de:"), this));
    esquerda->addWidget(m_contexto);
    esquerda->addWidget(m_lista, 1);
    auto* botoesLista = new QHBoxLayout;
    botoesLista->addWidget(novo);
    botoesLista->addWidget(excluir);
    esquerda->addLayout(botoesLista);

    m_nome = new QLineEdit(this);
    m_corpo = new QTextEdit(this);
    m_corpo->setAcceptRichText(true);
    m_campos = new QComboBox(this);
    auto* inserir = new QPushButton(QStringLiteral("Inserir campo"), this);
    inserir->setToolTip(QStringLiteral("Põe o campo escolhido onde está o cursor; ao emitir, ele é trocado "
                                       "pelo dado do cadastro."));

    auto* negrito = botaoFormato(QStringLiteral("N"), QStringLiteral("Negrito"), this);
    auto* italico = botaoFormato(QStringLiteral("I"), QStringLiteral("Itálico"), this);
    auto* sublinhado = botaoFormato(QStringLiteral("S"), QStringLiteral("Sublinhado"), this);
    auto* alinhamento = new QComboBox(this);
    alinhamento->addItem(QStringLiteral("À esquerda"), int(Qt::AlignLeft));
    alinhamento->addItem(QStringLiteral("Centralizado"), int(Qt::AlignHCenter));
    alinhamento->addItem(QStringLiteral("À direita"), int(Qt::AlignRight));
    alinhamento->addItem(QStringLiteral("Justificado"), int(Qt::AlignJustify));
    connect(negrito, &QPushButton::clicked, this, [this] {
        // Any weight above normal counts as bold, so a semi-bold text is turned back to normal by
        // the first click.
        m_corpo->setFontWeight(m_corpo->fontWeight() > QFont::Normal ? QFont::Normal : QFont::Bold);
    });
    connect(italico, &QPushButton::clicked, this, [this] { m_corpo->setFontItalic(!m_corpo->fontItalic()); });
    connect(sublinhado, &QPushButton::clicked, this,
        [this] { m_corpo->setFontUnderline(!m_corpo->fontUnderline()); });
    connect(alinhamento, qOverload<int>(&QComboBox::activated), this, [this, alinhamento](int i) {
        m_corpo->setAlignment(Qt::Alignment(alinhamento->itemData(i).toInt()));
    });

    auto* formato = new QHBoxLayout;
    formato->addWidget(negrito);
    formato->addWidget(italico);
    formato->addWidget(sublinhado);
    formato->addWidget(alinhamento);
    formato->addStretch();
    formato->addWidget(m_campos);
    formato->addWidget(inserir);

    auto* direita = new QVBoxLayout;
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Nome do modelo:"), m_nome);
    direita->addLayout(form);
    direita->addLayout(formato);
    direita->addWidget(m_corpo, 1);

    auto* salvar = new QPushButton(QStringLiteral("Salvar"), this);
    auto* fechar = new QPushButton(QStringLiteral("Fechar"), this);
    auto* rodape = new QHBoxLayout;
    rodape->addStretch();
    rodape->addWidget(salvar);
    rodape->addWidget(fechar);
    direita->addLayout(rodape);

    // The focus moves as the fields are laid out: name, formatting row, body,
    // buttons.
    QWidget::setTabOrder(m_nome, alinhamento);
    QWidget::setTabOrder(alinhamento, m_campos);
    QWidget::setTabOrder(m_campos, inserir);
    QWidget::setTabOrder(inserir, m_corpo);
    QWidget::setTabOrder(m_corpo, salvar);

    auto* principal = new QHBoxLayout(this);
    principal->addLayout(esquerda, 1);
    principal->addLayout(direita, 3);

    // `activated` comes only from a choice by the user, not from filling the combo, so the list is
    // not loaded while the dialog is being built.
    connect(m_contexto, qOverload<int>(&QComboBox::activated), this, [this] {
        if (resolverPendencias())
            carregarLista();
    });
    connect(m_lista, &QListWidget::currentRowChanged, this, [this](int linha) {
        if (!m_carregando)
            mostrarModelo(linha);
    });
    // `textEdited` is not emitted by setText(), so the name needs no m_carregando guard;
    // `textChanged` of the body also fires on setHtml() and does need it.
    connect(m_nome, &QLineEdit::textEdited, this, [this] { m_alterado = true; });
    connect(m_corpo, &QTextEdit::textChanged, this, [this] {
        if (!m_carregando)
            m_alterado = true;
    });
    connect(novo, &QPushButton::clicked, this, &ModelosDocumentoDialog::novo);
    connect(excluir, &QPushButton::clicked, this, &ModelosDocumentoDialog::excluir);
    connect(inserir, &QPushButton::clicked, this, &ModelosDocumentoDialog::inserirCampo);
    connect(salvar, &QPushButton::clicked, this, &ModelosDocumentoDialog::salvar);
    connect(fechar, &QPushButton::clicked, this, &QDialog::reject);

    QString erro;
    // The table must exist before the list is read. A failure is reported and the dialog still
    // opens.
    if (!ModelosDocumento::garantirTabela(&erro))
        Caixa::critico(this, kTitulo, QStringLiteral("Não foi possível abrir os modelos:\n") + erro);
    carregarLista();
    m_nome->setFocus();
}

QString ModelosDocumentoDialog::contexto() const
{
    return m_contexto->currentData().toString();
}

// Reads the fields and templates of the chosen context and shows one of them. With ids 4, 7 and 9,
// asking for 7 selects row 1; an id not in the list falls back to row 0, and an empty list gives
// -1, which opens a new template.
void ModelosDocumentoDialog::carregarLista(int selecionar)
{
    m_campos->clear();
    for (const ModelosDocumento::Campo& c : ModelosDocumento::campos(contexto()))
        m_campos->addItem(c.descricao, c.chave);

    QString erro;
    if (!ModelosDocumento::listarModelos(contexto(), &m_modelos, &erro))
        Caixa::critico(this, kTitulo, QStringLiteral("Não foi possível ler os modelos:\n") + erro);
    // Clearing and filling the list moves its current row; the guard holds those signals back so
    // that mostrarModelo() runs just once, at the end.
    m_carregando = true;
    m_lista->clear();
    int linha = m_modelos.isEmpty() ? -1 : 0;
    for (int i = 0; i < m_modelos.size(); ++i) {
        m_lista->addItem(m_modelos.at(i).nome);
        if (m_modelos.at(i).id == selecionar)
            linha = i;
    }
    m_lista->setCurrentRow(linha);
    m_carregando = false;
    mostrarModelo(linha);
}

// Moves the highlight without loading anything into the editor. An id that is not listed, such as
// that of a new template, clears the current row.
void ModelosDocumentoDialog::selecionarNaLista(int id)
{
    int linha = -1;
    for (int i = 0; i < m_modelos.size(); ++i) {
        if (m_modelos.at(i).id == id)
            linha = i;
    }
    m_carregando = true;
    m_lista->setCurrentRow(linha);
    m_carregando = false;
}

// Puts the template of a row into the editor; a row out of range, such as -1, starts a new one.
void ModelosDocumentoDialog::mostrarModelo(int linha)
{
    const int alvo = linha >= 0 && linha < m_modelos.size() ? m_modelos.at(linha).id : -1;
    // The template asked for is already in the editor with unsaved edits; loading it again would
    // wipe them.
    if (alvo >= 0 && alvo == m_atual.id && m_alterado)
        return;
    // Saving may reload the list, so the target is found again by its id.
    if (!resolverPendencias()) {
        // The list has already moved to the clicked row, so the highlight is put back on the
        // template still being edited.
        selecionarNaLista(m_atual.id);
        return;
    }
    // Starts from a blank template, which remains when the target is no longer in the list.
    m_atual = ModelosDocumento::Modelo();
    for (const ModelosDocumento::Modelo& m : std::as_const(m_modelos)) {
        if (m.id == alvo)
            m_atual = m;
    }
    // A new template takes the context shown now and keeps it, even if the combo moves on before
    // it is saved.
    if (m_atual.contexto.isEmpty())
        m_atual.contexto = contexto();
    selecionarNaLista(m_atual.id);
    m_carregando = true;
    m_nome->setText(m_atual.nome);
    m_corpo->setHtml(m_atual.html);
    m_carregando = false;
    m_alterado = false;
}

// True means the caller may replace what is in the editor: nothing was changed, or it was saved or
// discarded.
bool ModelosDocumentoDialog::resolverPendencias()
{
    if (!m_alterado)
        return true;
    const QMessageBox::StandardButton r = Caixa::mostrar(this, QMessageBox::Question, kTitulo,
        QStringLiteral("Salvar as alterações do modelo “%1”?").arg(m_nome->text().trimmed()),
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
    // A save that is declined or fails also answers false, so the edits stay in the editor and the
    // caller stops.
    if (r == QMessageBox::Save)
        return salvar();
    if (r == QMessageBox::Discard) {
        m_alterado = false;
        return true;
    }
    return false;
}

// Works on a copy, so m_atual stays as it was when the save is declined or fails.
bool ModelosDocumentoDialog::salvar()
{
    ModelosDocumento::Modelo modelo = m_atual;
    modelo.nome = m_nome->text();
    modelo.html = m_corpo->toHtml();
    // Filled with no values, just to collect the placeholders that no field answers to. The fields
    // are those of the template's own context, since the combo may already show another one when a
    // context change led here.
    const QStringList desconhecidos
        = ModelosDocumento::preencher(modelo.html, ModelosDocumento::campos(modelo.contexto), {})
              .desconhecidos;
    if (!desconhecidos.isEmpty()
        && !Caixa::perguntar(this, kTitulo,
            QStringLiteral("O modelo usa campos que não existem: %1.\nAo emitir, eles não serão "
                           "preenchidos.\n\nSalvar assim mesmo?")
                .arg(desconhecidos.join(QStringLiteral(", ")))))
        return false;
    QString erro;
    if (!ModelosDocumento::salvarModelo(&modelo, &erro)) {
        Caixa::aviso(this, kTitulo, QStringLiteral("O modelo não foi salvo:\n") + erro);
        return false;
    }
    // Both are set before the reload: with m_alterado still on, mostrarModelo() would take the
    // template for one with pending edits. For a new template, `modelo` now carries the id given
    // by the insert.
    m_atual = modelo;
    m_alterado = false;
    carregarLista(modelo.id);
    return true;
}

void ModelosDocumentoDialog::novo()
{
    // Settled here so that a cancel also leaves the focus alone; mostrarModelo() then finds
    // nothing pending and does not ask twice.
    if (!resolverPendencias())
        return;
    mostrarModelo(-1);
    m_nome->setFocus();
}

void ModelosDocumentoDialog::excluir()
{
    // A template not yet stored has nothing to delete.
    if (m_atual.id < 0)
        return;
    if (!Caixa::perguntar(this, kTitulo, QStringLiteral("Excluir o modelo “%1”?").arg(m_atual.nome)))
        return;
    QString erro;
    if (!ModelosDocumento::excluirModelo(m_atual.id, &erro)) {
        Caixa::aviso(this, kTitulo, QStringLiteral("O modelo não foi excluído:\n") + erro);
        return;
    }
    // Dropped before the reload, or mostrarModelo() would ask whether to save edits of the
    // template just deleted.
    m_alterado = false;
    m_atual = ModelosDocumento::Modelo();
    carregarLista();
}

void ModelosDocumentoDialog::inserirCampo()
{
    const QString chave = m_campos->currentData().toString();
    // A context without fields leaves the combo empty, and no bare “{}” is inserted.
    if (chave.isEmpty())
        return;
    // Written as plain text in the form preencher() looks for: the key “nome” becomes “{nome}”. A
    // selected passage is replaced by it.
    m_corpo->insertPlainText(QLatin1Char('{') + chave + QLatin1Char('}'));
    m_corpo->setFocus();
}

// Accepting, rejecting and closing the window all end here in QDialog, so the question about
// unsaved edits is asked in one place; a negative answer keeps the dialog open.
void ModelosDocumentoDialog::done(int resultado)
{
    if (PerguntaDescartar::podeFechar(this, kTitulo, m_alterado))
        QDialog::done(resultado);
}
