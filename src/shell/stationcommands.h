#pragma once

#include "core/cli.h"

namespace parlowen {

// The station role commands of parlowenctl: station (settings, remembered account and automatic start for a
// kiosk, display, counter or back-office station).
QList<CliCommand> stationCommands();

} // namespace parlowen
