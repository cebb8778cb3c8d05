/*
 * Builds the JSON that the web side shows from database reads: waiting estimates of the active
 * services, a day's call rows, one ticket by code or key, and the board of recent calls. Each
 * method returns a Result and passes any database or estimator failure up through failureFrom
 * instead of a partial list. ticket resolves the code to a key of today and goes through
 * ticketByKey, which is ticketsByKeys for one key, so all three build the same object. WebData
 * keeps only references to the database, clock and settings, so they must outlive it.
 */
#include "web/webdata.h"

#include "core/clock.h"
#include "core/lookups.h"
#include "core/settings.h"
#include "ticketing/ticketcodes.h"
#include "ticketing/waitestimate.h"

#include <QSet>

#include <cmath>

namespace parlowen {

WebData::WebData(const Database& db, const Clock& clock, const Settings& settings)
    : m_db(db)
    , m_clock(clock)
    , m_settings(settings) {}

QJsonObject WebData::estimateJson(const WaitEstimate& e) {
    QJsonObject o;
    o.insert(QStringLiteral("service"), e.service);
    o.insert(QStringLiteral("waiting"), e.waiting);
    o.insert(QStringLiteral("counters"), e.counters);
    // Rounded to one decimal: 7.46 becomes 74.6, rounds to 75 and goes out as 7.5.
    o.insert(QStringLiteral("serviceMinutes"), std::round(e.serviceMinutes * 10.0) / 10.0);
    // With no range, low and high are JSON null rather than absent or zero.
    o.insert(QStringLiteral("low"), e.range ? QJsonValue(e.range->low) : QJsonValue(QJsonValue::Null));
    o.insert(QStringLiteral("high"), e.range ? QJsonValue(e.range->high) : QJsonValue(QJsonValue::Null));
    return o;
}

Result<QJsonArray> WebData::services() const {
    auto all = WaitEstimator(m_db, m_clock).forActiveServices();
    if (!all)
        return Result<QJsonArray>::failureFrom(all);
    QJsonArray list;
    for (const WaitEstimate& e : std::as_const(*all))
        list.append(estimateJson(e));
    return list;
}

Result<QJsonArray> WebData::calls(const QDate& day) const {
    // Every call row of the day is listed, so a recalled ticket shows once per call, unlike board.
    auto rows = m_db.select(QStringLiteral("select tikno, counter, drName from tblCall where tickDate = ? "
                                           "order by callAuto desc"),
                            {Clock::dayText(day)});
    if (!rows)
        return Result<QJsonArray>::failureFrom(rows);
    QJsonArray list;
    for (const Row& r : *rows) {
        list.append(QJsonObject{{QStringLiteral("token"), r.text(0)},
                                {QStringLiteral("counter"), r.text(1)},
                                {QStringLiteral("detail"), r.text(2)},
                                {QStringLiteral("date"), Clock::dayText(day)}});
    }
    return list;
}

Result<std::optional<QJsonObject>> WebData::ticket(const QString& code) const {
    // A failed lookup is an error; a code with no ticket of today is a success with an empty
    // optional.
    auto key = TicketCodes::ticketOfDay(m_db, code, m_clock.todayText());
    if (!key)
        return Result<std::optional<QJsonObject>>::failureFrom(key);
    if (!key->has_value())
        return std::optional<QJsonObject>();
    return ticketByKey(**key);
}

Result<std::optional<QJsonObject>> WebData::ticketByKey(qint64 ticketKey) const {
    using R = Result<std::optional<QJsonObject>>;
    // A key the estimator does not return comes back as none, not as an error.
    auto all = ticketsByKeys({ticketKey});
    if (!all)
        return R::failureFrom(all);
    const auto found = all->constFind(ticketKey);
    return found == all->constEnd() ? std::optional<QJsonObject>() : std::optional<QJsonObject>(*found);
}

Result<QHash<qint64, QJsonObject>> WebData::ticketsByKeys(const QList<qint64>& ticketKeys) const {
    using R = Result<QHash<qint64, QJsonObject>>;
    // Only the tickets the estimator returns get an object; the other keys are simply absent from
    // the hash.
    auto estimates = WaitEstimator(m_db, m_clock).forTickets(ticketKeys);
    if (!estimates)
        return R::failureFrom(estimates);
    QHash<qint64, QJsonObject> result;
    for (const WaitEstimate& w : std::as_const(*estimates)) {
        QJsonObject o;
        o.insert(QStringLiteral("token"), w.token);
        o.insert(QStringLiteral("service"), w.service);
        o.insert(QStringLiteral("status"), w.state);
        o.insert(QStringLiteral("ahead"), w.ahead);
        o.insert(QStringLiteral("low"), w.range ? QJsonValue(w.range->low) : QJsonValue(QJsonValue::Null));
        o.insert(QStringLiteral("high"), w.range ? QJsonValue(w.range->high) : QJsonValue(QJsonValue::Null));
        // Empty text when there is no range, matching the null low and high.
        o.insert(QStringLiteral("range"), w.range ? w.range->text() : QString());
        QString counter;
        // Only a called ticket gets a counter, at the cost of one more query each; a failure here
        // fails the whole batch, not just this ticket.
        if (w.state == QLatin1String("called")) {
            // The counter's name as the display shows it: the newest call row of the ticket.
            auto call =
                m_db.first(QStringLiteral("select counter from tblCall where tickAuto = ? order by callAuto desc") +
                               m_db.dialect().limit(1),
                           {w.ticketKey});
            if (!call)
                return R::failureFrom(call);
            if (call->has_value())
                counter = (*call)->text(0).trimmed();
        }
        o.insert(QStringLiteral("counter"), counter);
        result.insert(w.ticketKey, o);
    }
    return result;
}

Result<QJsonArray> WebData::board(const QString& theme, int lines) const {
    QList<qint64> counters;
    // A blank theme skips the lookup and leaves counters empty, which below means every counter.
    if (!theme.trimmed().isEmpty()) {
        auto themeKey = getThemeId(m_db, theme);
        if (!themeKey)
            return Result<QJsonArray>::failureFrom(themeKey);
        // A key of 0 is treated as an unknown name: counters stays empty and no row is filtered
        // out.
        if (*themeKey != 0)
            counters = m_settings.counterKeys(*themeKey);
    }
    // Enough rows for the lines even when recalls repeat tokens; the newest call of each ticket counts.
    auto rows = m_db.select(QStringLiteral("select tikno, counter, drName, tickAuto, servAuto from tblCall where "
                                           "tickDate = ? order by callAuto desc") +
                                m_db.dialect().limit(lines * 4 + 20),
                            {m_clock.todayText()});
    if (!rows)
        return Result<QJsonArray>::failureFrom(rows);
    QJsonArray list;
    QSet<qint64> seen;
    for (const Row& r : *rows) {
        // Rows are kept only when their servAuto value is among the theme's counter keys.
        if (!counters.isEmpty() && !counters.contains(r.number(4)))
            continue;
        const qint64 ticket = r.number(3);
        // Rows come newest first, so the first row of a ticket is its latest call and earlier
        // calls of it are skipped.
        if (seen.contains(ticket))
            continue;
        seen.insert(ticket);
        list.append(QJsonObject{{QStringLiteral("token"), r.text(0)},
                                {QStringLiteral("counter"), r.text(1)},
                                {QStringLiteral("detail"), r.text(2)}});
        if (list.size() >= lines)
            break;
    }
    return list;
}

} // namespace parlowen
