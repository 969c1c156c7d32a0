#include "db/OrdemSemAcento.h"

namespace DbLocal {

QString ordemSemAcento(const QString& expr)
{
    // Accented letters and the plain small letter they fold to.
    struct Grupo {
        const char* acentuadas;
        const char* simples;
    };
    // SQLite's LOWER only folds A to Z, so a name's first letter gets every
    // accented form, capitals too.
    static const Grupo primeiras[] = {
        { "áàâãÁÀÂÃ", "a" },
        { "éèêÉÈÊ", "e" },
        { "íÍ", "i" },
        { "óòôõÓÒÔÕ", "o" },
        { "úüÚÜ", "u" },
        { "çÇ", "c" },
    };
    // After the first letter only the small accented letters of everyday
    // Portuguese are folded.
    static const Grupo restantes[] = {
        { "áâã", "a" },
        { "éê", "e" },
        { "í", "i" },
        { "óôõ", "o" },
        { "ú", "u" },
        { "ç", "c" },
    };

    const QString aparado = QStringLiteral("TRIM(COALESCE(%1, ''))").arg(expr);

    QString primeira = QStringLiteral("CASE SUBSTR(%1, 1, 1)").arg(aparado);
    for (const auto& grupo : primeiras)
        for (const QChar letra : QString::fromUtf8(grupo.acentuadas))
            primeira += QStringLiteral(" WHEN '%1' THEN '%2'").arg(letra).arg(QLatin1String(grupo.simples));
    primeira += QStringLiteral(" ELSE LOWER(SUBSTR(%1, 1, 1)) END").arg(aparado);

    QString resto = QStringLiteral("LOWER(SUBSTR(%1, 2))").arg(aparado);
    for (const auto& grupo : restantes)
        for (const QChar letra : QString::fromUtf8(grupo.acentuadas))
            resto = QStringLiteral("REPLACE(%1, '%2', '%3')").arg(resto, letra, QLatin1String(grupo.simples));

    return QStringLiteral("%1, %2, %3").arg(primeira, resto, expr);
}

} // namespace DbLocal
