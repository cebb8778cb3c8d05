/*
 * Finds the shared asset folder and the binary folder fixed at build time, and completes an
 * installed station's folder by linking in each shared file it lacks. A build without these
 * folders gets an empty asset path and never counts as installed, so prepareStationFolder then
 * does nothing.
 */
#include "core/installation.h"

#include "core/logging.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace parlowen::installation {

QString sharedAssetsDir() {
#ifdef PARLOWEN_SHARE_DIR
    return QStringLiteral(PARLOWEN_SHARE_DIR);
#else
    return {};
#endif
}

bool runsInstalled(const QString& executableDir) {
#ifdef PARLOWEN_BIN_DIR
    return QFileInfo(executableDir).canonicalFilePath() == QFileInfo(QStringLiteral(PARLOWEN_BIN_DIR)).canonicalFilePath();
#else
    Q_UNUSED(executableDir)
    return false;
#endif
}

QString defaultStationFolder() {
    const QString dir =
        QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)).filePath(QStringLiteral("parlowen"));
    QDir().mkpath(dir);
    return dir;
}

QStringList linkSharedAssets(const QString& stationFolder, const QString& sharedDir) {
    QStringList problems;
    const QDir shared(sharedDir);
    if (sharedDir.isEmpty() || !shared.exists())
        return problems;
    const QDir station(stationFolder);
    // A station folder that is the shared folder itself would otherwise get links to its own
    // files.
    if (QFileInfo(stationFolder).canonicalFilePath() == shared.canonicalPath())
        return problems;

    // Links of an older installation whose asset is gone.
    QDirIterator existing(stationFolder, QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot | QDir::Hidden,
                          QDirIterator::Subdirectories);
    while (existing.hasNext()) {
        const QFileInfo entry(existing.next());
        // exists() follows the link, so it is false only once the shared target is gone; links to
        // other places are left alone.
        if (entry.isSymLink() && entry.symLinkTarget().startsWith(shared.absolutePath() + QLatin1Char('/')) &&
            !entry.exists())
            QFile::remove(entry.absoluteFilePath());
    }

    QDirIterator assets(sharedDir, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (assets.hasNext()) {
        const QString source = assets.next();
        const QString relative = shared.relativeFilePath(source);
        const QString target = station.filePath(relative);
        const QFileInfo targetInfo(target);
        // isSymLink also catches dangling links, which exists() reports as missing.
        if (targetInfo.exists() || targetInfo.isSymLink())
            continue; // the station's own file, or a link made before
        const QString folder = targetInfo.absolutePath();
        // Each file's folder is created first. A failure is logged and collected, and the
        // remaining assets are still tried.
        if (!QDir().mkpath(folder) || !QFile::link(source, target)) {
            const QString problem = QStringLiteral("Cannot link %1 into %2").arg(relative, stationFolder);
            qCWarning(lcShell) << problem;
            problems << problem;
        }
    }
    return problems;
}

void prepareStationFolder(const QString& stationFolder, const QString& executableDir) {
    if (runsInstalled(executableDir)) {
        QDir().mkpath(stationFolder);
        // The returned problems are not used here; they reach only the log.
        linkSharedAssets(stationFolder);
    }
}

} // namespace parlowen::installation
