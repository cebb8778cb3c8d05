/*
 * Drives the scroll-news list and editor and the video list and editor through simulated clicks,
 * typed keys and menu actions, then checks the grid, the preview label, the stored rows, the
 * settings and the prompts shown. Each test gets a new TestStation from init, and the station, db
 * and prompt accessors reach into it; cleanup deletes the top-level windows before dropping it.
 * Answers and inputs for dialogs are queued on the prompt before the action that asks for them,
 * and texts() returns what was asked. The helpers read a grid column below its fixed rows, click
 * buttons and rows by object name, and open a screen and wait until it is exposed.
 */
#include "common/screentest.h"
#include "common/testsupport.h"

#include "core/grid.h"
#include "core/ui/gridview.h"
#include "core/ui/screens.h"
#include "media/ui/frmscroll.h"
#include "media/ui/frmscrolleditor.h"
#include "media/ui/frmvideo.h"
#include "media/ui/frmvideolst.h"
#include "media/videolist.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextEdit>
#include <QtTest>

using namespace parlowen;
using namespace parlowen::test;

namespace {

// Reads column c of every row from the first non-fixed row down, so the header row is left out. An
// empty list means the grid shows no data rows.
QStringList column(QWidget* list, int c) {
    const Grid& g = child<GridView>(list, "FG")->grid();
    QStringList values;
    for (int r = g.fixedRows(); r < g.rowCount(); ++r)
        values << g.text(r, c);
    return values;
}

// Clicks the named push button with the left mouse button, so the screen reacts as it would to a
// user.
void click(QWidget* screen, const char* button) {
    QTest::mouseClick(child<QPushButton>(screen, button), Qt::LeftButton);
}

// Clicks the centre of column 2, the message or description column, through the viewport so the
// grid's own mouse handling selects the row. Rows count from the header, so 1 is the first data
// row.
void clickRow(QWidget* list, int row) {
    GridView* g = child<GridView>(list, "FG");
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->cellRect(row, 2).center());
}

// Opens the screen with no parent and waits until the window is exposed, which the clicks and
// pixel grabs need. A screen that never appears stops the whole run with qFatal instead of failing
// one test.
template <typename Screen> Screen* open(Station& station) {
    Screen* s = openScreen<Screen>(station, nullptr);
    if (!QTest::qWaitForWindowExposed(s))
        qFatal("Screen not shown");
    return s;
}

} // namespace

// The news and play list screens of the display's catalogue.
class TestMediaScreens : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void scrollListFilters();
    void findMatchesLiterally_data();
    void findMatchesLiterally();
    void previewAndDelete();
    void previewFollowsSelection();
    void previewShowsMarkupAsText();
    void documentNeverLoadsOutsideResources();

    void unicodeOnlyMessage();
    void markupCharactersRemoved();
    void emptyEditorWritesNothing();
    void editModeLoadsAndKeepsSpeed();
    void newAsksBeforeClearing();
    void exitAsksBeforeDroppingText_data();
    void exitAsksBeforeDroppingText();
    void commandLineDocumentLoadedAndNamed();
    void messageDeletedElsewhereIsReported();
    void editMenuFindReplaceAndCase();

    void videoListAndEditor();
    void staleVideoEditWritesNothing();
    void videoFilterAndDelete();

private:
    Station& station() { return m_t->station(); }
    Database& db() { return m_t->db(); }
    RecordingPrompt& prompt() { return m_t->prompt(); }
    // Stores a news row and returns its new key; by default it scrolls Left in Arial.
    qint64 addNews(const QString& message, int active, const QString& direction = "Left",
                   const QString& font = "Arial");
    // Clicks a list button and returns the editor it opened, stopping the run if none is visible.
    frmScrollEditor* editorFromList(frmScroll* list, const char* button);

    // Replaced in init and reset in cleanup, so each test starts with a new TestStation.
    std::unique_ptr<TestStation> m_t;
};

void TestMediaScreens::init() {
    m_t = std::make_unique<TestStation>();
}

void TestMediaScreens::cleanup() {
    // The windows go first, while the station they were opened on still exists.
    deleteTopLevelWindows();
    m_t.reset();
}

qint64 TestMediaScreens::addNews(const QString& message, int active, const QString& direction, const QString& font) {
    // The same text goes into message, msgrtf and msgrtf2, so the list, the preview and the editor
    // all see the same words. Size 20, colour 0 and no bold or italic are the same for every row
    // added here.
    auto key = db().insert("tblScroll", "scrollAuto",
                           {{"message", message},
                            {"msgrtf", message},
                            {"msgrtf2", message},
                            {"active", active},
                            {"font", font},
                            {"size", 20},
                            {"color", 0},
                            {"bold", 0},
                            {"italic", 0},
                            {"direction", direction}});
    // A failed insert ends the run with the database's error text, since each test relies on its
    // rows being there.
    if (!key)
        qFatal("%s", qPrintable(key.error()));
    return *key;
}

frmScrollEditor* TestMediaScreens::editorFromList(frmScroll* list, const char* button) {
    click(list, button);
    frmScrollEditor* editor = findScreen<frmScrollEditor>();
    // A screen that was created but is not shown counts as a failure too.
    if (!editor || !editor->isVisible())
        qFatal("The editor did not open");
    return editor;
}

void TestMediaScreens::scrollListFilters() {
    // Two active messages with an inactive one added between them.
    addNews("Clinic opens at eight", 1, "Left");
    addNews("Old notice", 0, "Right");
    addNews("Flu shots today", 1, "Right");
    frmScroll* list = open<frmScroll>(station());
    QCOMPARE(list->windowTitle(), QString("Scroll News"));
    const Grid& g = child<GridView>(list, "FG")->grid();
    QCOMPARE(g.rowHeight(0), 350);
    QStringList headers;
    QList<int> widths;
    for (int c = 0; c < 5; ++c) {
        headers << g.text(0, c);
        widths << g.columnWidth(c);
    }
    QCOMPARE(headers, (QStringList{"", "SN", "Message", "Active", "Direction"}));
    QCOMPARE(widths, (QList<int>{1, 500, 4500, 700, 2700}));
    // Opening lists the active messages; "Show All" every message, in key order.
    QCOMPARE(column(list, 2), (QStringList{"Clinic opens at eight", "Flu shots today"}));
    // SN numbers the listed rows from 1, so the two active messages show 1 and 2 even though the
    // inactive one was added between them.
    QCOMPARE(column(list, 1), (QStringList{"1", "2"}));
    // Ticking the box refills the grid at once; no Find is needed.
    QTest::mouseClick(child<QCheckBox>(list, "chkAll"), Qt::LeftButton);
    QCOMPARE(column(list, 2), (QStringList{"Clinic opens at eight", "Old notice", "Flu shots today"}));
    QCOMPARE(column(list, 3), (QStringList{"Yes", "No", "Yes"}));
    QCOMPARE(column(list, 4), (QStringList{"Left", "Right", "Right"}));
    // An empty Find text leaves the grid as it is.
    click(list, "cmdFind");
    QCOMPARE(column(list, 2).size(), 3);
    // The empty search raises no prompt either.
    QVERIFY(prompt().shown.isEmpty());
}

// Each row gives the typed text, whether Show All is ticked, and the messages Find must list, in
// key order. Percent, underscore, apostrophe and exclamation mark must match only themselves: "%"
// finds only the pharmacy message and not "A 50 per cent discount", and "%%" finds nothing.
void TestMediaScreens::findMatchesLiterally_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("showAll");
    QTest::addColumn<QStringList>("found");
    QTest::newRow("percent sign") << "%" << true << QStringList{"50% off at the pharmacy"};
    QTest::newRow("underscore") << "_" << true << QStringList{"Room_2 is closed"};
    QTest::newRow("apostrophe") << "it's" << true << QStringList{"Remember it's flu season"};
    QTest::newRow("case ignored") << "ROOM" << true << QStringList{"Room_2 is closed", "Roomy waiting hall"};
    QTest::newRow("escape character") << "!" << true << QStringList{"Welcome!"};
    QTest::newRow("nothing matches") << "%%" << true << QStringList{};
    // Room_2 is the inactive message, so without Show All the lowercase "room" finds only the
    // hall.
    QTest::newRow("active only without Show All") << "room" << false << QStringList{"Roomy waiting hall"};
}

void TestMediaScreens::findMatchesLiterally() {
    QFETCH(QString, text);
    QFETCH(bool, showAll);
    QFETCH(QStringList, found);
    addNews("50% off at the pharmacy", 1);
    // The only inactive message.
    addNews("Room_2 is closed", 0);
    addNews("Remember it's flu season", 1);
    addNews("Roomy waiting hall", 1);
    addNews("Welcome!", 1);
    addNews("A 50 per cent discount", 1);
    frmScroll* list = open<frmScroll>(station());
    if (showAll)
        QTest::mouseClick(child<QCheckBox>(list, "chkAll"), Qt::LeftButton);
    // keyClicks types into the field as a user would, so Find reads what the line edit holds.
    QTest::keyClicks(child<QLineEdit>(list, "txtFind"), text);
    click(list, "cmdFind");
    QCOMPARE(column(list, 2), found);
    // No error prompt may appear; on failure the prompt texts, joined by bars, become the message.
    QVERIFY2(prompt().shown.isEmpty(), qPrintable(prompt().texts().join('|')));
}

void TestMediaScreens::previewAndDelete() {
    // Each row has its own font, so the preview's font shows which row it took its style from.
    addNews("First", 1, "Left", "Liberation Serif");
    const qint64 second = addNews("Second", 1, "Right", "Liberation Mono");
    frmScroll* list = open<frmScroll>(station());
    auto* preview = child<QLabel>(list, "lblPreview");
    clickRow(list, 2);
    QCOMPARE(preview->text(), QString("Second"));
    QCOMPARE(preview->font().family(), QString("Liberation Mono"));
    // A message deleted at another station leaves the preview as it was.
    QVERIFY(db().exec("delete from tblScroll where message = 'First'"));
    clickRow(list, 1);
    QCOMPARE(preview->text(), QString("Second"));

    clickRow(list, 2);
    // A false answer cancels the delete, so the row is still counted once afterwards.
    prompt().answers.enqueue(false);
    click(list, "cmdDelete");
    QCOMPARE(prompt().texts(), QStringList{"Do you want to delete the selected"});
    // count(*) returns one row with a single number, read from column 0.
    QCOMPARE(db().first("select count(*) from tblScroll where scrollAuto = ?", {second})->value().number(0), qint64(1));
    // This second Delete has no queued answer, and the row is expected to be gone after it.
    click(list, "cmdDelete");
    QCOMPARE(db().first("select count(*) from tblScroll where scrollAuto = ?", {second})->value().number(0), qint64(0));
    // The refill shows what is left: nothing, as the other message went at the other station.
    QCOMPARE(column(list, 2), QStringList{});
}

void TestMediaScreens::previewFollowsSelection() {
    addNews("Clinic opens at eight", 1);
    addNews("Flu shots today", 1);
    addNews("Pharmacy closes early", 1);
    frmScroll* list = open<frmScroll>(station());
    auto* preview = child<QLabel>(list, "lblPreview");
    auto* grid = child<GridView>(list, "FG");
    clickRow(list, 1);
    QCOMPARE(preview->text(), QString("Clinic opens at eight"));
    // The keyboard moves the selection and the preview with it.
    grid->setFocus();
    // Down moves the current row from 1 to 2, and the preview follows without a click.
    QTest::keyClick(grid, Qt::Key_Down);
    QCOMPARE(grid->currentRow(), 2);
    QCOMPARE(preview->text(), QString("Flu shots today"));

    // A Find that keeps the selected message keeps its preview; one that drops it clears the preview.
    child<QLineEdit>(list, "txtFind")->setText("o");
    click(list, "cmdFind");
    QCOMPARE(column(list, 2).size(), 3);
    QCOMPARE(preview->text(), QString("Flu shots today"));
    child<QLineEdit>(list, "txtFind")->setText("Pharmacy");
    click(list, "cmdFind");
    QCOMPARE(column(list, 2), QStringList{"Pharmacy closes early"});
    // The selected row is gone from the grid, so the preview is empty until another row is
    // clicked.
    QCOMPARE(preview->text(), QString());
    clickRow(list, 1);
    QCOMPARE(preview->text(), QString("Pharmacy closes early"));
    // A Find with no rows leaves no preview of a message that is not listed.
    child<QLineEdit>(list, "txtFind")->setText("no such words");
    click(list, "cmdFind");
    QCOMPARE(column(list, 2), QStringList{});
    QCOMPARE(preview->text(), QString());
}

// The message mixes a heading, an image pointing to a solid red PNG in a temporary folder, and a
// link. A label that rendered rich text would show red pixels and a clickable link.
void TestMediaScreens::previewShowsMarkupAsText() {
    QTemporaryDir dir;
    const QString picture = QDir(dir.path()).filePath("big.png");
    QImage red(400, 300, QImage::Format_RGB32);
    red.fill(Qt::red);
    QVERIFY(red.save(picture));
    const QString message =
        QString("<h1>Heading</h1><img src=\"file://%1\"><a href=\"http://example.org\">link</a>").arg(picture);
    addNews(message, 1);
    frmScroll* list = open<frmScroll>(station());
    auto* preview = child<QLabel>(list, "lblPreview");
    clickRow(list, 1);
    QCOMPARE(preview->text(), message);
    QCOMPARE(preview->textFormat(), Qt::PlainText);
    // Drawn as the characters typed: no heading, no picture (nothing red), no link to follow.
    const QImage shown = preview->grab().toImage();
    bool anyRed = false;
    for (int y = 0; y < shown.height() && !anyRed; ++y) {
        for (int x = 0; x < shown.width() && !anyRed; ++x)
            anyRed = shown.pixelColor(x, y) == QColor(Qt::red);
    }
    QVERIFY(!anyRed);
    QVERIFY(!preview->openExternalLinks());
    QVERIFY(!(preview->textInteractionFlags() & Qt::LinksAccessibleByMouse));
}

void TestMediaScreens::documentNeverLoadsOutsideResources() {
    QTemporaryDir dir;
    const QString picture = QDir(dir.path()).filePath("secret.png");
    QImage red(40, 30, QImage::Format_RGB32);
    red.fill(Qt::red);
    QVERIFY(red.save(picture));
    const QUrl url = QUrl::fromLocalFile(picture);
    // The rich text names the red image through a file URL, while the plain message is only
    // "Notice".
    const qint64 key = *db().insert("tblScroll", "scrollAuto",
                                    {{"message", "Notice"},
                                     {"msgrtf", QString("<p>Notice <img src=\"%1\"></p>").arg(url.toString())},
                                     {"msgrtf2", ""},
                                     {"active", 1},
                                     {"font", "Arial"},
                                     {"size", 20},
                                     {"color", 0},
                                     {"bold", 0},
                                     {"italic", 0},
                                     {"direction", "Left"}});
    frmScrollEditor* editor = open<frmScrollEditor>(station());
    editor->edit(key);
    auto* text = child<QTextEdit>(editor, "rtfText");
    // Only the first six characters of the trimmed text are compared, so whatever stands for the
    // image after the word does not matter.
    QCOMPARE(text->toPlainText().trimmed().left(6), QString("Notice"));
    // The stored document names a file of this computer: it is not read.
    const QVariant loaded = text->document()->resource(QTextDocument::ImageResource, url);
    // Either no resource or a null image passes; any loaded picture fails.
    QVERIFY(!loaded.isValid() || loaded.value<QImage>().isNull());
}

void TestMediaScreens::unicodeOnlyMessage() {
    frmScroll* list = open<frmScroll>(station());
    // Add opens a blank editor with the defaults Arial, 20, Left and speed 30.
    frmScrollEditor* editor = editorFromList(list, "cmdAdd");
    QCOMPARE(editor->windowTitle(), QString(" Scroll Editor."));
    QCOMPARE(child<QComboBox>(editor, "cmbFont")->currentText(), QString("Arial"));
    QCOMPARE(child<QComboBox>(editor, "cmbSize")->currentText(), QString("20"));
    QCOMPARE(child<QComboBox>(editor, "cmbDirection")->currentText(), QString("Left"));
    QCOMPARE(child<QComboBox>(editor, "cmbSpeed")->currentText(), QString("30"));
    // The chooser is replaced so no dialog opens. Triggering the colour action applies (200, 10,
    // 20) to the message.
    editor->setColorChooser([](const QColor&) { return QColor(200, 10, 20); });
    editor->findChild<QAction*>("mnuForeColour")->trigger();
    child<QComboBox>(editor, "cmbDirection")->setCurrentText("Right");
    child<QComboBox>(editor, "cmbSpeed")->setCurrentText("70");
    // Typed text of a right-to-left script, which key simulation cannot produce.
    child<QLineEdit>(editor, "txtUnicode")->insert(QString::fromUtf8("مرحبا بكم"));
    // The rich text box stays empty, so the stored message comes from the Unicode field alone.
    editor->findChild<QAction*>("mnuSave")->trigger();

    auto row = db().first("select message, color, direction, active, font, size from tblScroll");
    QVERIFY(row && row->has_value());
    QCOMPARE((*row)->text(0), QString::fromUtf8("مرحبا بكم"));
    // Red is stored in the low byte, green in the next and blue in the third: 200 + (10 << 8) +
    // (20 << 16) = 200 + 2560 + 1310720 = 1313480.
    QCOMPARE((*row)->number(1), qint64(200 | (10 << 8) | (20 << 16)));
    QCOMPARE((*row)->text(2), QString("Right"));
    QCOMPARE((*row)->number(3), qint64(1));
    QCOMPARE((*row)->text(4), QString("Arial"));
    QCOMPARE((*row)->number(5), qint64(20));
    // A new message stores the editor's speed; the list shows the message at once.
    QCOMPARE(station().settings().get(keys::EditorScrollSpeed), QString("70"));
    // The editor closes through the event loop, so QTRY waits for it before the list is read.
    QTRY_VERIFY(!findScreen<frmScrollEditor>());
    QCOMPARE(column(list, 2), QStringList{QString::fromUtf8("مرحبا بكم")});
}

void TestMediaScreens::markupCharactersRemoved() {
    frmScrollEditor* editor = open<frmScrollEditor>(station());
    // edit(0) starts a new message, so the save below inserts a row.
    editor->edit(0);
    auto* text = child<QTextEdit>(editor, "rtfText");
    text->setFocus();
    // Typed "a/b <c>" is stored as "ab c": the slash and angle brackets are dropped from the plain
    // message, and the rich copies hold the same words.
    QTest::keyClicks(text, "a/b <c>");
    editor->save();
    auto row = db().first("select message, msgrtf, msgrtf2, color from tblScroll");
    QVERIFY(row && row->has_value());
    QCOMPARE((*row)->text(0), QString("ab c"));
    QVERIFY((*row)->text(1).contains("ab c"));
    QCOMPARE((*row)->text(2), (*row)->text(1));
    // Text typed without choosing a colour keeps colour 0.
    QCOMPARE((*row)->number(3), qint64(0));
    // Closing after the save opens the list, which shows the message.
    QTRY_VERIFY(findScreen<frmScroll>());
    QCOMPARE(column(findScreen<frmScroll>(), 2), QStringList{"ab c"});
}

void TestMediaScreens::emptyEditorWritesNothing() {
    frmScrollEditor* editor = open<frmScrollEditor>(station());
    editor->edit(0);
    // The text holds only characters that are removed, so nothing is left to store. The save keeps
    // the editor open, writes no row and asks nothing.
    child<QTextEdit>(editor, "rtfText")->setPlainText("/<>");
    editor->save();
    QVERIFY(editor->isVisible());
    QCOMPARE(db().first("select count(*) from tblScroll")->value().number(0), qint64(0));
    QVERIFY(prompt().shown.isEmpty());
}

void TestMediaScreens::editModeLoadsAndKeepsSpeed() {
    // The row is inactive, so Show All is needed to list it; the colour and bold markup are stored
    // but not checked here.
    const qint64 key = *db().insert("tblScroll", "scrollAuto",
                                    {{"message", "Lab closes at noon"},
                                     {"msgrtf", "<p>Lab closes at <b>noon</b></p>"},
                                     {"msgrtf2", ""},
                                     {"active", 0},
                                     {"font", "Liberation Serif"},
                                     {"size", 30},
                                     {"color", 0x0000ff},
                                     {"bold", 0},
                                     {"italic", 0},
                                     {"direction", "Right"}});
    addNews("Another", 1);
    frmScroll* list = open<frmScroll>(station());
    QTest::mouseClick(child<QCheckBox>(list, "chkAll"), Qt::LeftButton);
    // Show All lists in key order, and this message was inserted first, so it is row 1.
    clickRow(list, 1);
    frmScrollEditor* editor = editorFromList(list, "cmdEdit");
    QCOMPARE(editor->key(), key);
    QCOMPARE(child<QTextEdit>(editor, "rtfText")->toPlainText(), QString("Lab closes at noon"));
    QCOMPARE(child<QComboBox>(editor, "cmbFont")->currentText(), QString("Liberation Serif"));
    QCOMPARE(child<QComboBox>(editor, "cmbSize")->currentText(), QString("30"));
    // The Unicode field is filled with the plain message too.
    QCOMPARE(child<QLineEdit>(editor, "txtUnicode")->text(), QString("Lab closes at noon"));
    QVERIFY(!child<QCheckBox>(editor, "chkActive")->isChecked());
    QCOMPARE(child<QComboBox>(editor, "cmbDirection")->currentText(), QString("Right"));

    child<QComboBox>(editor, "cmbSpeed")->setCurrentText("90");
    child<QCheckBox>(editor, "chkActive")->setChecked(true);
    editor->save();
    // The message is updated in place; "&Save" in edit mode does not store the speed.
    QCOMPARE(db().first("select count(*) from tblScroll")->value().number(0), qint64(2));
    auto row = db().first("select active, message, direction from tblScroll where scrollAuto = ?", {key});
    QCOMPARE((*row)->number(0), qint64(1));
    QCOMPARE((*row)->text(1), QString("Lab closes at noon"));
    QCOMPARE((*row)->text(2), QString("Right"));
    // The setting still holds the default 30, because saving an existing message does not write
    // the speed.
    QCOMPARE(station().settings().get(keys::EditorScrollSpeed), QString("30"));
    // Choosing a speed stores it at once.
    frmScrollEditor* again = open<frmScrollEditor>(station());
    auto* speed = child<QComboBox>(again, "cmbSpeed");
    speed->setFocus();
    speed->lineEdit()->selectAll();
    // Typing 55 and pressing Return stores the speed at once, without a save.
    QTest::keyClicks(speed, "55");
    QTest::keyClick(speed, Qt::Key_Return);
    QCOMPARE(station().settings().get(keys::EditorScrollSpeed), QString("55"));
    QCOMPARE(speed->count(), 8); // a typed speed is not added to the list
    // Emitting textActivated directly stands for picking 50 from the drop-down list.
    emit speed->textActivated("50");
    QCOMPARE(station().settings().get(keys::EditorScrollSpeed), QString("50"));
}

void TestMediaScreens::newAsksBeforeClearing() {
    frmScrollEditor* editor = open<frmScrollEditor>(station());
    auto* text = child<QTextEdit>(editor, "rtfText");
    // With nothing typed, New clears without asking.
    editor->newText();
    QVERIFY(prompt().shown.isEmpty()); // nothing typed, nothing asked
    text->setFocus();
    QTest::keyClicks(text, "Draft");
    // A yes keeps "Draft" in the box after the question.
    prompt().answers.enqueue(true);
    editor->findChild<QAction*>("mnuNew")->trigger();
    QCOMPARE(prompt().texts(),
             QStringList{"The text in the untitled file has changed.\r\nDo you want to save the changes ?"});
    QCOMPARE(text->toPlainText(), QString("Draft"));
    // A no clears the box.
    prompt().answers.enqueue(false);
    editor->newText();
    QCOMPARE(text->toPlainText(), QString());
}

void TestMediaScreens::exitAsksBeforeDroppingText_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QStringList>("asked");
    QTest::addColumn<qint64>("stored");
    const QString question = "The text in the untitled file has changed.\r\nDo you want to save the changes ?";
    // Without typing, the editor has no change to lose, so the queued answer is never used and no
    // row is written.
    QTest::newRow("nothing typed closes at once") << QString() << false << QStringList{} << qint64(0);
    QTest::newRow("No throws the text away") << "Draft notice" << false << QStringList{question} << qint64(0);
    QTest::newRow("Yes saves it") << "Draft notice" << true << QStringList{question} << qint64(1);
}

void TestMediaScreens::exitAsksBeforeDroppingText() {
    QFETCH(QString, typed);
    QFETCH(bool, answer);
    QFETCH(QStringList, asked);
    QFETCH(qint64, stored);
    frmScrollEditor* editor = open<frmScrollEditor>(station());
    // edit(0) starts a new message, so a yes inserts exactly one row.
    editor->edit(0);
    auto* text = child<QTextEdit>(editor, "rtfText");
    if (!typed.isEmpty()) {
        text->setFocus();
        QTest::keyClicks(text, typed);
    }
    prompt().answers.enqueue(answer);
    editor->findChild<QAction*>("mnuExit")->trigger();
    QCOMPARE(prompt().texts(), asked);
    // Every case closes the editor; only the number of stored rows differs.
    QVERIFY(!editor->isVisible());
    QCOMPARE(db().first("select count(*) from tblScroll")->value().number(0), stored);
}

void TestMediaScreens::commandLineDocumentLoadedAndNamed() {
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath("notice.txt");
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write("Clinic closed on Friday");
    out.close();
    // The path is set before the editor opens, since the editor loads it when it opens.
    station().values().commandLineDocument = file;
    frmScrollEditor* editor = open<frmScrollEditor>(station());
    QCOMPARE(child<QTextEdit>(editor, "rtfText")->toPlainText(), QString("Clinic closed on Friday"));
    QCOMPARE(editor->windowTitle(), QString(" Scroll Editor. - notice.txt"));
    QCOMPARE(editor->documentName(), QString("notice.txt"));
    // The file name goes to the title and documentName, but not to the lblDocument label.
    QVERIFY(!child<QLabel>(editor, "lblDocument")->text().contains("notice.txt"));
    // Loading is not typing: Exit closes without a question.
    editor->findChild<QAction*>("mnuExit")->trigger();
    QVERIFY(prompt().shown.isEmpty());
    QVERIFY(!editor->isVisible());

    // A document that cannot be read leaves the editor empty and untitled, without a message.
    station().values().commandLineDocument = QDir(dir.path()).filePath("missing.txt");
    frmScrollEditor* empty = open<frmScrollEditor>(station());
    QCOMPARE(child<QTextEdit>(empty, "rtfText")->toPlainText(), QString());
    QCOMPARE(empty->windowTitle(), QString(" Scroll Editor."));
    QVERIFY(prompt().shown.isEmpty());
}

void TestMediaScreens::messageDeletedElsewhereIsReported() {
    const qint64 key = addNews("Going away", 1);
    frmScrollEditor* editor = open<frmScrollEditor>(station());
    // The row is deleted between edit and save, so the save finds nothing to update.
    editor->edit(key);
    QVERIFY(db().exec("delete from tblScroll where scrollAuto = ?", {key}));
    editor->save();
    // The save reports the deletion, keeps the editor open with its text, and does not insert the
    // message again.
    QCOMPARE(prompt().texts(), QStringList{"This message was deleted at another station and could not be saved"});
    QVERIFY(editor->isVisible());
    QCOMPARE(child<QTextEdit>(editor, "rtfText")->toPlainText(), QString("Going away"));
    QCOMPARE(db().first("select count(*) from tblScroll")->value().number(0), qint64(0));
}

void TestMediaScreens::editMenuFindReplaceAndCase() {
    frmScrollEditor* editor = open<frmScrollEditor>(station());
    auto* text = child<QTextEdit>(editor, "rtfText");
    text->setPlainText("one two one");
    // Triggers an editor action by its object name.
    const auto run = [editor](const char* action) { editor->findChild<QAction*>(action)->trigger(); };
    // Replace asks for two inputs in order, the text to find and then its replacement, and
    // replaces every occurrence.
    prompt().inputs.enqueue(QString("one"));
    prompt().inputs.enqueue(QString("1"));
    run("mnuReplace");
    QCOMPARE(text->toPlainText(), QString("1 two 1"));
    // Remove asks for one input and deletes every occurrence, leaving the spaces that surrounded
    // it.
    prompt().inputs.enqueue(QString("two"));
    run("mnuRemove");
    QCOMPARE(text->toPlainText(), QString("1  1"));
    // Find selects the text; a text that is not there is said so.
    text->setPlainText("alpha beta");
    prompt().inputs.enqueue(QString("beta"));
    run("mnuFind");
    QCOMPARE(text->textCursor().selectedText(), QString("beta"));
    // Upper changes only the selection that Find left.
    run("mnuUpper");
    QCOMPARE(text->toPlainText(), QString("alpha BETA"));
    // Clearing the recorded prompts makes last() return the not-found message.
    prompt().clear();
    prompt().inputs.enqueue(QString("gamma"));
    run("mnuFind");
    QCOMPARE(prompt().last(), QString("\"gamma\" was not found"));
    // A cancelled replace changes nothing.
    run("mnuReplace");
    QCOMPARE(text->toPlainText(), QString("alpha BETA"));
}

void TestMediaScreens::videoListAndEditor() {
    // The list starts empty; its header texts and column widths are checked first.
    frmVideoLst* list = open<frmVideoLst>(station());
    QCOMPARE(list->windowTitle(), QString("Video List"));
    const Grid& g = child<GridView>(list, "FG")->grid();
    QCOMPARE(g.text(0, 1), QString("SN"));
    QCOMPARE(g.text(0, 2), QString("Video Description"));
    QCOMPARE(g.text(0, 3), QString("Active"));
    QCOMPARE(g.columnWidth(2), 2000);
    QCOMPARE(g.columnWidth(4), 4000);

    click(list, "cmdAdd");
    frmVideo* editor = findScreen<frmVideo>();
    QVERIFY(editor && editor->isVisible());
    QCOMPARE(editor->windowTitle(), QString("Select Video"));
    QVERIFY(child<QCheckBox>(editor, "chkActive")->isChecked());
    QVERIFY(child<QLineEdit>(editor, "txtPath")->isReadOnly());
    // Saving with no path reports it and keeps the editor open.
    click(editor, "cmdSave");
    QCOMPARE(prompt().texts(), QStringList{"Please select a video"});
    QVERIFY(editor->isVisible());

    // The chooser returns a path first and then an empty string, which stands for a cancelled
    // dialog.
    QStringList answers{"/srv/media/welcome.webm", ""};
    editor->setFileChooser([&answers] { return answers.takeFirst(); });
    click(editor, "cmdBrowse");
    click(editor, "cmdBrowse"); // a cancelled choice keeps the path
    QCOMPARE(child<QLineEdit>(editor, "txtPath")->text(), QString("/srv/media/welcome.webm"));
    // A description with a line break is listed in the grid as stored, newline included.
    child<QPlainTextEdit>(editor, "txtDesc")->setPlainText("Welcome clip\nsecond line");
    click(editor, "cmdSave");
    QTRY_VERIFY(!findScreen<frmVideo>());
    QCOMPARE(column(list, 2), QStringList{"Welcome clip\nsecond line"});
    QCOMPARE(column(list, 3), QStringList{"Yes"});

    // Edit: the entry loads, an inactive picture is saved over it.
    const qint64 key = g.key(1);
    QTest::mouseClick(child<GridView>(list, "FG")->viewport(), Qt::LeftButton, {},
                      child<GridView>(list, "FG")->cellRect(1, 2).center());
    click(list, "cmdEdit");
    editor = findScreen<frmVideo>();
    QVERIFY(editor);
    QCOMPARE(editor->key(), key);
    QCOMPARE(child<QLineEdit>(editor, "txtPath")->text(), QString("/srv/media/welcome.webm"));
    editor->setFileChooser([] { return QString("/srv/media/slide.jpg"); });
    click(editor, "cmdBrowse");
    child<QCheckBox>(editor, "chkActive")->setChecked(false);
    click(editor, "cmdSave");
    // One row remains: saving an edit replaces the path and the active flag instead of adding a
    // row.
    auto rows = db().select("select videoPath, active from tblVideo");
    QCOMPARE(rows->size(), 1);
    QCOMPARE(rows->at(0).text(0), QString("/srv/media/slide.jpg"));
    QCOMPARE(rows->at(0).number(1), qint64(0));
    QCOMPARE(column(list, 3), QStringList{"No"});
}

void TestMediaScreens::staleVideoEditWritesNothing() {
    const qint64 key =
        *db().insert("tblVideo", "vidAuto", {{"videoPath", "/m/a.webm"}, {"videoDesc", "A"}, {"active", 1}});
    frmVideoLst* list = open<frmVideoLst>(station());
    // The editor is opened with the list as its parent; the list's rows are checked after the
    // save.
    frmVideo* editor = openScreen<frmVideo>(station(), list);
    editor->edit(key);
    // Deleting the row under the open editor leaves the save nothing to update. Unlike the news
    // editor, it closes without a prompt and inserts no replacement.
    QVERIFY(db().exec("delete from tblVideo where vidAuto = ?", {key}));
    child<QPlainTextEdit>(editor, "txtDesc")->setPlainText("Changed");
    click(editor, "cmdSave");
    QTRY_VERIFY(!findScreen<frmVideo>());
    QCOMPARE(db().first("select count(*) from tblVideo")->value().number(0), qint64(0));
    QCOMPARE(column(list, 2), QStringList{});
    QVERIFY(prompt().shown.isEmpty());
}

void TestMediaScreens::videoFilterAndDelete() {
    // fileFilter must offer each of these video and picture patterns; a missing one fails with
    // that pattern as the message.
    for (const char* pattern : {"*.mp4", "*.webm", "*.ogv", "*.mkv", "*.png", "*.jpg", "*.avi"})
        QVERIFY2(VideoList::fileFilter().contains(QString::fromLatin1(pattern)), pattern);
    QVERIFY(db().insert("tblVideo", "vidAuto", {{"videoPath", "/m/a.webm"}, {"videoDesc", "A"}, {"active", 1}}));
    QVERIFY(db().insert("tblVideo", "vidAuto", {{"videoPath", "/m/b.png"}, {"videoDesc", "B"}, {"active", 0}}));
    frmVideoLst* list = open<frmVideoLst>(station());
    QCOMPARE(column(list, 2), (QStringList{"A", "B"}));
    QCOMPARE(column(list, 3), (QStringList{"Yes", "No"}));
    // Nothing selected: Delete and Edit do nothing.
    click(list, "cmdDelete");
    click(list, "cmdEdit");
    QVERIFY(prompt().shown.isEmpty());
    QVERIFY(!findScreen<frmVideo>());
    clickRow(list, 1);
    // The prompt asks once, and deleting row 1 leaves only B.
    click(list, "cmdDelete");
    QCOMPARE(prompt().texts(), QStringList{"Do you want to delete the selected"});
    QCOMPARE(column(list, 2), QStringList{"B"});
}

PARLOWEN_GUI_TEST_MAIN(TestMediaScreens)
#include "tst_mediascreens.moc"
