/*
 * Checks the design logic that has no window, each test on a new TestStation that init creates and
 * cleanup destroys. It covers half-to-even rounding and the cRect twips rectangle, column-width
 * checks, saving, loading, updating and listing themes through Themes, zone rows through Zones,
 * counter marks on a Grid, clock hand angles, the command-line themes report, and the demo hall
 * theme. Most tests write through the class under test and then read tbltheme or tblpos back with
 * plain queries. That way a passing test shows what reached the database, not just what the class
 * reports.
 */
#include "common/testsupport.h"

#include "core/demo.h"
#include "core/demoartwork.h"
#include "core/settings.h"
#include "design/clockfiles.h"
#include "design/counterselection.h"
#include "design/crect.h"
#include "design/themes.h"
#include "design/zones.h"

#include <QFile>
#include <QTemporaryDir>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>
#include <cmath>

using namespace parlowen;
using namespace parlowen::test;

// Each private slot is one QtTest function. A slot named X_data only declares columns and rows,
// and the slot X then runs once per row, reading that row's values with QFETCH.
class TestDesignLogic : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void rounding_data();
    void rounding();
    void rectOperations();
    void rectConversions_data();
    void rectConversions();
    void lineDirection();

    void widths_data();
    void widths();
    void saveChecksInOrderAndKeepsDuration();
    void saveWritesEveryColumnAsTyped();
    void staleUpdateWritesNothing();
    void loadSkipsEmptyColumns();
    void listInKeyOrder();

    void zonesLoadAndSaveOneRow();
    void zonesSkipUnusableValues();

    void counterSelectionMarks();

    void clockHands_data();
    void clockHands();

    void themesCommand();
    void demoHallThemeFitsAHallScreen();

private:
    // Both accessors go through m_station, so they are valid only between init and cleanup.
    Database& db() { return m_station->db(); }
    Settings& settings() { return m_station->station().settings(); }
    // Gives -1 when the count query fails or returns no row. A broken query therefore never passes
    // a comparison with 0 or 1.
    qint64 countRows(const QString& table) {
        auto n = db().first(QStringLiteral("select count(*) from %1").arg(table));
        return n && n->has_value() ? (*n)->number(0) : -1;
    }
    // Starts from Themes::defaults and adds the two things save checks: a name, and the widths
    // "2500;2500". validWidths accepts those widths only for two columns, so the defaults must
    // carry two columns. An empty name is allowed so that the name check can be reached.
    ThemeValues validTheme(const QString& name) {
        ThemeValues v = Themes::defaults();
        v.insert(QStringLiteral("themename"), name);
        v.insert(QStringLiteral("colwidth"), QStringLiteral("2500;2500"));
        return v;
    }

    // Replaced in init and dropped in cleanup, so no rows, settings or keys carry over from one
    // test function to the next.
    std::unique_ptr<TestStation> m_station;
};

// A new station per test function gives every test an empty tbltheme and tblpos, so row counts and
// first keys can be compared exactly.
void TestDesignLogic::init() {
    m_station = std::make_unique<TestStation>();
}

// Resetting destroys the station and its database before the next init builds another.
void TestDesignLogic::cleanup() {
    m_station.reset();
}

void TestDesignLogic::rounding_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("rounded");
    QTest::newRow("0.5 to even 0") << 0.5 << 0;
    QTest::newRow("1.5 to even 2") << 1.5 << 2;
    QTest::newRow("2.5 to even 2") << 2.5 << 2;
    QTest::newRow("3.5 to even 4") << 3.5 << 4;
    QTest::newRow("-0.5 to even 0") << -0.5 << 0;
    QTest::newRow("-1.5 to even -2") << -1.5 << -2;
    QTest::newRow("-2.5 to even -2") << -2.5 << -2;
    QTest::newRow("below half") << 2.4999 << 2;
    QTest::newRow("above half") << 2.5001 << 3;
    QTest::newRow("negative above half") << -2.6 << -3;
    QTest::newRow("whole") << 7.0 << 7;
}

// roundHalfEven returns an int, so each row's expected value is compared as a whole number.
void TestDesignLogic::rounding() {
    QFETCH(double, value);
    QFETCH(int, rounded);
    QCOMPARE(roundHalfEven(value), rounded);
}

// cRect stores left, top, right and bottom, and Width and Height are worked out from them: 40-10 =
// 30 and 60-20 = 40. setWidth(5) puts right at 10+5 = 15. setHeight(-8) puts bottom at 20-8 = 12,
// above the top. NormalizeRect then swaps top and bottom to give 12 and 20.
void TestDesignLogic::rectOperations() {
    cRect r(10, 20, 40, 60);
    QCOMPARE(r.Width(), 30);
    QCOMPARE(r.Height(), 40);
    r.setWidth(5);
    r.setHeight(-8);
    QCOMPARE(r, cRect(10, 20, 15, 12));
    r.NormalizeRect();
    QCOMPARE(r, cRect(10, 12, 15, 20));

    // Left and top are inside, right and bottom are not.
    const cRect box(0, 0, 10, 10);
    QVERIFY(box.PtInRect(0, 0));
    QVERIFY(box.PtInRect(9, 9));
    QVERIFY(!box.PtInRect(10, 5));
    QVERIFY(!box.PtInRect(5, 10));
    QVERIFY(!box.PtInRect(-1, 5));

    // SetRectToCtrl reads a QRect as x, y, width and height. Here right becomes 240+4455 = 4695
    // and bottom 120+255 = 375.
    cRect ctrl;
    ctrl.SetRectToCtrl(QRect(240, 120, 4455, 255));
    QCOMPARE(ctrl, cRect(240, 120, 4695, 375));
    // SetCtrlToRect goes the other way on an inverted box and gives a normalized QRect: left 20,
    // top 10, width 50-20 = 30 and height 60-10 = 50.
    cRect flipped(50, 60, 20, 10);
    QCOMPARE(flipped.SetCtrlToRect(), QRect(20, 10, 30, 50));
}

// The screen column is built from two corner points, so both corners are inclusive. For the title
// box, 240/15+100 = 116, 120/15+50 = 58, 4695/15+100 = 413 and 375/15+50 = 75.
void TestDesignLogic::rectConversions_data() {
    QTest::addColumn<QRect>("twips");
    QTest::addColumn<double>("perPixel");
    QTest::addColumn<QPoint>("origin");
    QTest::addColumn<QRect>("screen"); // left, top, right, bottom as x, y, x2, y2 given as a QRect of corners
    // 15 twips to a pixel: the designer's starting title box on a model whose client area starts at 100,50.
    QTest::newRow("title box") << QRect(240, 120, 4455, 255) << 15.0 << QPoint(100, 50)
                               << QRect(QPoint(116, 58), QPoint(413, 75));
    // 10 twips to a pixel: 25 and 35 twips are 2.5 and 3.5 pixels, rounded to the even neighbours 2 and 4.
    QTest::newRow("halves to even") << QRect(25, 35, 10, 10) << 10.0 << QPoint(0, 0)
                                    << QRect(QPoint(2, 4), QPoint(4, 4));
    // Twips -25, -15, -15 and -5 divide to -2.5, -1.5, -1.5 and -0.5, which round to even as -2,
    // -2, -2 and 0.
    QTest::newRow("negative halves") << QRect(-25, -15, 10, 10) << 10.0 << QPoint(0, 0)
                                     << QRect(QPoint(-2, -2), QPoint(-2, 0));
}

// TwipsToScreen divides each edge by the twips per pixel, rounds half to even and adds the origin.
// ScreenToTwips undoes the origin and multiplies back.
void TestDesignLogic::rectConversions() {
    QFETCH(QRect, twips);
    QFETCH(double, perPixel);
    QFETCH(QPoint, origin);
    QFETCH(QRect, screen);
    cRect r;
    r.SetRectToCtrl(twips);
    r.TwipsToScreen(perPixel, perPixel, origin);
    QCOMPARE(QPoint(r.Left(), r.Top()), screen.topLeft());
    // screen.left()+width()-1 gives back the second corner, because a QRect built from two points
    // counts both ends. For the title box that is 116+298-1 = 413.
    QCOMPARE(QPoint(r.Right(), r.Bottom()),
             QPoint(screen.left() + screen.width() - 1, screen.top() + screen.height() - 1));

    // Back to twips: whole pixels times the twips per pixel.
    r.ScreenToTwips(perPixel, perPixel, origin);
    // Only left and top are checked on the way back. The title box returns exactly: (116-100)*15 =
    // 240 and (58-50)*15 = 120. An edge that was rounded comes back as a whole multiple instead:
    // the halves row gives 2*10 = 20, not 25.
    QCOMPARE(r.Left(), roundHalfEven((screen.left() - origin.x()) * perPixel));
    QCOMPARE(r.Top(), roundHalfEven((screen.top() - origin.y()) * perPixel));
}

// SetRectToLine stores the normalized box of the two ends and records in flags which direction was
// reversed. SetLineToRect uses those flags to give the start and end back in their first order.
// Here both x and y ran backwards, so both flags are set.
void TestDesignLogic::lineDirection() {
    cRect line;
    line.SetRectToLine(QPoint(10, 20), QPoint(2, 5));
    QCOMPARE((QList<int>{line.Left(), line.Top(), line.Right(), line.Bottom()}), (QList<int>{2, 5, 10, 20}));
    QCOMPARE(line.flags(), cRect::RightToLeft | cRect::BottomToTop);
    const auto ends = line.SetLineToRect();
    QCOMPARE(ends.first, QPoint(10, 20));
    QCOMPARE(ends.second, QPoint(2, 5));

    // A line running left to right and top to bottom sets no flag, and its end comes back as
    // given.
    cRect forward;
    forward.SetRectToLine(QPoint(1, 1), QPoint(4, 9));
    QCOMPARE(forward.flags(), 0);
    QCOMPARE(forward.SetLineToRect().second, QPoint(4, 9));
}

// validWidths wants exactly as many semicolon-separated whole numbers as the column count says. An
// empty field makes the string invalid, whether it comes from a doubled separator or a trailing
// one, and so do letters or too few widths.
void TestDesignLogic::widths_data() {
    QTest::addColumn<QString>("widths");
    QTest::addColumn<QString>("columns");
    QTest::addColumn<bool>("valid");
    QTest::newRow("empty") << ""
                           << "2" << false;
    QTest::newRow("one width for two columns") << "2500"
                                               << "2" << false;
    QTest::newRow("two widths") << "2500;2500"
                                << "2" << true;
    QTest::newRow("three widths for two columns") << "2500;;2500"
                                                  << "2" << false;
    QTest::newRow("letters") << "2500;abc"
                             << "2" << false;
    QTest::newRow("one column") << "3000"
                                << "1" << true;
    QTest::newRow("trailing separator") << "2500;2500;"
                                        << "2" << false;
}

void TestDesignLogic::widths() {
    QFETCH(QString, widths);
    QFETCH(QString, columns);
    QFETCH(bool, valid);
    QCOMPARE(Themes::validWidths(widths, columns), valid);
}

// save takes the settings, the slide duration text, a key (0 inserts a new row) and the values. It
// returns a kind, a message text and the key written.
void TestDesignLogic::saveChecksInOrderAndKeepsDuration() {
    Themes themes(db());
    ThemeValues noWidthsNoName = Themes::defaults();
    // Both checks fail: the widths are named first, and the duration is stored all the same.
    ThemeSave saved = themes.save(settings(), QStringLiteral("9"), 0, noWidthsNoName);
    QCOMPARE(saved.kind, ThemeSave::Kind::Refused);
    QCOMPARE(saved.text, QStringLiteral("Please Enter a valid colum widths"));
    QCOMPARE(settings().get(keys::PictureDuration), QStringLiteral("9"));

    // With valid widths the name check comes next. An empty name is refused, the duration is still
    // stored, and nothing reaches tbltheme.
    ThemeValues noName = validTheme(QString());
    saved = themes.save(settings(), QStringLiteral("12"), 0, noName);
    QCOMPARE(saved.kind, ThemeSave::Kind::Refused);
    QCOMPARE(saved.text, QStringLiteral("Please select a name"));
    QCOMPARE(settings().get(keys::PictureDuration), QStringLiteral("12"));
    QCOMPARE(countRows(QStringLiteral("tbltheme")), 0);

    // A size typed as words is refused alike on every engine.
    ThemeValues wordSize = validTheme(QStringLiteral("Lobby"));
    // A size given as words is refused with a message that quotes the value. The table stays
    // empty, so no partly written row is left.
    wordSize.insert(QStringLiteral("sizetime"), QStringLiteral("big"));
    saved = themes.save(settings(), QStringLiteral("7"), 0, wordSize);
    QCOMPARE(saved.kind, ThemeSave::Kind::Refused);
    QCOMPARE(saved.text, QStringLiteral("\"big\" is not a number; the theme was not saved"));
    QCOMPARE(countRows(QStringLiteral("tbltheme")), 0);

    // The key comes from the insert, so a positive key shows that a row was really written.
    saved = themes.save(settings(), QStringLiteral("7"), 0, validTheme(QStringLiteral("Lobby")));
    QCOMPARE(saved.kind, ThemeSave::Kind::Inserted);
    QVERIFY(saved.key > 0);
    QCOMPARE(countRows(QStringLiteral("tbltheme")), 1);
    // Two themes may carry one name.
    QCOMPARE(themes.save(settings(), QStringLiteral("7"), 0, validTheme(QStringLiteral("Lobby"))).kind,
             ThemeSave::Kind::Inserted);
    QCOMPARE(countRows(QStringLiteral("tbltheme")), 2);
}

// Text is stored untrimmed: the name keeps its leading and trailing spaces, and the title keeps
// its apostrophe and doubled space. The type value is kept in the spelling it is given.
void TestDesignLogic::saveWritesEveryColumnAsTyped() {
    Themes themes(db());
    ThemeValues v = validTheme(QStringLiteral(" Hall  "));
    v.insert(QStringLiteral("ttlname"), QStringLiteral("It's  open "));
    v.insert(QStringLiteral("rows"), QStringLiteral("14"));
    v.insert(QStringLiteral("clrtime"), qint64(0x0000ff)); // red
    v.insert(QStringLiteral("newsBG"), qint64(0xff0000));  // blue
    v.insert(QStringLiteral("type"), QStringLiteral("Horrizontal"));
    v.insert(QStringLiteral("scroll"), 1);
    v.insert(QStringLiteral("Column1"), QStringLiteral("Token"));
    const ThemeSave saved = themes.save(settings(), QStringLiteral("5"), 0, v);
    QCOMPARE(saved.kind, ThemeSave::Kind::Inserted);

    // The row is read back by its key with a bound parameter. Columns are checked both by position
    // (1 name, 3 rows, 28 type) and by name, so moving a column in the table breaks these checks.
    auto row = db().first(QStringLiteral("select * from tbltheme where themeauto=?"), {saved.key});
    QVERIFY(row && row->has_value());
    const Row& r = **row;
    QCOMPARE(r.text(1), QStringLiteral(" Hall  "));
    QCOMPARE(r.number(3), qint64(14));
    QCOMPARE(r.text(QStringLiteral("ttlname")), QStringLiteral("It's  open "));
    QCOMPARE(r.number(QStringLiteral("clrtime")), qint64(0x0000ff));
    QCOMPARE(r.number(QStringLiteral("newsBG")), qint64(0xff0000));
    QCOMPARE(r.text(28), QStringLiteral("Horrizontal"));
    QCOMPARE(r.number(QStringLiteral("scroll")), qint64(1));
    QCOMPARE(r.text(QStringLiteral("Column1")), QStringLiteral("Token"));
    // tformat was never set in v, so the stored text is the one Themes::defaults supplies.
    QCOMPARE(r.text(QStringLiteral("tformat")), QStringLiteral("dd-MMM-yyyy HH:mm"));

    // Loading gives back what was saved, column by column.
    auto loaded = themes.load(saved.key);
    QVERIFY(loaded && loaded->has_value());
    // Every column that Themes::columns lists must come back as it was saved. Both sides are
    // compared through toString, so a number loaded for a value saved as text, such as rows 14,
    // still matches.
    for (const ThemeColumn& c : Themes::columns())
        QCOMPARE((**loaded).value(c.name).toString(), v.value(c.name).toString());

    // An update overwrites the row of the key.
    v.insert(QStringLiteral("themename"), QStringLiteral("Hall 2"));
    // Passing the key from the insert makes save update that row. The table keeps its single row
    // and the new name is what loads.
    QCOMPARE(themes.save(settings(), QStringLiteral("5"), saved.key, v).kind, ThemeSave::Kind::Updated);
    QCOMPARE((*themes.load(saved.key))->value(QStringLiteral("themename")).toString(), QStringLiteral("Hall 2"));
    QCOMPARE(countRows(QStringLiteral("tbltheme")), 1);
}

// remove returns how many rows it deleted. Once the row is gone, a save with the old key reports
// Gone and does not insert a replacement.
void TestDesignLogic::staleUpdateWritesNothing() {
    Themes themes(db());
    const qint64 key = themes.save(settings(), QStringLiteral("5"), 0, validTheme(QStringLiteral("Old"))).key;
    QVERIFY(*themes.remove(key) == 1);
    const ThemeSave saved = themes.save(settings(), QStringLiteral("5"), key, validTheme(QStringLiteral("Edited")));
    QCOMPARE(saved.kind, ThemeSave::Kind::Gone);
    QCOMPARE(countRows(QStringLiteral("tbltheme")), 0);
}

void TestDesignLogic::loadSkipsEmptyColumns() {
    // The row is inserted directly with only the name and rows set, so every other column is null.
    const qint64 key =
        *db().insert(QStringLiteral("tbltheme"), QStringLiteral("themeauto"),
                     {{QStringLiteral("themename"), QStringLiteral("Bare")}, {QStringLiteral("rows"), 9}});
    auto loaded = Themes(db()).load(key);
    QVERIFY(loaded && loaded->has_value());
    QCOMPARE((**loaded).value(QStringLiteral("themename")).toString(), QStringLiteral("Bare"));
    QCOMPARE((**loaded).value(QStringLiteral("rows")).toString(), QStringLiteral("9"));
    // Null columns are left out of the loaded values, not loaded as empty text.
    QVERIFY(!(**loaded).contains(QStringLiteral("clrtime")));
    QVERIFY(!(**loaded).contains(QStringLiteral("type")));
    // A key with no row gives a result that is set but holds nothing: the query ran and found no
    // theme.
    auto missing = Themes(db()).load(key + 100);
    QVERIFY(missing && !missing->has_value());
}

void TestDesignLogic::listInKeyOrder() {
    Themes themes(db());
    const qint64 a = themes.save(settings(), QStringLiteral("5"), 0, validTheme(QStringLiteral("A"))).key;
    const qint64 b = themes.save(settings(), QStringLiteral("5"), 0, validTheme(QStringLiteral("B"))).key;
    // An edit must not move the theme in the list.
    QCOMPARE(themes.save(settings(), QStringLiteral("5"), a, validTheme(QStringLiteral("A2"))).kind,
             ThemeSave::Kind::Updated);
    // layout makes a grid with only its header row, and addRows appends one row per theme in key
    // order. Row 1 is therefore a and row 2 is b, even after a was renamed A2.
    Grid g = Themes::layout();
    QVERIFY(themes.addRows(g));
    QCOMPARE(g.rowCount(), 3);
    QCOMPARE(g.key(1), a);
    QCOMPARE(g.key(2), b);
    // Column 1 numbers the rows from 1, column 2 holds the type (Vertical unless set) and column 3
    // the name.
    QCOMPARE(g.text(1, 1), QStringLiteral("1"));
    QCOMPARE(g.text(1, 2), QStringLiteral("Vertical"));
    QCOMPARE(g.text(1, 3), QStringLiteral("A2"));
}

// A theme with no zone row gives a result that is set but empty.
void TestDesignLogic::zonesLoadAndSaveOneRow() {
    Zones zones(db());
    auto none = zones.load(5);
    QVERIFY(none && !none->has_value());

    ZoneLayout layout = ZoneLayout::startingPlaces();
    layout.boxes[ZoneLayout::Video] = QRect(300, 3900, 4000, 1800);
    layout.boxes[ZoneLayout::Window] = QRect(600, 450, 7200, 4500);
    // Saving theme 5 twice updates its one row, and theme 6 gets its own row. The count query
    // looks only at theme 5, so it reads 1.
    QVERIFY(zones.save(5, layout));
    layout.boxes[ZoneLayout::News] = QRect(0, 5900, 4800, 300);
    QVERIFY(zones.save(5, layout));
    QVERIFY(zones.save(6, ZoneLayout::startingPlaces()));
    auto count = db().first(QStringLiteral("select count(*) from tblpos where themeauto=5"));
    QCOMPARE((*count)->number(0), qint64(1));

    auto loaded = zones.load(5);
    QVERIFY(loaded && loaded->has_value());
    // Every zone box comes back exactly, in twips, including the News box changed before the
    // second save.
    for (int z = 0; z < ZoneLayout::Count; ++z)
        QCOMPARE((**loaded).boxes[z], layout.boxes[z]);

    // The columns stand in their documented places.
    auto row = db().first(QStringLiteral("select * from tblpos where themeauto=5"));
    QCOMPARE((*row)->number(1), qint64(5));
    QCOMPARE((*row)->number(14), qint64(300));  // videoleft
    QCOMPARE((*row)->number(18), qint64(600));  // meleft
    QCOMPARE((*row)->number(27), qint64(5900)); // newstop
}

// logoleft is nulled and ttltop changed straight in the table. Loading with a base layout takes
// each unusable column from the base and the rest from the row. The logo therefore keeps the
// base's left of 999 with the stored starting width 1935, and the title top becomes 777.
void TestDesignLogic::zonesSkipUnusableValues() {
    QVERIFY(Zones(db()).save(8, ZoneLayout::startingPlaces()));
    QVERIFY(db().exec(QStringLiteral("update tblpos set logoleft=null, ttltop=777 where themeauto=8")));
    ZoneLayout base = ZoneLayout::startingPlaces();
    base.boxes[ZoneLayout::Logo].moveLeft(999);
    auto loaded = Zones(db()).load(8, base);
    QVERIFY(loaded && loaded->has_value());
    QCOMPARE((**loaded).boxes[ZoneLayout::Logo].left(), 999);
    QCOMPARE((**loaded).boxes[ZoneLayout::Logo].width(), 1935);
    QCOMPARE((**loaded).boxes[ZoneLayout::Title].top(), 777);
}

// Counters are listed by name, not by insert order: Alpha, Mid, Zed below the header row 0. The
// grid has seven columns.
void TestDesignLogic::counterSelectionMarks() {
    const qint64 dept = addDept(db(), QStringLiteral("Clinic"));
    const qint64 service = addService(db(), dept, QStringLiteral("Consultation"), QStringLiteral("A"));
    const qint64 zed = addCounter(db(), service, QStringLiteral("Zed Room"));
    const qint64 alpha = addCounter(db(), service, QStringLiteral("Alpha Room"));
    const qint64 mid = addCounter(db(), service, QStringLiteral("Mid Room"), QString(), QString(), QString(), 0);
    Grid g = CounterSelection::layout();
    QVERIFY(CounterSelection(db()).addRows(g));
    QCOMPARE(g.columnCount(), 7);
    QCOMPARE(g.rowCount(), 4);
    QCOMPARE(g.key(1), alpha);
    QCOMPARE(g.key(2), mid);
    QCOMPARE(g.key(3), zed);
    QCOMPARE(g.text(1, 2), QStringLiteral("Clinic"));
    QCOMPARE(g.text(1, 3), QStringLiteral("Consultation"));
    // Column 5 shows "0" for the counter added with 0 as its last argument.
    QCOMPARE(g.text(2, 5), QStringLiteral("0"));
    // No row is marked yet, so the stored text is empty.
    QCOMPARE(CounterSelection::storedText(g), QString());

    // A stored key that no longer exists is ignored; marks follow grid order, not stored order.
    CounterSelection::applyStored(g, QStringLiteral("%1,999,%2").arg(zed).arg(alpha));
    // A marked row gets a green background in column 1, an unmarked one white. storedText lists
    // the marked keys in grid row order, joined by commas, which is why alpha comes before zed.
    QVERIFY(CounterSelection::isMarked(g, 1));
    QVERIFY(!CounterSelection::isMarked(g, 2));
    QCOMPARE(CounterSelection::storedText(g), QStringLiteral("%1,%2").arg(alpha).arg(zed));
    QCOMPARE(*g.cell(1, 1).background, QColor(0, 255, 0));
    QCOMPARE(*g.cell(2, 1).background, QColor(255, 255, 255));

    // Applying again keeps marks made since; the header never flips.
    CounterSelection::flip(g, 2);
    // applyStored only adds marks. Mid, flipped on just before, stays marked, and so does Zed from
    // the earlier apply, so all three keys appear.
    CounterSelection::applyStored(g, QString::number(alpha));
    QCOMPARE(CounterSelection::storedText(g), QStringLiteral("%1,%2,%3").arg(alpha).arg(mid).arg(zed));
    CounterSelection::flip(g, 0);
    QVERIFY(!g.cell(0, 1).background.has_value());
    // markAll with false clears every data row, leaving the stored text empty.
    CounterSelection::markAll(g, false);
    QCOMPARE(CounterSelection::storedText(g), QString());
}

// Angles are degrees clockwise from twelve, and the rows fit these rules. Hour is (h mod 12)*30 +
// m/2 + s/120, so 9:30 gives 270+15 = 285 and 0:10:30 gives 0+5+0.25 = 5.25. Minute is m*6 + s/10,
// so 10:30 gives 60+3 = 63. Second is s*6, so 30 gives 180.
void TestDesignLogic::clockHands_data() {
    QTest::addColumn<QTime>("time");
    QTest::addColumn<double>("hour");
    QTest::addColumn<double>("minute");
    QTest::addColumn<double>("second");
    QTest::newRow("noon") << QTime(12, 0, 0) << 0.0 << 0.0 << 0.0;
    QTest::newRow("three") << QTime(15, 0, 0) << 90.0 << 0.0 << 0.0;
    QTest::newRow("half past nine") << QTime(9, 30, 0) << 285.0 << 180.0 << 0.0;
    QTest::newRow("seconds move the minute hand") << QTime(0, 10, 30) << 5.25 << 63.0 << 180.0;
}

void TestDesignLogic::clockHands() {
    QFETCH(QTime, time);
    QFETCH(double, hour);
    QFETCH(double, minute);
    QFETCH(double, second);
    QCOMPARE(ClockFiles::hourAngle(time), hour);
    QCOMPARE(ClockFiles::minuteAngle(time), minute);
    QCOMPARE(ClockFiles::secondAngle(time), second);
}

// Two themes are stored, and only the first gets a zone row, with its window box changed. Every
// command runs against the test station's home and settings folders, passed through where.
void TestDesignLogic::themesCommand() {
    Themes themes(db());
    const qint64 placed = themes.save(settings(), QStringLiteral("5"), 0, validTheme(QStringLiteral("Placed"))).key;
    const qint64 bare = themes.save(settings(), QStringLiteral("5"), 0, validTheme(QStringLiteral("Bare"))).key;
    ZoneLayout layout = ZoneLayout::startingPlaces();
    layout.boxes[ZoneLayout::Window] = QRect(0, 0, 7200, 4050);
    QVERIFY(Zones(db()).save(placed, layout));
    const QStringList where = {QStringLiteral("--home"), m_station->home(), QStringLiteral("--settings"),
                               m_station->settingsDir()};

    // A name that matches no theme ends with exit code 3. The lower-case bare still selects Bare,
    // and that choice shows in the selected flags below.
    CtlRun unknown =
        runCtl(QStringList{QStringLiteral("themes"), QStringLiteral("--select"), QStringLiteral("Nope")} + where);
    QCOMPARE(unknown.exitCode, 3);
    CtlRun select =
        runCtl(QStringList{QStringLiteral("themes"), QStringLiteral("--select"), QStringLiteral("bare")} + where);
    QVERIFY2(select.exitCode == 0, qPrintable(select.err));

    // --json prints an array in key order. Each entry carries themeauto, selected, and a zones
    // object in twips keyed by zone prefix.
    CtlRun json = runCtl(QStringList{QStringLiteral("themes"), QStringLiteral("--json")} + where);
    QVERIFY2(json.exitCode == 0, qPrintable(json.err));
    const QJsonArray list = QJsonDocument::fromJson(json.out.toUtf8()).array();
    QCOMPARE(list.size(), 2);
    const QJsonObject first = list.at(0).toObject();
    QCOMPARE(first.value(QStringLiteral("themeauto")).toInteger(), placed);
    QCOMPARE(first.value(QStringLiteral("selected")).toBool(), false);
    const QJsonObject title = first.value(QStringLiteral("zones")).toObject().value(QStringLiteral("ttl")).toObject();
    // ttl holds the starting title box 240,120 4455x255. The me zone holds the window box saved
    // above, which is 4050 high.
    QCOMPARE(title.value(QStringLiteral("left")).toInt(), 240);
    QCOMPARE(title.value(QStringLiteral("width")).toInt(), 4455);
    QCOMPARE(first.value(QStringLiteral("zones"))
                 .toObject()
                 .value(QStringLiteral("me"))
                 .toObject()
                 .value(QStringLiteral("height"))
                 .toInt(),
             4050);
    const QJsonObject second = list.at(1).toObject();
    QCOMPARE(second.value(QStringLiteral("themeauto")).toInteger(), bare);
    // A theme without a zone row reports zones as null instead of the starting places.
    QVERIFY(second.value(QStringLiteral("zones")).isNull());
    QCOMPARE(second.value(QStringLiteral("selected")).toBool(), true);

    // The plain output has one summary line per theme and marks the selected one with [this
    // station]. It lists each zone as left,top widthxheight, and says so where a theme has no zone
    // row.
    CtlRun text = runCtl(QStringList{QStringLiteral("themes")} + where);
    QCOMPARE(text.exitCode, 0);
    QVERIFY2(text.out.contains(QStringLiteral("Bare (Vertical, 2 columns, 12 rows) [this station]")),
             qPrintable(text.out));
    QVERIFY(text.out.contains(QStringLiteral("  ttl   240,120 4455x255")));
    QVERIFY(text.out.contains(QStringLiteral("no zone row")));
}

// The demo data's hall theme must have 12 rows and widths that fit its column count. It must also
// have a title, the header enabled, a first column heading and the time shown. Its clock file must
// exist under PARLOWEN_SHARE.
void TestDesignLogic::demoHallThemeFitsAHallScreen() {
    QVERIFY(DemoData::load(db()));
    auto key = db().first(QStringLiteral("select themeauto from tbltheme where themename=?"),
                          {QStringLiteral("Riverside Hall")});
    QVERIFY(key && key->has_value());
    auto theme = Themes(db()).load((*key)->number(0));
    QVERIFY(theme && theme->has_value());
    const ThemeValues& v = **theme;
    QCOMPARE(v.value(QStringLiteral("rows")).toInt(), 12);
    QVERIFY(Themes::validWidths(v.value(QStringLiteral("colwidth")).toString(),
                                v.value(QStringLiteral("colums")).toString()));
    QVERIFY(!v.value(QStringLiteral("ttlname")).toString().isEmpty());
    QCOMPARE(v.value(QStringLiteral("enableH")).toInt(), 1);
    QVERIFY(!v.value(QStringLiteral("Column1")).toString().isEmpty());
    QCOMPARE(v.value(QStringLiteral("displaytime")).toInt(), 1);
    const QString share = qEnvironmentVariable("PARLOWEN_SHARE");
    QVERIFY(QFile::exists(share + QStringLiteral("/files/clock/") + v.value(QStringLiteral("clockfile")).toString()));
    // The logo is the demo's own artwork, drawn into the program folder by the artwork step.
    QTemporaryDir drawn;
    // writeMissing returns the paths it wrote into the temporary folder, and the theme's logo name
    // has to be one of them.
    QVERIFY(demoartwork::writeMissing(drawn.path()).contains(drawn.filePath(v.value(QStringLiteral("logo")).toString())));
    // Every text stands out from what it is drawn on (contrast ratio of at least 7:1, the strict reading level).
    auto luminance = [&](const char* column) {
        // Colours are stored as integers with red in the low byte, and colorFromStored turns one
        // back into a QColor.
        const QColor c = colorFromStored(v.value(QString::fromLatin1(column)).toLongLong());
        auto channel = [](double x) { return x <= 0.03928 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    // Each pair is a text colour and the colour behind it. The ratio puts the text's luminance on
    // top, so a pair passes only when the text is the lighter one by at least 7 to 1.
    const QList<QPair<const char*, const char*>> pairs = {
        {"clrcrr", "backgroundclr"}, {"clrcrr", "altcolr"},     {"clrval", "backgroundclr"}, {"clrval", "altcolr"},
        {"hdfntclr", "hdclrbg"},     {"ttlcolor", "screenclr"}, {"clrtime", "screenclr"}};
    for (const auto& [text, back] : pairs) {
        const double ratio = (luminance(text) + 0.05) / (luminance(back) + 0.05);
        QVERIFY2(ratio >= 7.0, qPrintable(QStringLiteral("%1 on %2: %3").arg(text, back).arg(ratio)));
    }

    auto zones = Zones(db()).load((*key)->number(0), ZoneLayout());
    QVERIFY(zones && zones->has_value());
    const QRect screen(0, 0, 14400, 8100); // 1920 x 1080 at half scale
    // Every zone box must lie wholly inside that screen in twips. A failure names the zone by its
    // prefix.
    for (int z = 0; z < ZoneLayout::Count; ++z)
        QVERIFY2(screen.contains((**zones).boxes[z]), qPrintable(ZoneLayout::prefix(ZoneLayout::Zone(z))));
    // The header and twelve lines, each twice the row height, fit the doubled board; so do the columns.
    const QRect board = (**zones).boxes[ZoneLayout::Table];
    // Thirteen lines at twice the row height against twice the board height works out to 13 *
    // rowheight <= board height. The thirteen lines are the twelve rows plus the header.
    QVERIFY(13 * 2 * v.value(QStringLiteral("rowheight")).toInt() <= 2 * board.height());
    int widths = 0;
    // The widths are doubled like the board before they are summed, so the check works out to the
    // plain widths fitting the board's width.
    for (const QString& w : v.value(QStringLiteral("colwidth")).toString().split(QLatin1Char(';')))
        widths += 2 * w.toInt();
    QVERIFY(widths <= 2 * board.width());
}

PARLOWEN_TEST_MAIN(TestDesignLogic)
#include "tst_designlogic.moc"
