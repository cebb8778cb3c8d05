/*
 * Resolves the clock folder and the clock files under a program folder, and passes the hand angles
 * through to ClockHands so that the designer reads both from one place.
 */
#include "design/clockfiles.h"

#include "core/clockhands.h"

#include <QDir>

namespace parlowen {

QString ClockFiles::folder(const QString& home) {
    return QDir(home).filePath(QStringLiteral("files/clock"));
}

QStringList ClockFiles::list(const QString& home) {
    const QDir dir(folder(home));
    if (!dir.exists())
        return {};
    // Only readable plain files are listed, sorted by name, so subfolders never appear.
    return dir.entryList(QDir::Files | QDir::Readable, QDir::Name);
}

QString ClockFiles::path(const QString& home, const QString& fileName) {
    return QDir(folder(home)).filePath(fileName);
}

double ClockFiles::hourAngle(const QTime& time) {
    return ClockHands::hourAngle(time);
}

double ClockFiles::minuteAngle(const QTime& time) {
    return ClockHands::minuteAngle(time);
}

double ClockFiles::secondAngle(const QTime& time) {
    return ClockHands::secondAngle(time);
}

} // namespace parlowen
