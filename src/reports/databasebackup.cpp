#include "reports/databasebackup.h"

#include "core/schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <sqlite3.h>

#include <cstdio>

namespace parlowen {

namespace {

const QByteArray sqliteMagic("SQLite format 3\0", 16);
const QByteArray pgCustomMagic("PGDMP");

QByteArray fileStart(const QString& file, int bytes) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.read(bytes);
}

QString notParlowen() {
    return QStringLiteral("The file is not a Parlowen database");
}

Status checkVersion(int version) {
    if (version < 1 || version > Schema::currentVersion())
        return Status::failure(
            QStringLiteral("The file is a Parlowen database of schema version %1, which this program does not know")
                .arg(version));
    return {};
}

// A sqlite3 connection of our own, closed when it goes.
class SqliteFile final {
    Q_DISABLE_COPY_MOVE(SqliteFile)

public:
    SqliteFile(const QString& file, int flags) {
        m_rc = sqlite3_open_v2(QFile::encodeName(file).constData(), &m_db, flags, nullptr);
        if (m_db)
            sqlite3_busy_timeout(m_db, 10000);
    }
    ~SqliteFile() { sqlite3_close(m_db); }

    bool ok() const { return m_rc == SQLITE_OK; }
    sqlite3* get() const { return m_db; }
    QString error() const { return m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("Out of memory"); }

private:
    sqlite3* m_db = nullptr;
    int m_rc = SQLITE_ERROR;
};

// Copies every page of the source into the destination as one step: the reader sees one moment of the
// source, and the destination changes in one write transaction. While another station writes, the
// connections' busy timeout is the one bounded wait.
Status copyPages(sqlite3* destination, sqlite3* source) {
    sqlite3_backup* backup = sqlite3_backup_init(destination, "main", source, "main");
    if (!backup)
        return Status::failure(QString::fromUtf8(sqlite3_errmsg(destination)));
    const int step = sqlite3_backup_step(backup, -1);
    const int finished = sqlite3_backup_finish(backup);
    if (step == SQLITE_DONE && finished == SQLITE_OK)
        return {};
    return Status::failure(QString::fromUtf8(sqlite3_errstr(step == SQLITE_DONE ? finished : step)));
}

QString program(const QString& name) {
    QString found = QStandardPaths::findExecutable(name);
    if (!found.isEmpty())
        return found;
    QStringList versions = QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    std::sort(versions.begin(), versions.end(),
              [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
    for (auto it = versions.crbegin(); it != versions.crend(); ++it) {
        const QString path = QStringLiteral("/usr/lib/postgresql/%1/bin/%2").arg(*it, name);
        if (QFileInfo(path).isExecutable())
            return path;
    }
    return {};
}

// Runs a PostgreSQL client program against the server of path.txt.
struct ToolRun {
    bool ok = false;
    QByteArray out;
    QString error;
};

ToolRun runTool(const ConnectionInfo& info, const QString& name, QStringList arguments, bool withDatabase) {
    ToolRun run;
    const QString exe = program(name);
    if (exe.isEmpty()) {
        run.error = QStringLiteral("%1 was not found; install the postgresql-client package").arg(name);
        return run;
    }
    QString host = info.host.trimmed();
    QString port;
    const int colon = host.lastIndexOf(QLatin1Char(':'));
    if (colon > 0) {
        port = host.mid(colon + 1);
        host.truncate(colon);
    }
    QStringList connection;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (info.integratedSecurity) {
        if (host == QLatin1String(".") || host.compare(QLatin1String("(local)"), Qt::CaseInsensitive) == 0 ||
            host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
            host.clear();
        env.remove(QStringLiteral("PGPASSWORD"));
    } else {
        connection << QStringLiteral("--username=") + info.user;
        env.insert(QStringLiteral("PGPASSWORD"), info.password);
    }
    if (!host.isEmpty())
        connection << QStringLiteral("--host=") + host;
    if (!port.isEmpty())
        connection << QStringLiteral("--port=") + port;
    if (withDatabase)
        connection << QStringLiteral("--dbname=") + info.database;
    connection << QStringLiteral("--no-password");
    env.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QStringLiteral("10"));

    QProcess process;
    process.setProcessEnvironment(env);
    process.start(exe, connection + arguments);
    if (!process.waitForStarted(10000) || !process.waitForFinished(-1)) {
        run.error = process.errorString();
        return run;
    }
    run.out = process.readAllStandardOutput();
    const QString err = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    run.ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (!run.ok)
        run.error =
            err.isEmpty() ? QStringLiteral("%1 failed with exit code %2").arg(name).arg(process.exitCode()) : err;
    return run;
}

// Writes beside the target and renames over it, so a failed backup never leaves half a file under its name.
QString partName(const QString& target) {
    return target + QStringLiteral(".part");
}

Result<QString> moveIntoPlace(const QString& part, const QString& target) {
    if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(target).constData()) != 0) {
        QFile::remove(part);
        return Result<QString>::failure(QStringLiteral("Cannot write %1").arg(QDir::toNativeSeparators(target)));
    }
    return target;
}

} // namespace

bool DatabaseBackup::isDatabaseFile(const QString& path) const {
    if (m_info.backend() != Backend::Sqlite || path.isEmpty())
        return false;
    if (path == m_info.file)
        return true;
    const QFileInfo a(path);
    const QFileInfo b(m_info.file);
    return a.exists() && b.exists() && a.canonicalFilePath() == b.canonicalFilePath();
}

QString DatabaseBackup::targetIn(const QString& folder) {
    return QDir(folder).filePath(backupFileName());
}

Result<QString> DatabaseBackup::backup(const QString& folder) const {
    if (folder.trimmed().isEmpty())
        return Result<QString>::failure(QStringLiteral("Choose the folder to back up to"));
    const QString target = targetIn(folder);
    if (folder == m_info.file || isDatabaseFile(target))
        return Result<QString>::failure(QStringLiteral("Select a different folder "));
    if (!QFileInfo(folder).isDir())
        return Result<QString>::failure(
            QStringLiteral("The folder %1 does not exist").arg(QDir::toNativeSeparators(folder)));
    return m_info.backend() == Backend::Sqlite ? backupSqlite(target) : backupPostgres(target);
}

Result<QString> DatabaseBackup::backupSqlite(const QString& target) const {
    if (!QFileInfo::exists(m_info.file))
        return Result<QString>::failure(
            QStringLiteral("The database file %1 does not exist").arg(QDir::toNativeSeparators(m_info.file)));
    const QString part = partName(target);
    QFile::remove(part);
    {
        SqliteFile source(m_info.file, SQLITE_OPEN_READONLY);
        if (!source.ok())
            return Result<QString>::failure(source.error());
        SqliteFile copy(part, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        if (!copy.ok())
            return Result<QString>::failure(copy.error());
        const Status copied = copyPages(copy.get(), source.get());
        if (!copied) {
            QFile::remove(part);
            return Result<QString>::failure(copied.error());
        }
        // The copy is one self-contained file, without a write-ahead log beside it.
        sqlite3_exec(copy.get(), "pragma journal_mode=delete", nullptr, nullptr, nullptr);
    }
    return moveIntoPlace(part, target);
}

Result<QString> DatabaseBackup::backupPostgres(const QString& target) const {
    const QString part = partName(target);
    QFile::remove(part);
    const ToolRun run = runTool(m_info, QStringLiteral("pg_dump"),
                                {QStringLiteral("--format=custom"), QStringLiteral("--file=") + part}, true);
    if (!run.ok) {
        QFile::remove(part);
        return Result<QString>::failure(run.error);
    }
    return moveIntoPlace(part, target);
}

Status DatabaseBackup::check(const QString& file) const {
    if (file.trimmed().isEmpty())
        return Status::failure(QStringLiteral("Choose the file to restore from"));
    if (!QFileInfo(file).isFile())
        return Status::failure(QStringLiteral("The file %1 does not exist").arg(QDir::toNativeSeparators(file)));
    const QByteArray start = fileStart(file, 16);
    if (m_info.backend() == Backend::Sqlite) {
        if (start.startsWith(pgCustomMagic))
            return Status::failure(QStringLiteral("The file is a backup of a PostgreSQL database; this station works "
                                                  "on an embedded database"));
        if (start != sqliteMagic)
            return Status::failure(notParlowen());
        return checkSqlite(file);
    }
    if (start == sqliteMagic)
        return Status::failure(QStringLiteral("The file is a backup of an embedded database; this station works on "
                                              "a PostgreSQL server"));
    if (!start.startsWith(pgCustomMagic))
        return Status::failure(notParlowen());
    return checkPostgres(file);
}

Status DatabaseBackup::checkSqlite(const QString& file) const {
    // Opened read-only through its own copy so that looking at the file never changes it.
    SqliteFile db(file, SQLITE_OPEN_READONLY);
    if (!db.ok())
        return Status::failure(notParlowen());
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db.get(), "select max(version) from parlowen_schema", -1, &statement, nullptr) !=
        SQLITE_OK) {
        sqlite3_finalize(statement);
        return Status::failure(notParlowen());
    }
    int version = 0;
    if (sqlite3_step(statement) == SQLITE_ROW)
        version = sqlite3_column_int(statement, 0);
    sqlite3_finalize(statement);
    for (const TableDef& table : Schema::tables()) {
        const QByteArray sql = QStringLiteral("select * from %1 where 1 = 0").arg(table.name).toUtf8();
        if (sqlite3_prepare_v2(db.get(), sql.constData(), -1, &statement, nullptr) != SQLITE_OK) {
            sqlite3_finalize(statement);
            return Status::failure(notParlowen());
        }
        sqlite3_finalize(statement);
    }
    return checkVersion(version);
}

Status DatabaseBackup::checkPostgres(const QString& file) const {
    const ToolRun list = runTool(m_info, QStringLiteral("pg_restore"), {QStringLiteral("--list"), file}, false);
    if (!list.ok)
        return Status::failure(notParlowen());
    const QString toc = QString::fromUtf8(list.out);
    for (const QString& table : {QStringLiteral("parlowen_schema"), QStringLiteral("tblticket")}) {
        if (!toc.contains(QRegularExpression(QStringLiteral("TABLE \\w+ %1 ").arg(table))))
            return Status::failure(notParlowen());
    }
    // The version rows of the dump, as the COPY data pg_restore would load.
    const ToolRun data = runTool(
        m_info, QStringLiteral("pg_restore"),
        {QStringLiteral("--data-only"), QStringLiteral("--table=parlowen_schema"), QStringLiteral("--file=-"), file},
        false);
    if (!data.ok)
        return Status::failure(notParlowen());
    int version = 0;
    bool inCopy = false;
    for (const QByteArray& line : data.out.split('\n')) {
        if (line.startsWith("COPY ")) {
            inCopy = true;
            continue;
        }
        if (line == "\\.")
            inCopy = false;
        if (inCopy)
            version = std::max(version, line.trimmed().toInt());
    }
    return checkVersion(version);
}

Status DatabaseBackup::restore(const QString& file) const {
    if (isDatabaseFile(file))
        return Status::failure(QStringLiteral("Source file should not be same"));
    if (Status checked = check(file); !checked)
        return checked;
    Status restored = m_info.backend() == Backend::Sqlite ? restoreSqlite(file) : restorePostgres(file);
    if (!restored)
        return restored;
    // A backup of an older version is brought forward at once.
    auto db = Database::open(m_info);
    if (!db)
        return Status::failure(db.error());
    return Status::of(Schema::upgrade(**db));
}

Status DatabaseBackup::restoreSqlite(const QString& file) const {
    SqliteFile source(file, SQLITE_OPEN_READONLY);
    if (!source.ok())
        return Status::failure(source.error());
    SqliteFile live(m_info.file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    if (!live.ok())
        return Status::failure(live.error());
    Status copied = copyPages(live.get(), source.get());
    if (!copied)
        return copied;
    // Stations keep the write-ahead log mode the program sets for the embedded database.
    sqlite3_exec(live.get(), "pragma journal_mode=wal", nullptr, nullptr, nullptr);
    return {};
}

Status DatabaseBackup::restorePostgres(const QString& file) const {
    const ToolRun run = runTool(m_info, QStringLiteral("pg_restore"),
                                {QStringLiteral("--clean"), QStringLiteral("--if-exists"), QStringLiteral("--no-owner"),
                                 QStringLiteral("--single-transaction"), QStringLiteral("--exit-on-error"), file},
                                true);
    return run.ok ? Status() : Status::failure(run.error);
}

} // namespace parlowen
