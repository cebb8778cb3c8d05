#pragma once

#include <QString>

class QSqlError;

namespace parlowen {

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

    // A refused insert because a unique key already holds the values.
    virtual bool isUniqueViolation(const QSqlError& error) const = 0;
    // The statement may be repeated: another station held a lock for longer than the busy timeout.
    virtual bool isBusy(const QSqlError& error) const = 0;
};

} // namespace parlowen
