/*
 * Checks the spreadsheet export end to end: each test builds a Grid, writes it with
 * SheetExport::writeWorkbook or sendToSpreadsheet, then reads the produced .xlsx back through
 * XlsxBook and inspects cell text, cell types, styles, merges, widths and the sheet name. Cells
 * land one row and one column further than their grid indexes, so grid cell (1, 2) is C2 and the
 * list grids' key column becomes column A. Every file goes into a temporary folder held by the
 * test object, and RecordingOpener takes the place of whatever would open a sent workbook, so its
 * calls can be counted.
 */
#include "common/testsupport.h"
#include "xlsxreader.h"

#include "reports/servicereport.h"
#include "reports/sheetexport.h"

#include <QDir>
#include <QGuiApplication>
#include <QtTest>

using namespace parlowen;
using namespace parlowen::test;

namespace {

// Keeps each path it is asked to open and launches nothing, so sendToSpreadsheet can be checked
// for which files it hands over and for the failures where it hands over none.
class RecordingOpener final : public SpreadsheetOpener {
public:
    Status open(const QString& file) override {
        opened << file;
        return {};
    }
    QStringList opened;
};

// A small list grid: the header row and hidden key column of the reports, then data rows.
Grid sample() {
    // SN, Code, Day and Name become B1 to E1; each addListRow takes the key for column A and the
    // values for Code, Day and Name (C to E), so the SN column B is never passed in.
    Grid g = Grid::list({"SN", "Code", "Day", "Name"}, {1200, 1200, 1200, 1900});
    g.setFixedColumns(1);
    // The rows mix text that must stay as typed (a leading zero, a trailing zero, a name with an
    // apostrophe) with a day and a time that must become date cells.
    g.addListRow(7, {"00123", "2024-05-01", "Ann"});
    g.addListRow(8, {"12.50", "12:30:00", "Bob O'Hara"});
    return g;
}

} // namespace

class TestSheetExport final : public QObject {
    Q_OBJECT

private slots:
    // Each test stops here if the temporary folder could not be made, before any path built from
    // it is used.
    void init() { QVERIFY(m_dir.isValid()); }
    void validSheetName_data();
    void validSheetName();
    void valuesAsTyped();
    void plainNumbers_data();
    void plainNumbers();
    void headerOnly();
    void coloursAndFonts();
    void merges();
    void widthsGrowWithText();
    void columnLimit_data();
    void columnLimit();
    void sheetNames();
    void sendToSpreadsheet();

private:
    QString file(const QString& name) const { return QDir(m_dir.path()).filePath(name); }
    // Made once with the test object, so all tests share one folder; file names differ per test,
    // and sheetNames removes its reused file between cases.
    QTemporaryDir m_dir;
};

void TestSheetExport::validSheetName_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("valid");
    QTest::newRow("kept") << "Report Service Based"
                          << "Report Service Based";
    QTest::newRow("forbidden characters") << "a\\b/c[d]e?f*g:h\"i"
                                          << "abcdefghi";
    QTest::newRow("trimmed") << "  Pending Reports  "
                             << "Pending Reports";
    QTest::newRow("cut to 31") << "A caption that is longer than thirty-one characters"
                               << "A caption that is longer than t";
    // Trimming comes first: three spaces and 40 x's give 31 x's, whereas cutting first would keep
    // the three spaces and only 28 x's.
    QTest::newRow("trim before cut") << "   " + QString(40, 'x') << QString(31, 'x');
    QTest::newRow("nothing left") << "[?*]"
                                  << "";
}

void TestSheetExport::validSheetName() {
    QFETCH(QString, name);
    QFETCH(QString, valid);
    QCOMPARE(SheetExport::ValidSheetName(name), valid);
}

void TestSheetExport::valuesAsTyped() {
    const QString out = file("values.xlsx");
    // The last argument is the width fit switch, off here; Written means the file exists and can
    // be read back.
    const auto report = SheetExport::writeWorkbook(sample(), "Values", out, false, true);
    QCOMPARE(int(report.outcome), int(SheetExport::Outcome::Written));
    const XlsxBook book(out);
    QVERIFY(book.ok());
    // Every visible cell from A1, the 1-twip key column included.
    QCOMPARE(book.text("B1"), QStringLiteral("SN"));
    // A plain number is a number cell, so sums work on it; other numbers stay as typed text.
    QCOMPARE(book.text("A2"), QStringLiteral("7"));
    // A missing type attribute marks a number cell, while "s" marks a shared-string text cell.
    QCOMPARE(book.cell("A2").type, QString());
    QCOMPARE(book.cell("C2").type, QStringLiteral("s"));
    QCOMPARE(book.cell("C3").type, QStringLiteral("s"));
    QCOMPARE(book.text("C2"), QStringLiteral("00123"));
    QCOMPARE(book.text("C3"), QStringLiteral("12.50"));
    // Days and times are date cells.
    QCOMPARE(book.cell("D2").type, QString());
    // 2024-05-01 is stored as its day number in the spreadsheet date system and shown through the
    // yyyy-mm-dd format.
    QCOMPARE(book.text("D2"), QStringLiteral("45413"));
    QCOMPARE(book.style("D2").numFormat, QStringLiteral("yyyy-mm-dd"));
    // 12:30:00 is stored as a fraction of a day: 12.5 / 24 = 0.5208333….
    QCOMPARE(book.text("D3").toDouble(), 0.5208333333333334);
    QCOMPARE(book.style("D3").numFormat, QStringLiteral("hh:mm:ss"));
    QCOMPARE(book.text("E3"), QStringLiteral("Bob O'Hara"));
    // The header row plus the two data rows.
    QCOMPARE(book.rowCount(), 3);
}

void TestSheetExport::plainNumbers_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("number");
    QTest::newRow("running number") << "7" << true;
    QTest::newRow("zero") << "0" << true;
    QTest::newRow("negative minutes") << "-3" << true;
    QTest::newRow("decimals") << "5.6" << true;
    QTest::newRow("below one") << "0.25" << true;
    QTest::newRow("fifteen digits") << "123456789012345" << true;
    QTest::newRow("leading zero") << "00123" << false;
    QTest::newRow("trailing zero") << "12.50" << false;
    // Forms a number parser would accept but that would not print back as typed stay text.
    QTest::newRow("exponent") << "1e5" << false;
    QTest::newRow("plus sign") << "+5" << false;
    QTest::newRow("blank around") << " 5" << false;
    // Fifteen significant digits are the most a double prints back unchanged, so a sixteenth digit
    // keeps the value as text.
    QTest::newRow("sixteen digits") << "1234567890123456" << false;
    QTest::newRow("token") << "A1" << false;
}

void TestSheetExport::plainNumbers() {
    QFETCH(QString, text);
    QFETCH(bool, number);
    // classify decides per text; serial holds the numeric value when the kind is Number.
    const SheetExport::Value v = SheetExport::classify(text);
    QCOMPARE(v.kind == SheetExport::ValueKind::Number, number);
    if (number)
        QCOMPARE(QString::number(v.serial, 'g', 15), text);
    Grid g = Grid::list({"SN", "Value"}, {1200, 1200});
    // The single value lands in C2: A2 holds the key 1 and B2 belongs to the SN column.
    g.addListRow(1, {text});
    const QString out = file("plain.xlsx");
    QCOMPARE(int(SheetExport::writeWorkbook(g, "Plain", out, false, false).outcome),
             int(SheetExport::Outcome::Written));
    const XlsxBook book(out);
    QCOMPARE(book.cell("C2").type, number ? QString() : QStringLiteral("s"));
    QCOMPARE(book.text("C2"), text);
}

void TestSheetExport::headerOnly() {
    const QString out = file("empty.xlsx");
    // ServiceReport::layout() is a grid with headers and no rows; the workbook still gets that one
    // header row.
    QCOMPARE(
        int(SheetExport::writeWorkbook(ServiceReport::layout(), "Report-Department Based", out, true, true).outcome),
        int(SheetExport::Outcome::Written));
    const XlsxBook book(out);
    QCOMPARE(book.rowCount(), 1);
    // J is the tenth column, so Duration is the ninth header behind key column A.
    QCOMPARE(book.text("J1"), QStringLiteral("Duration"));
    QCOMPARE(book.sheetName(), QStringLiteral("Report-Department Based"));
}

void TestSheetExport::coloursAndFonts() {
    Grid g = sample();
    g.fixedBackground = QColor(0x11, 0x22, 0x33);
    g.fixedForeground = QColor(0xfe, 0xdc, 0xba);
    g.cell(1, 2).background = QColor(0x12, 0x34, 0x56);
    g.cell(1, 2).foreground = QColor(0xab, 0xcd, 0xef);
    g.cell(2, 2).background = QColor(Qt::black);
    g.cell(2, 4).background = g.background; // the default background is no fill
    QFont font(QStringLiteral("Liberation Serif"));
    font.setPointSize(14);
    font.setBold(true);
    g.cell(2, 4).font = font;
    const QString out = file("colours.xlsx");
    QCOMPARE(int(SheetExport::writeWorkbook(g, "Colours", out, true, false).outcome),
             int(SheetExport::Outcome::Written));
    const XlsxBook book(out);
    // Colours come out as ARGB hex with full opacity FF; the header row takes fixedBackground and
    // fixedForeground.
    QCOMPARE(book.style("B1").fill, QStringLiteral("FF112233"));
    QCOMPARE(book.style("B1").font.color, QStringLiteral("FFFEDCBA"));
    QCOMPARE(book.style("C2").fill, QStringLiteral("FF123456"));
    QCOMPARE(book.style("C2").font.color, QStringLiteral("FFABCDEF"));
    QCOMPARE(book.style("C3").fill, QStringLiteral("FF000000"));
    // No fill is written for a cell whose background equals the grid default.
    QCOMPARE(book.style("E3").fill, QString());
    QVERIFY(book.style("E3").font.bold);
    QCOMPARE(book.style("E3").font.name, QStringLiteral("Liberation Serif"));
    QCOMPARE(book.style("E3").font.size, 14.0);
    // Cells without a font of their own stay plain.
    QVERIFY(!book.style("D2").font.bold);
    // The date keeps its date format under the cell's looks.
    QCOMPARE(book.style("D2").numFormat, QStringLiteral("yyyy-mm-dd"));
    // Without the fit switch no widths are set.
    QCOMPARE(book.width(5), 0.0);
}

void TestSheetExport::merges() {
    Grid g = Grid::list({"A", "B", "C", "D"}, {1000, 1000, 1000, 1000});
    g.setFixedColumns(1);
    g.addListRow(1, {"x", "x", "y"});
    g.addListRow(2, {"x", "z", "y"});
    g.addListRow(3, {"w", "z", "y"});
    g.addListRow(4, {"2024-05-01", "v", "v"});
    g.setMergeRow(1, true);    // C2:D2 ("x", "x"); B2 is the running number 1
    g.setMergeRow(4, true);    // D5:E5 ("v", "v"); the fixed key column never merges
    g.setMergeColumn(3, true); // D3:D4 ("z", "z"); D2 is merged along its row already
    g.setMergeColumn(4, true); // E2:E4 ("y" three times)
    g.setMergeColumn(0, true); // the fixed column never merges
    const QString out = file("merges.xlsx");
    QCOMPARE(int(SheetExport::writeWorkbook(g, "Merges", out, true, true).outcome), int(SheetExport::Outcome::Written));
    const XlsxBook book(out);
    QStringList merges = book.merges();
    merges.sort();
    // Sorted so the order in which the merges are written does not matter.
    QCOMPARE(merges, (QStringList{"C2:D2", "D3:D4", "D5:E5", "E2:E4"}));
    // Merged cells are centred vertically so the one value sits in the middle of the span.
    QCOMPARE(book.style("E2").vertical, QStringLiteral("center"));
    QCOMPARE(book.style("D3").vertical, QStringLiteral("center"));
    QCOMPARE(book.text("E2"), QStringLiteral("y"));
    // Row 4's day is not merged and still becomes the date number 45413, as in valuesAsTyped.
    QCOMPARE(book.text("C5"), QStringLiteral("45413"));
}

void TestSheetExport::widthsGrowWithText() {
    // The headers grow in length and all grid widths start equal at 1000, so with fitting on the
    // widths of B, C and D must rise in that order because of the text alone.
    Grid g = Grid::list({"S", "Medium text", "A much longer header text here"}, {1000, 1000, 1000});
    g.addListRow(1, {"short", "x"});
    QFont big(QStringLiteral("Liberation Sans"));
    big.setPointSize(20);
    // C2 repeats C's header text, so only its 20-point font can make column C wider than the
    // header needs.
    g.setText(1, 2, QStringLiteral("Medium text"));
    g.cell(1, 2).font = big;
    const QString out = file("widths.xlsx");
    QCOMPARE(int(SheetExport::writeWorkbook(g, "W", out, true, true).outcome), int(SheetExport::Outcome::Written));
    const XlsxBook book(out);
    QVERIFY(book.width(2) > 0);
    QVERIFY2(book.width(3) > book.width(2), qPrintable(QString::number(book.width(3))));
    QVERIFY(book.width(4) > book.width(3));
    // The same text in a bigger font needs more room than its header.
    Grid plain = g;
    // The copy drops C2's own font, so its column C is fitted to the same text in the default
    // font.
    plain.cell(1, 2).font.reset();
    QCOMPARE(int(SheetExport::writeWorkbook(plain, "W", file("plain.xlsx"), true, true).outcome),
             int(SheetExport::Outcome::Written));
    QVERIFY(book.width(3) > XlsxBook(file("plain.xlsx")).width(3));
}

void TestSheetExport::columnLimit_data() {
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("hidden");
    QTest::addColumn<bool>("written");
    QTest::newRow("255 visible") << 255 << 0 << true;
    // The limit counts visible columns only: 255 fit and 256 do not, but a zero-width column is
    // left out, so 256 with one hidden is written.
    QTest::newRow("256 visible") << 256 << 0 << false;
    QTest::newRow("256 with one hidden") << 256 << 1 << true;
}

void TestSheetExport::columnLimit() {
    QFETCH(int, columns);
    QFETCH(int, hidden);
    QFETCH(bool, written);
    // Row 0 is the fixed header row; a width of 0 hides a column and 1 keeps it visible.
    Grid g(2, columns);
    g.setFixedRows(1);
    for (int c = 0; c < columns; ++c) {
        g.setColumnWidth(c, c < hidden ? 0 : 1);
        g.setText(0, c, QStringLiteral("H%1").arg(c));
        g.setText(1, c, QString::number(c));
    }
    const QString out = file(QString::fromLatin1(QTest::currentDataTag()) + ".xlsx");
    const auto report = SheetExport::writeWorkbook(g, "Limit", out, true, true);
    if (written) {
        QCOMPARE(int(report.outcome), int(SheetExport::Outcome::Written));
        const XlsxBook book(out);
        // The last visible column lands in IU, the 255th column, and nothing reaches IV; with one
        // column hidden the rest shift left by one, so IU1 still holds the last header.
        QCOMPARE(book.text("IU1"), QStringLiteral("H%1").arg(columns - 1));
        QVERIFY(!book.has("IV1"));
    } else {
        QCOMPARE(int(report.outcome), int(SheetExport::Outcome::TooManyColumns));
        // The refusal carries the warning text in full, with its CRLF line break.
        QCOMPARE(report.message, QStringLiteral("Sheet2Excel: 256 columns specified.\r\n"
                                                "The maximum number of colums Excel can handle is 255"));
        // A refused grid leaves no file behind.
        QVERIFY(!QFile::exists(out));
    }
}

void TestSheetExport::sheetNames() {
    const struct {
        QString caption;
        QString sheet;
    } cases[] = {{"Report Service Based", "Report Service Based"},
                 {"Report: Department/Based [all]", "Report DepartmentBased all"},
                 {"A caption that is longer than thirty-one characters", "A caption that is longer than t"},
                 {"???", "Sheet1"},
                 {"'quoted'", "Sheet1"}}; // a name the workbook refuses leaves the default name
    for (const auto& c : cases) {
        const QString out = file("name.xlsx");
        // The same path serves every case, so the old workbook is removed first and each case
        // reads only its own sheet name.
        QFile::remove(out);
        QCOMPARE(int(SheetExport::writeWorkbook(sample(), c.caption, out, false, false).outcome),
                 int(SheetExport::Outcome::Written));
        QCOMPARE(XlsxBook(out).sheetName(), c.sheet);
    }
}

void TestSheetExport::sendToSpreadsheet() {
    RecordingOpener opener;
    const QDateTime at(QDate(2026, 3, 2), QTime(9, 15, 30));
    const QString folder = file("Documents");
    const auto first = SheetExport::sendToSpreadsheet(sample(), "Report Service Based", folder, at, opener);
    QCOMPARE(int(first.outcome), int(SheetExport::Outcome::Written));
    // The file name is the caption, the day as yyyy-MM-dd and the time as HHmmss; the Documents
    // folder did not exist and is made by the call.
    QCOMPARE(first.file, QDir(folder).filePath("Report Service Based 2026-03-02 091530.xlsx"));
    const auto second = SheetExport::sendToSpreadsheet(sample(), "Report Service Based", folder, at, opener);
    // A second send in the same second does not overwrite the first: " (2)" goes before the
    // extension.
    QCOMPARE(second.file, QDir(folder).filePath("Report Service Based 2026-03-02 091530 (2).xlsx"));
    QCOMPARE(opener.opened, (QStringList{first.file, second.file}));
    // The sent copy keeps the values as typed, the leading zero included.
    QCOMPARE(XlsxBook(second.file).text("C2"), QStringLiteral("00123"));

    // Too many columns: the warning, and nothing is opened.
    Grid wide(1, 256);
    for (int c = 0; c < 256; ++c)
        wide.setColumnWidth(c, 10);
    const auto refused = SheetExport::sendToSpreadsheet(wide, "Wide", folder, at, opener);
    QCOMPARE(int(refused.outcome), int(SheetExport::Outcome::TooManyColumns));
    // Still two: a refused grid is never handed to the opener.
    QCOMPARE(opener.opened.size(), 2);

    // A folder that cannot be written: the failure names the step and the folder.
    QFile blocker(file("blocker"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const auto failed = SheetExport::sendToSpreadsheet(sample(), "X", file("blocker/sub"), at, opener);
    QCOMPARE(int(failed.outcome), int(SheetExport::Outcome::Failed));
    // The failure text names the error, the step ("on line") and a description on its own line.
    QVERIFY2(failed.message.startsWith(QLatin1String("Error: ")) &&
                 failed.message.contains(QLatin1String(" on line: ")) &&
                 failed.message.contains(QLatin1String("\nDescription: ")),
             qPrintable(failed.message));
    // A failed write is not opened either.
    QCOMPARE(opener.opened.size(), 2);
}

PARLOWEN_TEST_MAIN(TestSheetExport)
#include "tst_sheetexport.moc"
