/*
 * Builds the offered font list from the font database, turning "Family [Foundry]" names into plain
 * family names.
 */
#include "core/ui/fontlist.h"

#include <QFontDatabase>

#include <algorithm>

namespace parlowen {

QString fontFamilyName(const QString& listed) {
    const QString name = listed.trimmed();
    // The font database writes "Family [Foundry]" when more than one foundry has the family.
    if (name.endsWith(QLatin1Char(']'))) {
        // The last " [" is used, so "A [b] [c]" gives "A [b]"; a name ending in "]" without " ["
        // is kept whole.
        const qsizetype open = name.lastIndexOf(QLatin1String(" ["));
        if (open > 0)
            return name.left(open).trimmed();
    }
    return name;
}

QStringList installedFontFamilies() {
    QStringList families;
    const QStringList listed = QFontDatabase::families();
    families.reserve(listed.size());
    for (const QString& family : listed)
        families << fontFamilyName(family);
    // Sorting without regard to case puts names that differ only in case side by side, so
    // std::unique keeps the first of each run, and "C059" listed twice becomes one entry.
    std::sort(families.begin(), families.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    families.erase(
        std::unique(families.begin(), families.end(),
                    [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }),
        families.end());
    return families;
}

} // namespace parlowen
