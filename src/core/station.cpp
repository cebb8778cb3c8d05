#include "core/station.h"

#include "core/schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <cstdio>

namespace parlowen {

Station::Station(QString home, const QString& settingsDir)
    : m_home(std::move(home))
    , m_settings(std::make_unique<Settings>(settingsDir))
    , m_prompt(std::make_unique<ConsolePrompt>())
    , m_clock(std::make_unique<SystemClock>())
    , m_sound(std::make_unique<SilentSound>()) {}

Station::~Station() = default;

QString Station::programFolder(const QString& fromOption, const QString& executableDir) {
    if (!fromOption.isEmpty())
        return QDir(fromOption).absolutePath();
    const QString fromEnv = qEnvironmentVariable("PARLOWEN_HOME");
    if (!fromEnv.isEmpty())
        return QDir(fromEnv).absolutePath();
    return executableDir;
}

QString Station::homeFile(const QString& name) const {
    return QDir(m_home).filePath(name);
}

namespace {

// The connection file is read as items separated by commas or line ends, like a sequential input file;
// each item loses surrounding blanks and quotes.
QStringList itemsOf(const QString& content) {
    QStringList items;
    QString current;
    bool quoted = false;
    auto flush = [&]() {
        QString item = current.trimmed();
        if (item.size() >= 2 && item.startsWith(QLatin1Char('"')) && item.endsWith(QLatin1Char('"')))
            item = item.mid(1, item.size() - 2);
        items << item;
        current.clear();
    };
    for (QChar c : content) {
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        if (!quoted && (c == QLatin1Char(',') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))) {
            if (c != QLatin1Char('\r') || !current.isEmpty())
                flush();
            continue;
        }
        current += c;
    }
    if (!current.trimmed().isEmpty())
        flush();
    // Blank lines at the end of the file are not a record.
    while (!items.isEmpty() && items.constLast().isEmpty())
        items.removeLast();
    return items;
}

} // namespace

QString Station::readPathFile() {
    const QString title = QStringLiteral("Check the path.txt file");
    const QString suffix = QStringLiteral("[Check the path.txt file]");
    QFile file(homeFile(QStringLiteral("path.txt")));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        m_prompt->message(QStringLiteral("File not found") + suffix, title, Prompt::Icon::Critical);
        return {};
    }
    const QStringList items = itemsOf(QString::fromUtf8(file.readAll()));
    const QStringList fields = items.isEmpty() ? QStringList() : items.constLast().split(QLatin1Char(';'));
    QString* targets[] = {&m_connection.host, &m_connection.database, &m_connection.user, &m_connection.password};
    for (int i = 0; i < 4; ++i) {
        if (i >= fields.size()) {
            m_prompt->message(QStringLiteral("Subscript out of range") + suffix, title, Prompt::Icon::Critical);
            return {};
        }
        *targets[i] = fields.at(i);
    }
    if (fields.size() < 5) {
        m_prompt->message(QStringLiteral("Subscript out of range") + suffix, title, Prompt::Icon::Critical);
        return {};
    }
    QString path = fields.at(4).trimmed();
    // The embedded database may be named relative to the program folder.
    if (!path.isEmpty() && QFileInfo(path).isRelative())
        path = homeFile(path);
    m_connection.file = path;
    return path;
}

namespace {

bool sameConnection(const ConnectionInfo& a, const ConnectionInfo& b) {
    return a.host == b.host && a.database == b.database && a.user == b.user && a.password == b.password &&
           a.file == b.file && a.integratedSecurity == b.integratedSecurity;
}

} // namespace

ConnectionInfo Station::effectiveConnection() const {
    ConnectionInfo info = m_connection;
    info.integratedSecurity = m_settings->get(keys::SqlAuthentication) != QLatin1String("SQL Authentication");
    return info;
}

bool Station::openConnection(bool quiet) {
    m_connection.integratedSecurity = effectiveConnection().integratedSecurity;
    // The open connection serves on while it answers and the values are still the ones it was opened with.
    if (m_db && sameConnection(m_openedWith, m_connection) && m_db->isAlive()) {
        m_lastConnectionError.clear();
        return true;
    }
    auto opened = Database::open(m_connection, m_limits);
    if (!opened) {
        m_lastConnectionError = opened.error();
        if (m_onConnectionFailed && !quiet)
            m_onConnectionFailed();
        return false;
    }
    // A new embedded database file is set up on first use; an older one is brought forward, once per run.
    if (m_connection.backend() == Backend::Sqlite && m_schemaCheckedFile != m_connection.file) {
        auto upgraded = Schema::upgrade(**opened);
        if (!upgraded) {
            m_lastConnectionError = upgraded.error();
            if (m_onConnectionFailed && !quiet)
                m_onConnectionFailed();
            return false;
        }
        m_schemaCheckedFile = m_connection.file;
    }
    m_lastConnectionError.clear();
    m_db = std::move(opened).value();
    m_openedWith = m_connection;
    emit connectionReplaced(m_db);
    return true;
}

bool Station::reopenConnection(bool quiet) {
    m_openedWith = ConnectionInfo();
    m_schemaCheckedFile.clear();
    return openConnection(quiet);
}

const QString& Station::noConnectionText() {
    return Database::noConnectionText();
}

Result<std::shared_ptr<Database>> Station::database() const {
    if (!m_db)
        return Result<std::shared_ptr<Database>>::failure(noConnectionText(), ErrorKind::NoConnection);
    return m_db;
}

Result<std::shared_ptr<Database>> Station::openOwnConnection() const {
    return Database::open(effectiveConnection(), m_limits);
}

void ConsolePrompt::message(const QString& text, const QString& title, Icon) {
    QTextStream err(stderr);
    if (!title.isEmpty())
        err << title << ": ";
    err << text << Qt::endl;
}

bool ConsolePrompt::ask(const QString& text, const QString&) {
    QTextStream err(stderr);
    err << text << " [no]" << Qt::endl;
    return false;
}

std::optional<QString> ConsolePrompt::input(const QString&, const QString&, const QString&) {
    return std::nullopt;
}

} // namespace parlowen
