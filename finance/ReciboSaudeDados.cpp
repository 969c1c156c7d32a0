/*
 * Turns a patient's payments into the semicolon-separated lines of the receipt file and remembers
 * which were exported. `carregarPagamentos` gathers the payments with payer and description,
 * `linhaDoRecibo` checks one and formats it, `conteudoDoArquivo` joins the lines into bytes, and
 * `registrarExportados` marks the payments, which the next load shows in `exportadoEm`. The
 * functions that use the two tables kept here first call `garantirTabelas`, so no setup call is
 * needed.
 */
#include "finance/ReciboSaudeDados.h"

#include "db/EspacoEmDisco.h"
#include "db/Transacao.h"
#include "finance/Pagamentos.h"
#include "records/Profissoes.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

namespace ReciboSaudeDados {
namespace {

const QString kIso = QStringLiteral("yyyy-MM-dd");

// What a payment paid for: the services of the appointments it was applied
// to, then the unit word and the days, such as "Psicoterapia - sessões de
// 03/04, 10/04 e 17/04/2025"; the profession's own service text when the
// appointments name none.
QString descricaoDoPagamento(int idPagamento)
{
    QStringList servicos;
    QStringList datas;
    int ano = 0;
    QSqlQuery q;
    q.setForwardOnly(true);
    // The appointment's own description wins; a blank one counts as none and gives way to the
    // registered service, then to an empty text that the loop skips.
    q.prepare(QStringLiteral(
        "SELECT ar.data, COALESCE(NULLIF(TRIM(ar.descricao_atendimento), ''), "
        "(SELECT ma.descricao FROM meus_atendimentos ma WHERE ma.id = ar.id_atendimento), '') "
        "FROM mp_pagamento_consulta pc JOIN agenda_realizada ar ON ar.id = pc.id_agenda_realizada "
        "WHERE pc.id_pagamento = ? ORDER BY ar.data, ar.horario"));
    q.addBindValue(idPagamento);
    if (q.exec()) {
        while (q.next()) {
            const QString servico = q.value(1).toString().simplified();
            if (!servico.isEmpty() && !servicos.contains(servico))
                servicos << servico;
            const QDate dia = QDate::fromString(q.value(0).toString(), kIso);
            if (dia.isValid()) {
                datas << dia.toString(QStringLiteral("dd/MM"));
                // Rows come in date order, so the year kept is that of the last valid day:
                // 30/12/2024 and 06/01/2025 read "30/12 e 06/01/2025".
                ano = dia.year();
            }
        }
    }

    const Profissoes::Profissao& profissao = Profissoes::atual();
    const QString base
        = servicos.isEmpty() ? profissao.descricaoServico : servicos.join(QStringLiteral(" e "));
    // Two appointments on one day, or two applications on one appointment, name that day once and
    // count as one for the unit word.
    datas.removeDuplicates();
    if (datas.isEmpty())
        return base;
    // Taking the last day out leaves only the earlier ones in `datas`. For a single day it is now
    // empty, which drops the " e " and picks the singular unit below.
    QString dias = datas.takeLast();
    if (!datas.isEmpty())
        dias = datas.join(QStringLiteral(", ")) + QStringLiteral(" e ") + dias;
    const QString unidade = datas.isEmpty() ? profissao.unidadeSingular : profissao.unidadePlural;
    return QStringLiteral("%1 - %2 de %3/%4").arg(base, unidade, dias, QString::number(ano));
}

// "1234,50": two decimals, a comma, no grouping.
QString valorDoRecibo(qint64 centavos)
{
    // The remainder is padded to two digits: 123405 cents gives 1234 and "05". The amount must not
    // be negative, which `linhaDoRecibo` ensures by refusing less than one cent.
    return QStringLiteral("%1,%2").arg(centavos / 100).arg(centavos % 100, 2, 10, QLatin1Char('0'));
}

} // namespace

// Harmless to repeat, since existing tables are kept. The CHECK holds the settings to one row, and
// the primary key gives each payment one export record.
void garantirTabelas()
{
    QSqlQuery q;
    q.exec(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS recibo_saude_cfg ( id INTEGER PRIMARY KEY CHECK (id = 1), ocupacao TEXT "
        "DEFAULT '')"));
    q.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS recibo_saude_exportados ( id_pagamento INTEGER PRIMARY "
                          "KEY, exportado_em DATETIME DEFAULT '', arquivo TEXT DEFAULT '')"));
}

QString ocupacao()
{
    garantirTabelas();
    QSqlQuery q;
    QString codigo;
    if (q.exec(QStringLiteral("SELECT ocupacao FROM recibo_saude_cfg WHERE id = 1")) && q.next())
        codigo = q.value(0).toString().trimmed();
    // No row, a blank code and a failed read all lead to the profession's own code.
    return codigo.isEmpty() ? Profissoes::atual().ocupacao : codigo;
}

bool salvarOcupacao(const QString& texto, QString* erro)
{
    garantirTabelas();
    QSqlQuery q;
    // The row always has id 1, so the first save inserts it and later ones overwrite it.
    q.prepare(QStringLiteral("INSERT INTO recibo_saude_cfg (id, ocupacao) VALUES (1, ?) "
                             "ON CONFLICT(id) DO UPDATE SET ocupacao = excluded.ocupacao"));
    q.addBindValue(texto.trimmed());
    if (q.exec())
        return true;
    if (erro)
        *erro = EspacoEmDisco::textoDoErro(q.lastError());
    return false;
}

QList<PagamentoRecibo> carregarPagamentos(const QDate& de, const QDate& ate, int idPaciente)
{
    garantirTabelas();
    QList<PagamentoRecibo> lista;
    QSqlQuery q;
    q.setForwardOnly(true);
    // The LEFT JOIN keeps payments that were never exported, with an empty export date. `%1` holds
    // the patient condition or nothing, and the third value bound below must follow the same test,
    // or the placeholders and values would not match.
    q.prepare(QStringLiteral(
        "SELECT p.id, p.id_paciente, p.data, p.valor_pago, mp.nome, mp.cpf, mp.nf_nome, mp.nf_cpf, "
        "COALESCE(e.exportado_em, ''), mp.nf_tipo FROM mp_pagamentos p "
        "JOIN meus_pacientes mp ON mp.id = p.id_paciente "
        "LEFT JOIN recibo_saude_exportados e ON e.id_pagamento = p.id "
        "WHERE p.estornado = 0 AND COALESCE(p.origem, '') != 'pix_teste' AND p.valor_pago > 0 "
        "AND p.data BETWEEN ? AND ? %1ORDER BY p.data, mp.nome")
                  .arg(idPaciente > 0 ? QStringLiteral("AND p.id_paciente = ? ") : QString()));
    // Dates are compared as text, which works because year, month and day come in that order. Both
    // ends are included, and `de` must not be after `ate` or no row matches.
    q.addBindValue(de.toString(kIso));
    q.addBindValue(ate.toString(kIso));
    if (idPaciente > 0)
        q.addBindValue(idPaciente);
    if (!q.exec())
        return lista;

    // Read all rows first: each description runs a query of its own.
    while (q.next()) {
        PagamentoRecibo p;
        p.id = q.value(0).toInt();
        p.idPaciente = q.value(1).toInt();
        p.data = QDate::fromString(q.value(2).toString(), kIso);
        p.valor = q.value(3).toDouble();
        p.nome = q.value(4).toString().simplified();
        p.cpfPaciente = soDigitos(q.value(5).toString());
        p.exportadoEm = q.value(8).toString();
        const QString nomeNota = q.value(6).toString().simplified();
        const QString cpfNota = soDigitos(q.value(7).toString());
        if (q.value(9).toString() == QLatin1String("pj")) {
            // `cpfPagador` stays empty here. `linhaDoRecibo` tests this flag before that CPF, so
            // the refusal names the company and not a missing number.
            p.pagoPorEmpresa = true;
            p.nomePagador = nomeNota;
        } else if (!nomeNota.isEmpty() && cpfNota.size() == 11) {
            // The invoice data replaces the patient as payer only when it has both a name and 11
            // digits; half-filled data falls through to the patient's own.
            p.cpfPagador = cpfNota;
            p.nomePagador = nomeNota;
        } else {
            p.cpfPagador = p.cpfPaciente;
            p.nomePagador = p.nome;
        }
        lista << p;
    }
    for (PagamentoRecibo& p : lista)
        p.descricao = descricaoDoPagamento(p.id);
    return lista;
}

QString linhaDoRecibo(const PagamentoRecibo& pagamento, const QString& cpfProfissional,
    const QString& registroConselho, QString* motivo)
{
    const QString cpfDoProfissional = soDigitos(cpfProfissional);
    const QString codigo = ocupacao();
    // Rounded as the ledger does, so the receipt agrees with it to the cent: 0.0045 becomes 0.45,
    // then 0.95 with the half added, and is cut to 0. An infinite amount also gives 0, and both
    // are refused below.
    const qint64 centavos = Pagamentos::centavos(pagamento.valor);
    QString recusa;
    // The first test that fails gives the reason, so a payment with several problems reports one
    // at a time.
    if (!pagamento.data.isValid())
        recusa = QStringLiteral("data do pagamento inválida");
    // An amount that rounds to no cent (or is not a number at all) would be a
    // receipt of R$ 0,00.
    else if (pagamento.valor <= 0.004 || centavos < 1)
        recusa = QStringLiteral("valor zerado");
    else if (pagamento.pagoPorEmpresa)
        recusa = QStringLiteral("pago por empresa (o Recibo Saúde só aceita pessoa física)");
    else if (pagamento.cpfPagador.size() != 11)
        recusa = QStringLiteral("sem o CPF de quem pagou");
    else if (pagamento.cpfPaciente.size() != 11)
        recusa = QStringLiteral("sem o CPF do paciente");
    else if (cpfDoProfissional.size() != 11)
        recusa = QStringLiteral("sem o CPF do profissional (Meu Cadastro)");
    else if (codigo.isEmpty())
        recusa = QStringLiteral(
            "falta o código da sua ocupação (no alto da janela; confirme com a sua contabilidade)");
    if (!recusa.isEmpty()) {
        if (motivo)
            *motivo = recusa;
        return QString();
    }

    // A field is known only by its position. The empty strings must stay, as each keeps its
    // separator: 16 fields give 15 semicolons.
    const QStringList campos = {
        pagamento.data.toString(QStringLiteral("dd/MM/yyyy")),
        QStringLiteral("R01.001.001"),
        codigo,
        valorDoRecibo(centavos),
        QString(),
        limparTexto(pagamento.descricao, 255),
        QStringLiteral("PF"),
        pagamento.cpfPagador,
        pagamento.cpfPaciente,
        QString(),
        QString(),
        QString(),
        QString(),
        QStringLiteral("S"),
        cpfDoProfissional,
        limparTexto(registroConselho, 15),
    };
    return campos.join(QLatin1Char(';'));
}

QString soDigitos(const QString& texto)
{
    QString r;
    // Whole code points, because a digit outside the basic plane takes two UTF-16 units and
    // neither half alone is a digit.
    const QList<uint> pontos = texto.toUcs4();
    for (const uint u : pontos) {
        // A digit of another script is still the digit typed; written as
        // itself it would not survive the file's Latin-1.
        if (QChar::isDigit(char32_t(u)))
            r += QLatin1Char(char('0' + QChar::digitValue(char32_t(u))));
    }
    return r;
}

QString limparTexto(const QString& texto, int limite)
{
    // Decomposing splits an accented letter into its base and a mark, and the loop drops the mark:
    // "sessões" becomes "sessoes". Other characters beyond ASCII, such as a long dash, are left
    // out.
    const QString decomposto = texto.normalized(QString::NormalizationForm_D);
    QString r;
    r.reserve(decomposto.size());
    for (const QChar c : decomposto) {
        if (c.category() == QChar::Mark_NonSpacing)
            continue;
        // A semicolon in the text would start a new field and a line break a new record, so they
        // become spaces: "a;b" gives "a b".
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r')
            || c == QLatin1Char(';'))
            r += QLatin1Char(' ');
        else if (c.unicode() <= 127)
            r += c;
    }
    // Runs of spaces are collapsed before the cut, so they do not use up the limit.
    return r.simplified().left(limite);
}

// Takes the row with the smallest id; without one, both texts come back empty. The CPF is returned
// as stored, punctuation included, so its users pass it through `soDigitos`.
void dadosDoProfissional(QString* cpf, QString* registro)
{
    QSqlQuery q;
    const bool achou
        = q.exec(QStringLiteral("SELECT cpf, crp FROM meu_cadastro ORDER BY id LIMIT 1")) && q.next();
    *cpf = achou ? q.value(0).toString() : QString();
    *registro = achou ? q.value(1).toString().simplified() : QString();
}

QString nomeDoArquivo(const QDate& de, const QDate& ate, int idPaciente)
{
    // The earlier date is put first whichever way the period was given, as in
    // "receita-saude_2025-04-01_a_2025-04-30.csv".
    QString nome = QStringLiteral("receita-saude_%1_a_%2")
                       .arg(qMin(de, ate).toString(kIso), qMax(de, ate).toString(kIso));
    if (idPaciente > 0)
        nome += QStringLiteral("_paciente-") + QString::number(idPaciente);
    return nome + QStringLiteral(".csv");
}

QByteArray conteudoDoArquivo(const QStringList& linhas)
{
    QByteArray bytes;
    // Each line gets its own CRLF, the last one too, and no header line is written.
    for (const QString& linha : linhas)
        bytes += linha.toLatin1() + QByteArrayLiteral("\r\n");
    return bytes;
}

bool registrarExportados(const QList<int>& ids, const QString& arquivo, const QString& quando, QString* erro)
{
    // Runs before the transaction opens, so a rollback of the marks does not take the tables with
    // it.
    garantirTabelas();
    Transacao t;
    if (!t.ativa()) {
        if (erro)
            *erro = t.erro();
        return false;
    }
    QSqlQuery q;
    // Exporting a payment again replaces its row with the new date and file, where a plain INSERT
    // would fail on the key.
    q.prepare(QStringLiteral("INSERT OR REPLACE INTO recibo_saude_exportados (id_pagamento, exportado_em, "
                             "arquivo) VALUES (?, ?, ?)"));
    for (const int id : ids) {
        // After each `exec` positional binding starts over, so one prepared statement serves every
        // id. The three values must follow the column order.
        q.addBindValue(id);
        q.addBindValue(quando);
        q.addBindValue(arquivo);
        if (!q.exec()) {
            if (erro)
                *erro = EspacoEmDisco::textoDoErro(q.lastError());
            // Leaves without confirming, so the ids already written in this loop are not kept
            // either.
            return false;
        }
    }
    return t.confirmar(erro);
}

} // namespace ReciboSaudeDados
