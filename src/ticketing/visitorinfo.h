#pragma once

#include "core/database.h"
#include "core/result.h"

#include <QString>

#include <optional>

namespace parlowen {

class Clock;
class Settings;

// What a ticket tells its visitor beside the token: the two waiting lines under "Now Serving" and the
// ticket's address for a phone. Lines are empty when the station switched them off ("Show waiting time");
// the link is empty without the station's "Public address".
struct VisitorTicketInfo {
    QString aheadLine; // "People ahead : 4"
    QString waitLine;  // "Estimated wait : about 10–15 min"
    std::optional<int> ahead; // the same figures alone: 4
    QString waitText;         // "about 10–15 min"
    QString code;
    QString link;
};

Result<VisitorTicketInfo> visitorTicketInfo(const Database& db, const Clock& clock, const Settings& settings,
                                            qint64 ticketKey);

} // namespace parlowen
