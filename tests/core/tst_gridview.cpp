/*
 * Checks Grid, a table of text cells whose row 0 is the header, together with GridView, which
 * shows it. Each test builds a Grid, hands it to the view with setGrid, then reads back the view's
 * model, sizes, spans, signals or painted pixels. A list grid keeps each row's key in a hidden
 * column 0 and a running number in column 1, so its values start at column 2. The view's model
 * leaves the header row out, so model row r is grid row r + 1, while cellRect, currentRow and the
 * row signals count in grid rows.
 */
#include "common/testsupport.h"

#include "core/grid.h"
#include "core/ui/gridview.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QSignalSpy>
#include <QtTest>

using namespace parlowen;

class TestGridView : public QObject {
    Q_OBJECT

private slots:
    void listGridHasHiddenKeyAndRunningNumber();
    void findKeySkipsHeader();
    void growingKeepsEveryRowWhole();
    void viewHidesKeyColumnAndShowsExactHeaders();
    void viewTakesWidthsAndHeightsFromTwips();
    void cellLooksReachTheView();
    void doubleClickReportsGridRow();
    void selectionFollowsKeyAcrossRefill_data();
    void selectionFollowsKeyAcrossRefill();
    void mergedCellsSpan();
    void rowsFitTheirTextAndFillTheWidth();
    void selectedRowShowsOverPictures();

private:
    // Four headers give five columns, since key column 0 comes first, and the four widths in twips
    // belong to columns 1 to 4. The two data rows are key 7 at grid row 1 and key 9 at grid row 2,
    // and each value list fills columns 2 to 4.
    static Grid sample() {
        Grid g = Grid::list({"SN", "Name", "Active", ""}, {1000, 2500, 1000, 3000});
        g.addListRow(7, {"O'Brien", "1", ""});
        g.addListRow(9, {"Lab", "0", ""});
        return g;
    }
};

void TestGridView::listGridHasHiddenKeyAndRunningNumber() {
    const Grid g = sample();
    QCOMPARE(g.rowCount(), 3);
    QCOMPARE(g.columnCount(), 5);
    QCOMPARE(g.fixedRows(), 1);
    // The key column is given a width of 1 twip, and its header cell stays empty.
    QCOMPARE(g.columnWidth(0), 1);
    QCOMPARE(g.text(0, 0), QString());
    QCOMPARE(g.text(0, 1), QString("SN"));
    // Column 1 holds the running number 1, 2, … rather than a value passed to addListRow.
    QCOMPARE(g.text(1, 1), QString("1"));
    QCOMPARE(g.text(2, 1), QString("2"));
    QCOMPARE(g.text(1, 2), QString("O'Brien"));
    QCOMPARE(g.key(1), 7);
    QCOMPARE(g.key(2), 9);
    QCOMPARE(g.key(0), 0); // the header row has no key
    // Past the last of the three rows, key answers 0 as well.
    QCOMPARE(g.key(5), 0);
}

void TestGridView::findKeySkipsHeader() {
    Grid g = sample();
    // findKey takes the key as text: key 9 sits at grid row 2, and a key no row has gives -1.
    QCOMPARE(g.findKey("9"), 2);
    QCOMPARE(g.findKey("8"), -1);
    QCOMPARE(g.findKey(""), -1); // the header's empty key cell is not a row
}

void TestGridView::growingKeepsEveryRowWhole() {
    Grid g = sample();
    // Writing at column 6 of a five-column grid widens the whole grid to seven columns, and the
    // other rows keep their cells.
    g.setText(1, 6, "wide"); // a new column reaches every row
    QCOMPARE(g.columnCount(), 7);
    QCOMPARE(g.text(2, 2), QString("Lab"));
    g.setText(2, 6, "also");
    QCOMPARE(g.text(2, 6), QString("also"));
    QCOMPARE(g.text(0, 1), QString("SN"));
    // Five values fill columns 2 to 6, and the returned index is the new grid row, 3.
    const int added = g.addListRow(11, {"X", "1", "", "", "last"});
    QCOMPARE(added, 3);
    QCOMPARE(g.text(3, 6), QString("last"));
    // Four rows become two, and grid row 1 keeps its widened cell.
    g.removeRows(2);
    QCOMPARE(g.rowCount(), 2);
    QCOMPARE(g.text(1, 6), QString("wide"));
}

void TestGridView::viewHidesKeyColumnAndShowsExactHeaders() {
    GridView view;
    view.setGrid(sample());
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // The view hides column 0 and reports width 0 for it, although the grid gives it width 1.
    QVERIFY(view.isColumnHidden(0));
    QCOMPARE(view.columnWidth(0), 0);
    const QStringList expected = {"", "SN", "Name", "Active", ""};
    QStringList headers;
    // headerText gives the header row's text exactly, empty strings included, hidden column
    // included.
    for (int c = 0; c < view.grid().columnCount(); ++c)
        headers << view.headerText(c);
    QCOMPARE(headers, expected);
    QCOMPARE(view.model()->rowCount(), 2); // the header row is the header, not a data row
    QCOMPARE(view.model()->index(0, 2).data().toString(), QString("O'Brien"));
}

void TestGridView::viewTakesWidthsAndHeightsFromTwips() {
    Grid g = sample();
    g.setRowHeight(2, 600);
    GridView view;
    view.setGrid(g);
    // Twips divide by 15 and round: 1000 gives 66.67 and so 67, 2500 gives 167, and 3000 gives
    // 200.
    QCOMPARE(view.columnWidth(1), 67); // 1000 twips at 15 twips a pixel
    QCOMPARE(view.columnWidth(2), 167);
    QCOMPARE(view.columnWidth(4), 200);
    // View row 0 is grid row 1 with no set height, so 300 twips give 20 px. View row 1 is grid row
    // 2, set to 600 twips, so 40 px. The header takes grid row 0's default of 20 px.
    QCOMPARE(view.rowHeight(0), 20); // default 300 twips
    QCOMPARE(view.rowHeight(1), 40);
    QCOMPARE(view.horizontalHeader()->height(), 20);
}

void TestGridView::cellLooksReachTheView() {
    Grid g = sample();
    g.cell(1, 2).foreground = QColor(Qt::red);
    g.cell(1, 2).background = QColor(Qt::yellow);
    QFont bold("Arial", 14, QFont::Bold);
    g.cell(2, 2).font = bold;
    g.cell(2, 3).alignment = Qt::AlignCenter;
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    g.cell(2, 4).picture = picture;
    g.background = QColor(Qt::white);
    GridView view;
    view.setGrid(g);
    QAbstractItemModel* m = view.model();
    // Grid cell (1,2) is model index (0,2), because the header row is not in the model.
    QCOMPARE(m->index(0, 2).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    QCOMPARE(m->index(0, 2).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::yellow));
    // A cell without its own background answers the grid's background, white here.
    QCOMPARE(m->index(0, 3).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::white));
    QCOMPARE(m->index(1, 2).data(Qt::FontRole).value<QFont>().pointSize(), 14);
    QVERIFY(m->index(1, 2).data(Qt::FontRole).value<QFont>().bold());
    QCOMPARE(m->index(1, 3).data(Qt::TextAlignmentRole).value<Qt::Alignment>(), Qt::Alignment(Qt::AlignCenter));
    view.resize(600, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // The picture is painted over the whole cell.
    const QImage shot = view.viewport()->grab().toImage();
    // The 4×4 picture is far smaller than its cell, so a blue pixel at the cell's centre shows it
    // fills the cell.
    const QRect cell = view.cellRect(2, 4);
    QCOMPARE(QColor(shot.pixel(cell.center())), QColor(Qt::blue));
}

void TestGridView::doubleClickReportsGridRow() {
    GridView view;
    view.setGrid(sample());
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QSignalSpy clicked(&view, &GridView::rowClicked);
    QSignalSpy doubled(&view, &GridView::rowDoubleClicked);
    // cellRect(2,2) lies in grid row 2, the Lab row with key 9, and the click makes it current.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.cellRect(2, 2).center());
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(clicked.at(0).at(0).toInt(), 2); // grid row: the header is row 0
    QCOMPARE(view.currentRow(), 2);
    QCOMPARE(view.currentKeyText(), QString("9"));
    // A double-click is a press and release followed by the double-click on the same cell.
    const QPoint at = view.cellRect(1, 3).center();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, at);
    // rowDoubleClicked fires once, with grid row 1.
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(doubled.count(), 1);
    QCOMPARE(doubled.at(0).at(0).toInt(), 1);
}

// The refill either keeps key 9 at grid row 2 behind a new key 3, or leaves it out so only key 3
// remains.
void TestGridView::selectionFollowsKeyAcrossRefill_data() {
    QTest::addColumn<bool>("keepRow");
    QTest::addColumn<QString>("expectedKey");
    QTest::newRow("row still there") << true << "9";
    QTest::newRow("row gone") << false << "";
}

void TestGridView::selectionFollowsKeyAcrossRefill() {
    QFETCH(bool, keepRow);
    QFETCH(QString, expectedKey);
    GridView view;
    view.setGrid(sample());
    view.selectGridRow(2);
    QCOMPARE(view.currentKeyText(), QString("9"));
    Grid refilled = Grid::list({"SN", "Name", "Active", ""}, {1000, 2500, 1000, 3000});
    refilled.addListRow(3, {"New", "1", ""});
    if (keepRow)
        refilled.addListRow(9, {"Lab", "0", ""});
    view.setGrid(refilled);
    // After a refill the current row is the one holding the remembered key. When that key is gone
    // there is none: row -1 and empty key text.
    QCOMPARE(view.currentKeyText(), expectedKey);
    QCOMPARE(view.currentRow(), keepRow ? 2 : -1);
}

void TestGridView::mergedCellsSpan() {
    // Row 1's first two cells share "A" and column 2's two data cells share "B". With merging on,
    // the view spans 2 columns at model (0,0) and 2 rows at model (0,2).
    Grid g(3, 3);
    g.setFixedRows(1);
    g.setText(1, 0, "A");
    g.setText(1, 1, "A");
    g.setText(1, 2, "B");
    g.setText(2, 2, "B");
    g.setMergeCells(true);
    g.setMergeRow(1, true);
    g.setMergeColumn(2, true);
    GridView view;
    view.setGrid(g);
    QCOMPARE(view.columnSpan(0, 0), 2);
    QCOMPARE(view.rowSpan(0, 2), 2);
    // Turning merging off for the grid undoes the spans, although the row and column flags stay
    // set.
    g.setMergeCells(false);
    view.setGrid(g);
    QCOMPARE(view.columnSpan(0, 0), 1);
}

void TestGridView::rowsFitTheirTextAndFillTheWidth() {
    // A touch menu: two-line entries in a large font, the entry column filling the view.
    Grid g = Grid::list({"Entry"}, {2000});
    // A 300-twip default gives 20 px rows, too short for two lines of a 20-point font.
    g.setDefaultRowHeight(300);
    g.font = QFont("Arial", 20, QFont::Bold);
    g.addListRow(1, {});
    g.setText(1, 1, "Consultation\nGeneral physician");
    g.addListRow(2, {});
    g.setText(2, 1, "Short");
    g.setRowHeight(2, 2000);
    GridView view;
    view.setGrid(g);
    view.resize(700, 500);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // Without fitting, rows keep their set heights and cut the text.
    QCOMPARE(view.rowHeight(0), 20);
    // With fitting on, row 0 must hold at least two font lines plus twice the 10 px margin. Row 1
    // keeps its 2000 twips, since they exceed its one line of text.
    view.setRowsFitText(true);
    view.setTextMargin(10);
    const int twoLines = 2 * QFontMetrics(g.font).height() + 20;
    QVERIFY2(view.rowHeight(0) >= twoLines, qPrintable(QString::number(view.rowHeight(0))));
    QCOMPARE(view.rowHeight(1), twipsToPixels(2000)); // the set height when it is the larger one
    QCOMPARE(view.textMargin(), 10);
    // Refilling keeps the fitting.
    view.setGrid(g);
    QVERIFY(view.rowHeight(0) >= twoLines);

    // Unstretched, the last column keeps its 2000 twips. Once stretched, it matches the viewport's
    // width after pending events are processed.
    QCOMPARE(view.columnWidth(1), twipsToPixels(2000));
    view.setStretchLastColumn(true);
    QApplication::processEvents();
    QCOMPARE(view.columnWidth(1), view.viewport()->width());
}

void TestGridView::selectedRowShowsOverPictures() {
    // Both rows carry the same dark green picture in column 1, so only the selection can make the
    // selected row's pixel differ.
    Grid g = Grid::list({"Entry"}, {3000});
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    for (qint64 key : {1, 2}) {
        const int row = g.addListRow(key, {});
        g.cell(row, 1).picture = picture;
    }
    GridView view;
    view.setGrid(g);
    view.resize(400, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.selectGridRow(2);
    const QImage shot = view.viewport()->grab().toImage();
    const QColor plain = shot.pixelColor(view.cellRect(1, 1).center());
    const QColor selected = shot.pixelColor(view.cellRect(2, 1).center());
    // The unselected row shows the picture's colour and the selected row shows another, so the
    // selection is painted over the picture.
    QCOMPARE(plain, QColor(Qt::darkGreen));
    QVERIFY2(selected != plain, qPrintable(selected.name()));
}

PARLOWEN_GUI_TEST_MAIN(TestGridView)
#include "tst_gridview.moc"
