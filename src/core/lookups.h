#pragma once

#include "core/result.h"

#include <QString>

namespace parlowen {

class Database;
class Station;

// Conversions between the names shown in drop-downs and the keys stored in the tables. Each takes the
// first matching row; names match without regard to case and trailing blanks. Not found gives 0 or "".
// Database errors reach the caller.
Result<qint32> getDeptId(const Database& db, const QString& name);
Result<QString> getDeptName(const Database& db, qint32 key);
// The counter's name; also keeps its display name in the station's counterDisplayName ("" when not found).
Result<QString> getCounterName(Station& station, qint32 key);
Result<qint32> getCounterId(const Database& db, const QString& name);
Result<qint32> getServiceId(const Database& db, const QString& name);
Result<QString> getServiceName(const Database& db, qint32 key);
Result<QString> getTokenText(const Database& db, qint32 ticketKey);
Result<qint32> getThemeId(const Database& db, const QString& name);

// True when at least one row of the table holds the key in the column; asked before deleting a row
// that others may still name. Table and column are the program's own names, never typed text.
Result<bool> isReferenced(const Database& db, const QString& table, const QString& column, qint32 key);

} // namespace parlowen
