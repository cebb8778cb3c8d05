#pragma once

#include "core/cli.h"

namespace parlowen {

// next, recall, cancel, call: one counter station's action from the command line; calls: the day's call rows.
QList<CliCommand> counterCommands();

} // namespace parlowen
