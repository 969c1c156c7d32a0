/*
 * Queues a patient's notes and their e-mails from the dialog. Both issuing paths run in the same
 * order: a guard on the dialog's state, the shared configuration and competência check, a question
 * to the user, the certificate, the enqueue and then a reload of the dialog. They differ in what
 * is billed: one takes the month as the dialog has loaded it, the other builds a form where
 * appointments are ticked and recounts value and description from the ticks. E-mailing goes
 * through a separate queue and needs only a chosen row and the patient's address. Any refusal or
 * cancelled step returns before anything is queued.
 */
#include "nfse_ui/NotaPacienteDialog.h"

#include "nfse/NfseConfig.h"
#include "nfse/NfseDescricao.h"
#include "nfse/NfseFila.h"
#include "nfse/NfseFilaEmail.h"
#include "nfse_ui/CertificadoSenha.h"
#include "nfse_ui/Competencia.h"
#include "nfse_ui/ConfirmarEmissao.h"
#include "nfse_ui/NotaPacienteDados.h"
#include "shell/DialogoNaTela.h"
#include "ui/Caixa.h"
#include "ui/ColunasTabela.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QString kTitulo = QStringLiteral("Nota fiscal");
const QString kTituloEmitir = QStringLiteral("Emitir nota fiscal");

QString perguntaEmitir(const QString& nome, const QString& mes, int ano, double valor, const QString& tomador,
    const QString& ambiente)
{
    // The six texts go in through a single arg call, which substitutes them in one pass, so a
    // percent sign followed by a digit inside a name or tomador is not taken for another
    // placeholder. That overload accepts only strings, hence the conversion of the year.
    return QStringLiteral("Emitir a nota de %1 (%2/%3) no valor de R$ %4?\n\nEm nome de: %5\nAmbiente: %6")
        .arg(nome, mes, QString::number(ano), dinheiroBr(valor), tomador, Nfse::nomeAmbiente(ambiente));
}

QString deVerdade(const Nfse::Config& config)
{
    // Only the value "1" adds the warning; any other environment adds an empty string, so callers
    // can append the result without testing it.
    return config.ambiente == QLatin1String("1") ? QStringLiteral("\n\nÉ uma nota fiscal DE VERDADE.") : QString();
}

} // namespace

// Fills both arguments for the caller, which may use them only when the result is true: the
// configuration is written before any check runs, so after a false it can be filled while the date
// is not. Each check here that fails tells the user why.
bool NotaPacienteDialog::prontoParaEmitir(Nfse::Config* saida, QDate* comp) const
{
    *saida = Nfse::carregarConfig();
    const Nfse::Config& config = *saida;
    // The message boxes need a non-const parent widget, while this method is const; the cast
    // serves only to pass the dialog as that parent.
    auto* pai = const_cast<NotaPacienteDialog*>(this);
    if (config.certificado_arquivo.isEmpty() || config.cod_municipio.size() != 7) {
        Caixa::informacao(pai, kTitulo,
            QStringLiteral("Antes, configure a nota fiscal em Meu Cadastro → Nota fiscal (certificado digital e "
                           "município)."));
        return false;
    }
    if (!exigirRegraCompetencia(pai, QStringLiteral("em Meu Cadastro → Nota fiscal")))
        return false;
    *comp = competencia->currentData().toDate();
    // A combo box with no current entry yields an empty QVariant, which converts to an invalid
    // date, so this also catches an empty competência list.
    if (!comp->isValid()) {
        Caixa::informacao(pai, kTitulo,
            QStringLiteral("Este mês ainda não começou: a nota só pode ser emitida no próprio mês ou depois."));
        return false;
    }
    return true;
}

// Issues for the whole month, or, when haSessoesSemNota is set, one additional note limited to the
// appointments in chavesSemNota.
void NotaPacienteDialog::emitirMes()
{
    if (!podeEmitirMes())
        return;
    Nfse::Config config;
    QDate comp;
    if (!prontoParaEmitir(&config, &comp))
        return;
    const int a = anoEscolhido();
    const int m = mesEscolhido();
    const double v = valor->value();
    QString pergunta = perguntaEmitir(nome, mes->currentText(), a, v, tomador->text(), config.ambiente);
    // The value expected for this note: with a month of 600 of which 200 has no note yet, an
    // additional note is compared with 200 and not with 600.
    const double base = haSessoesSemNota ? valorSemNota : resumo.valor;
    if (haSessoesSemNota)
        pergunta += QStringLiteral("\n\nJá existe nota neste mês. Esta será uma nota A MAIS, só das %1 sessão(ões) "
                                   "sem nota.")
                        .arg(chavesSemNota.size());
    // Half a cent of tolerance keeps floating-point residue in the sum from raising the warning,
    // while a real difference of one cent (449.99 against 450.00) still does.
    if (std::abs(v - base) >= 0.005)
        pergunta += QStringLiteral("\n\nAtenção: o valor é diferente do total das sessões (R$ %1).").arg(dinheiroBr(base));
    pergunta += deVerdade(config);

    int prazo = 0;
    OpcoesEmissao opcoes { QDate(a, m, 1), comp, 1, false };
    if (!confirmarEmissao(this, kTituloEmitir, pergunta, &prazo, &opcoes))
        return;
    // Asked for only after the user has confirmed; a null certificate ends the method with nothing
    // queued.
    const std::shared_ptr<NfseCore::Certificado> cert = certificadoParaEmissao(this);
    if (!cert)
        return;
    Nfse::Fila* fila = Nfse::Fila::instancia();
    if (!haSessoesSemNota) {
        // The month of the appointments and the competência travel as separate pairs: March 2025
        // appointments under an April competência pass 2025, 3, 2025, 4.
        fila->enfileirar(cert, a, m, comp.year(), comp.month(), { idPaciente }, { { idPaciente, v } }, prazo);
    } else {
        // The edited text wins; if it is blank after trimming, the description is generated again
        // from the configured template and the month's summary.
        QString texto = descricao->toPlainText().trimmed();
        if (texto.isEmpty())
            texto = Nfse::descricaoServico(config.descricao_modelo, resumo, a, m);
        fila->enfileirarSessoes(
            cert, a, m, comp.year(), comp.month(), v, idPaciente, texto, chavesSemNota, prazo);
    }
    carregar();
}

// Lets the user tick appointments in a modal form and queues one note for them. The form lives on
// the stack, so its widgets can still be read after exec returns, and the lambdas may capture
// locals by reference.
void NotaPacienteDialog::notaSessoesEscolhidas()
{
    if (!podeEscolherSessoes())
        return;
    Nfse::Config config;
    QDate comp;
    if (!prontoParaEmitir(&config, &comp))
        return;
    const int a = anoEscolhido();
    const int m = mesEscolhido();
    const QList<Nfse::SessaoCobrada> lista = Nfse::sessoesCobradas(idPaciente, a, m);
    if (lista.isEmpty())
        return;

    QDialog form(this);
    form.setWindowTitle(QStringLiteral("Nota de sessões escolhidas — ") + nome);
    DialogoNaTela::dimensionar(&form, QSize(620, 560));
    auto* coluna = new QVBoxLayout(&form);
    coluna->addWidget(new QLabel(QStringLiteral("Marque as sessões desta nota:")));
    auto* t = new QTableWidget(lista.size(), 3);
    t->setHorizontalHeaderLabels({ QStringLiteral("Sessão"), QStringLiteral("Horário"), QStringLiteral("Valor") });
    t->verticalHeader()->hide();
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionMode(QAbstractItemView::NoSelection);
    t->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    t->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    t->horizontalHeader()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    coluna->addWidget(t, 1);

    auto* campos = new QFormLayout;
    auto* valorNota = new QDoubleSpinBox;
    valorNota->setRange(0, 999999.99);
    valorNota->setDecimals(2);
    valorNota->setPrefix(QStringLiteral("R$ "));
    valorNota->setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
    valorNota->setMaximumWidth(180);
    valorNota->setToolTip(QStringLiteral("A soma das sessões marcadas. Pode mudar (desconto, pagamento parcial)."));
    campos->addRow(QStringLiteral("Valor da nota:"), valorNota);
    auto* texto = new QPlainTextEdit;
    texto->setMaximumHeight(90);
    texto->setToolTip(QStringLiteral("Pode editar. Evite detalhes clínicos."));
    campos->addRow(QStringLiteral("Descrição:"), texto);
    coluna->addLayout(campos);

    QStringList notasDoMes;
    // Keyed by position in lista, with the text that identifies the note as value; the same call
    // fills notasDoMes, used for the notice here and for the final question.
    const QHash<int, QString> marcas = sessoesEmNotas(idPaciente, a, m, config, lista, &notasDoMes);
    if (!notasDoMes.isEmpty()) {
        auto* ja = new QLabel(QStringLiteral("Já emitida(s) neste mês: ") + notasDoMes.join(QStringLiteral(", "))
            + QStringLiteral(". Esta será uma nota a mais."));
        ja->setWordWrap(true);
        ja->setStyleSheet(QStringLiteral("color: #B9770E;"));
        coluna->addWidget(ja);
    }
    auto* botoes = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QPushButton* continuar = botoes->button(QDialogButtonBox::Ok);
    continuar->setText(QStringLiteral("Continuar"));
    botoes->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
    connect(botoes, &QDialogButtonBox::accepted, &form, &QDialog::accept);
    connect(botoes, &QDialogButtonBox::rejected, &form, &QDialog::reject);
    coluna->addWidget(botoes);

    // Row i must stay lista.at(i): the marks, the recount and the keys collected at the end all
    // rely on that match.
    for (int i = 0; i < lista.size(); ++i) {
        const Nfse::SessaoCobrada& s = lista.at(i);
        QString data = s.data.toString(QStringLiteral("dd/MM/yyyy"));
        if (s.falta)
            data += QStringLiteral("  (falta cobrada)");
        auto* sessao = new QTableWidgetItem(data);
        auto* horario = new QTableWidgetItem(s.horario);
        auto* preco = new QTableWidgetItem(dinheiroBr(s.valor));
        preco->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        if (marcas.contains(i)) {
            sessao->setText(data + QStringLiteral("  (nota ") + marcas.value(i) + QStringLiteral(")"));
            sessao->setToolTip(QStringLiteral("Esta sessão já está na nota ") + marcas.value(i) + QStringLiteral("."));
            // Without flags the row is greyed out and cannot be ticked, so an appointment already
            // in a note cannot be chosen again here.
            for (QTableWidgetItem* item : { sessao, horario, preco })
                item->setFlags(Qt::NoItemFlags);
        } else {
            sessao->setFlags(sessao->flags() | Qt::ItemIsUserCheckable);
            sessao->setCheckState(Qt::Unchecked);
        }
        t->setItem(i, 0, sessao);
        t->setItem(i, 1, horario);
        t->setItem(i, 2, preco);
    }
    ColunasTabela::lembrarLarguras(t);
    ColunasTabela::ajustar(t);

    // Rebuilds value, description and button state from the ticks alone, so each change of a tick
    // overwrites whatever was typed in those two fields. Adjustments by hand hold only if made
    // after the last tick.
    const auto recontar = [&, a, m] {
        Nfse::ResumoMes copia = resumo;
        copia.dias.clear();
        copia.descricoes.clear();
        int quantos = 0;
        double soma = 0;
        for (int i = 0; i < lista.size(); ++i) {
            // Rows already in a note never received a check state, which reads as unchecked, so
            // they are skipped here too.
            if (t->item(i, 0)->checkState() != Qt::Checked)
                continue;
            const Nfse::SessaoCobrada& s = lista.at(i);
            // A charged absence on the 7th becomes "07F", an attended appointment "07".
            copia.dias << s.data.toString(QStringLiteral("dd")) + (s.falta ? QStringLiteral("F") : QString());
            copia.descricoes << s.descricao;
            ++quantos;
            soma += s.valor;
        }
        copia.quantidade = quantos;
        valorNota->setValue(soma);
        texto->setPlainText(
            quantos > 0 ? Nfse::descricaoServico(config.descricao_modelo, copia, a, m) : QString());
        continuar->setEnabled(quantos > 0);
    };
    // Connected only after the table is filled: setItem also emits itemChanged, and a recount
    // halfway through would dereference the null items of rows not yet created. Only column 0
    // carries check boxes.
    connect(t, &QTableWidget::itemChanged, &form, [&](QTableWidgetItem* item) {
        if (item->column() == 0)
            recontar();
    });
    // Sets the starting state, since no signal has fired yet: value zero, empty description and
    // Continuar disabled.
    recontar();
    if (form.exec() != QDialog::Accepted)
        return;

    const double v = valorNota->value();
    const QString desc = texto->toPlainText().trimmed();
    QStringList chaves;
    for (int i = 0; i < lista.size(); ++i)
        if (t->item(i, 0)->checkState() == Qt::Checked)
            chaves << Nfse::chaveSessao(lista.at(i).data, lista.at(i).horario);
    // The field has two decimals, so 0.00 is refused and 0.01 passes. The form is already closed
    // at this point, so a refusal discards the ticks.
    if (v <= 0.004 || desc.isEmpty()) {
        Caixa::aviso(this, kTitulo, QStringLiteral("Informe o valor e a descrição da nota."));
        return;
    }
    QString pergunta = perguntaEmitir(nome, mes->currentText(), a, v, tomador->text(), config.ambiente);
    if (!notasDoMes.isEmpty())
        pergunta += QStringLiteral("\n\nJá existe nota neste mês: ") + notasDoMes.join(QStringLiteral(", "))
            + QStringLiteral(". Esta será uma nota A MAIS.");
    pergunta += deVerdade(config);
    int prazo = 0;
    OpcoesEmissao opcoes { QDate(a, m, 1), comp, 1, false };
    if (!confirmarEmissao(this, kTituloEmitir, pergunta, &prazo, &opcoes))
        return;
    const std::shared_ptr<NfseCore::Certificado> cert = certificadoParaEmissao(this);
    if (!cert)
        return;
    Nfse::Fila::instancia()->enfileirarSessoes(
        cert, a, m, comp.year(), comp.month(), v, idPaciente, desc, chaves, prazo);
    carregar();
}

// Queues the chosen row's note for the address on the patient's record; without a selection it
// does nothing.
void NotaPacienteDialog::enviarNotaEscolhida()
{
    const int id = idNotaEscolhida();
    if (id <= 0)
        return;
    QString email;
    QString erro;
    if (!Nfse::emailDoPaciente(idPaciente, &email, &erro)) {
        Caixa::informacao(this, kTitulo, erro + QStringLiteral("\n\nPreencha o Email no cadastro do paciente."));
        return;
    }
    Nfse::FilaEmail* filaEmail = Nfse::FilaEmail::instancia();
    const QString estado = filaEmail->textoSituacao(id);
    QString pergunta = QStringLiteral("Enviar a nota escolhida (PDF) para %1?").arg(email);
    // The envelope emoji at the start of the status marks a note already sent. It takes two UTF-16
    // units in a QString, so mid(2) removes exactly the emoji and leaves the rest of the status
    // for the question.
    if (estado.startsWith(QStringLiteral("📧")))
        pergunta += QStringLiteral("\n\nEla já foi enviada antes (") + estado.mid(2).trimmed()
            + QStringLiteral("). Vai de novo.");
    if (Nfse::carregarConfig().ambiente != QLatin1String("1"))
        pergunta += QStringLiteral("\n\nAtenção: é uma nota de TESTE (sem valor fiscal).");
    if (!Caixa::perguntar(this, QStringLiteral("Enviar a nota por e-mail"), pergunta, true))
        return;
    filaEmail->enfileirar(id, Nfse::Fila::prazoTentativas());
    carregarNotas();
}
