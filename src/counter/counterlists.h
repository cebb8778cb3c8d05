#pragma once

#include "core/grid.h"
#include "core/result.h"

#include <QString>

#include <optional>

namespace parlowen {

class Clock;
class Database;

// The four lists of a counter screen (Attended, Cancelled, Transfered, Pending) as Grid values: the same
// rows for the terminal, the call console and `parlowenctl lists`. Every list is built from scratch; a
// statement that fails leaves the list with the rows read so far and the error beside it.
class CounterLists final {
public:
    enum class List { Attended, Cancelled, Transfered, Pending };
    // Terminal: the counter terminal's columns; Console: the call console's.
    enum class Screen { Terminal, Console };

    struct Filled {
        Grid grid;
        int count = 0;                    // rows below the header
        std::optional<qint64> highestKey; // the highest ticket key among the rows; none for an empty list
        QString error;                    // empty unless a statement failed
    };

    CounterLists(const Database& db, const Clock& clock, Screen screen);

    // The counter and service the lists are for (the station's counterId and counterServiceId).
    void setCounter(qint32 counterId, qint32 serviceId);

    // The empty list with its header row and widths.
    Grid layout(List list) const { return layout(list, m_screen); }
    static Grid layout(List list, Screen screen);
    static Grid emptyLayout(List list, bool console) {
        return layout(list, console ? Screen::Console : Screen::Terminal);
    }
    Filled fill(List list) const;
    Filled addAttend() const { return fill(List::Attended); }
    Filled addCancelled() const { return fill(List::Cancelled); }
    Filled addTrans() const { return fill(List::Transfered); }
    Filled addPendings() const { return fill(List::Pending); }

    // The word a ticket type is shown with ("Walk in", "Report", "Appointment", "Emergency"; "" otherwise).
    static QString typeWord(const QString& ttype);
    // Whole minutes from a time of day ('HH:mm[:ss]') to now, counted as minute marks passed.
    static qint64 waitingMinutes(const QString& tickTime, const QTime& now);
    static QString listName(List list);
    // The caption of the list's tab once the list is filled: "Attended", "Cancelled 2", "Transfred 1",
    // "Pending : 3".
    static QString caption(List list, int count);
    // The caption of a list whose count could not be read yet: a dash instead of a count ("Pending : -").
    static QString unknownCaption(List list);

private:
    const Database& m_db;
    const Clock& m_clock;
    Screen m_screen;
    qint32 m_counterId = 0;
    qint32 m_serviceId = 0;
};

} // namespace parlowen
