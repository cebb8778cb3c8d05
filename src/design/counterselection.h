#pragma once

#include "core/grid.h"
#include "core/result.h"

#include <QColor>
#include <QString>

namespace parlowen {

class Database;

// The counters a theme's displays show: a grid of every counter with a mark in column 1 (green selected,
// white not), turned into and out of the comma-joined keys kept in the station settings.
class CounterSelection final {
    Q_DISABLE_COPY_MOVE(CounterSelection)

public:
    explicit CounterSelection(const Database& db)
        : m_db(db) {}

    static QColor selectedColour() { return QColor(0x00, 0xff, 0x00); }
    static QColor clearColour() { return QColor(0xff, 0xff, 0xff); }

    // Hidden key, "SN", "Department", "Service Name", "Counter Name", "Active" and an empty column.
    static Grid layout();
    // Every counter with its service and department, by counter name, all unmarked.
    Status addRows(Grid& grid) const;

    static bool isMarked(const Grid& grid, int row);
    // Data rows only: the header row never changes.
    static void setMark(Grid& grid, int row, bool selected);
    static void flip(Grid& grid, int row);
    static void markAll(Grid& grid, bool selected);
    // Marks the rows whose key the stored list names; rows already marked stay marked.
    static void applyStored(Grid& grid, const QString& stored);
    // The keys of the marked rows in grid order, joined with ","; empty when none is marked.
    static QString storedText(const Grid& grid);

private:
    const Database& m_db;
};

} // namespace parlowen
