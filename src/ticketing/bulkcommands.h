#pragma once

#include "core/cli.h"

namespace parlowen {

// bulk.
QList<CliCommand> bulkCommands();

} // namespace parlowen
