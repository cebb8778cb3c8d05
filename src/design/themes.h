#pragma once

#include "core/grid.h"
#include "core/result.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

namespace parlowen {

class Database;
class Settings;

// How a theme column is shown and written: typed text, a number typed as text, a 0x00BBGGRR colour, or a
// 0/1 switch.
enum class ThemeField { Text, Number, Colour, Switch };

struct ThemeColumn {
    QString name; // as the schema spells it
    ThemeField kind;
    QVariant defaultValue; // what a fresh editor shows for a new theme
};

// A theme's values by column name (the schema's spelling), every column after the key.
using ThemeValues = QHash<QString, QVariant>;

// One theme as the list and the command-line tool show it.
struct ThemeSummary {
    qint64 key = 0;
    QString name;
    QString type;
    qint64 columns = 0;
    qint64 rows = 0;
};

// What saving the theme editor came to.
struct ThemeSave {
    enum class Kind {
        Inserted, // a new row; key is the one the database assigned
        Updated,  // the row of the key was overwritten
        Gone,     // another station deleted the row meanwhile: nothing was written
        Refused,  // a check failed; text is its message
        Failed    // the database refused; text is its error
    };
    Kind kind = Kind::Refused;
    QString text;
    qint64 key = 0;
    bool written() const { return kind == Kind::Inserted || kind == Kind::Updated; }
};

// The display themes (tbltheme): the list, reading and writing one theme, deleting it.
class Themes final {
    Q_DISABLE_COPY_MOVE(Themes)

public:
    explicit Themes(const Database& db)
        : m_db(db) {}

    // The columns after the key in stored order, with the editor's defaults.
    static const QList<ThemeColumn>& columns();
    static ThemeValues defaults();
    // What the editor shows for a new theme: the defaults, with colours that can be read on each other
    // (the demo hall's: light texts on dark blue) instead of one grey for text and background alike.
    static ThemeValues newTheme();

    static QString invalidWidths() { return QStringLiteral("Please Enter a valid colum widths"); }
    static QString noName() { return QStringLiteral("Please select a name"); }
    static QString notANumber(const QString& text) {
        return QStringLiteral("\"%1\" is not a number; the theme was not saved").arg(text);
    }
    // The widths without their ";" read as a number, and there is one width for each of the columns.
    static bool validWidths(const QString& colWidth, const QString& columnCount);

    // The empty list: hidden key, "SN", "Type", "Template Name" and two empty columns.
    static Grid layout();
    // One row per theme: key, running number, type, name.
    Status addRows(Grid& grid) const;
    Result<QList<ThemeSummary>> all() const;

    // The stored values of the theme, without the columns that hold nothing (the editor keeps what it
    // showed for those); empty when the theme does not exist.
    Result<std::optional<ThemeValues>> load(qint64 key) const;
    // The editor's Save: the picture slide duration goes into the station settings first, whatever follows;
    // then the width and name checks and a number in every number field; then the row of key is overwritten
    // when it still exists (key != 0) or a new row is added (key 0).
    ThemeSave save(Settings& settings, const QString& pictureDuration, qint64 key, const ThemeValues& values) const;
    // Deletes the theme row only; its zone row, header row and station settings stay.
    Result<int> remove(qint64 key) const;

private:
    const Database& m_db;
};

} // namespace parlowen
