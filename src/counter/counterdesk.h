#pragma once

#include "core/station.h"
#include "counter/callengine.h"
#include "counter/counterlists.h"

#include <QString>

namespace parlowen {

class Clock;
class Database;
class Settings;

// What a counter screen shows of its call engine, copied out of the request that changed it.
struct CounterView {
    QString status;
    QString token;
    QString lastServed;
    QString pending; // "Total Pending : N", or a dash while no count could be read
    QString currentTicket;
    qint16 callsSinceReport = 0;
};

// The counter a screen works for, as its database worker holds it: the screen's own counter session and the
// call engine acting on it. A desk is used only by the requests of one worker, one after another on the
// worker's thread, each with the connection the worker gives it; the screen sees copies (view()).
class CounterDesk final {
    Q_DISABLE_COPY_MOVE(CounterDesk)

public:
    CounterDesk(const Clock& clock, const Settings& settings, CallEngine::Selection selection);

    CounterSession& session() { return m_session; }
    CallEngine& engine() { return m_engine; }
    const Clock& clock() const { return m_clock; }
    CounterLists::Screen screen() const;

    // The connection of the request that runs now; null between requests.
    void use(Database* db) { m_db = db; }
    Database* database() const { return m_db; }
    // The lists of the session's counter and service on the request's connection.
    CounterLists lists() const;

    CounterView view() const;

private:
    const Clock& m_clock;
    Database* m_db = nullptr;
    CounterSession m_session;
    CallEngine m_engine;
};

} // namespace parlowen
