// The invoice configuration form's states: filling, lock, checks and save,
// reload and leaving.
#include "nfse_ui/NfseConfigDialog.h"

#include "nfse_ui/NfsePortais.h"
#include "server/Sessao.h"
#include "ui/Caixa.h"
#include "ui/Fmt.h"
#include "ui/FmtDigitos.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>

#include <limits>

namespace {

// Joins the fields of a snapshot. A control character that typed text does not normally hold keeps
// neighbours apart: without it "12" beside "3" and "1" beside "23" would give the same snapshot.
const QChar kSeparador(0x1F);
const QString kRotuloCertificado = QStringLiteral("O CPF/CNPJ do emitente vem do próprio certificado.");

// A value the list doesn't hold shows its first entry instead of a blank choice. The fallback is
// then what the form holds, so the next save stores it.
void selecionar(QComboBox* lista, const QString& dado)
{
    const int i = lista->findData(dado);
    lista->setCurrentIndex(i >= 0 ? i : 0);
}

QString dado(const QComboBox* lista)
{
    return lista->currentData().toString();
}

QString digitosDoCampo(const QLineEdit* campo)
{
    return Fmt::digitos(campo->text());
}

QString comPonto(const QLineEdit* campo)
{
    return campo->text().trimmed().replace(QLatin1Char(','), QLatin1Char('.'));
}

// A stored percentage with two decimals and a decimal comma; empty when it
// does not read as a number.
QString formatarPercentual(const QString& valor)
{
    const QString texto = valor.trimmed();
    if (texto.isEmpty())
        return QString();
    bool ok = false;
    // Either decimal sign is accepted, so "8.8725" and "8,8725" both come out as "8,87". The
    // result is for display, but copiarCampos stores what the field shows, so decimals past the
    // second are gone after a save.
    const double numero = QString(texto).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return ok ? QString::number(numero, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(',')) : QString();
}

// The stored values the form shows, so a reload sees whether anything of
// them changed under it.
QString retratoConfig(const Nfse::Config& c)
{
    // Both next numbers take part, so a change in the counter of the environment not on screen
    // also counts as a difference. reforma_2027_respondida is left out: a new answer there doesn't
    // make recarregar drop edits.
    return QStringList { c.ambiente, c.certificado_arquivo, c.cod_municipio, c.inscricao_municipal,
        c.op_simp_nac, c.reg_ap_trib_sn, c.p_tot_trib_sn, c.reg_esp_trib, c.c_trib_nac, c.c_nbs, c.p_aliq,
        c.serie, QString::number(c.proximo_teste), QString::number(c.proximo_producao), c.descricao_modelo,
        c.c_ind_op, c.cst, c.c_class_trib, c.informar_ibs_cbs ? QStringLiteral("1") : QStringLiteral("0"),
        c.p_ibs, c.p_cbs, c.competencia_regra }
        .join(kSeparador);
}

QString umOuZero(bool v)
{
    return v ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

// Writes config into the widgets and touches neither the lock nor the saved snapshot;
// preencherCampos adds the snapshot, and its callers set the lock.
void NfseConfigDialog::mostrarConfig()
{
    {
        // Selecting the environment by code must not act like a choice by the user: trocarAmbiente
        // would copy the number still on screen, from the earlier contents, into config. Since it
        // doesn't run, callers that replace config set ambienteMostrado themselves.
        const QSignalBlocker bloqueio(ambiente);
        ambiente->setCurrentIndex(config.ambiente == QLatin1String("1") ? 1 : 0);
    }
    certificado->setText(config.certificado_arquivo);
    ibge->setText(config.cod_municipio);
    inscricao->setText(config.inscricao_municipal);
    selecionar(simples, config.op_simp_nac);
    selecionar(regimeApuracao, config.reg_ap_trib_sn);
    percentual->setText(formatarPercentual(config.p_tot_trib_sn));
    selecionar(regimeEspecial, config.reg_esp_trib);
    codigoServico->setText(config.c_trib_nac);
    nbs->setText(config.c_nbs);
    aliquota->setText(config.p_aliq);
    serie->setText(config.serie);
    // Only the counter of the shown environment fits on the form; the other stays in config until
    // trocarAmbiente swaps them. The bound keeps the 64-bit value between 1 and 999999999, so the
    // cast to int can't overflow and a stored 0 shows as 1.
    proximo->setValue(int(qBound<qint64>(qint64(1),
        config.ambiente == QLatin1String("1") ? config.proximo_producao : config.proximo_teste,
        qint64(999999999))));
    descricao->setPlainText(config.descricao_modelo);
    informarIbsCbs->setChecked(config.informar_ibs_cbs);
    selecionar(atendimento, config.c_ind_op);
    cst->setText(config.cst);
    classTrib->setText(config.c_class_trib);
    ibs->setText(QString(config.p_ibs).replace(QLatin1Char('.'), QLatin1Char(',')));
    cbs->setText(QString(config.p_cbs).replace(QLatin1Char('.'), QLatin1Char(',')));
    // Non-exclusive for a moment, so a rule not chosen yet leaves both off.
    grupoCompetencia->setExclusive(false);
    competenciaSessoes->setChecked(config.competencia_regra == QLatin1String("sessoes"));
    competenciaEmissao->setChecked(config.competencia_regra == QLatin1String("emissao"));
    grupoCompetencia->setExclusive(true);
    // Also wipes the result of an earlier certificate test, which belonged to the values being
    // replaced.
    rotuloCertificado->setText(kRotuloCertificado);
    rotuloCertificado->setStyleSheet(QStringLiteral("color: gray;"));
}

void NfseConfigDialog::preencherCampos()
{
    mostrarConfig();
    // The snapshot is taken after the widgets are filled, so that rounding and fallback choices
    // don't count as edits. It comes before the CEP lookup, so a code that the lookup fills in
    // does count, and can be saved once the form is unlocked.
    retratoSalvo = retratoCampos();
    municipioPeloCep(false);
    atualizarDependentes();
}

void NfseConfigDialog::liberarCampos(bool liberar)
{
    liberado = liberar;
    for (QWidget* w : camposTravaveis)
        w->setEnabled(liberar);
    // Has to follow the loop: the loop enables by the lock alone, and this then switches off the
    // fields whose regime or checkbox doesn't call for them.
    atualizarDependentes();
    atualizarBotoes();
    if (liberar)
        ambiente->setFocus(Qt::OtherFocusReason);
}

// Applies two conditions on top of the lock: regime "3" (ME/EPP) opens the assessment regime and
// the percentage, and the IBS/CBS checkbox opens its five fields. A disabled field keeps its
// value, and copiarCampos still stores it.
void NfseConfigDialog::atualizarDependentes()
{
    const bool meEpp = liberado && dado(simples) == QLatin1String("3");
    regimeApuracao->setEnabled(meEpp);
    percentual->setEnabled(meEpp);
    const bool ibsCbs = liberado && informarIbsCbs->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*> { atendimento, cst, classTrib, ibs, cbs })
        w->setEnabled(ibsCbs);
}

void NfseConfigDialog::atualizarBotoes()
{
    // Alterar needs a locked form and a session that may change data. Salvar needs an unlocked
    // form that differs from the snapshot, so undoing an edit by hand switches it off again. A
    // locked embedded form has nothing to undo and no window to close, hence no Cancelar.
    botaoAlterar->setEnabled(!liberado && Sessao::podeAlterar());
    botaoSalvar->setEnabled(liberado && retratoCampos() != retratoSalvo);
    botaoCancelar->setEnabled(liberado || !embutido);
    botaoCancelar->setToolTip(
        liberado ? QStringLiteral("Desfaz as mudanças e trava de novo") : QStringLiteral("Fecha a janela"));
}

// Joins what the widgets show, trimmed, so that added spaces at the ends are no edit. It is
// compared only with another result of this method, never with retratoConfig, whose fields and
// order differ. A new field on the form must be added here, or changing it won't enable Salvar.
QString NfseConfigDialog::retratoCampos() const
{
    return QStringList { dado(ambiente), certificado->text().trimmed(), ibge->text().trimmed(),
        inscricao->text().trimmed(), dado(simples), dado(regimeApuracao), percentual->text().trimmed(),
        dado(regimeEspecial), codigoServico->text().trimmed(), nbs->text().trimmed(),
        aliquota->text().trimmed(), umOuZero(informarIbsCbs->isChecked()), dado(atendimento),
        cst->text().trimmed(), classTrib->text().trimmed(), ibs->text().trimmed(), cbs->text().trimmed(),
        serie->text().trimmed(), QString::number(proximo->value()), umOuZero(competenciaSessoes->isChecked()),
        umOuZero(competenciaEmissao->isChecked()), descricao->toPlainText().trimmed() }
        .join(kSeparador);
}

bool NfseConfigDialog::temMudancas() const
{
    return liberado && retratoCampos() != retratoSalvo;
}

void NfseConfigDialog::alterar()
{
    // A refused question leaves the form locked; the buttons are worked out again because they
    // depend on the session as well as on the form.
    if (Sessao::confirmarAlteracao(this))
        liberarCampos(true);
    else
        atualizarBotoes();
}

// Has two meanings: on a locked form it closes the window, and on an unlocked one it undoes the
// edits and locks. It calls QDialog::reject directly, past the override that asks about unsaved
// edits.
void NfseConfigDialog::cancelar()
{
    if (!liberado) {
        QDialog::reject();
        return;
    }
    // The whole structure is restored, not only the visible fields, because trocarAmbiente may
    // already have written an edited number into config for the environment that is off screen.
    config = configGravada;
    ambienteMostrado = config.ambiente;
    preencherCampos();
    liberarCampos(false);
}

// Keeps one number per environment while a single spin box shows them. With 12 on screen for
// testing and 5 stored for production, switching puts 12 into config.proximo_teste and shows 5;
// switching back shows 12 again. Nothing is stored until salvar.
void NfseConfigDialog::trocarAmbiente()
{
    const QString novo = dado(ambiente);
    if (novo == ambienteMostrado)
        return;
    // ambienteMostrado still names the environment that the number on screen belongs to, so it
    // must be read here before it takes the new value.
    if (ambienteMostrado == QLatin1String("1"))
        config.proximo_producao = proximo->value();
    else
        config.proximo_teste = proximo->value();
    ambienteMostrado = novo;
    proximo->setValue(int(qBound<qint64>(qint64(1),
        novo == QLatin1String("1") ? config.proximo_producao : config.proximo_teste, qint64(999999999))));
}

// Gathers every problem before showing one box, then puts the focus on the first field in fault.
// It changes no value, and salvar goes on only when it returns true.
bool NfseConfigDialog::conferir()
{
    QStringList linhas;
    QWidget* primeiro = nullptr;
    // The message list and the first field are filled together, so primeiro is never null once
    // linhas has an entry.
    const auto falta = [&linhas, &primeiro](QWidget* campo, const QString& mensagem) {
        linhas << QStringLiteral("• ") + mensagem;
        if (!primeiro)
            primeiro = campo;
    };
    const QString caminho = certificado->text().trimmed();
    if (caminho.isEmpty())
        falta(certificado, QStringLiteral("Certificado A1: escolha o arquivo (.pfx ou .p12)."));
    else if (!QFileInfo(caminho).isFile())
        falta(certificado, QStringLiteral("Certificado A1: o arquivo não foi encontrado."));
    // Lengths are counted on the digits, so punctuation is accepted: "1.2301.98.00" in the NBS
    // field counts as 9 digits, and copiarCampos stores it as 123019800.
    if (digitosDoCampo(ibge).size() != 7)
        falta(ibge, QStringLiteral("Município: o código IBGE tem 7 dígitos."));
    if (digitosDoCampo(codigoServico).size() != 6)
        falta(codigoServico, QStringLiteral("Código do serviço: 6 dígitos (psicologia: 041601)."));
    if (digitosDoCampo(nbs).size() != 9)
        falta(nbs, QStringLiteral("Código NBS: 9 dígitos (psicologia: 123019800 = 1.2301.98.00)."));
    if (dado(simples) == QLatin1String("3") && !(comPonto(percentual).toDouble() > 0))
        falta(percentual,
            QStringLiteral(
                "ME/EPP do Simples: o % aproximado dos tributos (a alíquota efetiva do Simples, ex.: "
                "8,87; peça ao contador)."));
    if (informarIbsCbs->isChecked() && digitosDoCampo(cst).size() != 3)
        falta(cst, QStringLiteral("IBS/CBS: o CST tem 3 dígitos (psicologia: 200)."));
    if (informarIbsCbs->isChecked() && digitosDoCampo(classTrib).size() != 6)
        falta(classTrib, QStringLiteral("IBS/CBS: o cClassTrib tem 6 dígitos (psicologia: 200029)."));
    // mostrarConfig can leave both buttons off when no rule is stored, so the choice has to be
    // made here; copiarCampos relies on one of them being on.
    if (!competenciaSessoes->isChecked() && !competenciaEmissao->isChecked())
        falta(competenciaSessoes,
            QStringLiteral(
                "Competência das notas: escolha mês das sessões ou mês da emissão (se vinha emitindo "
                "pelo ")
                + Nfse::nomePortalGoverno() + QStringLiteral(", a mesma regra que usava lá)."));
    if (linhas.isEmpty())
        return true;
    // The two-argument arg replaces both marks in one pass, so a percent sign inside the regime
    // name or the messages is not taken for a mark.
    Caixa::aviso(this, QStringLiteral("Configuração da nota fiscal"),
        QStringLiteral("Para o regime \"%1\", falta preencher:\n\n%2")
            .arg(simples->currentText(), linhas.join('\n')));
    primeiro->setFocus(Qt::OtherFocusReason);
    return false;
}

// Moves the form into config in stored form: bare digits for codes, a decimal point for
// percentages. It must run after conferir, since it stores what it finds without judging it, apart
// from the series.
void NfseConfigDialog::copiarCampos()
{
    config.ambiente = dado(ambiente);
    config.certificado_arquivo = certificado->text().trimmed();
    config.cod_municipio = digitosDoCampo(ibge);
    config.inscricao_municipal = inscricao->text().trimmed();
    config.op_simp_nac = dado(simples);
    config.reg_ap_trib_sn = dado(regimeApuracao);
    config.p_tot_trib_sn = comPonto(percentual);
    config.reg_esp_trib = dado(regimeEspecial);
    config.c_trib_nac = digitosDoCampo(codigoServico);
    config.c_nbs = digitosDoCampo(nbs);
    config.p_aliq = comPonto(aliquota);
    bool ok = false;
    const qint64 n = digitosDoCampo(serie).toLongLong(&ok);
    // The series is normalised to a plain number: "00005" becomes "5". Empty text, 0, 1 and
    // numbers above 2147483647 all become "1".
    config.serie
        = ok && n > 1 && n <= std::numeric_limits<int>::max() ? QString::number(n) : QStringLiteral("1");
    // config.ambiente was set at the top of this method, so the number goes to the environment now
    // chosen. The other counter keeps what trocarAmbiente left there.
    if (config.ambiente == QLatin1String("1"))
        config.proximo_producao = proximo->value();
    else
        config.proximo_teste = proximo->value();
    config.descricao_modelo = descricao->toPlainText().trimmed();
    config.informar_ibs_cbs = informarIbsCbs->isChecked();
    config.c_ind_op = dado(atendimento);
    config.cst = digitosDoCampo(cst);
    config.c_class_trib = digitosDoCampo(classTrib);
    config.p_ibs = comPonto(ibs);
    config.p_cbs = comPonto(cbs);
    // conferir has made sure that one button is on, so "not emissao" means that "sessoes" was
    // chosen.
    config.competencia_regra
        = competenciaEmissao->isChecked() ? QStringLiteral("emissao") : QStringLiteral("sessoes");
}

// Runs in a fixed order: check the form, ask about production, copy the fields, write, and only
// then move the saved baseline. Every early return leaves the form unlocked with its text in
// place.
void NfseConfigDialog::salvar()
{
    if (!conferir())
        return;
    // Asked only when going from another environment to production. It must come before
    // copiarCampos, which overwrites config.ambiente and with it the only trace here of the
    // earlier environment.
    if (dado(ambiente) == QLatin1String("1") && config.ambiente != QLatin1String("1")
        && !Caixa::perguntar(this, QStringLiteral("Produção"),
            QStringLiteral("Em Produção as notas valem DE VERDADE (vão para a prefeitura e a Receita).\n\n"
                           "Já testou no ambiente de teste? Mudar para Produção?")))
        return;
    copiarCampos();
    // conferir checks these two codes only while the IBS/CBS box is ticked; here they are required
    // in either case, because they are stored in either case.
    if (config.cst.size() != 3 || config.c_class_trib.size() != 6) {
        Caixa::aviso(this, QStringLiteral("Configuração"),
            QStringLiteral("IBS/CBS: o CST tem 3 dígitos e o cClassTrib 6 (psicologia: 200 e 200029)."));
        return;
    }
    // The tax-reform answer is not on this form and may have been stored
    // since it was loaded: the save keeps the stored one.
    config.reforma_2027_respondida = Nfse::carregarConfig().reforma_2027_respondida;
    if (!config.salvar()) {
        Caixa::critico(
            this, QStringLiteral("Configuração"), QStringLiteral("Não foi possível salvar a configuração."));
        return;
    }
    // The baseline moves only after a successful write. Until then configGravada holds the stored
    // values, so Cancelar can still go back to them.
    configGravada = config;
    retratoSalvo = retratoCampos();
    if (embutido) {
        ambienteMostrado = config.ambiente;
        liberarCampos(false);
        Caixa::informacao(
            this, QStringLiteral("Nota fiscal"), QStringLiteral("✅ Configuração da nota fiscal salva."));
    } else {
        // Locking first makes temMudancas false, so nothing that runs while the dialog closes
        // finds unsaved edits.
        liberado = false;
        accept();
    }
}

void NfseConfigDialog::recarregar()
{
    const Nfse::Config fresca = Nfse::carregarConfig();
    // Compared with configGravada and not with config, which may hold edits already. When the
    // stored values are the same, the method leaves the text and the lock alone, so showing the
    // tab again doesn't cost the user unsaved work.
    if (retratoConfig(fresca) == retratoConfig(configGravada)) {
        atualizarBotoes();
        return;
    }
    // All three are replaced before the form is filled: preencherCampos reads config, a later
    // Cancelar reads configGravada, and the next environment switch reads ambienteMostrado.
    config = fresca;
    configGravada = fresca;
    ambienteMostrado = fresca.ambiente;
    preencherCampos();
    liberarCampos(false);
}

void NfseConfigDialog::reject()
{
    if (temMudancas()) {
        QMessageBox caixa(QMessageBox::Question, QStringLiteral("Configuração da nota fiscal"),
            QStringLiteral("Há mudanças que não foram salvas."), QMessageBox::NoButton, this);
        QAbstractButton* gravar = caixa.addButton(QStringLiteral("Salvar"), QMessageBox::AcceptRole);
        QAbstractButton* descartar
            = caixa.addButton(QStringLiteral("Descartar"), QMessageBox::DestructiveRole);
        caixa.addButton(QStringLiteral("Cancelar"), QMessageBox::RejectRole);
        QAbstractButton* escolhido = Caixa::executar(caixa);
        if (escolhido == gravar) {
            // salvar closes the modal dialog itself when it succeeds. When a check or the write
            // fails, the dialog stays open with the edits.
            salvar();
            return;
        }
        // Anything but the two named buttons, including a box closed without a choice, keeps the
        // form open and unlocked.
        if (escolhido != descartar)
            return;
        // The embedded form has no window to close: discarding puts the
        // stored values back and locks, as its "Cancelar" does.
        if (embutido) {
            cancelar();
            return;
        }
    }
    // Reached with nothing to lose or after discarding in the modal dialog. The embedded form
    // ignores the request, since closing would hide it inside its page.
    if (!embutido)
        QDialog::reject();
}
