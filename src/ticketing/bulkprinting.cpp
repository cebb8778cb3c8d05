/*
 * Lists the walk-in services, works out where a run starts and issues the run's tokens one by one
 * through the TokenIssuer's bulk path. startingToken and print both look the service up by name.
 * Both work for the issuer's day, and print is normally given the number that startingToken
 * returned.
 */
#include "ticketing/bulkprinting.h"

#include "core/clock.h"
#include "core/database.h"
#include "core/lookups.h"

#include <algorithm>

namespace parlowen {

BulkPrinting::BulkPrinting(const Database& db, TokenIssuer& issuer)
    : m_db(db)
    , m_issuer(issuer) {}

Result<QStringList> BulkPrinting::addCntr() const {
    // The department description is compared through the dialect's name comparison, with "Walk-In"
    // as the bound value.
    return m_db.texts(QStringLiteral("select tblService.servName from tblDept inner join tblService"
                                     " on tblDept.deptAuto = tblService.deptAuto where ") +
                          m_db.dialect().nameEquals(QStringLiteral("tblDept.deptDesc")) +
                          QStringLiteral(" and tblService.active = '1' order by tblService.servAuto"),
                      {QStringLiteral("Walk-In")});
}

Result<int> BulkPrinting::startingToken(const QString& serviceName) const {
    auto key = getServiceId(m_db, serviceName);
    if (!key)
        return Result<int>::failure(key.error());
    // An unknown service gives 0 rather than a failure.
    if (*key == 0)
        return 0;
    // Counted on from the day the run's rows will carry, so a kiosk set to another day starts that day's
    // own sequence instead of continuing today's.
    auto next = m_db.first(QStringLiteral("select coalesce((select max(tickno) + 1 from tblTicket where servAuto = ?"
                                          " and tickDate = ?), (select startno from tblService where servAuto = ?),"
                                          " 0)"),
                           {static_cast<int>(*key), Clock::dayText(m_issuer.date()), static_cast<int>(*key)});
    if (!next)
        return Result<int>::failure(next.error());
    // The coalesce always yields a value; a missing row still falls back to 0.
    return next->has_value() ? static_cast<int>((*next)->number(0)) : 0;
}

BulkRun BulkPrinting::print(const QString& serviceName, int start, int count, const Step& step) {
    BulkRun run;
    auto key = getServiceId(m_db, serviceName);
    if (!key) {
        run.error = key.error();
        return run;
    }
    if (*key == 0) {
        run.error = QStringLiteral("The service no longer exists");
        return run;
    }
    int next = start;
    for (int i = 0; i < count; ++i) {
        IssueOutcome outcome;
        // After a collision the run continues from the number it actually got, instead of running into
        // its own tokens again.
        const int number = std::max(start + i, next);
        // A number outside 0..MaxNumber is refused as Limit without asking the issuer, so the
        // qint16 cast below never wraps.
        if (number > TokenIssuer::MaxNumber || number < 0) {
            outcome.kind = IssueOutcome::Kind::Limit;
        } else {
            outcome = m_issuer.getEndBulk(static_cast<qint16>(number), *key, serviceName);
        }
        ++run.done;
        // A failure counts as done but is neither issued nor a limit; the run ends carrying the
        // issuer's error.
        if (outcome.kind == IssueOutcome::Kind::Failed) {
            run.error = outcome.error;
            break;
        }
        if (outcome.issued()) {
            run.issued << outcome.token;
            next = outcome.token.number + 1;
        } else {
            ++run.limits;
        }
        // A false from step on the last number does not mark the run cancelled, since no number
        // was left to skip.
        if (step && !step(run.done, outcome) && i + 1 < count) {
            run.cancelled = true;
            break;
        }
    }
    return run;
}

} // namespace parlowen
