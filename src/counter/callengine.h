#pragma once

#include "core/database.h"

#include <QString>

#include <optional>

namespace parlowen {

class Clock;
class Settings;
class Station;
struct CounterSession;

// The calls of one counter station: choosing and taking the next waiting ticket, calling a ticket picked by
// hand, the call rows read by the public display, recall, finish, cancel, the last served ticket and the
// pending count. There is no queue in memory: every decision is a fresh query over today's tickets, so any
// number of counters, kiosks and displays can share the database.
//
// Every operation returns a failed Status when a statement failed, with the text the screen that acted shows
// ("Next could not be completed: ..."); the engine's state (and callsSinceReport) is then as it was before the
// operation. The engine itself never shows a message.
//
// Taking a ticket and writing its call row for the display are one transaction: a failure (or a station that
// dies) between the two leaves the ticket waiting and no call row, never a ticket served that the display
// never shows.
class CallEngine final {
    Q_DISABLE_COPY_MOVE(CallEngine)

public:
    // Priority: the counter terminal (emergency, due appointment, walk-ins and reports interleaved).
    // ServiceOrder: the call console (lowest ticket number of the chosen service).
    enum class Selection { Priority, ServiceOrder };

    // What the console writes into its call rows, read from its counter row when it starts.
    struct ConsoleNames {
        QString displayName;
        QString countNameA;
        QString displayNameA;
    };

    static inline const QString callingText = QStringLiteral("Calling");
    static inline const QString idleText = QStringLiteral("Idle");
    static inline const QString reportKind = QStringLiteral("Report");
    static inline const QString reportDrName = QStringLiteral("Lab Report");

    // session: the counter the engine calls for (counterId, counterServiceId, counter names and
    // callsSinceReport), read and changed by the operations.
    CallEngine(DatabaseSource database, const Clock& clock, const Settings& settings, CounterSession& session,
               Selection selection);
    // The station's shared connection, clock and settings, for the log-in's counter session.
    CallEngine(Station& station, Selection selection);
    ~CallEngine();

    Selection selection() const { return m_selection; }

    // The ticket being served (its tickAuto as text, empty for none), its token text, "Calling"/"Idle",
    // "Last Served : ..." and the pending count.
    const QString& currentTicket() const { return m_state.currentTicket; }
    const QString& tokenText() const { return m_state.tokenText; }
    const QString& statusText() const { return m_state.statusText; }
    const QString& lastServedText() const { return m_state.lastServedText; }
    qint64 pendingCount() const { return m_state.pending; }
    // False until a pending count has been read; the text then shows a dash instead of a count never read.
    bool pendingKnown() const { return m_state.pendingKnown; }
    QString pendingText() const;

    // The default of the show-both setting: the state of the screen's check box.
    void setShowBothDefault(bool on) { m_showBothDefault = on; }
    // The show-both setting as the screen read it for this request (a request run on a worker thread reads no
    // settings); without it the setting is read when a call row is written.
    void setShowBoth(std::optional<bool> on) { m_showBothFixed = on; }
    bool showBoth() const;
    // Console only: the counter names its call rows carry.
    void setConsoleNames(const ConsoleNames& names) { m_console = names; }
    // The key in column 0 of the row selected in the screen's Attended list; the call row of that ticket is
    // rewritten when a new call row cannot be inserted. Empty when nothing is selected.
    void setAttendedSelection(const QString& key) { m_attendedSelection = key; }
    // A transfer hands the current ticket on: Recall, Cancel and Finish act on nothing until the next call.
    void clearCurrentTicket() { m_state.currentTicket.clear(); }

    // Finish the current ticket, make the counter's last ticket current again, and call the next one.
    Status next();
    // Choose the next ticket by the engine's selection and take it. Nothing waiting is not a failure.
    Status callNext();
    // Take the given ticket of today in whatever state it is; kind "Report" records it as a report call on
    // the terminal. A key that is not a ticket of today shows "Idle".
    Status callThis(qint32 ticketKey, const QString& kind = QString());
    // Takes an open ticket row in whatever state it is: called by this counter, shown, recorded, counted.
    Status takeTicket(const Row& row);
    // The call row of the current ticket for the display; callRC1 is the terminal's report call ("Lab Report").
    // An insert that fails rewrites the call row of the Attended selection instead; a failure when neither worked.
    Status callRC();
    Status callRC1();
    // Recall: the current ticket's call row is shown by the display again.
    Status updateRc();
    Status setFinish();
    // The current ticket's status becomes "Cancelled"; it stays current.
    Status cancel();
    Status getLast();
    Status getPending();

    // How many times the pending count was read from the database: a caller that shows the count after an
    // operation reads it again only when the operation did not.
    quint64 pendingReads() const { return m_pendingReads; }

    // The engine's selection, last-served and pending statements with their values, by name: what a query plan
    // check looks at.
    struct Statement {
        QString name;
        QString sql;
        QVariantList params;
    };
    static QList<Statement> statements(const SqlDialect& dialect, const QString& day, qint32 counterId,
                                       qint32 serviceId, const QString& hourMinute);

    // callsSinceReport as kept in the station settings between runs, clamped to 0..32767.
    static qint16 loadCallsSinceReport(Station& station);
    static bool saveCallsSinceReport(Station& station);

private:
    struct State {
        QString currentTicket;
        QString tokenText;
        QString statusText;
        QString lastServedText;
        qint64 pending = 0;
        bool pendingKnown = false;
        qint16 callsSinceReport = 0;
    };
    enum class Record { Call, Report };
    enum class StreakChange { None, Reset, Grow };

    const Database& db() const { return *m_db; }
    // Takes the connection the operation runs on; the failure of an operation without one.
    Status connect(const QString& operation);
    State snapshot() const;
    void restore(const State& state);
    Status fail(const QString& operation, const Status& error) const;
    template <typename T> Status fail(const QString& operation, const Result<T>& error) const {
        return fail(operation, Status::of(error));
    }

    // callNext without restoring the state on failure.
    Status select();
    // setFinish, reporting a failure as one of the operation.
    Status finish(const QString& operation);
    Status priorityNext();
    Status serviceOrderNext();
    // Takes the first row of the selection statement, trying the next candidate while other counters take
    // the rows first. true: taken; false: the selection gave no row.
    Result<bool> takeFirst(const QString& sql, const QVariantList& params, StreakChange change);
    // takeTicket: marks the row called by this counter and writes its call row, in one transaction; then shows
    // it and refreshes the pending count. whileWaiting: only while the row is still waiting (a selection), else
    // in any state. false: another counter took the row first (nothing written).
    Result<bool> takeTicket(const Row& row, bool whileWaiting, Record record, StreakChange change);
    // Writes the call row of the ticket in state (inside the caller's transaction when there is one).
    // Insert: adds the call row; when the database refuses it, refused holds why. Rewrite: writes the call over
    // the call row of the Attended selection instead.
    enum class CallRow { Insert, Rewrite };
    Status recordCall(Record record, const State& state, CallRow how, QString& refused);
    Status recordCallNow(Record record);
    Status refreshPending(State& state);
    void grow(qint16& streak) const;
    QString today() const;

    DatabaseSource m_database;
    const Clock& m_clock;
    const Settings& m_settings;
    CounterSession& m_values;
    std::shared_ptr<Database> m_db;
    Selection m_selection;
    State m_state;
    bool m_showBothDefault = false;
    std::optional<bool> m_showBothFixed;
    ConsoleNames m_console;
    QString m_attendedSelection;
    QString m_operation;
    quint64 m_pendingReads = 0;
};

} // namespace parlowen
