/*
 * Writes each ticket copy to a PDF file of its own. beginTicket names the file from the count
 * already written and records it only once the device has opened, so failure then names the same
 * file that could not be written.
 */
#include "ticketing/ticketprinter.h"

#include <QFileInfo>

namespace parlowen {

PdfTicketPrinter::PdfTicketPrinter(QString fileName, const TicketPaper& paper)
    : m_fileName(std::move(fileName))
    , m_paper(paper) {}

QString PdfTicketPrinter::copyFileName(const QString& fileName, int copy) {
    if (copy <= 1)
        return fileName;
    const QFileInfo info(fileName);
    const QString suffix = info.suffix();
    // For "t.pdf" and copy 2 the stem is "t", which gives "t-2.pdf".
    const QString stem = suffix.isEmpty() ? fileName : fileName.left(fileName.size() - suffix.size() - 1);
    return stem + QStringLiteral("-%1").arg(copy) + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
}

QString PdfTicketPrinter::failure() const {
    return QStringLiteral("Cannot write the ticket file %1")
        .arg(copyFileName(m_fileName, static_cast<int>(m_files.size()) + 1));
}

std::unique_ptr<PrintDevice> PdfTicketPrinter::beginTicket() {
    const QString file = copyFileName(m_fileName, static_cast<int>(m_files.size()) + 1);
    auto device = std::make_unique<PdfPrintDevice>(file, m_paper);
    if (!device->isOpen())
        return nullptr;
    m_files << file;
    return device;
}

} // namespace parlowen
