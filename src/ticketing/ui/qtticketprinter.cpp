#include "ticketing/ui/qtticketprinter.h"

#include "core/settings.h"

#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

namespace parlowen {

namespace {

// One document on a real printer: the painter of the shared print device on a QPrinter.
class PrinterDevice final : public PaintedPrintDevice {
public:
    explicit PrinterDevice(const QPrinterInfo& info)
        : m_printer(info, QPrinter::HighResolution) {
        m_printer.setFullPage(false);
        m_printer.setDocName(QStringLiteral("Ticket"));
        m_open = m_printer.isValid() && begin(&m_printer);
    }
    ~PrinterDevice() override { endDocument(); }
    bool isOpen() const { return m_open; }

private:
    QPrinter m_printer;
    bool m_open = false;
};

} // namespace

QtTicketPrinter::QtTicketPrinter(const Settings& settings)
    : m_settings(settings) {}

QString QtTicketPrinter::printerName() const {
    return m_settings.get(keys::PrinterName);
}

QString QtTicketPrinter::chosenPrinter(const QString& printerName) {
    if (!printerName.isEmpty()) {
        const QPrinterInfo named = QPrinterInfo::printerInfo(printerName);
        if (!named.isNull())
            return named.printerName();
    }
    return QPrinterInfo::defaultPrinterName();
}

std::unique_ptr<PrintDevice> QtTicketPrinter::beginTicket() {
    const QString name = chosenPrinter(printerName());
    m_failure = QStringLiteral("No printer is installed");
    if (name.isEmpty())
        return nullptr;
    m_failure = QStringLiteral("The printer %1 cannot be opened").arg(name);
    const QPrinterInfo info = QPrinterInfo::printerInfo(name);
    if (info.isNull())
        return nullptr;
    auto device = std::make_unique<PrinterDevice>(info);
    if (!device->isOpen())
        return nullptr;
    return device;
}

QString QtTicketPrinter::failure() const {
    return m_failure;
}

} // namespace parlowen
