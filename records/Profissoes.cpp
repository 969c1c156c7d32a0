/*
 * Holds a fixed list of professions and finds the one chosen in meu_cadastro. atual reads the
 * stored key and resolves it through porChave, and conselhoAtual builds on atual. The first
 * catalogue entry is the fallback throughout, so the order of the list matters. The database is
 * read again at each call, so a changed registration takes effect at once.
 */
#include "records/Profissoes.h"

#include <QSqlQuery>
#include <QVariant>

namespace Profissoes {

namespace {

// Latin-1 is enough for chave, conselho and exemploRegistro, whose literals are plain ASCII; texts
// that may carry accents come in as QString. The psicologia flag selects the whole group of
// defaults below, not just one field.
Profissao entrada(const char* chave, const QString& nome, const char* conselho, const char* exemploRegistro,
    const QString& descricaoServico, bool psicologia)
{
    Profissao p;
    p.chave = QString::fromLatin1(chave);
    p.nome = nome;
    p.conselho = QString::fromLatin1(conselho);
    p.exemploRegistro = QString::fromLatin1(exemploRegistro);
    p.descricaoServico = descricaoServico;
    if (psicologia) {
        p.anamneses = { { QStringLiteral("adulto"), QStringLiteral("Anamnese Adulto") },
            { QStringLiteral("infantil"), QStringLiteral("Anamnese Infantil") } };
        // ocupacao and codigoServico are set only in this branch; for the other professions they
        // stay empty.
        p.ocupacao = QStringLiteral("255");
        p.unidadeSingular = QStringLiteral("sessão");
        p.unidadePlural = QStringLiteral("sessões");
        p.codigoServico = QStringLiteral("041601");
    } else {
        // No occupation or service code is assumed for these professions:
        // the receipt and invoice screens then ask the professional for theirs.
        p.anamneses = { { QStringLiteral("adulto"), QStringLiteral("Anamnese") } };
        p.unidadeSingular = QStringLiteral("atendimento");
        p.unidadePlural = QStringLiteral("atendimentos");
    }
    return p;
}

} // namespace

const QList<Profissao>& todas()
{
    // Built once on first use and never changed, so references to its entries stay valid until the
    // program ends.
    static const QList<Profissao> catalogo = {
        entrada("psicologia", QStringLiteral("Psicologia"), "CRP", "07/31529",
            QStringLiteral("Atendimento psicológico"), true),
        entrada("fisioterapia", QStringLiteral("Fisioterapia"), "CREFITO", "123456-F",
            QStringLiteral("Atendimento de fisioterapia"), false),
        entrada("terapia_ocupacional", QStringLiteral("Terapia Ocupacional"), "CREFITO", "12345-TO",
            QStringLiteral("Atendimento de terapia ocupacional"), false),
        entrada("nutricao", QStringLiteral("Nutrição"), "CRN", "12345",
            QStringLiteral("Consulta de nutrição"), false),
        entrada("fonoaudiologia", QStringLiteral("Fonoaudiologia"), "CRFa", "12345",
            QStringLiteral("Atendimento de fonoaudiologia"), false),
        entrada("outra", QStringLiteral("Outra"), "", "", QStringLiteral("Atendimento"), false),
    };
    return catalogo;
}

// The comparison is case-sensitive. "nutricao" finds its entry, while "Nutricao" matches nothing
// and gives the first one.
const Profissao& porChave(const QString& chave)
{
    const QList<Profissao>& catalogo = todas();
    for (const Profissao& p : catalogo) {
        if (p.chave == chave)
            return p;
    }
    return catalogo.first();
}

const Profissao& atual()
{
    QSqlQuery q;
    if (q.exec(QStringLiteral("SELECT profissao FROM meu_cadastro ORDER BY id LIMIT 1")) && q.next())
        return porChave(q.value(0).toString());
    // Reached when the query fails or the table has no row.
    return todas().first();
}

QString conselhoAtual()
{
    const QString doCatalogo = atual().conselho;
    // Only "outra" has an empty council in the catalogue, so for the other professions a council
    // typed in the registration is ignored.
    if (!doCatalogo.isEmpty())
        return doCatalogo;
    QSqlQuery q;
    if (q.exec(QStringLiteral("SELECT conselho FROM meu_cadastro ORDER BY id LIMIT 1")) && q.next()) {
        const QString digitado = q.value(0).toString().trimmed();
        if (!digitado.isEmpty())
            return digitado;
    }
    return QStringLiteral("registro");
}

} // namespace Profissoes
