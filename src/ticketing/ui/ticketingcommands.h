#pragma once

#include "core/cli.h"

namespace parlowen {

// issue, queue.
QList<CliCommand> ticketingCommands();

} // namespace parlowen
