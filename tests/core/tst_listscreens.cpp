/*
 * Drives the back office's department, service, counter and theme list screens through clicks and
 * window activation. It checks that the right edit screen opens, and that a refill leaves the list
 * alone when nothing changed. Each test gets a fresh TestStation holding one department with one
 * service, and cleanup closes every top-level window before dropping it. openList adds two entries
 * of a kind and opens its list, addElsewhere writes a third straight to the database, and
 * openedKey reads which entry the kind's edit screen shows. Activation is sent as events, so the
 * test chooses the moment the list refills.
 */
#include "common/screentest.h"
#include "common/testsupport.h"

#include "admin/ui/frmcntlst.h"
#include "admin/ui/frmcounter.h"
#include "admin/ui/frmdept.h"
#include "admin/ui/frmdeptlst.h"
#include "admin/ui/frmservice.h"
#include "admin/ui/frmservlst.h"
#include "core/ui/editscreen.h"
#include "core/ui/gridview.h"
#include "core/ui/screens.h"
#include "design/themes.h"
#include "design/ui/frmtheme.h"
#include "design/ui/frmthemelist.h"

#include <QApplication>
#include <QScrollBar>
#include <QtTest>

using namespace parlowen;
using namespace parlowen::test;

namespace {

// sendEvent delivers the event at once, without real focus changes, so the test can place the
// activation between a mouse press and its release.
void activate(QWidget* window) {
    QEvent activation(QEvent::WindowActivate);
    QApplication::sendEvent(window, &activation);
}

void deactivate(QWidget* window) {
    QEvent deactivation(QEvent::WindowDeactivate);
    QApplication::sendEvent(window, &deactivation);
}

} // namespace

// The list screens of the back office: a double-click on a list whose window is not the active one opens
// the entry, although the window refills its list when the first click activates it.
class TestListScreens : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void doubleClickOnInactiveList_data();
    void doubleClickOnInactiveList();
    void refillWithNothingChangedKeepsSelectionAndScroll();

private:
    Station& station() { return m_t->station(); }
    Database& db() { return m_t->db(); }
    qint64 storeTheme(const QString& name);
    // Opens the list screen of the row's kind; the key of its second entry in *key.
    QWidget* openList(const QString& kind, qint64* key);
    // Adds one more entry of the kind, as another station would.
    void addElsewhere(const QString& kind);
    // The key of the entry the kind's edit screen shows; 0 when it is not open.
    qint64 openedKey(const QString& kind);

    std::unique_ptr<TestStation> m_t;
    // Made in init; the services and counters the tests add are hung under these two.
    qint64 m_dept = 0;
    qint64 m_service = 0;
};

void TestListScreens::init() {
    m_t = std::make_unique<TestStation>();
    m_dept = addDept(db(), "General");
    m_service = addService(db(), m_dept, "Consultation", "A");
}

void TestListScreens::cleanup() {
    deleteTopLevelWindows();
    m_t.reset();
}

// Starts from the theme defaults with a name and two column widths. A save that is not written
// stops the whole run; otherwise the new theme's key is returned.
qint64 TestListScreens::storeTheme(const QString& name) {
    ThemeValues v = Themes::defaults();
    v.insert(QStringLiteral("themename"), name);
    v.insert(QStringLiteral("colwidth"), QStringLiteral("2500;2500"));
    const ThemeSave saved = Themes(db()).save(station().settings(), QStringLiteral("5"), 0, v);
    if (!saved.written())
        qFatal("theme not stored: %s", qPrintable(saved.text));
    return saved.key;
}

// Each kind stores two entries and hands back the second's key, so the entry to open is not the
// list's first data row.
QWidget* TestListScreens::openList(const QString& kind, qint64* key) {
    QWidget* list = nullptr;
    if (kind == "departments") {
        addDept(db(), "Laboratory");
        *key = addDept(db(), "Pharmacy");
        list = openScreen<frmDeptLst>(station(), nullptr);
    } else if (kind == "services") {
        addService(db(), m_dept, "Vaccination", "V");
        *key = addService(db(), m_dept, "Dressing", "D");
        list = openScreen<frmServLst>(station(), nullptr);
    } else if (kind == "counters") {
        addCounter(db(), m_service, "Counter 1");
        *key = addCounter(db(), m_service, "Counter 2");
        list = openScreen<frmCntLst>(station(), nullptr);
    } else {
        storeTheme("Lobby");
        *key = storeTheme("Hall");
        list = openScreen<frmThemeList>(station(), nullptr);
    }
    // The tests need a shown grid to click, so a list that never appears stops the run.
    if (!QTest::qWaitForWindowExposed(list))
        qFatal("list not shown");
    return list;
}

void TestListScreens::addElsewhere(const QString& kind) {
    if (kind == "departments")
        addDept(db(), "Radiology");
    else if (kind == "services")
        addService(db(), m_dept, "Blood Test", "B");
    else if (kind == "counters")
        addCounter(db(), m_service, "Counter 3");
    else
        storeTheme("Annex");
}

// Themes answer with reference() instead of key(). A screen that exists but is hidden counts as
// not open.
qint64 TestListScreens::openedKey(const QString& kind) {
    if (kind == "departments") {
        auto* s = findScreen<frmDept>();
        return s && s->isVisible() ? s->key() : 0;
    }
    if (kind == "services") {
        auto* s = findScreen<frmService>();
        return s && s->isVisible() ? s->key() : 0;
    }
    if (kind == "counters") {
        auto* s = findScreen<frmCounter>();
        return s && s->isVisible() ? s->key() : 0;
    }
    auto* s = findScreen<frmTheme>();
    return s && s->isVisible() ? s->reference() : 0;
}

void TestListScreens::doubleClickOnInactiveList_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("changedElsewhere");
    // Four kinds times two cases make eight rows.
    for (const char* kind : {"departments", "services", "counters", "themes"}) {
        QTest::addRow("%s, nothing changed", kind) << QString::fromLatin1(kind) << false;
        QTest::addRow("%s, an entry added elsewhere", kind) << QString::fromLatin1(kind) << true;
    }
}

void TestListScreens::doubleClickOnInactiveList() {
    QFETCH(QString, kind);
    QFETCH(bool, changedElsewhere);
    qint64 key = 0;
    QWidget* list = openList(kind, &key);
    auto* grid = child<GridView>(list, "FG");
    const int row = grid->grid().findKey(QString::number(key));
    // Row 0 is the header and -1 means not found, so a row above 0 proves the entry is listed.
    QVERIFY(row > 0);
    const int rowsBefore = grid->rowCount();
    // Another window is the active one; meanwhile the catalogue may change.
    deactivate(list);
    if (changedElsewhere)
        addElsewhere(kind);

    // The first click activates the list's window, which refills the list between the click's press and
    // its release; the second click of the pair arrives as the double-click.
    const QPoint at = grid->cellRect(row, 2).center();
    // Column 2 is a visible data column. The point is taken before the refill and reused for
    // release and double-click, so the entry pressed is the one expected to open.
    QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, at);
    activate(list);
    // The row count grows by one only when an entry was added, showing the refill already ran
    // before the release.
    QCOMPARE(grid->rowCount(), rowsBefore + (changedElsewhere ? 1 : 0));
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
    // The kind's edit screen must be visible and show the key found before the refill.
    QCOMPARE(openedKey(kind), key);
}

void TestListScreens::refillWithNothingChangedKeepsSelectionAndScroll() {
    // Forty more departments, named Department 00 to Department 39, make the list long enough to
    // scroll.
    for (int i = 0; i < 40; ++i)
        addDept(db(), QStringLiteral("Department %1").arg(i, 2, 10, QLatin1Char('0')));
    auto* list = openScreen<frmDeptLst>(station(), nullptr);
    QVERIFY(QTest::qWaitForWindowExposed(list));
    auto* grid = child<GridView>(list, "FG");
    // Grid row 30 is model row 29, so this scrolls to the selected row, and the scroll bar must
    // move off 0.
    grid->selectGridRow(30);
    grid->scrollTo(grid->model()->index(29, 2));
    const QString selected = grid->currentKeyText();
    const int scrolled = grid->verticalScrollBar()->value();
    QVERIFY(scrolled > 0);
    // Two activations with nothing changed must cause no model reset, so the selection and scroll
    // position stay as they were.
    QSignalSpy resets(grid->model(), &QAbstractItemModel::modelReset);
    activate(list);
    activate(list);
    QCOMPARE(resets.count(), 0);
    QCOMPARE(grid->currentKeyText(), selected);
    QCOMPARE(grid->verticalScrollBar()->value(), scrolled);
}

PARLOWEN_GUI_TEST_MAIN(TestListScreens)
#include "tst_listscreens.moc"
