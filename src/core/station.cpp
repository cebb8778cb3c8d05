#include "core/station.h"

#include "core/installation.h"
#include "core/schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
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
    // An installed program's folder (/usr/bin) is no place for a station's files.
    if (installation::runsInstalled(executableDir))
        return installation::defaultStationFolder();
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
    // A record that cannot be read whole is never used for a connection: a password holding a comma
    // would otherwise send its tail to the name resolver as a host. Messages never repeat field contents.
    auto problem = [&](const QString& description) {
        m_pathProblem = QStringLiteral("path.txt in %1: %2").arg(m_home, description);
        m_prompt->message(description + suffix, title, Prompt::Icon::Critical);
        return QString();
    };
    m_pathProblem.clear();
    const QString fileName = homeFile(QStringLiteral("path.txt"));
    const QFileInfo info(fileName);
    if (info.isDir())
        return problem(QStringLiteral("Path is a folder, not a file"));
    if (!info.exists())
        return problem(QStringLiteral("File not found"));
    // Only a regular file is read (a device or a pipe could feed it without end), and only a small one.
    constexpr qint64 largest = 64 * 1024;
    if (!info.isFile())
        return problem(QStringLiteral("The file is not a regular file"));
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return problem(QStringLiteral("File not found"));
    const QByteArray bytes = file.read(largest + 1);
    if (bytes.size() > largest)
        return problem(QStringLiteral("The file is larger than a connection file can be"));
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString content = utf8.decode(bytes);
    if (utf8.hasError() || bytes.contains('\0'))
        return problem(QStringLiteral("The file is not text"));
    const QStringList items = itemsOf(content);
    const QStringList fields = items.isEmpty() ? QStringList() : items.constLast().split(QLatin1Char(';'));
    QString* targets[] = {&m_connection.host, &m_connection.database, &m_connection.user, &m_connection.password};
    for (int i = 0; i < 4; ++i) {
        if (i >= fields.size())
            return problem(QStringLiteral("Subscript out of range"));
        *targets[i] = fields.at(i);
    }
    if (fields.size() < 5)
        return problem(QStringLiteral("Subscript out of range"));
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
    auto failed = [&](const QString& error, bool noDatabase) {
        m_lastConnectionError = error;
        m_noDatabase = noDatabase;
        if (m_onConnectionFailed && !quiet)
            m_onConnectionFailed();
        return false;
    };
    if (!m_pathProblem.isEmpty())
        return failed(m_pathProblem, false);
    m_connection.integratedSecurity = effectiveConnection().integratedSecurity;
    // The open connection serves on while it answers and the values are still the ones it was opened with.
    if (m_db && sameConnection(m_openedWith, m_connection) && m_db->isAlive()) {
        m_lastConnectionError.clear();
        m_noDatabase = false;
        return true;
    }
    auto opened = Database::open(m_connection, m_limits);
    if (!opened)
        return failed(opened.error(), Database::isMissingFile(m_connection));
    // Only 'parlowenctl init' creates the tables: a database without them is reported, never filled
    // silently (a deleted or misnamed file would otherwise come back empty). An older embedded database
    // is brought forward. Each database is checked once per run.
    const ConnectionInfo& c = m_connection;
    const QString which = c.backend() == Backend::Sqlite ? c.file : c.host + QLatin1Char(';') + c.database;
    if (m_schemaChecked != which) {
        auto version = Schema::version(**opened);
        if (!version)
            return failed(version.error(), false);
        if (*version == 0)
            return failed(Schema::missingMessage(c), true);
        if (c.backend() == Backend::Sqlite) {
            auto upgraded = Schema::upgrade(**opened);
            if (!upgraded)
                return failed(upgraded.error(), false);
        }
        m_schemaChecked = which;
    }
    m_lastConnectionError.clear();
    m_noDatabase = false;
    m_db = std::move(opened).value();
    m_openedWith = m_connection;
    emit connectionReplaced(m_db);
    return true;
}

bool Station::reopenConnection(bool quiet) {
    m_openedWith = ConnectionInfo();
    m_schemaChecked.clear();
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
    // A broken path.txt gives no connection, neither shared nor own.
    if (!m_pathProblem.isEmpty())
        return Result<std::shared_ptr<Database>>::failure(m_pathProblem, ErrorKind::NoConnection);
    return Database::open(effectiveConnection(), m_limits);
}

ConnectionInfo Station::ownConnectionInfo() const {
    if (!m_pathProblem.isEmpty())
        return {};
    return effectiveConnection();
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
