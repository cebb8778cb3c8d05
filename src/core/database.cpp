#include "core/database.h"

#include <QAtomicInt>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <QTime>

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

Result<std::shared_ptr<Database>> Database::open(const ConnectionInfo& info, int timeoutSeconds) {
    const QString name = QStringLiteral("parlowen-%1").arg(connectionCounter.fetchAndAddRelaxed(1));
    std::shared_ptr<Database> database(new Database(info, name));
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
        db.setDatabaseName(info.file);
        // Several stations may write at once: wait for each other instead of failing at once.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(timeoutSeconds * 1000));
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
        db.setConnectOptions(QStringLiteral("connect_timeout=%1").arg(timeoutSeconds));
    }

    if (!db.open())
        return Result<std::shared_ptr<Database>>::failure(describe(db.lastError()));

    if (info.backend() == Backend::Sqlite) {
        QSqlQuery pragma(db);
        // WAL lets the display and counters read while a kiosk writes.
        pragma.exec(QStringLiteral("pragma journal_mode=wal"));
        pragma.exec(QStringLiteral("pragma synchronous=normal"));
    } else {
        QSqlQuery setup(db);
        setup.exec(QStringLiteral("set client_min_messages to warning"));
    }
    return database;
}

template <typename Fn>
auto Database::run(const QString& sql, const QVariantList& params, Fn&& read) const {
    using R = decltype(read(std::declval<QSqlQuery&>()));
    m_lastUnique = false;
    QSqlDatabase db = handle();
    if (!db.isOpen())
        return R::failure(QStringLiteral("The database connection is not open"));
    // A writer of another station can hold the embedded database for longer than the busy timeout
    // under heavy load; such a statement is simply run again a few times.
    for (int attempt = 0;; ++attempt) {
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
        if (m_dialect->isBusy(error) && attempt < 20) {
            QThread::msleep(20 + 10 * attempt);
            continue;
        }
        m_lastUnique = m_dialect->isUniqueViolation(error);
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
        return Result<std::optional<Row>>::failure(rows.error());
    if (rows->isEmpty())
        return std::optional<Row>();
    return std::optional<Row>(rows->constFirst());
}

Result<QStringList> Database::texts(const QString& sql, const QVariantList& params, int column) const {
    auto rows = select(sql, params);
    if (!rows)
        return Result<QStringList>::failure(rows.error());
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
    return run(QStringLiteral("select * from %1 where 1 = 0").arg(table), {}, [](QSqlQuery& query) -> Result<QStringList> {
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

Status Database::transaction(const std::function<Status()>& fn) const {
    QSqlDatabase db = handle();
    if (!db.transaction())
        return Status::failure(describe(db.lastError()));
    Status status = fn();
    if (!status) {
        db.rollback();
        return status;
    }
    if (!db.commit()) {
        const QString error = describe(db.lastError());
        db.rollback();
        return Status::failure(error);
    }
    return status;
}

} // namespace parlowen
