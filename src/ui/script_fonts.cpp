#include "ui/script_fonts.h"

#include <QFont>

namespace mosswick {

QStringList scriptFallbackFamilies()
{
    // Noto Sans Arabic matches the Latin face's open, even stroke better than
    // the older Persian faces; the CJK family has Regular and Bold only, and
    // Qt emboldens it for the heavier weights.
    return {QStringLiteral("Noto Sans Arabic"), QStringLiteral("Noto Sans CJK SC")};
}

void addScriptFallbacks(const QStringList &families)
{
    const QStringList fallbacks = scriptFallbackFamilies();
    for (const QString &family : families)
        QFont::insertSubstitutions(family, fallbacks);
}

} // namespace mosswick
