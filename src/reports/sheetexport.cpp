/*
 * Turns a report grid into an .xlsx workbook through libxlsxwriter and opens it with the desktop's
 * spreadsheet program. writeWorkbook first checks the column count and reserves a temporary file
 * in the target folder. A SheetWriter then places every shown cell, merges runs of equal texts and
 * fits the widths, after which the workbook is closed and renamed to the final name. classify
 * decides for each text whether it goes to the sheet as a number, a day or time serial, or a
 * string, and the same decision gives the cell's number format. Formats shares one library format
 * among cells with the same look, and the library's own diagnostics are diverted to the log while
 * it works.
 */
#include "reports/sheetexport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryFile>

#include "core/logging.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace parlowen {

Status DesktopSpreadsheetOpener::open(const QString& file) {
    // Success only means the opener started; whether a program then opens the file is not seen
    // here.
    if (!QProcess::startDetached(QStringLiteral("xdg-open"), {file}))
        return Status::failure(QStringLiteral("The spreadsheet program could not be started (xdg-open)"));
    return {};
}

namespace {

// Excel counts days from 1899-12-30 (for every day after February 1900) and times as a fraction of a day.
double serialOf(const QDate& day) {
    // Counted from 1899-12-30, the first day classify accepts, 1900-03-01, gives 61.
    return static_cast<double>(QDate(1899, 12, 30).daysTo(day));
}
double fractionOf(const QTime& time) {
    // Noon is 43200000 ms of a day's 86400000, that is 0.5.
    return time.msecsSinceStartOfDay() / 86400000.0;
}

lxw_color_t rgbOf(const QColor& c) {
    // Packs the channels as 0xRRGGBB: pure red gives 0xFF0000.
    const lxw_color_t rgb = (static_cast<lxw_color_t>(c.red()) << 16) | (static_cast<lxw_color_t>(c.green()) << 8) |
                            static_cast<lxw_color_t>(c.blue());
    // libxlsxwriter reads 0 as "no colour"; black has a value of its own.
    return rgb == 0 ? static_cast<lxw_color_t>(LXW_COLOR_BLACK) : rgb;
}

// Everything that makes two cells need different library formats; the default look means writing
// with no format at all.
struct CellLook {
    std::optional<QColor> background;
    std::optional<QColor> foreground;
    bool bold = false;
    QString fontName;
    double fontSize = 0;
    QString numFormat;
    bool verticalCentre = false;

    QString key() const {
        // Looks with equal key texts share one format, so every field that changes the format must
        // appear in the key.
        return QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
            .arg(background ? background->name() : QString(), foreground ? foreground->name() : QString())
            .arg(bold)
            .arg(fontName)
            .arg(fontSize)
            .arg(numFormat)
            .arg(verticalCentre);
    }
};

// One libxlsxwriter format per distinct look; the workbook owns them.
class Formats final {
public:
    explicit Formats(lxw_workbook* workbook)
        : m_workbook(workbook) {}

    lxw_format* of(const CellLook& look) {
        const QString key = look.key();
        // An unknown key gives null from value(), which sends the look on to be built and stored.
        if (lxw_format* f = m_formats.value(key))
            return f;
        lxw_format* f = workbook_add_format(m_workbook);
        if (look.background) {
            format_set_pattern(f, LXW_PATTERN_SOLID);
            format_set_bg_color(f, rgbOf(*look.background));
        }
        if (look.foreground)
            format_set_font_color(f, rgbOf(*look.foreground));
        if (look.bold)
            format_set_bold(f);
        if (!look.fontName.isEmpty())
            format_set_font_name(f, look.fontName.toUtf8().constData());
        if (look.fontSize > 0)
            format_set_font_size(f, look.fontSize);
        if (!look.numFormat.isEmpty())
            format_set_num_format(f, look.numFormat.toUtf8().constData());
        if (look.verticalCentre)
            format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
        m_formats.insert(key, f);
        return f;
    }

private:
    lxw_workbook* m_workbook;
    QHash<QString, lxw_format*> m_formats;
};

// A failure of one step, with the library's code and description.
struct StepError {
    int code = 0;
    // The step number is what the messages print after "on line": 1 for the sheet name or file, 4
    // for a cell, 6 for closing or renaming, 7 and 8 for merges, and 9 for widths.
    int step = 0;
    QString description;
};

QString description(lxw_error error) {
    return QString::fromUtf8(lxw_strerror(error));
}

// libxlsxwriter prints its own diagnostics on standard error; while it writes they are caught and go to the
// log, and the caller says what failed in its own words.
class LibraryDiagnostics final {
    Q_DISABLE_COPY_MOVE(LibraryDiagnostics)

public:
    LibraryDiagnostics() {
        // Flushed first, so text already buffered goes to the real standard error and not into the
        // capture.
        std::fflush(stderr);
        // A memory-backed file takes over standard error. If it cannot be made, or standard error
        // cannot be duplicated, nothing is diverted and the destructor only closes what exists.
        m_capture = ::memfd_create("xlsxwriter-diagnostics", MFD_CLOEXEC);
        m_saved = m_capture >= 0 ? ::dup(STDERR_FILENO) : -1;
        if (m_saved >= 0)
            ::dup2(m_capture, STDERR_FILENO);
    }
    ~LibraryDiagnostics() {
        if (m_saved >= 0) {
            std::fflush(stderr);
            ::dup2(m_saved, STDERR_FILENO);
            ::close(m_saved);
            QByteArray text(4096, '\0');
            // Read with pread from offset 0, because the shared descriptor's position sits after
            // what was written; only the first 4096 bytes reach the log.
            const ssize_t n = ::pread(m_capture, text.data(), text.size(), 0);
            if (n > 0)
                qCDebug(lcReports).noquote() << "The spreadsheet library said:" << text.left(n).trimmed();
        }
        if (m_capture >= 0)
            ::close(m_capture);
    }

private:
    int m_capture = -1;
    int m_saved = -1;
};

QString sheetFailureText(const StepError& e) {
    return QStringLiteral("Error: %1 on line: %2\nDescription: %3\nin procedure Sheet2Excel of Form modFlexExcel")
        .arg(e.code)
        .arg(e.step)
        .arg(e.description);
}

// Names the folder of the file, so a caller that has no file yet can pass any name inside the
// folder.
QString startFailureText(const StepError& e, const QString& file) {
    return QStringLiteral("Error: %1 on line: %2\nDescription: %3\nCheck that %4 can be written and try again ")
        .arg(e.code)
        .arg(e.step)
        .arg(e.description, QDir::toNativeSeparators(QFileInfo(file).absolutePath()));
}

// The pixel width a text needs in a font; an estimate where no font system is running (a plain core program).
double textPixels(const QString& text, const QFont& font) {
    // Real metrics need a running GUI application; with one, the widest line of a multi-line text
    // counts.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QFontMetricsF metrics(font);
        double widest = 0;
        for (const QString& line : text.split(QLatin1Char('\n')))
            widest = std::max(widest, metrics.horizontalAdvance(line));
        return widest;
    }
    const double points = font.pointSizeF() > 0 ? font.pointSizeF() : 11.0;
    // For example, 10 characters at 11 points, not bold, give 10 × 11 × 96 / 72 × 0.56, about 82
    // pixels.
    return text.size() * points * 96.0 / 72.0 * (font.bold() ? 0.62 : 0.56);
}

class SheetWriter final {
public:
    // Only rows of positive height and columns of positive width reach the sheet. m_rows and
    // m_columns map sheet positions (sr, sc) to grid indexes, so hidden rows and columns leave no
    // gaps.
    SheetWriter(lxw_workbook* workbook, const Grid& grid, bool formatting)
        : m_workbook(workbook)
        , m_grid(grid)
        , m_formats(workbook)
        , m_formatting(formatting) {
        for (int r = 0; r < grid.rowCount(); ++r) {
            if (grid.rowHeight(r) > 0)
                m_rows << r;
        }
        for (int c = 0; c < grid.columnCount(); ++c) {
            if (grid.columnWidth(c) > 0)
                m_columns << c;
        }
    }

    // Sheet2Excel; a step that fails leaves the sheet as far as it got.
    std::optional<StepError> fill(const QString& sheetName, bool fit) {
        // 1. The sheet name; a name the workbook refuses leaves the default name.
        const QString name = SheetExport::ValidSheetName(sheetName);
        const QByteArray utf8 = name.toUtf8();
        // A name left empty by cleaning is not passed for checking; it also gets the default name.
        if (!name.isEmpty() && workbook_validate_sheet_name(m_workbook, utf8.constData()) == LXW_NO_ERROR)
            m_sheet = workbook_add_worksheet(m_workbook, utf8.constData());
        else
            m_sheet = workbook_add_worksheet(m_workbook, nullptr);
        if (!m_sheet)
            return StepError{LXW_ERROR_MEMORY_MALLOC_FAILED, 1, description(LXW_ERROR_MEMORY_MALLOC_FAILED)};

        // 3, 4 and 6: values and, with formatting, their looks.
        for (int sr = 0; sr < m_rows.size(); ++sr) {
            for (int sc = 0; sc < m_columns.size(); ++sc) {
                // Cells are written in sheet positions, row by row, each with the look of its grid
                // cell.
                if (auto failed = writeCell(sr, sc, lookOf(m_rows.at(sr), m_columns.at(sc))); failed)
                    return failed;
            }
        }
        // 7 and 8: merges of equal neighbours.
        if (auto failed = mergeRows(); failed)
            return failed;
        // Row merges run first and mark the cells they cover; mergeColumns reads those marks to
        // keep its ranges apart.
        if (auto failed = mergeColumns(); failed)
            return failed;
        // 9: widths.
        if (fit) {
            for (int sc = 0; sc < m_columns.size(); ++sc) {
                const lxw_error e = fitColumn(sc);
                if (e != LXW_NO_ERROR)
                    return StepError{e, 9, description(e)};
            }
        }
        return std::nullopt;
    }

private:
    // A cell is fixed when it lies in a fixed header row or a fixed leading column.
    bool fixed(int row, int column) const { return row < m_grid.fixedRows() || column < m_grid.fixedColumns(); }

    QFont fontOf(int row, int column) const { return m_grid.cell(row, column).font.value_or(m_grid.font); }

    CellLook lookOf(int row, int column) const {
        CellLook look;
        const GridCell& cell = m_grid.cell(row, column);
        // The number format comes from the text even without formatting, so days and times still
        // show as such.
        look.numFormat = SheetExport::classify(cell.text).numFormat;
        if (!m_formatting)
            return look;
        // Fixed cells always carry a background, either their own or the grid's fixed one. Other
        // cells carry one only when theirs differs from the grid's, so plain cells stay
        // unformatted.
        if (fixed(row, column))
            look.background = cell.background.value_or(m_grid.fixedBackground);
        else if (cell.background && *cell.background != m_grid.background)
            look.background = cell.background;
        const QColor text = cell.foreground.value_or(fixed(row, column) ? m_grid.fixedForeground : m_grid.foreground);
        // Black text is left to the default, which keeps plain cells on the default look.
        if (text != QColor(Qt::black))
            look.foreground = text;
        const QFont font = fontOf(row, column);
        look.bold = font.bold();
        look.fontName = font.family();
        look.fontSize = font.pointSizeF() > 0 ? font.pointSizeF() : 0;
        return look;
    }

    std::optional<StepError> writeCell(int sr, int sc, const CellLook& look) {
        const QString& text = m_grid.cell(m_rows.at(sr), m_columns.at(sc)).text;
        // A look equal to the empty CellLook is written with no format, and an empty cell with no
        // format is not written at all.
        lxw_format* format = look.key() == CellLook().key() ? nullptr : m_formats.of(look);
        lxw_error e = LXW_NO_ERROR;
        const SheetExport::Value value = SheetExport::classify(text);
        if (text.isEmpty())
            e = format ? worksheet_write_blank(m_sheet, sr, sc, format) : LXW_NO_ERROR;
        else if (value.kind == SheetExport::ValueKind::Date || value.kind == SheetExport::ValueKind::Number)
            e = worksheet_write_number(m_sheet, sr, sc, value.serial, format);
        else
            e = worksheet_write_string(m_sheet, sr, sc, text.toUtf8().constData(), format);
        if (e != LXW_NO_ERROR)
            return StepError{e, 4, description(e)};
        return std::nullopt;
    }

    std::optional<StepError> merge(int firstRow, int firstCol, int lastRow, int lastCol, bool verticalCentre,
                                   int step) {
        // The range takes the first cell's look and text; column merges also centre vertically.
        CellLook look = lookOf(m_rows.at(firstRow), m_columns.at(firstCol));
        look.verticalCentre = verticalCentre;
        // Unlike writeCell, a merge always gets a format, even for the default look.
        lxw_format* format = m_formats.of(look);
        const QString& text = m_grid.cell(m_rows.at(firstRow), m_columns.at(firstCol)).text;
        lxw_error e =
            worksheet_merge_range(m_sheet, firstRow, firstCol, lastRow, lastCol, text.toUtf8().constData(), format);
        // A merged range holds its text as a string; a day or time is written again as what it is.
        const SheetExport::Value value = SheetExport::classify(text);
        if (e == LXW_NO_ERROR &&
            (value.kind == SheetExport::ValueKind::Date || value.kind == SheetExport::ValueKind::Number))
            e = worksheet_write_number(m_sheet, firstRow, firstCol, value.serial, format);
        if (e != LXW_NO_ERROR)
            return StepError{e, step, description(e)};
        return std::nullopt;
    }

    std::optional<StepError> mergeRows() {
        m_covered = QList<QList<bool>>(m_rows.size(), QList<bool>(m_columns.size(), false));
        for (int sr = 0; sr < m_rows.size(); ++sr) {
            const int r = m_rows.at(sr);
            // Only rows flagged for merging that lie below the fixed header rows are scanned.
            if (!m_grid.mergeRow(r) || r < m_grid.fixedRows())
                continue;
            for (int sc = 0; sc < m_columns.size();) {
                int end = sc + 1;
                // A run starts only at a non-fixed column; at a fixed one, end stays sc + 1 and
                // the column is passed over. For texts A, A, B in three shown columns, the first
                // two merge and B stays single; equal empty texts merge too.
                if (m_columns.at(sc) >= m_grid.fixedColumns()) {
                    while (end < m_columns.size() &&
                           m_grid.text(r, m_columns.at(end)) == m_grid.text(r, m_columns.at(sc)))
                        ++end;
                }
                if (end - sc > 1) {
                    if (auto failed = merge(sr, sc, sr, end - 1, false, 7); failed)
                        return failed;
                    // The marks use sheet positions, as merge() and mergeColumns expect.
                    for (int i = sc; i < end; ++i)
                        m_covered[sr][i] = true;
                }
                sc = end;
            }
        }
        return std::nullopt;
    }

    std::optional<StepError> mergeColumns() {
        for (int sc = 0; sc < m_columns.size(); ++sc) {
            const int c = m_columns.at(sc);
            // The column pass skips columns that are not flagged and fixed columns, and starts no
            // run in a fixed row.
            if (!m_grid.mergeColumn(c) || c < m_grid.fixedColumns())
                continue;
            for (int sr = 0; sr < m_rows.size();) {
                int end = sr + 1;
                // Cells already merged along their row stay as they are: merged ranges must not overlap.
                if (m_rows.at(sr) >= m_grid.fixedRows() && !m_covered[sr][sc]) {
                    // A run also stops at the first covered cell. Suppose rows 1 to 4 of a column
                    // hold equal texts and row 3 was merged along its row: rows 1 and 2 merge, row
                    // 3 is passed over, and row 4 stays single.
                    while (end < m_rows.size() && !m_covered[end][sc] &&
                           m_grid.text(m_rows.at(end), c) == m_grid.text(m_rows.at(sr), c))
                        ++end;
                }
                if (end - sr > 1) {
                    if (auto failed = merge(sr, sc, end - 1, sc, true, 8); failed)
                        return failed;
                }
                sr = end;
            }
        }
        return std::nullopt;
    }

    lxw_error fitColumn(int sc) {
        const int c = m_columns.at(sc);
        double widest = 0;
        // Header rows count as well, each cell measured in its own font.
        for (int r : std::as_const(m_rows)) {
            const QString& text = m_grid.cell(r, c).text;
            if (!text.isEmpty())
                widest = std::max(widest, textPixels(text, fontOf(r, c)));
        }
        // An empty column keeps the sheet's default width, as fitting does in the spreadsheet program.
        if (widest <= 0)
            return LXW_NO_ERROR;
        // The widest text gets 12 pixels more, after rounding up, and the result is capped at
        // 1790: 82.1 pixels gives 95.
        const double pixels = std::min(std::ceil(widest) + 12.0, 1790.0);
        return worksheet_set_column_pixels(m_sheet, sc, sc, static_cast<uint32_t>(pixels), nullptr);
    }

    lxw_workbook* m_workbook;
    lxw_worksheet* m_sheet = nullptr;
    const Grid& m_grid;
    Formats m_formats;
    bool m_formatting;
    QList<int> m_rows;
    QList<int> m_columns;
    QList<QList<bool>> m_covered;
};

} // namespace

QString SheetExport::ValidSheetName(const QString& name) {
    QString valid;
    valid.reserve(name.size());
    for (QChar ch : name) {
        if (QStringView(u"\\/[]?*:\"").contains(ch))
            continue;
        valid += ch;
    }
    return valid.trimmed().left(31);
}

// Counts the columns of positive width, the same columns SheetWriter writes.
int SheetExport::visibleColumnCount(const Grid& grid) {
    int count = 0;
    for (int c = 0; c < grid.columnCount(); ++c) {
        if (grid.columnWidth(c) > 0)
            ++count;
    }
    return count;
}

QString SheetExport::tooManyColumnsText(int count) {
    return QStringLiteral("Sheet2Excel: %1 columns specified.\r\nThe maximum number of colums Excel can handle is 255")
        .arg(count);
}

// Sorts a text into a number, a text that reads as a number, a day or time, or nothing. Only plain
// decimals with no surrounding spaces become numbers, so "12.5" does. "007", "1.50" and " 12" fail
// the pattern but still parse, so they are marked as number text and the sheet keeps them as
// written.
SheetExport::Value SheetExport::classify(const QString& text) {
    Value v;
    const QString t = text.trimmed();
    if (t.isEmpty())
        return v;
    static const QRegularExpression plainNumber(QStringLiteral(R"(^-?(0|[1-9]\d*)(\.\d*[1-9])?$)"));
    if (t == text && plainNumber.match(t).hasMatch()) {
        // A leading zero is not counted: "0.125" counts 3 digits. A sixteen-digit integer is too
        // long, so it is only marked as number text.
        const auto digits = std::count_if(t.begin(), t.end(), [](QChar c) { return c.isDigit(); }) -
                            (t.startsWith(QLatin1String("0")) || t.startsWith(QLatin1String("-0")) ? 1 : 0);
        if (digits <= 15) {
            v.kind = ValueKind::Number;
            v.serial = QLocale::c().toDouble(t);
            return v;
        }
    }
    bool number = false;
    QLocale::c().toDouble(t, &number);
    // The system locale is tried second, so a text in the local number form is also kept as number
    // text.
    if (!number)
        QLocale::system().toDouble(t, &number);
    if (number) {
        v.kind = ValueKind::NumberText;
        return v;
    }
    static const QRegularExpression dayTime(
        QStringLiteral(R"(^(\d{4}-\d{2}-\d{2})?(?:[ T]?(\d{1,2}:\d{2}(?::\d{2})?))?$)"));
    const QRegularExpressionMatch m = dayTime.match(t);
    if (!m.hasMatch())
        return v;
    const QString dayPart = m.captured(1);
    const QString timePart = m.captured(2);
    if (dayPart.isEmpty() && timePart.isEmpty())
        return v;
    const QDate day = QDate::fromString(dayPart, QStringLiteral("yyyy-MM-dd"));
    QTime time = QTime::fromString(timePart, QStringLiteral("H:mm:ss"));
    if (!time.isValid())
        time = QTime::fromString(timePart, QStringLiteral("H:mm"));
    // An invalid day, a day before 1900-03-01, or a time that parses in neither form leaves the
    // text unclassified; "25:00" matches the pattern but is no valid time.
    if ((!dayPart.isEmpty() && (!day.isValid() || day < QDate(1900, 3, 1))) || (!timePart.isEmpty() && !time.isValid()))
        return v;
    // A time after a day needs a separator; "2024-05-0112:00" is no date.
    if (!dayPart.isEmpty() && !timePart.isEmpty() && t.size() == dayPart.size() + timePart.size())
        return v;
    v.kind = ValueKind::Date;
    // A time alone is a fraction of a day, a day alone is its serial, and both together are the
    // sum: "9:00" gives 0.375.
    v.serial = (dayPart.isEmpty() ? 0.0 : serialOf(day)) + (timePart.isEmpty() ? 0.0 : fractionOf(time));
    // The format follows the text's own precision: seconds are shown only when the text had them,
    // and a text with a day and a time gets both formats.
    const bool seconds = timePart.count(QLatin1Char(':')) == 2;
    const QString timeFormat = seconds ? QStringLiteral("hh:mm:ss") : QStringLiteral("hh:mm");
    if (dayPart.isEmpty())
        v.numFormat = timeFormat;
    else if (timePart.isEmpty())
        v.numFormat = QStringLiteral("yyyy-mm-dd");
    else
        v.numFormat = QStringLiteral("yyyy-mm-dd ") + timeFormat;
    return v;
}

SheetExport::Report SheetExport::writeWorkbook(const Grid& grid, const QString& sheetName, const QString& file,
                                               bool formatting, bool fit) {
    Report report;
    report.file = file;
    // Only shown columns count against maxColumns, and the check comes before any file is touched.
    const int columns = visibleColumnCount(grid);
    if (columns > maxColumns) {
        report.outcome = Outcome::TooManyColumns;
        report.message = tooManyColumnsText(columns);
        return report;
    }
    // Written under a new name in the target's folder, then renamed: a folder that takes no file is found
    // here, before the library starts, and a failed write never leaves a broken file under the name.
    QTemporaryFile temporary(QFileInfo(file).absolutePath() + QStringLiteral("/.parlowen-XXXXXX.xlsx"));
    // Opening creates the file, which proves the folder takes files; on failure the step is 1 and
    // the reason is the file system's.
    if (!temporary.open()) {
        report.reason = QStringLiteral("Cannot write the spreadsheet %1: %2")
                            .arg(QDir::toNativeSeparators(file), temporary.errorString());
        report.message = startFailureText({LXW_ERROR_CREATING_XLSX_FILE, 1, temporary.errorString()}, file);
        return report;
    }
    // Closed but kept: the library writes by path, and the object still removes the file on every
    // early return below.
    temporary.close();
    const QByteArray path = QFile::encodeName(temporary.fileName());
    std::optional<StepError> failed;
    lxw_error closed = LXW_NO_ERROR;
    {
        // Its scope ends after workbook_close, so diagnostics from closing are caught too; the
        // early return on a null workbook also restores standard error.
        LibraryDiagnostics diagnostics;
        lxw_workbook* workbook = workbook_new(path.constData());
        if (!workbook) {
            report.reason =
                QStringLiteral("Cannot write the spreadsheet %1: out of memory").arg(QDir::toNativeSeparators(file));
            report.message = startFailureText(
                {LXW_ERROR_MEMORY_MALLOC_FAILED, 1, description(LXW_ERROR_MEMORY_MALLOC_FAILED)}, file);
            return report;
        }
        {
            // The writer and its format map end before workbook_close, so nothing holds the
            // workbook's formats once it is closed.
            SheetWriter writer(workbook, grid, formatting);
            failed = writer.fill(sheetName, fit);
        }
        // The workbook is saved as far as it was filled, as the spreadsheet stays open after a failing step.
        closed = workbook_close(workbook);
    }
    // A failed close counts as step 6 and comes before a failed fill: the temporary file is
    // removed and nothing is renamed.
    if (closed != LXW_NO_ERROR) {
        report.reason = QStringLiteral("Cannot write the spreadsheet %1: %2")
                            .arg(QDir::toNativeSeparators(file), description(closed));
        report.message = startFailureText({closed, 6, description(closed)}, file);
        return report;
    }
    // The file is the user's document: the mode a new file of the user gets, not the temporary file's private one.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(path.constData(), 0666 & ~mask);
    // A rename within one folder replaces any file of that name; on failure, QTemporaryFile still
    // removes the temporary file.
    if (std::rename(path.constData(), QFile::encodeName(file).constData()) != 0) {
        const QString why = QString::fromLocal8Bit(std::strerror(errno));
        report.reason = QStringLiteral("Cannot write the spreadsheet %1: %2").arg(QDir::toNativeSeparators(file), why);
        report.message = startFailureText({LXW_ERROR_CREATING_XLSX_FILE, 6, why}, file);
        return report;
    }
    // The temporary name no longer exists after the rename, so auto-removal is turned off and
    // nothing tries to delete under it.
    temporary.setAutoRemove(false);
    // A partial fill is reported only once the file is in place, so the caller still finds the
    // part that was written.
    if (failed) {
        report.reason = QStringLiteral("The spreadsheet %1 was written only in part: %2")
                            .arg(QDir::toNativeSeparators(file), failed->description);
        report.message = sheetFailureText(*failed);
        return report;
    }
    report.outcome = Outcome::Written;
    return report;
}

// The name is the cleaned sheet name (or "Sheet" when nothing is left), then the day and the time
// as HHmmss; while a file has that name, " (2)", " (3)" and onward are tried.
QString SheetExport::fileFor(const QString& folder, const QString& sheetName, const QDateTime& at) {
    QString base = ValidSheetName(sheetName);
    if (base.isEmpty())
        base = QStringLiteral("Sheet");
    base += at.toString(QStringLiteral(" yyyy-MM-dd HHmmss"));
    const QDir dir(folder);
    QString file = dir.filePath(base + QStringLiteral(".xlsx"));
    for (int n = 2; QFileInfo::exists(file); ++n)
        file = dir.filePath(QStringLiteral("%1 (%2).xlsx").arg(base).arg(n));
    return file;
}

QString SheetExport::documentsFolder() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return folder.isEmpty() ? QDir::homePath() : folder;
}

SheetExport::Report SheetExport::sendToSpreadsheet(const Grid& grid, const QString& sheetName, const QString& folder,
                                                   const QDateTime& at, SpreadsheetOpener& opener) {
    // The message is given a path inside the folder, so that startFailureText, which prints the
    // file's folder, names this folder.
    if (!QDir().mkpath(folder)) {
        Report report;
        report.message =
            startFailureText({LXW_ERROR_CREATING_XLSX_FILE, 1, QStringLiteral("The folder cannot be made")},
                             QDir(folder).filePath(QStringLiteral("x")));
        return report;
    }
    // The workbook is always written with formatting and fitted widths; too many columns means no
    // file, so nothing is opened.
    Report report = writeWorkbook(grid, sheetName, fileFor(folder, sheetName, at), true, true);
    if (report.outcome == Outcome::TooManyColumns)
        return report;
    // A sheet filled only in part is still shown, as far as it got.
    if (QFileInfo::exists(report.file)) {
        // A failure to open changes only a fully written report; a partly written one keeps its
        // own message.
        const Status opened = opener.open(report.file);
        if (!opened && report.outcome == Outcome::Written) {
            // The file is there all the same: say where, so it can be opened by hand.
            report.outcome = Outcome::Failed;
            report.message = QStringLiteral("The spreadsheet was written to %1, but the spreadsheet program could not "
                                            "be started; open the file from there.")
                                 .arg(QDir::toNativeSeparators(QFileInfo(report.file).absoluteFilePath()));
        }
    }
    return report;
}

} // namespace parlowen
