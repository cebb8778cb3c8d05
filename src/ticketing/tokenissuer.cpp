#include "ticketing/tokenissuer.h"

#include "core/station.h"
#include "ticketing/ticketprinter.h"
#include "ticketing/ticketprintout.h"

#include <algorithm>

namespace parlowen {

namespace {

IssueOutcome failed(const QString& error) {
    IssueOutcome outcome;
    outcome.kind = IssueOutcome::Kind::Failed;
    outcome.error = error;
    return outcome;
}

} // namespace

TokenIssuer::TokenIssuer(Station& station, TicketPrintout& printout, TicketPrinter* printer)
    : m_station(station)
    , m_printout(printout)
    , m_printer(printer) {}

const QString& TokenIssuer::limitMessage() {
    static const QString text = QStringLiteral("Limit");
    return text;
}

QDate TokenIssuer::date() const {
    return m_date.isValid() ? m_date : m_station.clock().today();
}

void TokenIssuer::selectEntry(qint16 serviceKey, const QString& caption) {
    m_entryKey = serviceKey;
    m_entryCaption = caption;
}

Result<qint16> TokenIssuer::getToken(qint16 serviceKey) const {
    const Database* db = m_station.db();
    if (!db)
        return Result<qint16>::failure(QStringLiteral("The database connection is not open"));
    auto highest = db->first(QStringLiteral("select max(tickno) from tblticket where servauto = ? and tickdate = ?"),
                             {static_cast<int>(serviceKey), Clock::dayText(date())});
    if (!highest)
        return Result<qint16>::failure(highest.error());
    // Counted in a wider type so that a full day (32767) is refused as "Limit" instead of wrapping.
    qint64 next = 0;
    if (highest->has_value() && !(*highest)->isNull(0)) {
        next = (*highest)->number(0) + 1;
    } else {
        auto start = db->first(QStringLiteral("select startno from tblService where servauto = ?"),
                               {static_cast<int>(serviceKey)});
        if (!start)
            return Result<qint16>::failure(start.error());
        next = start->has_value() ? (*start)->number(0) : 0;
    }
    // Past the 16-bit range there is no number left: -1, which issuing refuses as "Limit".
    if (next > MaxNumber)
        return static_cast<qint16>(-1);
    return static_cast<qint16>(next);
}

IssueOutcome TokenIssuer::getEnd(qint16 number) {
    IssueOutcome outcome = claimAndPrint(number, m_entryKey, m_entryCaption, TicketKind{});
    if (outcome.issued())
        resetDate();
    return outcome;
}

IssueOutcome TokenIssuer::getEndBulk(qint16 number, qint16 serviceKey, const QString& serviceName) {
    return claimAndPrint(number, serviceKey, serviceName, TicketKind{});
}

IssueOutcome TokenIssuer::issue(qint16 number, qint16 serviceKey, const QString& caption, const TicketKind& kind) {
    return claimAndPrint(number, serviceKey, caption, kind);
}

Result<qint64> TokenIssuer::addRc(qint16 number, const QString& prefix) {
    auto stored = store(number, prefix, m_entryKey, TicketKind{});
    if (stored)
        resetDate();
    return stored;
}

Result<qint64> TokenIssuer::addRcBulk(qint16 number, const QString& prefix, qint16 serviceKey) {
    return store(number, prefix, serviceKey, TicketKind{});
}

Result<qint64> TokenIssuer::store(qint16 number, const QString& prefix, qint16 serviceKey,
                                  const TicketKind& kind) const {
    const Database* db = m_station.db();
    if (!db)
        return Result<qint64>::failure(QStringLiteral("The database connection is not open"));
    const Clock& clock = m_station.clock();
    return db->insert(QStringLiteral("tblTicket"), QStringLiteral("tickAuto"),
                      {{QStringLiteral("servAuto"), static_cast<int>(serviceKey)},
                       {QStringLiteral("tickno"), static_cast<int>(number)},
                       {QStringLiteral("tickDate"), Clock::dayText(date())},
                       {QStringLiteral("tickTime"), clock.timeText()},
                       {QStringLiteral("call"), QStringLiteral("0")},
                       {QStringLiteral("no_abr"), prefix + QString::number(number)},
                       {QStringLiteral("attended"), static_cast<int>(kind.attended)},
                       {QStringLiteral("ttype"), kind.type},
                       {QStringLiteral("appTime"), kind.appTime.isEmpty() ? clock.hourMinute() : kind.appTime}});
}

IssueOutcome TokenIssuer::claimAndPrint(qint16 number, qint16 serviceKey, const QString& caption,
                                        const TicketKind& kind) {
    const Database* db = m_station.db();
    if (!db)
        return failed(QStringLiteral("The database connection is not open"));

    auto service = db->first(QStringLiteral("select endno, abrno, servdesc from tblService where servAuto = ?"),
                             {static_cast<int>(serviceKey)});
    if (!service) {
        if (m_showMessages)
            m_station.prompt().message(service.error(), {}, Prompt::Icon::Critical);
        return failed(service.error());
    }
    if (!service->has_value()) {
        // A service deleted since the kiosk listed it: nothing to number.
        const QString error = QStringLiteral("The service no longer exists");
        if (m_showMessages)
            m_station.prompt().message(error, {}, Prompt::Icon::Critical);
        return failed(error);
    }
    const Row& row = **service;
    // Numbers are 16-bit: a range set beyond 32767 ends there instead of wrapping.
    const qint64 endno = std::min<qint64>(row.number(0), MaxNumber);
    const QString prefix = row.text(1);
    const QString description = row.text(2);

    qint64 candidate = number;
    int retries = 0;
    for (;;) {
        if (candidate < 0 || candidate > endno) {
            if (m_showMessages)
                m_station.prompt().message(limitMessage());
            IssueOutcome outcome;
            outcome.kind = IssueOutcome::Kind::Limit;
            outcome.token.retries = retries;
            return outcome;
        }
        const auto n = static_cast<qint16>(candidate);
        auto stored = store(n, prefix, serviceKey, kind);
        if (stored) {
            IssueOutcome outcome;
            outcome.kind = IssueOutcome::Kind::Issued;
            outcome.token = {*stored, n, prefix + QString::number(n), serviceKey, Clock::dayText(date()), retries};
            if (m_printer) {
                for (int copy = 0; copy < m_station.values().printCopies; ++copy)
                    m_printout.startPrint(*m_printer, outcome.token.text, serviceKey, caption, description);
            }
            return outcome;
        }
        if (!db->lastWasUniqueViolation()) {
            if (m_showMessages)
                m_station.prompt().message(stored.error(), {}, Prompt::Icon::Critical);
            return failed(stored.error());
        }
        // Another station took this number a moment ago: apply the numbering rule again.
        ++retries;
        auto next = getToken(serviceKey);
        if (!next) {
            if (m_showMessages)
                m_station.prompt().message(next.error(), {}, Prompt::Icon::Critical);
            return failed(next.error());
        }
        candidate = *next < 0 ? MaxNumber + 1 : std::max<qint64>(*next, candidate + 1);
    }
}

} // namespace parlowen
