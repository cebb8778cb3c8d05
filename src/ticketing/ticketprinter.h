#pragma once

#include "core/printer.h"

#include <QString>

#include <memory>

namespace parlowen {

// Where tickets go: each call opens one print document (one copy of one ticket).
class TicketPrinter {
public:
    virtual ~TicketPrinter() = default;
    // A new document ready for the layout, or null when the printer cannot take one; the ticket is then
    // skipped (the row stays stored) and failure() says why.
    virtual std::unique_ptr<PrintDevice> beginTicket() = 0;
    // Why the last beginTicket gave no document, in words for the operator.
    virtual QString failure() const { return QStringLiteral("The ticket printer cannot be opened"); }
};

// Tickets written as PDF files, each page as a printer gets it (on a roll, as long as the ticket): the first
// copy to the given file, further copies beside it with "-2", "-3" ... before the extension, so every copy
// stays a document of its own.
class PdfTicketPrinter final : public TicketPrinter {
    Q_DISABLE_COPY_MOVE(PdfTicketPrinter)

public:
    PdfTicketPrinter(QString fileName, const TicketPaper& paper);
    std::unique_ptr<PrintDevice> beginTicket() override;

    // The files written so far, in order.
    const QStringList& files() const { return m_files; }
    QString failure() const override;
    static QString copyFileName(const QString& fileName, int copy);

private:
    QString m_fileName;
    TicketPaper m_paper;
    QStringList m_files;
};

} // namespace parlowen
