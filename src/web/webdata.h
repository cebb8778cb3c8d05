#pragma once

#include "core/database.h"
#include "core/result.h"

#include <QDate>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace parlowen {

class Clock;
class Settings;
struct WaitEstimate;

// What parlowen-web shows, read-only: the services with their waiting estimates, the day's calls, one ticket
// by its code and the board of last calls. Nothing here writes, and nothing names an operator, a password,
// a note or another visitor's code.
class WebData final {
public:
    WebData(const Database& db, const Clock& clock, const Settings& settings);

    // [{service, waiting, counters, serviceMinutes, low, high}] of the active services.
    Result<QJsonArray> services() const;
    // [{token, counter, detail, date}] of the day's call rows, newest first.
    Result<QJsonArray> calls(const QDate& day) const;
    // {token, service, status, ahead, low, high, range, counter}; none for an unknown or malformed code and
    // for a ticket of an earlier day.
    Result<std::optional<QJsonObject>> ticket(const QString& code) const;
    // The same for a ticket key (the code already resolved).
    Result<std::optional<QJsonObject>> ticketByKey(qint64 ticketKey) const;
    // The same for many tickets at once (the open pages of a refresh); unknown keys are left out.
    Result<QHash<qint64, QJsonObject>> ticketsByKeys(const QList<qint64>& ticketKeys) const;
    // The last calls of today as the display shows them, newest first, one line per token (a recall moves
    // its line up): [{token, counter, detail}], at most lines, limited to the theme's counters (by theme
    // name; empty or unknown name: every counter).
    Result<QJsonArray> board(const QString& theme, int lines) const;

    static QJsonObject estimateJson(const WaitEstimate& e);

private:
    const Database& m_db;
    const Clock& m_clock;
    const Settings& m_settings;
};

} // namespace parlowen
