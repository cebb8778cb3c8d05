#pragma once

#include <QtGlobal>

#include <optional>

namespace parlowen {

class Settings;

// The new-ticket and transfer alerts of the counter screens. Each kind keeps a high-water key for the whole
// program run (shared by the terminal and the console), compared with the last value kept in the station
// settings ("Q"/"Pending"/"Last", "Q"/"Trans"/"Last"). The alert is due whenever the highest key of the
// list differs from the stored one: a new ticket, and also the newest one called or handed on.
class CounterAlerts final {
public:
    enum class Kind { Pending, Transfer };

    // Takes the highest key of a freshly filled list (none when the list is empty: the value is kept) and
    // returns true when the alert sound is to be played ("queue"/"alert"/"sound" is on and the value changed).
    static bool check(Settings& settings, Kind kind, std::optional<qint64> highestKey);

    // The program's current high-water values.
    static qint64 lastPendingKey();
    static qint64 lastTransferKey();
    // Back to the value at program start (0); for a new run in tests.
    static void reset();
};

} // namespace parlowen
