#pragma once

#include "core/cli.h"

#include "core/printer.h"

#include <functional>
#include <memory>
#include <optional>

namespace parlowen {

class Settings;
class TicketPrinter;

// The station's ticket printer for paper copies, made with the station's settings and the paper asked for on
// the command line (none: the station's own paper).
using TicketPrinterFactory =
    std::function<std::unique_ptr<TicketPrinter>(const Settings&, const std::optional<TicketPaper>&)>;

// Whether issue or bulk with these options lays out tickets (on paper or to a PDF file).
bool printsTickets(const QHash<QString, QString>& options);

// issue, queue. printers: where paper copies go (none: copies are refused as not printable).
QList<CliCommand> ticketingCommands(TicketPrinterFactory printers);

} // namespace parlowen
