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

// The selection statements. Each condition on today's waiting tickets matches the head of an index on (tickDate,
// call, servAuto or attended, ...), so a statement reads the few rows it returns, however many tickets of the day
// are already called.
QString emergencySql(const SqlDialect& d) {
    return QStringLiteral("select * from tblTicket where call = '0' and ttype = 'E' and tickDate = ? and attended = ? "
                          "order by tickno asc") +
           d.limit(1);
}

QString appointmentSql(const SqlDialect& d) {
    return QStringLiteral("select * from tblTicket where call = '0' and ttype = 'A' and %1 <= ? and tickDate = ? and "
                          "attended = ? order by tickno asc")
               .arg(d.hourMinuteText(QStringLiteral("appTime"))) +
           d.limit(1);
}

// The first emergency and the first due appointment directed to the counter, emergency first: both in one
// round trip.
QString urgentSql(const SqlDialect& d) {
    return QStringLiteral("select 1 as urgency, e.* from (%1) e union all select 2 as urgency, a.* from (%2) a "
                          "order by urgency")
        .arg(emergencySql(d), appointmentSql(d));
}

QString reportSql(const SqlDialect& d) {
    return QStringLiteral("select * from tblTicket where call = '0' and tickDate = ? and attended = ? and ttype = 'R' "
                          "order by tickno asc") +
           d.limit(1);
}

QString walkInSql(const SqlDialect& d) {
    return QStringLiteral("select * from tblTicket where call = '0' and tickDate = ? and servAuto = ? and ttype = 'N' "
                          "order by tickno asc") +
           d.limit(1);
}

QString serviceOrderSql(const SqlDialect& d) {
    return QStringLiteral("select * from tblTicket where call = '0' and tickDate = ? and servAuto = ? "
                          "order by tickno asc") +
           d.limit(1);
}

// Everything waiting for a counter; two rows tell "none", "only one" and "more than one" apart. The two halves
// of the condition are read separately so each walks its own index.
QString waitingSql(const SqlDialect& d) {
    const QString half =
        QStringLiteral("select * from tblTicket where call = '0' and tickDate = ? and %1 = ? order by tickAuto asc") +
        d.limit(2);
    return QStringLiteral("select * from (%1) directed union select * from (%2) served order by tickAuto asc")
               .arg(half.arg(QStringLiteral("attended")), half.arg(QStringLiteral("servAuto"))) +
           d.limit(2);
}

QString lastSql(const SqlDialect& d) {
    return QStringLiteral("select no_abr, tickAuto from tblTicket where call = '1' and tickDate = ? and attended = ? "
                          "order by tickAuto desc") +
           d.limit(1);
}

// The terminal counts its service's waiting tickets and those directed to it (a ticket that is both counts
// twice), in one round trip; the console counts its service's alone.
QString pendingSql(bool directedToo) {
    const QString count =
        QStringLiteral("(select count(tickno) from tblTicket where call = '0' and tickDate = ? and %1 = ?)");
    return directedToo ? QStringLiteral("select %1 + %2")
                             .arg(count.arg(QStringLiteral("servAuto")), count.arg(QStringLiteral("attended")))
                       : QStringLiteral("select %1").arg(count.arg(QStringLiteral("servAuto")));
}

} // namespace

QList<CallEngine::Statement> CallEngine::statements(const SqlDialect& d, const QString& day, qint32 counterId,
                                                    qint32 serviceId, const QString& hourMinute) {
    return {{QStringLiteral("emergency"), emergencySql(d), {day, counterId}},
            {QStringLiteral("appointment"), appointmentSql(d), {hourMinute, day, counterId}},
            {QStringLiteral("emergency or appointment"), urgentSql(d), {day, counterId, hourMinute, day, counterId}},
            {QStringLiteral("report"), reportSql(d), {day, counterId}},
            {QStringLiteral("walk-in"), walkInSql(d), {day, serviceId}},
            {QStringLiteral("service order"), serviceOrderSql(d), {day, serviceId}},
            {QStringLiteral("waiting"), waitingSql(d), {day, counterId, day, serviceId}},
            {QStringLiteral("last served"), lastSql(d), {day, counterId}},
            {QStringLiteral("pending, console"), pendingSql(false), {day, serviceId}},
            {QStringLiteral("pending, terminal"), pendingSql(true), {day, serviceId, day, counterId}}};
}

CallEngine::CallEngine(DatabaseSource database, const Clock& clock, const Settings& settings, CounterSession& values,
                       Selection selection)
    : m_database(std::move(database))
    , m_clock(clock)
    , m_settings(settings)
    , m_values(values)
    , m_selection(selection) {
    m_state.statusText = idleText;
    m_state.lastServedText = lastServedPrefix + notAvailable;
}

CallEngine::CallEngine(Station& station, Selection selection)
    : CallEngine([&station]() { return station.database(); }, station.clock(), station.settings(), station.values(),
                 selection) {}

CallEngine::~CallEngine() = default;

Status CallEngine::connect(const QString& operation) {
    auto database =
        m_database ? m_database()
                   : Result<std::shared_ptr<Database>>::failure(Station::noConnectionText(), ErrorKind::NoConnection);
    if (!database)
        return fail(operation, database);
    m_db = std::move(database).value();
    return {};
}

QString CallEngine::today() const {
    return m_clock.todayText();
}

QString CallEngine::pendingText() const {
    return pendingPrefix + (m_state.pendingKnown ? QString::number(m_state.pending) : QStringLiteral("-"));
}

bool CallEngine::showBoth() const {
    if (m_showBothFixed)
        return *m_showBothFixed;
    return m_settings.showBoth(m_showBothDefault);
}

CallEngine::State CallEngine::snapshot() const {
    State s = m_state;
    s.callsSinceReport = m_values.callsSinceReport;
    return s;
}

void CallEngine::restore(const State& state) {
    m_state = state;
    m_values.callsSinceReport = state.callsSinceReport;
}

Status CallEngine::fail(const QString& operation, const Status& error) const {
    return Status::failure(QStringLiteral("%1 could not be completed: %2").arg(operation, error.error()),
                           error.errorKind());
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

Status CallEngine::next() {
    const QString operation = QStringLiteral("Next");
    if (Status c = connect(operation); !c)
        return c;
    const State before = snapshot();
    // The current ticket's service ends with this press; the counter's last ticket stays current until a new
    // one is taken, so Recall and Cancel still act on it when nothing waits.
    Status status = finish(operation);
    if (status) {
        m_state.currentTicket.clear();
        status = getLast();
        if (status)
            status = select();
    }
    if (!status)
        restore(before);
    return status;
}

Status CallEngine::callNext() {
    if (Status c = connect(QStringLiteral("Next")); !c)
        return c;
    const State before = snapshot();
    Status status = select();
    if (!status)
        restore(before);
    return status;
}

Status CallEngine::select() {
    m_operation = QStringLiteral("Next");
    return m_selection == Selection::Priority ? priorityNext() : serviceOrderNext();
}

Status CallEngine::priorityNext() {
    const CounterSession& v = m_values;
    const QString day = today();
    const SqlDialect& d = db().dialect();

    // Emergencies, then appointments whose time has come, directed to this counter, lowest number first.
    for (;;) {
        auto urgent = db().select(urgentSql(d), {day, int(v.counterId), m_clock.hourMinute(), day, int(v.counterId)});
        if (!urgent)
            return fail(m_operation, urgent);
        if (urgent->isEmpty())
            break;
        auto taken = takeTicket(urgent->constFirst(), true, Record::Call, StreakChange::None);
        if (!taken || *taken)
            return Status::of(taken);
        // another counter took it first: look again
    }

    const QString report = reportSql(d);
    const QVariantList reportParams = {day, int(v.counterId)};
    const QString walkIn = walkInSql(d);
    const QVariantList walkInParams = {day, int(v.counterServiceId)};

    for (;;) {
        auto waiting = db().select(waitingSql(d), {day, int(v.counterId), day, int(v.counterServiceId)});
        if (!waiting)
            return fail(m_operation, waiting);
        if (waiting->isEmpty())
            return {}; // nothing changes on the screen, the pending count included
        if (waiting->size() == 1) {
            // The only ticket is taken whatever its type, direction or appointment time.
            const Row& only = waiting->constFirst();
            const StreakChange change =
                only.text(QStringLiteral("ttype")) == QLatin1String("R") ? StreakChange::Reset : StreakChange::Grow;
            auto taken = takeTicket(only, true, Record::Call, change);
            if (!taken || *taken)
                return Status::of(taken);
            continue; // another counter took it first: look again
        }
        break;
    }

    if (m_values.callsSinceReport >= 2) {
        auto r = takeFirst(report, reportParams, StreakChange::Reset);
        if (!r || *r)
            return Status::of(r);
    }
    auto w = takeFirst(walkIn, walkInParams, StreakChange::Grow);
    if (!w || *w)
        return Status::of(w);

    m_state.statusText = idleText;
    return Status::of(takeFirst(report, reportParams, StreakChange::Reset));
}

Status CallEngine::serviceOrderNext() {
    auto taken =
        takeFirst(serviceOrderSql(db().dialect()), {today(), int(m_values.counterServiceId)}, StreakChange::None);
    if (!taken)
        return Status::of(taken);
    if (!*taken)
        m_state.statusText = idleText;
    return {};
}

Result<bool> CallEngine::takeFirst(const QString& sql, const QVariantList& params, StreakChange change) {
    // Each lost race means another counter took a row of this selection, so the loop ends.
    for (;;) {
        auto row = db().first(sql, params);
        if (!row)
            return Result<bool>::failureFrom(fail(m_operation, row));
        if (!row->has_value())
            return false;
        auto taken = takeTicket(**row, true, Record::Call, change);
        if (!taken || *taken)
            return taken;
    }
}

Result<bool> CallEngine::takeTicket(const Row& row, bool whileWaiting, Record record, StreakChange change) {
    const qint64 key = row.number(QStringLiteral("tickAuto"));
    QString sql = QStringLiteral("update tblTicket set call = '1', attended = ?, attTime = ?, status = 'Finished' "
                                 "where tickAuto = ?");
    // A selection takes the row only while it is still waiting, so two counters never call one ticket.
    if (whileWaiting)
        sql += QStringLiteral(" and call = '0'");

    State called = m_state;
    called.statusText = callingText;
    called.tokenText = row.text(QStringLiteral("no_abr"));
    called.currentTicket = QString::number(key);

    // The ticket and its call row are written together or not at all. A call row that cannot be added is
    // written over the Attended selection's instead, in a second run of the whole transaction (a refused
    // statement ends a server's transaction), so the usual call costs no savepoint.
    bool taken = false;
    QString refused;
    const auto write = [&](CallRow how) {
        return db().transaction([&]() -> Status {
            taken = false;
            auto changed = db().exec(sql, {int(m_values.counterId), m_clock.timeText(), key});
            if (!changed)
                return fail(m_operation, changed);
            if (*changed == 0)
                return {};
            taken = true;
            return recordCall(record, called, how, refused);
        });
    };
    Status written = write(CallRow::Insert);
    if (!written && !refused.isEmpty())
        written = write(CallRow::Rewrite);
    if (!written)
        return Result<bool>::failureFrom(written);
    if (!taken)
        return false;

    m_state = called;
    qint16& streak = m_values.callsSinceReport;
    if (change == StreakChange::Reset)
        streak = 0;
    else if (change == StreakChange::Grow)
        grow(streak);
    // The call is made; a pending count that cannot be read keeps its last value.
    State refreshed = m_state;
    if (refreshPending(refreshed)) {
        m_state.pending = refreshed.pending;
        m_state.pendingKnown = true;
    }
    return true;
}

Status CallEngine::takeTicket(const Row& row) {
    m_operation = QStringLiteral("Call");
    if (Status c = connect(m_operation); !c)
        return c;
    const State before = snapshot();
    auto taken = takeTicket(row, false, Record::Call, StreakChange::None);
    if (!taken) {
        restore(before);
        return Status::of(taken);
    }
    if (!*taken)
        m_state.statusText = idleText;
    return {};
}

Status CallEngine::callThis(qint32 ticketKey, const QString& kind) {
    m_operation = QStringLiteral("Call");
    if (Status c = connect(m_operation); !c)
        return c;
    const State before = snapshot();
    auto row =
        db().first(QStringLiteral("select * from tblTicket where tickDate = ? and tickAuto = ?"), {today(), ticketKey});
    if (!row)
        return fail(m_operation, row);
    if (!row->has_value()) {
        m_state.statusText = idleText;
        return {};
    }
    const Record record = m_selection == Selection::Priority && kind == reportKind ? Record::Report : Record::Call;
    auto taken = takeTicket(**row, false, record, StreakChange::None);
    if (!taken) {
        restore(before);
        return Status::of(taken);
    }
    if (!*taken) // deleted between the two statements
        m_state.statusText = idleText;
    return {};
}

Status CallEngine::callRC() {
    m_operation = QStringLiteral("Call");
    return recordCallNow(Record::Call);
}

Status CallEngine::callRC1() {
    m_operation = QStringLiteral("Call");
    return recordCallNow(Record::Report);
}

Status CallEngine::recordCallNow(Record record) {
    if (Status c = connect(m_operation); !c)
        return c;
    QString refused;
    Status written = db().transaction([&]() { return recordCall(record, m_state, CallRow::Insert, refused); });
    if (!written && !refused.isEmpty())
        written = db().transaction([&]() { return recordCall(record, m_state, CallRow::Rewrite, refused); });
    return written;
}

Status CallEngine::recordCall(Record record, const State& state, CallRow how, QString& refused) {
    const CounterSession& v = m_values;
    const bool console = m_selection == Selection::ServiceOrder;
    const bool both = showBoth();
    QString drName;
    if (record == Record::Report)
        drName = reportDrName;
    else if (both)
        drName = v.counterName;

    // Columns 1 to 7 in their stored order; the console adds its second-language names.
    Fields fields = {{QStringLiteral("servAuto"), int(v.counterId)},
                     {QStringLiteral("tikno"), state.tokenText},
                     {QStringLiteral("counter"), console ? m_console.displayName : v.counterDisplayName},
                     {QStringLiteral("status1"), QStringLiteral("0")},
                     {QStringLiteral("tickAuto"), state.currentTicket.toInt()},
                     {QStringLiteral("tickDate"), today()},
                     {QStringLiteral("drName"), drName}};
    if (console) {
        if (both)
            fields.append({QStringLiteral("countNameA"), m_console.countNameA});
        fields.append({QStringLiteral("displayNameA"), m_console.displayNameA});
    }

    if (how == CallRow::Insert) {
        auto inserted = db().insert(QStringLiteral("tblCall"), QStringLiteral("callAuto"), fields);
        if (inserted)
            return {};
        // Without a call row the display would never show the call: the caller runs again to rewrite one.
        refused = inserted.error();
        return Status::failure(
            QStringLiteral("The call of %1 could not be recorded for the display: %2").arg(state.tokenText, refused),
            inserted.errorKind());
    }

    // The row cannot be added: the call row of the ticket selected in the Attended list carries this call.
    bool keyOk = false;
    const int selected = m_attendedSelection.toInt(&keyOk);
    if (keyOk) {
        auto existing = db().first(QStringLiteral("select callAuto from tblCall where tickAuto = ?"), {selected});
        if (existing && existing->has_value()) {
            auto updated =
                db().update(QStringLiteral("tblCall"), QStringLiteral("callAuto"), (**existing).number(0), fields);
            if (updated && *updated > 0)
                return {};
        }
    }
    // Without any call row the display would never show the call: the call is not made.
    return Status::failure(
        QStringLiteral("The call of %1 could not be recorded for the display: %2").arg(state.tokenText, refused));
}

Status CallEngine::updateRc() {
    if (m_state.currentTicket.isEmpty())
        return {};
    const QString operation = QStringLiteral("Recall");
    if (Status c = connect(operation); !c)
        return c;
    // The newest call row of the ticket is this counter's call; the display takes it again. One statement
    // finds and resets it, so no other station's change falls between the two.
    auto done = db().exec(QStringLiteral("update tblCall set status1 = '0' where callAuto = "
                                         "(select max(callAuto) from tblCall where tickAuto = ?)"),
                          {m_state.currentTicket.toInt()});
    if (!done)
        return fail(operation, done);
    return {};
}

Status CallEngine::setFinish() {
    const QString operation = QStringLiteral("Finish");
    if (Status c = connect(operation); !c)
        return c;
    return finish(operation);
}

Status CallEngine::finish(const QString& operation) {
    if (m_state.currentTicket.isEmpty())
        return {};
    auto done = db().exec(QStringLiteral("update tblTicket set finished = ? where tickAuto = ?"),
                          {m_clock.timeText(), m_state.currentTicket.toInt()});
    if (!done)
        return fail(operation, done);
    return {};
}

Status CallEngine::cancel() {
    if (m_state.currentTicket.isEmpty())
        return {};
    const QString operation = QStringLiteral("Cancel");
    if (Status c = connect(operation); !c)
        return c;
    auto done = db().exec(QStringLiteral("update tblTicket set status = 'Cancelled' where tickAuto = ?"),
                          {m_state.currentTicket.toInt()});
    if (!done)
        return fail(operation, done);
    return {};
}

Status CallEngine::getLast() {
    const QString operation = QStringLiteral("Last served");
    if (Status c = connect(operation); !c)
        return c;
    auto row = db().first(lastSql(db().dialect()), {today(), int(m_values.counterId)});
    if (!row)
        return fail(operation, row);
    if (!row->has_value()) {
        m_state.lastServedText = lastServedPrefix + notAvailable;
        return {};
    }
    const Row& last = **row;
    m_state.lastServedText = lastServedPrefix + last.text(0);
    m_state.currentTicket = QString::number(last.number(1));
    m_state.tokenText = last.text(0);
    return {};
}

Status CallEngine::getPending() {
    if (Status c = connect(QStringLiteral("Pending count")); !c)
        return c;
    State s = m_state;
    Status status = refreshPending(s);
    if (status) {
        m_state.pending = s.pending;
        m_state.pendingKnown = true;
    }
    return status;
}

Status CallEngine::refreshPending(State& state) {
    const CounterSession& v = m_values;
    const bool terminal = m_selection == Selection::Priority;
    QVariantList params = {today(), int(v.counterServiceId)};
    if (terminal)
        params << today() << int(v.counterId);
    auto counted = db().first(pendingSql(terminal), params);
    if (!counted)
        return fail(QStringLiteral("Pending count"), counted);
    state.pending = counted->has_value() ? (**counted).number(0) : 0;
    ++m_pendingReads;
    return {};
}

} // namespace parlowen
