/*
 * Estimates how long visitors wait. For each service, estimate counts the waiting tickets, the
 * counters serving recently and the average visit length, and range turns them into minutes
 * rounded to fives. forTickets runs one service estimate for all requested tickets of that
 * service, then replaces only the people-ahead count and range of each ticket, following the call
 * order in which waiting emergencies go first. forService, forTicket and forActiveServices are
 * entry points over these two. Counts and visit times come only from tickets of the clock's
 * current day, and any failed query ends the call with that failure.
 */
#include "ticketing/waitestimate.h"

#include "core/clock.h"

#include <QTime>

#include <algorithm>
#include <cmath>

namespace parlowen {

namespace {

// Seconds since midnight of a stored time of day ('HH:mm:ss'); -1 when there is none.
int secondsOf(const QVariant& value) {
    // Tries the first 8 characters as HH:mm:ss, then the first 5 as HH:mm, so 09:30:15 gives 34215
    // and 09:30 gives 34200; text that parses as neither gives -1, like a null.
    if (value.isNull())
        return -1;
    const QString text = value.toString();
    QTime time = QTime::fromString(text.left(8), QStringLiteral("HH:mm:ss"));
    if (!time.isValid())
        time = QTime::fromString(text.left(5), QStringLiteral("HH:mm"));
    return time.isValid() ? time.msecsSinceStartOfDay() / 1000 : -1;
}

// The waiting tickets a service's counters take: those of the service and those directed to its counters.
const QString waitingForService =
    QStringLiteral("select count(*) from tblTicket where tickDate = ? and call = '0' and (servAuto = ? or attended in "
                   "(select cntAuto from tblCounter where servAuto = ?))");

// Cancelled wins over every other field. An uncalled ticket is transferred or waiting by its
// status. A called ticket is finished only when its finish time is at or after its call time, so
// one finished at 09:50 and called again at 10:00 is called; one with no finish time is also
// called.
QString stateOf(const Row& ticket) {
    const QString status = ticket.text(u"status").trimmed();
    if (status.compare(QLatin1String("Cancelled"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("cancelled");
    if (ticket.text(u"call").trimmed() != QLatin1String("1"))
        return status.compare(QLatin1String("Transferred"), Qt::CaseInsensitive) == 0 ? QStringLiteral("transferred")
                                                                                      : QStringLiteral("waiting");
    // A ticket called again after it was finished is being served again.
    const int called = secondsOf(ticket.value(u"attTime"));
    const int finished = secondsOf(ticket.value(u"finished"));
    return finished >= 0 && finished >= called ? QStringLiteral("finished") : QStringLiteral("called");
}

// Rounds down to a multiple of 5: 12.3 gives 10, and 15 stays 15.
int roundDown5(double minutes) {
    return static_cast<int>(std::floor(minutes / 5.0)) * 5;
}

// Rounds up to a multiple of 5: 12.3 gives 15.
int roundUp5(double minutes) {
    return static_cast<int>(std::ceil(minutes / 5.0)) * 5;
}

// Fewer tickets of a service than this are counted one statement each; more read the waiting list once.
constexpr qsizetype countOneByOneBelow = 8;

} // namespace

// A low of 0 is shown as an upper bound only, such as under 5 min.
QString WaitRange::text() const {
    if (low <= 0)
        return QStringLiteral("under %1 min").arg(high);
    return QStringLiteral("about %1\u2013%2 min").arg(low).arg(high);
}

// An estimate without a range shows a dash.
QString WaitEstimate::rangeText() const {
    return range ? range->text() : QStringLiteral("\u2014");
}

QString WaitEstimate::kioskLabel() const {
    return QStringLiteral("%1 waiting \u00b7 %2").arg(waiting).arg(rangeText());
}

WaitEstimator::WaitEstimator(const Database& db, const Clock& clock)
    : m_db(db)
    , m_clock(clock) {}

// Visitors ahead are served counters at a time, so the wait is the number of rounds (ahead divided
// by counters, rounded up) times the visit length. 5 ahead at 2 counters and 4 minutes is 3
// rounds, or 12 minutes. Nobody ahead gives 0, no counters gives no estimate, and negative minutes
// count as 0.
std::optional<double> WaitEstimator::expectedMinutes(qint64 ahead, int counters, double minutes) {
    if (counters <= 0)
        return std::nullopt;
    const qint64 rounds = ahead <= 0 ? 0 : (ahead + counters - 1) / counters;
    return static_cast<double>(rounds) * std::max(0.0, minutes);
}

// Widens the expectation by 15% either way, rounds outward to fives and keeps the range at least 5
// wide. 12 minutes gives 10.2 and 13.8, so 10 to 15; 0 minutes gives 0 to 5, shown as under 5 min.
std::optional<WaitRange> WaitEstimator::range(qint64 ahead, int counters, double minutes) {
    const auto e = expectedMinutes(ahead, counters, minutes);
    if (!e)
        return std::nullopt;
    const double expected = *e;
    WaitRange r;
    r.low = std::max(0, roundDown5(expected * 0.85));
    r.high = std::max(roundUp5(expected * 1.15), r.low + 5);
    return r;
}

// The mean after dropping visits longer than three times the median. For 200, 240, 300 and 1500
// seconds the median is 270 and the cut 810, so 1500 is dropped and the mean is about 247. Empty
// input gives no average.
std::optional<double> WaitEstimator::averageSeconds(QList<int> seconds) {
    if (seconds.isEmpty())
        return std::nullopt;
    // Sorts the list taken by value, leaving the caller's list unchanged.
    std::sort(seconds.begin(), seconds.end());
    const qsizetype n = seconds.size();
    const double median =
        n % 2 == 1 ? seconds.at(n / 2) : (static_cast<double>(seconds.at(n / 2 - 1)) + seconds.at(n / 2)) / 2.0;
    double sum = 0;
    int kept = 0;
    for (int s : std::as_const(seconds)) {
        if (s > 3.0 * median)
            continue;
        sum += s;
        ++kept;
    }
    return kept > 0 ? std::optional<double>(sum / kept) : std::nullopt;
}

Result<int> WaitEstimator::usualMinutes(const Database& db, qint32 serviceKey) {
    auto row = db.first(QStringLiteral("select minutes from tblServiceTime where servAuto = ?"), {int(serviceKey)});
    if (!row)
        return Result<int>::failureFrom(row);
    // No stored row, a null, or a value of 0 or less all fall back to defaultMinutes; only a
    // failed query is an error.
    if (!row->has_value() || (*row)->isNull(0) || (*row)->number(0) <= 0)
        return defaultMinutes;
    return static_cast<int>((*row)->number(0));
}

Status WaitEstimator::saveUsualMinutes(const Database& db, qint32 serviceKey, int minutes) {
    // Delete and insert run in one transaction, so after a successful save the service has exactly
    // one stored row.
    return db.transaction([&]() -> Status {
        auto removed = db.exec(QStringLiteral("delete from tblServiceTime where servAuto = ?"), {int(serviceKey)});
        if (!removed)
            return Status::of(removed);
        return db.insertRow(QStringLiteral("tblServiceTime"),
                            {{QStringLiteral("servAuto"), int(serviceKey)}, {QStringLiteral("minutes"), minutes}});
    });
}

Result<WaitEstimate> WaitEstimator::forService(qint32 serviceKey) const {
    auto name = m_db.first(QStringLiteral("select servName from tblService where servAuto = ?"), {int(serviceKey)});
    if (!name)
        return Result<WaitEstimate>::failureFrom(name);
    // An unknown service key still gets an estimate, with an empty name.
    return estimate(serviceKey, name->has_value() ? (*name)->text(0) : QString());
}

Result<std::optional<WaitEstimate>> WaitEstimator::forTicket(qint64 ticketKey) const {
    using R = Result<std::optional<WaitEstimate>>;
    // One key through the batch path; a key that is not found comes back as an empty optional, not
    // an error.
    auto all = forTickets({ticketKey});
    if (!all)
        return R::failureFrom(all);
    const auto found = all->constFind(ticketKey);
    return found == all->constEnd() ? std::optional<WaitEstimate>() : std::optional<WaitEstimate>(*found);
}

Result<QHash<qint64, WaitEstimate>> WaitEstimator::forTickets(const QList<qint64>& ticketKeys) const {
    using R = Result<QHash<qint64, WaitEstimate>>;
    const QString day = m_clock.todayText();
    // The tickets, a bounded number of keys to a statement.
    QHash<qint32, QList<Row>> byService;
    QList<qint32> serviceOrder;
    QHash<qint32, QString> serviceNames;
    // At most 500 keys per IN list: 1200 keys take three statements of 500, 500 and 200. An empty
    // list runs no statement and returns an empty hash.
    constexpr qsizetype perStatement = 500;
    for (qsizetype first = 0; first < ticketKeys.size(); first += perStatement) {
        const QList<qint64> part = ticketKeys.mid(first, perStatement);
        QVariantList params;
        for (qint64 key : part)
            params << key;
        QStringList marks(part.size(), QStringLiteral("?"));
        auto rows = m_db.select(QStringLiteral("select t.*, s.servName as waitServiceName from tblTicket t left join "
                                               "tblService s on s.servAuto = t.servAuto where t.tickAuto in (%1)")
                                    .arg(marks.join(QStringLiteral(", "))),
                                params);
        if (!rows)
            return R::failureFrom(rows);
        for (const Row& row : *rows) {
            const auto service = static_cast<qint32>(row.number(u"servAuto"));
            // Tickets are grouped by service, keeping the order in which services first appear and
            // the name from the join.
            if (!byService.contains(service)) {
                serviceOrder << service;
                serviceNames.insert(service, row.text(u"waitServiceName"));
            }
            byService[service].append(row);
        }
    }

    QHash<qint64, WaitEstimate> result;
    for (qint32 serviceKey : std::as_const(serviceOrder)) {
        // One full estimate per service supplies the waiting count, the counters and the visit
        // length its tickets share.
        auto base = estimate(serviceKey, serviceNames.value(serviceKey));
        if (!base)
            return R::failureFrom(base);
        const int service = static_cast<int>(serviceKey);
        // People ahead of a ticket are the waiting emergencies (of those, only the earlier ones for an
        // emergency) and the earlier waiting tickets, the call engine's order. A few tickets are counted one
        // by one; for many, the waiting tickets its counters take are read once, in key order, each marked
        // when it is an emergency.
        const QList<Row>& tickets = byService[serviceKey];
        // Below countOneByOneBelow tickets, each is counted with its own statement; from that many
        // on, the waiting list is read once and counted in memory.
        const bool oneByOne = tickets.size() < countOneByOneBelow;
        std::optional<QList<QPair<qint64, bool>>> waitingList;
        for (const Row& ticket : tickets) {
            WaitEstimate e = *base;
            e.ticketKey = ticket.number(u"tickAuto");
            e.token = ticket.text(u"no_abr");
            e.state = stateOf(ticket);
            // Only an uncalled, uncancelled ticket of today is waiting, and a transferred one
            // still is; any other gets 0 ahead and no range.
            const bool waitingNow = ticket.text(u"call").trimmed() != QLatin1String("1") &&
                                    ticket.text(u"tickDate").left(10) == day && e.state != QLatin1String("cancelled");
            if (!waitingNow) {
                e.ahead = 0;
                e.range.reset();
                result.insert(e.ticketKey, e);
                continue;
            }
            const bool emergency =
                ticket.text(u"ttype").trimmed().compare(QLatin1String("E"), Qt::CaseInsensitive) == 0;
            if (oneByOne) {
                // The clause adds a fourth parameter, the ticket key, after the three of
                // waitingForService. An emergency counts only earlier emergencies; any other
                // ticket counts every emergency and every earlier ticket. Neither clause matches
                // the ticket itself.
                const QString before = emergency ? QStringLiteral(" and ttype = 'E' and tickAuto < ?")
                                                 : QStringLiteral(" and (ttype = 'E' or tickAuto < ?)");
                auto ahead = m_db.first(waitingForService + before, {day, service, service, e.ticketKey});
                if (!ahead)
                    return R::failureFrom(ahead);
                e.ahead = ahead->has_value() ? (*ahead)->number(0) : 0;
                e.range = range(e.ahead, e.counters, e.serviceMinutes);
                result.insert(e.ticketKey, e);
                continue;
            }
            // Read on the first ticket that needs it and reused for the rest of that service's
            // tickets.
            if (!waitingList) {
                auto rows = m_db.select(QStringLiteral("select tickAuto, case when ttype = 'E' then 1 else 0 end from "
                                                       "tblTicket where tickDate = ? and call = '0' and (servAuto = ? "
                                                       "or attended in (select cntAuto from tblCounter where servAuto "
                                                       "= ?)) order by tickAuto"),
                                        {day, service, service});
                if (!rows)
                    return R::failureFrom(rows);
                waitingList.emplace();
                for (const Row& r : *rows)
                    waitingList->append({r.number(0), r.number(1) == 1});
            }
            qint64 ahead = 0;
            for (const auto& [key, isEmergency] : std::as_const(*waitingList)) {
                // The same rule as the per-ticket statement. With waiting keys 10, 12 (an
                // emergency), 14 and 15, ticket 14 has 2 ahead, ticket 15 has 3 and ticket 12 has
                // 0.
                if (emergency ? isEmergency && key < e.ticketKey : isEmergency || key < e.ticketKey)
                    ++ahead;
            }
            e.ahead = ahead;
            e.range = range(e.ahead, e.counters, e.serviceMinutes);
            result.insert(e.ticketKey, e);
        }
    }
    return result;
}

Result<QList<WaitEstimate>> WaitEstimator::forActiveServices() const {
    using R = Result<QList<WaitEstimate>>;
    // Only services with active = 1, in key order; one failed estimate fails the whole list.
    auto services = m_db.select(
        QStringLiteral("select servAuto, servName from tblService where active = ? order by servAuto"), {1});
    if (!services)
        return R::failureFrom(services);
    QList<WaitEstimate> list;
    for (const Row& s : *services) {
        auto e = estimate(static_cast<qint32>(s.number(0)), s.text(1));
        if (!e)
            return R::failureFrom(e);
        list.append(std::move(e).value());
    }
    return list;
}

Result<WaitEstimate> WaitEstimator::estimate(qint32 serviceKey, const QString& name) const {
    using R = Result<WaitEstimate>;
    const QString day = m_clock.todayText();
    const int service = static_cast<int>(serviceKey);
    WaitEstimate e;
    e.serviceKey = serviceKey;
    e.service = name;

    auto waiting = m_db.first(waitingForService, {day, service, service});
    if (!waiting)
        return R::failureFrom(waiting);
    e.waiting = waiting->has_value() ? (*waiting)->number(0) : 0;
    // ahead starts as the whole waiting count, the people ahead of a visitor who takes a ticket
    // now.
    e.ahead = e.waiting;

    // Counters that called a ticket of the service today, with the time of their latest call.
    auto counters = m_db.select(QStringLiteral("select attended, max(attTime) from tblTicket where tickDate = ? and "
                                               "call = '1' and servAuto = ? and attended <> 0 group by attended"),
                                {day, service});
    if (!counters)
        return R::failureFrom(counters);
    const int now = m_clock.time().msecsSinceStartOfDay() / 1000;
    // A counter counts as serving when its latest call today falls within servingWindowMinutes of
    // now. The window start is clamped at midnight, and a latest call with no readable time never
    // counts.
    const int since = std::max(0, now - servingWindowMinutes * 60);
    int serving = 0;
    for (const Row& c : *counters) {
        if (secondsOf(c.value(1)) >= since)
            ++serving;
    }
    // When no counter has called a ticket today this gives 0, and so no range; when counters
    // called today but none recently, it still gives 1.
    e.counters = counters->isEmpty() ? 0 : std::max(1, serving);

    // Takes only the latest averagedVisits finished visits, newest finish first, with the row
    // limit written in the database's own syntax.
    auto visits = m_db.select(QStringLiteral("select attTime, finished from tblTicket where tickDate = ? and "
                                             "servAuto = ? and call = '1' and finished is not null and attTime is "
                                             "not null order by finished desc") +
                                  m_db.dialect().limit(averagedVisits),
                              {day, service});
    if (!visits)
        return R::failureFrom(visits);
    QList<int> lengths;
    for (const Row& v : *visits) {
        const int called = secondsOf(v.value(0));
        const int finished = secondsOf(v.value(1));
        // A visit whose finish is before its call, or whose times cannot be read, is left out.
        if (called >= 0 && finished >= called)
            lengths.append(finished - called);
    }
    // Today's visits win; without any, the stored usual minutes are used and fromToday is not set.
    if (const auto average = averageSeconds(lengths)) {
        e.serviceMinutes = *average / 60.0;
        e.fromToday = true;
    } else {
        auto usual = usualMinutes(m_db, serviceKey);
        if (!usual)
            return R::failureFrom(usual);
        e.serviceMinutes = *usual;
    }

    // The range is for a new ticket, behind every waiting one.
    e.range = range(e.ahead, e.counters, e.serviceMinutes);
    return e;
}

} // namespace parlowen
