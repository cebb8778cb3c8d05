#pragma once

#include "core/grid.h"
#include "core/result.h"

#include <QDateTime>
#include <QString>

namespace parlowen {

// Where a written spreadsheet goes: the desktop's spreadsheet program (xdg-open); tests record it instead.
class SpreadsheetOpener {
public:
    virtual ~SpreadsheetOpener() = default;
    virtual Status open(const QString& file) = 0;
};

class DesktopSpreadsheetOpener final : public SpreadsheetOpener {
public:
    Status open(const QString& file) override;
};

// A grid written as a new .xlsx workbook with one sheet: every visible cell from A1 (a 1-twip column counts
// as visible), plain numbers as number cells, other texts that read as numbers kept as typed text (00123 stays
// 00123), texts that read as a day
// or a time as date cells, cell and fixed-cell colours as exact RGB, bold, font name and size per cell,
// merged runs of equal texts where a row or column asks for it, and column widths fitted to the texts.
class SheetExport final {
public:
    enum class Outcome { Written, TooManyColumns, Failed };
    struct Report {
        Outcome outcome = Outcome::Failed;
        QString message; // the warning or failure text to show; empty when written
        QString reason;  // what failed, in one line (the command line's message); empty when written
        QString file;    // the workbook written
    };

    static constexpr int maxColumns = 255;

    // The sheet name without \ / [ ] ? * : and double quotes, trimmed, at most 31 characters.
    static QString ValidSheetName(const QString& name);
    static int visibleColumnCount(const Grid& grid);
    static QString tooManyColumnsText(int count);

    // Writes the workbook file. formatting: colours and fonts; fit: column widths fitted to the texts.
    static Report writeWorkbook(const Grid& grid, const QString& sheetName, const QString& file, bool formatting,
                                bool fit);
    // The file for a sheet written at the given time in the folder: "<sheet name> yyyy-MM-dd HHmmss.xlsx",
    // with " (2)", " (3)", ... when such a file exists already.
    static QString fileFor(const QString& folder, const QString& sheetName, const QDateTime& at);
    // The user's documents folder.
    static QString documentsFolder();

    // "Send to Excel" for one grid: a new workbook in the folder, formatted and fitted, opened with the opener.
    static Report sendToSpreadsheet(const Grid& grid, const QString& sheetName, const QString& folder,
                                    const QDateTime& at, SpreadsheetOpener& opener);

    // How a cell text is stored: a plain number (digits, an optional minus and decimals without trailing zeros,
    // at most 15 significant digits: the number cell shows the same text, so SUM and AVERAGE work on it) as a
    // number cell; any other text that reads as a number (00123, 12.50, 1e5) as typed text; a day or time as a
    // date cell (Excel serial); everything else as text.
    enum class ValueKind { Number, NumberText, Date, Text };
    struct Value {
        ValueKind kind = ValueKind::Text;
        double serial = 0; // for Date and Number
        QString numFormat; // for Date: yyyy-mm-dd, hh:mm:ss, ...
    };
    static Value classify(const QString& text);
};

} // namespace parlowen
