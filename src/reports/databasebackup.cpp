#include "reports/databasebackup.h"

#include "core/logging.h"
#include "core/schema.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <sqlite3.h>

#include <csignal>
#include <cstdio>
#include <sys/prctl.h>
#include <unistd.h>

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
    SqliteFile(const QString& file, int flags, int busyMs) {
        m_rc = sqlite3_open_v2(QFile::encodeName(file).constData(), &m_db, flags, nullptr);
        if (m_db)
            sqlite3_busy_timeout(m_db, busyMs);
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

struct ToolLimits {
    DatabaseLimits database;
    int runMs = 0;
    const std::atomic_bool* cancel = nullptr;
    bool discardOutput = false; // read the whole file, keep nothing of what is written
};

// pg_restore sets lock_timeout to 0 itself (the dump's first statements), so PGOPTIONS cannot bound its waits:
// its server session is watched from a connection of ours, and a statement that waits for a lock longer than
// the lock limit is cancelled (the restore is one transaction, so nothing changes).
class LockWaitWatch final {
    Q_DISABLE_COPY_MOVE(LockWaitWatch)

public:
    LockWaitWatch(const ConnectionInfo& info, const DatabaseLimits& limits, QString applicationName)
        : m_limits(limits)
        , m_name(std::move(applicationName)) {
        auto opened = Database::open(info, limits);
        if (opened)
            m_db = std::move(opened).value();
    }

    // Looks once; true when a statement of the session was cancelled for waiting too long.
    bool check() {
        if (!m_db)
            return m_cancelled;
        auto waiting = m_db->select(QStringLiteral("select pid, query_start from pg_stat_activity where "
                                                   "application_name = ? and wait_event_type = 'Lock'"),
                                    {m_name});
        if (!waiting)
            return m_cancelled;
        QHash<QString, QDeadlineTimer> still;
        for (const Row& row : std::as_const(*waiting)) {
            const QString key = row.text(0) + QLatin1Char('/') + row.text(1);
            QDeadlineTimer since = m_since.value(key, QDeadlineTimer(m_limits.lockWaitMs));
            if (since.hasExpired()) {
                (void)m_db->exec(QStringLiteral("select pg_cancel_backend(?)"), {row.number(0)});
                m_cancelled = true;
            }
            still.insert(key, since);
        }
        m_since = still;
        return m_cancelled;
    }

private:
    DatabaseLimits m_limits;
    QString m_name;
    std::shared_ptr<Database> m_db;
    QHash<QString, QDeadlineTimer> m_since;
    bool m_cancelled = false;
};

// What a person is told about a failed client program; its own text goes to the log.
QString toolFailure(const QString& name, const QString& err, int exitCode, const DatabaseLimits& limits) {
    if (err.contains(QLatin1String("lock timeout")) || err.contains(QLatin1String("statement timeout")))
        return QStringLiteral("The database stayed busy for %1 seconds (another station holds it); please try again")
            .arg(QString::number(limits.lockWaitMs / 1000.0, 'g', 3));
    if (err.contains(QLatin1String("could not connect")) || err.contains(QLatin1String("connection to server")))
        return QStringLiteral("%1 cannot reach the database server").arg(name);
    if (err.contains(QLatin1String("password authentication failed")))
        return QStringLiteral("%1 was refused by the database server (user name or password)").arg(name);
    return QStringLiteral("%1 failed (exit code %2)").arg(name).arg(exitCode);
}

ToolRun runTool(const ConnectionInfo& info, const QString& name, QStringList arguments, bool withDatabase,
                const ToolLimits& limits) {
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
    env.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QString::number(limits.database.connectSeconds));
    // Named, so that its server session can be found while it runs.
    const QString applicationName = QStringLiteral("parlowen-%1-%2").arg(name).arg(::getpid());
    env.insert(QStringLiteral("PGAPPNAME"), applicationName);
    // The same waits as every station's connection: a lock held elsewhere, a statement that never ends.
    env.insert(QStringLiteral("PGOPTIONS"), QStringLiteral("-c lock_timeout=%1 -c statement_timeout=%2")
                                                .arg(limits.database.lockWaitMs)
                                                .arg(limits.database.statementMs));

    QProcess process;
    process.setProcessEnvironment(env);
    if (limits.discardOutput)
        process.setStandardOutputFile(QProcess::nullDevice());
    // The program ends with the thread that started it: a killed parlowenctl leaves no pg_restore behind.
    process.setChildProcessModifier([parent = ::getpid()]() {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit(127);
    });
    process.start(exe, connection + arguments);
    if (!process.waitForStarted(10000)) {
        run.error = QStringLiteral("%1 could not be started").arg(name);
        qCDebug(lcReports) << name << "could not be started:" << process.errorString();
        return run;
    }
    const QDeadlineTimer deadline(limits.runMs > 0 ? limits.runMs : -1);
    std::unique_ptr<LockWaitWatch> locks;
    if (withDatabase)
        locks = std::make_unique<LockWaitWatch>(info, limits.database, applicationName);
    bool lockCancelled = false;
    // Output is read as it comes, so a chatty program never stalls on a full pipe.
    while (!process.waitForFinished(250)) {
        if (process.state() == QProcess::NotRunning)
            break;
        run.out += process.readAllStandardOutput();
        if (locks && locks->check())
            lockCancelled = true;
        const bool cancelled = limits.cancel && limits.cancel->load();
        if (cancelled || deadline.hasExpired()) {
            process.kill();
            process.waitForFinished(5000);
            run.error = cancelled ? QStringLiteral("%1 was stopped").arg(name)
                                  : QStringLiteral("%1 did not finish within %2 seconds and was stopped")
                                        .arg(name)
                                        .arg(limits.runMs / 1000);
            qCDebug(lcReports) << run.error;
            return run;
        }
    }
    run.out += process.readAllStandardOutput();
    const QString err = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    run.ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (!run.ok) {
        qCDebug(lcReports).noquote() << name << "failed:" << err;
        run.error = toolFailure(name, lockCancelled ? QStringLiteral("lock timeout") : err, process.exitCode(),
                                limits.database);
    }
    return run;
}

// Writes beside the target and renames over it, so a failed backup never leaves half a file under its name.
QString partName(const QString& target) {
    return target + QStringLiteral(".part");
}

// A run killed half-way leaves its part file (and SQLite's journal of it); the next run clears them.
void removeLeftovers(const QString& part) {
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(part + QLatin1String(suffix));
}

Result<QString> moveIntoPlace(const QString& part, const QString& target) {
    if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(target).constData()) != 0) {
        QFile::remove(part);
        return Result<QString>::failure(QStringLiteral("Cannot write %1").arg(QDir::toNativeSeparators(target)));
    }
    return target;
}

// The first result rows of a check pragma ("ok" when the file is sound).
QString pragmaCheck(sqlite3* db, const char* sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        return QString::fromUtf8(sqlite3_errmsg(db));
    }
    QStringList rows;
    int rc = SQLITE_ROW;
    while (rows.size() < 3 && (rc = sqlite3_step(statement)) == SQLITE_ROW)
        rows << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        rows << QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(statement);
    return rows.join(QLatin1String("; "));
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
    // One run at a time per folder; a lock left by a killed run is taken over (its process is gone).
    QLockFile lock(target + QStringLiteral(".lock"));
    if (!lock.tryLock(0))
        return Result<QString>::failure(
            QStringLiteral("Another backup is being written to %1; try again when it has finished")
                .arg(QDir::toNativeSeparators(folder)));
    const QString part = partName(target);
    removeLeftovers(part);
    // The copy holds password hashes: readable by its user only (its folder's group too where that is set up).
    if (Status created = Database::createPrivateFile(part, false); !created)
        return Result<QString>::failure(created.error());
    Result<QString> written = m_info.backend() == Backend::Sqlite ? backupSqlite(target) : backupPostgres(target);
    if (!written)
        removeLeftovers(part);
    return written;
}

Result<QString> DatabaseBackup::backupSqlite(const QString& target) const {
    if (!QFileInfo::exists(m_info.file))
        return Result<QString>::failure(
            QStringLiteral("The database file %1 does not exist").arg(QDir::toNativeSeparators(m_info.file)));
    const QString part = partName(target);
    {
        SqliteFile source(m_info.file, SQLITE_OPEN_READONLY, m_limits.lockWaitMs);
        if (!source.ok())
            return Result<QString>::failure(source.error());
        SqliteFile copy(part, SQLITE_OPEN_READWRITE, m_limits.lockWaitMs);
        if (!copy.ok())
            return Result<QString>::failure(copy.error());
        const Status copied = copyPages(copy.get(), source.get());
        if (!copied)
            return Result<QString>::failure(copied.error());
        // The copy is one self-contained file, without a write-ahead log beside it.
        sqlite3_exec(copy.get(), "pragma journal_mode=delete", nullptr, nullptr, nullptr);
    }
    // The copy is the source's pages as they are: a damaged database gives a damaged copy, which never
    // replaces the previous backup.
    if (Status sound = verifySqlite(part); !sound)
        return Result<QString>::failure(
            QStringLiteral("The database file %1 is damaged; no backup was made and the previous backup is kept")
                .arg(QDir::toNativeSeparators(m_info.file)));
    return moveIntoPlace(part, target);
}

Result<QString> DatabaseBackup::backupPostgres(const QString& target) const {
    const QString part = partName(target);
    const ToolRun run = runTool(m_info, QStringLiteral("pg_dump"),
                                {QStringLiteral("--format=custom"), QStringLiteral("--file=") + part}, true,
                                {m_limits, m_toolLimitMs, m_cancel});
    if (!run.ok)
        return Result<QString>::failure(run.error);
    // The server read every row for the dump; the dump must read back whole before it replaces the last one.
    if (Status sound = verifyPostgresData(part); !sound)
        return Result<QString>::failure(
            QStringLiteral("The new backup did not read back (%1); the previous backup is kept").arg(sound.error()));
    return moveIntoPlace(part, target);
}

Status DatabaseBackup::verifySqlite(const QString& file) const {
    SqliteFile db(file, SQLITE_OPEN_READONLY, m_limits.lockWaitMs);
    if (!db.ok())
        return Status::failure(db.error());
    const QString checked = pragmaCheck(db.get(), "pragma quick_check");
    if (checked != QLatin1String("ok")) {
        qCDebug(lcReports).noquote() << "quick_check of" << file << ":" << checked;
        return Status::failure(checked);
    }
    return {};
}

Status DatabaseBackup::verifyPostgresData(const QString& file) const {
    // pg_restore reads every block of the dump, as a restore would, and writes nothing anywhere.
    const ToolRun all = runTool(m_info, QStringLiteral("pg_restore"), {QStringLiteral("--file=-"), file}, false,
                                {m_limits, m_toolLimitMs, m_cancel, true});
    return all.ok ? Status() : Status::failure(all.error);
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
    SqliteFile db(file, SQLITE_OPEN_READONLY, m_limits.lockWaitMs);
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
    if (Status known = checkVersion(version); !known)
        return known;
    if (Status sound = verifySqlite(file); !sound)
        return Status::failure(QStringLiteral("The file is a damaged Parlowen database"));
    return {};
}

Status DatabaseBackup::checkPostgres(const QString& file) const {
    const ToolRun list = runTool(m_info, QStringLiteral("pg_restore"), {QStringLiteral("--list"), file}, false,
                                 {m_limits, m_toolLimitMs, m_cancel});
    // A file that starts as a dump but whose table of contents does not read is a damaged one.
    if (!list.ok)
        return Status::failure(QStringLiteral("The file is a damaged database backup"));
    const QString toc = QString::fromUtf8(list.out);
    for (const QString& table : {QStringLiteral("parlowen_schema"), QStringLiteral("tblticket")}) {
        if (!toc.contains(QRegularExpression(QStringLiteral("TABLE \\w+ %1 ").arg(table))))
            return Status::failure(notParlowen());
    }
    // The version rows of the dump, as the COPY data pg_restore would load.
    const ToolRun data = runTool(
        m_info, QStringLiteral("pg_restore"),
        {QStringLiteral("--data-only"), QStringLiteral("--table=parlowen_schema"), QStringLiteral("--file=-"), file},
        false, {m_limits, m_toolLimitMs, m_cancel});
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
    if (Status known = checkVersion(version); !known)
        return known;
    if (Status sound = verifyPostgresData(file); !sound)
        return Status::failure(QStringLiteral("The file is a damaged Parlowen backup"));
    return {};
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
    auto db = Database::open(m_info, m_limits);
    if (!db)
        return Status::failure(db.error());
    return Status::of(Schema::upgrade(**db));
}

Status DatabaseBackup::restoreSqlite(const QString& file) const {
    SqliteFile source(file, SQLITE_OPEN_READONLY, m_limits.lockWaitMs);
    if (!source.ok())
        return Status::failure(source.error());
    SqliteFile live(m_info.file, SQLITE_OPEN_READWRITE, m_limits.lockWaitMs);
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
                                true, {m_limits, m_toolLimitMs, m_cancel});
    return run.ok ? Status() : Status::failure(run.error);
}

} // namespace parlowen
