/*
 * Connects the document-template engine to this program's tables. configurar() hands the engine
 * callbacks instead of data: the field list is constant, while each call for values or for the
 * professional's letterhead reads the database again, so an edited record shows without
 * configuring a second time. A query that fails or finds no row ends as blank values, not as an
 * error. Issued PDFs take a separate path, since guardarPdfDoPaciente inserts them itself and does
 * report failure.
 */
#include "records/DocumentosOrvela.h"

#include "app/Relogio.h"
#include "db/EspacoEmDisco.h"
#include "records/CabecalhoEmpresa.h"
#include "records/ModelosDocumento.h"
#include "records/Profissoes.h"
#include "server/Sessao.h"
#include "ui/Fmt.h"
#include "ui/FmtDigitos.h"

#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

namespace DocumentosOrvela {

namespace {

// The context key that configurar() registers and its callbacks compare against.
// guardarPdfDoPaciente writes the same word as a literal inside its SQL, so changing it here alone
// would leave new rows under the old context.
const QString kPaciente = QStringLiteral("paciente");

QList<ModelosDocumento::Campo> camposDoPaciente()
{
    // Each key here has to appear with the same spelling in valoresDoPaciente, which supplies its
    // value; add, rename or remove a field in both places.
    return {
        { QStringLiteral("paciente_nome"), QStringLiteral("Nome do paciente") },
        { QStringLiteral("paciente_cpf"), QStringLiteral("CPF do paciente") },
        { QStringLiteral("paciente_rg"), QStringLiteral("RG do paciente") },
        { QStringLiteral("paciente_nascimento"), QStringLiteral("Data de nascimento do paciente") },
        { QStringLiteral("paciente_endereco"), QStringLiteral("Endereço do paciente") },
        { QStringLiteral("paciente_cidade"), QStringLiteral("Cidade do paciente") },
        { QStringLiteral("profissional_nome"), QStringLiteral("Nome do profissional") },
        { QStringLiteral("profissional_conselho"), QStringLiteral("Conselho do profissional") },
        { QStringLiteral("profissional_registro"), QStringLiteral("Registro no conselho") },
        { QStringLiteral("profissional_cpf"), QStringLiteral("CPF do profissional") },
        { QStringLiteral("profissional_endereco"), QStringLiteral("Endereço do consultório") },
        { QStringLiteral("profissional_cidade"), QStringLiteral("Cidade do consultório") },
        { QStringLiteral("profissional_telefone"), QStringLiteral("Telefone do consultório") },
        { QStringLiteral("profissional_email"), QStringLiteral("E-mail do profissional") },
        { QStringLiteral("data"), QStringLiteral("Data de hoje (dd/mm/aaaa)") },
        { QStringLiteral("data_extenso"), QStringLiteral("Data de hoje por extenso") },
    };
}

// The first row of `sql` (bound to `id` when it is 0 or more) as column ->
// trimmed text, a bare input mask read as empty; empty when there is none.
QHash<QString, QString> linha(const QString& sql, int id = -1)
{
    QHash<QString, QString> valores;
    QSqlQuery q;
    q.prepare(sql);
    // A query called without an id must have no placeholder, as in cadastroProfissional; one
    // called with an id needs exactly one.
    if (id >= 0)
        q.addBindValue(id);
    // A failed read is logged and gives the same empty hash as a missing row, so callers cannot
    // tell the two apart and simply get blank texts.
    if (!q.exec()) {
        qWarning().noquote() << "[DocumentosOrvela] leitura falhou:" << q.lastError().text();
        return valores;
    }
    if (q.next()) {
        // Keys are the column names of the SELECT, and callers look them up by that spelling.
        // Looking up a column that was not selected gives an empty string without any warning.
        const QSqlRecord r = q.record();
        for (int i = 0; i < r.count(); ++i)
            valores.insert(r.fieldName(i), Fmt::semMascaraVazia(q.value(i).toString().trimmed()));
    }
    return valores;
}

QHash<QString, QString> cadastroProfissional()
{
    // One row describes the professional; the ordering makes it the lowest id, so the choice stays
    // the same between calls even if the table holds several rows.
    return linha(QStringLiteral("SELECT nome, crp, cpf, endereco, nr, complemento, bairro, cidade, uf, "
                                "telefone, celular, email FROM meu_cadastro ORDER BY id LIMIT 1"));
}

// "Rua A, 10 - sala 2 - Centro", skipping the parts left blank.
QString endereco(const QString& rua, const QString& numero, const QString& complemento, const QString& bairro)
{
    // A separator is added only when something already stands before it, so no blank part leaves
    // one dangling: with no street, number "10", no complement and district "Centro", the result
    // is "10 - Centro".
    QString texto = rua;
    if (!numero.isEmpty())
        texto += texto.isEmpty() ? numero : QStringLiteral(", ") + numero;
    for (const QString& parte : { complemento, bairro }) {
        if (!parte.isEmpty())
            texto += texto.isEmpty() ? parte : QStringLiteral(" - ") + parte;
    }
    return texto;
}

QString cidadeUf(const QString& cidade, const QString& uf)
{
    // "Recife" and "PE" give "Recife/PE". A missing state leaves the city alone, and a state
    // without a city gives an empty text, which callers can test as "no city".
    return uf.isEmpty() || cidade.isEmpty() ? cidade : cidade + QLatin1Char('/') + uf;
}

QString telefoneDe(const QHash<QString, QString>& cadastro)
{
    // Landline first, then mobile, joined by " / " when both exist; one number comes out without
    // the separator and none gives an empty text.
    QStringList numeros;
    for (const char* coluna : { "telefone", "celular" }) {
        const QString n = cadastro.value(QLatin1String(coluna));
        if (!n.isEmpty())
            numeros.append(n);
    }
    return numeros.join(QStringLiteral(" / "));
}

QHash<QString, QString> valoresDoPaciente(int idPaciente)
{
    // An id that matches no patient leaves the patient fields blank, while the professional's
    // fields and the date are still filled.
    const QHash<QString, QString> p = linha(
        QStringLiteral("SELECT nome, cpf, rg, data_nascimento, endereco, numero, complemento, bairro, "
                       "cidade, uf FROM meus_pacientes WHERE id = ?"),
        idPaciente);
    const QHash<QString, QString> c = cadastroProfissional();
    const QDate hoje = Relogio::hoje();
    // Kept aside because the council's name depends on it: without a registration number the
    // council is left blank too, so a document never names a council with no number after it.
    const QString registro = c.value(QStringLiteral("crp"));
    // The date in words uses a fixed Brazilian Portuguese locale, so month names do not follow the
    // system language. Its single "d" writes the seventh as "7", where the short date's "dd"
    // writes "07".
    return {
        { QStringLiteral("paciente_nome"), p.value(QStringLiteral("nome")) },
        { QStringLiteral("paciente_cpf"), p.value(QStringLiteral("cpf")) },
        { QStringLiteral("paciente_rg"), p.value(QStringLiteral("rg")) },
        { QStringLiteral("paciente_nascimento"),
            Fmt::dataParaBr(p.value(QStringLiteral("data_nascimento"))) },
        { QStringLiteral("paciente_endereco"),
            endereco(p.value(QStringLiteral("endereco")), p.value(QStringLiteral("numero")),
                p.value(QStringLiteral("complemento")), p.value(QStringLiteral("bairro"))) },
        { QStringLiteral("paciente_cidade"),
            cidadeUf(p.value(QStringLiteral("cidade")), p.value(QStringLiteral("uf"))) },
        { QStringLiteral("profissional_nome"), c.value(QStringLiteral("nome")) },
        { QStringLiteral("profissional_conselho"),
            registro.isEmpty() ? QString() : Profissoes::conselhoAtual() },
        { QStringLiteral("profissional_registro"), registro },
        { QStringLiteral("profissional_cpf"), c.value(QStringLiteral("cpf")) },
        { QStringLiteral("profissional_endereco"),
            endereco(c.value(QStringLiteral("endereco")), c.value(QStringLiteral("nr")),
                c.value(QStringLiteral("complemento")), c.value(QStringLiteral("bairro"))) },
        { QStringLiteral("profissional_cidade"),
            cidadeUf(c.value(QStringLiteral("cidade")), c.value(QStringLiteral("uf"))) },
        { QStringLiteral("profissional_telefone"), telefoneDe(c) },
        { QStringLiteral("profissional_email"), c.value(QStringLiteral("email")) },
        { QStringLiteral("data"), hoje.toString(QStringLiteral("dd/MM/yyyy")) },
        { QStringLiteral("data_extenso"),
            QLocale(QLocale::Portuguese, QLocale::Brazil)
                .toString(hoje, QStringLiteral("d 'de' MMMM 'de' yyyy")) },
    };
}

// The professional's own letterhead: name, council and registration, the
// practice's address and contacts, and the saved logo.
ModelosDocumento::Cabecalho cabecalhoDoProfissional()
{
    // Lines are appended in print order (registration, address, contacts), and one with nothing to
    // show is skipped, so the letterhead gets no empty lines.
    const QHash<QString, QString> c = cadastroProfissional();
    ModelosDocumento::Cabecalho cabecalho;
    cabecalho.nome = c.value(QStringLiteral("nome"));
    const QString registro = c.value(QStringLiteral("crp"));
    if (!registro.isEmpty())
        cabecalho.linhas.append(Profissoes::conselhoAtual() + QLatin1Char(' ') + registro);
    QString local = endereco(c.value(QStringLiteral("endereco")), c.value(QStringLiteral("nr")),
        c.value(QStringLiteral("complemento")), c.value(QStringLiteral("bairro")));
    const QString cidade = cidadeUf(c.value(QStringLiteral("cidade")), c.value(QStringLiteral("uf")));
    // The city joins the address line, or forms that line by itself when no address part is
    // filled.
    if (!cidade.isEmpty())
        local += local.isEmpty() ? cidade : QStringLiteral(" - ") + cidade;
    if (!local.isEmpty())
        cabecalho.linhas.append(local);
    QStringList contatos;
    for (const QString& contato : { telefoneDe(c), c.value(QStringLiteral("email")) }) {
        // Phones arrive already joined by telefoneDe, so two numbers and an e-mail read "A / B ·
        // e-mail", and a missing one leaves no stray dot.
        if (!contato.isEmpty())
            contatos.append(contato);
    }
    if (!contatos.isEmpty())
        cabecalho.linhas.append(contatos.join(QStringLiteral(" · ")));
    cabecalho.logotipo = ModelosDocumento::imagemDoLogotipo();
    return cabecalho;
}

} // namespace

void configurar()
{
    ModelosDocumento::Configuracao c;
    c.nomeProduto = QStringLiteral("Orvela");
    c.contextos = { { kPaciente, QStringLiteral("Paciente") } };
    // A context other than the patient's gets an empty field list here and empty values below, so
    // the two callbacks agree on what is known.
    c.campos = [](const QString& contexto) {
        return contexto == kPaciente ? camposDoPaciente() : QList<ModelosDocumento::Campo>();
    };
    c.valores = [](const QString& contexto, int id) {
        return contexto == kPaciente ? valoresDoPaciente(id) : QHash<QString, QString>();
    };
    // Passed as a function and not called here, so the letterhead is read when requested and
    // reflects the registration data of that moment.
    c.cabecalho = cabecalhoDoProfissional;
    // A professional in a company issues on the company's letterhead.
    c.pedirCabecalho = [](QObject* dono, std::function<void(const ModelosDocumento::Cabecalho&)> pronto) {
        // The answer comes through the `pronto` callback and not as a return value, so whoever
        // asks must be ready for it to arrive later. The professional's own letterhead function
        // goes along with the request.
        CabecalhoEmpresa::pedir(dono, cabecalhoDoProfissional, std::move(pronto));
    };
    c.confirmarAlteracao = Sessao::confirmarAlteracao;
    ModelosDocumento::configurar(c);
}

bool guardarPdfDoPaciente(int idPaciente, const QString& nomeArquivo, const QByteArray& pdf, QString* erro)
{
    QSqlQuery q;
    // The five placeholders are, in order, patient, file name, size, content and creation time;
    // the binds below are positional and must follow any change to the column list. The content is
    // stored as received, with `cifrado` at 0 to say so.
    bool ok = q.prepare(
        QStringLiteral("INSERT INTO documentos (id_paciente, contexto, data, horario, nome_arquivo, "
                       "tipo, tamanho, conteudo, cifrado, criado_em) "
                       "VALUES (?, 'paciente', NULL, NULL, ?, 'pdf', ?, ?, 0, ?)"));
    if (ok) {
        q.addBindValue(idPaciente);
        q.addBindValue(nomeArquivo);
        q.addBindValue(qint64(pdf.size()));
        q.addBindValue(pdf);
        q.addBindValue(Relogio::agora().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        ok = q.exec();
    }
    // Covers both a failed prepare, which skips the binds, and a failed insert; either way the
    // query object holds the error of the step that stopped.
    if (!ok) {
        qWarning().noquote() << "[DocumentosOrvela] PDF não guardado:" << q.lastError().text();
        if (erro)
            *erro = EspacoEmDisco::textoDoErro(q.lastError());
        return false;
    }
    return true;
}

} // namespace DocumentosOrvela
