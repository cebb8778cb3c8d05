#pragma once

#include "core/cli.h"

namespace parlowen {

// report, backup, restore.
QList<CliCommand> reportCommands();

} // namespace parlowen
