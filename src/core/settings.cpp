#include "core/settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace parlowen {

namespace {

QString path(const QString& app, const QString& section, const QString& key) {
    return app.toLower() + QLatin1Char('/') + section.toLower() + QLatin1Char('/') + key.toLower();
}

} // namespace

QString Settings::defaultDirectory() {
    const QString fromEnv = qEnvironmentVariable("PARLOWEN_SETTINGS");
    if (!fromEnv.isEmpty())
        return fromEnv;
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty())
        config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/parlowen");
}

Settings::Settings(const QString& directory) {
    const QString dir = directory.isEmpty() ? defaultDirectory() : directory;
    // The store may hold a remembered password: a folder made here is its user's alone, and the file is
    // created readable by its user only before anything is written into it (writes keep its mode).
    if (!QFileInfo::exists(dir) && QDir().mkpath(dir))
        QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString file = dir + QStringLiteral("/station.ini");
    if (!QFileInfo::exists(file)) {
        QFile created(file);
        if (created.open(QIODevice::WriteOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            created.close();
    }
    m_store = std::make_unique<QSettings>(file, QSettings::IniFormat);
}

Settings::~Settings() = default;

QString Settings::fileName() const {
    return m_store->fileName();
}

QString Settings::get(const QString& app, const QString& section, const QString& key,
                      const QString& defaultValue) const {
    return m_store->value(path(app, section, key), defaultValue).toString();
}

bool Settings::save(const QString& app, const QString& section, const QString& key, const QString& value) {
    m_store->setValue(path(app, section, key), value);
    m_store->sync();
    QFile::setPermissions(m_store->fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The value holds for this run either way: its listeners follow it.
    emit changed(path(app, section, key));
    if (m_store->status() == QSettings::NoError)
        return true;
    if (!m_failureReported && m_onWriteFailed) {
        m_failureReported = true;
        m_onWriteFailed(writeFailure());
    }
    return false;
}

QString Settings::writeFailure() const {
    return QStringLiteral("The station settings cannot be written to %1; changes last only until the program ends")
        .arg(m_store->fileName());
}

QString Settings::get(const SettingKey& key) const {
    return get(QString::fromLatin1(key.app), QString::fromLatin1(key.section), QString::fromLatin1(key.key),
               QString::fromUtf8(key.defaultValue));
}

bool Settings::save(const SettingKey& key, const QString& value) {
    return save(QString::fromLatin1(key.app), QString::fromLatin1(key.section), QString::fromLatin1(key.key), value);
}

bool Settings::contains(const SettingKey& key) const {
    return m_store->contains(
        path(QString::fromLatin1(key.app), QString::fromLatin1(key.section), QString::fromLatin1(key.key)));
}

int Settings::number(const SettingKey& key) const {
    bool ok = false;
    const int value = get(key).trimmed().toInt(&ok);
    return ok ? value : QString::fromUtf8(key.defaultValue).toInt();
}

QString Settings::counterList(int themeId) const {
    return get(QStringLiteral("Q"), QStringLiteral("CounterList"), QString::number(themeId), QString());
}

void Settings::saveCounterList(int themeId, const QString& counters) {
    save(QStringLiteral("Q"), QStringLiteral("CounterList"), QString::number(themeId), counters);
}

} // namespace parlowen
