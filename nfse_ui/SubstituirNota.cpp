/*
 * Walks the user through replacing an issued note and ends by handing the job to the issue queue;
 * the sending itself is not done here. The stored row is read first, and the checks on
 * environment, queue and pending notes run before the form opens, so nobody fills in a form that
 * cannot be used. The form's answers travel in a Pedido to a confirmation question, and only after
 * a yes is the certificate requested. Two months run through all of it: the one the sessions
 * belong to, which the checks use, and the competence the note declares, which the user sees.
 */
#include "nfse_ui/SubstituirNota.h"

#include "nfse/NfseConfig.h"
#include "nfse/NfseFila.h"
#include "nfse/NfseNotas.h"
#include "nfse/NfseResumo.h"
#include "nfse/NfseTabelas.h"
#include "nfse_ui/CertificadoSenha.h"
#include "nfse_ui/Competencia.h"
#include "nfse_ui/ContadorExplicacao.h"
#include "nfse_ui/NotaPacienteDados.h"
#include "shell/DialogoNaTela.h"
#include "ui/Caixa.h"

#include <QComboBox>
#include <QDate>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QString kTitulo = QStringLiteral("Substituir nota");
using ContadorExplicacao::kMinimoLetras;

// The note being replaced, as stored.
struct Antiga {
    int idPaciente = 0;
    // The month the sessions took place in. The queue check, the pending check and the session
    // lookup all go by this one, not by competencia.
    QString sessoesDe; // "yyyy-MM"
    // The month the note declares. It equals sessoesDe unless the row stores a different one.
    QString competencia; // "yyyy-MM"
    QString nDps;
    double valor = 0;
    QString descricao;
    QString ambiente;
    // Session keys, split from one comma-separated column. Empty when the row stores none, and the
    // caller then rebuilds the list.
    QStringList sessoes;
};

// Reads the note; false when it is not an issued one.
bool lerAntiga(int idNota, Antiga* a)
{
    QSqlQuery q;
    // The q.value(n) calls below go by position, from 0 for situacao to 9 for chave_acesso, so a
    // column added or moved here must be matched there.
    q.prepare(QStringLiteral(
        "SELECT situacao, id_paciente, competencia, COALESCE(competencia_nota, ''), n_dps, valor, descricao, "
        "ambiente, COALESCE(sessoes, ''), chave_acesso FROM nfse_notas WHERE id = ?"));
    q.addBindValue(idNota);
    // Being "emitida" is not enough: a row without an access key is refused too. On any refusal *a
    // keeps its defaults.
    if (!q.exec() || !q.next() || q.value(0).toString() != QLatin1String("emitida")
        || q.value(9).toString().isEmpty())
        return false;
    a->idPaciente = q.value(1).toInt();
    a->sessoesDe = q.value(2).toString();
    // With competencia "2025-03" and an empty competencia_nota both months are 2025-03; with
    // competencia_nota "2025-04" the sessions stay in 2025-03 and the declared month becomes
    // 2025-04.
    a->competencia = q.value(3).toString().isEmpty() ? a->sessoesDe : q.value(3).toString();
    a->nDps = q.value(4).toString();
    a->valor = q.value(5).toDouble();
    a->descricao = q.value(6).toString();
    a->ambiente = q.value(7).toString();
    // Skipping empty parts makes an empty column give an empty list. Otherwise it would give one
    // empty key, and the caller's isEmpty test would miss it.
    a->sessoes = q.value(8).toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
    return true;
}

// Looks for a note still "pendente" for the same patient, session month and environment. A pending
// note in another environment does not count.
bool temPendente(const Antiga& a)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT 1 FROM nfse_notas WHERE id_paciente = ? AND competencia = ? AND ambiente = ? "
                             "AND situacao = 'pendente' LIMIT 1"));
    q.addBindValue(a.idPaciente);
    q.addBindValue(a.sessoesDe);
    q.addBindValue(a.ambiente);
    return q.exec() && q.next();
}

// What the form collected.
struct Pedido {
    // The code goes to the queue, while textoMotivo is the label of the same choice and serves
    // only the confirmation question.
    QString codigo;
    QString textoMotivo;
    QString explicacao;
    double valor = 0;
    QString descricao;
};

// Runs the form modally and fills *pedido only when the user accepts; on cancel it returns false
// and leaves *pedido as it was. simples locks the value and selects which limits are explained.
bool formulario(QWidget* pai, const Antiga& a, bool simples, const QString& competencia, Pedido* pedido)
{
    QDialog d(pai);
    DialogoNaTela::manterNaTela(&d);
    d.setWindowTitle(QStringLiteral("Substituir a nota nº ") + a.nDps);
    auto* v = new QVBoxLayout(&d);
    // Ties the dialog's minimum size to what the layout needs, so it cannot be shrunk until the
    // fields are cut off.
    v->setSizeConstraint(QLayout::SetMinimumSize);

    auto* intro = new QLabel(QStringLiteral(
        "Para corrigir uma nota emitida com algum dado errado: sai uma <b>nota nova</b>, que substitui esta. A "
        "antiga fica como <b>substituída</b> na Sefin (não vale mais).<br><br>A nota nova usa a <b>configuração da "
        "nota</b> e o <b>cadastro do paciente</b> de agora: corrija-os antes, se o erro estava lá."));
    intro->setTextFormat(Qt::RichText);
    intro->setWordWrap(true);
    // A word-wrapped label has no natural width of its own; this keeps the text from folding into
    // a tall, narrow column.
    intro->setMinimumWidth(560);
    v->addWidget(intro);

    auto* limite = new QLabel(simples
            ? QStringLiteral("⚠ MEI e ME/EPP: a substituição <b>não pode mudar</b> o paciente/CPF, a competência nem "
                             "o valor (por isso o valor está travado). Para mudar esses dados: cancele e emita de "
                             "novo.")
            : QStringLiteral("⚠ Não optante do Simples: a substituição <b>não pode mudar</b> a competência, o "
                             "código do serviço, o NBS nem o local da prestação. Para mudar esses dados: cancele "
                             "e emita de novo."));
    limite->setTextFormat(Qt::RichText);
    limite->setWordWrap(true);
    limite->setStyleSheet(QStringLiteral("color: #b08900;"));
    v->addWidget(limite);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Competência:"),
        new QLabel(competencia + QStringLiteral(" (a mesma da nota antiga)")));
    auto* motivo = new QComboBox;
    // The label is what the user sees and the code is the item's data, which currentData() reads
    // back below.
    for (const auto& m : Nfse::motivosSubstituicao())
        motivo->addItem(m.second, m.first);
    form->addRow(QStringLiteral("Motivo:"), motivo);
    auto* explicacao = new QLineEdit;
    explicacao->setMaxLength(255);
    explicacao->setPlaceholderText(QStringLiteral("ex.: faltou o código NBS e o % aproximado dos tributos"));
    form->addRow(QStringLiteral("Explicação:"), explicacao);
    auto* contador = new QLabel;
    contador->setTextFormat(Qt::RichText);
    form->addRow(contador);
    auto* valor = new QDoubleSpinBox;
    valor->setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
    // The range must come before setValue: a spin box starts with a maximum of 99.99, and a value
    // of 250.00 set first would be cut down to that.
    valor->setRange(0.01, 9999999.99);
    valor->setDecimals(2);
    valor->setPrefix(QStringLiteral("R$ "));
    valor->setValue(a.valor);
    // A disabled box still reports its value, so a locked form returns the old note's value
    // through the same path.
    valor->setEnabled(!simples);
    valor->setToolTip(simples ? QStringLiteral("MEI e ME/EPP: a Sefin não deixa mudar o valor na substituição.")
                              : QStringLiteral("O valor da nota nova."));
    form->addRow(QStringLiteral("Valor:"), valor);
    auto* descricao = new QPlainTextEdit(a.descricao);
    descricao->setMaximumHeight(110);
    form->addRow(QStringLiteral("Descrição:"), descricao);
    v->addLayout(form);

    auto* dica = new QLabel(QStringLiteral(
        "A explicação vai para a Sefin. Evite detalhes clínicos. Se a prefeitura não aceitar mais substituir "
        "(passou o prazo dela), a Sefin recusa e o motivo aparece na Situação."));
    dica->setWordWrap(true);
    dica->setStyleSheet(QStringLiteral("color: gray;"));
    v->addWidget(dica);

    auto* botoes = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QPushButton* ok = botoes->button(QDialogButtonBox::Ok);
    ok->setText(QStringLiteral("Substituir a nota"));
    botoes->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Voltar"));
    v->addWidget(botoes);
    QObject::connect(botoes, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    QObject::connect(botoes, &QDialogButtonBox::rejected, &d, &QDialog::reject);

    // Decides whether the note can be sent. An empty explanation passes for every reason except
    // "99"; once something is typed, it must reach kMinimoLetras whatever the reason. Spaces at
    // the ends do not count, and a description made only of spaces blocks the button. The lambda
    // copies the widget pointers, which stay valid because the connections end with d.
    auto atualizar = [=] {
        const int n = explicacao->text().trimmed().size();
        const bool opcional = n == 0 && motivo->currentData().toString() != QLatin1String("99");
        ok->setEnabled((n >= kMinimoLetras || opcional) && !descricao->toPlainText().trimmed().isEmpty());
        contador->setText(opcional
                ? QStringLiteral("<span style=\"color:gray\">Explicação opcional neste motivo.</span>")
                : ContadorExplicacao::texto(n));
    };
    QObject::connect(explicacao, &QLineEdit::textChanged, &d, atualizar);
    QObject::connect(descricao, &QPlainTextEdit::textChanged, &d, atualizar);
    QObject::connect(motivo, qOverload<int>(&QComboBox::currentIndexChanged), &d, atualizar);
    // The signals fire only on a change, so this first call sets the button and the counter for
    // the form as it opens.
    atualizar();
    explicacao->setFocus();

    if (d.exec() != QDialog::Accepted)
        return false;
    pedido->codigo = motivo->currentData().toString();
    pedido->textoMotivo = motivo->currentText();
    pedido->explicacao = explicacao->text().trimmed();
    // Rounds to whole cents: 150.5 becomes 15050, then 150.50.
    pedido->valor = std::round(valor->value() * 100.0) / 100.0;
    pedido->descricao = descricao->toPlainText().trimmed();
    return true;
}

} // namespace

// Every early return leaves without queueing anything and without calling depois. The tables are
// ensured first because the reads below query them.
void substituirNotaComDialogo(QWidget* pai, int idNota, std::function<void()> depois)
{
    Nfse::garantirTabelas();
    Antiga a;
    if (!lerAntiga(idNota, &a)) {
        Caixa::informacao(pai, kTitulo, QStringLiteral("Só dá para substituir uma nota emitida."));
        return;
    }
    const Nfse::Config config = Nfse::carregarConfig();
    // The queue call below takes no environment, so a note from another environment than the
    // configured one is stopped here.
    if (config.ambiente != a.ambiente) {
        Caixa::informacao(pai, kTitulo,
            QStringLiteral("Esta nota é do ambiente \"%1\", e a configuração está em \"%2\". A nota nova sairia no "
                           "outro ambiente: troque o ambiente na configuração.")
                .arg(Nfse::nomeAmbiente(a.ambiente), Nfse::nomeAmbiente(config.ambiente)));
        return;
    }
    const QString formato = QStringLiteral("yyyy-MM-dd");
    // The stored months have no day, so "2025-03" is parsed as 2025-03-01. Only year and month are
    // used afterwards, and a malformed month ends the call.
    const QDate sessoesDe = QDate::fromString(a.sessoesDe + QStringLiteral("-01"), formato);
    const QDate competencia = QDate::fromString(a.competencia + QStringLiteral("-01"), formato);
    if (!sessoesDe.isValid() || !competencia.isValid())
        return;
    // Two separate states block a replacement: a note of this patient and month that is still in
    // the queue, and, further down, one recorded as pending with no answer yet.
    if (Nfse::Fila::instancia()->contem(a.idPaciente, sessoesDe.year(), sessoesDe.month())) {
        Caixa::informacao(pai, kTitulo, QStringLiteral("Há uma nota deste paciente e mês sendo enviada. Espere terminar."));
        return;
    }
    if (temPendente(a)) {
        Caixa::informacao(pai, kTitulo,
            QStringLiteral("Este paciente tem uma nota deste mês sem resposta da Sefin. Tente emiti-la de novo antes "
                           "(o sistema confere se ela saiu); depois, substitua."));
        return;
    }

    const QString textoCompetencia = mesPorExtenso(competencia);
    Pedido pedido;
    if (!formulario(pai, a, config.optanteSimples(), textoCompetencia, &pedido))
        return;

    // Mentions the old value only when it really changed. The smallest real change, 0.01, is above
    // 0.004, while floating-point noise stays far below it.
    const QString era = std::abs(pedido.valor - a.valor) > 0.004
        ? QStringLiteral(" (era R$ %1)").arg(dinheiroBr(a.valor))
        : QString();
    // All the texts go into a single arg() call, which fills the places in one pass. With chained
    // calls, a "%5" typed in the explanation would be taken for a placeholder.
    const QString pergunta
        = QStringLiteral("Substituir a nota nº %1?\n\nMotivo: %2%3\nCompetência: %4\nValor: R$ %5%6\nAmbiente: "
                         "%7\n\nA nota nº %1 deixa de valer (fica substituída). Isso não pode ser desfeito.")
              .arg(a.nDps, pedido.textoMotivo,
                  pedido.explicacao.isEmpty() ? QString() : QStringLiteral(" — ") + pedido.explicacao,
                  textoCompetencia, dinheiroBr(pedido.valor), era, Nfse::nomeAmbiente(config.ambiente));
    if (!Caixa::perguntar(pai, kTitulo, pergunta))
        return;
    // Requested only after the confirmation, so a user who gives up earlier is not bothered for
    // it. Null ends the call with nothing queued.
    std::shared_ptr<NfseCore::Certificado> certificado = certificadoParaEmissao(pai);
    if (!certificado)
        return;

    // The new note covers the sessions the old one recorded. When none are recorded, the keys are
    // built from the sessions charged to the patient in the session month, as they stand now.
    QStringList chaves = a.sessoes;
    if (chaves.isEmpty())
        for (const Nfse::SessaoCobrada& s : Nfse::sessoesCobradas(a.idPaciente, sessoesDe.year(), sessoesDe.month()))
            chaves << Nfse::chaveSessao(s.data, s.horario);

    // The session month goes first and the competence second. Both are plain year and month
    // numbers, so swapping them would compile without complaint.
    Nfse::Fila::instancia()->enfileirarSubstituicao(certificado, sessoesDe.year(), sessoesDe.month(),
        competencia.year(), competencia.month(), pedido.valor, a.idPaciente, pedido.descricao, chaves, idNota,
        pedido.codigo, pedido.explicacao, Nfse::Fila::prazoTentativas());
    Caixa::informacao(pai, kTitulo,
        QStringLiteral("A nota nova está na fila de envio (o andamento aparece na barra de baixo).\nQuando a Sefin "
                       "aceitar, a nota nº ")
            + a.nDps + QStringLiteral(" aparece como 🔁 Substituída."));
    // The test is needed because calling an empty std::function throws.
    if (depois)
        depois();
}
