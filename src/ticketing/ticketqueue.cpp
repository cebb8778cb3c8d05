#include "ticketing/ticketqueue.h"

#include "core/clock.h"

namespace parlowen {

Result<Rows> dayTickets(const Database& db, const QDate& day) {
    return db.select(
        QStringLiteral("select t.tickAuto, t.no_abr, s.servName, t.ttype, t.call, t.status, t.attended, t.tickTime, "
                       "t.appTime, t.attTime, t.finished from tblTicket t left join tblService s on s.servAuto = "
                       "t.servAuto where t.tickDate = ? order by t.tickAuto"),
        {Clock::dayText(day)});
}

Result<std::optional<Row>> ticketRow(const Database& db, qint64 ticketKey) {
    return db.first(QStringLiteral("select * from tblTicket where tickAuto = ?"), {ticketKey});
}

} // namespace parlowen
