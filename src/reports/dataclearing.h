#pragma once

#include "core/grid.h"
#include "core/result.h"

#include <QDate>
#include <QList>

namespace parlowen {

class Database;

// Removal of old queue data: chosen ticket rows, and the call rows before a day. Deleting tickets leaves
// their call rows, and deleting calls leaves the tickets.
class DataClearing final {
public:
    explicit DataClearing(const Database& db)
        : m_db(db) {}

    // The keys of a grid selection, walked from its end row back to its start row: a selection made from
    // bottom to top (end above start) walks no rows; header and blank rows (empty key cell) are skipped.
    static QList<qint64> selectedKeys(const Grid& grid, int startRow, int endRow);

    // Deletes the tickets in one transaction: all of them or, when one fails, none. Returns the number deleted.
    Result<int> deleteTickets(const QList<qint64>& keys) const;
    // Deletes every call row of the days before the given day; the day itself is kept.
    Result<int> deleteCallsBefore(const QDate& day) const;

private:
    const Database& m_db;
};

} // namespace parlowen
