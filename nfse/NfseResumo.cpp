/*
 * Condenses the charged agenda rows of a month into one row per patient, then joins each row to
 * the notes stored for that month and environment. The month query feeds a map keyed by patient,
 * definirTomador settles who the note is made out to, and lerNotas fills in the note fields once
 * the sums are known. Rows are then sorted by name. A caller checks a finished row with
 * tomadorValido and, on refusal, asks problemaTomador for the reason. The month view and the
 * single-patient list share the same date bounds and the same reading of an absence.
 */
#include "nfse/NfseResumo.h"

#include "app/Relogio.h"
#include "nfse/NfseDps.h"
#include "nfse/NfseTabelas.h"
#include "ui/Cnpj.h"

#include <QCollator>
#include <QLocale>
#include <QMap>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <QtDebug>

#include <algorithm>
#include <cmath>

namespace Nfse {
namespace {

// An appointment's own description, else its service's name, else nothing.
const char* const kDescricao
    = "COALESCE(NULLIF(TRIM(ar.descricao_atendimento), ''), "
      "(SELECT ma.descricao FROM meus_atendimentos ma WHERE ma.id = ar.id_atendimento), '')";

// Zero-padded and year first, so comparing two such texts, as BETWEEN does in the queries here,
// also compares the dates.
const QString kFormatoData = QStringLiteral("yyyy-MM-dd");

// The month's first and last day as the agenda stores dates; `valido` is
// false for a month that does not exist, whose empty bounds would otherwise
// select the rows without a date.
struct Mes {
    bool valido = false;
    QString primeiro;
    QString ultimo;
};

Mes limitesDoMes(int ano, int mes)
{
    // The last day is the first of the next month minus one day, which handles month lengths and
    // leap years: 2024-02-01 becomes 2024-03-01 and then 2024-02-29. Month 13 gives an invalid
    // date, empty texts and valido false.
    const QDate primeiro(ano, mes, 1);
    return { primeiro.isValid(), primeiro.toString(kFormatoData),
        primeiro.addMonths(1).addDays(-1).toString(kFormatoData) };
}

QString digitos(const QString& texto)
{
    return QString::fromStdString(NfseCore::soDigitos(texto.toStdString()));
}

// Half a cent goes away from zero.
double emCentavos(double valor)
{
    // copysign gives the half the sign of the value, so truncation rounds both signs alike: 10.126
    // becomes 1012.6, then 1013.1, then 10.13, and -10.126 becomes -10.13.
    const double centavos = valor * 100;
    return std::trunc(centavos + std::copysign(0.5, centavos)) / 100;
}

// The holder: a company when `nf_tipo` is exactly "pj"; otherwise the payer
// typed in the register when both name and CPF are there, else the patient.
void definirTomador(ResumoMes& r, const QSqlQuery& q)
{
    // The indexes here are column positions in the SELECT of resumoDoMes: 2 is the patient's CPF,
    // 6 nf_nome, 7 nf_cpf, 9 nf_tipo and 10 nf_cnpj. Reordering that query means changing them
    // too.
    const QString nomeTomador = q.value(6).toString().simplified();
    // A company never falls back to the patient: missing data stays empty in the row, where
    // tomadorValido refuses it and problemaTomador names what is lacking.
    if (q.value(9).toString() == QLatin1String("pj")) {
        r.pessoaJuridica = true;
        r.documento = QString::fromLatin1(Cnpj::normalizar(q.value(10).toString().toUtf8()));
        r.tomador = nomeTomador;
        return;
    }
    r.pessoaJuridica = false;
    const QString cpfPagador = digitos(q.value(7).toString());
    // Name and CPF are taken as a pair. A payer with a name but no CPF digits is passed over
    // entirely, so the row cannot combine one person's name with another's document.
    if (!cpfPagador.isEmpty() && !nomeTomador.isEmpty()) {
        r.documento = cpfPagador;
        r.tomador = nomeTomador;
    } else {
        r.documento = digitos(q.value(2).toString());
        r.tomador = r.nome;
    }
}

// Both statements run through here must have their three placeholders in the order patient,
// competência, environment. If execution fails, the returned query yields no row and the caller's
// fields keep their defaults.
QSqlQuery notasDoMes(const char* sql, const ResumoMes& r, const QString& competencia, const QString& ambiente)
{
    QSqlQuery q;
    q.prepare(QString::fromLatin1(sql));
    q.addBindValue(r.idPaciente);
    q.addBindValue(competencia);
    q.addBindValue(ambiente);
    q.exec();
    return q;
}

void lerNotas(ResumoMes& r, const QString& competencia, const QString& ambiente)
{
    // The highest id is the latest note, whatever its situation, so a cancelled or refused note
    // can be the one shown while the totals below still count earlier issued ones.
    QSqlQuery ultima
        = notasDoMes("SELECT id, situacao, chave_acesso, mensagens, n_dps, valor FROM nfse_notas "
                     "WHERE id_paciente = ? AND competencia = ? AND ambiente = ? "
                     "ORDER BY id DESC LIMIT 1",
            r, competencia, ambiente);
    if (ultima.next()) {
        r.idNota = ultima.value(0).toInt();
        r.situacaoNota = ultima.value(1).toString();
        r.chaveNota = ultima.value(2).toString();
        r.mensagensNota = ultima.value(3).toString();
        r.nDpsNota = ultima.value(4).toString();
        r.valorNota = ultima.value(5).toDouble();
    }
    // A comparison counts as 1 or 0, so SUM counts the matching rows. Issued notes of 100 and 150
    // plus a cancelled one of 100 give 2, 250 and 1. With no notes the sums are NULL, which toInt
    // reads as 0.
    QSqlQuery contas = notasDoMes("SELECT SUM(situacao = 'emitida'), "
                                  "COALESCE(SUM(CASE WHEN situacao = 'emitida' THEN valor END), 0), "
                                  "SUM(situacao = 'cancelada') FROM nfse_notas "
                                  "WHERE id_paciente = ? AND competencia = ? AND ambiente = ?",
        r, competencia, ambiente);
    if (contas.next()) {
        r.emitidas = contas.value(0).toInt();
        r.valorEmitido = contas.value(1).toDouble();
        r.canceladas = contas.value(2).toInt();
    }
}

} // namespace

QList<ResumoMes> resumoDoMes(int ano, int mes, const QString& ambiente)
{
    garantirTabelas();
    const Mes limites = limitesDoMes(ano, mes);
    if (!limites.valido)
        return {};
    QSqlQuery q;
    // A statement that does not prepare is reported with its own reason.
    const bool preparada = q.prepare(
        QStringLiteral("SELECT ar.id_paciente, mp.nome, mp.cpf, ar.data, ar.compareceu, ar.valor_cobrado, "
                       "mp.nf_nome, mp.nf_cpf, %1, mp.nf_tipo, mp.nf_cnpj "
                       "FROM agenda_realizada ar JOIN meus_pacientes mp ON mp.id = ar.id_paciente "
                       "WHERE ar.cobrar = 1 AND ar.data BETWEEN ? AND ? AND COALESCE(mp.emitir_nf, 1) = 1 "
                       "ORDER BY ar.data, ar.horario")
            .arg(QLatin1String(kDescricao)));
    q.addBindValue(limites.primeiro);
    q.addBindValue(limites.ultimo);
    if (!preparada || !q.exec()) {
        qWarning().noquote() << "[Nfse] sessões do mês:" << q.lastError().text();
        return {};
    }

    // The first row of a patient creates the entry and later ones add to it. A session of 150 on
    // the 3rd and a charged absence of 150 on the 10th give the days "03" and "10F", a count of 2
    // and a value of 300.
    QMap<int, ResumoMes> porPaciente;
    while (q.next()) {
        ResumoMes& r = porPaciente[q.value(0).toInt()];
        r.idPaciente = q.value(0).toInt();
        r.nome = q.value(1).toString().simplified();
        // Needs r.nome already set, because the patient's own name is the fallback for the holder.
        definirTomador(r, q);
        const QString textoData = q.value(3).toString();
        const QDate data = QDate::fromString(textoData, kFormatoData);
        // A stored date that does not parse is shown as its raw text, so the session still appears
        // and is counted.
        QString dia = data.isValid() ? data.toString(QStringLiteral("dd")) : textoData;
        // Anything but 1 is an absence, a NULL included, since toInt reads it as 0.
        if (q.value(4).toInt() != 1)
            dia += QLatin1Char('F');
        r.dias.append(dia);
        // Added even when empty, to keep this list aligned with the days by index.
        r.descricoes.append(q.value(8).toString().simplified());
        ++r.quantidade;
        r.valor += q.value(5).toDouble();
    }

    const QString competencia = textoCompetencia(ano, mes);
    QList<ResumoMes> resultado;
    for (ResumoMes& r : porPaciente) {
        // Tested on the raw sum with a small tolerance, so the residue of adding doubles does not
        // keep a patient whose charges cancel out. Patients dropped here cost no note queries.
        if (r.valor <= 0.004)
            continue;
        r.valor = emCentavos(r.valor);
        lerNotas(r, competencia, ambiente);
        resultado.append(r);
    }

    // Plain string comparison goes by code point and would put "Álvaro" after "Zélia"; the
    // collator follows the language's alphabet instead.
    QCollator colador(QLocale(QLocale::Portuguese, QLocale::Brazil));
    colador.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(resultado.begin(), resultado.end(),
        [&colador](const ResumoMes& a, const ResumoMes& b) { return colador.compare(a.nome, b.nome) < 0; });
    return resultado;
}

QList<SessaoCobrada> sessoesCobradas(int idPaciente, int ano, int mes)
{
    const Mes limites = limitesDoMes(ano, mes);
    QList<SessaoCobrada> sessoes;
    if (!limites.valido)
        return sessoes;
    // Does not join the patient register, which is why the invoice preference plays no part here.
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT ar.data, ar.horario, ar.compareceu, ar.valor_cobrado, %1 "
                             "FROM agenda_realizada ar WHERE ar.id_paciente = ? AND ar.cobrar = 1 "
                             "AND ar.data BETWEEN ? AND ? ORDER BY ar.data, ar.horario")
                  .arg(QLatin1String(kDescricao)));
    q.addBindValue(idPaciente);
    q.addBindValue(limites.primeiro);
    q.addBindValue(limites.ultimo);
    if (!q.exec())
        return sessoes;
    while (q.next()) {
        SessaoCobrada s;
        s.data = QDate::fromString(q.value(0).toString(), kFormatoData);
        s.horario = q.value(1).toString();
        s.falta = q.value(2).toInt() != 1;
        s.valor = q.value(3).toDouble();
        s.descricao = q.value(4).toString().simplified();
        sessoes.append(s);
    }
    return sessoes;
}

QString textoCompetencia(int ano, int mes)
{
    // The padding makes March 2025 "2025-03", so text order is also time order, which the sorting
    // of notes by competência relies on.
    return QStringLiteral("%1-%2").arg(ano, 4, 10, QLatin1Char('0')).arg(mes, 2, 10, QLatin1Char('0'));
}

QString chaveSessao(const QDate& data, const QString& horario)
{
    // The time goes in exactly as stored, so a key matches only if both sides use the same stored
    // text. An example is "2025-03-07|14:00".
    return data.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('|') + horario;
}

bool tomadorValido(const ResumoMes& linha)
{
    if (linha.pessoaJuridica)
        return !linha.tomador.trimmed().isEmpty() && Cnpj::valido(linha.documento.toUtf8());
    return NfseCore::cpfValido(linha.documento.toStdString());
}

QString problemaTomador(const ResumoMes& linha)
{
    // Looks only for the likely cause and does not validate again, so it makes sense only after a
    // refusal. For a company, a name that is present leaves the CNPJ as the culprit; with both at
    // fault, the missing name is reported.
    if (!linha.pessoaJuridica)
        return QStringLiteral("O paciente está sem CPF válido no cadastro (Meus Pacientes).");
    if (!linha.tomador.trimmed().isEmpty())
        return QStringLiteral(
            "O CNPJ da empresa (quem paga) está inválido ou vazio no cadastro (Meus Pacientes > Contato).");
    return QStringLiteral(
        "A nota é em nome de empresa, mas falta a razão social no cadastro (Meus Pacientes > Contato).");
}

QList<QDate> mesesAteAtual(int ano, int mes)
{
    const QDate hoje = Relogio::hoje();
    const QDate limite(hoje.year(), hoje.month(), 1);
    QList<QDate> meses;
    // Every date is a first of the month, so comparing dates compares months. From November 2025,
    // with today in January 2026, the result is three dates. An invalid start ends the loop before
    // its first pass.
    for (QDate d(ano, mes, 1); d.isValid() && d <= limite; d = d.addMonths(1))
        meses.append(d);
    return meses;
}

bool doMesAtual(const QString& dataHora)
{
    const QDate d = QDate::fromString(dataHora.left(10), QStringLiteral("yyyy-MM-dd"));
    const QDate hoje = Relogio::hoje();
    return d.isValid() && d.year() == hoje.year() && d.month() == hoje.month();
}

} // namespace Nfse
