#pragma once

#include <QString>
#include <QStringList>

namespace parlowen::installation {

// Where an installed Parlowen keeps its shared, read-only assets (logo, button picture, fonts configuration,
// clock faces, the news bullet, voice clips, demo media): /usr/share/parlowen for the Debian package.
QString sharedAssetsDir();

// True when the program runs from the installed binary folder (/usr/bin), not from a build folder.
bool runsInstalled(const QString& executableDir);

// The program folder of an installed station that names none (--home, $PARLOWEN_HOME): the user's own
// writable folder $XDG_DATA_HOME/parlowen (~/.local/share/parlowen), created when missing.
QString defaultStationFolder();

// Gives a station's program folder every shared asset it lacks as a link into the shared folder, folder by
// folder, so the hall's own files (path.txt, a logo of its own, recorded clips) are never touched and an
// upgrade of the package reaches every station. Links into the shared folder whose target is gone (an asset
// an upgrade removed) are taken away. Returns the problems met (a folder that cannot be written).
QStringList linkSharedAssets(const QString& stationFolder, const QString& sharedDir = sharedAssetsDir());

// For an installed program: links the shared assets into the station's folder (nothing for a build folder).
void prepareStationFolder(const QString& stationFolder, const QString& executableDir);

} // namespace parlowen::installation
