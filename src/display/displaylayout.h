#pragma once

#include "core/database.h"
#include "display/tokenboard.h"

#include <QColor>
#include <QFont>
#include <QRect>
#include <QSize>

#include <optional>

namespace parlowen {

// The display's whole appearance from the station's theme: the theme row, its zone row (stored at half
// scale and doubled here) and its caption row. Every field is applied on its own: a missing, empty or
// unusable value leaves that property at its built-in value. Geometry is in twips.
struct DisplayLayout {
    // Zones; without a zone row they keep these built-in places (a 1920 x 1080 screen).
    QSize window{28800, 16200};
    QRect logoZone{300, 200, 5400, 2200};
    QRect timeZone{21600, 200, 6900, 2200};
    QRect boardZone{300, 2700, 11000, 12000};
    QRect headingZone{6000, 200, 15300, 2200};
    QRect videoZone{11700, 2700, 16800, 12000};
    QRect newsZone{0, 14900, 28800, 1300};
    bool zoneRow = false;

    bool themeRow = false;
    bool showHeading = false;
    QString heading;
    QFont headingFont;
    QColor headingColor{Qt::white};
    bool headingScroll = false;

    bool showTime = false;
    QString clockFile; // a file under files/clock/ of the program folder; empty: the time text
    QString timeFormat{QStringLiteral("dd-MMM-yyyy HH:mm")};
    QFont timeFont;
    QColor timeColor{Qt::white};

    QString logoFile;
    QString backgroundImage;
    QColor screenColor{Qt::black};

    int volume = 5;
    bool enableMovie = false;
    std::optional<QColor> newsBackground;
    int column2Width = 0;
    bool headerFlag = false;

    TokenBoard board;

    // Reads the three rows of a theme and applies them. A theme key without a theme row gives the built-in
    // layout. home: the program folder, against which relative picture names are taken.
    static DisplayLayout load(const Database& db, int themeId, const QString& home);
    // The same from rows already read (tests).
    static DisplayLayout from(const std::optional<Row>& theme, const std::optional<Row>& zones,
                              const std::optional<Row>& captions, const QString& home);

    // A file named by the theme: absolute as it stands, else in the program folder.
    static QString fileIn(const QString& home, const QString& name);
};

} // namespace parlowen
