/*
 * Reads one day's tickets, each joined with its service's name. They come back all at once, row by
 * row through a callback, or as one summary row of count and widest column texts. A separate call
 * reads one ticket by its key. Every day query binds the day as Clock::dayText.
 */
#include "ticketing/ticketqueue.h"

#include "core/clock.h"

namespace parlowen {

namespace {

// The left join keeps a ticket whose service row is gone, with a null servName; tickAuto order is
// issue order.
const QString dayTicketsSql =
    QStringLiteral("select t.tickAuto, t.no_abr, s.servName, t.ttype, t.call, t.status, t.attended, t.tickTime, "
                   "t.appTime, t.attTime, t.finished from tblTicket t left join tblService s on s.servAuto = "
                   "t.servAuto where t.tickDate = ? order by t.tickAuto");

} // namespace

Result<Rows> dayTickets(const Database& db, const QDate& day) {
    return db.select(dayTicketsSql, {Clock::dayText(day)});
}

Status eachDayTicket(const Database& db, const QDate& day, const std::function<bool(const Row&)>& fn) {
    return db.forEach(dayTicketsSql, {Clock::dayText(day)}, fn);
}

Result<std::optional<Row>> dayTicketWidths(const Database& db, const QDate& day) {
    // The widest text of each column, as the rows read back (times of day as 'HH:mm:ss' on both engines).
    QStringList widths;
    // Same columns in the same order as dayTicketsSql, so width i+1 of the result belongs to
    // column i of dayTickets, after the count in column 0.
    for (const char* column : {"t.tickAuto", "t.no_abr", "s.servName", "t.ttype", "t.call", "t.status", "t.attended",
                               "t.tickTime", "t.appTime", "t.attTime", "t.finished"})
        widths << QStringLiteral("coalesce(max(length(cast(%1 as text))), 0)").arg(QLatin1String(column));
    // An empty day still yields one row: count 0 and, through coalesce, widths 0 instead of null.
    return db.first(QStringLiteral("select count(*), %1 from tblTicket t left join tblService s on s.servAuto = "
                                   "t.servAuto where t.tickDate = ?")
                        .arg(widths.join(QLatin1String(", "))),
                    {Clock::dayText(day)});
}

Result<std::optional<Row>> ticketRow(const Database& db, qint64 ticketKey) {
    return db.first(QStringLiteral("select * from tblTicket where tickAuto = ?"), {ticketKey});
}

} // namespace parlowen
