#pragma once

#include "core/cli.h"

namespace parlowen {

// stats: the statistics of a span of days, as the "Statistics" screen shows them.
QList<CliCommand> statsCommands();

} // namespace parlowen
