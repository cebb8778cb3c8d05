#pragma once

#include "core/database.h"
#include "core/result.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace parlowen {

class Clock;

// A waiting range in whole minutes, rounded outwards to 5 minutes; low 0 reads "under 5 min".
struct WaitRange {
    int low = 0;
    int high = 0;

    // "under 5 min", "about 10–15 min".
    QString text() const;
    bool operator==(const WaitRange&) const = default;
};

// What a visitor of one service is told: how many wait, how many counters serve, how long one visit takes
// and the waiting range. For a ticket, also the people ahead of it and its state.
struct WaitEstimate {
    qint32 serviceKey = 0;
    QString service;
    qint64 waiting = 0;             // waiting tickets of the service (and directed to its counters)
    qint64 ahead = 0;               // people its counters call before this ticket (or before a new one)
    int counters = 0;               // counters serving now; 0: none of the service worked today
    double serviceMinutes = 0;      // minutes per visit: the day's moving average, else the service's usual minutes
    bool fromToday = false;         // serviceMinutes comes from today's finished visits
    std::optional<WaitRange> range; // none when no counter of the service worked today, or no longer waiting

    // Ticket only: its key, token text and state ("waiting", "called", "finished", "cancelled",
    // "transferred").
    qint64 ticketKey = 0;
    QString token;
    QString state;

    // The range as told ("about 10–15 min"), "—" when there is none.
    QString rangeText() const;
    // Under a service's name on the kiosk: "4 waiting · about 10–15 min".
    QString kioskLabel() const;
};

// The one estimator of waiting times; every place that tells a visitor how long (kiosk, ticket, command, web
// page) asks it. Everything is read fresh from today's tickets of the clock's day:
//  - people ahead: waiting tickets the service's counters call before the given one, in the call engine's
//    order (emergencies first, then issue order), for a new ticket simply every waiting ticket;
//  - counters serving now: counters that called a ticket of the service in the last 15 minutes, at least 1
//    when any counter called one today, 0 when none did (then there is no estimate);
//  - minutes per visit: the average of the last 10 finished visits of today (finished − called), visits
//    longer than 3 × their median left out; before any, the service's usual minutes (5 unless set).
// Estimate = ceil(ahead ÷ counters) × minutes per visit, told as a range: 15 % either side, widened to
// whole 5 minutes and at least 5 minutes wide.
class WaitEstimator final {
public:
    WaitEstimator(const Database& db, const Clock& clock);

    Result<WaitEstimate> forService(qint32 serviceKey) const;
    // The ticket's service, its people ahead and state; a ticket of another day is no longer waiting.
    // An unknown key gives an empty optional.
    Result<std::optional<WaitEstimate>> forTicket(qint64 ticketKey) const;
    // The same for many tickets at once, reading each service's figures once and the people ahead of all its
    // tickets with one statement (a page server refreshing hundreds of open pages). Unknown keys are left out.
    Result<QHash<qint64, WaitEstimate>> forTickets(const QList<qint64>& ticketKeys) const;
    // Every active service, in key order.
    Result<QList<WaitEstimate>> forActiveServices() const;

    static constexpr int defaultMinutes = 5;
    static constexpr int servingWindowMinutes = 15;
    static constexpr int averagedVisits = 10;

    // The minutes the range is built around, for people ahead, counters serving and minutes per visit; none
    // when counters is 0.
    static std::optional<double> expectedMinutes(qint64 ahead, int counters, double minutes);
    // The range around the expected minutes; none when counters is 0.
    static std::optional<WaitRange> range(qint64 ahead, int counters, double minutes);
    // The average of visit lengths (seconds) without those above 3 × their median; none for no visits.
    static std::optional<double> averageSeconds(QList<int> seconds);

    // The service's usual minutes per visit (tblServiceTime), the default when none is stored.
    static Result<int> usualMinutes(const Database& db, qint32 serviceKey);
    static Status saveUsualMinutes(const Database& db, qint32 serviceKey, int minutes);

private:
    // The service's figures and the range for a new ticket.
    Result<WaitEstimate> estimate(qint32 serviceKey, const QString& name) const;

    const Database& m_db;
    const Clock& m_clock;
};

} // namespace parlowen
