#include "core/settings.h"

#include <QDir>
#include <QFile>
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
    QDir().mkpath(dir);
    const QString file = dir + QStringLiteral("/station.ini");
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

void Settings::save(const QString& app, const QString& section, const QString& key, const QString& value) {
    m_store->setValue(path(app, section, key), value);
    m_store->sync();
    QFile::setPermissions(m_store->fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    emit changed(path(app, section, key));
}

QString Settings::get(const SettingKey& key) const {
    return get(QString::fromLatin1(key.app), QString::fromLatin1(key.section), QString::fromLatin1(key.key),
               QString::fromUtf8(key.defaultValue));
}

void Settings::save(const SettingKey& key, const QString& value) {
    save(QString::fromLatin1(key.app), QString::fromLatin1(key.section), QString::fromLatin1(key.key), value);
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
