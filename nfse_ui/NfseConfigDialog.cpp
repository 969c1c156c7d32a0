// The widgets of the invoice configuration form and their connections.
#include "nfse_ui/NfseConfigDialog.h"

#include "nfse_ui/NfsePortais.h"
#include "shell/DialogoNaTela.h"
#include "ui/Fmt.h"
#include "ui/FmtDigitos.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Makes a named text field; `maximo` 0 leaves Qt's own length limit in place. The helpers here
// create widgets without a parent, and the layout that receives them gives them one, so each
// result must end up in a layout.
QLineEdit* campo(const QString& nome, int maximo = 0)
{
    auto* c = new QLineEdit;
    c->setObjectName(nome);
    if (maximo > 0)
        c->setMaxLength(maximo);
    return c;
}

// Each pair is the code first and the shown text second, while addItem takes the text first, hence
// the swap. The code becomes the item's data, so it can be read back whatever the wording or the
// position of the item.
QComboBox* lista(const QString& nome, const QList<QPair<QString, QString>>& itens)
{
    auto* c = new QComboBox;
    c->setObjectName(nome);
    for (const auto& item : itens)
        c->addItem(item.second, item.first);
    // The width follows a fixed 28 characters instead of the longest item, so a long description
    // cannot stretch the form, which has no horizontal scroll bar.
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    c->setMinimumContentsLength(28);
    return c;
}

// The text format stays on Qt's automatic detection, so text that comes from outside needs
// setTextFormat(Qt::PlainText) from the caller, as rotuloCertificado gets.
QLabel* cinza(const QString& texto)
{
    auto* r = new QLabel(texto);
    r->setStyleSheet(QStringLiteral("color: gray;"));
    r->setWordWrap(true);
    return r;
}

QPushButton* botao(const QString& texto, const QString& nome)
{
    auto* b = new QPushButton(texto);
    b->setObjectName(nome);
    return b;
}

} // namespace

// configGravada and ambienteMostrado are copied from config. Members are initialised in the order
// the class declares them, so config has to be declared before both.
NfseConfigDialog::NfseConfigDialog(QWidget* parent, bool embutido_)
    : QDialog(parent)
    , config(Nfse::carregarConfig())
    , configGravada(config)
    , ambienteMostrado(config.ambiente)
    , embutido(embutido_)
{
    // The order matters: montar creates the widgets, conectar fills and connects them, and only
    // then does retratoSalvo record the fields, so that it holds the loaded values and not a blank
    // form. The form starts locked.
    montar();
    conectar();
    retratoSalvo = retratoCampos();
    liberarCampos(false);
}

void NfseConfigDialog::montar()
{
    auto* externo = new QVBoxLayout(this);
    if (embutido) {
        // Clearing the flags removes the window type QDialog sets, so the form sits inside its
        // parent as a plain widget instead of opening as a window of its own. The host supplies
        // the margins.
        setWindowFlags(Qt::WindowFlags());
        externo->setContentsMargins(0, 0, 0, 0);
    } else {
        setWindowTitle(QStringLiteral("Configuração da nota fiscal (NFS-e Nacional)"));
        DialogoNaTela::dimensionar(this, QSize(760, 820));
    }
    auto* rolagem = new QScrollArea;
    rolagem->setWidgetResizable(true);
    rolagem->setFrameShape(QFrame::NoFrame);
    // With no horizontal bar, anything wider than the view would be cut off; the window width
    // worked out at the end of this method prevents that.
    rolagem->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* conteudo = new QWidget;
    auto* v = new QVBoxLayout(conteudo);
    auto* f = new QFormLayout;
    v->addLayout(f);
    montarLinhas(f);
    montarGrupos(v);
    // The content goes in after its layout is filled, and the scroll area then owns it.
    rolagem->setWidget(conteudo);
    externo->addWidget(rolagem, 1);

    auto* linhaBotoes = new QHBoxLayout;
    botaoAlterar = botao(QStringLiteral("Alterar"), QStringLiteral("alterar"));
    botaoAlterar->setToolTip(QStringLiteral("Libera os campos para mudar a configuração"));
    botaoSalvar = botao(QStringLiteral("Salvar"), QStringLiteral("salvar"));
    botaoCancelar = botao(QStringLiteral("Cancelar"), QStringLiteral("cancelar"));
    linhaBotoes->addStretch();
    for (QPushButton* b : { botaoAlterar, botaoSalvar, botaoCancelar }) {
        b->setMinimumWidth(110);
        // Keeps Enter, typed in one of the fields, from pressing one of these three buttons.
        b->setAutoDefault(false);
        linhaBotoes->addWidget(b);
    }
    linhaBotoes->addStretch();
    externo->addLayout(linhaBotoes);

    // The list copies pointers, so it can only be built after montarLinhas and montarGrupos have
    // created the widgets. `testar` is left out, as it changes no setting. A new field belongs
    // here and also among the change connections in conectar.
    camposTravaveis = { ambiente, certificado, escolher, ibge, buscarCep, inscricao, simples, regimeApuracao,
        percentual, regimeEspecial, codigoServico, nbs, aliquota, informarIbsCbs, atendimento, cst, classTrib,
        ibs, cbs, serie, proximo, competenciaSessoes, competenciaEmissao, descricao, textoPadrao };

    // Sized a second time because the content's minimum width is known only now. With a content of
    // 730 pixels and a scroll bar of 17, the width is 730 + 17 + 40 = 787; a content of 640 gives
    // 697, and the floor of 760 applies.
    if (!embutido)
        DialogoNaTela::dimensionar(this,
            QSize(qMax(760,
                      conteudo->minimumSizeHint().width() + rolagem->verticalScrollBar()->sizeHint().width()
                          + 40),
                820));
}

void NfseConfigDialog::montarLinhas(QFormLayout* f)
{
    ambiente = lista(QStringLiteral("ambiente"),
        { { QStringLiteral("2"), Nfse::nomeAmbiente(QStringLiteral("2")) },
            { QStringLiteral("1"), Nfse::nomeAmbiente(QStringLiteral("1")) } });
    // The index is the position in the list, not the code: "1" is the second item. An empty or
    // unknown stored value falls back to the first item, code "2".
    ambiente->setCurrentIndex(config.ambiente == QLatin1String("1") ? 1 : 0);
    f->addRow(QStringLiteral("Ambiente:"), ambiente);

    auto* linhaCertificado = new QHBoxLayout;
    certificado = campo(QStringLiteral("certificado"));
    certificado->setPlaceholderText(QStringLiteral("arquivo .pfx ou .p12 do certificado A1"));
    escolher = botao(QStringLiteral("Escolher..."), QStringLiteral("escolher"));
    testar = botao(QStringLiteral("Testar"), QStringLiteral("testar"));
    testar->setToolTip(
        QStringLiteral("Abre o certificado (pede a senha) e confere se a Sefin Nacional o aceita"));
    linhaCertificado->addWidget(certificado, 1);
    linhaCertificado->addWidget(escolher);
    linhaCertificado->addWidget(testar);
    f->addRow(QStringLiteral("Certificado A1:"), linhaCertificado);

    // The holder's name comes from a file the user picked: it is shown as
    // plain text, never read as markup.
    rotuloCertificado = cinza(QStringLiteral("O CPF/CNPJ do emitente vem do próprio certificado."));
    rotuloCertificado->setObjectName(QStringLiteral("rotuloCertificado"));
    rotuloCertificado->setTextFormat(Qt::PlainText);
    rotuloCertificado->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Room for three lines is kept from the start, so a text of up to three lines does not push
    // the rows below it down. With a line spacing of 16 pixels that is 16 * 3 + 6 = 54.
    rotuloCertificado->setMinimumHeight(rotuloCertificado->fontMetrics().lineSpacing() * 3 + 6);
    rotuloCertificado->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::MinimumExpanding);
    f->addRow(QString(), rotuloCertificado);

    auto* linhaIbge = new QHBoxLayout;
    // The limit of 7 covers the length only; letters or a shorter code can still be typed here.
    ibge = campo(QStringLiteral("ibge"), 7);
    ibge->setText(config.cod_municipio);
    ibge->setToolTip(
        QStringLiteral("Código IBGE do município (7 dígitos). Se estiver vazio, é preenchido pelo CEP\n"
                       "do Meu Cadastro; confira e salve. Consulte também em ")
        + Nfse::enderecoIbge() + QStringLiteral(" ou com o contador."));
    buscarCep = botao(QStringLiteral("Buscar pelo CEP"), QStringLiteral("buscarCep"));
    buscarCep->setToolTip(
        QStringLiteral("Busca o código IBGE pelo CEP do Meu Cadastro (precisa de internet)"));
    linhaIbge->addWidget(ibge, 1);
    linhaIbge->addWidget(buscarCep);
    f->addRow(QStringLiteral("Município (código IBGE):"), linhaIbge);
    // Runs while the form is half built: `ibge` already has its stored value, but `inscricao`, the
    // fields after it and the bottom buttons do not exist yet, so this call must not touch them.
    // The button passes true instead of false.
    municipioPeloCep(false);

    inscricao = campo(QStringLiteral("inscricao"));
    inscricao->setPlaceholderText(QStringLiteral("opcional, se a prefeitura exigir"));
    f->addRow(QStringLiteral("Inscrição municipal:"), inscricao);

    simples = lista(QStringLiteral("simples"),
        { { QStringLiteral("1"), QStringLiteral("Não optante (autônomo ou empresa fora do Simples)") },
            { QStringLiteral("2"), QStringLiteral("MEI") },
            { QStringLiteral("3"), QStringLiteral("ME/EPP optante do Simples Nacional") } });
    f->addRow(QStringLiteral("Simples Nacional:"), simples);
    regimeApuracao = lista(QStringLiteral("regimeApuracao"),
        { { QStringLiteral("1"), QStringLiteral("1 - Tributos federais e municipal pelo Simples") },
            { QStringLiteral("2"), QStringLiteral("2 - Federais pelo Simples; ISS fora do Simples") },
            { QStringLiteral("3"), QStringLiteral("3 - Federais e municipal fora do Simples") } });
    f->addRow(QStringLiteral("Regime de apuração (ME/EPP):"), regimeApuracao);

    percentual = campo(QStringLiteral("percentual"));
    percentual->setPlaceholderText(
        QStringLiteral("obrigatório para ME/EPP, ex.: 8,87 (alíquota efetiva do Simples; peça ao contador)"));
    percentual->setToolTip(QStringLiteral("Digite só os números: 887 vira 8,87"));
    // Connected before the first text, so a stored value passes through it too.
    connect(percentual, &QLineEdit::textChanged, this, [this](const QString& texto) {
        // Digits go through the mask, so 887 becomes 8,87. A text without digits, such as a lone
        // comma, is cleared; clear() fires this signal again with an empty text, which matches
        // neither branch, so it stops there.
        if (!Fmt::digitos(texto).isEmpty())
            Fmt::mascaraValor(percentual, 4);
        else if (!texto.isEmpty())
            percentual->clear();
    });
    f->addRow(QStringLiteral("% aprox. dos tributos (ME/EPP):"), percentual);

    // The codes are not in numeric order: code 5 is at index 1 and code 3 at index 3. An item has
    // to be found by its data, never by using the code as an index.
    regimeEspecial = lista(QStringLiteral("regimeEspecial"),
        { { QStringLiteral("0"), QStringLiteral("Nenhum") },
            { QStringLiteral("5"), QStringLiteral("Profissional autônomo") },
            { QStringLiteral("6"), QStringLiteral("Sociedade de profissionais") },
            { QStringLiteral("3"), QStringLiteral("Microempresa municipal") },
            { QStringLiteral("2"), QStringLiteral("Estimativa") },
            { QStringLiteral("9"), QStringLiteral("Outros") } });
    f->addRow(QStringLiteral("Regime especial:"), regimeEspecial);

    codigoServico = campo(QStringLiteral("codigoServico"), 6);
    codigoServico->setToolTip(
        QStringLiteral("Código de tributação nacional (6 dígitos). Psicologia: 041601 (LC 116, item 4.16)."));
    f->addRow(QStringLiteral("Código do serviço:"), codigoServico);
    nbs = campo(QStringLiteral("nbs"));
    nbs->setPlaceholderText(QStringLiteral("obrigatório (psicologia: 123019800 = 1.2301.98.00)"));
    f->addRow(QStringLiteral("Código NBS:"), nbs);
    aliquota = campo(QStringLiteral("aliquota"));
    aliquota->setPlaceholderText(QStringLiteral("opcional, ex.: 2,00 (se a prefeitura pedir)"));
    f->addRow(QStringLiteral("Alíquota do ISS (%):"), aliquota);

    informarIbsCbs = new QCheckBox(QStringLiteral("Informar IBS/CBS na nota"));
    informarIbsCbs->setObjectName(QStringLiteral("informarIbsCbs"));
    informarIbsCbs->setToolTip(QStringLiteral(
        "Desmarcado = como o Emissor Nacional faz hoje para o Simples Nacional (a nota é aceita).\n"
        "Marque só se a Sefin passar a exigir (erro E0855)."));
    f->addRow(QString(), informarIbsCbs);
    // The first item carries an empty code, so leaving the indicator out is a choice of its own
    // and not a missing selection.
    atendimento = lista(QStringLiteral("atendimento"),
        { { QString(), QStringLiteral("Não informar (padrão)") },
            { QStringLiteral("030101"), QStringLiteral("Presencial, no consultório (030101)") },
            { QStringLiteral("100301"), QStringLiteral("Online / outro local (100301)") } });
    atendimento->setToolTip(
        QStringLiteral("Indicador da operação (IBS/CBS). A Sefin só aceita quando a calculadora do IBS/CBS\n"
                       "indica tributação (erro E0859); por enquanto, deixe \"Não informar\"."));
    f->addRow(QStringLiteral("Atendimento (IBS/CBS):"), atendimento);

    auto* linhaCodigos = new QHBoxLayout;
    cst = campo(QStringLiteral("cst"), 3);
    cst->setMaximumWidth(60);
    classTrib = campo(QStringLiteral("classTrib"), 6);
    classTrib->setMaximumWidth(90);
    linhaCodigos->addWidget(new QLabel(QStringLiteral("CST:")));
    linhaCodigos->addWidget(cst);
    linhaCodigos->addSpacing(20);
    linhaCodigos->addWidget(new QLabel(QStringLiteral("cClassTrib:")));
    linhaCodigos->addWidget(classTrib);
    linhaCodigos->addStretch();
    f->addRow(QStringLiteral("IBS/CBS:"), linhaCodigos);

    auto* linhaAliquotas = new QHBoxLayout;
    ibs = campo(QStringLiteral("ibs"));
    ibs->setMaximumWidth(80);
    // A placeholder is only a hint: a field that shows 0,04 in grey still returns an empty text.
    ibs->setPlaceholderText(QStringLiteral("0,04"));
    cbs = campo(QStringLiteral("cbs"));
    cbs->setMaximumWidth(80);
    cbs->setPlaceholderText(QStringLiteral("3,48"));
    linhaAliquotas->addWidget(new QLabel(QStringLiteral("IBS (%):")));
    linhaAliquotas->addWidget(ibs);
    linhaAliquotas->addSpacing(20);
    linhaAliquotas->addWidget(new QLabel(QStringLiteral("CBS (%):")));
    linhaAliquotas->addWidget(cbs);
    linhaAliquotas->addStretch();
    f->addRow(QStringLiteral("Alíquotas:"), linhaAliquotas);
    f->addRow(QString(),
        cinza(QStringLiteral(
            "Psicologia: CST 200 e cClassTrib 200029 (serviços de saúde humana). Confirme com o contador.")));

    auto* linhaNumeracao = new QHBoxLayout;
    serie = campo(QStringLiteral("serie"), 5);
    serie->setMaximumWidth(80);
    proximo = new QSpinBox;
    proximo->setObjectName(QStringLiteral("proximo"));
    // The spin box pulls values outside the range to the nearest end, so setting 0 shows 1. The
    // upper end of nine digits still fits in an int.
    proximo->setRange(1, 999999999);
    linhaNumeracao->addWidget(new QLabel(QStringLiteral("Série:")));
    linhaNumeracao->addWidget(serie);
    linhaNumeracao->addSpacing(20);
    linhaNumeracao->addWidget(new QLabel(QStringLiteral("Próximo número:")));
    linhaNumeracao->addWidget(proximo);
    linhaNumeracao->addStretch();
    f->addRow(QStringLiteral("Numeração da DPS:"), linhaNumeracao);
}

void NfseConfigDialog::montarGrupos(QVBoxLayout* v)
{
    const QString portal = Nfse::nomePortalGoverno();
    auto* competencia = new QGroupBox(QStringLiteral("Competência das notas (obrigatório)"));
    auto* vc = new QVBoxLayout(competencia);
    competenciaSessoes = new QRadioButton(QStringLiteral("Mês das sessões (recomendado)"));
    competenciaSessoes->setObjectName(QStringLiteral("competenciaSessoes"));
    competenciaSessoes->setToolTip(QStringLiteral("Atendimentos de outubro → competência outubro"));
    competenciaEmissao
        = new QRadioButton(QStringLiteral("Mês da emissão (como muita gente faz no site do ") + portal + ')');
    competenciaEmissao->setObjectName(QStringLiteral("competenciaEmissao"));
    competenciaEmissao->setToolTip(
        QStringLiteral("Atendimentos de outubro emitidos em novembro → competência novembro"));
    // The group makes the two options exclusive but does not own them; they belong to the group
    // box through its layout. Neither is ticked at this point.
    grupoCompetencia = new QButtonGroup(this);
    grupoCompetencia->addButton(competenciaSessoes);
    grupoCompetencia->addButton(competenciaEmissao);
    auto* exemplo = cinza(
        QStringLiteral(
            "Exemplo: atendimentos de outubro emitidos em novembro → competência <b>outubro</b> pelo mês "
            "das sessões, <b>novembro</b> pelo mês da emissão.<br><br>É a sugestão para cada emissão "
            "(dá para trocar na hora de emitir). Se você vinha emitindo pelo site do ")
        + portal
        + QStringLiteral(
            ", escolha a <b>mesma regra que usava lá</b>: trocar de regra faz dois meses caírem na "
            "mesma competência (o imposto é adiantado um mês, uma vez só). Na dúvida, pergunte ao seu "
            "contador."));
    // Set explicitly because the text carries bold and line-break tags. The portal name is joined
    // into that markup, so it has to be valid there as well.
    exemplo->setTextFormat(Qt::RichText);
    vc->addWidget(competenciaSessoes);
    vc->addWidget(competenciaEmissao);
    vc->addWidget(exemplo);
    v->addWidget(competencia);

    auto* grupoDescricao = new QGroupBox(QStringLiteral("Descrição do serviço (vai na nota)"));
    auto* vd = new QVBoxLayout(grupoDescricao);
    descricao = new QPlainTextEdit;
    descricao->setObjectName(QStringLiteral("descricao"));
    descricao->setMaximumHeight(90);
    // Tab moves on to the next field; otherwise it would put a tab character into the description.
    descricao->setTabChangesFocus(true);
    textoPadrao = botao(QStringLiteral("Voltar ao texto padrão"), QStringLiteral("textoPadrao"));
    vd->addWidget(descricao);
    // The names in braces are what the user copies into the description, so this list has to stay
    // in step with the fields that the template really replaces.
    vd->addWidget(cinza(QStringLiteral(
        "Campos: {atendimentos} (os tipos de atendimento das sessões, de Meus Atendimentos), {mes_ano} "
        "(outubro/2026), {quantidade} (4 sessões), {dias} (02, 09, 16 e 23), {paciente}; do Meu Cadastro: "
        "{profissional}, {cpf_profissional}, {crp}. Evite detalhes clínicos: a nota é vista pela prefeitura "
        "e "
        "pela Receita.")));
    vd->addWidget(textoPadrao, 0, Qt::AlignLeft);
    v->addWidget(grupoDescricao);
    v->addWidget(cinza(QStringLiteral("O logotipo que aparece no PDF da nota é o do Meu Cadastro → Dados.")));
}

void NfseConfigDialog::conectar()
{
    // The form is filled before the connections below exist, so loading the stored values does not
    // run trocarAmbiente or the other handlers as if the user had made the changes. The mask on
    // `percentual` is the exception, being connected in montarLinhas.
    mostrarConfig();
    connect(escolher, &QPushButton::clicked, this, [this] { escolherCertificado(); });
    connect(testar, &QPushButton::clicked, this, [this] { testarCertificado(); });
    // Replacing the text fires textChanged on `descricao`, so the default text counts as a change
    // just as typing does.
    connect(textoPadrao, &QPushButton::clicked, this,
        [this] { descricao->setPlainText(Nfse::modeloDescricaoPadrao()); });
    connect(simples, &QComboBox::currentIndexChanged, this, [this] { atualizarDependentes(); });
    connect(informarIbsCbs, &QCheckBox::toggled, this, [this] { atualizarDependentes(); });
    connect(ambiente, &QComboBox::currentIndexChanged, this, [this] { trocarAmbiente(); });
    connect(botaoAlterar, &QPushButton::clicked, this, [this] { alterar(); });
    connect(botaoSalvar, &QPushButton::clicked, this, [this] { salvar(); });
    connect(botaoCancelar, &QPushButton::clicked, this, [this] { cancelar(); });
    connect(buscarCep, &QPushButton::clicked, this, [this] { municipioPeloCep(true); });

    // Connected after the handlers above because Qt runs slots in the order of connection: a
    // change of `ambiente` or `simples` first updates the fields that depend on it, and
    // atualizarBotoes then sees the result. `escolher`, `buscarCep` and `textoPadrao` need no
    // entry, since what they do shows up as a change in a field.
    const auto mudou = [this] { atualizarBotoes(); };
    for (QLineEdit* c : { certificado, ibge, inscricao, percentual, codigoServico, nbs, aliquota, cst,
             classTrib, ibs, cbs, serie })
        connect(c, &QLineEdit::textChanged, this, mudou);
    for (QComboBox* c : { ambiente, simples, regimeApuracao, regimeEspecial, atendimento })
        connect(c, &QComboBox::currentIndexChanged, this, mudou);
    // The type is spelled out because the list mixes a check box with radio buttons, and no common
    // type can be deduced from them. Switching the competência toggles both radio buttons, so
    // atualizarBotoes runs twice and has to bear repeated calls.
    for (QAbstractButton* b :
        std::initializer_list<QAbstractButton*> { informarIbsCbs, competenciaSessoes, competenciaEmissao })
        connect(b, &QAbstractButton::toggled, this, mudou);
    connect(proximo, &QSpinBox::valueChanged, this, mudou);
    connect(descricao, &QPlainTextEdit::textChanged, this, mudou);
}
