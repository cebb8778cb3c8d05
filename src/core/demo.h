#pragma once

#include "core/result.h"

#include <QString>

namespace parlowen {

class Database;

// A demonstration catalogue: departments of every type, services with prefixes and number ranges,
// counters with operator log-ins and display names in two languages, an administrator, the company
// and the display theme "Black H" with its zone placement. Refused when a catalogue already exists.
class DemoData final {
public:
    // The text of the refusal when departments or services already exist.
    static QString catalogueExists();
    static Status load(const Database& db);
    // Two news messages for the display's strip (one each way) and a play list of the pictures and videos
    // found in the media folder (the demo slides and clip of scripts/assets/demo-media), by full path.
    static Status loadMedia(const Database& db, const QString& mediaFolder);
};

} // namespace parlowen
