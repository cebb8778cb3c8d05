#pragma once

#include "core/database.h"
#include "core/result.h"

#include <QString>

#include <atomic>

namespace parlowen {

// Backup and restore of the shared database while stations keep working.
//
// Embedded database: the backup is a consistent copy made with SQLite's online backup (a snapshot of one
// moment while other stations write), written beside the target and then renamed over it; restore first
// checks that the chosen file is a Parlowen database of a schema version this program knows, then copies
// it into the live database with the same online backup (other stations see the restored data at their
// next statement) and brings its schema up to date.
// PostgreSQL: pg_dump and pg_restore (custom format) of the server named in path.txt; restore runs in one
// transaction, so a failing restore leaves the database as it was.
//
// A new backup is written beside the target as data.mdb.part (readable by its user only) and checked before
// it replaces the previous backup: SQLite's quick_check of the copy (a page-exact snapshot of the source, so a
// damaged database is refused), pg_restore reading the whole dump for PostgreSQL. The previous data.mdb stays
// until then. A .part file left by a run that was killed is removed by the next run. Restore refuses a file
// that fails the same check. The client programs run with the connection's lock and statement limits
// (PGOPTIONS) and a time limit of their own, and end with the program that started them.
class DatabaseBackup final {
public:
    explicit DatabaseBackup(ConnectionInfo info, DatabaseLimits limits = {})
        : m_info(std::move(info))
        , m_limits(limits) {}

    // The longest run of one client program (pg_dump, pg_restore); it is stopped after that.
    void setToolTimeLimit(int ms) { m_toolLimitMs = ms; }
    // Set from another thread (a screen that closes) to stop a running client program at once.
    void setCancelFlag(const std::atomic_bool* cancel) { m_cancel = cancel; }

    // The name of every backup copy.
    static QString backupFileName() { return QStringLiteral("data.mdb"); }

    // True when the path names the database file itself (the text as typed, or the same file on disk).
    bool isDatabaseFile(const QString& path) const;
    // The backup file for a target folder.
    static QString targetIn(const QString& folder);

    // Writes the backup copy into the folder and returns its path.
    Result<QString> backup(const QString& folder) const;
    // Whether the file is a backup this station can restore; the reason when it is not.
    Status check(const QString& file) const;
    // Checks the file and replaces the database's content with it.
    Status restore(const QString& file) const;

private:
    Result<QString> backupSqlite(const QString& target) const;
    Result<QString> backupPostgres(const QString& target) const;
    Status checkSqlite(const QString& file) const;
    Status checkPostgres(const QString& file) const;
    Status restoreSqlite(const QString& file) const;
    Status restorePostgres(const QString& file) const;
    Status verifySqlite(const QString& file) const;
    Status verifyPostgresData(const QString& file) const;

    ConnectionInfo m_info;
    DatabaseLimits m_limits;
    int m_toolLimitMs = 30 * 60 * 1000;
    const std::atomic_bool* m_cancel = nullptr;
};

} // namespace parlowen
