/*
 * Builds the tabbed patient form from one database row and fills its fields, with the lookups and
 * small rules that run while the user types. The tab builders create widgets through a few
 * helpers, and registrar() files each widget in `campos` under its column name; that map is the
 * state shared by the invoice rules, the checks and the collection of values. Phones also keep a
 * country combo in `paisesTelefone`, beside the map and not in it. The constructor builds the tabs
 * first, because the snapshot for the discard question and the first focus need finished fields.
 * "Salvar" leads to validarAntesSalvar(), while "Voltar" ends in reject().
 */
#include "patients/PacienteDialog.h"

#include "patients/CamposPaciente.h"
#include "receiving/ContasRecebimento.h"
#include "records/AnamneseDialog.h"
#include "records/Profissoes.h"
#include "records/ProntuarioHistoricoDialog.h"
#include "shell/DialogoNaTela.h"
#include "ui/Cep.h"
#include "ui/Cnpj.h"
#include "ui/Fmt.h"
#include "ui/FmtDigitos.h"
#include "ui/PerguntaDescartar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Dynamic property set on a combo whose item data, not its visible text, is the value to store.
// valores() looks it up by the same spelling written out as a literal, so a rename has to be made
// in both places.
const char* const kGuardaODado = "guardaODado";
// Item data of the "Outro país..." entry. It holds letters, so it cannot equal a country code,
// which is made of digits.
const QString kOutroPais = QStringLiteral("outro");

// One entry of the phone country list. `codigo` is the dialling code without the plus sign and
// doubles as the item's data; `nome` is read as UTF-8, so its accents survive.
struct Pais {
    const char* codigo;
    const char* nome;
};

// The countries offered for a phone, Brazil first.
const Pais kPaises[] = {
    { "55", "Brasil" },
    { "351", "Portugal" },
    { "1", "EUA / Canadá" },
    { "54", "Argentina" },
    { "598", "Uruguai" },
    { "595", "Paraguai" },
    { "56", "Chile" },
    { "57", "Colômbia" },
    { "51", "Peru" },
    { "591", "Bolívia" },
    { "58", "Venezuela" },
    { "52", "México" },
    { "34", "Espanha" },
    { "33", "França" },
    { "39", "Itália" },
    { "49", "Alemanha" },
    { "44", "Reino Unido" },
    { "353", "Irlanda" },
    { "41", "Suíça" },
    { "31", "Países Baixos" },
    { "972", "Israel" },
    { "61", "Austrália" },
    { "64", "Nova Zelândia" },
    { "81", "Japão" },
    { "244", "Angola" },
    { "258", "Moçambique" },
    { "238", "Cabo Verde" },
};

// The item for `codigo`, inserted just before "Outro país..." when the list
// does not have it yet.
int itemDoPais(QComboBox* combo, const QString& codigo)
{
    int i = combo->findData(codigo);
    if (i < 0) {
        // The code is not listed, so it takes the place of "Outro país...", which moves down one
        // and stays last. With the 27 fixed countries at 0 to 26, a first extra code such as "90"
        // lands at 27 and "Outro país..." goes to 28. The returned index is that of the new item.
        i = combo->findData(kOutroPais);
        combo->insertItem(i, QLatin1Char('+') + codigo, codigo);
    }
    return i;
}

// Turns a stored date into what the date field shows. An ISO date such as "1990-03-07" is
// converted, a text that Fmt already accepts as a date passes unchanged, and anything else gives
// an empty field instead of feeding odd characters to the mask.
QString dataParaMostrar(const QString& guardada)
{
    if (QDate::fromString(guardada, QStringLiteral("yyyy-MM-dd")).isValid())
        return Fmt::dataParaBr(guardada);
    return Fmt::dataValida(guardada) ? guardada : QString();
}

} // namespace

PacienteDialog::PacienteDialog(const QVariantMap& registro, bool somenteLeitura, QWidget* parent)
    : QDialog(parent)
    , registro(registro)
    , somenteLeitura(somenteLeitura)
{
    setWindowTitle(QStringLiteral("Cadastro Completo do Paciente"));
    DialogoNaTela::dimensionar(this, QSize(800, 520));
    // Owned by the dialog and kept for its whole life, so each CEP lookup uses the same network
    // manager.
    rede = new QNetworkAccessManager(this);

    auto* layout = new QVBoxLayout(this);
    abas = new QTabWidget(this);
    // The order of these tabs is a contract: the checks jump to a tab by its number, with 0 for
    // "Dados Pessoais" and 1 for "Contato". A tab inserted before them shifts those numbers.
    abas->addTab(montarDadosPessoais(), QStringLiteral("Dados Pessoais"));
    abas->addTab(montarContato(), QStringLiteral("Contato"));
    abas->addTab(montarFamilia(), QStringLiteral("Família"));
    abas->addTab(montarClinico(), QStringLiteral("Clínico"));
    layout->addWidget(abas);

    auto* salvar = new QPushButton(QStringLiteral("Salvar"), this);
    auto* voltar = new QPushButton(QStringLiteral("Voltar"), this);
    salvar->setFixedWidth(150);
    voltar->setFixedWidth(150);
    salvar->setVisible(!somenteLeitura);
    // Goes to the checks and not straight to accept(), so a form that fails one stays open.
    connect(salvar, &QPushButton::clicked, this, &PacienteDialog::validarAntesSalvar);
    connect(voltar, &QPushButton::clicked, this, &QDialog::reject);

    // The clinical record and the intake forms of a stored patient; the
    // history only once it has entries.
    const bool temId = registro.contains(QStringLiteral("id"));
    // Zero for a new patient, whose row has no "id"; the buttons that would use it are disabled
    // through `temId`.
    const int idPaciente = registro.value(QStringLiteral("id")).toInt();
    const QString nomePaciente = registro.value(QStringLiteral("nome")).toString();
    auto* prontuario = new QPushButton(QStringLiteral("Prontuário"), this);
    prontuario->setFixedWidth(150);
    QSqlQuery entradas;
    entradas.prepare(QStringLiteral("SELECT COUNT(*) FROM prontuario WHERE id_paciente = ?"));
    entradas.addBindValue(idPaciente);
    // The order of the conditions matters: without an id the query is not run at all, and value(0)
    // is read only after next() has reached the row. A query that fails leaves the button
    // disabled.
    prontuario->setEnabled(temId && entradas.exec() && entradas.next() && entradas.value(0).toInt() > 0);
    // The id and name are captured by value because the click comes long after the constructor's
    // locals are gone. The name is the one the form was opened with, so a name being typed now
    // does not show in the history window.
    connect(prontuario, &QPushButton::clicked, this, [this, idPaciente, nomePaciente] {
        ProntuarioHistoricoDialog d(idPaciente, nomePaciente, this);
        d.exec();
    });

    auto* linha1 = new QHBoxLayout;
    linha1->addStretch();
    linha1->addWidget(salvar);
    linha1->addWidget(voltar);
    linha1->addStretch();
    auto* linha2 = new QHBoxLayout;
    linha2->addStretch();
    linha2->addWidget(prontuario);
    for (const Profissoes::TipoAnamnese& tipo : Profissoes::atual().anamneses) {
        auto* b = new QPushButton(tipo.titulo, this);
        b->setFixedWidth(160);
        b->setEnabled(temId);
        // `tipo` is a reference into the loop's list, but capturing it by value copies the entry,
        // so each button keeps its own form type after the loop ends.
        connect(b, &QPushButton::clicked, this, [this, idPaciente, nomePaciente, tipo] {
            AnamneseDialog d(idPaciente, nomePaciente, tipo, this);
            d.exec();
        });
        linha2->addWidget(b);
    }
    linha2->addStretch();
    layout->addLayout(linha1);
    layout->addLayout(linha2);
    // Taken once the stored values are in place, since reject() compares against it. Taken
    // earlier, the loading of the record would itself look like a change and the user would be
    // asked about edits never made.
    retratoInicial = PerguntaDescartar::retrato(this);
    if (!somenteLeitura)
        linha(QStringLiteral("apelido"))->setFocus();
}

// QDialog sends Escape and the window's close button here too, so this one override covers each
// way of leaving without saving. accept() does not pass through it, so a successful save raises no
// question.
void PacienteDialog::reject()
{
    if (PerguntaDescartar::podeFechar(
            this, windowTitle(), PerguntaDescartar::retrato(this) != retratoInicial))
        QDialog::reject();
}

PacienteDialog::~PacienteDialog() = default;

void PacienteDialog::definirGravacao(Gravacao g)
{
    gravar = std::move(g);
}

// Creates one line field, loads its column and adds its row to the form. `tipo` picks the mask and
// the live checks; an empty or unknown `tipo` gives a plain text field. `coluna` is at once the
// key read from `registro`, the key in `campos` and the key valores() writes, so it must be the
// exact column name.
QLineEdit* PacienteDialog::adicionarCampo(
    QFormLayout* form, const QString& rotulo, const QString& coluna, const QString& tipo)
{
    const QString guardado = registro.value(coluna).toString();
    auto* campo = new QLineEdit;
    registrar(coluna, campo);
    campo->setEnabled(!somenteLeitura);

    if (tipo == QLatin1String("cpf")) {
        Fmt::definirMascara(campo, QStringLiteral("000.000.000-00;_"));
        // The text goes in before textChanged is connected, so loading a stored CPF does not run
        // that handler; it first runs when the text changes. The CNPJ and date branches follow the
        // same order.
        campo->setText(guardado);
        connect(campo, &QLineEdit::textChanged, campo, [campo] { Fmt::marcarCpfInvalido(campo); });
        Fmt::conectarAvisoCpfInvalido(campo);
    } else if (tipo == QLatin1String("cnpj")) {
        // Twelve positions take letters or digits and the last two take digits, which makes 14
        // characters without the punctuation. The ">" turns typed letters into capitals, and "_"
        // stands for a blank position.
        Fmt::definirMascara(campo, QStringLiteral(">NN.NNN.NNN/NNNN-00;_"));
        campo->setText(guardado);
        connect(campo, &QLineEdit::textChanged, campo, [campo](const QString& t) {
            // An underscore means the number is still being typed, so the red border waits until
            // the positions are filled and the check fails. Otherwise the field would be red from
            // the first key.
            if (t.contains(QLatin1Char('_')) || Cnpj::valido(t.toUtf8())) {
                campo->setStyleSheet(QString());
                campo->setToolTip(QStringLiteral("CNPJ da empresa. Aceita o CNPJ novo, com letras."));
            } else {
                campo->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid #c0392b; }"));
                campo->setToolTip(QStringLiteral("CNPJ inválido: confira os números e as letras."));
            }
        });
    } else if (tipo == QLatin1String("data")) {
        Fmt::definirMascara(campo, QStringLiteral("00/00/0000;_"));
        campo->setText(dataParaMostrar(guardado));
        connect(campo, &QLineEdit::textChanged, campo, [campo] { Fmt::marcarDataInvalida(campo); });
        Fmt::conectarAvisoDataInvalida(campo);
    } else if (tipo == QLatin1String("cep")) {
        Fmt::definirMascara(campo, QStringLiteral("00000-000;_"));
        campo->setText(guardado);
        // Waits for the end of editing and not for each key, so a lookup is not started for every
        // digit of the CEP.
        connect(campo, &QLineEdit::editingFinished, this, &PacienteDialog::buscarCep);
    } else if (tipo == QLatin1String("tel")) {
        // The row of a phone holds a box with country and number, so it is added here and the
        // common addRow below is skipped. Callers still get the number field, the one registered
        // under `coluna`.
        form->addRow(rotulo, montarTelefone(coluna, campo));
        return campo;
    } else {
        campo->setText(guardado);
    }
    form->addRow(rotulo, campo);
    return campo;
}

// Puts a country combo in front of `numero` and splits the stored phone between the two. The combo
// goes into `paisesTelefone` and not into `campos`; there it would be saved as a column of its
// own, while it merely decides how valores() writes the number.
QWidget* PacienteDialog::montarTelefone(const QString& coluna, QLineEdit* numero)
{
    auto* caixa = new QWidget;
    auto* l = new QHBoxLayout(caixa);
    l->setContentsMargins(0, 0, 0, 0);
    auto* pais = new QComboBox;
    for (const Pais& p : kPaises)
        pais->addItem(QStringLiteral("+%1 %2").arg(QLatin1String(p.codigo), QString::fromUtf8(p.nome)),
            QLatin1String(p.codigo));
    pais->addItem(QStringLiteral("Outro país..."), kOutroPais);
    pais->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    pais->setToolTip(QStringLiteral("País do telefone"));
    pais->setEnabled(!somenteLeitura);
    l->addWidget(pais);
    l->addWidget(numero, 1);
    pais->setObjectName(QStringLiteral("pais_") + coluna);
    paisesTelefone.insert(coluna, pais);

    const CamposPaciente::Telefone t = CamposPaciente::lerTelefone(registro.value(coluna).toString());
    // A stored code missing from the fixed list gets an item of its own, so opening and saving
    // such a patient keeps the country of the phone.
    pais->setCurrentIndex(itemDoPais(pais, t.codigo));
    numero->setText(t.numero);
    // The handler that masks while typing is connected further down, so the loaded number has to
    // be masked by hand. Foreign numbers are shown as lerTelefone() returned them.
    if (t.codigo == QLatin1String("55"))
        Fmt::mascaraTelefone(numero);

    connect(numero, &QLineEdit::textChanged, numero, [numero, pais] {
        if (pais->currentData().toString() == QLatin1String("55"))
            Fmt::mascaraTelefone(numero);
    });
    // activated fires when the user picks an item and not on setCurrentIndex(), so paisEscolhido()
    // can change the selection itself without being called again.
    connect(pais, &QComboBox::activated, this, [this, coluna](int i) { paisEscolhido(coluna, i); });
    return caixa;
}

// Settles the combo on a real country code after the user's choice and fits the number to it.
// Picking Portugal gives "351" directly; picking "Outro país..." asks for a code, and typing "90"
// adds "+90" to the list and selects it.
void PacienteDialog::paisEscolhido(const QString& coluna, int indice)
{
    QComboBox* pais = paisesTelefone.value(coluna);
    QLineEdit* numero = linha(coluna);
    QString codigo = pais->itemData(indice).toString();
    if (codigo == kOutroPais) {
        bool ok = false;
        const QString digitado = QInputDialog::getText(this, QStringLiteral("País do telefone"),
            QStringLiteral("Código do país (só os números, sem o +):"), QLineEdit::Normal, QString(), &ok);
        codigo = Fmt::digitos(digitado);
        // Cancel, no digits, or more than four digits fall back to Brazil, an item kPaises always
        // provides. Without this the combo would rest on "Outro país...", whose data valores()
        // would then take for a country code.
        if (!ok || codigo.isEmpty() || codigo.size() > 4) {
            pais->setCurrentIndex(pais->findData(QStringLiteral("55")));
            return;
        }
    }
    // Must come before the number is touched: setText() below fires the textChanged handler, which
    // masks the number again whenever the combo's current data is "55".
    pais->setCurrentIndex(itemDoPais(pais, codigo));
    if (codigo == QLatin1String("55"))
        Fmt::mascaraTelefone(numero);
    else
        numero->setText(Fmt::digitos(numero->text()));
}

// Adds a combo that stores the visible text of its item. The match is exact and respects case, so
// a stored "ativo" does not match "Ativo" and becomes a fifth item at index 4 of the state list,
// kept as written.
QComboBox* PacienteDialog::adicionarLista(
    QFormLayout* form, const QString& rotulo, const QString& coluna, const QStringList& itens)
{
    auto* combo = new QComboBox;
    combo->addItems(itens);
    const QString guardado = registro.value(coluna).toString().trimmed();
    int i = combo->findText(guardado, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // A value none of the items names (typed elsewhere, or from an older
    // version) is shown as it is, so saving the form does not overwrite it.
    if (i < 0 && !guardado.isEmpty()) {
        combo->addItem(guardado);
        i = combo->count() - 1;
    }
    // With nothing stored and no blank item, findText() gives -1 and the first item is chosen. A
    // new patient therefore starts as "Ativo", while the sex list starts on its blank first item.
    combo->setCurrentIndex(qMax(i, 0));
    combo->setEnabled(!somenteLeitura);
    registrar(coluna, combo);
    form->addRow(rotulo, combo);
    return combo;
}

void PacienteDialog::adicionarEstado(QFormLayout* form)
{
    adicionarLista(form, QStringLiteral("Estado"), QStringLiteral("estado"),
        { QStringLiteral("Ativo"), QStringLiteral("Inativo"), QStringLiteral("Alta"),
            QStringLiteral("Desistência") });
}

// Creates a box that is unchecked when the column is missing or null. It is returned without a
// parent or a layout; the caller has to place it.
QCheckBox* PacienteDialog::criarCaixa(const QString& coluna)
{
    auto* caixa = new QCheckBox;
    caixa->setChecked(registro.value(coluna).toBool());
    caixa->setEnabled(!somenteLeitura);
    registrar(coluna, caixa);
    return caixa;
}

QWidget* PacienteDialog::montarDadosPessoais()
{
    auto* pagina = new QWidget;
    auto* f = new QFormLayout(pagina);
    adicionarEstado(f);
    QLineEdit* apelido = adicionarCampo(f, QStringLiteral("Apelido"), QStringLiteral("apelido"));
    // Checks the nickname as soon as the field is left, long before "Salvar" repeats the test.
    connect(apelido, &QLineEdit::editingFinished, this, &PacienteDialog::conferirApelido);
    adicionarCampo(f, QStringLiteral("Nome"), QStringLiteral("nome"));
    adicionarCampo(f, QStringLiteral("Início do atendimento"), QStringLiteral("data_inicio_atendimento"),
        QStringLiteral("data"));
    adicionarCampo(
        f, QStringLiteral("Nascimento"), QStringLiteral("data_nascimento"), QStringLiteral("data"));
    adicionarLista(f, QStringLiteral("Sexo"), QStringLiteral("sexo"),
        { QString(), QStringLiteral("Masculino"), QStringLiteral("Feminino"),
            QStringLiteral("Não especificado") });
    adicionarCampo(f, QStringLiteral("CPF"), QStringLiteral("cpf"), QStringLiteral("cpf"));
    adicionarCampo(f, QStringLiteral("RG"), QStringLiteral("rg"));
    adicionarCampo(f, QStringLiteral("Profissão"), QStringLiteral("profissao"));
    adicionarCampo(f, QStringLiteral("Escolaridade"), QStringLiteral("escolaridade"));
    adicionarCampo(f, QStringLiteral("Estado Civil"), QStringLiteral("estado_civil"));
    adicionarCampo(f, QStringLiteral("Naturalidade"), QStringLiteral("naturalidade"));
    adicionarCampo(f, QStringLiteral("Indicação"), QStringLiteral("indicacao"));
    return pagina;
}

QWidget* PacienteDialog::montarContato()
{
    auto* pagina = new QWidget;
    auto* f = new QFormLayout(pagina);
    // Kept for atualizarNotaFiscal(), which needs the layout itself to find the label of a row and
    // to hide whole rows.
    formContato = f;
    adicionarCampo(f, QStringLiteral("Email"), QStringLiteral("email"));
    adicionarCampo(f, QStringLiteral("Telefone"), QStringLiteral("telefone"), QStringLiteral("tel"));
    adicionarCampo(f, QStringLiteral("Celular"), QStringLiteral("celular"), QStringLiteral("tel"));
    adicionarCampo(f, QStringLiteral("CEP"), QStringLiteral("cep"), QStringLiteral("cep"));
    adicionarCampo(f, QStringLiteral("Endereço"), QStringLiteral("endereco"));
    adicionarCampo(f, QStringLiteral("Número"), QStringLiteral("numero"));
    adicionarCampo(f, QStringLiteral("Bairro"), QStringLiteral("bairro"));
    adicionarCampo(f, QStringLiteral("Cidade"), QStringLiteral("cidade"));
    adicionarCampo(f, QStringLiteral("UF"), QStringLiteral("uf"));
    adicionarCampo(f, QStringLiteral("Complemento"), QStringLiteral("complemento"));

    auto* avisos = new QWidget;
    auto* g = new QGridLayout(avisos);
    g->setContentsMargins(0, 6, 0, 0);
    g->setHorizontalSpacing(24);
    g->addWidget(new QLabel(QStringLiteral("<b>E-mail</b>")), 0, 1, Qt::AlignCenter);
    g->addWidget(new QLabel(QStringLiteral("<b>WhatsApp</b>")), 0, 2, Qt::AlignCenter);
    g->addWidget(new QLabel(QStringLiteral("Lembrete de consulta")), 1, 0);
    g->addWidget(criarCaixa(QStringLiteral("avisar_lembrete_email")), 1, 1, Qt::AlignCenter);
    g->addWidget(criarCaixa(QStringLiteral("avisar_lembrete_whats")), 1, 2, Qt::AlignCenter);
    g->addWidget(new QLabel(QStringLiteral("Cobrança (vencimento)")), 2, 0);
    g->addWidget(criarCaixa(QStringLiteral("avisar_cobranca_email")), 2, 1, Qt::AlignCenter);
    g->addWidget(criarCaixa(QStringLiteral("avisar_cobranca_whats")), 2, 2, Qt::AlignCenter);
    // The empty fourth column takes the spare width, so the check boxes stay close to their
    // labels.
    g->setColumnStretch(3, 1);
    f->addRow(QStringLiteral("Avisos"), avisos);

    auto* conta = new QComboBox;
    ContasRecebimento::preencherCombo(conta, registro.value(QStringLiteral("id_conta_recebimento")).toInt());
    // The stored value is the account's item data, not the name on display, hence the mark that
    // valores() looks for.
    conta->setProperty(kGuardaODado, true);
    conta->setToolTip(QStringLiteral("A conta em que este paciente paga. Na cobrança ele recebe o PIX desta "
                                     "conta;\nno Caixa do consultório, só o aviso do valor, sem PIX."));
    conta->setEnabled(!somenteLeitura);
    registrar(QStringLiteral("id_conta_recebimento"), conta);
    f->addRow(QStringLiteral("Recebe em"), conta);

    // Invoice block.
    auto* notaLinha = new QWidget;
    auto* nl = new QHBoxLayout(notaLinha);
    nl->setContentsMargins(0, 0, 0, 0);
    auto* emitir = new QCheckBox(QStringLiteral("Emitir nota fiscal para este paciente"));
    const QVariant emitirGuardado = registro.value(QStringLiteral("emitir_nf"));
    // A missing or null column counts as yes, so a new patient starts with invoices on. A stored 1
    // is checked and a stored 0 is not, which is why criarCaixa(), where null means unchecked,
    // does not fit here.
    emitir->setChecked(emitirGuardado.isNull() || emitirGuardado.toInt() == 1);
    emitir->setToolTip(QStringLiteral("Desmarcado: o paciente não aparece em Notas fiscais (Financeiro)\n"
                                      "e o botão Nota Fiscal fica apagado."));
    emitir->setEnabled(!somenteLeitura);
    registrar(QStringLiteral("emitir_nf"), emitir);
    auto* porEmail = new QCheckBox(QStringLiteral("Enviar a nota por e-mail (PDF)"));
    // Enabled or disabled by atualizarNotaFiscal() and not here, since it depends on "emitir_nf"
    // as well as on read-only mode.
    porEmail->setChecked(registro.value(QStringLiteral("nf_email")).toInt() == 1);
    porEmail->setToolTip(QStringLiteral("Assim que a nota for emitida, o PDF vai para o e-mail do paciente "
                                        "(campo Email).\nSe o envio falhar, o sistema tenta de novo, como na "
                                        "emissão."));
    registrar(QStringLiteral("nf_email"), porEmail);
    nl->addWidget(emitir);
    nl->addSpacing(24);
    nl->addWidget(porEmail);
    nl->addStretch();
    f->addRow(QStringLiteral("Nota fiscal"), notaLinha);

    auto* tipo = new QComboBox;
    tipo->addItem(QStringLiteral("Pessoa física"), QStringLiteral("pf"));
    tipo->addItem(QStringLiteral("Empresa"), QStringLiteral("pj"));
    tipo->setProperty(kGuardaODado, true);
    // Any stored value other than "pj", empty included, selects "Pessoa física".
    tipo->setCurrentIndex(
        registro.value(QStringLiteral("nf_tipo")).toString() == QLatin1String("pj") ? 1 : 0);
    tipo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    tipo->setToolTip(QStringLiteral("Pessoa física: a nota sai no nome e CPF de quem paga (vazio = o próprio "
                                    "paciente).\nEmpresa: a nota sai na razão social e no CNPJ da empresa."));
    registrar(QStringLiteral("nf_tipo"), tipo);
    f->addRow(QStringLiteral("Nota em nome de"), tipo);

    adicionarCampo(f, QStringLiteral("Nome de quem paga"), QStringLiteral("nf_nome"));
    QLineEdit* cpfPagador = adicionarCampo(
        f, QStringLiteral("CPF de quem paga"), QStringLiteral("nf_cpf"), QStringLiteral("cpf"));
    cpfPagador->setToolTip(QStringLiteral("Preencha junto com o nome acima. Vazio = o CPF do paciente."));
    adicionarCampo(f, QStringLiteral("CNPJ da empresa"), QStringLiteral("nf_cnpj"), QStringLiteral("cnpj"));

    connect(tipo, &QComboBox::currentIndexChanged, this, &PacienteDialog::atualizarNotaFiscal);
    connect(emitir, &QCheckBox::toggled, this, &PacienteDialog::atualizarNotaFiscal);
    // The values above were set before the signals were connected, so the first state has to be
    // applied by hand. This call and the connections must stay below the last nf_ field, because
    // the slot uses those fields without a null check.
    atualizarNotaFiscal();
    return pagina;
}

// Brings the invoice rows in line with the "emitir_nf" box and the chosen type. It changes
// enabling, labels and visibility but no typed text, so switching back and forth loses nothing.
void PacienteDialog::atualizarNotaFiscal()
{
    const bool ativo = marcada(QStringLiteral("emitir_nf")) && !somenteLeitura;
    // Each of these columns must already be registered: campos.value() gives null for an unknown
    // name and the result is used at once. A disabled field keeps its text, and valores() still
    // collects it.
    for (const char* c : { "nf_tipo", "nf_nome", "nf_cpf", "nf_cnpj", "nf_email" })
        campos.value(QLatin1String(c))->setEnabled(ativo);

    auto* tipo = qobject_cast<QComboBox*>(campos.value(QStringLiteral("nf_tipo")));
    const bool empresa = tipo->currentData().toString() == QLatin1String("pj");
    QLineEdit* nome = linha(QStringLiteral("nf_nome"));
    if (auto* rotulo = qobject_cast<QLabel*>(formContato->labelForField(nome)))
        rotulo->setText(empresa ? QStringLiteral("Razão social") : QStringLiteral("Nome de quem paga"));
    if (empresa) {
        nome->setPlaceholderText(QStringLiteral("razão social da empresa"));
        nome->setToolTip(QStringLiteral("Razão social da empresa em nome da qual a nota sai."));
    } else {
        nome->setPlaceholderText(QStringLiteral("vazio = o próprio paciente"));
        nome->setToolTip(QStringLiteral("Quem paga, quando não é o paciente (ex.: o pai ou a mãe).\n"
                                        "A nota sai no nome e CPF dessa pessoa."));
    }
    // setRowVisible hides the label together with the field, so either the CPF or the CNPJ row
    // shows. The hidden one keeps its text until valores() blanks the number that does not fit the
    // type.
    formContato->setRowVisible(linha(QStringLiteral("nf_cpf")), !empresa);
    formContato->setRowVisible(linha(QStringLiteral("nf_cnpj")), empresa);
}

QWidget* PacienteDialog::montarFamilia()
{
    auto* pagina = new QWidget;
    auto* f = new QFormLayout(pagina);
    adicionarCampo(f, QStringLiteral("Nome do Pai"), QStringLiteral("nome_pai"));
    adicionarCampo(f, QStringLiteral("Profissão do Pai"), QStringLiteral("profissao_pai"));
    adicionarCampo(
        f, QStringLiteral("Nascimento Pai"), QStringLiteral("data_nascimento_pai"), QStringLiteral("data"));
    // The phones on this tab also get an entry in `paisesTelefone`, so a foreign number of a
    // parent is saved the same way as the patient's own.
    adicionarCampo(f, QStringLiteral("Telefone Pai"), QStringLiteral("telefone_pai"), QStringLiteral("tel"));
    adicionarCampo(f, QStringLiteral("Nome da Mãe"), QStringLiteral("nome_mae"));
    adicionarCampo(f, QStringLiteral("Profissão da Mãe"), QStringLiteral("profissao_mae"));
    adicionarCampo(
        f, QStringLiteral("Nascimento Mãe"), QStringLiteral("data_nascimento_mae"), QStringLiteral("data"));
    adicionarCampo(f, QStringLiteral("Telefone Mãe"), QStringLiteral("telefone_mae"), QStringLiteral("tel"));
    adicionarCampo(f, QStringLiteral("Contato Emergência"), QStringLiteral("contato_emergencia"));
    adicionarCampo(f, QStringLiteral("Telefone Emergência"), QStringLiteral("telefone_emergencia"),
        QStringLiteral("tel"));
    return pagina;
}

QWidget* PacienteDialog::montarClinico()
{
    auto* pagina = new QWidget;
    auto* f = new QFormLayout(pagina);
    adicionarCampo(f, QStringLiteral("Convênio"), QStringLiteral("convenio"));
    adicionarCampo(f, QStringLiteral("Medicamentos"), QStringLiteral("medicamentos"));
    // The one multi-line field. linha() and texto() do not reach it, as they look for a QLineEdit;
    // valores() has a separate branch for it.
    auto* obs = new QPlainTextEdit;
    obs->setMinimumHeight(90);
    obs->setPlainText(registro.value(QStringLiteral("observacoes")).toString());
    obs->setEnabled(!somenteLeitura);
    registrar(QStringLiteral("observacoes"), obs);
    f->addRow(QStringLiteral("Observações"), obs);
    return pagina;
}

// Hands the typed CEP to the lookup; the address comes back later through the callback, so the
// fields are not yet filled when this returns.
void PacienteDialog::buscarCep()
{
    Cep::buscar(rede, texto(QStringLiteral("cep")), [this](const QJsonObject& o) { preencherEndereco(o); });
}

// Copies the address over what the four fields held. The reply's "logradouro" and "localidade" go
// to the columns "endereco" and "cidade". A key missing from the reply reads as empty text and
// clears its field; number and complement are left as typed.
void PacienteDialog::preencherEndereco(const QJsonObject& endereco)
{
    linha(QStringLiteral("endereco"))->setText(endereco.value(QStringLiteral("logradouro")).toString());
    linha(QStringLiteral("bairro"))->setText(endereco.value(QStringLiteral("bairro")).toString());
    linha(QStringLiteral("cidade"))->setText(endereco.value(QStringLiteral("localidade")).toString());
    linha(QStringLiteral("uf"))->setText(endereco.value(QStringLiteral("uf")).toString());
}

// Makes a widget part of the record: whatever is filed here is written by valores() under
// `coluna`. A second widget with the same column replaces the first in the map, and a widget type
// without a branch in valores() is left out of the result.
void PacienteDialog::registrar(const QString& coluna, QWidget* campo)
{
    // Named after its column, so the field is found the same way everywhere.
    campo->setObjectName(coluna);
    campos.insert(coluna, campo);
}

// Null when the column is unknown or its widget is not a line field. Callers use the result
// without a check, so pass only columns created by adicionarCampo().
QLineEdit* PacienteDialog::linha(const QString& coluna) const
{
    return qobject_cast<QLineEdit*>(campos.value(coluna));
}

// Reads through Fmt::textoDoCampo(), as valores() does for line fields, so the checks judge the
// same text that is stored.
QString PacienteDialog::texto(const QString& coluna) const
{
    return Fmt::textoDoCampo(linha(coluna));
}

bool PacienteDialog::marcada(const QString& coluna) const
{
    auto* c = qobject_cast<QCheckBox*>(campos.value(coluna));
    return c && c->isChecked();
}

// Switches the tab before giving focus, so the field is on the visible page when it receives the
// cursor. A negative `aba`, the default, stays on the current tab, and an unknown column is
// ignored.
void PacienteDialog::focar(const QString& coluna, int aba)
{
    if (aba >= 0)
        abas->setCurrentIndex(aba);
    if (QWidget* w = campos.value(coluna))
        w->setFocus(Qt::OtherFocusReason);
}
