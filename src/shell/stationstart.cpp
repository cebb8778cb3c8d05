#include "shell/stationstart.h"

#include "core/lookups.h"
#include "core/station.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace parlowen::stationstart {

bool startAnnouncer(const QString& programFolder) {
    const QDir folder(programFolder);
    for (const QString& name : {QStringLiteral("voice"), QStringLiteral("voice.exe")}) {
        const QFileInfo file(folder.filePath(name));
        if (!file.isFile() || !file.isExecutable())
            continue;
        return QProcess::startDetached(file.absoluteFilePath(), {}, programFolder);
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
