#pragma once

#include "core/database.h"

#include <QDate>

namespace parlowen {

// The tickets of a day as operators and other systems read them: key, token, service name, type, call flag,
// status, counter key, time issued, appointment time, time called, time finished; in issue order.
Result<Rows> dayTickets(const Database& db, const QDate& day);

// One stored ticket row, all columns; none when the key is not there.
Result<std::optional<Row>> ticketRow(const Database& db, qint64 ticketKey);

} // namespace parlowen
