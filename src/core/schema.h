#pragma once

#include "core/database.h"
#include "core/dialect.h"

#include <QList>
#include <QString>

namespace parlowen {

struct ColumnDef {
    QString name;
    ColumnType type;
};

struct TableDef {
    QString name;
    QList<ColumnDef> columns; // in stored order: screens read rows by position
};

// The one place where the shared tables are defined. Creating and upgrading a database goes through
// versioned migrations, so a station may meet a database of an older version and bring it forward.
class Schema final {
public:
    static const QList<TableDef>& tables();
    static const TableDef* table(const QString& name);
    static int currentVersion();

    // The version the database holds; 0 for a database without any of the system's tables.
    static Result<int> version(const Database& db);
    // What a station says about a database without the system's tables: which database, and that
    // 'parlowenctl init' creates them.
    static QString missingMessage(const ConnectionInfo& info);
    // Creates the tables or brings them to the current version; returns the number of migrations applied.
    static Result<int> upgrade(const Database& db);
    // The same, stopping at toVersion (an older version, for upgrade checks).
    static Result<int> upgrade(const Database& db, int toVersion);
};

} // namespace parlowen
