#pragma once

#include "core/result.h"

#include <QString>
#include <QStringList>

namespace parlowen {

class Station;

// The fields of the station settings screen, as shown and as stored: text boxes and lists by their text,
// check boxes as switches, the live video source by its position in the device list (-1 for none).
struct StationSettingsForm {
    QString printer;
    QString copies;
    QString rowHeight;
    QString ticketScreen;
    QString voice1;
    QString voice2;
    QString defaultDept;
    QString theme;
    QString screenMode;
    QString scrollSpeed;
    bool autoStart = false;
    QString labelCut;
    bool videoIn = false;
    int videoSource = -1;
    QString defaultTransfer;
    bool arabic = false;
    bool flash = false;
    QString paperWidth;    // "58 mm", "80 mm", "A4", "Letter"; empty: the printer's own media
    QString printerOutput; // "PDF" or "ESC/POS"
    bool waitInfo = true;  // people ahead and the waiting time on the kiosk and the ticket
    QString publicAddress; // the address of parlowen-web that ticket links start with
};

// What the station settings screen reads and stores: the values it shows when it opens, the contents of its
// lists, and its save, which also sets the run's copy count, theme and scroll speed.
class StationSettings final {
    Q_DISABLE_COPY_MOVE(StationSettings)

public:
    explicit StationSettings(Station& station);

    // The templates offered while none is stored.
    static QString defaultVoice1() { return QStringLiteral("english|ding|token|*|please|roomno|#"); }
    static QString defaultVoice2() { return QStringLiteral("hindi|ding|token|*|please|roomno|#|go"); }
    static QString noPrinterEntry() { return QStringLiteral("(No Printer Installed)"); }
    static QString noThemeMessage() { return QStringLiteral("Cannot Save Please select a Theme"); }

    // The printer list: the installed printers, or the one entry saying there is none.
    static QStringList printerEntries(const QStringList& installed);
    static QStringList ticketScreens() { return {QStringLiteral("Full Screen"), QStringLiteral("Normal")}; }
    static QStringList screenModes() { return {QStringLiteral("Dual"), QStringLiteral("Single")}; }
    static QStringList labelCuts() { return {QStringLiteral("Full"), QStringLiteral("Partial")}; }

    // Every department, every theme, and the names of the active counters, in the order of their keys.
    // Each fails alone (no connection, database error); the screen then leaves that list empty.
    Result<QStringList> departmentNames() const;
    Result<QStringList> themeNames() const;
    Result<QStringList> activeCounterNames() const;

    // The stored values, with the screen's own value for each one that was never stored.
    StationSettingsForm load() const;

    // A text the screen takes for a number: a whole number, blanks around it allowed ("12", " 7 ", "-1"), as
    // the readers of these settings take it.
    static bool isNumber(const QString& text);
    // The whole number of a numeric text; 0 for other text.
    static int numberOf(const QString& text);

    enum class SaveOutcome { Saved, NoTheme };
    // Stores the fields in the screen's order and updates the run's values. Non-numeric row height, scroll
    // speed and copy count are first replaced in the form by 500, 30 and 1. Without a theme only the
    // second-language column, default department, auto-start, scroll speed, the waiting time switch and the
    // public address (a kiosk station needs no theme) are stored and NoTheme comes
    // back. message: what the screen shows afterwards (the theme message, or why the theme key could not be
    // read), empty when there is nothing to show. Nothing is shown from here.
    SaveOutcome save(StationSettingsForm& form, QString* message = nullptr);

private:
    Station& m_station;
};

} // namespace parlowen
