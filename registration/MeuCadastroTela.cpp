// The widgets of the registration page, built once by the constructor.

#include "registration/MeuCadastro.h"

#include "nfse_ui/NfseConfigDialog.h"
#include "notices/RegraCancelamento.h"
#include "receiving/ContasRecebimentoDialog.h"
#include "records/ModelosDocumento.h"
#include "records/Profissoes.h"
#include "ui/Botao.h"
#include "ui/Fmt.h"
#include "ui/PerguntaDescartar.h"
#include "ui/TituloPagina.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCursor>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolTip>
#include <QVBoxLayout>

namespace {

// The layout comes back without a parent. It gets its owner when the caller passes it to emRolagem
// or to a group box's setLayout, so a form made here and given to neither would leak.
QFormLayout* novoFormulario()
{
    auto* f = new QFormLayout;
    f->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    f->setHorizontalSpacing(15);
    f->setVerticalSpacing(10);
    return f;
}

// Each own tab: the layout in a plain widget with 16 px margins and a stretch
// below, scrolled by a frameless area that resizes it.
QWidget* emRolagem(QLayout* conteudo)
{
    auto* rolagem = new QScrollArea;
    rolagem->setFrameShape(QFrame::NoFrame);
    // Without this the inner widget would stay at its size hint and leave the fields narrow in a
    // wide window.
    rolagem->setWidgetResizable(true);
    auto* interno = new QWidget;
    auto* v = new QVBoxLayout(interno);
    v->setContentsMargins(16, 16, 16, 16);
    // addLayout hands the layout and the widgets already in it over to `interno`, so the builders
    // can create their fields without a parent and still have them deleted with the page.
    v->addLayout(conteudo);
    v->addStretch();
    // The inner layout has to be in place before setWidget, because Qt does not show a scroll
    // area's widget whose layout is added afterwards. The area takes ownership of `interno`, and
    // addTab later takes the area.
    rolagem->setWidget(interno);
    return rolagem;
}

// Makes a line edit that can be found by its object name. A `maximo` of 0 means no limit of its
// own: Qt's default length stays, which suits the fields that a mask, a formatter or a validator
// shapes, and the read-only ones.
QLineEdit* linha(const QString& nome, int maximo = 0)
{
    auto* campo = new QLineEdit;
    campo->setObjectName(nome);
    if (maximo > 0)
        campo->setMaxLength(maximo);
    return campo;
}

// The wrapping keeps a long sentence from setting the minimum width of the whole form. The text
// may hold simple HTML such as <b>, which QLabel detects by itself.
QLabel* rotuloLivre(const QString& texto)
{
    auto* r = new QLabel(texto);
    r->setWordWrap(true);
    return r;
}

// Both parts go in unescaped so that callers can use <br>. Any text that did not come from a
// literal would need toHtmlEscaped() first, as atualizarRegraCancelamento does. Qt wraps rich
// tooltips by itself, while the plain ones on this page carry their own \n where they need a
// break.
QString dica(const QString& titulo, const QString& texto)
{
    return QStringLiteral("<b>") + titulo + QStringLiteral("</b><br>") + texto;
}

// A spin box whose suffix agrees with the number: `um` at 1, `varios` otherwise.
void sufixoConcordante(QSpinBox* caixa, const QString& um, const QString& varios)
{
    // The texts are captured by value because the lambda outlives this call. With " dia" and "
    // dias", 1 shows "1 dia" and 7 shows "7 dias".
    auto ajustar = [caixa, um, varios](int valor) { caixa->setSuffix(valor == 1 ? um : varios); };
    QObject::connect(caixa, &QSpinBox::valueChanged, caixa, ajustar);
    // valueChanged is not emitted for the value the box already has, so the first suffix is set by
    // hand. For that reason call this function after the starting value is in place.
    ajustar(caixa->value());
}

// The fixed `largura` has to hold the longest suffix that the caller sets later, since the box
// does not grow with its text.
QSpinBox* caixaNumero(const QString& nome, int minimo, int maximo, int valor, int largura)
{
    auto* caixa = new QSpinBox;
    caixa->setObjectName(nome);
    // The range goes before the value: a new QSpinBox accepts 0 to 99 and clamps the rest, so a
    // starting value of 120 set first would be cut to 99. A `valor` outside the given range is
    // clamped too.
    caixa->setRange(minimo, maximo);
    caixa->setValue(valor);
    caixa->setFixedWidth(largura);
    return caixa;
}

} // namespace

// Builds the title, the tabs and the footer from top to bottom. The builders only create and
// connect widgets; they read no stored data, so the values seen right after this are the widgets'
// starting ones.
void MeuCadastro::montarInterface()
{
    auto* pagina = new QVBoxLayout(this);
    QLabel* titulo = TituloPagina::criar(QStringLiteral("Meu Cadastro"), this);
    titulo->setStyleSheet(QStringLiteral(
        "font-size: 18px; font-weight: bold; color: palette(window-text); margin-bottom: 14px;"));
    pagina->addWidget(titulo);

    m_abas = new QTabWidget(this);
    m_abas->addTab(montarDados(), QStringLiteral("Dados"));
    m_abas->addTab(montarEndereco(), QStringLiteral("Endereço"));
    m_abas->addTab(montarAvisos(), QStringLiteral("Avisos aos pacientes"));
    // The receiving accounts and the invoice settings are forms of their own,
    // which keep their data themselves; the invoice settings have their own
    // lock and save.
    auto* contas = new QWidget;
    auto* vContas = new QVBoxLayout(contas);
    vContas->setContentsMargins(16, 16, 16, 16);
    // Created with the page as parent, then moved under `contas` by the layout, which exists only
    // to give this form the same 16 px margins as the other tabs.
    m_contas = new ContasRecebimentoDialog(this, true);
    vContas->addWidget(m_contas, 1);
    // The position is taken from addTab instead of being written as a number; with the present
    // order it is 3, and the invoice tab is 4. abaMudou and retratoProprio compare against these
    // two values, so a tab inserted before them or removed at run time would make them point at
    // the wrong page.
    m_abaContas = m_abas->addTab(contas, QStringLiteral("Contas de recebimento"));
    m_nfse = new NfseConfigDialog(this, true);
    m_abaNota = m_abas->addTab(m_nfse, QStringLiteral("Nota fiscal"));
    m_abas->addTab(montarSistema(), QStringLiteral("Sistema"));
    // Connected only after every tab is in. The first addTab already emits currentChanged, and
    // abaMudou uses m_linhaBotoes, which montarRodape creates further down.
    connect(m_abas, &QTabWidget::currentChanged, this, &MeuCadastro::abaMudou);
    // The stretch of 1 gives all spare height to the tabs, so the footer stays at the bottom and
    // within reach from each of them.
    pagina->addWidget(m_abas, 1);
    pagina->addSpacing(8);
    pagina->addWidget(montarRodape());
}

// Builds the tab of personal data. The fields that need formatting do it on textChanged, which is
// emitted for setText as well as for typing, so values filled in by code pass through the same
// handlers.
QWidget* MeuCadastro::montarDados()
{
    QFormLayout* f = novoFormulario();
    m_nome = linha(QStringLiteral("nome"), 64);
    f->addRow(QStringLiteral("Nome:"), m_nome);

    m_profissao = new QComboBox;
    m_profissao->setObjectName(QStringLiteral("profissao"));
    // The catalogue key travels as item data, and comparisons such as the one with "psicologia"
    // below use it instead of the visible name. Adding the first item moves the index from -1 to
    // 0, so the list is filled before the connection: otherwise atualizarConselho would run while
    // the council and registration widgets do not exist yet.
    for (const Profissoes::Profissao& p : Profissoes::todas())
        m_profissao->addItem(p.nome, p.chave);
    connect(m_profissao, &QComboBox::currentIndexChanged, this, &MeuCadastro::atualizarConselho);
    f->addRow(QStringLiteral("Profissão:"), m_profissao);

    m_rotuloConselho = new QLabel(QStringLiteral("Conselho:"));
    m_conselho = linha(QStringLiteral("conselho"), 20);
    m_conselho->setPlaceholderText(QStringLiteral("ex.: CRM, CREF, COREN"));
    f->addRow(m_rotuloConselho, m_conselho);

    m_rotuloRegistro = new QLabel(QStringLiteral("CRP:"));
    m_registro = linha(QStringLiteral("registro"), 10);
    // The profession is looked up at each change of the text, not once. For a profession other
    // than "psicologia" the style is cleared, which removes an invalid mark left from before.
    // Changing only the profession does not run this handler; it waits for the next change of the
    // text.
    connect(m_registro, &QLineEdit::textChanged, this, [this] {
        if (m_profissao->currentData().toString() == QLatin1String("psicologia")) {
            Fmt::mascaraCrp(m_registro);
            Fmt::marcarCrpInvalido(m_registro);
        } else {
            m_registro->setStyleSheet(QString());
        }
    });
    f->addRow(m_rotuloRegistro, m_registro);

    m_cpf = linha(QStringLiteral("cpf"));
    // In Qt's mask syntax each 0 is a digit that is allowed but not required, and the character
    // after the semicolon stands for a blank. The mask therefore does not force a complete number,
    // and the separators are part of the text: code that tests for an empty CPF can't simply
    // compare with an empty string.
    Fmt::definirMascara(m_cpf, QStringLiteral("000.000.000-00;_"));
    connect(m_cpf, &QLineEdit::textChanged, this, [this] { Fmt::marcarCpfInvalido(m_cpf); });
    Fmt::conectarAvisoCpfInvalido(m_cpf);
    f->addRow(QStringLiteral("CPF:"), m_cpf);

    auto* logo = new QHBoxLayout;
    m_logotipo = new QLabel;
    m_logotipo->setObjectName(QStringLiteral("logotipo"));
    // The fixed size keeps the row from jumping when an image replaces the empty frame or is taken
    // away.
    m_logotipo->setFixedSize(190, 80);
    m_logotipo->setAlignment(Qt::AlignCenter);
    m_logotipo->setStyleSheet(QStringLiteral("border: 1px dashed #999;"));
    m_escolherLogotipo = Botao::comFolga(QStringLiteral("Escolher imagem..."));
    m_escolherLogotipo->setToolTip(QStringLiteral(
        "O logotipo vai no PDF da nota fiscal e pode ser inserido nos Modelos de documentos.\nAs margens "
        "vazias são cortadas e o tamanho é ajustado sozinho.\nGrava na hora (não precisa do Salvar)."));
    connect(m_escolherLogotipo, &QPushButton::clicked, this, &MeuCadastro::escolherLogotipo);
    m_tirarLogotipo = new QPushButton(QStringLiteral("Tirar"));
    connect(m_tirarLogotipo, &QPushButton::clicked, this, &MeuCadastro::tirarLogotipo);
    logo->addWidget(m_logotipo);
    logo->addWidget(m_escolherLogotipo);
    logo->addWidget(m_tirarLogotipo);
    logo->addStretch();
    f->addRow(QStringLiteral("Logotipo:"), logo);

    m_telefone = linha(QStringLiteral("telefone"));
    // The phone fields are formatted by code at each change instead of having an input mask, and
    // no maximum length is set on them here.
    connect(m_telefone, &QLineEdit::textChanged, this, [this] { Fmt::mascaraTelefone(m_telefone); });
    f->addRow(QStringLiteral("Telefone:"), m_telefone);
    m_celular = linha(QStringLiteral("celular"));
    m_celular->setToolTip(
        QStringLiteral("Número de WhatsApp do profissional. Vai na assinatura dos avisos aos "
                       "pacientes (\"fale pelo WhatsApp ...\")."));
    connect(m_celular, &QLineEdit::textChanged, this, [this] { Fmt::mascaraTelefone(m_celular); });
    f->addRow(QStringLiteral("Celular (WhatsApp):"), m_celular);
    m_email = linha(QStringLiteral("email"), 64);
    f->addRow(QStringLiteral("Email:"), m_email);
    m_inicioUso = linha(QStringLiteral("inicio_uso"));
    // Read-only instead of disabled, so the date can still be selected and copied.
    m_inicioUso->setReadOnly(true);
    f->addRow(QStringLiteral("Início uso:"), m_inicioUso);
    return emRolagem(f);
}

QWidget* MeuCadastro::montarEndereco()
{
    QFormLayout* f = novoFormulario();
    m_cep = linha(QStringLiteral("cep"));
    Fmt::definirMascara(m_cep, QStringLiteral("00000-000;_"));
    // editingFinished comes with Enter or when the focus leaves the field, not at each digit and
    // not on setText, so filling the form from code starts no search. As the mask's digits are
    // optional, the slot can also be reached with an incomplete or empty CEP.
    connect(m_cep, &QLineEdit::editingFinished, this, &MeuCadastro::buscarCep);
    f->addRow(QStringLiteral("CEP:"), m_cep);
    m_endereco = linha(QStringLiteral("endereco"), 64);
    f->addRow(QStringLiteral("Endereço:"), m_endereco);
    m_numero = linha(QStringLiteral("numero"), 6);
    f->addRow(QStringLiteral("Número:"), m_numero);
    m_complemento = linha(QStringLiteral("complemento"), 64);
    m_complemento->setPlaceholderText(QStringLiteral("sala, andar, bloco... (se houver)"));
    f->addRow(QStringLiteral("Complemento:"), m_complemento);
    m_bairro = linha(QStringLiteral("bairro"), 64);
    f->addRow(QStringLiteral("Bairro:"), m_bairro);
    m_cidade = linha(QStringLiteral("cidade"), 40);
    f->addRow(QStringLiteral("Cidade:"), m_cidade);
    m_uf = linha(QStringLiteral("uf"), 2);
    f->addRow(QStringLiteral("UF:"), m_uf);
    return emRolagem(f);
}

// Builds the notices tab as two group boxes: the sending settings, governed by the first check
// box, and the notices for the professional. Fields that depend on others are refreshed by two
// slots, atualizarCamposPagamento for the payment part and atualizarCamposMensagens for the
// messages before the appointment.
QWidget* MeuCadastro::montarAvisos()
{
    auto* v = new QVBoxLayout;
    m_avisosAutomaticos = new QCheckBox(
        QStringLiteral("Avisar pacientes automaticamente (lembrete de consulta e avisos de pagamento)"));
    m_avisosAutomaticos->setObjectName(QStringLiteral("avisos_automaticos"));
    connect(m_avisosAutomaticos, &QCheckBox::toggled, this, &MeuCadastro::avisosAutomaticosAlternado);
    v->addWidget(m_avisosAutomaticos);

    auto* grupo = new QGroupBox(QStringLiteral("Configurações de Envio"));
    m_grupoEnvio = grupo;
    // A new check box is unticked, and toggled is emitted only on a change, so the matching hidden
    // state has to be set by hand at the start.
    grupo->hide();
    QFormLayout* f = novoFormulario();
    // The group takes the layout while it is still empty; from then on each addRow gives its
    // widgets to the group at once.
    grupo->setLayout(f);
    f->addRow(new QLabel(QStringLiteral("<b>Pagamento das consultas</b>")));

    const QString dicaVencimento = dica(QStringLiteral("Vencimento das consultas"),
        QStringLiteral(
            "As consultas de um mês vencem no mês seguinte: num dia fixo de 1 a 28 (para existir em "
            "todos os meses) ou no último dia do mês.<br>Ex.: as consultas de outubro vencem em 30 de "
            "novembro."));
    auto* rotuloVencimento = new QLabel(QStringLiteral("Vencimento:"));
    rotuloVencimento->setToolTip(dicaVencimento);
    auto* vencimento = new QHBoxLayout;
    m_vencimento = new QComboBox;
    m_vencimento->setObjectName(QStringLiteral("vencimento"));
    // The item data mirrors Formulario::vencimentoUltimoDia: 0 for a fixed day, 1 for the last day
    // of the month.
    m_vencimento->addItem(QStringLiteral("No dia"), 0);
    m_vencimento->addItem(QStringLiteral("No último dia do mês seguinte à consulta"), 1);
    m_vencimento->setToolTip(dicaVencimento);
    // Connected after the items, since the first addItem changes the current index and the slot
    // would run before the day field and the delay widgets below have been created.
    connect(m_vencimento, &QComboBox::currentIndexChanged, this, &MeuCadastro::atualizarCamposPagamento);
    m_diaVencimento = linha(QStringLiteral("dia_vencimento"));
    // The validator only filters typing. Qt refuses a third digit but treats 0, 29 or an empty
    // field as unfinished input, and setText is not checked at all, so code that reads this field
    // can't rely on 1 to 28. The field is given as parent because setValidator does not take
    // ownership.
    m_diaVencimento->setValidator(new QIntValidator(1, 28, m_diaVencimento));
    m_diaVencimento->setFixedWidth(50);
    m_diaVencimento->setAlignment(Qt::AlignRight);
    // A placeholder is only drawn: while the grey 10 is visible, text() is still empty.
    m_diaVencimento->setPlaceholderText(QStringLiteral("10"));
    m_diaVencimento->setToolTip(dicaVencimento);
    m_sufixoDia = new QLabel(QStringLiteral("do mês seguinte à consulta"));
    m_sufixoDia->setToolTip(dicaVencimento);
    vencimento->addWidget(m_vencimento);
    vencimento->addWidget(m_diaVencimento);
    vencimento->addWidget(m_sufixoDia);
    vencimento->addStretch();
    f->addRow(rotuloVencimento, vencimento);

    // Formulario has no member for this box, for the delay settings below or for the name format
    // on the system tab, so MeuCadastroDados::gravar does not receive them. A new setting of this
    // kind needs its own path for loading and saving.
    m_avisoMes = new QCheckBox(QStringLiteral("Avisar o valor do mês (no primeiro uso do mês seguinte)"));
    m_avisoMes->setObjectName(QStringLiteral("aviso_mes"));
    m_avisoMes->setToolTip(dica(QStringLiteral("Aviso do valor do mês"),
        QStringLiteral(
            "No primeiro dia em que o Orvela for aberto no mês seguinte, cada paciente com valor em "
            "aberto recebe o total do mês e o vencimento, uma vez por paciente e mês, só depois que "
            "todos os dias com consultas do mês forem fechados (o painel inicial mostra os dias ainda "
            "abertos), pelos canais que o paciente aceita para cobranças.")));
    f->addRow(m_avisoMes);

    const QString dicaAtraso = dica(QStringLiteral("Aviso de atraso (inadimplência)"),
        QStringLiteral("Para os pacientes que não pagaram depois do vencimento; o aviso leva só o valor em "
                       "atraso."));
    auto* atraso = new QHBoxLayout;
    m_avisoAtraso = new QCheckBox(QStringLiteral("Avisar o atraso a partir de"));
    m_avisoAtraso->setObjectName(QStringLiteral("aviso_atraso"));
    m_avisoAtraso->setToolTip(dicaAtraso);
    connect(m_avisoAtraso, &QCheckBox::toggled, this, &MeuCadastro::atualizarCamposPagamento);
    m_atrasoDias = caixaNumero(QStringLiteral("atraso_dias"), 1, 60, 1, 70);
    m_atrasoDias->setToolTip(dicaAtraso);
    auto* sufixoAtraso = new QLabel(QStringLiteral("dia(s) depois do vencimento"));
    sufixoAtraso->setToolTip(dicaAtraso);
    atraso->addWidget(m_avisoAtraso);
    atraso->addWidget(m_atrasoDias);
    atraso->addWidget(sufixoAtraso);
    atraso->addStretch();
    f->addRow(atraso);

    m_repetirAtraso = caixaNumero(QStringLiteral("repetir_atraso"), 0, 60, 7, 130);
    // The special text replaces number and suffix at the minimum of the range. It stands for 0
    // only as long as the range starts there: 0 shows "não repetir", 1 shows "1 dia" and 7 shows
    // "7 dias".
    m_repetirAtraso->setSpecialValueText(QStringLiteral("não repetir"));
    sufixoConcordante(m_repetirAtraso, QStringLiteral(" dia"), QStringLiteral(" dias"));
    m_repetirAtraso->setToolTip(dica(QStringLiteral("Repetir o aviso de atraso"),
        QStringLiteral(
            "Enquanto o paciente não paga, o aviso de atraso é enviado de novo a cada tantos dias (no "
            "primeiro uso do dia em que cair); 0 envia uma vez só. Uma dívida que vencer depois do "
            "último aviso ganha um aviso novo nos dois casos.")));
    f->addRow(QStringLiteral("Repetir o atraso a cada:"), m_repetirAtraso);

    m_valorMesIndisponivel = rotuloLivre(QStringLiteral(
        "⏳ O modelo do aviso do valor do mês ainda aguarda a aprovação da Meta: por enquanto ele sai só por "
        "e-mail. O aviso de atraso, no WhatsApp, vai como a cobrança de antes."));
    m_valorMesIndisponivel->setObjectName(QStringLiteral("valor_mes_indisponivel"));
    m_valorMesIndisponivel->hide();
    f->addRow(m_valorMesIndisponivel);

    f->addRow(new QLabel(QStringLiteral("<b>E-mail</b>")));
    f->addRow(
        rotuloLivre(QStringLiteral("Os avisos por e-mail são enviados pelo servidor do Orvela da Dolvek.")));
    m_testarEmail = new QPushButton(QStringLiteral("Testar Envio de E-mail"));
    m_testarEmail->setFixedWidth(240);
    m_testarEmail->setToolTip(
        QStringLiteral("Envia um e-mail de teste para o seu e-mail (campo \"E-mail\" do cadastro acima)."));
    connect(m_testarEmail, &QPushButton::clicked, this, &MeuCadastro::testarEnvioEmail);
    f->addRow(m_testarEmail);
    f->addRow(new QLabel(QStringLiteral("<b>WhatsApp</b>")));
    f->addRow(rotuloLivre(
        QStringLiteral("Os avisos por WhatsApp são enviados pelo servidor do Orvela da Dolvek.")));

    f->addRow(new QLabel(QStringLiteral("<b>Mensagens antes da consulta</b>")));
    f->addRow(rotuloLivre(QStringLiteral(
        "Até duas mensagens por consulta: o <b>pedido de confirmação</b> (com tempo para o paciente "
        "desmarcar) "
        "e, mais perto do dia, o <b>lembrete</b>. Se o prazo cair num dia sem expediente (fim de semana, "
        "feriado, folga), a mensagem sai no último dia de expediente antes.")));
    // The box starts unticked although Formulario::pedirConfirmacao defaults to true. Building the
    // page does not apply the defaults of the switches; they reach the screen only when the
    // widgets are filled from a Formulario.
    m_pedirConfirmacao
        = new QCheckBox(QStringLiteral("Pedir confirmação de presença (Confirmo / Não poderei ir)"));
    m_pedirConfirmacao->setObjectName(QStringLiteral("pedir_confirmacao"));
    m_pedirConfirmacao->setToolTip(dica(QStringLiteral("Pedido de confirmação de presença"),
        QStringLiteral(
            "O pedido leva os botões Confirmo e Não poderei ir (botões no WhatsApp, um link para a "
            "página de confirmação no e-mail), com a data e o horário. A resposta aparece na coluna "
            "Confirmação da agenda do dia. Vai por todos os canais que o paciente aceita, vale a "
            "última resposta, e \"Não poderei ir\" só informa (o horário não é desmarcado).")));
    connect(m_pedirConfirmacao, &QCheckBox::toggled, this, &MeuCadastro::atualizarCamposMensagens);
    f->addRow(m_pedirConfirmacao);
    // The starting 48 repeats the default of Formulario::confirmacaoHoras, as the starting values
    // of the cancellation, reminder and lock boxes repeat theirs. Change such a default in both
    // places.
    m_confirmacaoHoras = caixaNumero(QStringLiteral("confirmacao_horas"), 3, 72, 48, 240);
    sufixoConcordante(m_confirmacaoHoras, QStringLiteral(" hora antes da consulta"),
        QStringLiteral(" horas antes da consulta"));
    m_confirmacaoHoras->setToolTip(QStringLiteral(
        "Quantas horas antes da consulta sai o pedido de confirmação (até 72).<br>Ex.: 48 = dois dias antes, "
        "no "
        "mesmo horário. Deixe tempo para o paciente desmarcar dentro da sua regra de cancelamento."));
    f->addRow(QStringLiteral("Enviar:"), m_confirmacaoHoras);
    m_regra = new QComboBox;
    m_regra->setObjectName(QStringLiteral("regra"));
    // The item with data 1 comes first, so index and data are opposite here: index 0 means with
    // the rule. Read the choice through currentData and select it through findData, not by index.
    m_regra->addItem(QStringLiteral("Com a regra de cancelamento"), 1);
    m_regra->addItem(QStringLiteral("Sem a regra de cancelamento"), 0);
    connect(m_regra, &QComboBox::currentIndexChanged, this, &MeuCadastro::atualizarCamposMensagens);
    f->addRow(QStringLiteral("Modelo:"), m_regra);
    m_cancelamentoHoras = caixaNumero(QStringLiteral("cancelamento_horas"), 1, 168, 24, 240);
    sufixoConcordante(m_cancelamentoHoras, QStringLiteral(" hora de antecedência"),
        QStringLiteral(" horas de antecedência"));
    // The box now has two listeners: the suffix set above and the preview text, which contains the
    // number of hours.
    connect(m_cancelamentoHoras, &QSpinBox::valueChanged, this, &MeuCadastro::atualizarRegraCancelamento);
    f->addRow(QStringLiteral("Desmarcar com pelo menos:"), m_cancelamentoHoras);
    // Fills the preview for the starting 24 hours, for which no valueChanged arrives. It needs
    // both m_regra and m_cancelamentoHoras, so it can't move above their creation.
    atualizarRegraCancelamento();

    m_lembrete = new QCheckBox(QStringLiteral("Enviar o lembrete da consulta"));
    m_lembrete->setObjectName(QStringLiteral("lembrete"));
    m_lembrete->setToolTip(dica(QStringLiteral("Lembrete da consulta"),
        QStringLiteral(
            "Uma mensagem com a data e o horário, sem botões. Com o pedido de confirmação ligado, é uma "
            "segunda mensagem, mais perto do dia, e o paciente que respondeu Não poderei ir não a "
            "recebe.")));
    connect(m_lembrete, &QCheckBox::toggled, this, &MeuCadastro::atualizarCamposMensagens);
    f->addRow(m_lembrete);
    m_lembreteHoras = caixaNumero(QStringLiteral("lembrete_horas"), 2, 48, 24, 240);
    sufixoConcordante(m_lembreteHoras, QStringLiteral(" hora antes da consulta"),
        QStringLiteral(" horas antes da consulta"));
    m_lembreteHoras->setToolTip(QStringLiteral("Quantas horas antes da consulta sai o lembrete (de 2 a "
                                               "48).<br>Ex.: 24 = um dia antes, no mesmo horário."));
    f->addRow(QStringLiteral("Enviar:"), m_lembreteHoras);
    m_modeloLembrete = new QComboBox;
    // With a single item there is nothing to choose yet, but the template key is already kept as
    // item data, so further templates can be added without depending on their position.
    m_modeloLembrete->addItem(
        QStringLiteral("Lembrete da consulta (data e horário)"), QStringLiteral("lembrete"));
    m_modeloLembrete->setToolTip(QStringLiteral("Por enquanto há um modelo de lembrete. Quando houver outros "
                                                "(aprovados pela Meta), eles aparecem aqui."));
    f->addRow(QStringLiteral("Modelo:"), m_modeloLembrete);

    auto* testarAvisos = new QPushButton(QStringLiteral("Testar Envio dos Avisos"));
    testarAvisos->setFixedWidth(240);
    testarAvisos->setToolTip(QStringLiteral("Abre a tela de teste: escolha WhatsApp ou e-mail e o tipo de "
                                            "mensagem, veja a prévia e envie um exemplo pelo servidor."));
    connect(testarAvisos, &QPushButton::clicked, this, &MeuCadastro::testarEnvioWhatsApp);
    f->addRow(testarAvisos);
    v->addWidget(grupo);

    // This box is added beside the sending group, not inside it, so it stays visible while the
    // automatic notices are off and that group is hidden.
    auto* paraVoce = new QGroupBox(QStringLiteral("Avisos para você"));
    auto* fv = new QFormLayout(paraVoce);
    m_avisoProfissional = new QCheckBox(QStringLiteral("Me avisar quando um paciente desmarcar a consulta"));
    m_avisoProfissional->setObjectName(QStringLiteral("aviso_profissional"));
    m_avisoProfissional->setToolTip(
        QStringLiteral("Quando o paciente apertar \"Não poderei ir\" no lembrete com confirmação, você "
                       "recebe um aviso na hora, "
                       "mesmo com o sistema fechado. Se ele voltar a confirmar, você também é avisado."));
    // The channel opens only when the box is ticked and is itself enabled. If code ticks it while
    // the page is locked, the channel therefore stays locked. Enabling the box later emits no
    // toggled, so whatever unlocks the page has to set the channel's state too. m_canal is created
    // just below; that works because the lambda reads the member when the signal arrives.
    connect(m_avisoProfissional, &QCheckBox::toggled, this,
        [this](bool marcado) { m_canal->setEnabled(marcado && m_avisoProfissional->isEnabled()); });
    fv->addRow(m_avisoProfissional);
    m_canal = new QComboBox;
    m_canal->setObjectName(QStringLiteral("canal"));
    m_canal->addItem(QStringLiteral("E-mail (o do cadastro)"), QStringLiteral("email"));
    m_canal->addItem(QStringLiteral("WhatsApp (o seu celular)"), QStringLiteral("whatsapp"));
    fv->addRow(QStringLiteral("Receber por:"), m_canal);
    v->addWidget(paraVoce);
    return emRolagem(v);
}

QWidget* MeuCadastro::montarSistema()
{
    QFormLayout* f = novoFormulario();
    auto* id = new QHBoxLayout;
    m_idSistema = linha(QStringLiteral("id_sistema"));
    // Read-only still lets the user select the ID by hand, and setText from code still emits
    // textChanged, which drives the copy button.
    m_idSistema->setReadOnly(true);
    m_copiar = new QPushButton(QStringLiteral("Copiar"));
    m_copiar->setToolTip(QStringLiteral("Copiar o ID Sistema para enviar a alguém"));
    // The empty starting text emits no textChanged, so the disabled state is set here; afterwards
    // the handler follows the content, and an ID made only of spaces counts as empty.
    m_copiar->setEnabled(false);
    connect(m_idSistema, &QLineEdit::textChanged, this,
        [this](const QString& texto) { m_copiar->setEnabled(!texto.trimmed().isEmpty()); });
    connect(m_copiar, &QPushButton::clicked, this, [this] {
        QApplication::clipboard()->setText(m_idSistema->text().trimmed());
        // A tooltip at the cursor confirms the copy without a box that has to be closed.
        QToolTip::showText(QCursor::pos(), QStringLiteral("ID copiado!"), m_copiar);
    });
    id->addWidget(m_idSistema);
    id->addWidget(m_copiar);
    f->addRow(QStringLiteral("ID Sistema:"), id);

    m_bloqueio = caixaNumero(QStringLiteral("bloqueio"), 1, 120, 10, 200);
    sufixoConcordante(m_bloqueio, QStringLiteral(" minuto sem uso"), QStringLiteral(" minutos sem uso"));
    m_bloqueio->setToolTip(dica(QStringLiteral("Bloqueio por inatividade"),
        QStringLiteral(
            "Depois desse tempo sem teclado nem mouse, a tela é coberta (desfocada) e a senha é pedida. "
            "Nada é fechado, e a senha do prontuário também é travada. Ctrl+L bloqueia na hora.")));
    f->addRow(QStringLiteral("Bloquear a tela após:"), m_bloqueio);

    m_formatoNome = new QComboBox;
    m_formatoNome->setObjectName(QStringLiteral("formato_nome"));
    // The recommended form comes first and is thus the one selected in a fresh combo box. The data
    // run 1, 0, 2, so index 0 means value 1 and index 1 means value 0; go through the data here as
    // well.
    m_formatoNome->addItem(QStringLiteral("Nome e inicial do sobrenome (ex.: Lúcia R.)  — recomendado"), 1);
    m_formatoNome->addItem(QStringLiteral("Nome completo (ex.: Lúcia Ramos)"), 0);
    m_formatoNome->addItem(QStringLiteral("Só as iniciais (ex.: L. R.)"), 2);
    m_formatoNome->setToolTip(dica(QStringLiteral("Nome dos pacientes na agenda do celular"),
        QStringLiteral(
            "O celular se perde e é visto por outros com mais facilidade: prefira um nome abreviado. O "
            "nome já sai abreviado deste computador; com uma forma abreviada, nem o servidor nem o "
            "celular recebem o nome completo.")));
    f->addRow(QStringLiteral("Pacientes no celular:"), m_formatoNome);
    return emRolagem(f);
}

// Builds the two centred button rows below the tabs. Only the first row is kept in a member,
// because abaMudou hides it as a whole; the second stays visible on every tab.
QWidget* MeuCadastro::montarRodape()
{
    auto* rodape = new QWidget;
    auto* v = new QVBoxLayout(rodape);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(10);
    // The buttons arrive without a parent and go to `pai` when they are added to its layout. The
    // stretch on each side keeps the row centred.
    auto fileira = [](QWidget* pai, const QList<QPushButton*>& botoes) {
        auto* h = new QHBoxLayout(pai);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(20);
        h->addStretch();
        // 150 px each at least. A longer text ("Reconectar este computador")
        // is left to its size hint, which the layout keeps whole and which
        // follows a later font or theme; a width fixed here would not.
        for (QPushButton* b : botoes) {
            // A button with a hint of 90 gets a minimum of 150, while one with a hint of 210 is
            // given no minimum at all.
            if (b->sizeHint().width() < 150)
                b->setMinimumWidth(150);
            h->addWidget(b);
        }
        h->addStretch();
    };
    // An empty `dicaBotao` simply leaves the button without a tooltip.
    auto botao = [](const QString& texto, const QString& dicaBotao = QString()) {
        auto* b = new QPushButton(texto);
        b->setToolTip(dicaBotao);
        return b;
    };

    m_salvar = botao(QStringLiteral("Salvar"));
    connect(m_salvar, &QPushButton::clicked, this, &MeuCadastro::salvar);
    m_alterar = botao(QStringLiteral("Alterar"));
    connect(m_alterar, &QPushButton::clicked, this, &MeuCadastro::habilitarParaEdicao);
    QPushButton* jaPossuo = botao(QStringLiteral("Já possuo um ID"),
        QStringLiteral("Recuperar um consultório que já usava o Orvela em outro\ncomputador (com o backup na "
                       "nuvem ativado), usando a folha de recuperação."));
    connect(jaPossuo, &QPushButton::clicked, this, &MeuCadastro::abrirRecuperacao);
    // Where the backup's "no longer connected" message sends the user.
    QPushButton* reconectar = botao(QStringLiteral("Reconectar este computador"),
        QStringLiteral(
            "Para um computador que perdeu o acesso porque o consultório foi\nrecuperado em outro: "
            "volta a ter acesso sem alterar os seus dados."));
    connect(reconectar, &QPushButton::clicked, this, &MeuCadastro::abrirReconexao);
    // "Já possuo um ID" and "Reconectar este computador" share this row with Salvar and Alterar,
    // so they disappear together with them on the accounts and invoice tabs.
    m_linhaBotoes = new QWidget;
    fileira(m_linhaBotoes, { m_salvar, m_alterar, jaPossuo, reconectar });
    v->addWidget(m_linhaBotoes);

    QPushButton* empresa = botao(QStringLiteral("Minha Empresa"),
        QStringLiteral("A clínica (empresa) e os profissionais associados."));
    connect(empresa, &QPushButton::clicked, this, &MeuCadastro::abrirMinhaEmpresa);
    QPushButton* backup = botao(
        QStringLiteral("Backup na nuvem"), QStringLiteral("Cópia cifrada do banco fora deste computador."));
    connect(backup, &QPushButton::clicked, this, &MeuCadastro::abrirBackupNuvem);
    QPushButton* celular = botao(QStringLiteral("Agenda no celular"),
        QStringLiteral("Consultar a agenda no celular (cifrada: só os seus celulares leem)."));
    connect(celular, &QPushButton::clicked, this, &MeuCadastro::abrirAgendaCelular);
    QPushButton* fechar = botao(QStringLiteral("Fechar"));
    connect(fechar, &QPushButton::clicked, this, &MeuCadastro::fecharJanela);
    auto* segunda = new QWidget;
    fileira(segunda, { empresa, backup, celular, fechar });
    v->addWidget(segunda);
    return rodape;
}

// Rebuilds the preview of the cancellation paragraph from the hours now in the box and sets it as
// the tooltip of both widgets. The paragraph comes from ApiAvisos::textoRegraCancelamento instead
// of being repeated here, and it is escaped because the tooltip around it is HTML.
void MeuCadastro::atualizarRegraCancelamento()
{
    const QString previa
        = QStringLiteral("<b>Regra de cancelamento</b><br><br>Com este modelo, o pedido de "
                         "confirmação (WhatsApp e e-mail) leva também este parágrafo:<br><br><i>")
        + ApiAvisos::textoRegraCancelamento(m_cancelamentoHoras->value()).toHtmlEscaped()
        + QStringLiteral("</i><br><br>O texto é fixo (aprovado pela Meta); só as horas mudam.");
    m_regra->setToolTip(previa);
    m_cancelamentoHoras->setToolTip(previa);
}

// Runs at each change of tab. Entering the accounts or invoice tab reloads that form every time,
// not just the first, so it shows its data afresh after a visit to another tab.
void MeuCadastro::abaMudou(int indice)
{
    // Those two tabs hold forms that save for themselves, so the page's own Salvar and Alterar
    // would be misleading there.
    m_linhaBotoes->setVisible(indice != m_abaContas && indice != m_abaNota);
    if (indice == m_abaNota)
        m_nfse->recarregar();
    if (indice == m_abaContas)
        m_contas->recarregar();
}

// Collects the state of the page's own tabs in tab order, so that two results can be compared to
// find changes. With the present order these are positions 0, 1, 2 and 5; the embedded forms at 3
// and 4 are left out, and edits in them don't count as changes of this page. A new tab is included
// automatically unless it is excluded in the condition below.
QStringList MeuCadastro::retratoProprio() const
{
    QStringList valores;
    for (int i = 0; i < m_abas->count(); ++i)
        if (i != m_abaNota && i != m_abaContas)
            valores << PerguntaDescartar::retrato(m_abas->widget(i));
    return valores;
}
