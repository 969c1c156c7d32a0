/*
 * Turns the month summary and each patient's notes into flat rows for the invoice list, and words
 * a row's situation and document for display. lerMes copies a patient's summary entry once per
 * finished note and, while something is left to issue, once more as an open row.
 * textoSituacaoLinha then reads the note fields set on those copies. No state is kept between
 * calls.
 */
#include "nfse_ui/NotasFiscaisDados.h"

#include "app/Relogio.h"
#include "nfse/NfseNotas.h"

#include <QHash>

namespace NotasFiscaisDados {
namespace {

// Text without a line break comes back whole, and empty text stays empty.
QString primeiraLinha(const QString& texto)
{
    return texto.section(QLatin1Char('\n'), 0, 0);
}

} // namespace

Mes lerMes(int ano, int mes, const QString& ambiente)
{
    Mes r;
    const QString competencia = Nfse::textoCompetencia(ano, mes);
    const QList<Nfse::ResumoMes> resumo = Nfse::resumoDoMes(ano, mes, ambiente);
    // Counts summary entries, not rows: a patient with two notes and an open row adds three rows
    // but counts once.
    r.pacientes = resumo.size();
    for (const Nfse::ResumoMes& m : resumo) {
        // The day label of every appointment still charged, by its key.
        QHash<QString, QString> rotulos;
        // The key joins these sessions to the ones a note stores. A session on the 5th is labelled
        // "05", or "05F" when it is a charged absence.
        for (const Nfse::SessaoCobrada& s : Nfse::sessoesCobradas(m.idPaciente, ano, mes))
            rotulos.insert(Nfse::chaveSessao(s.data, s.horario),
                s.data.toString(QStringLiteral("dd")) + (s.falta ? QStringLiteral("F") : QString()));
        for (const Nfse::Nota& n : Nfse::notasDoPaciente(m.idPaciente)) {
            // The notes were fetched by patient alone, so month and environment are filtered here.
            // Pending and rejected notes get no row of their own; they show through the open row
            // below.
            if (n.competencia != competencia || n.ambiente != ambiente
                || (n.situacao != QLatin1String("emitida") && n.situacao != QLatin1String("cancelada")
                    && n.situacao != QLatin1String("substituida")))
                continue;
            // Only the note's fields are replaced. `valor` keeps the total of the month's sessions
            // beside the note's own `valorNota`.
            Nfse::ResumoMes linha = m;
            linha.idNota = n.id;
            linha.situacaoNota = n.situacao;
            linha.chaveNota = n.chaveAcesso;
            linha.nDpsNota = n.nDps;
            linha.mensagensNota = n.mensagens;
            linha.valorNota = n.valor;
            linha.emitidas = 0;
            linha.canceladas = 0;
            linha.comNota = true;
            // A note without stored sessions keeps the summary's days.
            if (!n.sessoes.isEmpty()) {
                // Appointments no longer charged in the month drop out.
                linha.dias.clear();
                for (const QString& chave : n.sessoes)
                    if (rotulos.contains(chave))
                        linha.dias << rotulos.value(chave);
            }
            r.linhas << linha;
        }
        if (m.emitidas > 0)
            r.comNotaEmitida.insert(m.idPaciente);
        // With one note issued and the latest situation "rejeitada", the patient gets an open row
        // too; with "emitida" there is none.
        if (m.emitidas == 0 || m.situacaoNota == QLatin1String("pendente")
            || m.situacaoNota == QLatin1String("rejeitada")) {
            Nfse::ResumoMes aberta = m;
            aberta.emitidas = 0;
            aberta.canceladas = 0;
            // The cancelled note has its own row above, so the open one starts blank. Pending and
            // rejected texts stay, to tell why nothing was issued.
            if (aberta.situacaoNota == QLatin1String("cancelada")) {
                aberta.situacaoNota.clear();
                aberta.chaveNota.clear();
                aberta.mensagensNota.clear();
                aberta.nDpsNota.clear();
            }
            r.linhas << aberta;
        }
    }
    return r;
}

QDate mesInicial(int ano, int mes)
{
    if (mes >= 1 && mes <= 12 && ano > 0)
        return QDate(ano, mes, 1);
    const QDate hoje = Relogio::hoje();
    const QDate inicio(hoje.year(), hoje.month(), 1);
    // On 10 January 2026 this gives 1 December 2025; on the 11th, 1 January 2026.
    return hoje.day() <= 10 ? inicio.addMonths(-1) : inicio;
}

} // namespace NotasFiscaisDados

QString textoSituacaoLinha(const Nfse::ResumoMes& linha, bool tomadorValido)
{
    const QString& s = linha.situacaoNota;
    if (s == QLatin1String("emitida"))
        return QStringLiteral("✅ Emitida (DPS nº %1)").arg(linha.nDpsNota);
    if (s == QLatin1String("pendente"))
        return QStringLiteral("⏳ Sem resposta da Sefin — tente de novo");
    if (s == QLatin1String("cancelada"))
        return QStringLiteral("🚫 Cancelada (DPS nº %1)").arg(linha.nDpsNota);
    // Both values go into one arg call, so a "%1" inside the message is not taken for a
    // placeholder.
    if (s == QLatin1String("substituida"))
        return QStringLiteral("🔁 DPS nº %1 — %2").arg(linha.nDpsNota, NotasFiscaisDados::primeiraLinha(linha.mensagensNota));
    if (s == QLatin1String("rejeitada"))
        return QStringLiteral("❌ ") + NotasFiscaisDados::primeiraLinha(linha.mensagensNota);
    if (tomadorValido)
        return QStringLiteral("Não emitida");
    return linha.pessoaJuridica ? QStringLiteral("⚠ Empresa sem razão social/CNPJ válido no cadastro")
                                : QStringLiteral("⚠ Sem CPF válido no cadastro");
}

QString formatarDocumento(const QString& d)
{
    // Only the length picks the format: 11222333000144 becomes 11.222.333/0001-44.
    if (d.size() == 14)
        return d.left(2) + QLatin1Char('.') + d.mid(2, 3) + QLatin1Char('.') + d.mid(5, 3) + QLatin1Char('/')
            + d.mid(8, 4) + QLatin1Char('-') + d.mid(12, 2);
    if (d.size() == 11)
        return d.left(3) + QLatin1Char('.') + d.mid(3, 3) + QLatin1Char('.') + d.mid(6, 3) + QLatin1Char('-')
            + d.mid(9, 2);
    return d.isEmpty() ? QStringLiteral("—") : d;
}
