#pragma once

#include "core/cli.h"

namespace parlowen {

// themes: the display themes with their zone rows, and the choice of a station's theme.
QList<CliCommand> designCommands();

} // namespace parlowen
