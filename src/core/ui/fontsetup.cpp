/*
 * Sets FONTCONFIG_FILE to the program folder's fonts/fonts.conf, but only when no value is set
 * already and the file exists.
 */
#include "core/ui/fontsetup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace parlowen {

void useShippedFontConfig(const QString& programFolder) {
    if (!qEnvironmentVariableIsEmpty("FONTCONFIG_FILE"))
        return;
    const QString conf = QDir(programFolder).filePath(QStringLiteral("fonts/fonts.conf"));
    if (QFileInfo::exists(conf))
        qputenv("FONTCONFIG_FILE", QFile::encodeName(conf));
}

} // namespace parlowen
