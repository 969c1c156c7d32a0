#include "db/OrdemSemAcento.h"

namespace DbLocal {

QString ordemSemAcento(const QString& expr)
{
    // Accented capitals and small letters that may start a name. SQLite's
    // LOWER only folds A to Z, so the first letter gets the whole table.
    static const struct {
        const char* acentuada;
        const char* simples;
    } primeiras[] = {
        {"á", "a"}, {"à", "a"}, {"â", "a"}, {"ã", "a"}, {"Á", "a"}, {"À", "a"}, {"Â", "a"}, {"Ã", "a"},
        {"é", "e"}, {"è", "e"}, {"ê", "e"}, {"É", "e"}, {"È", "e"}, {"Ê", "e"},
        {"í", "i"}, {"Í", "i"},
        {"ó", "o"}, {"ò", "o"}, {"ô", "o"}, {"õ", "o"}, {"Ó", "o"}, {"Ò", "o"}, {"Ô", "o"}, {"Õ", "o"},
        {"ú", "u"}, {"ü", "u"}, {"Ú", "u"}, {"Ü", "u"},
        {"ç", "c"}, {"Ç", "c"},
    };
    // After the first letter only the small accented letters of everyday
    // Portuguese are folded.
    static const struct {
        const char* acentuada;
        const char* simples;
    } restantes[] = {
        {"á", "a"}, {"â", "a"}, {"ã", "a"}, {"é", "e"}, {"ê", "e"}, {"í", "i"},
        {"ó", "o"}, {"ô", "o"}, {"õ", "o"}, {"ú", "u"}, {"ç", "c"},
    };

    const QString aparado = QStringLiteral("TRIM(COALESCE(%1, ''))").arg(expr);

    QString primeira = QStringLiteral("CASE SUBSTR(%1, 1, 1)").arg(aparado);
    for (const auto& l : primeiras)
        primeira += QStringLiteral(" WHEN '%1' THEN '%2'")
                        .arg(QString::fromUtf8(l.acentuada), QString::fromUtf8(l.simples));
    primeira += QStringLiteral(" ELSE LOWER(SUBSTR(%1, 1, 1)) END").arg(aparado);

    QString resto = QStringLiteral("LOWER(SUBSTR(%1, 2))").arg(aparado);
    for (const auto& l : restantes)
        resto = QStringLiteral("REPLACE(%1, '%2', '%3')")
                    .arg(resto, QString::fromUtf8(l.acentuada), QString::fromUtf8(l.simples));

    return QStringLiteral("%1, %2, %3").arg(primeira, resto, expr);
}

} // namespace DbLocal
