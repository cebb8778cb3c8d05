#include "design/clockfiles.h"

#include <QDir>

namespace parlowen {

QString ClockFiles::folder(const QString& home) {
    return QDir(home).filePath(QStringLiteral("files/clock"));
}

QStringList ClockFiles::list(const QString& home) {
    const QDir dir(folder(home));
    if (!dir.exists())
        return {};
    return dir.entryList(QDir::Files | QDir::Readable, QDir::Name);
}

QString ClockFiles::path(const QString& home, const QString& fileName) {
    return QDir(folder(home)).filePath(fileName);
}

double ClockFiles::hourAngle(const QTime& time) {
    return (time.hour() % 12) * 30.0 + time.minute() * 0.5 + time.second() / 120.0;
}

double ClockFiles::minuteAngle(const QTime& time) {
    return time.minute() * 6.0 + time.second() * 0.1;
}

double ClockFiles::secondAngle(const QTime& time) {
    return time.second() * 6.0;
}

} // namespace parlowen
