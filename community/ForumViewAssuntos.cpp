// The forum page's topic list: paging, search, the hidden topics of the
// moderators, following the open topic and a new topic.
#include "community/ForumView.h"

#include "community/AnexosEditor.h"
#include "community/DialogoMensagem.h"
#include "community/ForumApi.h"
#include "community/ForumDados.h"
#include "ui/Caixa.h"
#include "ui/RotuloNome.h"
#include "ui/TextoRico.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

using ForumDados::inteiro;
using ForumDados::logico;
using ForumDados::objeto;
using ForumDados::texto;

// Builds the left column from top to bottom and wires its signals, without loading anything. The
// widgets created here are used unchecked by the other methods, so this has to run before them.
QWidget* ForumView::criarPainelAssuntos()
{
    auto* painel = new QWidget(this);
    auto* layout = new QVBoxLayout(painel);
    layout->setContentsMargins(0, 0, 5, 0);

    auto* linhaBusca = new QHBoxLayout;
    campoBusca = new QLineEdit(painel);
    campoBusca->setPlaceholderText(QStringLiteral("🔍 Buscar (mínimo 3 letras)"));
    campoBusca->setClearButtonEnabled(true);
    connect(campoBusca, &QLineEdit::returnPressed, this, &ForumView::buscar);
    connect(campoBusca, &QLineEdit::textChanged, this, [this](const QString& t) {
        // Clearing the field ends the search; typing alone never starts one.
        if (t.isEmpty() && !busca.isEmpty())
            buscar();
    });
    linhaBusca->addWidget(campoBusca, 1);
    layout->addLayout(linhaBusca);

    botaoNovoAssunto = new QPushButton(QStringLiteral("+ Novo assunto"), painel);
    botaoNovoAssunto->setEnabled(false);
    connect(botaoNovoAssunto, &QPushButton::clicked, this, &ForumView::novoAssunto);
    layout->addWidget(botaoNovoAssunto);

    caixaOcultos = new QCheckBox(QStringLiteral("Mostrar assuntos ocultos"), painel);
    // Hidden until atualizarArea finds that the user may moderate the chosen area.
    caixaOcultos->hide();
    connect(caixaOcultos, &QCheckBox::toggled, this, [this] { carregarAssuntos(1); });
    layout->addWidget(caixaOcultos);

    listaAssuntos = new QListWidget(painel);
    listaAssuntos->setWordWrap(true);
    listaAssuntos->setSpacing(3);
    connect(listaAssuntos, &QListWidget::itemSelectionChanged, this, &ForumView::assuntoSelecionado);
    layout->addWidget(listaAssuntos, 1);

    botaoMaisAssuntos = new QPushButton(QStringLiteral("Mais assuntos..."), painel);
    botaoMaisAssuntos->hide();
    connect(botaoMaisAssuntos, &QPushButton::clicked, this, &ForumView::maisAssuntos);
    layout->addWidget(botaoMaisAssuntos);
    return painel;
}

// Page 1 replaces the list and later pages are added to its end. A failed request leaves the
// topics already listed in place.
void ForumView::carregarAssuntos(int pagina)
{
    // Hidden topics are asked for only when the box is ticked and the user may moderate this area.
    const QString consulta
        = ForumDados::consultaAssuntos(pagina, busca, podeModerar && caixaOcultos->isChecked(), grupoAtual);
    QPointer<ForumView> eu(this);
    ForumApi::chamar(rede, "GET", QStringLiteral("/v1/forum/assuntos?") + consulta, nullptr,
        [eu, pagina](int, const QJsonObject& corpo, const QString& mensagem, const QString& codigo) {
            if (!eu)
                return;
            if (!mensagem.isEmpty()) {
                eu->mostrarErro(mensagem, codigo, corpo);
                return;
            }
            const ForumDados::Paginacao p = ForumDados::lerPaginacao(corpo);
            // The page numbers come from the answer, not from the request, and must be stored
            // before mostrarAssuntos, which compares them to show or hide the button for more
            // topics.
            eu->paginaAssuntos = p.pagina;
            eu->totalPaginasAssuntos = p.total;
            eu->aplicarPermissao(logico(corpo, "pode_escrever"), texto(corpo, "motivo"), QString());
            eu->mostrarAssuntos(corpo.value(QStringLiteral("assuntos")).toArray(), pagina > 1);
        });
}

void ForumView::mostrarAssuntos(const QJsonArray& assuntos, bool acrescentar)
{
    // Clearing the list and marking the open topic again both change the selection. Unblocked,
    // that would call assuntoSelecionado as if the user had clicked.
    const QSignalBlocker bloqueio(listaAssuntos);
    if (!acrescentar)
        listaAssuntos->clear();
    for (const QJsonValue& v : assuntos) {
        const QJsonObject a = v.toObject();
        const QString id = texto(a, "id");
        if (id.isEmpty())
            continue;
        auto* item = new QListWidgetItem(ForumDados::textoItemAssunto(a), listaAssuntos);
        item->setData(Qt::UserRole, id);
        const QJsonObject autor = objeto(a, "autor");
        // Tooltips render text that looks like markup, and the author's name comes from outside,
        // so it is converted as plain text first.
        item->setToolTip(TextoRico::dePlano(
            QStringLiteral("Aberto por %1 (%2)")
                .arg(RotuloNome::cortar(texto(autor, "nome")), ForumApi::rotuloConselho(autor))));
        if (inteiro(a, "nao_lidas") > 0) {
            QFont fonte = item->font();
            fonte.setWeight(QFont::Bold);
            item->setFont(fonte);
        }
        if (logico(objeto(a, "moderacao"), "oculto"))
            item->setForeground(palette().color(QPalette::Disabled, QPalette::Text));
        // Keeps the open topic highlighted after a reload, without opening it again.
        if (id == assuntoAtual)
            listaAssuntos->setCurrentItem(item);
    }
    // The placeholder is the only item without a topic id.
    for (int i = listaAssuntos->count() - 1; i >= 0; --i)
        if (listaAssuntos->item(i)->data(Qt::UserRole).toString().isEmpty())
            delete listaAssuntos->takeItem(i);
    // Counted after the old placeholder is removed, so an added page that brings nothing to an
    // empty list still ends with exactly one placeholder.
    if (listaAssuntos->count() == 0) {
        auto* vazio = new QListWidgetItem(busca.isEmpty()
                ? QStringLiteral("Nenhum assunto ainda. Que tal abrir o primeiro?")
                : QStringLiteral("Nenhum assunto encontrado para essa busca."),
            listaAssuntos);
        // Without flags the row can't be selected, so it never stands for a topic.
        vazio->setFlags(Qt::NoItemFlags);
    }
    // On page 2 of 3 the button shows; on page 3 of 3 it hides.
    botaoMaisAssuntos->setVisible(paginaAssuntos < totalPaginasAssuntos);
}

void ForumView::maisAssuntos()
{
    carregarAssuntos(paginaAssuntos + 1);
}

// An empty term passes the length check and brings back the full list. One or two letters are
// refused, and the search in force stays as it was.
void ForumView::buscar()
{
    const QString termo = campoBusca->text().trimmed();
    if (termo.size() == 1 || termo.size() == 2) {
        Caixa::informacao(
            this, QStringLiteral("Buscar"), QStringLiteral("Digite pelo menos 3 letras para buscar."));
        return;
    }
    // Requests use this stored term, not the field, so text typed but not yet submitted doesn't
    // affect the next page loaded.
    busca = termo;
    carregarAssuntos(1);
}

void ForumView::alternarSeguir()
{
    if (assuntoAtual.isEmpty())
        return;
    // The stored state of the open topic picks the direction: DELETE when it is followed, POST
    // otherwise. The answer then updates that state, so the next click does the opposite.
    const QByteArray metodo = logico(dadosAssunto, "seguindo") ? "DELETE" : "POST";
    QPointer<ForumView> eu(this);
    ForumApi::chamar(rede, metodo,
        ForumApi::caminhoComId(
            QStringLiteral("/v1/forum/assuntos/"), assuntoAtual, QStringLiteral("/seguir")),
        nullptr, [eu](int, const QJsonObject& corpo, const QString& mensagem, const QString& codigo) {
            if (!eu)
                return;
            if (!mensagem.isEmpty()) {
                eu->mostrarErro(mensagem, codigo, corpo);
                return;
            }
            const bool seguindo = logico(corpo, "seguindo");
            eu->dadosAssunto.insert(QStringLiteral("seguindo"), seguindo);
            eu->botaoSeguir->setText(seguindo ? QStringLiteral("★ Seguindo") : QStringLiteral("☆ Seguir"));
            eu->carregarAssuntos(1);
        });
}

// Runs the dialog, sends the topic and either keeps the text as a draft or shows the new topic.
// The dialog edits the three local values through their pointers, and a false result ends
// everything before any request is made.
void ForumView::novoAssunto()
{
    // What a refused attempt in this area left is offered again; from here
    // on the dialog owns its attachments (a cancel deletes them).
    Rascunho inicial;
    if (rascunho.guardado && rascunho.area == grupoAtual)
        inicial = rascunho;
    // Plainly reset, not passed to descartarRascunho, which would delete from the server the
    // attachments just copied into the dialog's starting values.
    rascunho = Rascunho();
    QString titulo = inicial.titulo;
    QString textoMensagem = inicial.texto;
    QJsonArray anexos = inicial.anexos;
    if (!dialogoMensagem(this, QStringLiteral("Novo assunto"), &titulo, &textoMensagem, rede, &anexos, false))
        return;

    QJsonObject corpo { { QStringLiteral("titulo"), titulo }, { QStringLiteral("texto"), textoMensagem } };
    QJsonArray ids;
    // Only the ids are sent, since the files are already on the server. The full records stay in
    // the attempt below, to fill the dialog again.
    for (const QJsonValue& a : std::as_const(anexos))
        ids.append(a.toObject().value(QStringLiteral("id")));
    if (!ids.isEmpty())
        corpo.insert(QStringLiteral("anexos"), ids);
    // A topic without these two fields goes to the general area.
    if (!grupoAtual.isEmpty()) {
        corpo.insert(QStringLiteral("escopo"), QStringLiteral("grupo"));
        corpo.insert(QStringLiteral("grupo_id"), grupoAtual);
    }
    // Copied before sending, together with its area, because the user may switch areas before the
    // answer arrives.
    Rascunho tentativa { true, grupoAtual, titulo, textoMensagem, anexos };
    QPointer<ForumView> eu(this);
    ForumApi::chamar(rede, "POST", QStringLiteral("/v1/forum/assuntos"), &corpo,
        [eu, tentativa](int, const QJsonObject& resposta, const QString& mensagem, const QString& codigo) {
            if (!eu)
                return;
            if (!mensagem.isEmpty()) {
                // What was typed waits for the next try in the same area.
                eu->descartarRascunho();
                // An earlier draft has just been dropped along with its attachments, since only
                // one is kept at a time.
                eu->rascunho = tentativa;
                // If "g1" refuses the topic while "g2" is already open, the draft could not be
                // offered here, so it is discarded and its attachments are deleted.
                if (tentativa.area != eu->grupoAtual)
                    eu->descartarRascunho();
                eu->mostrarErro(mensagem, codigo, resposta);
                return;
            }
            // A leftover search could hide the new topic from the reloaded list. As in
            // atualizarArea, the term is cleared before the field.
            eu->busca.clear();
            eu->campoBusca->clear();
            // The new topic opens unless the reply box holds work for the
            // open one that the user keeps; it is in the list either way.
            const bool abrirNovo = eu->deixarResposta();
            if (!eu)
                return;
            // Cleared before the reload so that the list doesn't highlight the topic being left.
            if (abrirNovo)
                eu->assuntoAtual.clear();
            eu->carregarAssuntos(1);
            if (abrirNovo)
                eu->abrirAssunto(texto(objeto(resposta, "assunto"), "id"), 0);
        });
}

// Deletes the draft's attachments on the server as well, so it must not run while a dialog or a
// sent topic still uses them. With no draft kept it sends nothing, and calling it twice does no
// harm.
void ForumView::descartarRascunho()
{
    if (rascunho.guardado)
        for (const QJsonValue& a : std::as_const(rascunho.anexos))
            AnexosEditor::apagarNoServidor(rede, a.toObject().value(QStringLiteral("id")).toString());
    rascunho = Rascunho();
}
