/*
 * Fills the template of a service description with one patient's month and reduces texts to what
 * the national service accepts. descricaoServico replaces the placeholders with wording built by
 * the small helpers, queries the professional's data only on demand, and passes the result through
 * limparTexto. limparTexto also serves other callers, with their own limits, and works in a fixed
 * order: swap typographic characters, tidy white space, replace what is beyond Latin-1, then cut.
 */
#include "nfse/NfseDescricao.h"

#include "nfse/NfseDps.h"
#include "ui/FmtDigitos.h"

#include <QLocale>
#include <QMap>
#include <QSqlQuery>
#include <QVariant>

#include <utility>

namespace Nfse {
namespace {

const QString kAtendimentoPadrao = QStringLiteral("Atendimento psicológico");

// "a", "a e b", "a, b e c".
QString juntar(const QStringList& itens)
{
    // value(0) gives an empty text for an empty list, so no item and one item share this path.
    if (itens.size() <= 1)
        return itens.value(0);
    return QStringList(itens.mid(0, itens.size() - 1)).join(QStringLiteral(", ")) + QStringLiteral(" e ")
        + itens.last();
}

QString textoQuantidade(int n)
{
    return n == 1 ? QStringLiteral("1 sessão") : QStringLiteral("%1 sessões").arg(n);
}

QString textoDias(const QStringList& dias)
{
    QString t = juntar(dias);
    // The separators hold no capital F, so a match can only come from one of the day entries.
    if (!t.isEmpty() && t.contains(QLatin1Char('F')))
        t += QStringLiteral(" (F = falta cobrada)");
    return t;
}

QString textoAtendimentos(const QStringList& descricoes)
{
    // The map sorts by text, so this list keeps the order in which the descriptions first appear.
    QStringList ordem;
    QMap<QString, int> contagem;
    for (const QString& d : descricoes) {
        QString texto = d.trimmed();
        if (texto.isEmpty())
            texto = kAtendimentoPadrao;
        // Must be asked before the count goes up, since operator[] inserts the missing key.
        if (!contagem.contains(texto))
            ordem.append(texto);
        ++contagem[texto];
    }
    if (ordem.isEmpty())
        return kAtendimentoPadrao;
    // A single kind of service carries no count. With two kinds, "Avaliação", "" and "Avaliação"
    // give "Avaliação (2 sessões) e Atendimento psicológico (1 sessão)".
    if (ordem.size() == 1)
        return ordem.first();
    QStringList partes;
    for (const QString& texto : std::as_const(ordem))
        partes.append(QStringLiteral("%1 (%2)").arg(texto, textoQuantidade(contagem.value(texto))));
    return juntar(partes);
}

QString cpfFormatado(const QString& cpf)
{
    const QString d = QString::fromStdString(NfseCore::soDigitos(cpf.toStdString()));
    // Punctuation is put only on exactly 11 digits; anything else is shown as typed, trimmed.
    if (d.size() != 11)
        return Fmt::semMascaraVazia(cpf.trimmed()); // "..-" of a CPF left blank says nothing
    return d.left(3) + QLatin1Char('.') + d.mid(3, 3) + QLatin1Char('.') + d.mid(6, 3) + QLatin1Char('-')
        + d.mid(9);
}

void preencherProfissional(QString& texto)
{
    QString nome;
    QString cpf;
    QString registro;
    QSqlQuery q;
    if (q.exec(QStringLiteral("SELECT nome, cpf, crp FROM meu_cadastro WHERE id = 1 LIMIT 1")) && q.next()) {
        nome = q.value(0).toString().simplified();
        cpf = cpfFormatado(q.value(1).toString());
        registro = q.value(2).toString().simplified();
    }
    // Runs even when the query fails or finds no row, so a placeholder never stays visible in the
    // description.
    texto.replace(QStringLiteral("{profissional}"), nome);
    texto.replace(QStringLiteral("{cpf_profissional}"), cpf);
    texto.replace(QStringLiteral("{crp}"), registro);
}

// How many UTF-16 units of `texto` fit in `maximo` units of `medida`. After
// the clean-up every unit is a Latin-1 character: one UTF-8 byte below 128,
// two above.
int unidadesQueCabem(const QString& texto, int maximo, Medida medida)
{
    if (medida == Medida::Caracteres)
        return qMin(int(texto.size()), maximo);
    int bytes = 0;
    int n = 0;
    for (const QChar c : texto) {
        // "ação" with a maximum of 4 bytes: "a" makes 1, "ç" makes 3, "ã" would make 5, so 2 units
        // fit and no letter is split.
        bytes += c.unicode() < 0x80 ? 1 : 2;
        if (bytes > maximo)
            break;
        ++n;
    }
    return n;
}

} // namespace

QString descricaoServico(const QString& modelo, const ResumoMes& linha, int ano, int mes)
{
    const QString mesAno = QLocale(QLocale::Portuguese, QLocale::Brazil)
                               .standaloneMonthName(mes, QLocale::LongFormat)
                               .toLower()
        + QLatin1Char('/') + QString::number(ano);
    QString texto = modelo;
    texto.replace(QStringLiteral("{atendimentos}"), textoAtendimentos(linha.descricoes));
    texto.replace(QStringLiteral("{mes_ano}"), mesAno);
    texto.replace(QStringLiteral("{quantidade}"), textoQuantidade(linha.quantidade));
    texto.replace(QStringLiteral("{dias}"), textoDias(linha.dias));
    texto.replace(QStringLiteral("{paciente}"), linha.nome);
    if (texto.contains(QStringLiteral("{profissional}"))
        || texto.contains(QStringLiteral("{cpf_profissional}")) || texto.contains(QStringLiteral("{crp}")))
        preencherProfissional(texto);
    return limparTexto(texto, true, 2000, Medida::BytesUtf8);
}

QString limparTexto(const QString& texto, bool manterLinhas, int maximo, Medida medida)
{
    static const std::pair<QChar, QString> trocas[] = {
        { QChar(0x2013), QStringLiteral("-") },
        { QChar(0x2014), QStringLiteral("-") },
        { QChar(0x2018), QStringLiteral("'") },
        { QChar(0x2019), QStringLiteral("'") },
        { QChar(0x201C), QStringLiteral("\"") },
        { QChar(0x201D), QStringLiteral("\"") },
        { QChar(0x2026), QStringLiteral("...") },
        { QChar(0x2022), QStringLiteral("-") },
        { QChar(0x00A0), QStringLiteral(" ") },
    };
    QString t = texto;
    for (const auto& [de, para] : trocas)
        t.replace(de, para);
    // The pair goes first; otherwise the lone carriage return rule would turn each CR LF into two
    // line feeds.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));

    if (manterLinhas) {
        QStringList linhas = t.split(QLatin1Char('\n'));
        for (QString& linha : linhas)
            linha = linha.simplified();
        // Trimming the joined text drops blank lines at both ends, while those between paragraphs
        // stay.
        t = linhas.join(QLatin1Char('\n')).trimmed();
    } else {
        t = t.simplified();
    }

    // Comes after the swaps, or a typographic dash would turn into "?", and before the cut,
    // because unidadesQueCabem counts at most two bytes per unit.
    for (QChar& c : t) {
        if (c.unicode() >= 256)
            c = QLatin1Char('?');
    }
    // A negative maximum counts as zero and gives an empty text.
    t.truncate(unidadesQueCabem(t, qMax(0, maximo), medida));
    // The cut can fall right after a space, so the ends are trimmed once more.
    return t.trimmed();
}

} // namespace Nfse
