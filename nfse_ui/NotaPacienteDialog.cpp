/*
 * Shows one patient's month and invoices, and decides which actions are open. carregar rereads the
 * configuration, the month's summary and the notes, works out which charged appointments no note
 * covers yet, and sets the amount, description, status and buttons from that. The notes table is
 * refreshed on its own by carregarNotas, which keeps the selected note. Two background queues
 * drive updates: the issuing queue through acompanharFila, the e-mail queue straight into the
 * table. Buttons on the selected note read its data from the row's first cell.
 */
#include "nfse_ui/NotaPacienteDialog.h"

#include "app/Relogio.h"
#include "nfse/NfseConfig.h"
#include "nfse/NfseDanfseDados.h"
#include "nfse/NfseDescricao.h"
#include "nfse/NfseFila.h"
#include "nfse/NfseFilaEmail.h"
#include "nfse/NfseNotas.h"
#include "nfse_ui/CancelarNota.h"
#include "nfse_ui/Competencia.h"
#include "nfse_ui/DanfseDialog.h"
#include "nfse_ui/ItemOrdenavel.h"
#include "nfse_ui/NotaPacienteDados.h"
#include "nfse_ui/NotasFiscaisDados.h"
#include "nfse_ui/SubstituirNota.h"
#include "shell/DialogoNaTela.h"
#include "ui/ColunasTabela.h"
#include "ui/TextoRico.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// These roles sit only on the first cell of each row, and dadoEscolhido and abrirNotaDaLinha read
// them there. kPapelFora marks a cancelled or replaced note, which can still be viewed but no
// longer acted on.
constexpr int kPapelChave = Qt::UserRole;
constexpr int kPapelId = Qt::UserRole + 1;
constexpr int kPapelEmitida = Qt::UserRole + 2;
constexpr int kPapelFora = Qt::UserRole + 4;

const QString kSegundoPlano = QStringLiteral("  (em segundo plano: pode fechar esta janela)");

QString primeiraLinha(const QString& texto)
{
    return texto.section(QLatin1Char('\n'), 0, 0);
}

QLabel* rotuloPlano()
{
    // Plain text is forced because these labels show names and service messages, in which a "<"
    // must not be read as markup.
    auto* l = new QLabel;
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    return l;
}

} // namespace

// The widgets must exist before the month is set, and the month before the competência list is
// filled from it. The first carregar comes last and brings the fields and buttons into a
// consistent state.
NotaPacienteDialog::NotaPacienteDialog(int idPaciente_, QWidget* parent)
    : QDialog(parent)
    , idPaciente(idPaciente_)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT nome FROM meus_pacientes WHERE id = ?"));
    q.addBindValue(idPaciente);
    // simplified also removes line breaks and doubled spaces, which would spoil the window title.
    // If the patient isn't found the name stays empty and the window still opens.
    if (q.exec() && q.next())
        nome = q.value(0).toString().simplified();
    setWindowTitle(QStringLiteral("Nota fiscal — ") + nome);
    DialogoNaTela::dimensionar(this, QSize(760, 620));
    montar();

    const QDate inicio = NotasFiscaisDados::mesInicial(0, 0);
    {
        const QSignalBlocker b1(mes);
        const QSignalBlocker b2(ano);
        mes->setCurrentIndex(inicio.month() - 1);
        ano->setValue(inicio.year());
    }
    preencherCompetencia(competencia, dicaCompetencia, anoEscolhido(), mesEscolhido());

    // The competência choices depend on the month, so they are rebuilt before the rest is loaded.
    // An amount typed for the previous month is replaced by carregar.
    const auto trocarMes = [this] {
        preencherCompetencia(competencia, dicaCompetencia, anoEscolhido(), mesEscolhido());
        carregar();
    };
    connect(mes, qOverload<int>(&QComboBox::currentIndexChanged), this, trocarMes);
    connect(ano, qOverload<int>(&QSpinBox::valueChanged), this, trocarMes);
    // A typed amount affects only whether the month's note can be issued, so the button is worked
    // out again without a reload, which would overwrite the amount.
    connect(valor, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
        [this] { btnEmitirMes->setEnabled(podeEmitirMes()); });
    connect(btnEmitirMes, &QPushButton::clicked, this, &NotaPacienteDialog::emitirMes);
    connect(btnSessoesEscolhidas, &QPushButton::clicked, this, &NotaPacienteDialog::notaSessoesEscolhidas);
    connect(btnVerNotaMes, &QPushButton::clicked, this, &NotaPacienteDialog::verNotaDoMes);
    connect(tabela, &QTableWidget::cellDoubleClicked, this, [this](int linha, int) { abrirNotaDaLinha(linha); });
    // An e-mail changes only the status column. Refreshing just the table leaves an amount the
    // user is typing untouched, which carregar would reset.
    connect(Nfse::FilaEmail::instancia(), &Nfse::FilaEmail::mudou, this, &NotaPacienteDialog::carregarNotas);
    connect(tabela, &QTableWidget::itemSelectionChanged, this, &NotaPacienteDialog::atualizarBotoesNota);
    connect(btnVerNota, &QPushButton::clicked, this, &NotaPacienteDialog::verNotaEscolhida);
    connect(btnEmail, &QPushButton::clicked, this, &NotaPacienteDialog::enviarNotaEscolhida);
    connect(btnCancelar, &QPushButton::clicked, this, &NotaPacienteDialog::cancelarNotaEscolhida);
    connect(btnSubstituir, &QPushButton::clicked, this, &NotaPacienteDialog::substituirNotaEscolhida);
    connect(Nfse::Fila::instancia(), &Nfse::Fila::mudou, this, &NotaPacienteDialog::acompanharFila);
    carregar();
    mes->setFocus();
}

// Builds and lays out the widgets without loading any data. Apart from the close button, signals
// are connected by the constructor afterwards.
void NotaPacienteDialog::montar()
{
    auto* v = new QVBoxLayout(this);

    auto* topo = new QHBoxLayout;
    topo->addWidget(new QLabel(QStringLiteral("Sessões de:")));
    mes = new QComboBox;
    const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    // The item carries the month number 1 to 12 as data, so mesEscolhido doesn't depend on the
    // position or the language of the name.
    for (int m = 1; m <= 12; ++m)
        mes->addItem(br.standaloneMonthName(m, QLocale::LongFormat), m);
    topo->addWidget(mes);
    ano = new QSpinBox;
    // The spin box clamps to this range, so a starting year outside it becomes 2025 or 2100.
    ano->setRange(2025, 2100);
    topo->addWidget(ano);
    topo->addSpacing(20);
    topo->addWidget(new QLabel(QStringLiteral("Competência:")));
    competencia = new QComboBox;
    topo->addWidget(competencia);
    topo->addSpacing(20);
    ambiente = new QLabel;
    topo->addWidget(ambiente);
    topo->addStretch();
    v->addLayout(topo);

    dicaCompetencia = new QLabel;
    dicaCompetencia->setAlignment(Qt::AlignRight);
    v->addWidget(dicaCompetencia);

    auto* form = new QFormLayout;
    sessoes = rotuloPlano();
    form->addRow(QStringLiteral("Sessões do mês:"), sessoes);
    tomador = rotuloPlano();
    form->addRow(QStringLiteral("Em nome de:"), tomador);
    valor = new QDoubleSpinBox;
    valor->setRange(0, 999999.99);
    valor->setDecimals(2);
    valor->setPrefix(QStringLiteral("R$ "));
    valor->setLocale(br);
    valor->setMaximumWidth(180);
    valor->setToolTip(QStringLiteral("Já vem com o total das sessões do mês. Mude se a nota for de outro valor\n"
                                     "(desconto, pacote, pagamento parcial). As sessões não mudam."));
    form->addRow(QStringLiteral("Valor da nota:"), valor);
    descricao = new QPlainTextEdit;
    descricao->setReadOnly(true);
    descricao->setMaximumHeight(80);
    form->addRow(QStringLiteral("Descrição:"), descricao);
    situacao = rotuloPlano();
    // Lets the user copy the status, for instance the text of a rejection.
    situacao->setTextInteractionFlags(Qt::TextSelectableByMouse);
    form->addRow(QStringLiteral("Situação:"), situacao);
    v->addLayout(form);

    auto* acoes = new QHBoxLayout;
    btnEmitirMes = new QPushButton(QStringLiteral("Emitir nota do mês"));
    btnEmitirMes->setToolTip(QStringLiteral("Uma nota com todas as sessões do mês (o valor acima)"));
    acoes->addWidget(btnEmitirMes);
    btnSessoesEscolhidas = new QPushButton(QStringLiteral("Nota de sessões escolhidas..."));
    btnSessoesEscolhidas->setToolTip(QStringLiteral("Uma nota só das sessões que você marcar (ex.: uma nota por "
                                                    "sessão).\nPode ser emitida mesmo que já exista nota neste mês."));
    acoes->addWidget(btnSessoesEscolhidas);
    btnVerNotaMes = new QPushButton(QStringLiteral("Ver / imprimir a nota"));
    btnVerNotaMes->setToolTip(
        QStringLiteral("Mostra a nota (guardada no sistema): imprimir, salvar em PDF ou enviar por e-mail"));
    acoes->addWidget(btnVerNotaMes);
    acoes->addStretch();
    v->addLayout(acoes);

    v->addSpacing(8);
    v->addWidget(new QLabel(QStringLiteral("<b>Notas deste paciente</b>")));

    tabela = new QTableWidget(0, 4);
    tabela->setHorizontalHeaderLabels({ QStringLiteral("Sessões de"), QStringLiteral("Valor"),
        QStringLiteral("Situação"), QStringLiteral("Nº nota") });
    tabela->setSelectionBehavior(QAbstractItemView::SelectRows);
    tabela->setSelectionMode(QAbstractItemView::SingleSelection);
    tabela->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabela->verticalHeader()->hide();
    QHeaderView* h = tabela->horizontalHeader();
    for (int c = 0; c < 4; ++c)
        h->setSectionResizeMode(c, c == 2 ? QHeaderView::Stretch : QHeaderView::ResizeToContents);
    ColunasTabela::lembrarLarguras(tabela);
    ColunasTabela::ajustar(tabela, { 2 });
    tabela->setToolTip(QStringLiteral("Dois cliques numa nota emitida: abre a nota. Clique no título para ordenar."));
    h->setSectionsClickable(true);
    h->setSortIndicatorShown(true);
    // Enabling sorting sorts at once by the column the indicator names. With -1 it names none, so
    // the notes keep the order they were read in until a title is clicked.
    h->setSortIndicator(-1, Qt::AscendingOrder);
    tabela->setSortingEnabled(true);
    v->addWidget(tabela, 1);

    auto* baixo = new QHBoxLayout;
    btnVerNota = new QPushButton(QStringLiteral("Ver / imprimir esta nota"));
    btnEmail = new QPushButton(QStringLiteral("Enviar por e-mail"));
    btnEmail->setToolTip(
        QStringLiteral("Envia o PDF da nota escolhida para o e-mail do paciente (campo Email do cadastro)"));
    btnSubstituir = new QPushButton(QStringLiteral("Substituir nota..."));
    btnSubstituir->setToolTip(
        QStringLiteral("Corrige a nota escolhida (algum dado errado): sai uma nota nova que substitui esta"));
    btnCancelar = new QPushButton(QStringLiteral("Cancelar nota..."));
    btnCancelar->setToolTip(QStringLiteral(
        "Cancela a nota escolhida na Sefin (na maioria das prefeituras, direto só no mês da emissão)"));
    for (QPushButton* b : { btnVerNota, btnEmail, btnSubstituir, btnCancelar }) {
        // With no row selected there is no note to act on; atualizarBotoesNota opens them for the
        // selected one.
        b->setEnabled(false);
        baixo->addWidget(b);
    }
    baixo->addStretch();
    auto* fechar = new QPushButton(QStringLiteral("Fechar"));
    connect(fechar, &QPushButton::clicked, this, &NotaPacienteDialog::reject);
    baixo->addWidget(fechar);
    v->addLayout(baixo);
}

int NotaPacienteDialog::anoEscolhido() const
{
    return ano->value();
}

int NotaPacienteDialog::mesEscolhido() const
{
    return mes->currentData().toInt();
}

// True from the first day of the chosen month: for April it is false on 31 March and true on 1
// April. It keeps notes from being issued for a month that hasn't begun.
bool NotaPacienteDialog::mesJaComecou() const
{
    return Relogio::hoje() >= QDate(anoEscolhido(), mesEscolhido(), 1);
}

// Rebuilds everything that depends on the month and can be called at any time. It overwrites the
// amount field, so callers that must spare a typed amount use carregarNotas instead.
void NotaPacienteDialog::carregar()
{
    const Nfse::Config config = Nfse::carregarConfig();
    ambiente->setText(Nfse::nomeAmbiente(config.ambiente));
    ambiente->setStyleSheet(config.ambiente == QLatin1String("1")
            ? QStringLiteral("color: #1E8449; font-weight: bold;")
            : QStringLiteral("color: #CA6F1E; font-weight: bold;"));

    const int a = anoEscolhido();
    const int m = mesEscolhido();
    // Cleared before the search, so that a month without charged appointments doesn't keep the
    // previous month's payer, status or note.
    resumo = Nfse::ResumoMes();
    temResumo = false;
    for (const Nfse::ResumoMes& r : Nfse::resumoDoMes(a, m, config.ambiente))
        if (r.idPaciente == idPaciente) {
            resumo = r;
            temResumo = true;
            break;
        }
    situacaoMes = resumo.situacaoNota;
    chaveMes = resumo.chaveNota;
    // Both flags stay false while no note covers an appointment, so a false haSessoesSemNota alone
    // doesn't mean that all are covered. chavesSemNota and valorSemNota are likewise filled only
    // when some appointments are already in a note.
    haSessoesSemNota = false;
    todasComNota = false;
    chavesSemNota.clear();
    valorSemNota = 0;

    double novoValor = 0;
    QString novaDescricao;
    if (!temResumo) {
        sessoes->setText(QStringLiteral(
            "Nenhuma sessão cobrada neste mês (marque comparecimento ou falta cobrada na Agenda do Dia)."));
        tomador->setText(QStringLiteral("—"));
    } else {
        QString texto = QStringLiteral("%1 — %2 (total R$ %3)")
                            .arg(resumo.quantidade == 1 ? QStringLiteral("1 sessão")
                                                        : QStringLiteral("%1 sessões").arg(resumo.quantidade),
                                resumo.dias.join(QStringLiteral(", ")), dinheiroBr(resumo.valor));
        // The payer's name is used when there is one, otherwise the patient's; the label of the
        // document follows the payer's kind.
        tomador->setText((resumo.tomador.isEmpty() ? resumo.nome : resumo.tomador)
            + (resumo.pessoaJuridica ? QStringLiteral(" — CNPJ ") : QStringLiteral(" — CPF "))
            + formatarDocumento(resumo.documento));

        const QList<Nfse::SessaoCobrada> lista = Nfse::sessoesCobradas(idPaciente, a, m);
        // The keys of the result are positions in `lista`, which is why the loop below must walk
        // that same list. The text lines about the notes aren't needed here.
        const QHash<int, QString> marcas = sessoesEmNotas(idPaciente, a, m, config, lista, nullptr);
        if (marcas.isEmpty()) {
            // Nothing is covered yet, so the proposal is the whole month: its total and a
            // description built from all its appointments.
            novoValor = resumo.valor;
            if (resumo.quantidade > 0)
                novaDescricao = Nfse::descricaoServico(config.descricao_modelo, resumo, a, m);
        } else {
            double emNotas = 0;
            // A copy of the summary keeps the payer and the other data, while the days,
            // descriptions and count are rebuilt from the uncovered appointments. With four at
            // 150,00 and two of them in a note, it ends with two days and 300,00, which the amount
            // field and the description then propose.
            Nfse::ResumoMes livres = resumo;
            livres.dias.clear();
            livres.descricoes.clear();
            livres.quantidade = 0;
            for (int i = 0; i < lista.size(); ++i) {
                const Nfse::SessaoCobrada& s = lista.at(i);
                if (marcas.contains(i)) {
                    emNotas += s.valor;
                    continue;
                }
                // A charged absence carries an F after its day: the 5th is written "05F".
                livres.dias << s.data.toString(QStringLiteral("dd")) + (s.falta ? QStringLiteral("F") : QString());
                livres.descricoes << s.descricao;
                valorSemNota += s.valor;
                ++livres.quantidade;
                chavesSemNota << Nfse::chaveSessao(s.data, s.horario);
            }
            livres.valor = valorSemNota;
            haSessoesSemNota = livres.quantidade > 0;
            todasComNota = livres.quantidade == 0;
            texto += QStringLiteral("\nJá em nota: R$ %1 — sem nota: %2 (R$ %3)")
                         .arg(dinheiroBr(emNotas),
                             haSessoesSemNota ? livres.dias.join(QStringLiteral(", ")) : QStringLiteral("nenhuma sessão"),
                             dinheiroBr(valorSemNota));
            novoValor = valorSemNota;
            if (haSessoesSemNota)
                novaDescricao = Nfse::descricaoServico(config.descricao_modelo, livres, a, m);
        }
        sessoes->setText(texto);
    }
    {
        // The amount is set by code here, and its signal would work out the issue button halfway
        // through the load; the button is set below, when everything is known.
        const QSignalBlocker b(valor);
        valor->setValue(novoValor);
    }
    descricao->setPlainText(novaDescricao);

    situacao->setText(textoSituacao());
    // Remembered so that acompanharFila can tell that the month has just left the queue.
    acompanhandoFila = mesNaFila();
    // Closed when there is nothing left to issue: an issued month without uncovered appointments,
    // or one whose appointments are all in notes whatever status the summary gives. It is also
    // closed while the month waits in the queue.
    valor->setEnabled(temResumo && !(situacaoMes == QLatin1String("emitida") && !haSessoesSemNota)
        && !todasComNota && !acompanhandoFila);
    btnEmitirMes->setEnabled(podeEmitirMes());
    btnSessoesEscolhidas->setEnabled(podeEscolherSessoes());
    btnVerNotaMes->setEnabled(!chaveMes.isEmpty());
    carregarNotas();
}

// The first case that applies wins, so the order matters. A queued month shows the queue's
// progress instead of its stored status, and an issued month with uncovered appointments is tested
// before the plain issued one.
QString NotaPacienteDialog::textoSituacao() const
{
    const QString& dps = resumo.nDpsNota;
    if (mesNaFila())
        return Nfse::Fila::instancia()->status(idPaciente, anoEscolhido(), mesEscolhido()) + kSegundoPlano;
    if (situacaoMes == QLatin1String("emitida") && haSessoesSemNota)
        return QStringLiteral("✅ Emitida (DPS nº %1) — há sessões sem nota: \"Emitir nota do mês\" emite uma nota a "
                              "mais só com elas.")
            .arg(dps);
    if (situacaoMes == QLatin1String("emitida"))
        return QStringLiteral("✅ Emitida (DPS nº %1)").arg(dps);
    if (situacaoMes == QLatin1String("cancelada"))
        return QStringLiteral("🚫 A nota deste mês (DPS nº %1) foi cancelada — pode emitir uma nova.").arg(dps);
    if (situacaoMes == QLatin1String("pendente"))
        return QStringLiteral("⏳ Sem resposta da Sefin na última tentativa — emita de novo (o sistema confere antes "
                              "se a nota já foi gerada).");
    if (situacaoMes == QLatin1String("rejeitada"))
        return QStringLiteral("❌ ") + resumo.mensagensNota;
    // Reached only when none of the statuses above applies. An invalid payer is shown before "Não
    // emitida" because it also keeps both issue buttons closed.
    if (temResumo && !Nfse::tomadorValido(resumo))
        return resumo.pessoaJuridica
            ? QStringLiteral("⚠ ") + Nfse::problemaTomador(resumo)
            : QStringLiteral("⚠ Sem CPF válido: corrija o CPF do paciente (ou de quem paga) no cadastro.");
    return temResumo ? QStringLiteral("Não emitida") : QString();
}

// Rebuilds the table from the stored notes of the configured environment, so test and production
// notes never appear together. The selected note is remembered by id, since its row may change.
void NotaPacienteDialog::carregarNotas()
{
    const Nfse::Config config = Nfse::carregarConfig();
    const int escolhida = idNotaEscolhida();
    // With sorting on, filling a cell of the sorted column could move the row at once, and the
    // next cells would land on another note.
    tabela->setSortingEnabled(false);
    tabela->setRowCount(0);
    Nfse::FilaEmail* filaEmail = Nfse::FilaEmail::instancia();
    for (const Nfse::Nota& n : Nfse::notasDoPaciente(idPaciente)) {
        if (n.ambiente != config.ambiente)
            continue;
        const int linha = tabela->rowCount();
        tabela->insertRow(linha);

        // Appointments may belong to one month and the note to another; in that case both months
        // are shown.
        const bool outraCompetencia = !n.competenciaNota.isEmpty() && n.competenciaNota != n.competencia;
        // The second argument is the sorting key. The id is padded to ten digits, so that
        // comparing text also orders notes of the same month by number: 9 becomes 0000000009 and
        // comes before 0000000042.
        auto* de = new ItemOrdenavel(outraCompetencia ? mesPorExtenso(n.competencia) + QStringLiteral(" (comp. ")
                    + mesPorExtenso(n.competenciaNota) + QStringLiteral(")")
                                                      : mesPorExtenso(n.competencia),
            n.competencia + QStringLiteral("|%1").arg(n.id, 10, 10, QLatin1Char('0')));
        if (outraCompetencia)
            de->setToolTip(QStringLiteral("Sessões de ") + mesPorExtenso(n.competencia)
                + QStringLiteral("; competência na nota: ") + mesPorExtenso(n.competenciaNota) + QStringLiteral("."));
        de->setData(kPapelChave, n.chaveAcesso);
        de->setData(kPapelId, n.id);
        de->setData(kPapelEmitida, n.situacao == QLatin1String("emitida"));
        de->setData(kPapelFora,
            n.situacao == QLatin1String("cancelada") || n.situacao == QLatin1String("substituida"));
        tabela->setItem(linha, 0, de);

        // Sorted by the number and not by its text, in which "1.000,00" would come before
        // "200,00".
        auto* v = new ItemOrdenavel(dinheiroBr(n.valor), n.valor);
        v->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        tabela->setItem(linha, 1, v);

        QString textoSit;
        // The tooltip starts as the note's stored messages. For an issued note with an e-mail
        // status, the full e-mail text replaces it, while the cell shows just its first line.
        QString dica = n.mensagens;
        if (n.situacao == QLatin1String("emitida")) {
            textoSit = QStringLiteral("✅ Emitida");
            const QString email = filaEmail->textoSituacao(n.id);
            if (!email.isEmpty()) {
                textoSit += QStringLiteral("  —  ") + primeiraLinha(email);
                dica = email;
            }
        } else if (n.situacao == QLatin1String("cancelada")) {
            textoSit = QStringLiteral("🚫 Cancelada");
        } else if (n.situacao == QLatin1String("substituida")) {
            textoSit = QStringLiteral("🔁 ") + primeiraLinha(n.mensagens);
        } else if (n.situacao == QLatin1String("pendente")) {
            textoSit = QStringLiteral("⏳ Sem resposta");
        } else {
            // Every other status lands here, not only a rejection, and shows the first line of its
            // messages; the tooltip has the rest.
            textoSit = QStringLiteral("❌ ") + primeiraLinha(n.mensagens);
        }
        auto* s = new ItemOrdenavel(textoSit);
        // Tooltips detect rich text by themselves, so the plain message is converted first and its
        // characters appear as they are.
        if (!dica.isEmpty())
            s->setToolTip(TextoRico::dePlano(dica));
        tabela->setItem(linha, 2, s);

        const bool comNumero = n.situacao == QLatin1String("emitida") || n.situacao == QLatin1String("cancelada")
            || n.situacao == QLatin1String("substituida");
        // Only notes that were issued at some point are asked for their number; the others show
        // the DPS number.
        const QString numero = comNumero ? Nfse::numeroNfse(n.id) : QString();
        ItemOrdenavel* num = nullptr;
        if (!numero.isEmpty())
            num = new ItemOrdenavel(numero, numero.toLongLong());
        else
            num = new ItemOrdenavel(n.nDps.isEmpty() ? QString() : QStringLiteral("DPS ") + n.nDps, -1);
        num->setToolTip(QStringLiteral("Nº da NFS-e: ") + (numero.isEmpty() ? QStringLiteral("—") : numero)
            + QStringLiteral("\nNº da DPS: ") + n.nDps);
        tabela->setItem(linha, 3, num);
    }
    // Sorting is applied again at this point and may move rows, so the selected note can only be
    // looked up afterwards.
    tabela->setSortingEnabled(true);
    // An id of 0 means that nothing was selected. If the note is no longer listed, the table is
    // left without a selection.
    if (escolhida > 0)
        for (int l = 0; l < tabela->rowCount(); ++l)
            if (tabela->item(l, 0) && tabela->item(l, 0)->data(kPapelId).toInt() == escolhida) {
                tabela->selectRow(l);
                break;
            }
    atualizarBotoesNota();
}

// Whole rows are selected, so the row of the first selected item is enough to find the cell that
// holds the data. With no selection it gives an empty variant, which callers read as 0, false or
// an empty string.
QVariant NotaPacienteDialog::dadoEscolhido(int papel) const
{
    const QList<QTableWidgetItem*> itens = tabela->selectedItems();
    if (itens.isEmpty())
        return QVariant();
    const QTableWidgetItem* primeira = tabela->item(itens.first()->row(), 0);
    return primeira ? primeira->data(papel) : QVariant();
}

// An issued note needs an access key before it can be sent, cancelled or replaced. Cancelled and
// replaced notes with a key can only be viewed. Sending is also closed while the e-mail queue
// still holds the note.
void NotaPacienteDialog::atualizarBotoesNota()
{
    const QString chave = dadoEscolhido(kPapelChave).toString();
    const bool emitida = dadoEscolhido(kPapelEmitida).toBool() && !chave.isEmpty();
    const bool fora = dadoEscolhido(kPapelFora).toBool();
    btnVerNota->setEnabled(!chave.isEmpty() && (emitida || fora));
    btnEmail->setEnabled(emitida && !Nfse::FilaEmail::instancia()->contem(idNotaEscolhida()));
    btnCancelar->setEnabled(emitida);
    btnSubstituir->setEnabled(emitida);
}

int NotaPacienteDialog::idNotaEscolhida() const
{
    return dadoEscolhido(kPapelId).toInt();
}

bool NotaPacienteDialog::mesNaFila() const
{
    return Nfse::Fila::instancia()->contem(idPaciente, anoEscolhido(), mesEscolhido());
}

// Needs appointments to bill, a month that has begun and isn't queued, a valid payer and an
// amount. carregar must have set the month's fields first, since only the queue, the date and the
// amount are read afresh.
bool NotaPacienteDialog::podeEmitirMes() const
{
    // The field has two decimals, so its smallest amount is 0.01; a limit of 0.004 refuses zero
    // without comparing doubles for equality.
    return temResumo && !(situacaoMes == QLatin1String("emitida") && !haSessoesSemNota) && !todasComNota
        && !mesNaFila() && mesJaComecou() && valor->value() > 0.004 && Nfse::tomadorValido(resumo);
}

// Looser than podeEmitirMes: a month that already has its note, or whose appointments are all
// covered, still qualifies, and the amount field doesn't count.
bool NotaPacienteDialog::podeEscolherSessoes() const
{
    return temResumo && !mesNaFila() && mesJaComecou() && Nfse::tomadorValido(resumo);
}

// exec returns when the note's window is closed, and the full reload then picks up whatever is
// stored by that time.
void NotaPacienteDialog::verNotaDoMes()
{
    if (chaveMes.isEmpty() || resumo.idNota <= 0)
        return;
    DanfseDialog d(resumo.idNota, this);
    d.exec();
    carregar();
}

void NotaPacienteDialog::verNotaEscolhida()
{
    const int id = idNotaEscolhida();
    if (id <= 0)
        return;
    DanfseDialog d(id, this);
    d.exec();
    // Only the table is refreshed, so an amount typed for the month survives looking at a note.
    carregarNotas();
}

// Takes the row that was double-clicked and not the selection. A note without an access key has
// nothing to open and is ignored. On closing, the month is recalculated too, which resets the
// amount.
void NotaPacienteDialog::abrirNotaDaLinha(int linha)
{
    const QTableWidgetItem* primeira = tabela->item(linha, 0);
    if (!primeira || primeira->data(kPapelChave).toString().isEmpty())
        return;
    const int id = primeira->data(kPapelId).toInt();
    if (id <= 0)
        return;
    DanfseDialog d(id, this);
    d.exec();
    carregar();
}

// Called on every change of the issuing queue, including those for other patients. While this
// month is queued, it only updates the status and closes the inputs, so the same note isn't asked
// for twice.
void NotaPacienteDialog::acompanharFila()
{
    if (mesNaFila()) {
        situacao->setText(
            Nfse::Fila::instancia()->status(idPaciente, anoEscolhido(), mesEscolhido()) + kSegundoPlano);
        acompanhandoFila = true;
        valor->setEnabled(false);
        btnEmitirMes->setEnabled(false);
        btnSessoesEscolhidas->setEnabled(false);
    } else if (acompanhandoFila) {
        carregar();
    }
}

// The button's state is checked again here, and with nothing selected the test is false as well.
void NotaPacienteDialog::cancelarNotaEscolhida()
{
    if (!dadoEscolhido(kPapelEmitida).toBool())
        return;
    // The callback can run after this window was closed and destroyed; the guarded pointer is then
    // null and the reload is skipped.
    QPointer<NotaPacienteDialog> guarda(this);
    cancelarNotaComDialogo(this, idNotaEscolhida(), [guarda] {
        if (guarda)
            guarda->carregar();
    });
}

void NotaPacienteDialog::substituirNotaEscolhida()
{
    if (!dadoEscolhido(kPapelEmitida).toBool())
        return;
    QPointer<NotaPacienteDialog> guarda(this);
    // A replacement changes the old note and may add a new one, so the month's totals are reloaded
    // together with the table, under the same guard as in a cancellation.
    substituirNotaComDialogo(this, idNotaEscolhida(), [guarda] {
        if (guarda)
            guarda->carregar();
    });
}

void NotaPacienteDialog::reject()
{
    QDialog::reject();
}
