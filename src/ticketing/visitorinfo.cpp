/*
 * Gathers the waiting lines and the phone link printed on a ticket, each only when the station's
 * settings ask for it. The first database failure is returned instead of a partial result.
 */
#include "ticketing/visitorinfo.h"

#include "core/settings.h"
#include "ticketing/ticketcodes.h"
#include "ticketing/waitestimate.h"

namespace parlowen {

Result<VisitorTicketInfo> visitorTicketInfo(const Database& db, const Clock& clock, const Settings& settings,
                                            qint64 ticketKey) {
    using R = Result<VisitorTicketInfo>;
    VisitorTicketInfo info;
    if (settings.waitInfo()) {
        auto estimate = WaitEstimator(db, clock).forTicket(ticketKey);
        if (!estimate)
            return R::failureFrom(estimate);
        // A ticket the estimator does not find leaves both lines empty and ahead unset.
        if (estimate->has_value()) {
            info.aheadLine = QStringLiteral("People ahead : %1").arg((*estimate)->ahead);
            info.waitLine = QStringLiteral("Estimated wait : ") + (*estimate)->rangeText();
            info.ahead = static_cast<int>((*estimate)->ahead);
            info.waitText = (*estimate)->rangeText();
        }
    }
    const QString address = settings.publicAddress();
    // Without a public address no code is made or looked up, and code and link stay empty.
    if (!address.isEmpty()) {
        auto code = TicketCodes::ensure(db, ticketKey);
        if (!code)
            return R::failureFrom(code);
        info.code = *code;
        info.link = TicketCodes::link(address, info.code);
    }
    return info;
}

} // namespace parlowen
