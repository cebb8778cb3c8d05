#include "core/settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace parlowen {

namespace {

QString path(const QString& app, const QString& section, const QString& key) {
    return app.toLower() + QLatin1Char('/') + section.toLower() + QLatin1Char('/') + key.toLower();
}

const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// The file a path finally names, following symbolic links (a chain that loops ends where it stands).
QFileInfo finalTarget(const QString& file) {
    QFileInfo info(file);
    for (int depth = 0; depth < 40 && info.isSymLink(); ++depth)
        info = QFileInfo(info.symLinkTarget());
    return info;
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
    m_fileName = dir + QStringLiteral("/station.ini");
    // A link to a device or a pipe is neither read nor written: reading could block or never end.
    if (!unsafeReason().isEmpty())
        return;
    if (!QFileInfo(m_fileName).isSymLink() && !QFileInfo::exists(m_fileName)) {
        QFile created(m_fileName);
        if (created.open(QIODevice::WriteOnly, ownerOnly))
            created.close();
    }
    m_store = std::make_unique<QSettings>(m_fileName, QSettings::IniFormat);
}

Settings::~Settings() = default;

QString Settings::fileName() const {
    return m_fileName;
}

QString Settings::unsafeReason() const {
    const QFileInfo link(m_fileName);
    if (!link.isSymLink())
        return link.exists() && !link.isFile() ? QStringLiteral("it is not a regular file") : QString();
    const QFileInfo target = finalTarget(m_fileName);
    if (target.isSymLink() || !target.exists())
        return QStringLiteral("it links to %1, which does not exist").arg(target.filePath());
    if (!target.isFile())
        return QStringLiteral("it links to %1, which is not a regular file").arg(target.filePath());
    return {};
}

Status Settings::checkWritable() const {
    if (!unsafeReason().isEmpty())
        return Status::failure(writeFailure());
    const QFileInfo target = finalTarget(m_fileName);
    if (!QFileInfo(target.absolutePath()).isDir() || (target.exists() && !target.isWritable()))
        return Status::failure(writeFailure());
    // A save writes a new copy beside the file and renames it over the file: the folder must take one.
    QTemporaryFile probe(target.absolutePath() + QStringLiteral("/.station-XXXXXX"));
    if (!probe.open())
        return Status::failure(writeFailure());
    return {};
}

QString Settings::get(const QString& app, const QString& section, const QString& key,
                      const QString& defaultValue) const {
    const QString name = path(app, section, key);
    const auto unsaved = m_unsaved.constFind(name);
    if (unsaved != m_unsaved.cend())
        return *unsaved;
    return m_store ? m_store->value(name, defaultValue).toString() : defaultValue;
}

bool Settings::save(const QString& app, const QString& section, const QString& key, const QString& value) {
    const QString name = path(app, section, key);
    bool written = false;
    // Checked at every save: the link may have been pointed elsewhere since the last one.
    if (unsafeReason().isEmpty()) {
        if (!m_store)
            m_store = std::make_unique<QSettings>(m_fileName, QSettings::IniFormat);
        m_store->setValue(name, value);
        m_store->sync();
        written = m_store->status() == QSettings::NoError;
        if (written) {
            m_unsaved.remove(name);
            QFile::setPermissions(m_fileName, ownerOnly);
        }
    } else {
        m_unsaved.insert(name, value);
    }
    // The value holds for this run either way: its listeners follow it.
    emit changed(name);
    if (written)
        return true;
    if (!m_failureReported && m_onWriteFailed) {
        m_failureReported = true;
        m_onWriteFailed(writeFailure());
    }
    return false;
}

QString Settings::writeFailure() const {
    const QString reason = unsafeReason();
    if (!reason.isEmpty())
        return QStringLiteral("The station settings cannot be written to %1 (%2); changes last only until the "
                              "program ends")
            .arg(m_fileName, reason);
    return QStringLiteral("The station settings cannot be written to %1; changes last only until the program ends")
        .arg(m_fileName);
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
