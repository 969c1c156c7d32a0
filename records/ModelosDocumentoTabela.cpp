/*
 * Keeps the document templates in the documento_modelos table: creates and seeds it, lists by
 * context, inserts, updates and deletes. garantirTabela has to succeed before the other functions
 * can work, since they assume that the table exists. A negative id marks a template not stored
 * yet; salvarModelo uses it to choose between INSERT and UPDATE. Each public function returns
 * false on failure and puts a text for the user or the log in erro, which may be null.
 */
#include "records/ModelosDocumento.h"

#include "app/Relogio.h"
#include "db/EspacoEmDisco.h"
#include "db/Transacao.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace ModelosDocumento {

namespace {

void definirErro(QString* erro, const QString& texto)
{
    if (erro)
        *erro = texto;
}

// Year first and zero-padded, so the stored texts sort in time order.
QString agoraTexto()
{
    return Relogio::agora().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// The names in braces are placeholders that preencher looks up, so they must match the keys of the
// configured fields; one without a field stays in the document as typed.
const QString kAssinatura
    = QStringLiteral("<p align=\"center\"><br><br>______________________________________<br>"
                     "{profissional_nome}<br>{profissional_conselho} {profissional_registro}</p>");

const QString kLocalData = QStringLiteral("<p align=\"right\">{profissional_cidade}, {data_extenso}.</p>");

// The templates a new practice starts with; the professional adapts them.
QList<Modelo> modelosIniciais()
{
    // Shared by the four templates below as their context; the -1 in each makes it a new record
    // for inserir.
    const QString paciente = QStringLiteral("paciente");
    return {
        { -1, QStringLiteral("Declaração de comparecimento"), paciente,
            QStringLiteral("<h2 align=\"center\">Declaração de Comparecimento</h2>"
                           "<p align=\"justify\">Declaro, para os devidos fins, que {paciente_nome} "
                           "compareceu a atendimento neste consultório no dia {data}.</p>")
                + kLocalData + kAssinatura },
        { -1, QStringLiteral("Atestado"), paciente,
            QStringLiteral("<h2 align=\"center\">Atestado</h2>"
                           "<p align=\"justify\">Atesto, para os devidos fins, que {paciente_nome} "
                           "esteve sob meus cuidados profissionais no dia {data}, necessitando "
                           "afastar-se de suas atividades por ___ dia(s).</p>")
                + kLocalData + kAssinatura },
        { -1, QStringLiteral("Recibo"), paciente,
            QStringLiteral("<h2 align=\"center\">Recibo</h2>"
                           "<p align=\"justify\">Recebi de {paciente_nome}, CPF {paciente_cpf}, a "
                           "importância de R$ ________ referente a atendimento(s) prestado(s) por "
                           "{profissional_nome}, CPF {profissional_cpf}.</p>")
                + kLocalData + kAssinatura },
        { -1, QStringLiteral("Laudo"), paciente,
            QStringLiteral("<h2 align=\"center\">Laudo</h2>"
                           "<p><b>Paciente:</b> {paciente_nome}<br>"
                           "<b>Data de nascimento:</b> {paciente_nascimento}</p>"
                           "<p><b>Demanda:</b></p><p>&nbsp;</p>"
                           "<p><b>Procedimentos:</b></p><p>&nbsp;</p>"
                           "<p><b>Conclusão:</b></p><p>&nbsp;</p>")
                + kLocalData + kAssinatura },
    };
}

// Writes the new row's id back into modelo, so the next salvarModelo of the same object updates
// that row instead of adding another. On failure the id stays as it was. modelo must not be null.
bool inserir(Modelo* modelo, QString* erro)
{
    const QString agora = agoraTexto();
    QSqlQuery q;
    q.prepare(QStringLiteral("INSERT INTO documento_modelos (nome, contexto, html, criado_em, atualizado_em) "
                             "VALUES (?, ?, ?, ?, ?)"));
    q.addBindValue(modelo->nome);
    q.addBindValue(modelo->contexto);
    // The html column is NOT NULL, and a null QString would be bound as SQL NULL and make the
    // insert fail.
    q.addBindValue(modelo->html.isNull() ? QStringLiteral("") : modelo->html);
    q.addBindValue(agora);
    // Creation and update times come from one reading of the clock, so they are equal on a new
    // row.
    q.addBindValue(agora);
    if (!q.exec()) {
        definirErro(erro, EspacoEmDisco::textoDoErro(q.lastError()));
        return false;
    }
    modelo->id = q.lastInsertId().toInt();
    return true;
}

} // namespace

// Can be called on every start: the table is created only if absent, and the initial templates are
// inserted only when it holds no rows. Emptying the table therefore brings them back on the next
// call.
bool garantirTabela(QString* erro)
{
    QSqlQuery q;
    // The three steps are chained by short circuit, so a failing CREATE skips the count, and
    // q.lastError() below belongs to the step that failed.
    if (!q.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS documento_modelos ("
                               "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                               "nome VARCHAR NOT NULL, "
                               "contexto VARCHAR(12) NOT NULL DEFAULT '', "
                               "html TEXT NOT NULL DEFAULT '', "
                               "criado_em DATETIME DEFAULT '', "
                               "atualizado_em DATETIME DEFAULT '')"))
        || !q.exec(QStringLiteral("SELECT COUNT(*) FROM documento_modelos")) || !q.next()) {
        definirErro(erro, q.lastError().text());
        return false;
    }
    if (q.value(0).toInt() > 0)
        return true;
    // Ends the SELECT, so that no open read cursor remains on the table when the transaction
    // starts.
    q.finish();

    Transacao transacao;
    if (!transacao.ativa()) {
        definirErro(erro, transacao.erro());
        return false;
    }
    // The loop takes a copy because inserir writes the new id into its argument. The transaction
    // is confirmed only after every insert has succeeded.
    for (Modelo modelo : modelosIniciais()) {
        if (!inserir(&modelo, erro))
            return false;
    }
    return transacao.confirmar(erro);
}

bool listarModelos(const QString& contexto, QList<Modelo>* modelos, QString* erro)
{
    // Cleared before the query, so after a failure the caller holds an empty list, not the
    // templates of the previous context.
    modelos->clear();
    QSqlQuery q;
    q.prepare(QStringLiteral(
        "SELECT id, nome, contexto, html FROM documento_modelos WHERE contexto = ? ORDER BY nome, id"));
    // The match is exact; names that are equal are ordered by id, which keeps the list stable
    // between calls.
    q.addBindValue(contexto);
    if (!q.exec()) {
        definirErro(erro, q.lastError().text());
        return false;
    }
    while (q.next())
        modelos->append(
            { q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString() });
    return true;
}

// Trims the name in the caller's object, even when the save then fails. "  Recibo " is stored as
// "Recibo", and a name of spaces alone is refused before the database is touched.
bool salvarModelo(Modelo* modelo, QString* erro)
{
    modelo->nome = modelo->nome.trimmed();
    if (modelo->nome.isEmpty()) {
        definirErro(erro, QStringLiteral("Dê um nome ao modelo."));
        return false;
    }
    if (modelo->id < 0)
        return inserir(modelo, erro);

    QSqlQuery q;
    // criado_em is left out, so an edit keeps the creation time.
    q.prepare(QStringLiteral(
        "UPDATE documento_modelos SET nome = ?, contexto = ?, html = ?, atualizado_em = ? WHERE id = ?"));
    q.addBindValue(modelo->nome);
    q.addBindValue(modelo->contexto);
    q.addBindValue(modelo->html.isNull() ? QStringLiteral("") : modelo->html);
    q.addBindValue(agoraTexto());
    q.addBindValue(modelo->id);
    if (!q.exec()) {
        definirErro(erro, EspacoEmDisco::textoDoErro(q.lastError()));
        return false;
    }
    // An UPDATE on a row that was deleted in the meantime succeeds with zero rows affected;
    // without this check the user's text would be lost without a message.
    if (q.numRowsAffected() != 1) {
        definirErro(erro, QStringLiteral("O modelo não existe mais."));
        return false;
    }
    return true;
}

// Deleting an id that is no longer there counts as success, because only an SQL error returns
// false.
bool excluirModelo(int id, QString* erro)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("DELETE FROM documento_modelos WHERE id = ?"));
    q.addBindValue(id);
    if (!q.exec()) {
        definirErro(erro, EspacoEmDisco::textoDoErro(q.lastError()));
        return false;
    }
    return true;
}

} // namespace ModelosDocumento
