#pragma once

#include "core/cli.h"
#include "ticketing/ticketingcommands.h"

namespace parlowen {

// bulk; printers makes the station's paper printer for --copies without --pdf.
QList<CliCommand> bulkCommands(TicketPrinterFactory printers);

} // namespace parlowen
