/*
 * Checks for a running display by trying, without waiting, to take the lock file beside the
 * settings file, and releases it at once when the attempt succeeds.
 */
#include "core/displaylock.h"

#include "core/settings.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>

namespace parlowen {

QString displayLockFile(const Settings& settings) {
    return QFileInfo(settings.fileName()).absoluteDir().filePath(QStringLiteral("parlowen-display.lock"));
}

bool displayRunsOnStation(const Settings& settings) {
    QLockFile probe(displayLockFile(settings));
    if (probe.tryLock(0)) {
        probe.unlock();
        return false;
    }
    // Only a lock held elsewhere counts; any other error means no display.
    return probe.error() == QLockFile::LockFailedError;
}

} // namespace parlowen
