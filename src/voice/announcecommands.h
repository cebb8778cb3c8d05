#pragma once

#include "core/cli.h"

#include <functional>
#include <memory>

namespace parlowen {

class ClipOutput;

// The audio output the command plays on; null when the machine has none.
using ClipOutputFactory = std::function<std::unique_ptr<ClipOutput>()>;

// announce: speaks a call from the station's voice templates, or lists the clips it would play.
QList<CliCommand> announceCommands(ClipOutputFactory outputs);

} // namespace parlowen
