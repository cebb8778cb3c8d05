#pragma once

#include <QString>

#include <QStringList>

class QSqlError;

namespace parlowen {

struct DatabaseLimits;

// Schema objects only one engine has, created by the versioned migrations through the dialect.
enum class EngineObject {
    // Tells listening displays at once that a call row is new or was reset for a recall (channel
    // "parlowen_calls", the payload the callAuto key); the embedded database has no such channel.
    CallNotification,
};

enum class Backend { Sqlite, Postgres };

// Logical column types of the schema; each engine names them its own way.
// Flag: 1/0 switches (`active`), compared with '1'. Char: one-character codes ('0'/'1' of `call`, `status1`).
enum class ColumnType { Key, Integer, Text, ShortText, Flag, Char, Day, TimeOfDay };

// Everything that differs between the database engines lives here, so no other code asks which engine it runs on.
class SqlDialect {
public:
    virtual ~SqlDialect() = default;

    static const SqlDialect& of(Backend backend);

    virtual Backend backend() const = 0;
    virtual QString driverName() const = 0;
    virtual QString typeName(ColumnType type) const = 0;

    // Equality of a name column with one bound value: case ignored in every script (Ü and ü, ß and SS,
    // İ and i̇, Ω and ω), trailing blanks ignored, like the default collation of the servers the system
    // was first written for.
    virtual QString nameEquals(const QString& column) const = 0;
    // A statement that, run first in a transaction, keeps every other writer of the table waiting until
    // the transaction ends (so a count and a change made on it stay true together); empty where a writing
    // statement already holds the whole database (the embedded engine).
    virtual QString lockForWrite(const QString& table) const = 0;
    // Row limit appended to a select ("top n" of the original statements).
    QString limit(int rows) const;
    // Whole minutes between two times of day, counted as minute boundaries crossed (10:59:59 to 11:00:01 is 1).
    virtual QString minuteDiff(const QString& fromColumn, const QString& toColumn) const = 0;
    // 'HH:mm' text of a time-of-day column or of an 'HH:mm' text column.
    virtual QString hourMinuteText(const QString& column) const = 0;
    // 'yyyy-MM-dd' text of a day column.
    virtual QString dayText(const QString& column) const = 0;
    // Seconds from one time of day to a later one, as a number (negative when the second is earlier).
    virtual QString secondsBetween(const QString& fromColumn, const QString& toColumn) const = 0;
    // The hour (0 to 23) of a time-of-day column, as an integer.
    virtual QString hourOf(const QString& column) const = 0;
    // The continuous percentile (linear interpolation between the two nearest values, nulls left out) of an
    // expression as an aggregate; empty where the engine has no such aggregate, so the caller ranks the values
    // with window functions instead.
    virtual QString percentileCont(const QString& fraction, const QString& expression) const = 0;

    // A refused insert because a unique key already holds the values.
    virtual bool isUniqueViolation(const QSqlError& error) const = 0;
    // The statement may be repeated: another station held the embedded file for longer than the busy timeout.
    virtual bool isBusy(const QSqlError& error) const = 0;
    // The server gave up waiting for a lock or for the statement (the connection's limits).
    virtual bool isTimeout(const QSqlError& error) const = 0;
    // The transaction lost against another station's (deadlock, serialisation failure) and may run again whole.
    virtual bool isConflict(const QSqlError& error) const = 0;

    // A select of the names of the tables of the database (the server's current schema).
    virtual QString tableNames() const = 0;
    // Statements run once on every new connection: waits bounded by the limits, engine options.
    virtual QStringList connectionSetup(const DatabaseLimits& limits) const = 0;
    // The statement that opens a transaction; the embedded database takes its write lock at once, so two
    // writers never deadlock half-way through.
    virtual QString beginTransaction() const = 0;
    // The statements that create an engine-only object; empty where the engine has none.
    virtual QStringList engineObject(EngineObject object) const = 0;

    // The channel on which new and recalled call rows are announced.
    static QString callChannel() { return QStringLiteral("parlowen_calls"); }
};

} // namespace parlowen
