#pragma once

#include "core/cli.h"

namespace parlowen {

// announce: speaks a call from the station's voice templates, or lists the clips it would play.
QList<CliCommand> announceCommands();

} // namespace parlowen
