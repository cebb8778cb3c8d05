#include "core/database.h"

#include "core/logging.h"

#include <QAtomicInt>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTime>

#include <sqlite3.h>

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

// SQLite gives its -wal and -shm files the database file's mode when it makes them; after a spell with a
// read-only database file they keep that mode, and the database stays unwritable once the file is
// writable again. They get the database file's own mode back; a sidecar that cannot is named.
Status restoreSidecarModes(const QString& file) {
    const QFileDevice::Permissions writeBits =
        QFileDevice::WriteOwner | QFileDevice::WriteUser | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    const QFileDevice::Permissions mode = QFile::permissions(file);
    for (const char* suffix : {"-wal", "-shm"}) {
        const QString sidecar = file + QLatin1String(suffix);
        if (!QFileInfo::exists(sidecar))
            continue;
        const QFileDevice::Permissions current = QFile::permissions(sidecar);
        if ((mode & writeBits & ~current) == QFileDevice::Permissions())
            continue;
        if (!QFile::setPermissions(sidecar, mode))
            return Status::failure(QStringLiteral("The file %1 is read-only and keeps the database %2 from being "
                                                  "written; give it the database file's permissions")
                                       .arg(sidecar, file));
    }
    return {};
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
        db.setConnectOptions(QStringLiteral("connect_timeout=%1").arg(limits.connectSeconds));
    }

    if (!db.open())
        return Result<std::shared_ptr<Database>>::failure(describe(db.lastError()), ErrorKind::NoConnection);

    if (info.backend() == Backend::Sqlite) {
        if (!registerFold(db))
            return Result<std::shared_ptr<Database>>::failure(
                QStringLiteral("The embedded database cannot compare names (no name function)"));
        QSqlQuery pragma(db);
        // WAL lets the display and counters read while a kiosk writes. Switching to it writes to the file,
        // so it is done only on a database that holds the system's tables, never on someone else's file.
        pragma.exec(
            QStringLiteral("select count(*) from sqlite_master where type = 'table' and name = 'parlowen_schema'"));
        const bool ours = pragma.next() && pragma.value(0).toInt() > 0;
        pragma.finish();
        if (ours)
            pragma.exec(QStringLiteral("pragma journal_mode=wal"));
    }
    QSqlQuery setup(db);
    for (const QString& sql : database->m_dialect->connectionSetup(limits))
        setup.exec(sql);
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
    QSqlQuery probe(db);
    const bool answered = probe.exec(QStringLiteral("select 1")) && probe.next();
    probe.finish();
    return answered;
}

template <typename Fn> auto Database::run(const QString& sql, const QVariantList& params, Fn&& read) const {
    using R = decltype(read(std::declval<QSqlQuery&>()));
    QSqlDatabase db = handle();
    if (!db.isOpen())
        return R::failure(noConnectionText(), ErrorKind::NoConnection);
    // Another station may hold the embedded file for a moment: the driver's busy timeout (the lock limit) is
    // the one wait; a statement still refused after it fails as a timeout and is never run again on its own.
    {
        QSqlQuery query(db);
        query.setForwardOnly(true);
        bool ok = false;
        if (params.isEmpty()) {
            ok = query.exec(sql);
        } else {
            ok = query.prepare(sql);
            if (ok) {
                for (const QVariant& p : params)
                    query.addBindValue(p);
                ok = query.exec();
            }
        }
        if (ok)
            return read(query);
        const QSqlError error = query.lastError();
        // A failed statement aborts the server's transaction; its prepared form can only be freed after the
        // rollback (freeing it now only fails, noisily).
        if (m_depth > 0)
            m_failedInTransaction.push_back(std::move(query));
        if (m_dialect->isBusy(error))
            return R::failure(busyMessage(m_limits.lockWaitMs), ErrorKind::Timeout);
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
}

Result<Rows> Database::select(const QString& sql, const QVariantList& params) const {
    return run(sql, params, [](QSqlQuery& query) -> Result<Rows> {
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
        return rows;
    });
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
    return run(sql, values, [](QSqlQuery& query) -> Result<qint64> {
        if (!query.next())
            return Result<qint64>::failure(QStringLiteral("The database returned no key for the new row"));
        return query.value(0).toLongLong();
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

QStringList Database::tables() const {
    return handle().tables();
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
