/*
 * Builds the command-line verbs of a counter station. next, recall, cancel and call open a
 * CounterSession that connects, acts as the --counter row and loads the engine state. Each then
 * runs one engine action, and close writes the count of calls back and prints the state. transfer
 * and lists open a session only to settle the counter, then print their own result, while calls
 * reads a day's tblCall rows with no session at all. The action verbs first check that the
 * settings store can be written, because the count is saved only after the action. counterCommands
 * gathers every verb with its help text, options and handler.
 */
#include "counter/countercommands.h"

#include "core/lookups.h"
#include "core/schema.h"
#include "core/station.h"
#include "counter/callengine.h"
#include "counter/counterlists.h"
#include "counter/counterrow.h"
#include "counter/tokentransfer.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace parlowen {

namespace {

// Option names used both to read the command line and to declare counterOpt and consoleOpt below,
// so the spelling is shared by both.
const QString counterOption = QStringLiteral("counter");
const QString consoleOption = QStringLiteral("console");

// One counter station for the length of a command: opened as its screen opens, closed as it closes.
class CounterSession final {
    // The session holds a reference to the command's context and its own engine, so copies and
    // moves are disabled.
    Q_DISABLE_COPY_MOVE(CounterSession)

public:
    // --console selects ServiceOrder, the console's lowest waiting number of a service; without it
    // the engine chooses by Priority. The engine is built on the station before open() has
    // connected.
    explicit CounterSession(CliContext& ctx)
        : m_ctx(ctx)
        , m_engine(ctx.station(),
                   ctx.has(consoleOption) ? CallEngine::Selection::ServiceOrder : CallEngine::Selection::Priority) {}

    CallEngine& engine() { return m_engine; }

    // Connects, acts as the named counter, reads callsSinceReport and runs getPending and getLast.
    // Returns an exit code when it cannot. countLater: the action that follows counts the pending tickets
    // when it takes one; the count is read once, after it, only when it did not.
    std::optional<int> open(bool countLater = false) {
        // Kept for close(), which decides from it whether the pending count still has to be read.
        m_countLater = countLater;
        const QString name = m_ctx.option(counterOption);
        // A missing or whitespace-only name is a usage error raised before any connection is made.
        if (name.trimmed().isEmpty())
            return m_ctx.usage(QStringLiteral("Name the counter with --counter NAME"));
        if (!m_ctx.connect())
            return exitcode::DatabaseError;
        Station& station = m_ctx.station();
        // The outer Result carries a database failure; an empty inner optional means no counter
        // has that name.
        auto counter = CounterRow::byName(*station.db(), name);
        if (!counter)
            return m_ctx.databaseError(counter.error());
        if (!counter->has_value())
            return m_ctx.refuse(QStringLiteral("Please enter a valid Counter"));
        (*counter)->actAs(station, m_engine);
        // --service is read only after actAs, because actAs sets counterServiceId from the counter
        // row and would otherwise overwrite the chosen service.
        if (m_ctx.has(QStringLiteral("service"))) {
            if (!m_ctx.has(consoleOption))
                return m_ctx.usage(QStringLiteral("--service chooses the service of the console; add --console"));
            auto service = getServiceId(*station.db(), m_ctx.option(QStringLiteral("service")));
            if (!service)
                return m_ctx.databaseError(service.error());
            // A service id of 0 is taken as no service of that name, and the command is refused
            // with the name echoed back.
            if (*service == 0)
                return m_ctx.refuse(
                    QStringLiteral("No service named \"%1\"").arg(m_ctx.option(QStringLiteral("service"))));
            station.values().counterServiceId = *service;
        }
        // The screens read the show-both option with the check box's design state (off) as default.
        m_engine.setShowBothDefault(false);
        // Loads the station's count of calls since the last report, which print() shows and
        // close() writes back after the action.
        CallEngine::loadCallsSinceReport(station);
        // With countLater the pending count is skipped here and status starts as a default Status,
        // so that getLast still runs.
        Status status = m_countLater ? Status() : m_engine.getPending();
        // getLast runs only when the pending count was read, so the first failing read is the one
        // reported.
        if (status)
            status = m_engine.getLast();
        if (!status)
            return m_ctx.databaseError(status.error());
        return std::nullopt;
    }

    // Writes callsSinceReport back and prints the state; a failed action, or a count that cannot be
    // written, is told on standard error.
    int close(const Status& status) {
        // The action is done whatever the count says: a count that cannot be read is not its failure.
        if (status && m_countLater && m_engine.pendingReads() == 0)
            (void)m_engine.getPending();
        // The count is saved and the state printed before the action's status is looked at, so a
        // failed action still writes the count; an action error is reported ahead of a write
        // error.
        const bool saved = CallEngine::saveCallsSinceReport(m_ctx.station());
        print();
        if (!status)
            return m_ctx.databaseError(status.error());
        if (!saved)
            return m_ctx.databaseError(m_ctx.station().settings().writeFailure());
        return exitcode::Success;
    }

private:
    void print() {
        const qint16 streak = m_ctx.station().values().callsSinceReport;
        if (m_ctx.json()) {
            // The six values that the text form prints; ticket becomes a JSON number, or null when
            // no ticket is current.
            QJsonObject o{{QStringLiteral("status"), m_engine.statusText()},
                          {QStringLiteral("token"), m_engine.tokenText()},
                          {QStringLiteral("ticket"), m_engine.currentTicket().isEmpty()
                                                         ? QJsonValue()
                                                         : QJsonValue(m_engine.currentTicket().toLongLong())},
                          {QStringLiteral("lastServed"), m_engine.lastServedText()},
                          {QStringLiteral("pending"), m_engine.pendingCount()},
                          {QStringLiteral("callsSinceReport"), int(streak)}};
            // One compact line per command, so a script reads exactly one object from the output.
            m_ctx.out() << QJsonDocument(o).toJson(QJsonDocument::Compact) << Qt::endl;
            return;
        }
        // The last-served and pending lines carry their own labels from the engine; the other four
        // get a label here.
        QTextStream& out = m_ctx.out();
        out << "Status: " << m_engine.statusText() << Qt::endl;
        out << "Token: " << m_engine.tokenText() << Qt::endl;
        out << "Ticket: " << m_engine.currentTicket() << Qt::endl;
        out << m_engine.lastServedText() << Qt::endl;
        out << m_engine.pendingText() << Qt::endl;
        out << "Calls since report: " << streak << Qt::endl;
    }

    CliContext& m_ctx;
    CallEngine m_engine;
    // Set by open() and read by close() on the same session.
    bool m_countLater = false;
};

// The station's count of calls is stored after the act: a store that cannot take it refuses before anything
// is called, so a script that tries again never calls a second ticket.
std::optional<int> unwritableSettings(CliContext& ctx) {
    // Runs before any connection or counter lookup, so a store that cannot be written leaves the
    // engine untouched.
    if (Status writable = ctx.station().settings().checkWritable(); !writable)
        return ctx.databaseError(writable.error());
    return std::nullopt;
}

// The order is fixed: writable check, open, action, close. The action runs only when open returned
// no exit code, and its Status goes straight to close, which prints the state whether it succeeded
// or not.
int runAction(CliContext& ctx, const std::function<Status(CallEngine&)>& action, bool countLater = false) {
    if (auto refused = unwritableSettings(ctx))
        return *refused;
    CounterSession session(ctx);
    if (auto refused = session.open(countLater))
        return *refused;
    return session.close(action(session.engine()));
}

// countLater is set because the engine's next counts the pending tickets when it takes one, so
// open does not read the count first.
int next(CliContext& ctx) {
    return runAction(
        ctx, [](CallEngine& e) { return e.next(); }, true);
}

// Runs the engine's updateRc on the counter as opened; the pending count is read in open.
int recall(CliContext& ctx) {
    return runAction(ctx, [](CallEngine& e) { return e.updateRc(); });
}

int cancel(CliContext& ctx) {
    return runAction(ctx, [](CallEngine& e) { return e.cancel(); });
}

// The key is checked before anything else. It must parse as a whole number from 1 to 2147483647
// because callThis takes a qint32, so "0", "-5", "abc" and "3000000000" are all usage errors.
int call(CliContext& ctx) {
    bool ok = false;
    const qint64 key = ctx.option(QStringLiteral("ticket")).trimmed().toLongLong(&ok);
    if (!ok || key <= 0 || key > std::numeric_limits<qint32>::max())
        return ctx.usage(QStringLiteral("Give the ticket key with --ticket KEY (a positive whole number)"));
    // Passed to callThis as given, with no check of its own.
    const QString kind = ctx.option(QStringLiteral("kind"));
    if (auto refused = unwritableSettings(ctx))
        return *refused;
    CounterSession session(ctx);
    // Opened without countLater, so the pending count and last ticket are read before the call.
    if (auto refused = session.open())
        return *refused;
    // The screens call only tickets they list; a key typed here may name no ticket of today at all.
    Station& station = ctx.station();
    // Here the connection is fetched as a Result, and a failure to get it becomes a database-error
    // exit.
    const auto db = station.database();
    if (!db)
        return ctx.databaseError(db.error());
    // The key must name a ticket whose tickDate is today's text, so for example key 42 issued
    // yesterday is refused even though the row exists.
    auto exists = (*db)->first(QStringLiteral("select tickAuto from tblTicket where tickDate = ? and tickAuto = ?"),
                               {station.clock().todayText(), key});
    if (!exists)
        return ctx.databaseError(exists.error());
    if (!exists->has_value())
        return ctx.refuse(QStringLiteral("No ticket of %1 has the key %2").arg(station.clock().todayText()).arg(key));
    // The cast keeps the value, since the key was limited to the qint32 range above.
    return session.close(session.engine().callThis(static_cast<qint32>(key), kind));
}

// Lists one day's tblCall rows with no counter session. A --date that Clock::parseDay cannot read
// is a usage error, and without --date the day is the station clock's today, taken after
// connecting.
int calls(CliContext& ctx) {
    QString day;
    if (ctx.has(QStringLiteral("date"))) {
        const QDate date = Clock::parseDay(ctx.option(QStringLiteral("date")));
        if (!date.isValid())
            return ctx.usage(QStringLiteral("Give the day as --date yyyy-MM-dd"));
        day = Clock::dayText(date);
    }
    if (!ctx.connect())
        return exitcode::DatabaseError;
    Station& station = ctx.station();
    if (day.isEmpty())
        day = station.clock().todayText();
    // The column list comes from the schema, so both output forms follow the schema's column
    // order.
    const TableDef* table = Schema::table(QStringLiteral("tblCall"));
    QStringList names;
    // Day columns go through the dialect's dayText and are aliased back to their own name, so each
    // row gives the day as text under the schema's column name.
    for (const ColumnDef& c : table->columns)
        names << (c.type == ColumnType::Day ? station.db()->dialect().dayText(c.name) + QStringLiteral(" as ") + c.name
                                            : c.name);
    // Sorting by callAuto gives the oldest call first.
    const QString sql = QStringLiteral("select %1 from tblCall where tickDate = ? order by callAuto")
                            .arg(names.join(QStringLiteral(", ")));
    // Rows are written as they come from the database: a day of a million calls costs the memory of one.
    if (ctx.json()) {
        JsonArrayStream list(ctx.out());
        // Key and Integer columns become JSON numbers, every other column becomes text, and a NULL
        // becomes null.
        const Status read = station.db()->forEach(sql, {day}, [&](const Row& r) {
            QJsonObject o;
            for (int i = 0; i < table->columns.size(); ++i) {
                const ColumnDef& c = table->columns.at(i);
                const bool number = c.type == ColumnType::Key || c.type == ColumnType::Integer;
                o.insert(c.name, r.isNull(i) ? QJsonValue() : number ? QJsonValue(r.number(i)) : QJsonValue(r.text(i)));
            }
            list.add(o);
            return true;
        });
        if (!read)
            return ctx.databaseError(read.error());
        // Reached only when every row was read; a failed read returns before the array is
        // finished.
        list.finish();
        return exitcode::Success;
    }
    // The header uses the plain schema names, not the select expressions built for day columns.
    QStringList header;
    for (const ColumnDef& c : table->columns)
        header << c.name;
    QTextStream& out = ctx.out();
    out << header.join(QLatin1Char('\t')) << '\n';
    const Status read = station.db()->forEach(sql, {day}, [&](const Row& r) {
        for (int i = 0; i < r.count(); ++i) {
            if (i > 0)
                out << '\t';
            out << r.text(i);
        }
        out << '\n';
        return true;
    });
    // Flushed before the read status is checked, so rows already written reach the output even
    // when the read stops with an error.
    out.flush();
    if (!read)
        return ctx.databaseError(read.error());
    return exitcode::Success;
}

// Uses the same key check as call. The session is opened to set counterId but never closed, so
// callsSinceReport is neither written nor printed.
int transfer(CliContext& ctx) {
    bool ok = false;
    const qint64 key = ctx.option(QStringLiteral("ticket")).trimmed().toLongLong(&ok);
    if (!ok || key <= 0 || key > std::numeric_limits<qint32>::max())
        return ctx.usage(QStringLiteral("Give the ticket key with --ticket KEY (a positive whole number)"));
    if (!ctx.has(QStringLiteral("to")))
        return ctx.usage(QStringLiteral("Name the target counter with --to COUNTER"));
    CounterSession session(ctx);
    if (auto refused = session.open())
        return *refused;
    Station& station = ctx.station();
    // The source counter is the station's counterId, set by actAs during open.
    auto outcome = TokenTransfer(*station.db())
                       .transfer(key, ctx.option(QStringLiteral("to")), station.values().counterId,
                                 ctx.option(QStringLiteral("note")));
    if (!outcome)
        return ctx.databaseError(outcome.error());
    const QString text = TokenTransfer::outcomeText(*outcome);
    // Any outcome other than Updated is refused with its own text as the message.
    if (*outcome != TokenTransfer::Outcome::Updated)
        return ctx.refuse(text);
    if (ctx.json())
        ctx.out() << QJsonDocument(QJsonObject{{QStringLiteral("result"), text}, {QStringLiteral("ticket"), key}})
                         .toJson(QJsonDocument::Compact)
                  << Qt::endl;
    else
        ctx.out() << text << Qt::endl;
    return exitcode::Success;
}

// Fills all four lists in a fixed order, printing each even when another failed. The exit code is
// that of the last list whose statement failed, or Success.
int lists(CliContext& ctx) {
    CounterSession session(ctx);
    if (auto refused = session.open())
        return *refused;
    Station& station = ctx.station();
    CounterLists lists(*station.db(), station.clock(),
                       ctx.has(consoleOption) ? CounterLists::Screen::Console : CounterLists::Screen::Terminal);
    lists.setCounter(station.values().counterId, station.values().counterServiceId);
    QJsonObject all;
    int code = exitcode::Success;
    for (const CounterLists::List which : {CounterLists::List::Attended, CounterLists::List::Cancelled,
                                           CounterLists::List::Transfered, CounterLists::List::Pending}) {
        const CounterLists::Filled f = lists.fill(which);
        if (!f.error.isEmpty())
            code = ctx.databaseError(f.error);
        const Grid& g = f.grid;
        // Column 0 is headed "key" in both forms, in place of the grid's own first header.
        QStringList headers{QStringLiteral("key")};
        for (int c = 1; c < g.columnCount(); ++c)
            headers << g.text(0, c);
        const QString caption = CounterLists::caption(which, f.count);
        if (ctx.json()) {
            QJsonArray rows;
            // Starts below the grid's fixed header rows; in JSON the first cell is the row's
            // ticket key.
            for (int r = g.fixedRows(); r < g.rowCount(); ++r) {
                QJsonArray cells{g.key(r)};
                for (int c = 1; c < g.columnCount(); ++c)
                    cells.append(g.text(r, c));
                rows.append(cells);
            }
            all.insert(CounterLists::listName(which),
                       QJsonObject{{QStringLiteral("caption"), caption},
                                   {QStringLiteral("headers"), QJsonArray::fromStringList(headers)},
                                   {QStringLiteral("rows"), rows}});
            // In JSON mode the lists are collected here and written together after the loop.
            continue;
        }
        QTextStream& out = ctx.out();
        out << "== " << CounterLists::listName(which) << ": " << caption << Qt::endl;
        out << headers.join(QLatin1Char('\t')) << Qt::endl;
        for (int r = g.fixedRows(); r < g.rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < g.columnCount(); ++c)
                cells << g.text(r, c);
            out << cells.join(QLatin1Char('\t')) << Qt::endl;
        }
    }
    // The JSON object holds one entry per list name and is written once, indented.
    if (ctx.json())
        ctx.out() << QJsonDocument(all).toJson(QJsonDocument::Indented);
    return code;
}

// Shared by the verbs that open a counter session; calls declares neither option.
const CliOption counterOpt{counterOption, QStringLiteral("NAME"),
                           QStringLiteral("the counter (contName) the station acts as")};
const CliOption consoleOpt{consoleOption, QString(),
                           QStringLiteral("act as the call console (service order, its own call-row names)")};

} // namespace

// Each entry gives a verb, its one-line summary, its help text, its options and its handler.
// stateHelp is appended to the four verbs that end in close(), because only they print the state.
QList<CliCommand> counterCommands() {
    const QString stateHelp = QStringLiteral(
        "The station opens as a counter screen does (callsSinceReport from Q/Counter/Token, the pending\n"
        "count and the last served ticket), acts once, writes callsSinceReport back and prints the\n"
        "state: status, token, ticket key, last served, pending count, callsSinceReport (--json: one\n"
        "object with status, token, ticket, lastServed, pending, callsSinceReport).");
    return {
        {QStringLiteral("next"),
         QStringLiteral("a counter's Next: finish the current ticket and call the next one"),
         QStringLiteral("Priority selection of the counter terminal; --console takes the lowest waiting number of the\n"
                        "counter's service, or of --service.\n") +
             stateHelp,
         {counterOpt,
          consoleOpt,
          {QStringLiteral("service"), QStringLiteral("NAME"), QStringLiteral("the service the console serves")}},
         &next},
        {QStringLiteral("recall"),
         QStringLiteral("show the counter's current ticket on the display again"),
         stateHelp,
         {counterOpt, consoleOpt},
         &recall},
        {QStringLiteral("cancel"),
         QStringLiteral("mark the counter's current ticket Cancelled"),
         stateHelp,
         {counterOpt, consoleOpt},
         &cancel},
        {QStringLiteral("call"),
         QStringLiteral("call a given ticket of today, in whatever state it is"),
         QStringLiteral("--kind Report records the call as a report call (\"Lab Report\") on the terminal.\n") +
             stateHelp,
         {counterOpt,
          consoleOpt,
          {QStringLiteral("ticket"), QStringLiteral("KEY"), QStringLiteral("the ticket key (tickAuto)")},
          {QStringLiteral("kind"), QStringLiteral("TEXT"),
           QStringLiteral("the kind text of the list it was chosen from")}},
         &call},
        {QStringLiteral("calls"),
         QStringLiteral("list the call rows of a day with every column, oldest first"),
         QStringLiteral("Without --date the day of the station's clock."),
         {{QStringLiteral("date"), QStringLiteral("yyyy-MM-dd"), QStringLiteral("the day to list")}},
         &calls},
        {QStringLiteral("transfer"),
         QStringLiteral("hand a ticket on to another counter, as the counter's Transfer tab does"),
         QStringLiteral("The ticket becomes waiting again, directed to the target counter, with the note in ref\n"
                        "(an empty note replaces an earlier one). Refused (exit 3): \"No such counter\",\n"
                        "\"Transfer to the same counter is not made\", \"No such ticket\". Prints \"Updated\"."),
         {counterOpt,
          {QStringLiteral("ticket"), QStringLiteral("KEY"), QStringLiteral("the ticket key (tickAuto)")},
          {QStringLiteral("to"), QStringLiteral("COUNTER"), QStringLiteral("the target counter (contName)")},
          {QStringLiteral("note"), QStringLiteral("TEXT"), QStringLiteral("the note stored with the ticket")}},
         &transfer},
        {QStringLiteral("lists"),
         QStringLiteral("the counter's Attended, Cancelled, Transfered and Pending lists as its screen shows them"),
         QStringLiteral("Each list with its tab caption, headers and rows (column 0 the ticket key); --console gives\n"
                        "the call console's columns and order, --service its chosen service. --json: one object\n"
                        "per list with caption, headers and rows."),
         {counterOpt,
          consoleOpt,
          {QStringLiteral("service"), QStringLiteral("NAME"), QStringLiteral("the service the console serves")}},
         &lists},
    };
}

} // namespace parlowen
