/*
 * Answers the call console's two questions about services with one query each: the names of active
 * services in servAuto order, and whether a named service has any ticket.
 */
#include "counter/consoleservices.h"

#include "core/database.h"

namespace parlowen::consoleservices {

Result<QStringList> activeServices(const Database& db) {
    return db.texts(QStringLiteral("select servName from tblService where active = '1' order by servAuto"));
}

Result<bool> hasTickets(const Database& db, const QString& serviceName) {
    // The dialect supplies the name test and the one-row limit, so the join stops at the first
    // matching ticket.
    auto row = db.first(QStringLiteral("select tblTicket.servAuto from tblService inner join tblTicket on "
                                       "tblService.servAuto = tblTicket.servAuto where ") +
                            db.dialect().nameEquals(QStringLiteral("tblService.servName")) + db.dialect().limit(1),
                        {serviceName});
    if (!row)
        return Result<bool>::failureFrom(row);
    // A row found gives true and none gives false; a failed query is passed on.
    return row->has_value();
}

} // namespace parlowen::consoleservices
