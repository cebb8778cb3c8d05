/*
 * Builds the four counter-screen lists as grids. layout gives each list its header row and twip
 * widths for the terminal or the console. fill runs one tblTicket query for today, chosen by list
 * and screen, and turns each row into cells under its ticket key while counting rows and tracking
 * the highest key. Attended, Cancelled and Transfered are selected by the counter set through
 * setCounter, and Pending by its service. The static helpers give the type words, the waiting
 * minutes and the tab captions.
 */
#include "counter/counterlists.h"

#include "core/clock.h"
#include "core/database.h"

#include <QLocale>
#include <QTime>

namespace parlowen {

namespace {

// Height in twips of the header row on the terminal's grids; console grids keep the default
// height.
constexpr int headerHeight = 300;

// The listed columns after "SN": header and width in twips; a width of 0 keeps the grid's default.
struct Column {
    const char* header;
    int width;
};

// "SN" is always the first column at 600 twips, and a listed width of 0 becomes 1500, so {"", 0}
// adds an empty-headed column 1500 twips wide.
Grid listGrid(const QList<Column>& columns, bool headerRowHeight) {
    QStringList headers;
    QList<int> widths;
    headers << QStringLiteral("SN");
    widths << 600;
    for (const Column& c : columns) {
        headers << QString::fromLatin1(c.header);
        widths << (c.width > 0 ? c.width : 1500);
    }
    Grid g = Grid::list(headers, widths);
    if (headerRowHeight)
        g.setRowHeight(0, headerHeight);
    return g;
}

} // namespace

CounterLists::CounterLists(const Database& db, const Clock& clock, Screen screen)
    : m_db(db)
    , m_clock(clock)
    , m_screen(screen) {}

void CounterLists::setCounter(qint32 counterId, qint32 serviceId) {
    m_counterId = counterId;
    m_serviceId = serviceId;
}

QString CounterLists::typeWord(const QString& ttype) {
    if (ttype == QLatin1String("N"))
        return QStringLiteral("Walk in");
    if (ttype == QLatin1String("R"))
        return QStringLiteral("Report");
    if (ttype == QLatin1String("A"))
        return QStringLiteral("Appointment");
    if (ttype == QLatin1String("E"))
        return QStringLiteral("Emergency");
    return {};
}

// Tries "HH:mm:ss" and then "HH:mm"; an unreadable time gives 0. Seconds are dropped, so 09:59:50
// to 10:00:05 counts 1 minute, and a time later than now gives a negative count.
qint64 CounterLists::waitingMinutes(const QString& tickTime, const QTime& now) {
    QTime from = QTime::fromString(tickTime.trimmed(), QStringLiteral("HH:mm:ss"));
    if (!from.isValid())
        from = QTime::fromString(tickTime.trimmed(), QStringLiteral("HH:mm"));
    if (!from.isValid() || !now.isValid())
        return 0;
    return (now.hour() * 60 + now.minute()) - (from.hour() * 60 + from.minute());
}

QString CounterLists::listName(List list) {
    switch (list) {
    case List::Attended:
        return QStringLiteral("Attended");
    case List::Cancelled:
        return QStringLiteral("Cancelled");
    case List::Transfered:
        return QStringLiteral("Transfered");
    case List::Pending:
        return QStringLiteral("Pending");
    }
    return {};
}

QString CounterLists::caption(List list, int count) {
    switch (list) {
    case List::Attended:
        return QStringLiteral("Attended");
    case List::Cancelled:
        return QStringLiteral("Cancelled ") + QString::number(count);
    case List::Transfered:
        return QStringLiteral("Transfred ") + QString::number(count);
    case List::Pending:
        return QStringLiteral("Pending : ") + QString::number(count);
    }
    return {};
}

QString CounterLists::unknownCaption(List list) {
    switch (list) {
    case List::Attended:
        return QStringLiteral("Attended");
    case List::Cancelled:
        return QStringLiteral("Cancelled -");
    case List::Transfered:
        return QStringLiteral("Transfred -");
    case List::Pending:
        return QStringLiteral("Pending : -");
    }
    return {};
}

Grid CounterLists::layout(List list, Screen screen) {
    const bool console = screen == Screen::Console;
    // Five columns after the key on every console list; the terminal's Transfered list has seven.
    switch (list) {
    case List::Attended:
        // Terminal grids get the taller header row; console grids do not.
        return console ? listGrid({{"Token", 1500}, {"Attended Time  ", 1500}, {"Finished", 1500}, {"Att. By", 3500}},
                                  false)
                       : listGrid({{"Token", 1500}, {"At", 3000}, {"Finished", 3000}, {"", 0}}, true);
    case List::Cancelled:
        return console ? listGrid({{"Token", 1500}, {"At", 3000}, {"Cancelled", 0}, {"", 0}}, false)
                       : listGrid({{"Token", 1500}, {"At", 3000}, {"Cancelled", 3000}, {"", 0}}, true);
    case List::Transfered:
        return console ? listGrid({{"Token", 1500}, {"At", 1500}, {"Status", 1500}, {"Time", 1500}}, false)
                       : listGrid(
                             {{"Token", 1500}, {"At", 1500}, {"Status", 1500}, {"Time", 1500}, {"Type", 1800}, {"", 0}},
                             true);
    case List::Pending:
        return console ? listGrid({{"Token", 1500}, {"Token Time", 1500}, {"Waiting", 1500}, {"", 3500}}, false)
                       : listGrid({{"Token", 1500}, {"T.Time", 3000}, {"Waiting", 3000}, {"", 0}}, true);
    }
    return {};
}

// The grid's header comes from layout before the query runs, so even a failed fill returns a grid
// with its columns.
CounterLists::Filled CounterLists::fill(List list) const {
    Filled f;
    f.grid = layout(list);
    const bool console = m_screen == Screen::Console;
    const QString today = m_clock.todayText();
    QString sql;
    QVariantList params;
    switch (list) {
    // Attended and Cancelled share one query: called tickets of today attended by this counter,
    // split on the Cancelled status and listed newest first.
    case List::Attended:
    case List::Cancelled:
        sql = QStringLiteral("select tickAuto, no_abr, attTime, finished from tblTicket where call = '1' and "
                             "tickDate = ? and attended = ? and %1 order by tickAuto desc")
                  .arg(list == List::Attended ? QStringLiteral("not status = 'Cancelled'")
                                              : QStringLiteral("status = 'Cancelled'"));
        params = {today, int(m_counterId)};
        break;
    // Transferred tickets waiting again for this counter. The console shows ref in the fourth
    // cell, while the terminal shows appTime cut to hours and minutes by the dialect.
    case List::Transfered:
        // Oldest transfer first, so the list reads the same on every engine.
        sql = QStringLiteral("select tickAuto, no_abr, attTime, status, %1, ttype from tblTicket where call = '0' and "
                             "tickDate = ? and attended = ? and status = 'Transferred' order by tickAuto asc")
                  .arg(console ? QStringLiteral("ref") : m_db.dialect().hourMinuteText(QStringLiteral("appTime")));
        params = {today, int(m_counterId)};
        break;
    // Pending is chosen by service, not by counter: every uncalled ticket of today for the
    // service, newest first on the console and oldest first on the terminal.
    case List::Pending:
        sql = QStringLiteral("select tickAuto, no_abr, tickTime from tblTicket where call = '0' and tickDate = ? and "
                             "servAuto = ? order by tickAuto %1")
                  .arg(console ? QStringLiteral("desc") : QStringLiteral("asc"));
        params = {today, int(m_serviceId)};
        break;
    }

    auto rows = m_db.select(sql, params);
    // On failure the grid keeps only its header, with count 0, no highestKey and the error set.
    if (!rows) {
        f.error = rows.error();
        return f;
    }
    // Read once, so every row's waiting time is measured from the same instant.
    const QTime now = m_clock.time();
    for (const Row& r : *rows) {
        const qint64 key = r.number(0);
        QStringList values;
        switch (list) {
        case List::Attended:
        case List::Cancelled:
            // Result columns after the key map in order onto the grid's columns after SN.
            values << r.text(1) << r.text(2) << r.text(3);
            break;
        case List::Transfered:
            values << r.text(1) << r.text(2) << r.text(3) << r.text(4);
            // Only the terminal's Transfered grid has the Type column, so only it gets the type
            // word.
            if (!console)
                values << typeWord(r.text(5));
            break;
        case List::Pending: {
            const QString minutes = QString::number(waitingMinutes(r.text(2), now));
            if (console) {
                // The console shows the issue time in the system locale's long format and " N
                // Mins", while the terminal shows the time with a leading space and the bare
                // minute count.
                const QTime issued = QTime::fromString(r.text(2), QStringLiteral("HH:mm:ss"));
                values << r.text(1) << QLocale::system().toString(issued, QLocale::LongFormat)
                       << QLatin1Char(' ') + minutes + QStringLiteral(" Mins");
            } else {
                values << r.text(1) << QLatin1Char(' ') + r.text(2) << minutes;
            }
            break;
        }
        }
        f.grid.addListRow(key, values);
        ++f.count;
        // Tracks the highest key over every added row, whatever order the query returned.
        if (!f.highestKey || key > *f.highestKey)
            f.highestKey = key;
    }
    return f;
}

} // namespace parlowen
