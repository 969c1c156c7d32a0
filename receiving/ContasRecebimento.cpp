/*
 * Reads the rows of `contas_recebimento`, picks the account a charge is paid into, and merges the
 * server's account list into those rows. Lookups turn each query row into a `Conta` through one
 * reader, and a patient's account falls back from the chosen one to the default. A refresh runs
 * from `atualizarDoServidor`, which refills a cache shared by the whole process and hands each
 * usable account to `aplicarContaDoServidor`, which updates a matching row or inserts one. Status
 * texts are built from those cached JSON objects, so `contasDoServidor` has nothing to offer until
 * a refresh has succeeded.
 */
#include "receiving/ContasRecebimento.h"

#include "app/Relogio.h"
#include "receiving/Pix.h"
#include "receiving/RecebimentosApi.h"
#include "receiving/RecebimentosLocal.h"
#include "server/ApiHttp.h"

#include <QComboBox>
#include <QJsonArray>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

namespace ContasRecebimento {
namespace {

// The query must already stand on a row. Columns are found by name, so the `SELECT *` callers
// don't depend on column order; a NULL text reads as empty and a NULL number as 0.
Conta lerConta(const QSqlQuery& q)
{
    const QSqlRecord r = q.record();
    Conta c;
    c.id = r.value(QStringLiteral("id")).toInt();
    c.nome = r.value(QStringLiteral("nome")).toString();
    c.tipo = r.value(QStringLiteral("tipo")).toString();
    c.banco = r.value(QStringLiteral("banco")).toString();
    c.pix_tipo_chave = r.value(QStringLiteral("pix_tipo_chave")).toString();
    // Trimmed here so that a key made only of blanks counts as no key in the `isEmpty` tests
    // further down.
    c.pix_chave = r.value(QStringLiteral("pix_chave")).toString().trimmed();
    c.recebedor = r.value(QStringLiteral("recebedor")).toString();
    c.cidade = r.value(QStringLiteral("cidade")).toString();
    c.conta_id = r.value(QStringLiteral("conta_id")).toString();
    c.padrao = r.value(QStringLiteral("padrao")).toInt() == 1;
    c.ativo = r.value(QStringLiteral("ativo")).toInt() == 1;
    return c;
}

QString textoDoItem(const Conta& c)
{
    return nomeComSituacao(c) + QStringLiteral("  ·  ") + rotuloDoTipo(c.tipo);
}

// The map is created on first use and lives until the program ends; nothing here writes it to the
// database.
QMap<QString, QJsonObject>& cache()
{
    static QMap<QString, QJsonObject> c;
    return c;
}

// A server key "beginning…end" (or "beginning...end") matches a local key by
// its two ends, letter case ignored; any other server key only exactly.
bool mesmaChave(const QString& local, const QString& doServidor)
{
    QStringList partes = doServidor.split(QChar(0x2026));
    if (partes.size() != 2)
        partes = doServidor.split(QStringLiteral("..."));
    // Both ends must have text, because every string starts and ends with an empty one, and a bare
    // "…" would then match any local key. With "abc…xyz", a local "ABC123xyz" matches; a text with
    // two ellipses yields three parts and falls to the exact comparison.
    if (partes.size() == 2 && !partes.at(0).isEmpty() && !partes.at(1).isEmpty())
        return local.startsWith(partes.at(0), Qt::CaseInsensitive)
            && local.endsWith(partes.at(1), Qt::CaseInsensitive);
    return local == doServidor;
}

// A name this program made ("Minha chave PIX", "Sicoob PJ", "Banco simulado PF 2").
bool nomeAutomatico(const QString& nome)
{
    static const QRegularExpression feito(QStringLiteral("^\\S.* P[JF]( \\d+)?$"));
    return nome == QLatin1String("Minha chave PIX") || feito.match(nome).hasMatch();
}

QString cidadeDoCadastro()
{
    QSqlQuery q;
    return q.exec(QStringLiteral("SELECT cidade FROM meu_cadastro WHERE id = 1 LIMIT 1")) && q.next()
        ? q.value(0).toString().trimmed()
        : QString();
}

// Writes server data over one local row. A name the user chose is kept and only an automatic one
// follows the server's; an empty bank code or holder leaves the local value standing. With
// `reativar` false the row keeps its active state.
void atualizarLinha(const Conta& linha, const QString& id, bool reativar, const QString& apelido,
    const QString& tipo, const QString& codigoBanco, const QString& titular)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("UPDATE contas_recebimento SET conta_id = ?, ativo = CASE WHEN ? THEN 1 ELSE "
                             "ativo END, nome = ?, tipo = ?, banco = ?, recebedor = ? WHERE id = ?"));
    q.addBindValue(id);
    q.addBindValue(reativar ? 1 : 0);
    // The row's own id is left out of the uniqueness test; otherwise a row already called "Sicoob
    // PJ" would find its own name taken and become "Sicoob PJ 2" on a refresh.
    q.addBindValue(RecebimentosLocal::semNulo(nomeAutomatico(linha.nome) ? nomeUnico(apelido, linha.id) : linha.nome));
    q.addBindValue(tipo);
    q.addBindValue(RecebimentosLocal::semNulo(codigoBanco.isEmpty() ? linha.banco : nomeDoBanco(codigoBanco)));
    q.addBindValue(RecebimentosLocal::semNulo(titular.isEmpty() ? linha.recebedor : titular));
    q.addBindValue(linha.id);
    q.exec(); // one account that cannot be written does not stop the others
}

// Tries three outcomes in order: the row already linked to `id`, then an unlinked row with the
// same Pix key, then a new row. The link goes first so that later changes to the key on either
// side cannot move the account to another row.
void aplicarContaDoServidor(const QString& id, const QJsonObject& o)
{
    const QString codigoBanco = o.value(QLatin1String("banco")).toString();
    // A formatted company number (CNPJ) contains a slash, as in 00.000.000/0000-00, while a
    // personal one (CPF) does not, so the document settles the type when the flag is absent or
    // false.
    const bool daEmpresa = o.value(QLatin1String("da_empresa")).toBool()
        || o.value(QLatin1String("documento")).toString().contains(QLatin1Char('/'));
    const QString tipo = daEmpresa ? QStringLiteral("empresa") : QStringLiteral("pessoal");
    const QString titular = o.value(QLatin1String("titular")).toString().trimmed();
    QString apelido = o.value(QLatin1String("apelido")).toString().trimmed();
    if (apelido.isEmpty())
        apelido = nomeDoBanco(codigoBanco) + (daEmpresa ? QStringLiteral(" PJ") : QStringLiteral(" PF"));

    // Inactive rows are searched too, and `reativar` is false: an account the user switched off
    // stays off, yet is still recognised instead of being inserted again. The list is a complete
    // copy, so updating the table inside the loop is harmless.
    for (const Conta& c : listar(false)) {
        if (c.conta_id == id) {
            atualizarLinha(c, id, false, apelido, tipo, codigoBanco, titular);
            return;
        }
    }
    const QString chave = RecebimentosLocal::idComoTexto(o.value(QLatin1String("chave_pix")));
    if (!chave.isEmpty()) {
        for (const Conta& c : listar(false)) {
            // The cash box and rows linked to another server account are never taken over. A match
            // here does reactivate the row, unlike the match by `conta_id` above.
            if (c.tipo != QLatin1String("caixa") && c.conta_id.isEmpty() && !c.pix_chave.isEmpty()
                && mesmaChave(c.pix_chave, chave)) {
                atualizarLinha(c, id, true, apelido, tipo, codigoBanco, titular);
                return;
            }
        }
    }
    QSqlQuery q;
    // The subquery marks the new row as default only when no active default exists, so the first
    // account to arrive becomes the default and later ones leave the current choice alone.
    q.prepare(QStringLiteral("INSERT INTO contas_recebimento (nome, tipo, banco, recebedor, cidade, conta_id, "
                             "padrao, ativo) VALUES (?, ?, ?, ?, ?, ?, (SELECT CASE WHEN COUNT(*) = 0 THEN 1 "
                             "ELSE 0 END FROM contas_recebimento WHERE padrao = 1 AND ativo = 1), 1)"));
    // The order of this list must follow the first six columns of the INSERT; `padrao` and `ativo`
    // come from the SQL itself.
    for (const QVariant& v :
        QVariantList { nomeUnico(apelido, 0), tipo, nomeDoBanco(codigoBanco),
            RecebimentosLocal::semNulo(titular), RecebimentosLocal::semNulo(cidadeDoCadastro()), id })
        q.addBindValue(v);
    q.exec();
}

} // namespace

Conta contaPorId(int id)
{
    if (id <= 0)
        return Conta();
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT * FROM contas_recebimento WHERE id = ? LIMIT 1"));
    q.addBindValue(id);
    if (!q.exec() || !q.next())
        return Conta();
    return lerConta(q);
}

Conta contaPadrao()
{
    QSqlQuery q;
    if (!q.exec(QStringLiteral("SELECT * FROM contas_recebimento WHERE padrao = 1 AND ativo = 1 LIMIT 1"))
        || !q.next())
        return Conta();
    return lerConta(q);
}

Conta contaDoPaciente(int idPaciente)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT id_conta_recebimento FROM meus_pacientes WHERE id = ? LIMIT 1"));
    q.addBindValue(idPaciente);
    // A missing patient, a NULL column or a failed query all give 0, which `contaPorId` answers
    // with an empty record, so the default account is used.
    const int id = q.exec() && q.next() ? q.value(0).toInt() : 0;
    const Conta escolhida = contaPorId(id);
    return escolhida.id > 0 && escolhida.ativo ? escolhida : contaPadrao();
}

QList<Conta> listar(bool soAtivas)
{
    QList<Conta> r;
    QSqlQuery q;
    if (!q.exec(soAtivas
                ? QStringLiteral(
                    "SELECT * FROM contas_recebimento WHERE ativo = 1 ORDER BY padrao DESC, nome")
                : QStringLiteral("SELECT * FROM contas_recebimento ORDER BY ativo DESC, padrao DESC, nome")))
        return r;
    while (q.next())
        r << lerConta(q);
    return r;
}

QString rotuloDoTipo(const QString& tipo)
{
    if (tipo == QLatin1String("pessoal"))
        return QStringLiteral("Pessoal");
    if (tipo == QLatin1String("empresa"))
        return QStringLiteral("Empresarial");
    if (tipo == QLatin1String("caixa"))
        return QStringLiteral("Consultório (Caixa)");
    return tipo;
}

QString nomeComSituacao(const Conta& conta)
{
    if (conta.id <= 0)
        return QString();
    return conta.ativo ? conta.nome : conta.nome + QStringLiteral(" (desativada)");
}

void preencherCombo(QComboBox* combo, int idSelecionada)
{
    combo->clear();
    const Conta padrao = contaPadrao();
    combo->addItem(padrao.id > 0 ? QStringLiteral("Padrão do consultório (%1)").arg(padrao.nome)
                                 : QStringLiteral("Padrão do consultório (nenhuma conta marcada)"),
        0);
    bool listada = false;
    const QList<Conta> ativas = listar(true);
    for (const Conta& c : ativas) {
        combo->addItem(textoDoItem(c), c.id);
        listada = listada || c.id == idSelecionada;
    }
    // Without this extra item, a patient tied to a deactivated account would be shown with the
    // practice's default, and saving the form could replace the choice unnoticed.
    if (idSelecionada >= 1 && !listada) {
        const Conta inativa = contaPorId(idSelecionada);
        if (inativa.id > 0)
            combo->addItem(textoDoItem(inativa), inativa.id);
    }
    // Negative ids are raised to 0, the data of the default item. An id whose row no longer exists
    // is not found, and the first item is selected.
    const int i = combo->findData(qMax(idSelecionada, 0));
    combo->setCurrentIndex(i >= 0 ? i : 0);
}

QString codigoPix(const Conta& conta, int idPaciente, qint64 valorCentavos)
{
    if (conta.tipo == QLatin1String("caixa") || conta.pix_chave.isEmpty() || valorCentavos <= 0)
        return QString();
    QString nome = conta.recebedor.trimmed();
    QString cidade = conta.cidade.trimmed();
    // The registration is read only when something is missing, and each field is filled
    // separately, so a receiver set on the account is kept even if its city is borrowed. If the
    // registration can't be read, the missing field stays empty.
    if (nome.isEmpty() || cidade.isEmpty()) {
        QString nomeCadastro, cidadeCadastro;
        nomeECidadeDoCadastro(nomeCadastro, cidadeCadastro);
        if (nome.isEmpty())
            nome = nomeCadastro;
        if (cidade.isEmpty())
            cidade = cidadeCadastro;
    }
    // The date is read once so that year and month agree even at the turn of the year. The
    // identifier is built from patient, year and month, not from the amount: two charges for one
    // patient in the same month pass the same values to `txid`.
    const QDate hoje = Relogio::hoje();
    return Pix::montarCopiaECola(conta.pix_chave, nome, cidade, valorCentavos,
        Pix::txid(qMax(idPaciente, 0), hoje.year(), hoje.month()));
}

void atualizarDoServidor(
    QNetworkAccessManager* nam, std::function<void(bool ok, const QString& mensagem)> callback)
{
    // In this case the callback runs before the function returns, so a caller must be ready for it
    // by then.
    if (!nam || tokenApi().isEmpty()) {
        if (callback)
            callback(false,
                QStringLiteral(
                    "As contas com baixa automática ficam no servidor do Orvela da Dolvek, e este "
                    "computador ainda não tem a conta dele lá. Salve o Meu Cadastro com a internet "
                    "ligada e volte aqui."));
        return;
    }
    RecebimentosApi::listarContas(
        nam, RecebimentosLocal::ambienteAtual(), [callback](const RecebimentosApi::Resultado& r) {
            if (!r.ok) {
                if (callback)
                    callback(false, r.mensagem);
                return;
            }
            // Cleared only after the reply proved good, so a failed refresh leaves the earlier
            // list available. Clearing also drops accounts the server no longer lists.
            cache().clear();
            const QJsonArray contas = r.dados.value(QLatin1String("contas")).toArray();
            for (const QJsonValue& v : contas) {
                const QJsonObject o = v.toObject();
                const QString id = RecebimentosLocal::idComoTexto(o.value(QLatin1String("conta_id")));
                // An empty `conta_id` marks an unlinked local row, so an account without id would
                // match the first such row and overwrite it.
                if (id.isEmpty())
                    continue;
                cache().insert(id, o);
                // A deactivated account stays visible in the cache but must not touch the table,
                // where it could otherwise create a new row or reactivate one by its key.
                if (o.value(QLatin1String("status")).toString() == QLatin1String("desativada"))
                    continue;
                aplicarContaDoServidor(id, o);
            }
            if (callback)
                callback(true, QString());
        });
}

const QMap<QString, QJsonObject>& contasDoServidor()
{
    return cache();
}

QString textoDaSituacao(const QJsonObject& o)
{
    const QString status = o.value(QLatin1String("status")).toString();
    if (status == QLatin1String("ativa")) {
        // A missing or non-numeric day count becomes 999 and so gives no expiry notice. The notice
        // starts at 30 days; 31 still reads plain "✔ ativa".
        const int dias = o.value(QLatin1String("dias_para_vencer")).toInt(999);
        return dias < 31 ? QStringLiteral("✔ ativa (certificado vence em %1 dias)").arg(dias)
                         : QStringLiteral("✔ ativa");
    }
    if (status == QLatin1String("aguardando_equipe"))
        return QStringLiteral("⏳ em análise pela equipe do Orvela");
    if (status == QLatin1String("pendente_confirmacao"))
        return QStringLiteral("✉ falta digitar o código do e-mail");
    if (status == QLatin1String("com_erro")) {
        const QString erro = o.value(QLatin1String("ultimo_erro")).toString();
        return erro.isEmpty() ? QStringLiteral("❌ com erro") : QStringLiteral("❌ com erro: ") + erro;
    }
    if (status == QLatin1String("encerrando"))
        return QStringLiteral("encerrando (cobranças antigas ainda acompanhadas)");
    if (status == QLatin1String("sem_credencial"))
        return QStringLiteral("sem certificado");
    return status;
}

// The refresh stores this result, not the code, in the `banco` column, and builds default account
// names from it: an empty code on a personal account gives "Banco PF".
QString nomeDoBanco(const QString& codigo)
{
    if (codigo == QLatin1String("sicoob"))
        return QStringLiteral("Sicoob");
    if (codigo == QLatin1String("simulado"))
        return QStringLiteral("Banco simulado");
    if (codigo.isEmpty())
        return QStringLiteral("Banco");
    return codigo.left(1).toUpper() + codigo.mid(1);
}

int pacientesNaConta(int id)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM meus_pacientes WHERE id_conta_recebimento = ?"));
    q.addBindValue(id);
    return q.exec() && q.next() ? q.value(0).toInt() : 0;
}

// Counts up from 2 until a name is free: with "Sicoob PJ" and "Sicoob PJ 2" taken, the result is
// "Sicoob PJ 3". The name is not reserved, so it should be written straight away.
QString nomeUnico(const QString& base, int idExcluido)
{
    QString candidato = base;
    for (int n = 2;; ++n) {
        QSqlQuery q;
        q.prepare(QStringLiteral("SELECT COUNT(*) FROM contas_recebimento WHERE nome = ? AND id <> ?"));
        q.addBindValue(candidato);
        q.addBindValue(idExcluido);
        // A failed query also ends the loop, returning a name that was not checked; otherwise an
        // unreadable table would keep it running forever.
        if (!q.exec() || !q.next() || q.value(0).toInt() == 0)
            return candidato;
        candidato = base + QLatin1Char(' ') + QString::number(n);
    }
}

void nomeECidadeDoCadastro(QString& nome, QString& cidade)
{
    QSqlQuery q;
    if (!q.exec(QStringLiteral("SELECT nome, cidade FROM meu_cadastro WHERE id = 1 LIMIT 1")) || !q.next())
        return;
    nome = q.value(0).toString().trimmed();
    cidade = q.value(1).toString().trimmed();
}

} // namespace ContasRecebimento
