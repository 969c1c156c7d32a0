// The tab "Dados da empresa": the form, its edit mode, validation, body, the
// CNPJ's typing form and the two ways of filling the address.
#include "registration/MinhaEmpresaDialog.h"

#include "registration/EmpresaApi.h"
#include "registration/EmpresaDados.h"
#include "ui/Caixa.h"
#include "ui/Cep.h"
#include "ui/Fmt.h"
#include "ui/FmtDigitos.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace {

// Marks a field as part of the nested address object. The same prefix is added when fields are
// created and cut off when the form is filled or read, so "endereco/cep" becomes "cep" inside
// "endereco".
const QString kEndereco = QStringLiteral("endereco/");

QLabel* secao(const QString& titulo, QWidget* pai)
{
    auto* r = new QLabel(QStringLiteral("<b>%1</b>").arg(titulo), pai);
    r->setContentsMargins(0, 8, 0, 0);
    return r;
}

// The validator must match the whole text, so the patterns passed here start their counts at 0 to
// let the user type step by step. Whether an entry is complete is left to validar. The field is
// the validator's parent and deletes it.
void aceitarSo(QLineEdit* campo, const QString& padrao)
{
    campo->setValidator(new QRegularExpressionValidator(QRegularExpression(padrao), campo));
}

// The position right after the n-th letter or digit of `m` (0 for none, the
// end when `m` has fewer).
int posicaoDepoisDe(const QString& m, int n)
{
    if (n <= 0)
        return 0;
    // Separators are passed over without being counted. In "12.345" with n = 3, '1' and '2' count,
    // '.' does not, and '3' at index 3 is the third, so the result is 4.
    int vistos = 0;
    for (int i = 0; i < m.size(); ++i) {
        if (m[i].isLetterOrNumber() && ++vistos == n)
            return i + 1;
    }
    return m.size();
}

// Keeps the key in the body with an explicit null when a field is blank, instead of sending an
// empty string.
QJsonValue textoOuNulo(const QString& texto)
{
    return texto.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(texto);
}

} // namespace

// Linear search by the key given in criarAbaDados. The callers in validar, buscarCep and
// copiarEnderecoDoCadastro use the result without a null check, so a key renamed at creation must
// be renamed there as well.
QLineEdit* MinhaEmpresaDialog::campo(const QString& chave) const
{
    for (const auto& par : m_campos) {
        if (par.first == chave)
            return par.second;
    }
    return nullptr;
}

// Creates each text field through the local helper novo, which also registers it in m_campos.
// Filling, clearing, locking and reading the form all loop over that list, so a field added
// through novo joins them without further code. Its key must be the JSON name the server uses.
QWidget* MinhaEmpresaDialog::criarAbaDados()
{
    auto* aba = new QWidget(this);
    auto* formulario = new QWidget(aba);
    auto* form = new QFormLayout(formulario);
    form->setVerticalSpacing(8);

    auto novo = [this, formulario](const QString& chave, int maximo) {
        auto* c = new QLineEdit(formulario);
        c->setObjectName(chave);
        // Zero means no limit set here: the CEP gets its length from a mask, and the phone field
        // is formatted as it changes.
        if (maximo > 0)
            c->setMaxLength(maximo);
        m_campos.append({ chave, c });
        return c;
    };

    form->addRow(secao(QStringLiteral("Identificação"), formulario));
    // 18 is the masked length: 14 characters plus the two dots, the slash and the hyphen of
    // 00.000.000/0000-00.
    m_cnpj = novo(QStringLiteral("cnpj"), 18);
    aceitarSo(m_cnpj, QStringLiteral("[0-9A-Za-z./-]{0,18}"));
    m_cnpj->setPlaceholderText(QStringLiteral("00.000.000/0000-00"));
    m_cnpj->setToolTip(
        QStringLiteral("CNPJ da empresa. Aceita também o formato alfanumérico novo da Receita.\n"
                       "Depois de cadastrado, não pode ser alterado."));
    // textEdited comes only from the user's typing, so the setText inside the slot does not call
    // it again. The invalid mark below uses textChanged instead, to follow values filled in by
    // code too.
    connect(m_cnpj, &QLineEdit::textEdited, this, &MinhaEmpresaDialog::aplicarFormaDeDigitacaoCnpj);
    connect(m_cnpj, &QLineEdit::textChanged, this, [this] { Fmt::marcarCnpjInvalido(m_cnpj); });
    Fmt::conectarAvisoCnpjInvalido(m_cnpj);
    form->addRow(QStringLiteral("CNPJ:"), m_cnpj);

    form->addRow(QStringLiteral("Razão social:"), novo(QStringLiteral("razao_social"), 150));
    QLineEdit* fantasia = novo(QStringLiteral("nome_fantasia"), 150);
    fantasia->setToolTip(QStringLiteral("Nome da clínica. É o que aparece no laudo como \"Clínica\"."));
    form->addRow(QStringLiteral("Nome fantasia:"), fantasia);
    QLineEdit* crpPj = novo(QStringLiteral("crp_pj"), 20);
    crpPj->setToolTip(
        QStringLiteral("Registro da empresa (pessoa jurídica) no Conselho Regional de Psicologia."));
    form->addRow(QStringLiteral("CRP da clínica:"), crpPj);
    form->addRow(
        QStringLiteral("Responsável técnico:"), novo(QStringLiteral("responsavel_tecnico_nome"), 120));
    QLineEdit* crpResp = novo(QStringLiteral("responsavel_tecnico_crp"), 10);
    crpResp->setFixedWidth(120);
    crpResp->setPlaceholderText(QStringLiteral("RR/SSSSSS"));
    connect(crpResp, &QLineEdit::textChanged, crpResp, [crpResp] { Fmt::mascaraCrp(crpResp); });
    form->addRow(QStringLiteral("CRP do responsável:"), crpResp);

    form->addRow(secao(QStringLiteral("Endereço"), formulario));
    m_usarEndereco = new QPushButton(QStringLiteral("Usar o endereço do Meu Cadastro"), formulario);
    m_usarEndereco->setFixedWidth(260);
    m_usarEndereco->setAutoDefault(false);
    connect(m_usarEndereco, &QPushButton::clicked, this, &MinhaEmpresaDialog::copiarEnderecoDoCadastro);
    form->addRow(m_usarEndereco);
    m_cep = novo(kEndereco + QStringLiteral("cep"), 0);
    // The mask's fixed hyphen can remain in the text of a blank field, so code that checks the CEP
    // counts its digits instead of testing for empty text.
    Fmt::definirMascara(m_cep, QStringLiteral("00000-000;_"));
    m_cep->setFixedWidth(110);
    m_cep->setToolTip(
        QStringLiteral("Ao sair do campo, o endereço e o código IBGE são preenchidos pela busca do CEP."));
    // Leaving the field or pressing Enter triggers this even with a partial CEP or outside edit
    // mode; buscarCep filters those cases itself.
    connect(m_cep, &QLineEdit::editingFinished, this, &MinhaEmpresaDialog::buscarCep);
    form->addRow(QStringLiteral("CEP:"), m_cep);
    form->addRow(QStringLiteral("Logradouro:"), novo(kEndereco + QStringLiteral("logradouro"), 150));

    // A row of fields nested in the form gets no spacing of its own from the
    // style (the form's horizontal and vertical spacings differ, so it has no
    // single one to hand down): its labels keep the form's distance to their
    // fields, and twice that from the field before them.
    const int distancia = form->horizontalSpacing();
    const auto rotuloNaLinha = [formulario, distancia](QHBoxLayout* linha, const QString& texto) {
        linha->addSpacing(distancia);
        linha->addWidget(new QLabel(texto, formulario));
    };
    auto* linhaNumero = new QHBoxLayout;
    linhaNumero->setSpacing(distancia);
    QLineEdit* numero = novo(kEndereco + QStringLiteral("numero"), 20);
    numero->setFixedWidth(100);
    linhaNumero->addWidget(numero);
    rotuloNaLinha(linhaNumero, QStringLiteral("Complemento:"));
    linhaNumero->addWidget(novo(kEndereco + QStringLiteral("complemento"), 60), 1);
    form->addRow(QStringLiteral("Número:"), linhaNumero);
    form->addRow(QStringLiteral("Bairro:"), novo(kEndereco + QStringLiteral("bairro"), 80));

    auto* linhaCidade = new QHBoxLayout;
    linhaCidade->setSpacing(distancia);
    linhaCidade->addWidget(novo(kEndereco + QStringLiteral("cidade"), 80), 1);
    rotuloNaLinha(linhaCidade, QStringLiteral("UF:"));
    QLineEdit* uf = novo(kEndereco + QStringLiteral("uf"), 2);
    uf->setFixedWidth(45);
    aceitarSo(uf, QStringLiteral("[A-Za-z]{0,2}"));
    linhaCidade->addWidget(uf);
    rotuloNaLinha(linhaCidade, QStringLiteral("Código IBGE:"));
    QLineEdit* ibge = novo(kEndereco + QStringLiteral("municipio_ibge"), 7);
    ibge->setFixedWidth(90);
    aceitarSo(ibge, QStringLiteral("[0-9]{0,7}"));
    ibge->setToolTip(QStringLiteral("Código do município no IBGE (7 dígitos). Preenchido pela busca do CEP;\n"
                                    "a nota fiscal vai precisar dele."));
    linhaCidade->addWidget(ibge);
    form->addRow(QStringLiteral("Cidade:"), linhaCidade);

    form->addRow(secao(QStringLiteral("Contato"), formulario));
    QLineEdit* telefone = novo(QStringLiteral("telefone"), 0);
    telefone->setFixedWidth(160);
    connect(telefone, &QLineEdit::textChanged, telefone, [telefone] { Fmt::mascaraTelefone(telefone); });
    form->addRow(QStringLiteral("Telefone:"), telefone);
    form->addRow(QStringLiteral("E-mail:"), novo(QStringLiteral("email"), 120));

    form->addRow(secao(QStringLiteral("Fiscal e pagamento"), formulario));
    QLineEdit* inscricao = novo(QStringLiteral("inscricao_municipal"), 20);
    inscricao->setFixedWidth(160);
    inscricao->setToolTip(QStringLiteral("Inscrição municipal, usada na nota fiscal de serviço."));
    form->addRow(QStringLiteral("Inscrição municipal:"), inscricao);
    m_regime = new QComboBox(formulario);
    m_regime->setObjectName(QStringLiteral("regime_tributario"));
    m_regime->setFixedWidth(200);
    // Stays at index 0 with empty data: clearing the form selects it, unknown codes fall back to
    // it, and montarCorpo turns its data into null.
    m_regime->addItem(QStringLiteral("(não informado)"), QString());
    // The code travels as item data and the label is only for display, so label wording can change
    // without affecting what is sent.
    for (const char* codigo : { "simples", "mei", "presumido", "real" })
        m_regime->addItem(EmpresaApi::rotuloRegime(QLatin1String(codigo)), QString::fromLatin1(codigo));
    form->addRow(QStringLiteral("Regime tributário:"), m_regime);
    QLineEdit* servico = novo(QStringLiteral("codigo_servico"), 20);
    servico->setFixedWidth(160);
    servico->setPlaceholderText(QStringLiteral("ex.: 04.16"));
    servico->setToolTip(
        QStringLiteral("Código do serviço na lista da Lei Complementar 116 (psicologia: 04.16).\n"
                       "Usado na nota fiscal. Na dúvida, confirme com a contabilidade."));
    form->addRow(QStringLiteral("Código do serviço:"), servico);
    QLineEdit* pix = novo(QStringLiteral("chave_pix"), 77);
    pix->setToolTip(QStringLiteral("Chave PIX da empresa, para os pacientes pagarem na conta da clínica."));
    form->addRow(QStringLiteral("Chave PIX:"), pix);

    auto* rolagem = new QScrollArea(aba);
    rolagem->setFrameShape(QFrame::NoFrame);
    rolagem->setWidgetResizable(true);
    // The form's layout must already be set when the scroll area takes the widget. The scroll area
    // owns it from here on.
    rolagem->setWidget(formulario);

    m_principal = new QPushButton(QStringLiteral("Cadastrar empresa"), aba);
    m_principal->setFixedWidth(180);
    // Keeps Enter in a form field from pressing the button and so starting an edit or a save.
    m_principal->setAutoDefault(false);
    connect(m_principal, &QPushButton::clicked, this, &MinhaEmpresaDialog::alterarOuSalvar);
    m_cancelar = new QPushButton(QStringLiteral("Cancelar"), aba);
    m_cancelar->setFixedWidth(150);
    m_cancelar->setAutoDefault(false);
    m_cancelar->hide();
    connect(m_cancelar, &QPushButton::clicked, this, &MinhaEmpresaDialog::cancelarEdicao);

    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(m_principal);
    botoes->addWidget(m_cancelar);
    botoes->addStretch();
    auto* layout = new QVBoxLayout(aba);
    // Only the form scrolls; the buttons sit below it and remain visible at any scroll position.
    layout->addWidget(rolagem, 1);
    layout->addLayout(botoes);
    return aba;
}

// Rewrites the typed CNPJ in its masked form while keeping the cursor beside the same character.
// It counts the CNPJ characters left of the cursor before the change and finds the place after
// that many in the new text, so separators added or removed on the way don't shift it.
void MinhaEmpresaDialog::aplicarFormaDeDigitacaoCnpj(const QString& t)
{
    // Must be read before setText, which moves the cursor to the end.
    const int c = m_cnpj->cursorPosition();
    const int n = int(EmpresaApi::normalizarCnpj(t.left(c)).size());
    const QString m = EmpresaApi::mascararCnpj(t);
    // With nothing to reformat, the field is left alone, which also spares its undo history and
    // cursor.
    if (m == t)
        return;
    m_cnpj->setText(m);
    m_cnpj->setCursorPosition(posicaoDepoisDe(m, n));
}

void MinhaEmpresaDialog::preencherFormulario(const QJsonObject& empresa)
{
    const QJsonObject endereco = EmpresaDados::objeto(empresa, QStringLiteral("endereco"));
    // The key alone tells where a value comes from: "endereco/bairro" reads "bairro" from the
    // nested object, "email" reads from the company itself. setText still emits textChanged, so
    // the CRP and phone formatting and the CNPJ mark run on loaded values as well.
    for (const auto& [chave, c] : std::as_const(m_campos)) {
        const bool doEndereco = chave.startsWith(kEndereco);
        const QString valor = doEndereco ? EmpresaDados::texto(endereco, chave.mid(kEndereco.size()))
                                         : EmpresaDados::texto(empresa, chave);
        c->setText(c == m_cnpj ? EmpresaApi::formatarCnpj(valor) : valor);
    }
    const int i = m_regime->findData(EmpresaDados::texto(empresa, QStringLiteral("regime_tributario")));
    // findData gives -1 for a code not in the list, which selects "(não informado)" like index 0
    // does.
    m_regime->setCurrentIndex(i > 0 ? i : 0);
}

void MinhaEmpresaDialog::limparFormulario()
{
    for (const auto& par : std::as_const(m_campos))
        par.second->clear();
    m_regime->setCurrentIndex(0);
}

void MinhaEmpresaDialog::habilitarEdicao(bool ligar)
{
    // Read-only instead of disabled, so the text can still be selected and copied while not
    // editing. buscarCep also relies on this state of the CEP field.
    for (const auto& par : std::as_const(m_campos))
        par.second->setReadOnly(!ligar);
    // Has to follow the loop, which has just unlocked the CNPJ with the rest. Editing an existing
    // company gives !(true && false), so it is locked again; only a new registration leaves it
    // open.
    m_cnpj->setReadOnly(!(ligar && !m_temEmpresa));
    // A combo box has no read-only state, so it is disabled.
    m_regime->setEnabled(ligar);
    m_usarEndereco->setEnabled(ligar);
}

// CNPJ and razão social are required; the other checks let a blank field pass and judge only what
// was filled in. Checking stops at the first failure, so the user sees one message at a time.
bool MinhaEmpresaDialog::validar()
{
    // Returns false so that a failing check can show, focus and leave in one statement.
    auto falha = [this](QLineEdit* c, const QString& titulo, const QString& texto) {
        Caixa::aviso(this, titulo, texto);
        c->setFocus();
        return false;
    };
    if (!EmpresaApi::cnpjValido(m_cnpj->text()))
        return falha(m_cnpj, QStringLiteral("CNPJ inválido"), QStringLiteral("Informe um CNPJ válido."));
    QLineEdit* razao = campo(QStringLiteral("razao_social"));
    if (razao->text().trimmed().isEmpty())
        return falha(
            razao, QStringLiteral("Razão social"), QStringLiteral("Informe a razão social da empresa."));
    QLineEdit* email = campo(QStringLiteral("email"));
    const QString e = email->text().trimmed();
    if (!e.isEmpty() && !Fmt::emailValido(e))
        return falha(
            email, QStringLiteral("E-mail inválido"), QStringLiteral("Confira o e-mail da empresa."));
    QLineEdit* uf = campo(kEndereco + QStringLiteral("uf"));
    // Upper case is used just for the check, and the field keeps what was typed. montarCorpo
    // converts it again, so "sc" passes here and is sent as "SC".
    const QString u = uf->text().trimmed().toUpper();
    if (!u.isEmpty() && !Fmt::ufValida(u))
        return falha(uf, QStringLiteral("UF inválida"), QStringLiteral("Confira a UF (ex.: SC)."));
    const int digitosCep = int(Fmt::digitos(m_cep->text()).size());
    // Blank or complete, nothing between: "12345-6" has 6 digits and is refused.
    if (digitosCep != 0 && digitosCep != 8)
        return falha(m_cep, QStringLiteral("CEP inválido"), QStringLiteral("O CEP deve ter 8 dígitos."));
    QLineEdit* ibge = campo(kEndereco + QStringLiteral("municipio_ibge"));
    const int tamanhoIbge = int(ibge->text().trimmed().size());
    if (tamanhoIbge != 0 && tamanhoIbge != 7)
        return falha(
            ibge, QStringLiteral("Código IBGE"), QStringLiteral("O código IBGE do município tem 7 dígitos."));
    return true;
}

// Besides being the request body, the result serves as the snapshot that done compares to find
// unsaved changes. It must therefore depend on the form alone and give equal objects for equal
// input.
QJsonObject MinhaEmpresaDialog::montarCorpo() const
{
    QJsonObject corpo;
    QJsonObject endereco;
    for (const auto& [chave, c] : std::as_const(m_campos)) {
        const bool doEndereco = chave.startsWith(kEndereco);
        const QString nome = doEndereco ? chave.mid(kEndereco.size()) : chave;
        QString t = Fmt::textoDoCampo(c);
        // These names are compared without the address prefix, so "endereco/cep" arrives here as
        // "cep". Formatting is dropped: a CEP shown as "12345-678" is sent as "12345678".
        if (nome == QLatin1String("telefone") || nome == QLatin1String("cep"))
            t = Fmt::digitos(t);
        else if (nome == QLatin1String("uf"))
            t = t.toUpper();
        QJsonValue valor = textoOuNulo(t);
        // CNPJ and razão social are the two fields validar requires, so they are sent as strings
        // and skip the null conversion.
        if (nome == QLatin1String("cnpj"))
            valor = EmpresaApi::normalizarCnpj(c->text());
        else if (nome == QLatin1String("razao_social"))
            valor = t;
        if (doEndereco)
            endereco.insert(nome, valor);
        else
            corpo.insert(nome, valor);
    }
    // Inserted after the loop because the body stores the object's value at this moment; later
    // additions to endereco would not reach it. The key is present even when all address fields
    // are null.
    corpo.insert(QStringLiteral("endereco"), endereco);
    corpo.insert(QStringLiteral("regime_tributario"), textoOuNulo(m_regime->currentData().toString()));
    return corpo;
}

void MinhaEmpresaDialog::buscarCep()
{
    if (m_cep->isReadOnly() || Fmt::digitos(m_cep->text()).size() != 8)
        return;
    // Cep::buscar does not go through pedir, so the same two checks against a destroyed or closed
    // dialog are repeated here.
    QPointer<MinhaEmpresaDialog> guarda(this);
    const int vez = m_vez;
    Cep::buscar(m_rede, m_cep->text(), [guarda, vez](const QJsonObject& achado) {
        if (!guarda || guarda->m_vez != vez)
            return;
        // Each pair is the form's key followed by the search result's key; they differ for the
        // city ("localidade") and the IBGE code ("ibge"). Number and complement are not listed, so
        // what the user typed there stays.
        const QList<QPair<const char*, const char*>> destinos { { "logradouro", "logradouro" },
            { "bairro", "bairro" }, { "cidade", "localidade" }, { "uf", "uf" },
            { "municipio_ibge", "ibge" } };
        for (const auto& [chave, doServico] : destinos)
            guarda->campo(kEndereco + QLatin1String(chave))
                ->setText(EmpresaDados::texto(achado, QLatin1String(doServico)));
    });
}

void MinhaEmpresaDialog::copiarEnderecoDoCadastro()
{
    QSqlQuery q;
    // A failed query and a missing row both end in the warning below, with the form untouched.
    const bool leu
        = q.exec(QStringLiteral(
              "SELECT endereco, nr, bairro, cep, cidade, uf FROM meu_cadastro WHERE id = 1 LIMIT 1"))
        && q.next();
    if (!leu) {
        Caixa::aviso(this, QStringLiteral("Endereço"),
            QStringLiteral("Não encontrei o seu endereço no Meu Cadastro."));
        return;
    }
    // Must keep the order of the SELECT columns, since values are read by position: column 0,
    // endereco, goes to "logradouro" and column 1, nr, to "numero". There is no column for the
    // complement, so that field is not changed.
    const QStringList chaves { QStringLiteral("logradouro"), QStringLiteral("numero"),
        QStringLiteral("bairro"), QStringLiteral("cep"), QStringLiteral("cidade"), QStringLiteral("uf") };
    for (int i = 0; i < chaves.size(); ++i)
        campo(kEndereco + chaves[i])->setText(q.value(i).toString());
    // Setting the CEP by code does not emit editingFinished, so buscarCep does not run by itself.
    // The IBGE code is not among the copied columns and needs its own search, which requires a
    // full CEP.
    if (Fmt::digitos(m_cep->text()).size() != 8)
        return;
    QPointer<MinhaEmpresaDialog> guarda(this);
    const int vez = m_vez;
    Cep::buscar(m_rede, m_cep->text(), [guarda, vez](const QJsonObject& achado) {
        // Takes only the IBGE code from the search, so the street, district and city just copied
        // are not overwritten by the search's versions.
        if (guarda && guarda->m_vez == vez)
            guarda->campo(kEndereco + QStringLiteral("municipio_ibge"))
                ->setText(EmpresaDados::texto(achado, QStringLiteral("ibge")));
    });
}
