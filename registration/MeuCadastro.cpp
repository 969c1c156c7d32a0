/*
 * Runs the registration page: fills the widgets from the stored row and from settings kept by
 * other modules, switches between reading and editing, and saves. formulario() gathers the widgets
 * into the struct that validar() and salvar() work on. Saving checks the form, asks for
 * confirmation, writes the row, hands out the settings and then sends to the server if m_token is
 * set. m_idLinha is 0 until a row exists, and m_retrato is the snapshot that podeSair() compares
 * with the current form. Network replies come back through a QPointer, because the page may be
 * gone by then.
 */
#include "registration/MeuCadastro.h"

#include "app/Relogio.h"
#include "backup/BackupNuvemDialog.h"
#include "backup/RecuperacaoDialog.h"
#include "nfse_ui/NfseConfigDialog.h"
#include "notices/ApiAvisos.h"
#include "notices/RegraCancelamento.h"
#include "notices/TesteAvisoDialog.h"
#include "notices/TesteAvisoOrvela.h"
#include "phones/AgendaCelularDialog.h"
#include "phones/EnvioCelular.h"
#include "phones/FormatoNome.h"
#include "records/ModelosDocumento.h"
#include "records/Profissoes.h"
#include "registration/MinhaEmpresaDialog.h"
#include "reminders/ConfigAvisos.h"
#include "server/ApiHttp.h"
#include "server/CadastroServidor.h"
#include "server/Sessao.h"
#include "ui/AuthSistema.h"
#include "ui/BloqueioInatividade.h"
#include "ui/Caixa.h"
#include "ui/Cep.h"
#include "ui/Fmt.h"
#include "ui/PerguntaDescartar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTabWidget>

namespace {

// Selects the entry whose data equals `dado`. findData() gives -1 for a value the list lacks, and
// the first entry is chosen then, so the combo is not left without a selection.
void selecionarPorDado(QComboBox* combo, const QVariant& dado)
{
    const int i = combo->findData(dado);
    combo->setCurrentIndex(i < 0 ? 0 : i);
}

} // namespace

MeuCadastro::MeuCadastro(QWidget* parent)
    : QWidget(parent)
    , m_rede(new QNetworkAccessManager(this))
{
    // The order matters: the widgets must exist before the other two calls touch them, and
    // carregar() fills m_token, which the test below reads.
    montarInterface();
    // Needed on its own because carregar() returns early when there is no row, without adjusting
    // the council fields.
    atualizarConselho();
    carregar();
    if (!m_token.isEmpty()) {
        // The reply may arrive after the page was destroyed; the QPointer is null then. The result
        // flag is ignored, since recarregarProfissao() reads what is stored locally either way.
        QPointer<MeuCadastro> pagina(this);
        CadastroServidor::buscarProfissao(m_rede, [pagina](bool) {
            if (pagina)
                pagina->recarregarProfissao();
        });
    }
    m_nome->setFocus(Qt::OtherFocusReason);
}

void MeuCadastro::carregar()
{
    const MeuCadastroDados::Registro r = MeuCadastroDados::carregar();
    if (!r.existe) {
        // Id 0 makes MeuCadastroDados::gravar() insert a row instead of updating one.
        m_idLinha = 0;
        m_inicioUso->setText(Relogio::hoje().toString(QStringLiteral("dd/MM/yyyy")));
        m_idSistema->clear();
        m_idSistema->setPlaceholderText(QStringLiteral("gerado ao concluir o cadastro"));
        m_token.clear();
        m_diaVencimento->setText(QStringLiteral("10"));
        definirModoEdicao(true);
        // Taken after the defaults are in place, so a new page that nobody typed in does not count
        // as changed.
        m_retrato = retratoProprio();
        return;
    }
    m_idLinha = r.id;
    const MeuCadastroDados::Formulario& f = r.campos;
    m_nome->setText(f.nome);
    {
        // Selecting the stored profession must not look like a choice by the user, so the combo's
        // signals are held back and atualizarConselho() is called by hand below.
        const QSignalBlocker bloqueio(m_profissao);
        selecionarPorDado(m_profissao, Profissoes::porChave(f.profissao).chave);
    }
    m_conselho->setText(f.conselho);
    // Has to run before the registration number is set, because it also sets that field's maximum
    // length. Under a limit of 10 left by the previous profession, setText() would cut a
    // 15-character number.
    atualizarConselho();
    m_registro->setText(f.registro);
    m_cpf->setText(f.cpf);
    m_endereco->setText(f.endereco);
    m_numero->setText(f.numero);
    m_complemento->setText(f.complemento);
    m_bairro->setText(f.bairro);
    m_cep->setText(f.cep);
    m_cidade->setText(f.cidade);
    m_uf->setText(f.uf);
    m_telefone->setText(f.telefone);
    m_celular->setText(f.celular);
    m_email->setText(f.email);
    m_inicioUso->setText(f.inicioUso);
    m_idSistema->setText(r.idSistema);
    m_token = tokenApi();
    m_avisosAutomaticos->setChecked(f.avisosAutomaticos);
    m_diaVencimento->setText(f.diaVencimento);

    const AvisosAutomaticos::ConfigPagamento pagamento = AvisosAutomaticos::lerConfigPagamento();
    // Set by position here, but read through currentData() in formulario() and
    // gravarConfiguracoes(), so the entry at index 1 must be the one that carries the data 1.
    m_vencimento->setCurrentIndex(pagamento.vencimentoUltimoDia ? 1 : 0);
    m_avisoMes->setChecked(pagamento.avisoMesAtivo);
    m_avisoAtraso->setChecked(pagamento.avisoAtrasoAtivo);
    m_atrasoDias->setValue(pagamento.atrasoDiasDepois);
    m_repetirAtraso->setValue(pagamento.atrasoRepetirDias);
    m_valorMesIndisponivel->setVisible(AvisosAutomaticos::valorMesIndisponivelRecente());

    m_pedirConfirmacao->setChecked(f.pedirConfirmacao);
    // Zero stored hours mean that there is no cancellation rule. The spin box then starts at 24,
    // while gravarConfiguracoes() goes on writing 0 until the rule is chosen. A stored 48 selects
    // the rule and shows 48.
    const int horas = ApiAvisos::lerCancelamentoHoras();
    selecionarPorDado(m_regra, horas > 0 ? 1 : 0);
    m_cancelamentoHoras->setValue(horas >= 1 ? horas : 24);
    const AvisosAutomaticos::ConfigLembretes lembretes = AvisosAutomaticos::lerConfigLembretes();
    m_confirmacaoHoras->setValue(lembretes.confirmacaoHoras);
    m_lembrete->setChecked(lembretes.lembreteAtivo);
    m_lembreteHoras->setValue(lembretes.lembreteHoras);
    atualizarCamposMensagens();

    const CadastroServidor::AvisoProfissional aviso = CadastroServidor::lerAvisoProfissional();
    m_avisoProfissional->setChecked(aviso.ativo);
    selecionarPorDado(m_canal, aviso.canal);
    m_bloqueio->setValue(AuthSistema::minutosInatividade());
    selecionarPorDado(m_formatoNome, AgendaCelular::lerFormatoNome());
    // Comes after the boxes and combos are filled, because the enabled state of the dependent
    // fields is worked out from them. The snapshot is taken last, when nothing more changes.
    definirModoEdicao(false);
    m_retrato = retratoProprio();
}

void MeuCadastro::recarregarProfissao()
{
    // The name field stands for the whole page, as definirModoEdicao() switches it together with
    // the others. Read-only means there is no typing to lose, so everything is reloaded; during
    // editing just the profession, the council and the number are replaced, and the other fields
    // keep what was typed.
    if (m_nome->isReadOnly()) {
        carregar();
        return;
    }
    QString profissao, conselho, registro;
    if (!MeuCadastroDados::lerProfissao(&profissao, &conselho, &registro))
        return;
    {
        const QSignalBlocker bloqueio(m_profissao);
        selecionarPorDado(m_profissao, Profissoes::porChave(profissao).chave);
    }
    m_conselho->setText(conselho);
    // Before the number again, for the length limit, as in carregar().
    atualizarConselho();
    m_registro->setText(registro);
}

// Copies the widgets without checking them; MeuCadastroDados::validar() and gravar() trim what
// they need. The month and late-payment notice settings are not part of this struct:
// gravarConfiguracoes() takes them straight from the widgets.
MeuCadastroDados::Formulario MeuCadastro::formulario() const
{
    MeuCadastroDados::Formulario f;
    f.nome = m_nome->text();
    f.profissao = m_profissao->currentData().toString();
    f.conselho = m_conselho->text();
    f.registro = m_registro->text();
    f.cpf = Fmt::textoDoCampo(m_cpf);
    f.cep = Fmt::textoDoCampo(m_cep);
    f.endereco = m_endereco->text();
    f.numero = m_numero->text();
    f.complemento = m_complemento->text();
    f.bairro = m_bairro->text();
    f.cidade = m_cidade->text();
    f.uf = m_uf->text();
    f.telefone = m_telefone->text();
    f.celular = m_celular->text();
    f.email = m_email->text();
    f.inicioUso = m_inicioUso->text();
    f.avisosAutomaticos = m_avisosAutomaticos->isChecked();
    f.vencimentoUltimoDia = m_vencimento->currentData().toInt() == 1;
    f.diaVencimento = m_diaVencimento->text();
    f.pedirConfirmacao = m_pedirConfirmacao->isChecked();
    f.confirmacaoHoras = m_confirmacaoHoras->value();
    f.regraCancelamento = m_regra->currentData().toInt() == 1;
    f.cancelamentoHoras = m_cancelamentoHoras->value();
    f.lembreteAtivo = m_lembrete->isChecked();
    f.lembreteHoras = m_lembreteHoras->value();
    f.avisoProfissional = m_avisoProfissional->isChecked();
    f.canalAviso = m_canal->currentData().toString();
    // A combo without a selection gives an invalid variant, which reads as empty text; e-mail is
    // the channel in that case.
    if (f.canalAviso.isEmpty())
        f.canalAviso = QStringLiteral("email");
    f.minutosBloqueio = m_bloqueio->value();
    return f;
}

bool MeuCadastro::validar()
{
    using MeuCadastroDados::Campo;
    const MeuCadastroDados::Falha falha = MeuCadastroDados::validar(formulario());
    // An empty title is how a Falha says that the whole form passed.
    if (falha.titulo.isEmpty())
        return true;
    Caixa::aviso(this, falha.titulo, falha.texto);
    QWidget* campo = nullptr;
    switch (falha.campo) {
    case Campo::Nome:
        campo = m_nome;
        break;
    case Campo::Conselho:
        campo = m_conselho;
        break;
    case Campo::Registro:
        campo = m_registro;
        break;
    case Campo::Email:
        campo = m_email;
        break;
    case Campo::DiaVencimento:
        campo = m_diaVencimento;
        break;
    case Campo::Celular:
        campo = m_celular;
        break;
    case Campo::ConfirmacaoHoras:
        campo = m_confirmacaoHoras;
        break;
    // Failures of the CPF and the UF arrive with this value: the message is shown and the focus
    // stays where it was.
    case Campo::Nenhum:
        break;
    }
    if (campo)
        focarCampo(campo);
    return false;
}

void MeuCadastro::focarCampo(QWidget* campo)
{
    // The field may be on a tab that is not showing, so its tab is brought forward before the
    // focus is set. isAncestorOf() finds it at any depth inside the tab.
    for (int i = 0; i < m_abas->count(); ++i) {
        if (m_abas->widget(i)->isAncestorOf(campo)) {
            m_abas->setCurrentIndex(i);
            break;
        }
    }
    campo->setFocus(Qt::OtherFocusReason);
}

void MeuCadastro::salvar()
{
    // The confirmation is not asked for while the form has a problem.
    if (!validar() || !Sessao::confirmarAlteracao(this))
        return;
    const MeuCadastroDados::Formulario f = formulario();
    // gravar() works on these copies. The members change after it succeeds, so a failed save
    // leaves the page in edit mode with its old id, ready for another try.
    int id = m_idLinha;
    QString idSistema = m_idSistema->text();
    QString erro;
    if (!MeuCadastroDados::gravar(f, &id, &idSistema, &erro)) {
        Caixa::critico(this, QStringLiteral("Erro"), QStringLiteral("Erro ao salvar:\n") + erro);
        return;
    }
    m_idLinha = id;
    m_idSistema->setText(idSistema);

    // Runs once the row is stored, and a setting that fails here does not undo the row. The
    // failures are collected and reported together at the end.
    const QStringList falhas = gravarConfiguracoes();
    definirModoEdicao(false);
    // From here on leaving the page asks nothing, until something is changed again.
    m_retrato = retratoProprio();
    CadastroServidor::AvisoProfissional aviso;
    aviso.ativo = f.avisoProfissional;
    aviso.canal = f.canalAviso;
    QStringList todas = falhas;
    if (!CadastroServidor::gravarAvisoProfissional(aviso))
        todas << QStringLiteral("o aviso de desmarcação para você");
    // Marked before the send starts, and also without an account, so the mark does not depend on a
    // reply arriving.
    CadastroServidor::marcarPendente();

    // Without an account there is nothing to send, so the local result is shown at once.
    if (m_token.isEmpty()) {
        mostrarResultado(true, false, QString(), todas);
        return;
    }
    QPointer<MeuCadastro> pagina(this);
    // `todas` is captured by value because salvar() has returned by the time the reply comes. The
    // local failures are thus reported in the same message as the server's answer.
    CadastroServidor::enviar(m_rede, [pagina, todas](bool ok, bool temporario, const QString& mensagem) {
        if (pagina)
            pagina->mostrarResultado(ok, temporario, mensagem, todas);
    });
}

// Tries every setting even when an earlier one failed. The returned texts are lower-case fragments
// because mostrarResultado() joins them into one sentence, so a new entry must fit after "Não foi
// possível guardar neste computador:".
QStringList MeuCadastro::gravarConfiguracoes()
{
    QStringList falhas;
    const bool comRegra = m_regra->currentData().toInt() == 1;
    // 0 stands for "no rule", the same convention carregar() reads back. The hours in the spin box
    // are ignored while the rule is off.
    if (!ApiAvisos::gravarCancelamentoHoras(comRegra ? m_cancelamentoHoras->value() : 0))
        falhas << QStringLiteral("o prazo para desmarcar");
    AvisosAutomaticos::ConfigLembretes lembretes;
    lembretes.confirmacaoHoras = m_confirmacaoHoras->value();
    lembretes.lembreteAtivo = m_lembrete->isChecked();
    lembretes.lembreteHoras = m_lembreteHoras->value();
    if (!AvisosAutomaticos::gravarConfigLembretes(lembretes))
        falhas << QStringLiteral("as mensagens antes da consulta");
    AvisosAutomaticos::ConfigPagamento pagamento;
    pagamento.vencimentoUltimoDia = m_vencimento->currentData().toInt() == 1;
    pagamento.avisoMesAtivo = m_avisoMes->isChecked();
    pagamento.avisoAtrasoAtivo = m_avisoAtraso->isChecked();
    pagamento.atrasoDiasDepois = m_atrasoDias->value();
    pagamento.atrasoRepetirDias = m_repetirAtraso->value();
    if (!AvisosAutomaticos::gravarConfigPagamento(pagamento))
        falhas << QStringLiteral("as regras de pagamento");
    // The minutes themselves went into the row with MeuCadastroDados::gravar(), which salvar()
    // calls first; here the running lock is told to apply its settings.
    DolvekAcesso::BloqueioInatividade::instancia()->aplicar();
    const int formato = m_formatoNome->currentData().toInt();
    // Compared with the stored format so that an ordinary save does not send everything to the
    // phones again.
    if (formato != AgendaCelular::lerFormatoNome()) {
        if (AgendaCelular::salvarFormatoNome(formato))
            AgendaCelular::enviarRetratos(true); // the phones show the names the new way at once
        else
            falhas << QStringLiteral("o nome dos pacientes no celular");
    }
    return falhas;
}

void MeuCadastro::mostrarResultado(
    bool enviado, bool temporario, const QString& mensagem, const QStringList& falhas)
{
    // Empty when all was stored. With two failures it reads, for example, "Não foi possível
    // guardar neste computador: o prazo para desmarcar, as regras de pagamento." and can be added
    // to any of the messages below.
    const QString semGuardar = falhas.isEmpty()
        ? QString()
        : QStringLiteral("\n\nNão foi possível guardar neste computador: ")
            + falhas.join(QStringLiteral(", "))
            + QStringLiteral(".\nConfira essas configurações e salve de novo.");
    // Having no account counts like a successful send: in both cases there is nothing to say about
    // the server, and the local failures alone decide between the plain success and the warning.
    const bool semServidor = enviado || m_token.isEmpty();
    if (semServidor && falhas.isEmpty()) {
        Caixa::informacao(this, QStringLiteral("Sucesso"), QStringLiteral("Dados salvos com sucesso!"));
    } else if (semServidor) {
        Caixa::aviso(this, QStringLiteral("Dados salvos"),
            QStringLiteral("Os dados do cadastro foram salvos.") + semGuardar);
    } else if (temporario) {
        // A temporary failure is not the user's to solve, so it is shown as information unless a
        // local setting also failed.
        const QString texto
            = QStringLiteral("Dados salvos neste computador.\n\nNão foi possível atualizar o servidor "
                             "agora (")
            + mensagem + QStringLiteral(")\nO sistema tenta de novo sozinho na próxima vez que for aberto.")
            + semGuardar;
        if (falhas.isEmpty())
            Caixa::informacao(this, QStringLiteral("Dados salvos"), texto);
        else
            Caixa::aviso(this, QStringLiteral("Dados salvos"), texto);
    } else {
        // The server answered and refused. This is a warning in every case, because the patients'
        // notices go on with the old data until a later save is accepted.
        Caixa::aviso(this, QStringLiteral("Dados salvos"),
            QStringLiteral("Dados salvos neste computador, mas o servidor não aceitou a atualização:\n\n")
                + mensagem
                + QStringLiteral("\n\nOs avisos aos pacientes continuam usando os dados antigos do servidor.")
                + semGuardar);
    }
}

void MeuCadastro::habilitarParaEdicao()
{
    definirModoEdicao(true);
    m_nome->setFocus(Qt::OtherFocusReason);
}

// Single switch between reading and editing; the three update calls at its end derive the
// dependent fields from the state set here.
void MeuCadastro::definirModoEdicao(bool editar)
{
    // Read-only instead of disabled, so the text can still be selected and copied.
    for (QLineEdit* campo : { m_nome, m_registro, m_conselho, m_cpf, m_cep, m_endereco, m_numero,
             m_complemento, m_bairro, m_cidade, m_uf, m_telefone, m_celular, m_email, m_diaVencimento })
        campo->setReadOnly(!editar);
    m_registro->setToolTip(QStringLiteral("O número do seu registro no conselho."));
    m_profissao->setToolTip(QStringLiteral("A sua profissão. Ela decide o conselho do registro e o Grupo de "
                                           "Discussões (cada profissão tem o seu)."));
    m_conselho->setToolTip(QStringLiteral("O conselho da sua profissão (ex.: CRM)."));
    // Combos, check boxes and buttons have no read-only mode, so they are disabled. The states of
    // m_vencimento, m_pedirConfirmacao and m_salvar also serve the update methods below as the
    // sign that the page is being edited.
    for (QWidget* w : std::initializer_list<QWidget*> { m_profissao, m_avisosAutomaticos, m_vencimento,
             m_avisoMes, m_avisoAtraso, m_pedirConfirmacao, m_lembrete, m_avisoProfissional, m_bloqueio,
             m_formatoNome, m_salvar })
        w->setEnabled(editar);
    m_alterar->setEnabled(!editar);
    m_canal->setEnabled(editar && m_avisoProfissional->isChecked());
    // These calls must follow the loops above, since they read isEnabled() of the widgets just
    // switched.
    atualizarCamposPagamento();
    atualizarCamposMensagens();
    atualizarLogotipo();
}

void MeuCadastro::atualizarConselho()
{
    const Profissoes::Profissao& p = Profissoes::porChave(m_profissao->currentData().toString());
    // For "outra" the user types the council, so its field is shown and the number gets a neutral
    // label. Any other profession takes the council from the catalogue: a council "CRM" gives the
    // label "CRM:".
    const bool outra = p.chave == QLatin1String("outra");
    m_rotuloConselho->setVisible(outra);
    m_conselho->setVisible(outra);
    m_rotuloRegistro->setText(outra ? QStringLiteral("Registro:") : p.conselho + QLatin1Char(':'));
    m_registro->setPlaceholderText(p.exemploRegistro);
    // setMaxLength() also cuts text already in the field, so callers that load a number do it
    // after this method.
    m_registro->setMaxLength(p.chave == QLatin1String("psicologia") ? 10 : 20);
}

void MeuCadastro::atualizarCamposPagamento()
{
    // The day field has a meaning for a fixed day alone; with the last day of the month (data 1)
    // it disappears along with its suffix.
    const bool diaFixo = m_vencimento->currentData().toInt() != 1;
    m_diaVencimento->setVisible(diaFixo);
    m_sufixoDia->setVisible(diaFixo);
    // An enabled m_vencimento means edit mode. The two day counts need that and the late-payment
    // notice switched on.
    const bool atraso = m_vencimento->isEnabled() && m_avisoAtraso->isChecked();
    m_atrasoDias->setEnabled(atraso);
    m_repetirAtraso->setEnabled(atraso);
}

void MeuCadastro::atualizarCamposMensagens()
{
    // The confirmation box is enabled in edit mode alone, so in reading mode every field below
    // ends up disabled.
    const bool e = m_pedirConfirmacao->isEnabled();
    const bool confirmacao = e && m_pedirConfirmacao->isChecked();
    m_confirmacaoHoras->setEnabled(confirmacao);
    m_regra->setEnabled(confirmacao);
    // Third link of a chain: edit mode, then the confirmation request, then the rule itself.
    // Dropping the confirmation therefore locks the rule and its hours too, which matches
    // validar(), where the rule is checked together with the confirmation.
    m_cancelamentoHoras->setEnabled(confirmacao && m_regra->currentData().toInt() == 1);
    const bool lembrete = e && m_lembrete->isChecked();
    m_lembreteHoras->setEnabled(lembrete);
    m_modeloLembrete->setEnabled(lembrete);
}

void MeuCadastro::avisosAutomaticosAlternado(bool ligado)
{
    // Hiding the group keeps the values in its widgets, so formulario() still reads them and they
    // are back when the box is ticked again.
    m_grupoEnvio->setVisible(ligado);
}

void MeuCadastro::atualizarLogotipo()
{
    const QImage imagem = ModelosDocumento::imagemDoLogotipo();
    if (imagem.isNull()) {
        m_logotipo->setPixmap(QPixmap());
        m_logotipo->setText(QStringLiteral("sem logotipo"));
    } else {
        // A QLabel shows either text or a picture, and setting one clears the other, so the text
        // is emptied before the picture goes in.
        m_logotipo->setText(QString());
        // Leaves 8 pixels free in each direction and keeps the proportions: in a label of 108 by
        // 58, an image of 400 by 100 is drawn at 100 by 25.
        m_logotipo->setPixmap(QPixmap::fromImage(
            imagem.scaled(m_logotipo->size() - QSize(8, 8), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    }
    // m_salvar tells whether the page is being edited, so it has to be switched before this method
    // runs. Removing also needs a logo to remove.
    m_escolherLogotipo->setEnabled(m_salvar->isEnabled());
    m_tirarLogotipo->setEnabled(m_salvar->isEnabled() && !imagem.isNull());
}

void MeuCadastro::escolherLogotipo()
{
    const QString caminho = Caixa::arquivoParaAbrir(this, QStringLiteral("Escolher o logotipo"),
        QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
        ModelosDocumento::filtroImagens());
    // An empty path means the file dialog was cancelled.
    if (caminho.isEmpty())
        return;
    QString erro;
    // Opened before the confirmation is asked for, so an unreadable file is reported without
    // bothering the user with it.
    const QImage imagem = ModelosDocumento::abrirImagem(caminho, &erro);
    if (imagem.isNull()) {
        Caixa::aviso(this, QStringLiteral("Logotipo"), erro);
        return;
    }
    if (!Sessao::confirmarAlteracao(this))
        return;
    const QString uri = ModelosDocumento::imagemParaDataUri(imagem);
    // The logo is stored right away, apart from "Salvar", and as a data URI, so it no longer
    // depends on the chosen file.
    if (uri.isEmpty() || !ModelosDocumento::salvarLogotipo(uri)) {
        Caixa::aviso(this, QStringLiteral("Logotipo"),
            QStringLiteral("Não foi possível guardar a imagem (salve o Meu Cadastro uma vez antes)."));
        return;
    }
    atualizarLogotipo();
}

void MeuCadastro::tirarLogotipo()
{
    if (!Caixa::perguntar(this, QStringLiteral("Logotipo"),
            QStringLiteral(
                "Tirar o logotipo?\n(A nota fiscal sai sem ele; os modelos de documento que já têm a "
                "imagem continuam com ela.)")))
        return;
    if (!Sessao::confirmarAlteracao(this))
        return;
    // An empty text stands for "no logo".
    if (!ModelosDocumento::salvarLogotipo(QString()))
        Caixa::aviso(this, QStringLiteral("Logotipo"), QStringLiteral("Não foi possível tirar o logotipo."));
    // Also runs after a failure, and shows again whatever logo is still stored.
    atualizarLogotipo();
}

void MeuCadastro::buscarCep()
{
    QPointer<MeuCadastro> pagina(this);
    // Fills the street, district, city and state from the reply; the number and the complement
    // stay as typed.
    Cep::buscar(m_rede, m_cep->text(), [pagina](const QJsonObject& endereco) {
        if (!pagina)
            return;
        pagina->m_endereco->setText(endereco.value(QStringLiteral("logradouro")).toString());
        pagina->m_bairro->setText(endereco.value(QStringLiteral("bairro")).toString());
        pagina->m_cidade->setText(endereco.value(QStringLiteral("localidade")).toString());
        pagina->m_uf->setText(endereco.value(QStringLiteral("uf")).toString());
    });
}

void MeuCadastro::testarEnvioEmail()
{
    const QString endereco = m_email->text().trimmed();
    if (endereco.isEmpty() || !endereco.contains(QLatin1Char('@'))) {
        Caixa::aviso(this, QStringLiteral("Teste de E-mail"),
            QStringLiteral("Preencha o seu e-mail no campo \"E-mail\" do cadastro antes de testar."));
        return;
    }
    // The button is locked while the request is out, so a second click cannot send another test.
    // The reply restores it on success and on failure alike.
    m_testarEmail->setEnabled(false);
    m_testarEmail->setText(QStringLiteral("Enviando..."));
    ApiAvisos::DadosAviso dados;
    // Sample data for the notice: an invented patient with an appointment tomorrow at 14h00.
    dados.paciente = QStringLiteral("Teste");
    dados.data = Relogio::hoje().addDays(1);
    dados.horario = QStringLiteral("14h00");
    dados.telefone = ApiAvisos::primeiroPreenchido(m_telefone->text(), m_celular->text());
    QPointer<MeuCadastro> pagina(this);
    ApiAvisos::enviarEmail(m_rede, m_token, QStringLiteral("lembrete"), endereco, dados,
        [pagina, endereco](bool ok, const QString& erro) {
            if (!pagina)
                return;
            pagina->m_testarEmail->setEnabled(true);
            pagina->m_testarEmail->setText(QStringLiteral("Testar Envio de E-mail"));
            if (ok)
                Caixa::informacao(pagina, QStringLiteral("Teste de E-mail"),
                    QStringLiteral("E-mail de teste enviado pelo servidor!\nConfira a caixa de entrada de ")
                        + endereco
                        + QStringLiteral(
                            "\n\n(se não aparecer em alguns minutos, olhe também a pasta de spam)"));
            else
                Caixa::critico(
                    pagina, QStringLiteral("Teste de E-mail"), QStringLiteral("Falha ao enviar:\n") + erro);
        });
}

void MeuCadastro::testarEnvioWhatsApp()
{
    TesteAvisoDialog dialogo(TesteAvisoOrvela::produto(), m_celular->text(), m_email->text(), this);
    dialogo.exec();
}

void MeuCadastro::abrirMinhaEmpresa()
{
    MinhaEmpresaDialog dialogo(this);
    dialogo.exec();
}

void MeuCadastro::abrirBackupNuvem()
{
    BackupNuvemDialog dialogo(this);
    dialogo.exec();
}

void MeuCadastro::abrirRecuperacao()
{
    // The first argument is the one difference from abrirReconexao(), which opens the same dialog
    // with true.
    RecuperacaoDialog dialogo(false, this);
    dialogo.exec();
}

void MeuCadastro::abrirReconexao()
{
    RecuperacaoDialog dialogo(true, this);
    dialogo.exec();
}

void MeuCadastro::abrirAgendaCelular()
{
    AgendaCelularDialog dialogo(this);
    dialogo.exec();
}

bool MeuCadastro::podeSair()
{
    // Compares contents, so typing something and undoing it does not count as a change. The
    // invoice settings are asked separately because the snapshot covers the page's own fields.
    return PerguntaDescartar::podeFechar(
        this, QStringLiteral("Meu Cadastro"), retratoProprio() != m_retrato || m_nfse->temMudancas());
}

void MeuCadastro::fecharJanela()
{
    // The page does not close itself; the host reacts to the signal, which is sent once the user
    // agrees to leave.
    if (podeSair())
        emit solicitarFechar();
}
