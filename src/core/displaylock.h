#pragma once

#include <QString>

namespace parlowen {

class Settings;

// A station's public display holds a lock file beside the station's settings while it runs, so the station's
// other programs (the announcer) know that this station shows the calls.
QString displayLockFile(const Settings& settings);
// True while a live process holds the lock; a lock whose process is gone is stale and taken over.
bool displayRunsOnStation(const Settings& settings);

} // namespace parlowen
