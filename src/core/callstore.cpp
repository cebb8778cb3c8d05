/*
 * Runs the call feed's statements on tblCall and turns their rows into CallEntry values, or into a
 * failure carrying the database's error text. Each select is built from the shared column list, a
 * where clause on the day, the counter filter's own SQL fragment and an order clause. The bound
 * values follow the same order: the statement's own values first, then filter.params().
 */
#include "core/callstore.h"

namespace parlowen::callstore {

namespace {

// entryOf reads these columns by position, so adding, moving or dropping one here means changing
// its indexes too. The text ends with the from clause, so callers append their where clause
// straight after it.
const QString callColumns =
    QStringLiteral("callAuto, servAuto, tikno, counter, drName, countNameA, displayNameA from tblCall");

CallEntry entryOf(const Row& row) {
    CallEntry e;
    e.key = row.number(0);
    e.counterKey = row.number(1);
    e.tikno = row.text(2);
    e.counter = row.text(3);
    e.drName = row.text(4);
    e.countNameA = row.text(5);
    e.displayNameA = row.text(6);
    return e;
}

QList<CallEntry> entriesOf(const Rows& rows) {
    QList<CallEntry> entries;
    entries.reserve(rows.size());
    for (const Row& row : rows)
        entries.append(entryOf(row));
    return entries;
}

} // namespace

// A limit of zero or below returns an empty list without touching the database.
Result<QList<CallEntry>> latest(const Database& db, const QString& day, const CounterFilter& filter, int limit) {
    if (limit <= 0)
        return QList<CallEntry>();
    // The day comes first because its placeholder stands before filter.sql() in the statement.
    QVariantList params{day};
    params << filter.params();
    auto rows = db.select(QStringLiteral("select ") + callColumns + QStringLiteral(" where tickDate = ?") +
                              filter.sql() + QStringLiteral(" order by callAuto desc") + db.dialect().limit(limit),
                          params);
    if (!rows)
        return Result<QList<CallEntry>>::failure(rows.error());
    return entriesOf(*rows);
}

Result<std::optional<CallEntry>> oldestWaiting(const Database& db, const QString& day, const CounterFilter& filter) {
    QVariantList params{day};
    params << filter.params();
    auto row =
        db.first(QStringLiteral("select ") + callColumns + QStringLiteral(" where tickDate = ? and status1 = '0'") +
                     filter.sql() + QStringLiteral(" order by callAuto asc") + db.dialect().limit(1),
                 params);
    if (!row)
        return Result<std::optional<CallEntry>>::failure(row.error());
    // No waiting call is a success with an empty optional, not a failure.
    if (!row->has_value())
        return std::optional<CallEntry>();
    return std::optional<CallEntry>(entryOf(**row));
}

Result<bool> take(const Database& db, qint64 callKey) {
    // The status1 = '0' condition makes this a compare-and-set. When two displays take the same
    // key, the second update changes no row and returns false. An unknown key also gives false.
    auto changed =
        db.exec(QStringLiteral("update tblCall set status1 = '1' where callAuto = ? and status1 = '0'"), {callKey});
    if (!changed)
        return Result<bool>::failure(changed.error());
    return *changed == 1;
}

Result<QList<CallEntry>> after(const Database& db, const QString& day, qint64 afterKey, const CounterFilter& filter) {
    // The day and the key go before the filter's values, in the order of their placeholders.
    QVariantList params{day, afterKey};
    params << filter.params();
    auto rows =
        db.select(QStringLiteral("select ") + callColumns + QStringLiteral(" where tickDate = ? and callAuto > ?") +
                      filter.sql() + QStringLiteral(" order by callAuto asc"),
                  params);
    if (!rows)
        return Result<QList<CallEntry>>::failure(rows.error());
    return entriesOf(*rows);
}

Result<qint64> lastKey(const Database& db, const QString& day) {
    auto row = db.first(QStringLiteral("select max(callAuto) from tblCall where tickDate = ?"), {day});
    if (!row)
        return Result<qint64>::failure(row.error());
    return row->has_value() ? (**row).number(0) : qint64(0);
}

} // namespace parlowen::callstore
