#pragma once

#include "core/result.h"

#include <QDateTime>
#include <QImage>
#include <QString>
#include <QStringList>

namespace parlowen {

class PrintDevice;
class Station;
class TicketPrinter;

// The printed ticket: logo, company name and address, date and time, service, the token in large bold
// figures, the description, the token now being served and the fixed footer. The layout is fixed; only
// the printer, the logo file and the company record change it.
class TicketPrintout final {
    Q_DISABLE_COPY_MOVE(TicketPrintout)

public:
    explicit TicketPrintout(Station& station);

    // Reads logo.jpg of the program folder; without the file the ticket has no picture.
    void loadLogo();
    const QImage& logo() const { return m_logo; }

    // Reads the company name and address of the company row (key 1); both empty when the row is missing.
    Status getcompDet();
    const QString& companyName() const { return m_companyName; }
    const QString& companyAddress() const { return m_companyAddress; }

    // The token of the service called most recently today, "" when none has been called yet.
    Result<QString> getNowServing(qint32 serviceKey) const;

    // Prints one copy of a ticket. Every step that fails is skipped and the next one goes on: a ticket
    // that cannot be printed never stops the token from being stored, and nothing is reported.
    Status startPrint(TicketPrinter& printer, const QString& tokenText, qint32 serviceKey, const QString& caption,
                      const QString& description) const;
    // The same layout on an open document, which is then ended.
    bool printTicket(PrintDevice& device, const QString& tokenText, const QString& caption, const QString& description,
                     const QString& nowServing, const QDateTime& now, const QStringList& waitLines = {}) const;
    // The waiting lines printed under "Now Serving" for the stored ticket of the token ("People ahead : 4",
    // "Estimated wait : about 10–15 min"); none when the station switched them off or the look-up fails.
    QStringList waitLines(const QString& tokenText, qint32 serviceKey) const;

    // The date and time line: the station's short date and its time of day with seconds.
    static QString dateTimeText(const QDateTime& now);

    // Fixed layout values, in twips.
    static constexpr int LogoLeft = 10;
    static constexpr int LogoTop = 20;
    static constexpr int LogoWidth = 3920;
    static constexpr int LogoHeight = 1085;
    static constexpr int TextTop = 700;

private:
    Station& m_station;
    QImage m_logo;
    QString m_companyName;
    QString m_companyAddress;
};

} // namespace parlowen
