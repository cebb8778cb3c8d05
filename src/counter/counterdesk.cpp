/*
 * Builds a desk's call engine around a connection getter that reads m_db at each request. It also
 * derives the lists' screen, the lists themselves and the screen's view from the engine and
 * session.
 */
#include "counter/counterdesk.h"

#include "core/database.h"

namespace parlowen {

CounterDesk::CounterDesk(const Clock& clock, const Settings& settings, CallEngine::Selection selection)
    : m_clock(clock)
    , m_engine(
          [this]() -> Result<std::shared_ptr<Database>> {
              // Without a connection set through use(), the getter fails with NoConnection.
              // Otherwise it returns an aliasing shared_ptr with an empty owner, which points at
              // m_db and never deletes it.
              if (!m_db)
                  return Result<std::shared_ptr<Database>>::failure(Database::noConnectionText(),
                                                                    ErrorKind::NoConnection);
              // The worker owns the connection; the engine borrows it for the request.
              return std::shared_ptr<Database>(std::shared_ptr<Database>(), m_db);
          },
          clock, settings, m_session, selection) {}

// ServiceOrder selection means the call console's lists, and Priority means the terminal's.
CounterLists::Screen CounterDesk::screen() const {
    return m_engine.selection() == CallEngine::Selection::ServiceOrder ? CounterLists::Screen::Console
                                                                       : CounterLists::Screen::Terminal;
}

// Dereferences m_db, so this is valid only during a request, after use() has set a connection.
CounterLists CounterDesk::lists() const {
    CounterLists l(*m_db, m_clock, screen());
    l.setCounter(m_session.counterId, m_session.counterServiceId);
    return l;
}

CounterView CounterDesk::view() const {
    return {m_engine.statusText(),  m_engine.tokenText(),     m_engine.lastServedText(),
            m_engine.pendingText(), m_engine.currentTicket(), m_session.callsSinceReport};
}

} // namespace parlowen
