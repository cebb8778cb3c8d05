#include "counter/callengine.h"

#include "core/settings.h"
#include "core/station.h"

#include <limits>

namespace parlowen {

namespace {

const QString lastServedPrefix = QStringLiteral("Last Served : ");
const QString notAvailable = QStringLiteral("Not Available");
const QString pendingPrefix = QStringLiteral("Total Pending : ");
constexpr qint16 streakLimit = std::numeric_limits<qint16>::max();

} // namespace

CallEngine::CallEngine(Station& station, Selection selection)
    : m_station(station)
    , m_selection(selection) {
    m_state.statusText = idleText;
    m_state.lastServedText = lastServedPrefix + notAvailable;
}

CallEngine::~CallEngine() = default;

const Database& CallEngine::db() const {
    return *m_station.db();
}

QString CallEngine::today() const {
    return m_station.clock().todayText();
}

QString CallEngine::pendingText() const {
    return pendingPrefix + QString::number(m_state.pending);
}

bool CallEngine::showBoth() const {
    const SettingKey& key = keys::ShowBoth;
    const QString value = m_station.settings().get(QString::fromLatin1(key.app), QString::fromLatin1(key.section),
                                                   QString::fromLatin1(key.key),
                                                   m_showBothDefault ? QStringLiteral("1") : QStringLiteral("0"));
    bool ok = false;
    return value.trimmed().toInt(&ok) == 1 && ok;
}

CallEngine::State CallEngine::snapshot() const {
    State s = m_state;
    s.callsSinceReport = m_station.values().callsSinceReport;
    return s;
}

void CallEngine::restore(const State& state) {
    m_state = state;
    m_station.values().callsSinceReport = state.callsSinceReport;
}

bool CallEngine::fail(const QString& operation, const QString& error) {
    m_station.prompt().message(QStringLiteral("%1 could not be completed: %2").arg(operation, error),
                               QStringLiteral("Call"), Prompt::Icon::Critical);
    return false;
}

void CallEngine::grow(qint16& streak) const {
    // The count saturates: a counter that never meets a report keeps asking for one first.
    if (streak < streakLimit)
        ++streak;
}

qint16 CallEngine::loadCallsSinceReport(Station& station) {
    const int stored = station.settings().number(keys::CallsSinceReport);
    const qint16 value = static_cast<qint16>(qBound(0, stored, int(streakLimit)));
    station.values().callsSinceReport = value;
    return value;
}

bool CallEngine::saveCallsSinceReport(Station& station) {
    return station.settings().save(keys::CallsSinceReport, QString::number(station.values().callsSinceReport));
}

// ---- operations ----

bool CallEngine::next() {
    const State before = snapshot();
    // The current ticket's service ends with this press; the counter's last ticket stays current until a new
    // one is taken, so Recall and Cancel still act on it when nothing waits.
    bool ok = finish(QStringLiteral("Next"));
    if (ok) {
        m_state.currentTicket.clear();
        ok = getLast() && select();
    }
    if (!ok)
        restore(before);
    return ok;
}

bool CallEngine::callNext() {
    const State before = snapshot();
    const bool ok = select();
    if (!ok)
        restore(before);
    return ok;
}

bool CallEngine::select() {
    m_operation = QStringLiteral("Next");
    return m_selection == Selection::Priority ? priorityNext() : serviceOrderNext();
}

bool CallEngine::priorityNext() {
    const StationValues& v = m_station.values();
    const QString day = today();
    const QString one = db().dialect().limit(1);

    // Emergencies, then appointments whose time has come, directed to this counter, lowest number first.
    auto emergency = takeFirst(QStringLiteral("select * from tblTicket where call = '0' and ttype = 'E' and "
                                              "tickDate = ? and attended = ? order by tickno asc") +
                                   one,
                               {day, int(v.counterId)}, StreakChange::None);
    if (!emergency)
        return false;
    if (*emergency)
        return true;
    auto appointment =
        takeFirst(QStringLiteral("select * from tblTicket where call = '0' and ttype = 'A' and %1 <= ? and "
                                 "tickDate = ? and attended = ? order by tickno asc")
                          .arg(db().dialect().hourMinuteText(QStringLiteral("appTime"))) +
                      one,
                  {m_station.clock().hourMinute(), day, int(v.counterId)}, StreakChange::None);
    if (!appointment)
        return false;
    if (*appointment)
        return true;

    const QString report = QStringLiteral("select * from tblTicket where call = '0' and tickDate = ? and "
                                          "attended = ? and ttype = 'R' order by tickno asc") +
                           one;
    const QVariantList reportParams = {day, int(v.counterId)};
    const QString walkIn = QStringLiteral("select * from tblTicket where call = '0' and tickDate = ? and "
                                          "servAuto = ? and ttype = 'N' order by tickno asc") +
                           one;
    const QVariantList walkInParams = {day, int(v.counterServiceId)};

    for (;;) {
        // Everything waiting for this counter; two rows tell "none", "only one" and "more than one" apart.
        // The two halves of the condition are read separately so each walks its own index.
        const QString two = db().dialect().limit(2);
        const QString half = QStringLiteral("select * from tblTicket where call = '0' and tickDate = ? and %1 = ? "
                                            "order by tickAuto asc") +
                             two;
        auto waiting =
            db().select(QStringLiteral("select * from (%1) directed union select * from (%2) served "
                                       "order by tickAuto asc")
                                .arg(half.arg(QStringLiteral("attended")), half.arg(QStringLiteral("servAuto"))) +
                            two,
                        {day, int(v.counterId), day, int(v.counterServiceId)});
        if (!waiting)
            return fail(m_operation, waiting.error());
        if (waiting->isEmpty())
            return true; // nothing changes on the screen, the pending count included
        if (waiting->size() == 1) {
            // The only ticket is taken whatever its type, direction or appointment time.
            const Row& only = waiting->constFirst();
            const StreakChange change =
                only.text(QStringLiteral("ttype")) == QLatin1String("R") ? StreakChange::Reset : StreakChange::Grow;
            const Outcome outcome = takeTicket(only, true, Record::Call, change);
            if (outcome == Outcome::Failed)
                return false;
            if (outcome == Outcome::Taken)
                return true;
            continue; // another counter took it first: look again
        }
        break;
    }

    if (m_station.values().callsSinceReport >= 2) {
        auto r = takeFirst(report, reportParams, StreakChange::Reset);
        if (!r)
            return false;
        if (*r)
            return true;
    }
    auto w = takeFirst(walkIn, walkInParams, StreakChange::Grow);
    if (!w)
        return false;
    if (*w)
        return true;

    m_state.statusText = idleText;
    auto last = takeFirst(report, reportParams, StreakChange::Reset);
    if (!last)
        return false;
    return true;
}

bool CallEngine::serviceOrderNext() {
    auto taken = takeFirst(QStringLiteral("select * from tblTicket where call = '0' and tickDate = ? and servAuto = ? "
                                          "order by tickno asc") +
                               db().dialect().limit(1),
                           {today(), int(m_station.values().counterServiceId)}, StreakChange::None);
    if (!taken)
        return false;
    if (!*taken)
        m_state.statusText = idleText;
    return true;
}

std::optional<bool> CallEngine::takeFirst(const QString& sql, const QVariantList& params, StreakChange change) {
    // Each lost race means another counter took a row of this selection, so the loop ends.
    for (;;) {
        auto row = db().first(sql, params);
        if (!row) {
            fail(m_operation, row.error());
            return std::nullopt;
        }
        if (!row->has_value())
            return false;
        switch (takeTicket(**row, true, Record::Call, change)) {
        case Outcome::Taken:
            return true;
        case Outcome::Failed:
            return std::nullopt;
        case Outcome::Lost:
            break;
        }
    }
}

CallEngine::Outcome CallEngine::takeTicket(const Row& row, bool whileWaiting, Record record, StreakChange change) {
    const qint64 key = row.number(QStringLiteral("tickAuto"));
    QString sql = QStringLiteral("update tblTicket set call = '1', attended = ?, attTime = ?, status = 'Finished' "
                                 "where tickAuto = ?");
    // A selection takes the row only while it is still waiting, so two counters never call one ticket.
    if (whileWaiting)
        sql += QStringLiteral(" and call = '0'");
    auto changed = db().exec(sql, {int(m_station.values().counterId), m_station.clock().timeText(), key});
    if (!changed) {
        fail(m_operation, changed.error());
        return Outcome::Failed;
    }
    if (*changed == 0)
        return Outcome::Lost;

    m_state.statusText = callingText;
    m_state.tokenText = row.text(QStringLiteral("no_abr"));
    m_state.currentTicket = QString::number(key);
    qint16& streak = m_station.values().callsSinceReport;
    if (change == StreakChange::Reset)
        streak = 0;
    else if (change == StreakChange::Grow)
        grow(streak);

    // The ticket is called from here on: later failures are reported but the screen shows the call.
    recordCall(record);
    State refreshed = m_state;
    if (refreshPending(refreshed))
        m_state.pending = refreshed.pending;
    return Outcome::Taken;
}

bool CallEngine::takeTicket(const Row& row) {
    m_operation = QStringLiteral("Call");
    const State before = snapshot();
    const Outcome outcome = takeTicket(row, false, Record::Call, StreakChange::None);
    if (outcome == Outcome::Failed) {
        restore(before);
        return false;
    }
    if (outcome == Outcome::Lost)
        m_state.statusText = idleText;
    return true;
}

bool CallEngine::callThis(qint32 ticketKey, const QString& kind) {
    m_operation = QStringLiteral("Call");
    const State before = snapshot();
    auto row =
        db().first(QStringLiteral("select * from tblTicket where tickDate = ? and tickAuto = ?"), {today(), ticketKey});
    if (!row)
        return fail(m_operation, row.error());
    if (!row->has_value()) {
        m_state.statusText = idleText;
        return true;
    }
    const Record record = m_selection == Selection::Priority && kind == reportKind ? Record::Report : Record::Call;
    const Outcome outcome = takeTicket(**row, false, record, StreakChange::None);
    if (outcome == Outcome::Failed) {
        restore(before);
        return false;
    }
    if (outcome == Outcome::Lost) // deleted between the two statements
        m_state.statusText = idleText;
    return true;
}

bool CallEngine::callRC() {
    m_operation = QStringLiteral("Call");
    return recordCall(Record::Call);
}

bool CallEngine::callRC1() {
    m_operation = QStringLiteral("Call");
    return recordCall(Record::Report);
}

bool CallEngine::recordCall(Record record) {
    const StationValues& v = m_station.values();
    const bool console = m_selection == Selection::ServiceOrder;
    const bool both = showBoth();
    QString drName;
    if (record == Record::Report)
        drName = reportDrName;
    else if (both)
        drName = v.counterName;

    // Columns 1 to 7 in their stored order; the console adds its second-language names.
    Fields fields = {{QStringLiteral("servAuto"), int(v.counterId)},
                     {QStringLiteral("tikno"), m_state.tokenText},
                     {QStringLiteral("counter"), console ? m_console.displayName : v.counterDisplayName},
                     {QStringLiteral("status1"), QStringLiteral("0")},
                     {QStringLiteral("tickAuto"), m_state.currentTicket.toInt()},
                     {QStringLiteral("tickDate"), today()},
                     {QStringLiteral("drName"), drName}};
    if (console) {
        if (both)
            fields.append({QStringLiteral("countNameA"), m_console.countNameA});
        fields.append({QStringLiteral("displayNameA"), m_console.displayNameA});
    }

    auto inserted = db().insert(QStringLiteral("tblCall"), QStringLiteral("callAuto"), fields);
    if (inserted)
        return true;

    // The row cannot be added: the call row of the ticket selected in the Attended list carries this call.
    bool rewritten = false;
    bool keyOk = false;
    const int selected = m_attendedSelection.toInt(&keyOk);
    if (keyOk) {
        auto existing = db().first(QStringLiteral("select callAuto from tblCall where tickAuto = ?"), {selected});
        if (existing && existing->has_value()) {
            auto updated =
                db().update(QStringLiteral("tblCall"), QStringLiteral("callAuto"), (**existing).number(0), fields);
            rewritten = updated.ok() && *updated > 0;
        }
    }
    // Without any call row the display never shows the call: the operator has to know.
    if (!rewritten)
        m_station.prompt().message(QStringLiteral("The call of %1 could not be recorded for the display: %2")
                                       .arg(m_state.tokenText, inserted.error()),
                                   QStringLiteral("Call"), Prompt::Icon::Critical);
    return rewritten;
}

bool CallEngine::updateRc() {
    if (m_state.currentTicket.isEmpty())
        return true;
    // The newest call row of the ticket is this counter's call; the display takes it again.
    auto row = db().first(QStringLiteral("select callAuto from tblCall where tickAuto = ? order by callAuto desc") +
                              db().dialect().limit(1),
                          {m_state.currentTicket.toInt()});
    if (!row)
        return fail(QStringLiteral("Recall"), row.error());
    if (!row->has_value())
        return true;
    auto done = db().exec(QStringLiteral("update tblCall set status1 = '0' where callAuto = ?"), {(**row).number(0)});
    if (!done)
        return fail(QStringLiteral("Recall"), done.error());
    return true;
}

bool CallEngine::setFinish() {
    return finish(QStringLiteral("Finish"));
}

bool CallEngine::finish(const QString& operation) {
    if (m_state.currentTicket.isEmpty())
        return true;
    auto done = db().exec(QStringLiteral("update tblTicket set finished = ? where tickAuto = ?"),
                          {m_station.clock().timeText(), m_state.currentTicket.toInt()});
    if (!done)
        return fail(operation, done.error());
    return true;
}

bool CallEngine::cancel() {
    if (m_state.currentTicket.isEmpty())
        return true;
    auto done = db().exec(QStringLiteral("update tblTicket set status = 'Cancelled' where tickAuto = ?"),
                          {m_state.currentTicket.toInt()});
    if (!done)
        return fail(QStringLiteral("Cancel"), done.error());
    return true;
}

bool CallEngine::getLast() {
    auto row = db().first(QStringLiteral("select no_abr, tickAuto from tblTicket where call = '1' and tickDate = ? and "
                                         "attended = ? order by tickAuto desc") +
                              db().dialect().limit(1),
                          {today(), int(m_station.values().counterId)});
    if (!row)
        return fail(QStringLiteral("Last served"), row.error());
    if (!row->has_value()) {
        m_state.lastServedText = lastServedPrefix + notAvailable;
        return true;
    }
    const Row& last = **row;
    m_state.lastServedText = lastServedPrefix + last.text(0);
    m_state.currentTicket = QString::number(last.number(1));
    m_state.tokenText = last.text(0);
    return true;
}

bool CallEngine::getPending() {
    State s = m_state;
    if (!refreshPending(s))
        return false;
    m_state.pending = s.pending;
    return true;
}

bool CallEngine::refreshPending(State& state) {
    const StationValues& v = m_station.values();
    const QString count = QStringLiteral("select count(tickno) from tblTicket where call = '0' and tickDate = ? and ");
    auto byService = db().first(count + QStringLiteral("servAuto = ?"), {today(), int(v.counterServiceId)});
    if (!byService)
        return fail(QStringLiteral("Pending count"), byService.error());
    qint64 total = byService->has_value() ? (**byService).number(0) : 0;
    if (m_selection == Selection::Priority) {
        // A ticket of the counter's service that is also directed to it counts twice, as the screens always showed.
        auto directed = db().first(count + QStringLiteral("attended = ?"), {today(), int(v.counterId)});
        if (!directed)
            return fail(QStringLiteral("Pending count"), directed.error());
        total += directed->has_value() ? (**directed).number(0) : 0;
    }
    state.pending = total;
    return true;
}

} // namespace parlowen
