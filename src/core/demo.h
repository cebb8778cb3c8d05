#pragma once

#include "core/result.h"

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
};

} // namespace parlowen
