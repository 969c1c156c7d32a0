// The checks that run before the patient form may close, the nickname rule
// and the collection of the form's values.
#include "patients/PacienteDialog.h"

#include "app/Relogio.h"
#include "patients/CamposPaciente.h"
#include "ui/Caixa.h"
#include "ui/Cnpj.h"
#include "ui/Fmt.h"
#include "ui/FmtDigitos.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSqlQuery>
#include <QTabWidget>
#include <QVariant>

namespace {

// Tab positions as the constructor adds them; they must follow any change in that order.
const int kAbaDadosPessoais = 0;
const int kAbaContato = 1;

// Tells an untouched date mask from a started one: "__/__/____" becomes empty, while "07/__/____"
// becomes "07".
QString semMarcasDeData(QString t)
{
    return t.remove(QLatin1Char('_')).remove(QLatin1Char('/'));
}

// Said both when the nickname field is left and when "Salvar" refuses it.
QString textoApelidoRepetido(const QString& apelido, const QString& dono)
{
    return QStringLiteral("O apelido \"%1\" já é de outro paciente: %2.\n\nUse outro apelido, para não "
                          "confundir os dois na agenda.")
        .arg(apelido, dono);
}

} // namespace

QString PacienteDialog::donoDoApelido(const QString& apelido) const
{
    const QString chave = CamposPaciente::chaveDoApelido(apelido);
    // A nickname without a key belongs to nobody, so a blank field does not clash and the list is
    // not loaded for it.
    if (chave.isEmpty())
        return QString();
    // The index is read once and reused until validarAntesSalvar() drops it. The patient's own id
    // goes along, 0 for a new one, because the index is about the other patients.
    if (!apelidos.pronto())
        apelidos.carregar(registro.value(QStringLiteral("id")).toInt());
    return apelidos.dono(chave);
}

// Runs when the nickname field is left. The red border and the tooltip follow the current text
// each time, while the message box is held back when it would repeat the last one.
void PacienteDialog::conferirApelido()
{
    if (somenteLeitura)
        return;
    QLineEdit* campo = linha(QStringLiteral("apelido"));
    const QString t = campo->text().trimmed();
    const QString dono = donoDoApelido(t);
    if (dono.isEmpty()) {
        campo->setStyleSheet(QString());
        campo->setToolTip(QString());
        return;
    }
    campo->setStyleSheet(QStringLiteral("border: 2px solid #C0392B;"));
    campo->setToolTip(QStringLiteral("Este apelido já é de %1.").arg(dono));
    // The focus returns to the field after a warning, so without this test the user could not
    // leave it without seeing the same box again. Just the last warned text is remembered: "Ana",
    // "Bia", "Ana", all taken, warns three times.
    if (t == apelidoAvisado)
        return;
    // Stored before the box opens, because the box takes the focus and can make the field report
    // the end of editing a second time.
    apelidoAvisado = t;
    Caixa::aviso(this, QStringLiteral("Apelido repetido"), textoApelidoRepetido(t, dono));
    campo->setFocus(Qt::OtherFocusReason);
    campo->selectAll();
}

bool PacienteDialog::cpfDuplicado(const QString& cpf) const
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT id FROM meus_pacientes WHERE cpf = ?"));
    q.addBindValue(cpf);
    if (!q.exec() || !q.next())
        return false;
    // Finding the patient's own row is no duplicate. The ids are compared as text, so a new
    // patient, whose id reads as empty, differs from any row found.
    return q.value(0).toString() != registro.value(QStringLiteral("id")).toString();
}

// Runs the checks in a fixed order and stops at the first that fails, so the user sees one message
// at a time. False means the message has already been shown; the caller adds none.
bool PacienteDialog::checarCampos()
{
    // Always returns false, so a check can refuse in a single return. Where a field should get the
    // cursor, focar() comes after this call, once the box is done with the focus.
    const auto recusar = [this](const QString& titulo, const QString& mensagem) {
        Caixa::aviso(this, titulo, mensagem);
        return false;
    };

    if (texto(QStringLiteral("nome")).trimmed().isEmpty())
        return recusar(
            QStringLiteral("Campo obrigatório"), QStringLiteral("O nome do paciente é obrigatório."));

    const QString nascimento = texto(QStringLiteral("data_nascimento"));
    const QString nascimentoLimpo = semMarcasDeData(nascimento);
    if (nascimento.contains(QLatin1Char('_'))
        || (!nascimentoLimpo.isEmpty() && !Fmt::dataValida(nascimento))) {
        recusar(QStringLiteral("Data inválida"),
            QStringLiteral("A data de nascimento está incompleta ou inválida.\nCorrija antes de salvar."));
        focar(QStringLiteral("data_nascimento"));
        return false;
    }
    if (!nascimentoLimpo.isEmpty()) {
        const QDate data = QDate::fromString(nascimento, QStringLiteral("dd/MM/yyyy"));
        const QDate hoje = Relogio::hoje();
        if (data > hoje) {
            recusar(QStringLiteral("Data inválida"),
                QStringLiteral("A data de nascimento não pode ser uma data futura."));
            focar(QStringLiteral("data_nascimento"));
            return false;
        }
        // Whole years are counted as 365 days, leap days ignored. Someone who has just turned 120
        // is about 43,830 days old, which divides to 120 and passes; refusal starts at 44,165 days
        // (121 x 365), about a month before the 121st birthday.
        if (data.daysTo(hoje) / 365 >= 121) {
            recusar(QStringLiteral("Data inválida"),
                QStringLiteral("A data de nascimento resulta em uma idade improvável (acima de 120 anos).\n"
                               "Verifique se foi digitada corretamente."));
            focar(QStringLiteral("data_nascimento"));
            return false;
        }
    }

    const QString inicio = texto(QStringLiteral("data_inicio_atendimento"));
    // This date is optional: the marks are stripped first, so an untouched mask passes even though
    // it is full of underscores. A started one such as "07/__/____" leaves "07" and is refused.
    if (!semMarcasDeData(inicio).isEmpty()
        && (inicio.contains(QLatin1Char('_')) || !Fmt::dataValida(inicio))) {
        recusar(QStringLiteral("Data inválida"),
            QStringLiteral("A data de início do atendimento está incompleta ou inválida.\n"
                           "Corrija ou apague antes de salvar."));
        focar(QStringLiteral("data_inicio_atendimento"), kAbaDadosPessoais);
        return false;
    }

    // The invoice fields are checked only while the box is ticked, so a patient without invoices
    // can be saved with these fields half filled.
    if (marcada(QStringLiteral("emitir_nf"))) {
        if (marcada(QStringLiteral("nf_email"))
            && !CamposPaciente::enderecoEmailAceito(texto(QStringLiteral("email")).trimmed())) {
            recusar(QStringLiteral("Nota fiscal"),
                QStringLiteral("Para enviar a nota por e-mail, preencha o Email do paciente.\n"
                               "(Ou desmarque \"Enviar a nota por e-mail\".)"));
            focar(QStringLiteral("email"), kAbaContato);
            return false;
        }
        const auto* tipo = qobject_cast<QComboBox*>(campos.value(QStringLiteral("nf_tipo")));
        const QString nomePagador = texto(QStringLiteral("nf_nome")).trimmed();
        if (tipo->currentData().toString() == QLatin1String("pj")) {
            if (nomePagador.isEmpty()) {
                recusar(QStringLiteral("Nota fiscal"),
                    QStringLiteral("Para a nota sair em nome de uma empresa, preencha a razão social.\n"
                                   "(Ou escolha \"Pessoa física\" em \"Nota em nome de\".)"));
                focar(QStringLiteral("nf_nome"), kAbaContato);
                return false;
            }
            if (!Cnpj::valido(texto(QStringLiteral("nf_cnpj")).toUtf8())) {
                recusar(QStringLiteral("CNPJ inválido"),
                    QStringLiteral(
                        "O CNPJ da empresa (nota fiscal) está vazio, incompleto ou não é válido."));
                focar(QStringLiteral("nf_cnpj"), kAbaContato);
                return false;
            }
        } else {
            const QString cpfPagador = Fmt::digitos(texto(QStringLiteral("nf_cpf")));
            if (!cpfPagador.isEmpty() && !Fmt::cpfValido(cpfPagador)) {
                recusar(QStringLiteral("CPF inválido"),
                    QStringLiteral("O CPF de quem paga (nota fiscal) não é válido."));
                focar(QStringLiteral("nf_cpf"));
                return false;
            }
            // True when exactly one of the two is blank. The name "Maria" without a CPF gives true
            // != false and is refused; both blank or both filled pass. The focus then goes to the
            // blank one.
            if (cpfPagador.isEmpty() != nomePagador.isEmpty()) {
                recusar(QStringLiteral("Nota fiscal"),
                    QStringLiteral("Para a nota sair em nome de outra pessoa, preencha o nome E o CPF dela.\n"
                                   "(Ou deixe os dois vazios: a nota sai no nome do paciente.)"));
                focar(nomePagador.isEmpty() ? QStringLiteral("nf_nome") : QStringLiteral("nf_cpf"));
                return false;
            }
        }
    }

    const QString cpf = Fmt::digitos(texto(QStringLiteral("cpf")));
    if (!cpf.isEmpty()) {
        if (!Fmt::cpfValido(cpf))
            return recusar(QStringLiteral("CPF inválido"), QStringLiteral("O CPF informado não é válido."));
        // The digits decide whether the CPF is filled in and valid, but the search uses the
        // field's own text, since valores() stores that form and the query compares for equality.
        if (cpfDuplicado(texto(QStringLiteral("cpf")).trimmed()))
            return recusar(
                QStringLiteral("CPF duplicado"), QStringLiteral("Já existe paciente com esse CPF."));
    }

    QLineEdit* apelido = linha(QStringLiteral("apelido"));
    // Asked again here because the warning given on leaving the field can be dismissed with the
    // nickname unchanged.
    const QString dono = donoDoApelido(apelido->text());
    if (!dono.isEmpty()) {
        recusar(QStringLiteral("Apelido repetido"), textoApelidoRepetido(apelido->text().trimmed(), dono));
        focar(QStringLiteral("apelido"), kAbaDadosPessoais);
        apelido->selectAll();
        return false;
    }
    return true;
}

// Checks, then writes, then closes. A writer that returns false has its message shown and the form
// stays open with its text; without a writer the form simply closes as accepted.
void PacienteDialog::validarAntesSalvar()
{
    if (!checarCampos())
        return;
    QString erro;
    // A save writes the register: a later check reads it afresh.
    apelidos.esquecer();
    if (gravar && !gravar(valores(), &erro)) {
        Caixa::aviso(this, QStringLiteral("Erro ao salvar"), erro);
        return;
    }
    accept();
}

// Collects the registered widgets by type, then corrects the invoice and phone columns. Those
// corrections overwrite entries made by the loop, so they have to stay after it.
QVariantMap PacienteDialog::valores() const
{
    QVariantMap r;
    for (auto it = campos.constBegin(); it != campos.constEnd(); ++it) {
        QWidget* w = it.value();
        if (auto* l = qobject_cast<QLineEdit*>(w))
            r.insert(it.key(), Fmt::textoDoCampo(l));
        else if (auto* c = qobject_cast<QComboBox*>(w))
            r.insert(it.key(),
                c->property("guardaODado").toBool() ? c->currentData() : QVariant(c->currentText()));
        else if (auto* b = qobject_cast<QCheckBox*>(w))
            r.insert(it.key(), b->isChecked());
        else if (auto* t = qobject_cast<QPlainTextEdit*>(w))
            r.insert(it.key(), t->toPlainText().trimmed());
    }

    // Keeps one payer document: for a person the CNPJ is blanked, for a company the CPF, so text
    // left in the hidden row is not stored.
    if (r.value(QStringLiteral("nf_tipo")).toString() != QLatin1String("pj")) {
        r.insert(QStringLiteral("nf_tipo"), QStringLiteral("pf"));
        r.insert(QStringLiteral("nf_cnpj"), QString());
    } else {
        r.insert(QStringLiteral("nf_cpf"), QString());
        const QByteArray cnpj = r.value(QStringLiteral("nf_cnpj")).toString().toUtf8();
        // A CNPJ is stored formatted when its normalized form has 14 characters, and as empty text
        // otherwise. A half-typed number can get this far because checarCampos() skips it when
        // "emitir_nf" is off.
        r.insert(QStringLiteral("nf_cnpj"),
            Cnpj::normalizar(cnpj).size() == 14 ? QString::fromUtf8(Cnpj::formatar(cnpj)) : QString());
    }

    for (auto it = paisesTelefone.constBegin(); it != paisesTelefone.constEnd(); ++it) {
        const QString codigo = it.value()->currentData().toString();
        // Brazilian numbers stay as the loop read them. Others are rebuilt with their country
        // code, which the number field does not contain; montarTelefone() splits the two again
        // when the form is next opened.
        if (codigo != QLatin1String("55"))
            r.insert(it.key(), CamposPaciente::telefoneEstrangeiro(codigo, texto(it.key())));
    }
    return r;
}
