#pragma once

#include "core/dialect.h"
#include "core/result.h"

#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

namespace parlowen {

// Where the shared database is: an embedded SQLite file or a PostgreSQL server.
struct ConnectionInfo {
    QString host;     // "sqlite" for the embedded database, else host or host:port of the server
    QString database; // server database name
    QString user;
    QString password;
    QString file;                    // the SQLite file (also what backup and restore copy)
    bool integratedSecurity = false; // connect as the operating-system user, without a password

    Backend backend() const;
};

// One row of a result, read by position or by column name (names match without regard to case).
// Day and time values come back as 'yyyy-MM-dd' and 'HH:mm:ss' text on every engine.
class Row final {
public:
    Row() = default;
    Row(std::shared_ptr<const QStringList> names, QVariantList values);

    int count() const { return static_cast<int>(m_values.size()); }
    QVariant value(int column) const;
    QVariant value(QStringView name) const;
    QString text(int column) const { return value(column).toString(); }
    QString text(QStringView name) const { return value(name).toString(); }
    qint64 number(int column) const { return value(column).toLongLong(); }
    qint64 number(QStringView name) const { return value(name).toLongLong(); }
    bool isNull(int column) const { return value(column).isNull(); }
    int indexOf(QStringView name) const;
    const QStringList& names() const;
    const QVariantList& values() const { return m_values; }

private:
    std::shared_ptr<const QStringList> m_names; // lower-cased
    QVariantList m_values;
};

using Rows = QList<Row>;
// Column name and value pairs of an insert or update, in column order.
using Fields = QList<QPair<QString, QVariant>>;

// The database every station shares. Statements bind their values; typed text never becomes SQL.
// Errors come back as values so that each caller can skip or report as its screen requires.
class Database final {
    Q_DISABLE_COPY_MOVE(Database)

public:
    ~Database();

    // An embedded database file is created only when mayCreate is set ('parlowenctl init'); otherwise a
    // missing file is refused with a message naming it and the command that creates it.
    static Result<std::shared_ptr<Database>> open(const ConnectionInfo& info, int timeoutSeconds = 10,
                                                  bool mayCreate = false);
    // The embedded database file the values name does not exist (or is no file).
    static bool isMissingFile(const ConnectionInfo& info);

    Backend backend() const { return m_dialect->backend(); }
    const SqlDialect& dialect() const { return *m_dialect; }
    const ConnectionInfo& info() const { return m_info; }

    // A select with '?' placeholders; the whole result is fetched.
    Result<Rows> select(const QString& sql, const QVariantList& params = {}) const;
    // The first row of a select, or an empty optional when there is none.
    Result<std::optional<Row>> first(const QString& sql, const QVariantList& params = {}) const;
    // One column of every row as text, in the order returned (the names of a drop-down list).
    Result<QStringList> texts(const QString& sql, const QVariantList& params = {}, int column = 0) const;
    // Any statement; returns the number of rows it changed.
    Result<int> exec(const QString& sql, const QVariantList& params = {}) const;
    // Inserts one row and returns the key the database assigned to keyColumn.
    Result<qint64> insert(const QString& table, const QString& keyColumn, const Fields& fields) const;
    // Inserts one row into a table without a key column.
    Status insertRow(const QString& table, const Fields& fields) const;
    Result<int> update(const QString& table, const QString& keyColumn, qint64 key, const Fields& fields) const;
    Result<int> remove(const QString& table, const QString& keyColumn, qint64 key) const;
    // Column names of a table in their stored order.
    Result<QStringList> columns(const QString& table) const;
    QStringList tables() const;

    // Runs fn inside one transaction; rolls back when it fails.
    Status transaction(const std::function<Status()>& fn) const;

    // The last statement failed because a unique key already held its values.
    bool lastWasUniqueViolation() const { return m_lastUnique; }
    QSqlDatabase handle() const;

private:
    Database(ConnectionInfo info, QString connectionName);
    template <typename Fn>
    auto run(const QString& sql, const QVariantList& params, Fn&& read) const;

    ConnectionInfo m_info;
    QString m_connectionName;
    const SqlDialect* m_dialect;
    mutable bool m_lastUnique = false;
};

} // namespace parlowen
