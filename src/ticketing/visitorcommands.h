#pragma once

#include "core/cli.h"

namespace parlowen {

// wait, link, web-role: what a waiting visitor is told, the ticket's address for a phone, and the
// read-only database role of parlowen-web.
QList<CliCommand> visitorCommands();

} // namespace parlowen
