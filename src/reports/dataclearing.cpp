/*
 * Turns a grid selection into ticket keys and deletes queue data in the shared Database: tickets
 * with their day's counter rows in one transaction, and call rows before a day. Each delete
 * returns the row count the database reports.
 */
#include "reports/dataclearing.h"

#include "core/database.h"

namespace parlowen {

QList<qint64> DataClearing::selectedKeys(const Grid& grid, int startRow, int endRow) {
    QList<qint64> keys;
    // Keys come out in reverse row order: rows 2 to 4 give the keys of rows 4, 3 and 2. Rows
    // beyond the grid and keys that are not whole numbers are dropped without error.
    for (int row = endRow; row >= startRow; --row) {
        if (row < 0 || row >= grid.rowCount())
            continue;
        const QString key = grid.text(row, 0).trimmed();
        if (key.isEmpty())
            continue;
        bool ok = false;
        const qint64 value = key.toLongLong(&ok);
        if (ok)
            keys << value;
    }
    return keys;
}

Result<int> DataClearing::deleteTickets(const QList<qint64>& keys) const {
    int deleted = 0;
    const Status done = m_db.transaction([&]() -> Status {
        // The counter row goes first because its subquery finds the service and day through the
        // ticket row. A key given twice deletes nothing the second time and adds 0.
        for (qint64 key : keys) {
            // The day's numbering goes on from the highest number still stored, as it always did: the service's
            // counter row of that day starts again from the tickets left.
            auto reset = m_db.exec(QStringLiteral("delete from tblTokenCounter where exists (select 1 from tblTicket t "
                                                  "where t.tickAuto = ? and t.servAuto = tblTokenCounter.servAuto and "
                                                  "t.tickDate = tblTokenCounter.tickDate)"),
                                   {key});
            if (!reset)
                return Status::failure(reset.error());
            auto removed = m_db.exec(QStringLiteral("delete from tblTicket where tickAuto = ?"), {key});
            if (!removed)
                return Status::failure(removed.error());
            deleted += *removed;
        }
        return {};
    });
    if (!done)
        return Result<int>::failure(done.error());
    return deleted;
}

Result<int> DataClearing::deleteCallsBefore(const QDate& day) const {
    return m_db.exec(QStringLiteral("delete from tblCall where tickDate < ?"),
                     {day.toString(QStringLiteral("yyyy-MM-dd"))});
}

} // namespace parlowen
