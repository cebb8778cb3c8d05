#include "shell/stationstart.h"

#include "core/lookups.h"
#include "core/station.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace parlowen::stationstart {

bool startAnnouncer(const QString& programFolder, const QString& settingsDir) {
    // parlowen-voice in the program folder, else beside the program; it works for the same folder and store.
    const QString name = QStringLiteral("parlowen-voice");
    for (const QString& dir : {programFolder, QCoreApplication::applicationDirPath()}) {
        const QFileInfo file(QDir(dir).filePath(name));
        if (!file.isFile() || !file.isExecutable())
            continue;
        QStringList arguments{QStringLiteral("--home"), programFolder};
        if (!settingsDir.isEmpty())
            arguments << QStringLiteral("--settings") << settingsDir;
        // It ends with this program, however this one ends; started on its own it runs until it is closed.
        arguments << QStringLiteral("--parent") << QString::number(QCoreApplication::applicationPid());
        return QProcess::startDetached(file.absoluteFilePath(), arguments, programFolder);
    }
    return false;
}

void loadRunValues(Station& station) {
    StationValues& v = station.values();
    if (const Database* db = station.db()) {
        auto theme = getThemeId(*db, station.settings().get(keys::ThemeAtStart));
        if (theme)
            v.currentThemeId = *theme;
    }
    v.scrollSpeed = station.settings().number(keys::ScrollSpeed);
}

} // namespace parlowen::stationstart
