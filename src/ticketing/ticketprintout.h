#pragma once

#include "core/result.h"

#include <QDateTime>
#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace parlowen {

class PrintDevice;
class Station;
class TicketPrinter;

// What a ticket may say beyond the fixed layout: under "Now Serving" the people ahead of the visitor and the
// estimated wait, and a QR code of the ticket's own page with its link under it. Each part is printed only
// when it is given.
struct TicketExtras {
    std::optional<int> peopleAhead; // "People ahead : 4"
    QString waitText;               // "Estimated wait : " + the text, for example "about 10–15 min"
    QString link;                   // the QR code and the link printed under it

    bool isEmpty() const { return !peopleAhead && waitText.isEmpty() && link.isEmpty(); }
};

// The printed ticket: logo, company name and address, date and time, service, the token in large bold
// figures, the description, the token now being served, the extras and the fixed footer. The layout is fixed;
// the printer, the logo file, the company record and the extras change what it shows. Lines too long for the
// paper wrap inside it; the logo is made smaller to fit a narrow roll.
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

    // Where startPrint takes each ticket's extras from (the waiting estimate, the ticket's link); none by default.
    using ExtrasSource = std::function<TicketExtras(qint32 serviceKey, const QString& tokenText)>;
    void setExtrasSource(ExtrasSource source) { m_extras = std::move(source); }

    // Prints one copy of a ticket. A ticket that cannot be printed never stops the token from being stored:
    // the failure says why (no printer, a stopped queue, a print system that refused or did not answer).
    Status startPrint(TicketPrinter& printer, const QString& tokenText, qint32 serviceKey, const QString& caption,
                      const QString& description) const;
    // The same layout on an open document, which is then ended.
    bool printTicket(PrintDevice& device, const QString& tokenText, const QString& caption, const QString& description,
                     const QString& nowServing, const QDateTime& now, const TicketExtras& extras = {}) const;
    // What this station prints for the stored ticket of the token beside it: people ahead and the waiting range
    // ("Show waiting time") and the ticket's link and QR code ("Public address"); nothing where a look-up fails.
    TicketExtras visitorExtras(const QString& tokenText, qint32 serviceKey) const;

    // The date and time line: the station's short date and its time of day with seconds.
    static QString dateTimeText(const QDateTime& now);
    // Where the logo goes on paper of the given printable width: its fixed place and size, made smaller
    // (keeping its proportions) when the paper is narrower.
    static QRect logoRect(int printableWidth);
    // The square of the QR code: about 28 mm, centred, its top at the given height.
    static QRect qrRect(int printableWidth, int top);

    // Fixed layout values, in twips.
    static constexpr int LogoLeft = 10;
    static constexpr int LogoTop = 20;
    static constexpr int LogoWidth = 3920;
    static constexpr int LogoHeight = 1085;
    static constexpr int TextTop = 700;
    static constexpr int QrSide = 1600;
    static constexpr int QrGap = 60;

private:
    Station& m_station;
    QImage m_logo;
    QString m_companyName;
    QString m_companyAddress;
    ExtrasSource m_extras;
};

} // namespace parlowen
