#pragma once

#include "core/result.h"
#include "reports/statistics.h"

#include <QString>

namespace parlowen {

// The statistics as a spreadsheet: the sheet "Figures" (every figure as a number with its number format, minutes
// with one decimal, shares as percentages; blank where there is nothing to measure) with the chart of the
// counters side by side, and the sheet "Hourly" (arrivals, calls and average wait per hour of the day) with the
// charts of arrivals and calls per hour (columns) and of the waiting time per hour (line).
class StatsWorkbook final {
public:
    static Status write(const StatsReport& report, const QString& file);
    // The hours a chart shows: from the first to the last hour with an arrival or a call (every hour when none).
    static QPair<int, int> activeHours(const StatsReport& report);
};

} // namespace parlowen
