/*
 * Test helpers that write one waiting ticket into tblTicket and read ticket rows and single
 * numbers back. Any database failure stops the whole test run through qFatal instead of returning
 * an error, so callers can use each result directly.
 */
#include "common/waitingtickets.h"

#include <QtGlobal>

namespace parlowen::test {

qint64 addTicket(Database& db, const WaitingTicket& t) {
    // The token text in no_abr joins prefix and number, so prefix "C" and number 12 give "C12". An
    // empty appTime takes the first five characters of the issue time, so "08:30:00" gives
    // "08:30". call is written as '0' for every ticket.
    auto key = db.insert(QStringLiteral("tblTicket"), QStringLiteral("tickAuto"),
                         {{QStringLiteral("servAuto"), t.service},
                          {QStringLiteral("tickno"), t.number},
                          {QStringLiteral("tickDate"), t.day},
                          {QStringLiteral("tickTime"), t.time},
                          {QStringLiteral("call"), QStringLiteral("0")},
                          {QStringLiteral("no_abr"), t.prefix + QString::number(t.number)},
                          {QStringLiteral("attended"), t.attended},
                          {QStringLiteral("ttype"), t.type},
                          {QStringLiteral("appTime"), t.appTime.isEmpty() ? t.time.left(5) : t.appTime},
                          {QStringLiteral("status"), t.status},
                          {QStringLiteral("ref"), QString()}});
    if (!key)
        qFatal("Ticket insert failed: %s", qPrintable(key.error()));
    return *key;
}

Row ticketRow(Database& db, qint64 key) {
    auto row = db.first(QStringLiteral("select call, attended, attTime, finished, status, no_abr from tblTicket "
                                       "where tickAuto = ?"),
                        {key});
    // A failed query and a query that finds no row both end the run.
    if (!row || !row->has_value())
        qFatal("Ticket %lld not found", key);
    return **row;
}

// The value is the first column of the first row, so the query must return at least one row, such
// as a count(*).
qint64 countOf(Database& db, const QString& sql, const QVariantList& params) {
    auto row = db.first(sql, params);
    if (!row || !row->has_value())
        qFatal("Count failed: %s", qPrintable(row.error()));
    return (**row).number(0);
}

} // namespace parlowen::test
