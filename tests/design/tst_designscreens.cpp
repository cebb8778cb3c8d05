/*
 * Drives the design screens the way a person would: the theme list and editor, the zone designer
 * with its eight handles, the counter selection and the clock picker. Each test runs on a fresh
 * TestStation whose prompt records every message and takes its answers from a queue. Screens are
 * opened through openScreen and findScreen or built directly with Qt::WA_DeleteOnClose, then
 * clicked and typed into through QTest or hand-made mouse events. The database, settings and
 * widgets are read back afterwards. The designer keeps zones in twips and draws its model in
 * pixels at 15 twips each, which is why so many expected values are a pixel count times 15.
 */
#include "common/screentest.h"
#include "common/testsupport.h"

#include "core/settings.h"
#include "core/ui/clockview.h"
#include "core/ui/gridview.h"
#include "core/ui/screens.h"
#include "design/counterselection.h"
#include "design/themes.h"
#include "design/ui/colourswatch.h"
#include "design/ui/frmclock.h"
#include "design/ui/frmpos.h"
#include "design/ui/frmselcounter.h"
#include "design/ui/frmtheme.h"
#include "design/ui/frmthemelist.h"
#include "design/zones.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QtTest>

using namespace parlowen;
using namespace parlowen::test;

namespace {

// Left-clicks the push button with this object name at its centre, so the button's clicked
// handling runs just as for a real press.
void press(QWidget* screen, const char* name) {
    QTest::mouseClick(child<QPushButton>(screen, name), Qt::LeftButton);
}

// Sets the text directly, without key presses or a change of focus, so rules that run when a field
// is left do not fire.
void setLine(QWidget* screen, const char* name, const QString& text) {
    child<QLineEdit>(screen, name)->setText(text);
}

QString line(QWidget* screen, const char* name) {
    return child<QLineEdit>(screen, name)->text();
}

// Sends WindowActivate straight to the window, so its activation handling runs without waiting for
// a window manager to give it focus.
void activate(QWidget* window) {
    QEvent activation(QEvent::WindowActivate);
    QApplication::sendEvent(window, &activation);
}

// geometry is in the parent's coordinates, so for a zone widget this point lies on the designer's
// model.
QPoint centreOf(const QWidget* w) {
    return w->geometry().center();
}

} // namespace

// Each slot opens its own screens. The helpers that return a value stop the run with qFatal on
// failure, because QVERIFY can only be used in a function that returns nothing.
class TestDesignScreens : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void themeListLayout();
    void widthChecksInOrder_data();
    void widthChecksInOrder();
    void fieldRulesOnLeaving_data();
    void fieldRulesOnLeaving();
    void headerOrEmptySelectionDoesNothing();
    void editLoadsAndLocksDisplayType();
    void savedEditorKeepsValuesForAddNew();
    void staleEditWritesNothing();
    void deleteAsksFirst();
    void coloursAndFilesFromPickers();
    void fontAndSizeLists();
    void fontStoredAsFamilyName();
    void colourDialogKeepsDefaultLook();
    void positionAndCountersOnlyForStoredTheme();

    void designerStartingPlaces();
    void designerIdleWhileDesignOff();
    void clickWithoutMoveKeepsPlace();
    void dragMovesWithOutline();
    void handleFlipsPastOppositeEdge();
    void zonesStayInsideAndNeverShrinkBelowAHandle_data();
    void zonesStayInsideAndNeverShrinkBelowAHandle();
    void handleCursors();
    void saveTwiceKeepsOneRowAndRestoresPlace();
    void saveWhileDesignOffTurnsItOn();
    void exitLeavesTheStoredLayout();
    void orientationFromDisplayType();

    void counterSelection();
    void counterSelectionKeysAndReactivation();

    void clockPicker();
    void clockFaceShowsTheTime();

private:
    Station& station() { return m_station->station(); }
    Database& db() { return m_station->db(); }
    RecordingPrompt& prompt() { return m_station->prompt(); }
    qint64 countRows(const QString& table) {
        auto n = db().first(QStringLiteral("select count(*) from %1").arg(table));
        return n && n->has_value() ? (*n)->number(0) : -1;
    }
    qint64 storeTheme(const QString& name, const QString& type = QStringLiteral("Vertical"));
    frmThemeList* openList();
    frmTheme* editorAfterAdd(frmThemeList* list);
    void selectRow(frmThemeList* list, int row);
    frmPos* openDesigner(qint64 theme, bool designOn = true);
    // Mouse input to the designer's model at model pixel positions, as a person's drag gives it.
    void mouse(frmPos* designer, QEvent::Type type, const QPoint& at);
    void drag(frmPos* designer, const QPoint& from, const QPoint& to);

    // Replaced in init. Every top-level window is deleted in cleanup before this is reset.
    std::unique_ptr<TestStation> m_station;
};

void TestDesignScreens::init() {
    m_station = std::make_unique<TestStation>();
}

// Windows go first, while the station and its database still exist for anything they do on the way
// out.
void TestDesignScreens::cleanup() {
    deleteTopLevelWindows();
    m_station.reset();
}

// Stores a valid theme through Themes::save with key 0, so every call inserts a new row. The title
// is the name plus " heading" and the value colour is 0x00ff00, which the editor test reads back.
qint64 TestDesignScreens::storeTheme(const QString& name, const QString& type) {
    ThemeValues v = Themes::defaults();
    v.insert(QStringLiteral("themename"), name);
    v.insert(QStringLiteral("colwidth"), QStringLiteral("2500;2500"));
    v.insert(QStringLiteral("type"), type);
    v.insert(QStringLiteral("ttlname"), name + QStringLiteral(" heading"));
    v.insert(QStringLiteral("clrval"), qint64(0x00ff00));
    const ThemeSave saved = Themes(db()).save(station().settings(), QStringLiteral("5"), 0, v);
    if (!saved.written())
        qFatal("theme not stored: %s", qPrintable(saved.text));
    return saved.key;
}

// Waits until the list is exposed, so later clicks land on a grid that has been laid out.
frmThemeList* TestDesignScreens::openList() {
    frmThemeList* list = openScreen<frmThemeList>(station(), nullptr);
    if (!QTest::qWaitForWindowExposed(list))
        qFatal("list not shown");
    return list;
}

// Add New either shows a new editor or brings back the hidden one, and findScreen returns
// whichever exists. The savedEditorKeepsValuesForAddNew test relies on that reuse.
frmTheme* TestDesignScreens::editorAfterAdd(frmThemeList* list) {
    press(list, "cmdAdd");
    frmTheme* editor = findScreen<frmTheme>();
    if (!editor || !editor->isVisible())
        qFatal("editor not shown");
    return editor;
}

// Clicks the centre of column 3, the name, so the click lands on a data cell and not on the header
// or the narrow column 0.
void TestDesignScreens::selectRow(frmThemeList* list, int row) {
    GridView* g = list->grid();
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->cellRect(row, 3).center());
}

// Builds a designer with no editor as its parent and loads the zones of the given theme. Theme 0
// gives the starting places. It is sized the horizontal way and shown. Design mode starts off, so
// designOn flips it once.
frmPos* TestDesignScreens::openDesigner(qint64 theme, bool designOn) {
    auto* designer = new frmPos(station());
    designer->setAttribute(Qt::WA_DeleteOnClose);
    designer->setThemeKey(theme);
    designer->load();
    designer->layoutHorizontal();
    designer->show();
    if (!QTest::qWaitForWindowExposed(designer))
        qFatal("designer not shown");
    if (designOn)
        designer->toggleDesign();
    return designer;
}

void TestDesignScreens::mouse(frmPos* designer, QEvent::Type type, const QPoint& at) {
    QWidget* model = designer->model();
    // Moves report no button of their own but still report the left button held. Only the release
    // reports nothing held, as a real drag would.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    // The local position is in model pixels. The global one is mapped from it, so code reading
    // either position sees the same point.
    QMouseEvent event(type, QPointF(at), QPointF(model->mapToGlobal(at)), button, held, Qt::NoModifier);
    // While the mouse is grabbed the grabbing widget gets every event, wherever the pointer is.
    QWidget* receiver = QWidget::mouseGrabber() ? QWidget::mouseGrabber() : model;
    QApplication::sendEvent(receiver, &event);
}

// The midway move gives the designer one position between the start and the end, as a real drag
// would. The release at the target then commits the change.
void TestDesignScreens::drag(frmPos* designer, const QPoint& from, const QPoint& to) {
    mouse(designer, QEvent::MouseButtonPress, from);
    mouse(designer, QEvent::MouseMove, (from + to) / 2);
    mouse(designer, QEvent::MouseMove, to);
    mouse(designer, QEvent::MouseButtonRelease, to);
}

// Column 0 is one unit wide, and the visible columns are SN, Type and Template Name. Rows follow
// key order, so Lobby is row 1 and Hall row 2.
void TestDesignScreens::themeListLayout() {
    const qint64 a = storeTheme(QStringLiteral("Lobby"));
    storeTheme(QStringLiteral("Hall"), QStringLiteral("Horrizontal"));
    frmThemeList* list = openList();
    QCOMPARE(list->windowTitle(), QStringLiteral("Theme List"));
    const Grid& g = list->grid()->grid();
    QCOMPARE(g.columnCount(), 6);
    QCOMPARE(list->grid()->headerText(1), QStringLiteral("SN"));
    QCOMPARE(list->grid()->headerText(2), QStringLiteral("Type"));
    QCOMPARE(list->grid()->headerText(3), QStringLiteral("Template Name"));
    QCOMPARE((QList<int>{g.columnWidth(0), g.columnWidth(1), g.columnWidth(2), g.columnWidth(3), g.columnWidth(4)}),
             (QList<int>{1, 500, 2000, 2000, 4000}));
    QCOMPARE(g.rowCount(), 3);
    QCOMPARE(g.key(1), a);
    QCOMPARE(g.text(2, 2), QStringLiteral("Horrizontal"));
    QCOMPARE(g.text(2, 3), QStringLiteral("Hall"));
    QStringList captions;
    for (const char* name : {"cmdAdd", "cmdEdit", "cmdDelete", "cmdClose"})
        captions << child<QPushButton>(list, name)->text();
    QCOMPARE(captions, (QStringList{"&Add New", "&Edit", "&Delete", "&Close"}));
}

// Widths are checked before the name and only the first failing check is shown. A bad width with
// no name therefore still shows the width message.
void TestDesignScreens::widthChecksInOrder_data() {
    QTest::addColumn<QString>("widths");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message"); // empty: saved
    QTest::newRow("empty widths") << ""
                                  << "Lobby"
                                  << "Please Enter a valid colum widths";
    QTest::newRow("one width for two columns") << "2500"
                                               << "Lobby"
                                               << "Please Enter a valid colum widths";
    QTest::newRow("three widths for two columns") << "2500;;2500"
                                                  << "Lobby"
                                                  << "Please Enter a valid colum widths";
    QTest::newRow("widths checked before the name") << "2500"
                                                    << ""
                                                    << "Please Enter a valid colum widths";
    QTest::newRow("no name") << "2500;2500"
                             << ""
                             << "Please select a name";
    QTest::newRow("saved") << "2500;2500"
                           << "Lobby"
                           << "";
}

// The editor's save runs the same checks as Themes::save. A refusal shows exactly one message and
// keeps the editor open with nothing written.
void TestDesignScreens::widthChecksInOrder() {
    QFETCH(QString, widths);
    QFETCH(QString, name);
    QFETCH(QString, message);
    frmThemeList* list = openList();
    frmTheme* editor = editorAfterAdd(list);
    setLine(editor, "txtColWidth", widths);
    setLine(editor, "txtName", name);
    setLine(editor, "txtDuration", QStringLiteral("17"));
    press(editor, "cmdSave");
    // The slide duration is kept whatever the checks say.
    QCOMPARE(station().settings().get(keys::PictureDuration), QStringLiteral("17"));
    if (!message.isEmpty()) {
        QCOMPARE(prompt().texts(), QStringList{message});
        QVERIFY(editor->isVisible());
        QCOMPARE(countRows(QStringLiteral("tbltheme")), 0);
        return;
    }
    // On success the editor hides without any message, and the list is refilled with the new
    // theme's name in column 3.
    QVERIFY(prompt().texts().isEmpty());
    QCOMPARE(countRows(QStringLiteral("tbltheme")), 1);
    QVERIFY(!editor->isVisible());
    QCOMPARE(list->grid()->grid().rowCount(), 2);
    QCOMPARE(list->grid()->grid().text(1, 3), name);
}

// Each row gives a field, the text typed into it and what the field shows after focus leaves.
// Letters fall back to a set value, a line width of 0 becomes 1, and a volume of 11 falls back to
// 5 while 10 is kept.
void TestDesignScreens::fieldRulesOnLeaving_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::newRow("rows letters") << "txtRows"
                                  << "abc"
                                  << "2";
    QTest::newRow("rows number") << "txtRows"
                                 << "7"
                                 << "7";
    QTest::newRow("row height letters") << "txtRowHeight"
                                        << "tall"
                                        << "200";
    QTest::newRow("row height number") << "txtRowHeight"
                                       << "650"
                                       << "650";
    QTest::newRow("line width 0") << "txtLineWidth"
                                  << "0"
                                  << "1";
    QTest::newRow("line width letters") << "txtLineWidth"
                                        << "x"
                                        << "1";
    QTest::newRow("line width 3") << "txtLineWidth"
                                  << "3"
                                  << "3";
    QTest::newRow("volume 11") << "txtVolume"
                               << "11"
                               << "5";
    QTest::newRow("volume letters") << "txtVolume"
                                    << "loud"
                                    << "5";
    QTest::newRow("volume -3 stays") << "txtVolume"
                                     << "-3"
                                     << "-3";
    QTest::newRow("volume 10") << "txtVolume"
                               << "10"
                               << "10";
    QTest::newRow("duration letters") << "txtDuration"
                                      << "long"
                                      << "5";
    QTest::newRow("duration number") << "txtDuration"
                                     << "8"
                                     << "8";
}

void TestDesignScreens::fieldRulesOnLeaving() {
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    frmTheme* editor = editorAfterAdd(openList());
    // The editor must be the active window for focus changes to reach its fields.
    QApplication::setActiveWindow(editor);
    auto* edit = child<QLineEdit>(editor, field.toLatin1().constData());
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());
    // selectAll and then typing replaces the whole starting text, so the field holds only what was
    // typed before focus moves.
    edit->selectAll();
    QTest::keyClicks(edit, typed);
    QCOMPARE(edit->text(), typed);
    // Giving the name field focus makes the edited field lose it, and that is when its rule runs.
    // QTRY_COMPARE waits until the value has settled.
    child<QLineEdit>(editor, "txtName")->setFocus();
    QTRY_COMPARE(edit->text(), kept);
}

// With no row chosen, Edit opens no editor and Delete asks no question and removes nothing.
void TestDesignScreens::headerOrEmptySelectionDoesNothing() {
    storeTheme(QStringLiteral("Lobby"));
    frmThemeList* list = openList();
    QCOMPARE(list->grid()->currentRow(), -1);
    // A press on the header selects no theme.
    QHeaderView* header = list->grid()->horizontalHeader();
    // The click lands 5 pixels into the name column's header section, halfway down the header.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(3) + 5, header->height() / 2));
    QCOMPARE(list->grid()->currentRow(), -1);
    press(list, "cmdEdit");
    QVERIFY(!findScreen<frmTheme>());
    press(list, "cmdDelete");
    QVERIFY(prompt().shown.isEmpty());
    QCOMPARE(countRows(QStringLiteral("tbltheme")), 1);
}

// A click selects row 1 and a double-click on the same cell opens the editor for that theme.
void TestDesignScreens::editLoadsAndLocksDisplayType() {
    const qint64 key = storeTheme(QStringLiteral("Hall"), QStringLiteral("Horrizontal"));
    frmThemeList* list = openList();
    GridView* g = list->grid();
    const QPoint at = g->cellRect(1, 3).center();
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, at);
    frmTheme* editor = findScreen<frmTheme>();
    QVERIFY(editor && editor->isVisible());
    QCOMPARE(editor->reference(), key);
    QCOMPARE(line(editor, "txtName"), QStringLiteral("Hall"));
    QCOMPARE(line(editor, "txtTitle"), QStringLiteral("Hall heading"));
    QCOMPARE(line(editor, "txtColWidth"), QStringLiteral("2500;2500"));
    QCOMPARE(child<ColourSwatch>(editor, "picVal")->stored(), qint64(0x00ff00));
    QCOMPARE(child<QComboBox>(editor, "cmbType")->currentText(), QStringLiteral("Horrizontal"));
    // For a stored theme the display type cannot change: the type combo is disabled and the column
    // count is read-only.
    QVERIFY(!child<QComboBox>(editor, "cmbType")->isEnabled());
    QVERIFY(editor->typeLocked());
    QVERIFY(child<QLineEdit>(editor, "txtColums")->isReadOnly());

    // Saving the renamed theme updates its row in place, keeps its type and refreshes the list's
    // name column.
    setLine(editor, "txtName", QStringLiteral("Hall B"));
    press(editor, "cmdSave");
    QVERIFY(!editor->isVisible());
    QCOMPARE(countRows(QStringLiteral("tbltheme")), 1);
    auto stored = db().first(QStringLiteral("select themename, type from tbltheme where themeauto=?"), {key});
    QCOMPARE((*stored)->text(0), QStringLiteral("Hall B"));
    QCOMPARE((*stored)->text(1), QStringLiteral("Horrizontal"));
    QCOMPARE(list->grid()->grid().text(1, 3), QStringLiteral("Hall B"));
}

void TestDesignScreens::savedEditorKeepsValuesForAddNew() {
    const qint64 key = storeTheme(QStringLiteral("Hall"), QStringLiteral("Horrizontal"));
    frmThemeList* list = openList();
    selectRow(list, 1);
    press(list, "cmdEdit");
    frmTheme* editor = findScreen<frmTheme>();
    QCOMPARE(editor->reference(), key);
    // Saving an edit hides the editor without deleting it, which lets the next Add New bring the
    // same window back.
    press(editor, "cmdSave");
    QVERIFY(!editor->isVisible());

    // The same editor comes back for a new theme with a fresh form: nothing of the edited theme, and a
    // DisplayType that may be chosen again.
    QCOMPARE(editorAfterAdd(list), editor);
    // A reference of 0 means the next save inserts a new row instead of updating the edited one.
    QCOMPARE(editor->reference(), qint64(0));
    QCOMPARE(line(editor, "txtName"), QString());
    QCOMPARE(line(editor, "txtColWidth"), QString());
    QCOMPARE(line(editor, "txtTitle"), QString());
    QVERIFY(!editor->typeLocked());
    QCOMPARE(child<QComboBox>(editor, "cmbType")->currentText(), QStringLiteral("Vertical"));
    setLine(editor, "txtName", QStringLiteral("Hall copy"));
    setLine(editor, "txtColWidth", QStringLiteral("2500;2500"));
    // A second "Add New" while the new theme is being typed keeps what is typed.
    QCOMPARE(editorAfterAdd(list), editor);
    QCOMPARE(line(editor, "txtName"), QStringLiteral("Hall copy"));
    press(editor, "cmdSave");
    QCOMPARE(countRows(QStringLiteral("tbltheme")), 2);

    // Closing the editor discards it: the next one starts from the defaults.
    editor->close();
    // Sending the posted DeferredDelete events carries out the deletion that closing queued, so
    // the next Add New has to build a new editor.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    frmTheme* fresh = editorAfterAdd(list);
    QVERIFY(fresh != nullptr);
    QCOMPARE(line(fresh, "txtName"), QString());
    // A fresh editor shows the new-theme defaults: 12 rows, 2 columns, row height 500 and the
    // default date format. The type is Vertical, the time shown and the header off.
    QCOMPARE(line(fresh, "txtRows"), QStringLiteral("12"));
    QCOMPARE(line(fresh, "txtColums"), QStringLiteral("2"));
    QCOMPARE(line(fresh, "txtRowHeight"), QStringLiteral("500"));
    QCOMPARE(line(fresh, "txtFormat"), QStringLiteral("dd-MMM-yyyy HH:mm"));
    QCOMPARE(child<QComboBox>(fresh, "cmbType")->currentText(), QStringLiteral("Vertical"));
    QVERIFY(!fresh->typeLocked());
    QVERIFY(child<QCheckBox>(fresh, "chkTime")->isChecked());
    QVERIFY(!child<QCheckBox>(fresh, "chkHeader")->isChecked());
    // Readable starting colours (the demo hall's): light text on a dark board, never one grey for both.
    const ThemeValues start = Themes::newTheme();
    for (const char* swatch : {"picTime", "picScreen", "picBack", "picHdFont", "picHdBg", "picCrr", "picVal", "picTtl",
                               "picNews", "picLine", "picAlt"}) {
        QVERIFY2(child<ColourSwatch>(fresh, swatch)->stored() != 0x404040, swatch);
    }
    // The starting colours are those of Themes::newTheme, checked here for the time and value
    // swatches.
    QCOMPARE(child<ColourSwatch>(fresh, "picTime")->stored(), start.value("clrtime").toLongLong());
    QCOMPARE(child<ColourSwatch>(fresh, "picVal")->stored(), start.value("clrval").toLongLong());
}

void TestDesignScreens::staleEditWritesNothing() {
    const qint64 key = storeTheme(QStringLiteral("Hall"));
    frmThemeList* list = openList();
    selectRow(list, 1);
    press(list, "cmdEdit");
    frmTheme* editor = findScreen<frmTheme>();
    QCOMPARE(editor->reference(), key);
    // Another station deletes the theme meanwhile.
    auto other = m_station->otherStation();
    QVERIFY(other->openConnection());
    QVERIFY(other->db()->exec(QStringLiteral("delete from tbltheme where themeauto=?"), {key}));
    setLine(editor, "txtName", QStringLiteral("Edited"));
    press(editor, "cmdSave");
    // The save finds no row to update, so it writes nothing and shows the gone message. It then
    // hides the editor and refills the list down to its header row.
    QCOMPARE(countRows(QStringLiteral("tbltheme")), 0);
    QCOMPARE(prompt().texts(), QStringList{frmTheme::goneMessage()});
    QVERIFY(!editor->isVisible());
    QCOMPARE(list->grid()->grid().rowCount(), 1);
    // What was typed is still there for a new theme.
    QCOMPARE(editorAfterAdd(list), editor);
    QCOMPARE(line(editor, "txtName"), QStringLiteral("Edited"));
    // This save inserts, so the typed values come back as a new theme and the table holds one row
    // again.
    press(editor, "cmdSave");
    QCOMPARE(countRows(QStringLiteral("tbltheme")), 1);
}

// Answers are taken from the prompt's queue in order: false declines the first delete and true
// lets the second one through.
void TestDesignScreens::deleteAsksFirst() {
    const qint64 key = storeTheme(QStringLiteral("Hall"));
    QVERIFY(Zones(db()).save(key, ZoneLayout::startingPlaces()));
    // A counter list is saved in the station settings under the theme's key, so the test can show
    // that deleting the theme leaves it alone.
    station().settings().saveCounterList(static_cast<int>(key), QStringLiteral("3"));
    frmThemeList* list = openList();
    selectRow(list, 1);
    prompt().answers.enqueue(false);
    press(list, "cmdDelete");
    // The question is recorded exactly as shown, including its trailing space.
    QCOMPARE(prompt().texts(), QStringList{QStringLiteral("Do you want to delete the selected ")});
    QCOMPARE(countRows(QStringLiteral("tbltheme")), 1);
    prompt().answers.enqueue(true);
    press(list, "cmdDelete");
    QCOMPARE(countRows(QStringLiteral("tbltheme")), 0);
    QCOMPARE(list->grid()->grid().rowCount(), 1);
    // Only the theme row goes: its zone row and station setting stay.
    QCOMPARE(countRows(QStringLiteral("tblpos")), 1);
    QCOMPARE(station().settings().counterList(static_cast<int>(key)), QStringLiteral("3"));
}

// setChooser replaces the colour dialog. Each click takes the next answer, and nullopt stands for
// a cancelled dialog.
void TestDesignScreens::coloursAndFilesFromPickers() {
    frmTheme* editor = editorAfterAdd(openList());
    auto* swatch = child<ColourSwatch>(editor, "picTime");
    QList<std::optional<QColor>> answers = {QColor(255, 0, 0), std::nullopt};
    swatch->setChooser([&answers](const QColor&, QWidget*) { return answers.takeFirst(); });
    QTest::mouseClick(swatch, Qt::LeftButton);
    QCOMPARE(swatch->stored(), qint64(0x0000ff)); // red in the low byte
    QTest::mouseClick(swatch, Qt::LeftButton);    // cancelled: the colour stays
    QCOMPARE(swatch->stored(), qint64(0x0000ff));

    // The file chooser is replaced as well: it records the filter it was given, and an empty path
    // stands for nothing picked.
    QStringList filters;
    QStringList picks = {QStringLiteral("/srv/pictures/logo.gif"), QString()};
    editor->setFileChooser([&](const QString&, const QString& filter) {
        filters << filter;
        return picks.takeFirst();
    });
    press(editor, "cmdLogo");
    QCOMPARE(line(editor, "txtLogo"), QStringLiteral("/srv/pictures/logo.gif"));
    press(editor, "cmdLogo"); // nothing picked: the field stays
    QCOMPARE(line(editor, "txtLogo"), QStringLiteral("/srv/pictures/logo.gif"));
    // The first filter, the logo's, offers jpg, gif, png and svg pictures.
    for (const char* pattern : {"*.jpg", "*.gif", "*.png", "*.svg"})
        QVERIFY2(filters.first().contains(QLatin1String(pattern)), pattern);
    // The logo zone shows pictures: movies are not offered for it.
    for (const char* pattern : {"swf", "*.mp4", "*.webm", "*.ogv", "*.mkv", "*.avi", "Video"})
        QVERIFY2(!filters.first().contains(QLatin1String(pattern)), pattern);
    // File fields are not typed into; Delete clears them.
    auto* logo = child<QLineEdit>(editor, "txtLogo");
    QVERIFY(logo->isReadOnly());
    QTest::keyClick(logo, Qt::Key_Delete);
    QCOMPARE(logo->text(), QString());

    setLine(editor, "txtName", QStringLiteral("Red time"));
    setLine(editor, "txtColWidth", QStringLiteral("2500;2500"));
    press(editor, "cmdSave");
    // The cleared logo is stored as empty text, and the picked red as 0x0000ff.
    auto stored = db().first(QStringLiteral("select clrtime, logo from tbltheme"));
    QCOMPARE((*stored)->number(0), qint64(0x0000ff));
    QCOMPARE((*stored)->text(1), QString());
}

// The header size list holds 25 entries from 2 to 50 and is editable, so a size not in the list
// can be typed.
void TestDesignScreens::fontAndSizeLists() {
    frmTheme* editor = editorAfterAdd(openList());
    QStringList sizes;
    auto* size = child<QComboBox>(editor, "cmbHdSize");
    for (int i = 0; i < size->count(); ++i)
        sizes << size->itemText(i);
    QCOMPARE(sizes.size(), 25);
    QCOMPARE(sizes.first(), QStringLiteral("2"));
    QCOMPARE(sizes.last(), QStringLiteral("50"));
    QVERIFY(size->isEditable());
    auto* font = child<QComboBox>(editor, "cmbTtlFont");
    QVERIFY(font->isEditable());
    QVERIFY(font->count() > 0);
    // Font families are sorted without regard to case, each no later than the next one.
    for (int i = 1; i < font->count(); ++i)
        QVERIFY(font->itemText(i - 1).compare(font->itemText(i), Qt::CaseInsensitive) <= 0);
    // The title list shows its text in the chosen family; the time list does not.
    const QString family = font->itemText(font->count() - 1);
    font->setCurrentIndex(font->count() - 1);
    QCOMPARE(font->font().family(), family);
    auto* timeFont = child<QComboBox>(editor, "cmbFontTime");
    // The time list's own font family is read before the change, to show that choosing a family
    // does not restyle that list.
    const QString before = timeFont->font().family();
    timeFont->setCurrentIndex(timeFont->count() - 1);
    QCOMPARE(timeFont->font().family(), before);
}

// A stored family with a bracketed tag is shown without the tag, and the font lists hold no tagged
// or repeated names. Both the loaded title font and a tagged family typed into another field are
// stored without the tag.
void TestDesignScreens::fontStoredAsFamilyName() {
    // A theme stored with a foundry tag by an earlier version is shown and stored by its family name.
    ThemeValues v = Themes::defaults();
    v.insert(QStringLiteral("themename"), QStringLiteral("Tagged"));
    v.insert(QStringLiteral("colwidth"), QStringLiteral("2500;2500"));
    v.insert(QStringLiteral("ttlfont"), QStringLiteral("URW Gothic [UKWN]"));
    const ThemeSave saved = Themes(db()).save(station().settings(), QStringLiteral("5"), 0, v);
    QVERIFY(saved.written());
    frmThemeList* list = openList();
    selectRow(list, 1);
    press(list, "cmdEdit");
    frmTheme* editor = findScreen<frmTheme>();
    QCOMPARE(child<QComboBox>(editor, "cmbTtlFont")->currentText(), QStringLiteral("URW Gothic"));
    for (const char* name : {"cmbFontTime", "cmbHdFont", "cmbCrrFont", "cmbValFont", "cmbTtlFont"}) {
        auto* fonts = child<QComboBox>(editor, name);
        QStringList items;
        for (int i = 0; i < fonts->count(); ++i) {
            QVERIFY2(!fonts->itemText(i).endsWith(']'), qPrintable(fonts->itemText(i)));
            items << fonts->itemText(i);
        }
        QCOMPARE(items.removeDuplicates(), 0);
    }
    // A family chosen or typed with a foundry tag is stored without it.
    child<QComboBox>(editor, "cmbHdFont")->setEditText(QStringLiteral("C059 [urw]"));
    press(editor, "cmdSave");
    auto stored = db().first(QStringLiteral("select ttlfont, hdfont from tbltheme"));
    QCOMPARE((*stored)->text(0), QStringLiteral("URW Gothic"));
    QCOMPARE((*stored)->text(1), QStringLiteral("C059"));
}

void TestDesignScreens::colourDialogKeepsDefaultLook() {
    frmTheme* editor = editorAfterAdd(openList());
    auto* swatch = child<ColourSwatch>(editor, "picTime");
    swatch->setStored(0x0000ff); // red
    QList<QPair<QString, QColor>> buttons;
    bool seen = false;
    // The platform's chooser opens modal: look at it while it is open, then cancel it.
    QTimer::singleShot(0, editor, [&] {
        // singleShot(0) runs inside the dialog's own event loop once it has opened. If no colour
        // dialog is the active modal widget, seen stays false and the test fails.
        auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        seen = true;
        for (QPushButton* b : dialog->findChildren<QPushButton*>()) {
            // Each button is grabbed and its centre pixel kept. After the dialog closes, the test
            // checks that none of them was painted in the swatch's red.
            const QImage look = b->grab().toImage();
            buttons.append({b->text(), look.pixelColor(look.width() / 2, look.height() / 2)});
            // The button keeps the application's palette, not the swatch's colour.
            QCOMPARE(b->palette().color(QPalette::Button), QApplication::palette(b).color(QPalette::Button));
        }
        dialog->reject();
    });
    QTest::mouseClick(swatch, Qt::LeftButton);
    QVERIFY(seen);
    QVERIFY(!buttons.isEmpty());
    for (const auto& [text, centre] : buttons)
        QVERIFY2(centre != QColor(Qt::red), qPrintable(text));
    QCOMPARE(swatch->stored(), qint64(0x0000ff)); // cancelled: the colour stays
    // The swatch itself shows its colour.
    const QImage shown = swatch->grab().toImage();
    QCOMPARE(shown.pixelColor(shown.width() / 2, shown.height() / 2), QColor(Qt::red));
}

// A new theme's editor has reference 0, so Position and Counter open no screen. Each press gives
// one message instead.
void TestDesignScreens::positionAndCountersOnlyForStoredTheme() {
    frmThemeList* list = openList();
    frmTheme* editor = editorAfterAdd(list);
    press(editor, "cmdPosition");
    press(editor, "cmdCounter");
    QVERIFY(!editor->findChild<frmPos*>());
    QVERIFY(!editor->findChild<frmSelCounter*>());
    // An unsaved theme says why nothing opens, once per press, as a plain message.
    QCOMPARE(prompt().texts(), (QStringList{frmTheme::saveFirstMessage(), frmTheme::saveFirstMessage()}));
    QCOMPARE(prompt().shown.constFirst().icon, Prompt::Icon::None);
    // clear empties the recorded messages, so the final empty check covers only the presses made
    // for the stored theme.
    prompt().clear();

    // The theme is stored without the list's knowledge, so refill rereads the table. Edit then
    // loads row 1 into the same open editor.
    const qint64 key = storeTheme(QStringLiteral("Hall"));
    list->refill();
    selectRow(list, 1);
    press(list, "cmdEdit");
    press(editor, "cmdPosition");
    // Both screens open as children of the editor and are keyed to the edited theme. The
    // designer's title follows the theme's type.
    auto* designer = editor->findChild<frmPos*>();
    QVERIFY(designer && designer->isVisible());
    QCOMPARE(designer->windowTitle(), QStringLiteral("Vertical Display"));
    QCOMPARE(designer->themeKey(), key);
    press(editor, "cmdCounter");
    auto* counters = editor->findChild<frmSelCounter*>();
    QVERIFY(counters && counters->isVisible());
    QCOMPARE(counters->themeKey(), key);
    QVERIFY(prompt().shown.isEmpty());
}

// With no theme the designer shows the starting places in twips. Each zone widget sits at its
// twips divided by 15 with the fraction dropped: the title at 240/15 = 16 and 120/15 = 8, with
// width 4455/15 = 297 and height 255/15 = 17.
void TestDesignScreens::designerStartingPlaces() {
    frmPos* designer = openDesigner(0, false);
    const QList<QPair<ZoneLayout::Zone, QRect>> places = {
        {ZoneLayout::Title, QRect(240, 120, 4455, 255)},   {ZoneLayout::Logo, QRect(240, 360, 1935, 735)},
        {ZoneLayout::Time, QRect(2760, 360, 1935, 735)},   {ZoneLayout::Table, QRect(240, 1200, 4455, 2655)},
        {ZoneLayout::Video, QRect(240, 3840, 4455, 1935)}, {ZoneLayout::News, QRect(240, 5880, 4455, 255)},
    };
    for (const auto& [zone, box] : places) {
        QCOMPARE(designer->zoneBox(zone), box);
        QCOMPARE(designer->zoneWidget(zone)->geometry(),
                 QRect(box.x() / 15, box.y() / 15, box.width() / 15, box.height() / 15));
    }
    QCOMPARE(static_cast<QLabel*>(designer->zoneWidget(ZoneLayout::Logo))->text(), QStringLiteral("Comp-Logo"));
    QCOMPARE(static_cast<QLabel*>(designer->zoneWidget(ZoneLayout::Table))->text(), QStringLiteral("Token Table"));
    QMenu* menu = designer->menuBar()->findChild<QMenu*>(QStringLiteral("mnuMenu"));
    QVERIFY(menu);
    QCOMPARE(menu->title(), QStringLiteral("Menu"));
    QStringList items;
    for (QAction* a : menu->actions())
        items << a->text();
    QCOMPARE(items, (QStringList{"Design", "Save", "Exit"}));
    // Design mode starts off, and all eight sizing handles are hidden.
    QVERIFY(!designer->designMode());
    for (int h = 0; h < 8; ++h)
        QVERIFY(!designer->handle(h)->isVisible());
}

void TestDesignScreens::designerIdleWhileDesignOff() {
    // With design off, a drag over the video zone neither moves it nor selects it.
    frmPos* designer = openDesigner(0, false);
    const QRect before = designer->zoneBox(ZoneLayout::Video);
    const QPoint at = centreOf(designer->zoneWidget(ZoneLayout::Video));
    drag(designer, at, at + QPoint(40, 20));
    QCOMPARE(designer->zoneBox(ZoneLayout::Video), before);
    QCOMPARE(designer->selectedZone(), -1);
    QVERIFY(!designer->handle(0)->isVisible());

    // Turning design off clears a selection.
    designer->toggleDesign();
    mouse(designer, QEvent::MouseButtonPress, at);
    mouse(designer, QEvent::MouseButtonRelease, at);
    // With design on, a click without a move selects the zone under it.
    QCOMPARE(designer->selectedZone(), int(ZoneLayout::Video));
    designer->toggleDesign();
    QCOMPARE(designer->selectedZone(), -1);
    QVERIFY(!designer->handle(0)->isVisible());
}

void TestDesignScreens::clickWithoutMoveKeepsPlace() {
    // A stored box off the pixel grid must not creep when clicked.
    const qint64 theme = storeTheme(QStringLiteral("Hall"));
    ZoneLayout stored = ZoneLayout::startingPlaces();
    stored.boxes[ZoneLayout::Logo] = QRect(247, 361, 1931, 739);
    QVERIFY(Zones(db()).save(theme, stored));
    frmPos* designer = openDesigner(theme);
    QCOMPARE(designer->zoneBox(ZoneLayout::Logo), QRect(247, 361, 1931, 739));
    const QPoint at = centreOf(designer->zoneWidget(ZoneLayout::Logo));
    mouse(designer, QEvent::MouseButtonPress, at);
    // A press on a zone starts a move, and a release without a move ends it with the box
    // unchanged.
    QCOMPARE(designer->dragState(), int(frmPos::Moving));
    mouse(designer, QEvent::MouseButtonRelease, at);
    QCOMPARE(designer->dragState(), int(frmPos::Idle));
    QCOMPARE(designer->zoneBox(ZoneLayout::Logo), QRect(247, 361, 1931, 739));
    QCOMPARE(designer->selectedZone(), int(ZoneLayout::Logo));
    const QRect box = designer->zoneWidget(ZoneLayout::Logo)->geometry();
    // The selected zone shows all eight handles, and those for the top-left and bottom-right
    // corners have their centres inside the box.
    for (int h = 0; h < 8; ++h)
        QVERIFY(designer->handle(h)->isVisible());
    QVERIFY(box.contains(designer->handle(0)->geometry().center()));
    QVERIFY(box.contains(designer->handle(4)->geometry().center()));

    // A press on the background clears the selection.
    mouse(designer, QEvent::MouseButtonPress, QPoint(designer->model()->width() - 3, 3));
    mouse(designer, QEvent::MouseButtonRelease, QPoint(designer->model()->width() - 3, 3));
    QCOMPARE(designer->selectedZone(), -1);
    QVERIFY(!designer->handle(0)->isVisible());
}

void TestDesignScreens::dragMovesWithOutline() {
    frmPos* designer = openDesigner(0);
    const QRect before = designer->zoneBox(ZoneLayout::Time);
    const QRect pixels = designer->zoneWidget(ZoneLayout::Time)->geometry();
    const QPoint at = pixels.center();
    mouse(designer, QEvent::MouseButtonPress, at);
    // The press grabs the mouse for the model, so later events reach it wherever the pointer goes.
    // The outline starts on the zone's own pixels, and the handles hide while dragging.
    QCOMPARE(QWidget::mouseGrabber(), designer->model());
    QCOMPARE(designer->outline(), pixels);
    QVERIFY(!designer->handle(0)->isVisible());
    mouse(designer, QEvent::MouseMove, at + QPoint(10, 5));
    // The outline follows the pointer's offset from the press point, one pixel for one pixel.
    QCOMPARE(designer->outline(), pixels.translated(10, 5));
    mouse(designer, QEvent::MouseMove, at + QPoint(30, 20));
    QCOMPARE(designer->outline(), pixels.translated(30, 20));
    // The zone itself stays until the button is released.
    QCOMPARE(designer->zoneBox(ZoneLayout::Time), before);
    mouse(designer, QEvent::MouseButtonRelease, at + QPoint(30, 20));
    // On release the outline clears and the grab ends. The box moves by 30 and 20 pixels, which is
    // 450 and 300 twips, and the handles show again.
    QVERIFY(designer->outline().isNull());
    QCOMPARE(QWidget::mouseGrabber(), nullptr);
    QCOMPARE(designer->zoneBox(ZoneLayout::Time), before.translated(30 * 15, 20 * 15));
    QCOMPARE(designer->zoneWidget(ZoneLayout::Time)->geometry(), pixels.translated(30, 20));
    QVERIFY(designer->handle(2)->isVisible());
}

// The theme has no zone row, so the logo starts at the starting place 240,360 1935x735 twips. In
// pixels that is 16,24 129x49.
void TestDesignScreens::handleFlipsPastOppositeEdge() {
    const qint64 theme = storeTheme(QStringLiteral("Hall"));
    frmPos* designer = openDesigner(theme);
    const QRect pixels = designer->zoneWidget(ZoneLayout::Logo)->geometry();
    mouse(designer, QEvent::MouseButtonPress, pixels.center());
    mouse(designer, QEvent::MouseButtonRelease, pixels.center());
    const QRect before = designer->zoneBox(ZoneLayout::Logo);
    // Handle 0 dragged 40 pixels past the right edge, at the same height as the top edge.
    const QPoint grip = designer->handle(0)->geometry().center();
    const int right = pixels.x() + pixels.width();
    mouse(designer, QEvent::MouseButtonPress, grip);
    // A press on a handle starts sizing instead of a move.
    QCOMPARE(designer->dragState(), int(frmPos::Sizing));
    mouse(designer, QEvent::MouseMove, QPoint(right + 20, pixels.y()));
    mouse(designer, QEvent::MouseMove, QPoint(right + 40, pixels.y()));
    mouse(designer, QEvent::MouseButtonRelease, QPoint(right + 40, pixels.y()));
    // Dragging the top-left handle past the right edge makes the old right edge the new left:
    // 16+129 = 145 pixels, or 2175 twips. The width then runs to the pointer, 40 pixels or 600
    // twips, while the top and height stay.
    QCOMPARE(designer->zoneBox(ZoneLayout::Logo),
             QRect(before.x() + before.width(), before.y(), 40 * 15, before.height()));

    // saveLayout writes the theme's zone row, and the stored left and width match the flipped box.
    designer->saveLayout();
    auto row =
        db().first(QStringLiteral("select logoleft, logowidth, logoheight from tblpos where themeauto=?"), {theme});
    QVERIFY(row && row->has_value());
    QCOMPARE((*row)->number(0), qint64(before.x() + before.width()));
    QCOMPARE((*row)->number(1), qint64(600));
    QVERIFY((*row)->number(2) > 0);
}

// Moves aim three model sizes past an edge. Handle 3 is the right edge, 5 the bottom edge and 4
// the bottom-right corner.
void TestDesignScreens::zonesStayInsideAndNeverShrinkBelowAHandle_data() {
    QTest::addColumn<int>("handle"); // -1: move
    QTest::addColumn<QPoint>("to");  // relative to the model's size: -1 far left/top, 1 far right/bottom
    QTest::newRow("moved past the bottom right") << -1 << QPoint(1, 1);
    QTest::newRow("moved past the top left") << -1 << QPoint(-1, -1);
    QTest::newRow("right edge onto the left edge") << 3 << QPoint(0, 0);
    QTest::newRow("bottom edge onto the top edge") << 5 << QPoint(0, 0);
    QTest::newRow("corner far outside") << 4 << QPoint(1, 1);
}

void TestDesignScreens::zonesStayInsideAndNeverShrinkBelowAHandle() {
    QFETCH(int, handle);
    QFETCH(QPoint, to);
    frmPos* designer = openDesigner(0);
    QWidget* zone = designer->zoneWidget(ZoneLayout::Video);
    const QRect pixels = zone->geometry();
    mouse(designer, QEvent::MouseButtonPress, pixels.center());
    mouse(designer, QEvent::MouseButtonRelease, pixels.center());
    const QSize model = designer->model()->size();
    QPoint from = pixels.center();
    QPoint target;
    if (handle < 0) {
        // to is scaled by three model sizes, so (1, 1) asks for a place far beyond the bottom
        // right and (-1, -1) far beyond the top left.
        target = from + QPoint(to.x() * 3 * model.width(), to.y() * 3 * model.height());
    } else {
        from = designer->handle(handle)->geometry().center();
        // (0, 0): onto the opposite edge; else far outside the model.
        target = to.isNull() ? pixels.topLeft() : QPoint(model.width() * 3, model.height() * 3);
    }
    drag(designer, from, target);
    const QRect box = designer->zoneBox(ZoneLayout::Video);
    // The model is measured in pixels, and times 15 gives the twips that every box must fit
    // inside.
    const int modelW = model.width() * 15;
    const int modelH = model.height() * 15;
    QVERIFY2(box.x() >= 0 && box.y() >= 0, qPrintable(QStringLiteral("%1,%2").arg(box.x()).arg(box.y())));
    QVERIFY(box.x() + box.width() <= modelW);
    QVERIFY(box.y() + box.height() <= modelH);
    QVERIFY(box.width() >= frmPos::handleSize * 15);
    QVERIFY(box.height() >= frmPos::handleSize * 15);
    // An edge pulled onto its opposite edge stops one handle size away from it. The result is
    // exactly handleSize pixels, expressed in twips.
    if (handle == 3)
        QCOMPARE(box.width(), frmPos::handleSize * 15);
    if (handle == 5)
        QCOMPARE(box.height(), frmPos::handleSize * 15);
    // A move held back at the model's edges keeps the video box's starting size of 4455x1935.
    if (handle < 0)
        QCOMPARE(box.size(), QSize(4455, 1935));
}

// The cursors number the handles clockwise from the top-left corner: diagonal at the corners,
// vertical at the top and bottom, horizontal at the sides. Each handle is 5 by 5 pixels.
void TestDesignScreens::handleCursors() {
    frmPos* designer = openDesigner(0);
    const Qt::CursorShape expected[8] = {Qt::SizeFDiagCursor, Qt::SizeVerCursor,   Qt::SizeBDiagCursor,
                                         Qt::SizeHorCursor,   Qt::SizeFDiagCursor, Qt::SizeVerCursor,
                                         Qt::SizeBDiagCursor, Qt::SizeHorCursor};
    for (int h = 0; h < 8; ++h) {
        QCOMPARE(designer->handle(h)->cursor().shape(), expected[h]);
        QCOMPARE(designer->handle(h)->size(), QSize(5, 5));
    }
}

void TestDesignScreens::saveTwiceKeepsOneRowAndRestoresPlace() {
    const qint64 theme = storeTheme(QStringLiteral("Hall"));
    frmPos* designer = openDesigner(theme);
    // move places the designer window itself. Its left and top, times 15, are what the me columns
    // store.
    designer->move(40, 30);
    const QPoint at = centreOf(designer->zoneWidget(ZoneLayout::Title));
    // Dragging the title down 10 pixels moves it 150 twips, from 120 to 270.
    drag(designer, at, at + QPoint(0, 10));
    auto* status = designer->findChild<QStatusBar*>("sbStatus");
    QVERIFY(status && status->currentMessage().isEmpty());
    designer->saveLayout(); // design off, saved
    // The save says so on the designer's status line, with the time it was stored.
    QCOMPARE(status->currentMessage(), frmPos::savedMessage().arg(QStringLiteral("09:00:00")));
    QVERIFY(prompt().shown.isEmpty());
    QVERIFY(!designer->designMode());
    designer->saveLayout(); // design on, saved again
    QVERIFY(designer->designMode());
    // The second save updates the theme's row instead of adding one.
    QCOMPARE(countRows(QStringLiteral("tblpos")), 1);
    auto row =
        db().first(QStringLiteral("select ttltop, meleft, metop, mewidth from tblpos where themeauto=?"), {theme});
    // ttltop holds the dragged title. meleft, metop and mewidth hold the window's position and
    // frame width, each times 15: 40*15 = 600 and 30*15 = 450.
    QCOMPARE((*row)->number(0), qint64(120 + 150));
    QCOMPARE((*row)->number(1), qint64(40 * 15));
    QCOMPARE((*row)->number(2), qint64(30 * 15));
    QCOMPARE((*row)->number(3), qint64(designer->frameGeometry().width() * 15));
    designer->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Reopening restores the stored window position and title place. The size is still half the
    // screen each way, whatever width was stored.
    frmPos* again = openDesigner(theme, false);
    QCOMPARE(again->pos(), QPoint(40, 30));
    QCOMPARE(again->zoneBox(ZoneLayout::Title).top(), 120 + 150);
    const QSize screen = again->screen()->geometry().size();
    QCOMPARE(again->size(), QSize(screen.width() / 2, screen.height() / 2));
}

// The Save menu action with design off saves and turns design on. The new row holds the starting
// title left of 240 and board height of 2655.
void TestDesignScreens::saveWhileDesignOffTurnsItOn() {
    const qint64 theme = storeTheme(QStringLiteral("Hall"));
    frmPos* designer = openDesigner(theme, false);
    QAction* save = designer->findChild<QAction*>(QStringLiteral("mnuSave"));
    QVERIFY(save);
    save->trigger();
    QVERIFY(designer->designMode());
    QCOMPARE(countRows(QStringLiteral("tblpos")), 1);
    auto row = db().first(QStringLiteral("select themeauto, ttlleft, tblheight from tblpos"));
    QCOMPARE((*row)->number(0), theme);
    QCOMPARE((*row)->number(1), qint64(240));
    QCOMPARE((*row)->number(2), qint64(2655));

    // Without a theme nothing is stored.
    frmPos* loose = openDesigner(0, false);
    // The designer with key 0 stores nothing, so tblpos keeps the one row written above.
    loose->saveLayout();
    QCOMPARE(countRows(QStringLiteral("tblpos")), 1);
}

// Exit closes the designer, which is gone once DeferredDelete events are sent. The dragged layout
// is never written.
void TestDesignScreens::exitLeavesTheStoredLayout() {
    const qint64 theme = storeTheme(QStringLiteral("Hall"));
    frmPos* designer = openDesigner(theme);
    QPointer<frmPos> alive = designer;
    const QPoint at = centreOf(designer->zoneWidget(ZoneLayout::Title));
    drag(designer, at, at + QPoint(0, 10));
    designer->findChild<QAction*>(QStringLiteral("mnuExit"))->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!alive);
    QCOMPARE(countRows(QStringLiteral("tblpos")), 0);
}

void TestDesignScreens::orientationFromDisplayType() {
    const qint64 vertical = storeTheme(QStringLiteral("Tall"), QStringLiteral("Vertical"));
    const qint64 horizontal = storeTheme(QStringLiteral("Wide"), QStringLiteral("Horrizontal"));
    frmThemeList* list = openList();
    const QSize screen = list->screen()->geometry().size();
    // A Vertical theme opens the designer tall, half the screen's height wide and half its width
    // high; a Horrizontal one opens it wide. findKey turns the key's text into its grid row.
    for (const auto& [key, size] : {QPair<qint64, QSize>{vertical, QSize(screen.height() / 2, screen.width() / 2)},
                                    QPair<qint64, QSize>{horizontal, QSize(screen.width() / 2, screen.height() / 2)}}) {
        selectRow(list, list->grid()->grid().findKey(QString::number(key)));
        press(list, "cmdEdit");
        frmTheme* editor = findScreen<frmTheme>();
        press(editor, "cmdPosition");
        auto* designer = editor->findChild<frmPos*>();
        QVERIFY(designer);
        QCOMPARE(designer->size(), size);
        // The designer and the editor are both closed and deleted, so the next pass opens new
        // ones.
        designer->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        editor->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The screen is built for theme 4, the key its counter list is saved under in the settings.
// Counters are listed by name, so the keys run a, b, c even though b was added first.
void TestDesignScreens::counterSelection() {
    const qint64 dept = addDept(db(), QStringLiteral("Clinic"));
    const qint64 service = addService(db(), dept, QStringLiteral("Consultation"), QStringLiteral("A"));
    const qint64 b = addCounter(db(), service, QStringLiteral("Beta"));
    const qint64 a = addCounter(db(), service, QStringLiteral("Alpha"));
    const qint64 c = addCounter(db(), service, QStringLiteral("Gamma"));
    auto* screen = new frmSelCounter(station(), 4);
    screen->setAttribute(Qt::WA_DeleteOnClose);
    screen->show();
    QVERIFY(QTest::qWaitForWindowExposed(screen));
    QCOMPARE(screen->windowTitle(), QStringLiteral(" Select Counter to Display"));
    GridView* g = screen->grid();
    QCOMPARE(g->headerText(1), QStringLiteral("SN"));
    QCOMPARE(g->headerText(4), QStringLiteral("Counter Name"));
    QCOMPARE(g->headerText(5), QStringLiteral("Active"));
    const Grid& grid = g->grid();
    // Column 0 is one unit wide, and the widths of the six visible columns are fixed.
    QCOMPARE((QList<int>{grid.columnWidth(0), grid.columnWidth(1), grid.columnWidth(2), grid.columnWidth(3),
                         grid.columnWidth(4), grid.columnWidth(5), grid.columnWidth(6)}),
             (QList<int>{1, 600, 2000, 2000, 2000, 1000, 2000}));
    QCOMPARE((QList<qint64>{g->grid().key(1), g->grid().key(2), g->grid().key(3)}), (QList<qint64>{a, b, c}));

    // A press flips a row; a press on the header flips nothing.
    QTest::mousePress(g->viewport(), Qt::LeftButton, {}, g->cellRect(2, 4).center());
    QTest::mouseRelease(g->viewport(), Qt::LeftButton, {}, g->cellRect(2, 4).center());
    QVERIFY(CounterSelection::isMarked(g->grid(), 2));
    QCOMPARE(*g->grid().cell(2, 1).background, QColor(0, 255, 0));
    // The mark is seen on the row just pressed: no row highlight covers it.
    {
        // 8 pixels left of the mark cell's centre is still inside that cell, and it must show the
        // green mark, not a selection colour.
        const QImage shown = g->viewport()->grab().toImage();
        const QPoint mark = g->cellRect(2, 1).center();
        QCOMPARE(shown.pixelColor(mark.x() - 8, mark.y()), QColor(0, 255, 0));
    }
    // A click 5 pixels into the Counter Name header marks nothing, so only b is stored.
    QTest::mouseClick(g->horizontalHeader()->viewport(), Qt::LeftButton, {},
                      QPoint(g->horizontalHeader()->sectionViewportPosition(4) + 5, 5));
    QCOMPARE(CounterSelection::storedText(g->grid()), QString::number(b));
    // The space bar flips the current row.
    g->setFocus();
    QTest::keyClick(g, Qt::Key_Space);
    QVERIFY(!CounterSelection::isMarked(g->grid(), 2));
    QTest::keyClick(g, Qt::Key_Space);
    QVERIFY(CounterSelection::isMarked(g->grid(), 2));

    // All marks every row in grid order, and None clears them, setting column 1 back to white.
    press(screen, "cmdAll");
    QCOMPARE(CounterSelection::storedText(g->grid()), QStringLiteral("%1,%2,%3").arg(a).arg(b).arg(c));
    press(screen, "cmdNone");
    QCOMPARE(CounterSelection::storedText(g->grid()), QString());
    QCOMPARE(*g->grid().cell(1, 1).background, QColor(255, 255, 255));

    // Saving with nothing marked stores the empty text: every counter.
    station().settings().saveCounterList(4, QStringLiteral("%1").arg(a));
    // The QPointer goes null if the screen is deleted after saving, and the wait accepts either a
    // deleted screen or a hidden one.
    QPointer<frmSelCounter> alive = screen;
    press(screen, "cmdNone");
    press(screen, "cmdSave");
    QCOMPARE(station().settings().counterList(4), QString());
    QTRY_VERIFY(!alive || !alive->isVisible());
}

// The screen opens for theme 9 with c already stored, so Gamma starts marked.
void TestDesignScreens::counterSelectionKeysAndReactivation() {
    const qint64 dept = addDept(db(), QStringLiteral("Clinic"));
    const qint64 service = addService(db(), dept, QStringLiteral("Consultation"), QStringLiteral("A"));
    const qint64 b = addCounter(db(), service, QStringLiteral("Beta"));
    const qint64 a = addCounter(db(), service, QStringLiteral("Alpha"));
    const qint64 c = addCounter(db(), service, QStringLiteral("Gamma"));
    station().settings().saveCounterList(9, QStringLiteral("%1").arg(c));
    auto* screen = new frmSelCounter(station(), 9);
    screen->setAttribute(Qt::WA_DeleteOnClose);
    screen->show();
    QVERIFY(QTest::qWaitForWindowExposed(screen));
    GridView* g = screen->grid();
    QCOMPARE(CounterSelection::storedText(g->grid()), QString::number(c));

    // Another station's save meanwhile; coming back marks the stored keys without clearing the new mark.
    screen->flipRow(1);
    station().settings().saveCounterList(9, QStringLiteral("%1").arg(b));
    // Activation applies the newly stored b as well. a and c stay marked, because applying stored
    // keys never clears a mark.
    activate(screen);
    QCOMPARE(CounterSelection::storedText(g->grid()), QStringLiteral("%1,%2,%3").arg(a).arg(b).arg(c));

    // flipRow(3) unmarks Gamma, so the save stores a and b in grid order.
    screen->flipRow(3);
    press(screen, "cmdSave");
    QCOMPARE(station().settings().counterList(9), QStringLiteral("%1,%2").arg(a).arg(b));
}

void TestDesignScreens::clockPicker() {
    // No folder: an empty list.
    frmTheme* editor = editorAfterAdd(openList());
    // The picker opens as a child of the editor with an empty list, because the station's home has
    // no files/clock folder yet.
    press(editor, "cmdClock");
    auto* picker = editor->findChild<frmClock*>();
    QVERIFY(picker && picker->isVisible());
    QCOMPARE(picker->windowTitle(), QStringLiteral("Select Clock"));
    QCOMPARE(child<QListWidget>(picker, "File1")->count(), 0);
    picker->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // An svg face and a jpg picture are copied from the share folder into the home's files/clock
    // folder.
    const QString folder = QDir(m_station->home()).filePath(QStringLiteral("files/clock"));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(QFile::copy(qEnvironmentVariable("PARLOWEN_SHARE") + QStringLiteral("/files/clock/hall.svg"),
                        folder + QStringLiteral("/hall.svg")));
    QVERIFY(QFile::copy(qEnvironmentVariable("PARLOWEN_SHARE") + QStringLiteral("/logo.jpg"),
                        folder + QStringLiteral("/a-still.jpg")));
    press(editor, "cmdClock");
    picker = editor->findChild<frmClock*>();
    auto* files = child<QListWidget>(picker, "File1");
    QCOMPARE(files->count(), 2);
    // The list is sorted by name, so a-still.jpg comes before hall.svg.
    QCOMPARE(files->item(0)->text(), QStringLiteral("a-still.jpg"));
    files->setCurrentRow(1);
    // Choosing a row previews its full path. The svg has hands to draw, and the jpg is shown
    // without them.
    QCOMPARE(picker->preview()->file(), folder + QStringLiteral("/hall.svg"));
    QVERIFY(picker->preview()->hasHands());
    files->setCurrentRow(0);
    QVERIFY(!picker->preview()->file().isEmpty());
    QVERIFY(!picker->preview()->hasHands());
    files->setCurrentRow(1);
    // Select puts the file name alone, without its folder, into the read-only clock field.
    press(picker, "cmdSelect");
    QCOMPARE(line(editor, "txtClock"), QStringLiteral("hall.svg"));
    QVERIFY(child<QLineEdit>(editor, "txtClock")->isReadOnly());
}

// Renders the share's svg face at 200x200, with its centre at 100,100, and a fixed time in place
// of the clock.
void TestDesignScreens::clockFaceShowsTheTime() {
    ClockView view;
    view.resize(200, 200);
    QVERIFY(view.setFile(qEnvironmentVariable("PARLOWEN_SHARE") + QStringLiteral("/files/clock/hall.svg")));
    QVERIFY(view.hasHands());
    // At 3 o'clock the hour hand points right and the minute hand up; nothing white lies left or below.
    view.setTimeSource([]() { return QTime(3, 0, 30); });
    const QImage at3 = view.grab().toImage();
    // A pixel counts as white when all three channels are above 200.
    auto white = [](const QImage& image, int x, int y) {
        const QColor c = image.pixelColor(x, y);
        return c.red() > 200 && c.green() > 200 && c.blue() > 200;
    };
    // At 3:00:30 the hour hand is at 90.25 degrees, pointing right, and the minute hand at 3
    // degrees, almost straight up.
    QVERIFY(white(at3, 135, 100));  // hour hand, right of the centre
    QVERIFY(white(at3, 100, 50));   // minute hand, above the centre
    QVERIFY(!white(at3, 65, 100));  // nothing at 9 o'clock
    QVERIFY(!white(at3, 100, 140)); // nothing at 6 o'clock
    // At 9:30 the hour hand is at 285 degrees, 75 short of a full turn. 35 pixels out that gives
    // 100 - 35*sin 75 ≈ 66 across and 100 - 35*cos 75 ≈ 91 down, the point checked. The minute
    // hand at 180 degrees points straight down.
    view.setTimeSource([]() { return QTime(9, 30, 0); });
    const QImage at930 = view.grab().toImage();
    QVERIFY(white(at930, 66, 91));   // hour hand, between 9 and 10
    QVERIFY(white(at930, 100, 150)); // minute hand, down
    QVERIFY(!white(at930, 135, 100));
    // setFile reports false for a path that does not exist.
    QVERIFY(!view.setFile(QStringLiteral("/nonexistent/clock.svg")));
}

PARLOWEN_GUI_TEST_MAIN(TestDesignScreens)
#include "tst_designscreens.moc"
