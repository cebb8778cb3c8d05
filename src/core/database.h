#pragma once

#include "core/dialect.h"
#include "core/result.h"

#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <QHash>
#include <QSet>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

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

class Database;
// Where a logic class gets its connection at the moment it acts (the station's shared connection may have been
// replaced since the class was made); a failure is the station's "No database connection".
using DatabaseSource = std::function<Result<std::shared_ptr<Database>>()>;

// How long a connection waits before it gives up with a clear error instead of holding a screen.
struct DatabaseLimits {
    int connectSeconds = 10;
    // Total wait for a lock another station holds: a busy embedded file, or a row or table lock on the server.
    int lockWaitMs = 5000;
    // Longest run of one statement on the server (a frozen or overloaded server).
    int statementMs = 10000;
};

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
    static Result<std::shared_ptr<Database>> open(const ConnectionInfo& info, const DatabaseLimits& limits,
                                                  bool mayCreate = false);
    // The one text of every failure for want of a connection: "No database connection".
    static const QString& noConnectionText();
    // What a person is told when the embedded database file itself is the trouble (damaged, locked by another
    // program, a full disk, not writable), by SQLite's result code; empty for any other failure.
    static QString fileProblemText(int sqliteResultCode, const QString& file);
    // Creates a new empty file readable by its user only (by its folder's group too where the folder is set up
    // for a group of station users: set-group-ID; groupWrites: that group may also write it).
    static Status createPrivateFile(const QString& file, bool groupWrites);
    // The embedded database file the values name does not exist (or is no file).
    static bool isMissingFile(const ConnectionInfo& info);
    // Gives the -wal and -shm files of an embedded database file the file's own mode again; a sidecar that
    // another station deletes meanwhile is fine. beforeChange runs between looking at a sidecar and changing
    // it (a test's fault injected there).
    static Status restoreSidecarModes(const QString& file,
                                      const std::function<void(const QString&)>& beforeChange = {});

    Backend backend() const { return m_dialect->backend(); }
    const SqlDialect& dialect() const { return *m_dialect; }
    const ConnectionInfo& info() const { return m_info; }

    // A select with '?' placeholders; the whole result is fetched.
    Result<Rows> select(const QString& sql, const QVariantList& params = {}) const;
    // The first row of a select, or an empty optional when there is none.
    Result<std::optional<Row>> first(const QString& sql, const QVariantList& params = {}) const;
    // One column of every row as text, in the order returned (the names of a drop-down list).
    Result<QStringList> texts(const QString& sql, const QVariantList& params = {}, int column = 0) const;
    // Every row of a select in turn, as it comes from the database, without holding the result: a listing of
    // a million rows costs the memory of one. fn returns false to stop early. A failure of fn's own is its
    // to report; the Status tells only whether the statement ran and was read to its end.
    Status forEach(const QString& sql, const QVariantList& params, const std::function<bool(const Row&)>& fn) const;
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
    // The names of the tables of the database (the server's current schema); a failure when they cannot be read.
    Result<QStringList> tables() const;

    // Runs fn inside one transaction: everything fn wrote is kept, or nothing when fn (or the commit) fails.
    // A transaction that lost a conflict with another station (deadlock, serialisation failure) runs again as a
    // whole, a few times; a single statement inside it is never repeated on its own. Nested calls are
    // savepoints: their failure undoes only their own part, and the outer transaction goes on.
    Status transaction(const std::function<Status()>& fn) const;
    bool inTransaction() const { return m_depth > 0; }

    // The connection still answers (a server restart closes it without a signal).
    bool isAlive() const;
    const DatabaseLimits& limits() const { return m_limits; }
    QSqlDatabase handle() const;

private:
    Database(ConnectionInfo info, QString connectionName);
    template <typename Fn> auto run(const QString& sql, const QVariantList& params, Fn&& read) const;
    // The failure a statement's error stands for, by kind.
    template <typename R> R failureOf(const QSqlError& error) const;

    // The prepared statement of a text, kept for the life of the connection once it is run a second time.
    // Null when the statement runs once (bound in the text) or the kept one is in use already.
    QSqlQuery* keptStatement(const QString& sql) const;
    void forgetStatement(const QString& sql) const;

    Status begin(int depth) const;
    Status end(int depth, bool commit) const;

    ConnectionInfo m_info;
    QString m_connectionName;
    const SqlDialect* m_dialect;
    DatabaseLimits m_limits;
    mutable int m_depth = 0;
    mutable std::vector<QSqlQuery> m_failedInTransaction;
    // Statements by their text, prepared on this connection; and how often each text has run.
    mutable QHash<QString, std::shared_ptr<QSqlQuery>> m_kept;
    mutable QHash<QString, int> m_runs;
    mutable QSet<QString> m_inUse;
};

} // namespace parlowen
