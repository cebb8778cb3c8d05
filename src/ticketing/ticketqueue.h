#pragma once

#include "core/database.h"

#include <QDate>

namespace parlowen {

// The tickets of a day as operators and other systems read them: key, token, service name, type, call flag,
// status, counter key, time issued, appointment time, time called, time finished; in issue order.
Result<Rows> dayTickets(const Database& db, const QDate& day);

// One stored ticket row, all columns; none when the key is not there.
// The same rows one by one as they come, for listings of any length.
Status eachDayTicket(const Database& db, const QDate& day, const std::function<bool(const Row&)>& fn);
// The number of the day's tickets, then the widest text of each column of dayTickets.
Result<std::optional<Row>> dayTicketWidths(const Database& db, const QDate& day);
Result<std::optional<Row>> ticketRow(const Database& db, qint64 ticketKey);

} // namespace parlowen
