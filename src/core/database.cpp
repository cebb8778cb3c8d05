#include "core/database.h"

#include "core/logging.h"

#include <QAtomicInt>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTime>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <sys/socket.h>
#include <thread>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace parlowen {

Backend ConnectionInfo::backend() const {
    return host.trimmed().compare(QLatin1String("sqlite"), Qt::CaseInsensitive) == 0 ? Backend::Sqlite
                                                                                     : Backend::Postgres;
}

Row::Row(std::shared_ptr<const QStringList> names, QVariantList values)
    : m_names(std::move(names))
    , m_values(std::move(values)) {}

QVariant Row::value(int column) const {
    return column >= 0 && column < m_values.size() ? m_values.at(column) : QVariant();
}

int Row::indexOf(QStringView name) const {
    if (!m_names)
        return -1;
    for (int i = 0; i < m_names->size(); ++i) {
        if (QStringView(m_names->at(i)).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QVariant Row::value(QStringView name) const {
    return value(indexOf(name));
}

const QStringList& Row::names() const {
    static const QStringList none;
    return m_names ? *m_names : none;
}

namespace {

QAtomicInt connectionCounter;

// Engines return days and times in their own types; callers always get the system's text forms.
QVariant normalised(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::QDate:
        return v.isNull() ? QVariant() : QVariant(v.toDate().toString(QStringLiteral("yyyy-MM-dd")));
    case QMetaType::QTime:
        return v.isNull() ? QVariant() : QVariant(v.toTime().toString(QStringLiteral("HH:mm:ss")));
    case QMetaType::QDateTime:
        return v.isNull() ? QVariant() : QVariant(v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    default:
        return v;
    }
}

QString describe(const QSqlError& error) {
    QString text = error.databaseText().trimmed();
    if (text.isEmpty())
        text = error.text().trimmed();
    return text.isEmpty() ? QStringLiteral("Unknown database error") : text;
}

QString busyMessage(int waitMs) {
    return QStringLiteral("The database stayed busy for %1 seconds (another station holds it); please try again")
        .arg(QString::number(waitMs / 1000.0, 'g', 3));
}

// What a person is told when the embedded database file itself is the trouble, by SQLite's result code; empty
// for a failure of one statement (the driver's text then goes with it).
QString fileProblem(int code, const QString& file) {
    switch (code & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        return QStringLiteral("The database file %1 is not a database or is damaged").arg(file);
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("The database file %1 is locked by another program").arg(file);
    case SQLITE_FULL:
        return QStringLiteral("The disk is full: the database file %1 cannot be written").arg(file);
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_CANTOPEN:
        return QStringLiteral("The database file %1 or its folder is not writable").arg(file);
    case SQLITE_IOERR:
        return QStringLiteral("The database file %1 cannot be read or written (an input/output error)").arg(file);
    default:
        return {};
    }
}

int sqliteCode(const QSqlError& error) {
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    return ok ? code : 0;
}

// A new embedded database file holds password hashes: its user's alone, or its folder's group's too where the
// folder is set up for a group of station users (set-group-ID bit: files made in it take the folder's group).
mode_t newFileMode(const QString& folder, bool groupWrites) {
    struct stat dir {};
    if (::stat(QFile::encodeName(folder).constData(), &dir) == 0 && (dir.st_mode & S_ISGID))
        return groupWrites ? 0660 : 0640;
    return 0600;
}

// The caseless form of a name, the same as the server's (upper then lower with the full Unicode mappings,
// composed): 'CLERK ÜNÏ' and 'clerk ünï', 'STRASSE' and 'straße', 'İ' and 'i̇' are one name. Trailing
// blanks do not count.
void foldName(sqlite3_context* context, int, sqlite3_value** values) {
    if (sqlite3_value_type(values[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(values[0]));
    QString name = QString::fromUtf8(text, sqlite3_value_bytes(values[0]));
    qsizetype end = name.size();
    while (end > 0 && name.at(end - 1) == QLatin1Char(' '))
        --end;
    name.truncate(end);
    const QByteArray folded = name.toUpper().toLower().normalized(QString::NormalizationForm_C).toUtf8();
    sqlite3_result_text(context, folded.constData(), static_cast<int>(folded.size()), SQLITE_TRANSIENT);
}

bool registerFold(const QSqlDatabase& db) {
    const QVariant handle = db.driver()->handle();
    if (qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return false;
    sqlite3* connection = *static_cast<sqlite3* const*>(handle.constData());
    return connection && sqlite3_create_function_v2(connection, "parlowen_fold", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                                    nullptr, &foldName, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// A server whose processes stopped (a dead network link looks the same) answers nothing, so its own statement
// limit never fires and the kernel keeps the connection up. A statement that runs past the client-side limit
// has its connection's socket shut down from this watcher's thread: the statement then fails at once, as a
// lost connection.
class HungServerGuard final {
public:
    using Clock = std::chrono::steady_clock;

    static HungServerGuard& instance() {
        static HungServerGuard guard;
        return guard;
    }

    quint64 arm(int socket, Clock::time_point deadline) {
        std::lock_guard lock(m_mutex);
        const quint64 token = m_next++;
        m_entries.emplace(token, Entry{socket, deadline, false});
        if (!m_thread.joinable())
            m_thread = std::thread([this] { watch(); });
        m_wake.notify_one();
        return token;
    }
    // True when the limit ran out and the connection was shut down.
    bool disarm(quint64 token) {
        std::lock_guard lock(m_mutex);
        const auto it = m_entries.find(token);
        const bool fired = it != m_entries.end() && it->second.fired;
        if (it != m_entries.end())
            m_entries.erase(it);
        return fired;
    }

    ~HungServerGuard() {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_one();
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    struct Entry {
        int socket;
        Clock::time_point deadline;
        bool fired;
    };

    void watch() {
        std::unique_lock lock(m_mutex);
        while (!m_stop) {
            auto earliest = Clock::time_point::max();
            const auto now = Clock::now();
            for (auto& [token, entry] : m_entries) {
                if (entry.fired)
                    continue;
                if (entry.deadline <= now) {
                    entry.fired = true;
                    ::shutdown(entry.socket, SHUT_RDWR);
                } else {
                    earliest = std::min(earliest, entry.deadline);
                }
            }
            if (earliest == Clock::time_point::max())
                m_wake.wait(lock);
            else
                m_wake.wait_until(lock, earliest);
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::map<quint64, Entry> m_entries;
    std::thread m_thread;
    quint64 m_next = 1;
    bool m_stop = false;
};

// The socket of a PostgreSQL connection; -1 for any other.
int serverSocket(const QSqlDatabase& db) {
    const QVariant handle = db.driver()->handle();
    // The driver names the type by its struct (pg_conn*); older drivers by the typedef.
    if (qstrcmp(handle.typeName(), "pg_conn*") != 0 && qstrcmp(handle.typeName(), "PGconn*") != 0)
        return -1;
    PGconn* connection = *static_cast<PGconn* const*>(handle.constData());
    return connection ? PQsocket(connection) : -1;
}

QString placeholders(qsizetype n) {
    QStringList marks;
    for (qsizetype i = 0; i < n; ++i)
        marks << QStringLiteral("?");
    return marks.join(QLatin1String(", "));
}

} // namespace

Database::Database(ConnectionInfo info, QString connectionName)
    : m_info(std::move(info))
    , m_connectionName(std::move(connectionName))
    , m_dialect(&SqlDialect::of(m_info.backend())) {}

Database::~Database() {
    m_failedInTransaction.clear();
    // The embedded engine closes only without open statements. The server frees a connection's statements
    // as it ends: statements that outlive their driver are dropped without a round trip each.
    auto kept = std::move(m_kept);
    if (backend() == Backend::Sqlite)
        kept.clear();
    {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        if (db.isValid())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

QSqlDatabase Database::handle() const {
    return QSqlDatabase::database(m_connectionName, false);
}

// SQLite gives its -wal and -shm files the database file's mode when it makes them; after a spell with a
// read-only database file they keep that mode, and the database stays unwritable once the file is writable
// again. They get the database file's own mode back; a sidecar that cannot is named. Another station closing
// the database deletes its sidecars at any moment: one that is gone is fine, whenever it went.
Status Database::restoreSidecarModes(const QString& file, const std::function<void(const QString&)>& beforeChange) {
    constexpr mode_t writeBits = S_IWUSR | S_IWGRP | S_IWOTH;
    struct stat database {};
    if (::stat(QFile::encodeName(file).constData(), &database) != 0)
        return {};
    const mode_t mode = database.st_mode & 07777;
    for (const char* suffix : {"-wal", "-shm"}) {
        const QString sidecar = file + QLatin1String(suffix);
        const QByteArray name = QFile::encodeName(sidecar);
        struct stat current {};
        if (::stat(name.constData(), &current) != 0)
            continue;
        if ((mode & writeBits & ~current.st_mode) == 0)
            continue;
        if (beforeChange)
            beforeChange(sidecar);
        if (::chmod(name.constData(), mode) != 0 && errno != ENOENT)
            return Status::failure(QStringLiteral("The file %1 is read-only and keeps the database %2 from being "
                                                  "written; give it the database file's permissions")
                                       .arg(sidecar, file));
    }
    return {};
}

QString Database::fileProblemText(int sqliteResultCode, const QString& file) {
    return fileProblem(sqliteResultCode, file);
}

Status Database::createPrivateFile(const QString& file, bool groupWrites) {
    const QByteArray name = QFile::encodeName(file);
    const mode_t mode = newFileMode(QFileInfo(file).absolutePath(), groupWrites);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0)
        return Status::failure(
            QStringLiteral("Cannot create %1: %2").arg(file, QString::fromLocal8Bit(strerror(errno))));
    // The process's umask must not decide who reads it.
    const int changed = ::fchmod(fd, mode);
    ::close(fd);
    if (changed != 0)
        return Status::failure(QStringLiteral("Cannot set the permissions of %1").arg(file));
    return {};
}

bool Database::isMissingFile(const ConnectionInfo& info) {
    return info.backend() == Backend::Sqlite && !info.file.trimmed().isEmpty() && !QFileInfo(info.file).isFile();
}

Result<std::shared_ptr<Database>> Database::open(const ConnectionInfo& info, int timeoutSeconds, bool mayCreate) {
    DatabaseLimits limits;
    limits.connectSeconds = timeoutSeconds;
    return open(info, limits, mayCreate);
}

Result<std::shared_ptr<Database>> Database::open(const ConnectionInfo& info, const DatabaseLimits& limits,
                                                 bool mayCreate) {
    const QString name = QStringLiteral("parlowen-%1").arg(connectionCounter.fetchAndAddRelaxed(1));
    std::shared_ptr<Database> database(new Database(info, name));
    database->m_limits = limits;
    QSqlDatabase db = QSqlDatabase::addDatabase(database->m_dialect->driverName(), name);
    if (!db.isValid())
        return Result<std::shared_ptr<Database>>::failure(
            QStringLiteral("The database driver %1 is not installed").arg(database->m_dialect->driverName()));

    if (info.backend() == Backend::Sqlite) {
        if (info.file.trimmed().isEmpty())
            return Result<std::shared_ptr<Database>>::failure(QStringLiteral("No database file is named"));
        QFileInfo file(info.file);
        if (!file.absoluteDir().exists())
            return Result<std::shared_ptr<Database>>::failure(
                QStringLiteral("The folder of the database file %1 does not exist").arg(info.file));
        if (file.isDir())
            return Result<std::shared_ptr<Database>>::failure(
                QStringLiteral("%1 is a folder, not a database file").arg(info.file));
        // SQLite would create a missing file as a new, empty database: a deleted or misnamed file must
        // not come back empty without anyone noticing.
        if (!mayCreate && !file.exists())
            return Result<std::shared_ptr<Database>>::failure(
                QStringLiteral("The database file %1 does not exist; 'parlowenctl init' creates it").arg(info.file));
        if (file.exists()) {
            Status sidecars = restoreSidecarModes(info.file);
            if (!sidecars)
                return Result<std::shared_ptr<Database>>::failure(sidecars.error());
        } else if (Status created = createPrivateFile(info.file, true); !created) {
            // SQLite makes its -wal and -shm files with the database file's mode.
            return Result<std::shared_ptr<Database>>::failure(created.error());
        }
        db.setDatabaseName(info.file);
        // Several stations may write at once: wait for each other, but only as long as the limit allows.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(limits.lockWaitMs));
    } else {
        QString host = info.host.trimmed();
        int port = -1;
        const int colon = host.lastIndexOf(QLatin1Char(':'));
        if (colon > 0) {
            bool ok = false;
            const int p = host.mid(colon + 1).toInt(&ok);
            if (ok) {
                port = p;
                host.truncate(colon);
            }
        }
        if (info.integratedSecurity) {
            // The operating-system account signs on through the local socket (peer) or Kerberos.
            if (host == QLatin1String(".") || host.compare(QLatin1String("(local)"), Qt::CaseInsensitive) == 0 ||
                host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
                host.clear();
        } else {
            db.setUserName(info.user);
            db.setPassword(info.password);
        }
        if (!host.isEmpty())
            db.setHostName(host);
        if (port > 0)
            db.setPort(port);
        db.setDatabaseName(info.database);
        // A dropped network link is noticed by the keepalives within about 15 seconds of silence.
        db.setConnectOptions(QStringLiteral("connect_timeout=%1;keepalives=1;keepalives_idle=5;"
                                            "keepalives_interval=2;keepalives_count=3")
                                 .arg(limits.connectSeconds));
    }

    if (!db.open()) {
        const QString problem =
            info.backend() == Backend::Sqlite ? fileProblem(sqliteCode(db.lastError()), info.file) : QString();
        qCDebug(lcDb) << "Opening the database failed:" << db.lastError().text();
        return Result<std::shared_ptr<Database>>::failure(problem.isEmpty() ? describe(db.lastError()) : problem,
                                                          ErrorKind::NoConnection);
    }

    // Every step of the opening is checked: a step that waited out the lock limit ends the opening, so the
    // whole opening waits at most once (an ignored step would let the next one wait again).
    auto step = [&](QSqlQuery& query, const QString& sql) -> Status {
        if (query.exec(sql))
            return {};
        const QSqlError error = query.lastError();
        qCDebug(lcDb) << "Opening the database failed at" << sql << ":" << error.text();
        if (info.backend() == Backend::Sqlite) {
            const QString problem = fileProblem(sqliteCode(error), info.file);
            if (!problem.isEmpty())
                return Status::failure(problem, database->m_dialect->isBusy(error) ? ErrorKind::Timeout
                                                                                   : ErrorKind::NoConnection);
        }
        if (database->m_dialect->isTimeout(error))
            return Status::failure(busyMessage(limits.lockWaitMs), ErrorKind::Timeout);
        return Status::failure(describe(error), ErrorKind::NoConnection);
    };
    auto refused = [](const Status& status) {
        return Result<std::shared_ptr<Database>>::failure(status.error(), status.errorKind());
    };

    if (info.backend() == Backend::Sqlite) {
        if (!registerFold(db))
            return Result<std::shared_ptr<Database>>::failure(
                QStringLiteral("The embedded database cannot compare names (no name function)"));
        QSqlQuery pragma(db);
        // WAL lets the display and counters read while a kiosk writes. Switching to it writes to the file,
        // so it is done only on a database that holds the system's tables, never on someone else's file.
        if (Status read = step(pragma, QStringLiteral("select count(*) from sqlite_master where type = 'table' and "
                                                      "name = 'parlowen_schema'"));
            !read)
            return refused(read);
        const bool ours = pragma.next() && pragma.value(0).toInt() > 0;
        pragma.finish();
        if (ours) {
            if (Status wal = step(pragma, QStringLiteral("pragma journal_mode=wal")); !wal)
                return refused(wal);
            pragma.finish();
        }
    }
    QSqlQuery setup(db);
    for (const QString& sql : database->m_dialect->connectionSetup(limits)) {
        if (Status done = step(setup, sql); !done)
            return refused(done);
    }
    return database;
}

const QString& Database::noConnectionText() {
    static const QString text = QStringLiteral("No database connection");
    return text;
}

bool Database::isAlive() const {
    QSqlDatabase db = handle();
    if (!db.isOpen())
        return false;
    // Through the statement path, so a server that stopped answering is given up at the statement limit.
    const auto probe = first(QStringLiteral("select 1"));
    return probe.ok() && probe->has_value();
}

QSqlQuery* Database::keptStatement(const QString& sql) const {
    // Only a text that runs again and again is worth a statement kept on the server (prepare, then one round
    // trip per run); a command that runs its statements once or twice sends each in one round trip.
    if (m_runs.size() > 1024)
        m_runs.clear();
    int& runs = m_runs[sql];
    ++runs;
    if (runs < 3 || m_inUse.contains(sql))
        return nullptr;
    auto found = m_kept.find(sql);
    if (found != m_kept.end())
        return found->get();
    // A connection keeps a bounded set; texts built per call (lists of keys) do not pile up.
    if (m_kept.size() >= 128)
        return nullptr;
    auto query = std::make_shared<QSqlQuery>(handle());
    query->setForwardOnly(true);
    if (!query->prepare(sql)) {
        if (m_depth > 0)
            m_failedInTransaction.push_back(std::move(*query));
        return nullptr;
    }
    return m_kept.insert(sql, std::move(query))->get();
}

void Database::forgetStatement(const QString& sql) const {
    auto found = m_kept.find(sql);
    if (found == m_kept.end())
        return;
    // A statement that failed may be stale (a table changed under it); it is prepared afresh next time. In a
    // failed server transaction it can only be freed after the rollback.
    if (m_depth > 0)
        m_failedInTransaction.push_back(std::move(**found));
    m_kept.erase(found);
}

namespace {

// The statement with its values written in as literals by the driver's own quoting, for a server statement
// that runs once: one round trip instead of prepare, execute and free. Every value goes in quoted (numbers
// too), so the server infers its type from where it stands, as it does for a parameter.
QString boundText(const QSqlDriver& driver, const QString& sql, const QVariantList& params) {
    QString text;
    text.reserve(sql.size() + params.size() * 8);
    qsizetype next = 0;
    QChar quote;
    for (const QChar c : sql) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            text += c;
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
            text += c;
            continue;
        }
        if (c != QLatin1Char('?') || next >= params.size()) {
            text += c;
            continue;
        }
        const QVariant& value = params.at(next++);
        if (value.isNull()) {
            text += QLatin1String("NULL");
            continue;
        }
        QString literal;
        switch (value.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
            literal = QLatin1Char('\'') + value.toString() + QLatin1Char('\'');
            break;
        default: {
            QSqlField field(QString(), value.metaType());
            field.setValue(value);
            literal = driver.formatValue(field);
            break;
        }
        }
        text += literal;
    }
    return text;
}

} // namespace

template <typename Fn> auto Database::run(const QString& sql, const QVariantList& params, Fn&& read) const {
    using R = decltype(read(std::declval<QSqlQuery&>()));
    QSqlDatabase db = handle();
    if (!db.isOpen())
        return R::failure(noConnectionText(), ErrorKind::NoConnection);
    // Another station may hold the embedded file for a moment: the driver's busy timeout (the lock limit) is
    // the one wait; a statement still refused after it fails as a timeout and is never run again on its own.
    {
        QSqlQuery* kept = params.isEmpty() ? nullptr : keptStatement(sql);
        std::optional<QSqlQuery> once;
        QSqlQuery* query = kept;
        bool ok = false;
        // The server ends a statement at the statement limit itself; past it (and a second more) the server is
        // taken as gone and the connection is closed from here.
        const int fd = serverSocket(db);
        const quint64 guard =
            fd < 0 ? 0
                   : HungServerGuard::instance().arm(fd, HungServerGuard::Clock::now() +
                                                             std::chrono::milliseconds(m_limits.statementMs + 1000));
        if (kept) {
            for (int i = 0; i < params.size(); ++i)
                kept->bindValue(i, params.at(i));
            ok = kept->exec();
        } else {
            once.emplace(db);
            once->setForwardOnly(true);
            query = &*once;
            if (params.isEmpty()) {
                ok = once->exec(sql);
            } else if (backend() == Backend::Postgres) {
                ok = once->exec(boundText(*db.driver(), sql, params));
            } else {
                ok = once->prepare(sql);
                if (ok) {
                    for (const QVariant& p : params)
                        once->addBindValue(p);
                    ok = once->exec();
                }
            }
        }
        const bool serverGone = guard != 0 && HungServerGuard::instance().disarm(guard);
        if (serverGone) {
            if (kept)
                forgetStatement(sql);
            qCDebug(lcDb) << "The database server did not answer within" << m_limits.statementMs + 1000
                          << "ms; the connection was closed";
            return R::failure(QStringLiteral("The database server did not answer for %1 seconds; the connection "
                                             "was closed")
                                  .arg(QString::number((m_limits.statementMs + 1000) / 1000.0, 'g', 3)),
                              ErrorKind::NoConnection);
        }
        if (ok) {
            // The kept statement is busy while its rows are read (a reader may run other statements meanwhile).
            if (kept)
                m_inUse.insert(sql);
            auto result = read(*query);
            if (kept) {
                m_inUse.remove(sql);
                // Done with its rows: an embedded reader would otherwise hold its read lock.
                kept->finish();
            }
            return result;
        }
        const QSqlError error = query->lastError();
        if (kept) {
            forgetStatement(sql);
        } else if (m_depth > 0) {
            // A failed statement aborts the server's transaction; its prepared form can only be freed after the
            // rollback (freeing it now only fails, noisily).
            m_failedInTransaction.push_back(std::move(*once));
        }
        return failureOf<R>(error);
    }
}

template <typename R> R Database::failureOf(const QSqlError& error) const {
    if (m_dialect->isBusy(error))
        return R::failure(busyMessage(m_limits.lockWaitMs), ErrorKind::Timeout);
    if (backend() == Backend::Sqlite) {
        // A damaged file, a full disk or a read-only folder is said as such, whatever the statement.
        const QString problem = fileProblem(sqliteCode(error), m_info.file);
        if (!problem.isEmpty()) {
            qCDebug(lcDb) << problem << ":" << error.text();
            return R::failure(problem);
        }
    }
    if (m_dialect->isTimeout(error)) {
        // The server's own words (with the statement it was running) are for the log, not for people.
        qCInfo(lcDb).noquote() << "Statement timed out:" << describe(error);
        return R::failure(busyMessage(m_limits.lockWaitMs), ErrorKind::Timeout);
    }
    if (m_dialect->isConflict(error))
        return R::failure(describe(error), ErrorKind::Conflict);
    if (m_dialect->isUniqueViolation(error))
        return R::failure(describe(error), ErrorKind::UniqueViolation);
    return R::failure(describe(error));
}

Result<Rows> Database::select(const QString& sql, const QVariantList& params) const {
    return run(sql, params, [this](QSqlQuery& query) -> Result<Rows> {
        const QSqlRecord record = query.record();
        QStringList names;
        names.reserve(record.count());
        for (int i = 0; i < record.count(); ++i)
            names << record.fieldName(i).toLower();
        auto shared = std::make_shared<const QStringList>(std::move(names));
        Rows rows;
        while (query.next()) {
            QVariantList values;
            values.reserve(record.count());
            for (int i = 0; i < record.count(); ++i)
                values << normalised(query.value(i));
            rows.append(Row(shared, std::move(values)));
        }
        // The last step of a statement is where the embedded engine commits a change that returns rows (and
        // where a busy or full file shows): rows read before a failed end were never stored.
        if (query.lastError().isValid())
            return failureOf<Result<Rows>>(query.lastError());
        return rows;
    });
}

Status Database::forEach(const QString& sql, const QVariantList& params,
                         const std::function<bool(const Row&)>& fn) const {
    return Status::of(run(sql, params, [&](QSqlQuery& query) -> Result<bool> {
        const QSqlRecord record = query.record();
        QStringList names;
        names.reserve(record.count());
        for (int i = 0; i < record.count(); ++i)
            names << record.fieldName(i).toLower();
        auto shared = std::make_shared<const QStringList>(std::move(names));
        QVariantList values;
        while (query.next()) {
            values.clear();
            values.reserve(record.count());
            for (int i = 0; i < record.count(); ++i)
                values << normalised(query.value(i));
            if (!fn(Row(shared, values)))
                return true;
        }
        if (query.lastError().isValid())
            return failureOf<Result<bool>>(query.lastError());
        return true;
    }));
}

Result<std::optional<Row>> Database::first(const QString& sql, const QVariantList& params) const {
    auto rows = select(sql, params);
    if (!rows)
        return Result<std::optional<Row>>::failureFrom(rows);
    if (rows->isEmpty())
        return std::optional<Row>();
    return std::optional<Row>(rows->constFirst());
}

Result<QStringList> Database::texts(const QString& sql, const QVariantList& params, int column) const {
    auto rows = select(sql, params);
    if (!rows)
        return Result<QStringList>::failureFrom(rows);
    QStringList values;
    values.reserve(rows->size());
    for (const Row& row : std::as_const(*rows))
        values << row.text(column);
    return values;
}

Result<int> Database::exec(const QString& sql, const QVariantList& params) const {
    return run(sql, params, [](QSqlQuery& query) -> Result<int> { return query.numRowsAffected(); });
}

Result<qint64> Database::insert(const QString& table, const QString& keyColumn, const Fields& fields) const {
    QStringList names;
    QVariantList values;
    for (const auto& [name, value] : fields) {
        names << name;
        values << value;
    }
    // Both engines return the assigned key from the insert itself.
    const QString sql = names.isEmpty()
                            ? QStringLiteral("insert into %1 default values returning %2").arg(table, keyColumn)
                            : QStringLiteral("insert into %1 (%2) values (%3) returning %4")
                                  .arg(table, names.join(QLatin1String(", ")), placeholders(names.size()), keyColumn);
    return run(sql, values, [this](QSqlQuery& query) -> Result<qint64> {
        if (!query.next())
            return query.lastError().isValid()
                       ? failureOf<Result<qint64>>(query.lastError())
                       : Result<qint64>::failure(QStringLiteral("The database returned no key for the new row"));
        const qint64 key = query.value(0).toLongLong();
        // The key is read before the statement has ended; only its end (where the embedded engine commits
        // outside a transaction) says whether the row is stored.
        while (query.next()) {
        }
        if (query.lastError().isValid())
            return failureOf<Result<qint64>>(query.lastError());
        return key;
    });
}

Status Database::insertRow(const QString& table, const Fields& fields) const {
    QStringList names;
    QVariantList values;
    for (const auto& [name, value] : fields) {
        names << name;
        values << value;
    }
    return Status::of(exec(QStringLiteral("insert into %1 (%2) values (%3)")
                               .arg(table, names.join(QLatin1String(", ")), placeholders(names.size())),
                           values));
}

Result<int> Database::update(const QString& table, const QString& keyColumn, qint64 key, const Fields& fields) const {
    if (fields.isEmpty())
        return 0;
    QStringList sets;
    QVariantList values;
    for (const auto& [name, value] : fields) {
        sets << name + QStringLiteral(" = ?");
        values << value;
    }
    values << key;
    return exec(QStringLiteral("update %1 set %2 where %3 = ?").arg(table, sets.join(QLatin1String(", ")), keyColumn),
                values);
}

Result<int> Database::remove(const QString& table, const QString& keyColumn, qint64 key) const {
    return exec(QStringLiteral("delete from %1 where %2 = ?").arg(table, keyColumn), {key});
}

Result<QStringList> Database::columns(const QString& table) const {
    return run(QStringLiteral("select * from %1 where 1 = 0").arg(table), {},
               [](QSqlQuery& query) -> Result<QStringList> {
                   const QSqlRecord record = query.record();
                   QStringList names;
                   for (int i = 0; i < record.count(); ++i)
                       names << record.fieldName(i);
                   return names;
               });
}

Result<QStringList> Database::tables() const {
    // Read with a statement of our own: a failure is a failure, never an empty list of tables.
    return texts(m_dialect->tableNames());
}

Status Database::begin(int depth) const {
    // depth 0 opens the transaction, deeper levels are savepoints inside it.
    const QString sql =
        depth == 0 ? m_dialect->beginTransaction() : QStringLiteral("savepoint parlowen_sp%1").arg(depth);
    return Status::of(exec(sql));
}

Status Database::end(int depth, bool commit) const {
    QString sql;
    if (depth == 0)
        sql = commit ? QStringLiteral("commit") : QStringLiteral("rollback");
    else
        sql = commit ? QStringLiteral("release savepoint parlowen_sp%1").arg(depth)
                     : QStringLiteral("rollback to savepoint parlowen_sp%1").arg(depth);
    Status status = Status::of(exec(sql));
    if (!commit || depth == 0)
        m_failedInTransaction.clear();
    return status;
}

Status Database::transaction(const std::function<Status()>& fn) const {
    const int depth = m_depth;
    // A lost conflict is decided by the server at once, so a few whole runs are enough.
    const int attempts = depth == 0 ? 5 : 1;
    Status status;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        Status opened = begin(depth);
        if (!opened)
            return opened;
        ++m_depth;
        status = fn();
        --m_depth;
        if (status) {
            Status committed = end(depth, true);
            if (committed)
                return status;
            status = committed;
        }
        (void)end(depth, false);
        // The server has already decided against the other side: the run is repeated at once.
        if (status.errorKind() != ErrorKind::Conflict)
            return status;
    }
    return status;
}

} // namespace parlowen
