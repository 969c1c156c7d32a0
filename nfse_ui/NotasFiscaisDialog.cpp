/*
 * Shows one month's invoice rows in a sortable table and keeps the buttons in step with the tick
 * boxes, the selected row and the issue queue. The constructor builds the widgets, sets the month,
 * connects the signals and loads. After that, a month change, an accepted configuration or a
 * patient leaving the queue leads back to carregar, which replaces `linhas` and rebuilds the table
 * from it. Sorting moves table rows but not `linhas`, so each first cell carries its index and
 * elemento goes from a table row to its data. A pointer from elemento must not be kept across
 * carregar.
 */
#include "nfse_ui/NotasFiscaisDialog.h"

#include "nfse/NfseConfig.h"
#include "nfse/NfseDanfseDados.h"
#include "nfse/NfseFila.h"
#include "nfse/NfseTabelas.h"
#include "nfse_ui/Competencia.h"
#include "nfse_ui/DanfseDialog.h"
#include "nfse_ui/ItemOrdenavel.h"
#include "nfse_ui/NfseConfigDialog.h"
#include "nfse_ui/NotasFiscaisDados.h"
#include "shell/DialogoNaTela.h"
#include "ui/Botao.h"
#include "ui/ColunasTabela.h"
#include "ui/TextoRico.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// acompanharFila recognises a formerly queued row by a tooltip starting with "Na fila", so this
// text has to keep that beginning.
const QString kNaFila = QStringLiteral("Na fila de envio (em segundo plano).");

const QLocale& localeBr()
{
    static const QLocale l(QLocale::Portuguese, QLocale::Brazil);
    return l;
}

// Always in Brazilian format, whatever the system locale: 1234.5 gives "1.234,50".
QString reais(double v)
{
    return localeBr().toString(v, 'f', 2);
}

} // namespace

NotasFiscaisDialog::NotasFiscaisDialog(QWidget* parent, int anoPedido, int mesPedido)
    : QDialog(parent)
{
    Nfse::garantirTabelas();
    setWindowTitle(QStringLiteral("Notas fiscais (NFS-e)"));
    DialogoNaTela::dimensionar(this, QSize(980, 600));
    montar();
    const QDate inicio = NotasFiscaisDados::mesInicial(anoPedido, mesPedido);
    // Month and year are set before the signals are connected. Otherwise each change would reload
    // the list, the first one with the new month and the old year.
    mes->setCurrentIndex(inicio.month() - 1);
    ano->setValue(inicio.year());
    preencherCompetencia(competencia, dicaCompetencia, anoMostrado(), mesMostrado());

    // The competence choices depend on the month shown, so they are refilled along with the rows.
    // The lambda takes no argument, which lets it serve both the combo box and the spin box.
    const auto trocarMes = [this] {
        preencherCompetencia(competencia, dicaCompetencia, anoMostrado(), mesMostrado());
        carregar();
    };
    connect(mes, &QComboBox::currentIndexChanged, this, trocarMes);
    connect(ano, &QSpinBox::valueChanged, this, trocarMes);
    connect(configurarBotao, &QPushButton::clicked, this, &NotasFiscaisDialog::configurar);
    connect(emitir, &QPushButton::clicked, this, &NotasFiscaisDialog::emitirSelecionadas);
    connect(ver, &QPushButton::clicked, this, &NotasFiscaisDialog::verNota);
    connect(copiar, &QPushButton::clicked, this, &NotasFiscaisDialog::copiarChave);
    connect(cancelar, &QPushButton::clicked, this, &NotasFiscaisDialog::cancelarNota);
    connect(substituir, &QPushButton::clicked, this, &NotasFiscaisDialog::substituirNota);
    connect(marcarTodos, &QPushButton::clicked, this, [this] {
        // Rows that can't be ticked are passed over, because their box shows a state (issued,
        // queued or blocked) and not a choice.
        for (int l = 0; l < tabela->rowCount(); ++l) {
            QTableWidgetItem* item = tabela->item(l, 0);
            if (item && (item->flags() & Qt::ItemIsUserCheckable))
                item->setCheckState(Qt::Checked);
        }
    });
    connect(tabela, &QTableWidget::cellDoubleClicked, this, [this](int linha, int) { mostrarSituacao(linha); });
    // Tick boxes exist only in the first column; a new text in another cell, such as a queue
    // status, needs no recount.
    connect(tabela, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (item->column() == 0)
            atualizarBotaoEmitir();
    });
    connect(tabela, &QTableWidget::itemSelectionChanged, this, &NotasFiscaisDialog::atualizarBotoesNota);
    // The queue outlives this window. With `this` as receiver, the connection ends when the dialog
    // is destroyed.
    connect(Nfse::Fila::instancia(), &Nfse::Fila::mudou, this, &NotasFiscaisDialog::acompanharFila);
    atualizarAmbiente();
    carregar();
}

NotasFiscaisDialog::~NotasFiscaisDialog() = default;

void NotasFiscaisDialog::reject()
{
    QDialog::reject();
}

void NotasFiscaisDialog::montar()
{
    auto* v = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout;
    topo->addWidget(new QLabel(QStringLiteral("Sessões de:")));
    mes = new QComboBox;
    for (int m = 1; m <= 12; ++m)
        mes->addItem(localeBr().standaloneMonthName(m, QLocale::LongFormat), m);
    topo->addWidget(mes);
    ano = new QSpinBox;
    // The range also limits what the constructor sets: a year below 2025 opens as 2025, with the
    // month unchanged.
    ano->setRange(2025, 2100);
    topo->addWidget(ano);
    topo->addSpacing(20);
    topo->addWidget(new QLabel(QStringLiteral("Competência:")));
    competencia = new QComboBox;
    topo->addWidget(competencia);
    topo->addSpacing(20);
    rotuloAmbiente = new QLabel;
    topo->addWidget(rotuloAmbiente);
    topo->addStretch();
    configurarBotao = new QPushButton(QStringLiteral("Configurar..."));
    topo->addWidget(configurarBotao);
    v->addLayout(topo);

    dicaCompetencia = new QLabel;
    dicaCompetencia->setAlignment(Qt::AlignRight);
    v->addWidget(dicaCompetencia);

    tabela = new QTableWidget(0, 6);
    tabela->setHorizontalHeaderLabels({ QStringLiteral("Paciente"), QStringLiteral("CPF/CNPJ"),
        QStringLiteral("Dias (F = falta cobrada)"), QStringLiteral("Valor"), QStringLiteral("Nº nota"),
        QStringLiteral("Situação") });
    tabela->setSelectionBehavior(QAbstractItemView::SelectRows);
    tabela->setSelectionMode(QAbstractItemView::SingleSelection);
    tabela->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabela->verticalHeader()->hide();
    tabela->setAlternatingRowColors(true);
    QHeaderView* cabecalho = tabela->horizontalHeader();
    for (int c = 0; c < 6; ++c)
        cabecalho->setSectionResizeMode(
            c, c == 0 || c == kColSituacao ? QHeaderView::Stretch : QHeaderView::ResizeToContents);
    ColunasTabela::lembrarLarguras(tabela);
    // The days of a month of many sessions give way to the name, as the
    // server's words on a note do.
    ColunasTabela::ajustar(tabela, { 0, 2, kColSituacao });
    cabecalho->setSectionsClickable(true);
    cabecalho->setSortIndicatorShown(true);
    // Enabling sorting sorts at once by the indicated column, so the indicator is set to none
    // first. Rows then stay in the order of lerMes, each patient's together, until a title is
    // clicked.
    cabecalho->setSortIndicator(-1, Qt::AscendingOrder);
    cabecalho->setToolTip(QStringLiteral("Clique no título para ordenar"));
    tabela->setSortingEnabled(true);
    v->addWidget(tabela, 1);

    rodape = new QLabel;
    rodape->setWordWrap(true);
    v->addWidget(rodape);
    montarBotoes(v);
}

void NotasFiscaisDialog::montarBotoes(QVBoxLayout* v)
{
    auto* baixo = new QHBoxLayout;
    marcarTodos = Botao::comFolga(QStringLiteral("Marcar todos"));
    baixo->addWidget(marcarTodos);
    emitir = new QPushButton(QStringLiteral("Emitir selecionadas"));
    baixo->addWidget(emitir);
    baixo->addSpacing(20);
    ver = new QPushButton(QStringLiteral("Ver / imprimir a nota"));
    ver->setToolTip(
        QStringLiteral("Mostra a nota (guardada no sistema): imprimir, salvar em PDF ou enviar por e-mail"));
    baixo->addWidget(ver);
    copiar = new QPushButton(QStringLiteral("Copiar chave"));
    baixo->addWidget(copiar);
    substituir = new QPushButton(QStringLiteral("Substituir nota..."));
    substituir->setToolTip(
        QStringLiteral("Corrige uma nota emitida com algum dado errado: sai uma nota nova que substitui esta"));
    substituir->setEnabled(false);
    baixo->addWidget(substituir);
    cancelar = new QPushButton(QStringLiteral("Cancelar nota..."));
    cancelar->setToolTip(QStringLiteral(
        "Cancela na Sefin a nota do paciente escolhido (na maioria das prefeituras, direto só no mês da emissão)"));
    cancelar->setEnabled(false);
    baixo->addWidget(cancelar);
    baixo->addStretch();
    auto* fechar = new QPushButton(QStringLiteral("Fechar"));
    connect(fechar, &QPushButton::clicked, this, &NotasFiscaisDialog::reject);
    baixo->addWidget(fechar);
    v->addLayout(baixo);
}

int NotasFiscaisDialog::anoMostrado() const
{
    return ano->value();
}

int NotasFiscaisDialog::mesMostrado() const
{
    // The item's data holds 1 to 12, while the combo box index starts at 0.
    return mes->currentData().toInt();
}

void NotasFiscaisDialog::carregar()
{
    const int a = anoMostrado();
    const int m = mesMostrado();
    const Nfse::Config config = Nfse::carregarConfig();
    NotasFiscaisDados::Mes dados = NotasFiscaisDados::lerMes(a, m, config.ambiente);
    // Has to be replaced before the loop, since preencherLinha reads its row from `linhas`.
    // Element pointers taken earlier are invalid from here on.
    linhas = dados.linhas;

    // Without the block, each first cell set would recount the ticks over a half-filled table. The
    // earlier state is restored at the end, not simply switched on.
    const bool bloqueado = tabela->blockSignals(true);
    // With sorting on, setting a cell in the sorted column could move its row, and the remaining
    // cells would land in another patient's row.
    tabela->setSortingEnabled(false);
    // Going through zero rows deletes the old items, so no tick or selection survives a reload.
    tabela->setRowCount(0);
    tabela->setRowCount(linhas.size());
    int aEmitir = 0;
    int emitidas = 0;
    double valorAEmitir = 0;
    double valorEmitidas = 0;
    for (int i = 0; i < linhas.size(); ++i) {
        const Nfse::ResumoMes& r = linhas.at(i);
        preencherLinha(i, i, dados.comNotaEmitida.contains(r.idPaciente), a, m);
        // Cancelled and replaced notes enter neither sum. An issued note of 300, a cancelled one
        // of 200 and an open row of 200 give one issued (R$ 300,00) and one to issue (R$ 200,00).
        if (!r.comNota) {
            ++aEmitir;
            valorAEmitir += r.valor;
        } else if (r.situacaoNota == QLatin1String("emitida")) {
            ++emitidas;
            valorEmitidas += r.valorNota;
        }
    }
    if (linhas.isEmpty())
        rodape->setText(QStringLiteral("Nenhuma sessão cobrada em %1/%2.").arg(mes->currentText()).arg(a));
    else
        rodape->setText(QStringLiteral("%1 paciente(s). Notas emitidas: %2 (R$ %3). A emitir: %4 (R$ %5).")
                            .arg(dados.pacientes)
                            .arg(emitidas)
                            .arg(reais(valorEmitidas))
                            .arg(aEmitir)
                            .arg(reais(valorAEmitir)));
    // Sorts again by the column the user had chosen; from here on a table row number may differ
    // from its index in `linhas`.
    tabela->setSortingEnabled(true);
    // The signals are still blocked, so the selection and tick handlers did not run; the buttons
    // are brought up to date by hand.
    for (QPushButton* b : { ver, copiar, cancelar, substituir })
        b->setEnabled(false);
    atualizarBotaoEmitir();
    tabela->blockSignals(bloqueado);
}

void NotasFiscaisDialog::preencherLinha(int linha, int indice, bool comNotaEmitida, int a, int m)
{
    const Nfse::ResumoMes& r = linhas.at(indice);
    const bool valido = Nfse::tomadorValido(r);
    Nfse::Fila* fila = Nfse::Fila::instancia();
    // The queue is asked by patient and month, not by note. Without the comNota test, a patient's
    // finished notes would also show as queued.
    const bool naFila = !r.comNota && fila->contem(r.idPaciente, a, m);

    auto* nome = new ItemOrdenavel(r.nome);
    nome->setData(kPapelIndice, indice);
    // A new table item is tickable by default, so the flag is removed here and given back only in
    // the last branch below.
    Qt::ItemFlags bandeiras = nome->flags() & ~Qt::ItemIsUserCheckable;
    Qt::CheckState marca = Qt::Unchecked;
    QString dica;
    // The order decides which reason wins: a finished note, then the queue, then a patient who
    // already has an issued note, then an invalid holder. Only an open row that passes all four
    // can be ticked.
    if (r.comNota) {
        const QString& s = r.situacaoNota;
        marca = s == QLatin1String("emitida") ? Qt::Checked : Qt::Unchecked;
        dica = s == QLatin1String("emitida")   ? QStringLiteral("Nota emitida.")
            : s == QLatin1String("substituida") ? QStringLiteral("Nota substituída por outra (não vale mais).")
                                                : QStringLiteral("Nota cancelada.");
    } else if (naFila) {
        marca = Qt::Checked;
        dica = kNaFila;
    } else if (comNotaEmitida) {
        dica = QStringLiteral("Nota a mais que não saiu: tente de novo pelo botão Nota Fiscal do paciente.");
    } else if (!valido) {
        dica = r.pessoaJuridica
            ? QStringLiteral("Sem razão social/CNPJ válido no cadastro: corrija em Meus Pacientes > Contato para "
                             "poder marcar.")
            : QStringLiteral("Sem CPF válido no cadastro: corrija em Meus Pacientes para poder marcar.");
    } else {
        bandeiras |= Qt::ItemIsUserCheckable;
    }
    nome->setFlags(bandeiras);
    // Setting a state draws the box even on a row that can't be ticked, so issued and queued rows
    // show a fixed tick.
    nome->setCheckState(marca);
    nome->setToolTip(dica);
    tabela->setItem(linha, 0, nome);

    auto* documento = new ItemOrdenavel(formatarDocumento(r.documento));
    if (!r.tomador.isEmpty() && r.tomador != r.nome)
        documento->setToolTip(
            TextoRico::dePlano(QStringLiteral("A nota sai em nome de ") + r.tomador + QStringLiteral(" (quem paga).")));
    tabela->setItem(linha, 1, documento);

    // The number of days goes along with the text, as the day list itself says little about order:
    // "03, 10, 17" carries 3.
    tabela->setItem(linha, 2, new ItemOrdenavel(r.dias.join(QStringLiteral(", ")), int(r.dias.size())));

    // A note may have been issued for another amount than the month's sessions, so its row shows
    // the note's value and leaves the session total to the tooltip.
    const double valor = r.comNota ? r.valorNota : r.valor;
    auto* itemValor = new ItemOrdenavel(reais(valor), valor);
    itemValor->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    itemValor->setToolTip(r.comNota
            ? QStringLiteral("Valor da nota. Sessões do mês: R$ %1.").arg(reais(r.valor))
            : QStringLiteral("Total das sessões do mês. Para emitir com outro valor, use o botão\n"
                             "Nota Fiscal no cadastro do paciente (Meus Pacientes)."));
    tabela->setItem(linha, 3, itemValor);

    const QString numero = r.comNota ? Nfse::numeroNfse(r.idNota) : QString();
    bool numerico = false;
    const double chaveNumero = numero.toDouble(&numerico);
    // No number gives -1 and a text that is not a number gives 0, which keeps rows without a note
    // below those with one.
    auto* itemNumero = new ItemOrdenavel(numero, numero.isEmpty() ? -1.0 : (numerico ? chaveNumero : 0.0));
    itemNumero->setTextAlignment(Qt::AlignCenter);
    tabela->setItem(linha, 4, itemNumero);

    // While a patient is queued, the queue's live status takes the place of the stored situation,
    // which may come from an earlier attempt.
    auto* situacao = new ItemOrdenavel(
        naFila ? fila->status(r.idPaciente, a, m) : textoSituacaoLinha(r, valido));
    QString detalhe = r.mensagensNota;
    if (!r.chaveNota.isEmpty())
        detalhe += QStringLiteral("\nChave: ") + r.chaveNota;
    if (!detalhe.isEmpty()) {
        // The national service's messages are outside text.
        situacao->setToolTip(TextoRico::dePlano(detalhe));
        situacao->setData(kPapelDica, detalhe);
    }
    tabela->setItem(linha, kColSituacao, situacao);
}

const Nfse::ResumoMes* NotasFiscaisDialog::elemento(int linha) const
{
    // currentRow is -1 when nothing is selected, so a negative row gives null and callers can pass
    // it on untested.
    const QTableWidgetItem* item = linha >= 0 ? tabela->item(linha, 0) : nullptr;
    if (!item)
        return nullptr;
    bool ok = false;
    const int i = item->data(kPapelIndice).toInt(&ok);
    return ok && i >= 0 && i < linhas.size() ? &linhas.at(i) : nullptr;
}

bool NotasFiscaisDialog::escolhida(int linha) const
{
    const QTableWidgetItem* item = tabela->item(linha, 0);
    // The tick alone is not enough: issued and queued rows are ticked too, but can't be chosen.
    return item && (item->flags() & Qt::ItemIsUserCheckable) && item->checkState() == Qt::Checked;
}

void NotasFiscaisDialog::atualizarBotaoEmitir()
{
    int n = 0;
    for (int l = 0; l < tabela->rowCount(); ++l)
        if (escolhida(l))
            ++n;
    emitir->setText(n > 0 ? QStringLiteral("Emitir selecionadas (%1)").arg(n) : QStringLiteral("Emitir selecionadas"));
    emitir->setEnabled(n > 0);
}

void NotasFiscaisDialog::atualizarBotoesNota()
{
    const Nfse::ResumoMes* r = elemento(tabela->currentRow());
    // Viewing and copying need just a key, so they also work for a cancelled note that has one.
    // Cancelling and replacing need a note that is still issued.
    const bool comChave = r && !r->chaveNota.isEmpty();
    ver->setEnabled(comChave);
    copiar->setEnabled(comChave);
    const bool emitida = r && r->situacaoNota == QLatin1String("emitida") && r->idNota > 0;
    cancelar->setEnabled(emitida);
    substituir->setEnabled(emitida);
}

void NotasFiscaisDialog::acompanharFila()
{
    const int a = anoMostrado();
    const int m = mesMostrado();
    const Nfse::Fila* fila = Nfse::Fila::instancia();
    for (int l = 0; l < tabela->rowCount(); ++l) {
        const Nfse::ResumoMes* r = elemento(l);
        // Finished notes can't change through the queue, and their patient may be queued for
        // another one.
        if (!r || r->comNota)
            continue;
        QTableWidgetItem* primeira = tabela->item(l, 0);
        if (fila->contem(r->idPaciente, a, m)) {
            if (QTableWidgetItem* situacao = tabela->item(l, kColSituacao))
                situacao->setText(fila->status(r->idPaciente, a, m));
            // Setting the tick while the row is still tickable would count it as chosen. The
            // signals stay off until the flag is gone, and one recount follows after the loop.
            const QSignalBlocker bloqueio(tabela);
            primeira->setToolTip(kNaFila);
            primeira->setCheckState(Qt::Checked);
            primeira->setFlags(primeira->flags() & ~Qt::ItemIsUserCheckable);
        } else if (primeira->toolTip().startsWith(QStringLiteral("Na fila"))) {
            QTimer::singleShot(0, this, &NotasFiscaisDialog::carregar);
            return;
        }
    }
    atualizarBotaoEmitir();
}

int NotasFiscaisDialog::notaEscolhida(QString* chave) const
{
    const Nfse::ResumoMes* r = elemento(tabela->currentRow());
    if (!r || r->chaveNota.isEmpty())
        return 0;
    // `chave` is written only when the row has a key; on a return of 0 for a missing row or key it
    // keeps its earlier content.
    if (chave)
        *chave = r->chaveNota;
    return r->idNota;
}

void NotasFiscaisDialog::verNota()
{
    const int id = notaEscolhida();
    if (id <= 0)
        return;
    DanfseDialog nota(id, this);
    nota.exec();
}

void NotasFiscaisDialog::copiarChave()
{
    QString chave;
    if (notaEscolhida(&chave) <= 0)
        return;
    QApplication::clipboard()->setText(chave);
    // The message stays until the next carregar writes the totals again.
    rodape->setText(QStringLiteral("Chave copiada: ") + chave);
}

void NotasFiscaisDialog::configurar()
{
    NfseConfigDialog dialogo(this, false);
    if (dialogo.exec() != QDialog::Accepted)
        return;
    // The environment may have changed, and with it which notes count, so label, competence
    // choices and rows are all renewed. A dismissed form changes nothing here.
    atualizarAmbiente();
    preencherCompetencia(competencia, dicaCompetencia, anoMostrado(), mesMostrado());
    carregar();
}

void NotasFiscaisDialog::atualizarAmbiente()
{
    const Nfse::Config config = Nfse::carregarConfig();
    rotuloAmbiente->setText(Nfse::nomeAmbiente(config.ambiente));
    // "1" is the value for which emitirSelecionadas warns of real invoices; it shows green and any
    // other value orange.
    rotuloAmbiente->setStyleSheet(config.ambiente == QLatin1String("1")
            ? QStringLiteral("color: #1E8449; font-weight: bold;")
            : QStringLiteral("color: #CA6F1E; font-weight: bold;"));
}
