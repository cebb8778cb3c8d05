#include "common/pdftext.h"
#include "common/testsupport.h"
#include "printcheck.h"

#include "core/ui/gridview.h"
#include "ticketing/ticketprinter.h"
#include "ticketing/ui/frmticket.h"
#include "ticketing/ui/qtticketprinter.h"

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QtTest>

using namespace parlowen;
using namespace parlowen::test;

// The kiosk screen driven by its controls on the offscreen platform, on the engine under test.
class TestFrmTicket : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void controlsAndCaptions();
    void defaultDepartmentListsActiveServices();
    void touchingAServiceIssuesAndPrints();
    void backAndOtherTypesIssueNothing();
    void departmentRowOpensItsServices();
    void tomorrowTokenAndDateBackToToday();
    void limitPastEndNumber();
    void fullScreenHidesDateAndCentresTheGrid();
    void exitClosesAndCornerLabelStays();
    void touchShowsFeedbackWhilePrinting();
    void normalWindowFitsItsEntries();
    void printerSettingReadForEveryTicket();
    void unreadableListIsReported();
    void missingPrinterStillStoresTheTicket();
    void tokenShownAfterEveryTouch();
    void waitingFiguresUnderTheServices();
    void entriesKeepClearOfTheArrow();
    void screenshot();

private:
    std::unique_ptr<frmTicket> open();
    GridView* grid(frmTicket& w) { return w.findChild<GridView*>("FG"); }
    QStringList entries(frmTicket& w);
    void touch(frmTicket& w, int row);
    qint64 tickets();

    std::unique_ptr<TestStation> m_t;
    std::unique_ptr<QTemporaryDir> m_out;
    PdfTicketPrinter* m_printer = nullptr;
    qint64 m_general = 0;
    qint64 m_consult = 0;
};

void TestFrmTicket::init() {
    m_t = std::make_unique<TestStation>();
    m_out = std::make_unique<QTemporaryDir>();
    Database& db = m_t->db();
    m_general = addDept(db, "General");
    m_consult = addService(db, m_general, "Consultation", "A", 1, 99, 1, "General physician");
    addService(db, m_general, "Closed desk", "Z", 1, 99, 0, "Not today");
    addService(db, m_general, "Vaccination", "V", 1, 99, 1, "");
    const qint64 lab = addDept(db, "Laboratory");
    addService(db, lab, "Blood test", "L", 1, 99, 1, "Fasting samples");
    addDept(db, "Old wing", "Walk-In", 0);
    const qint64 reports = addDept(db, "Results desk", "Report");
    addService(db, reports, "Collect results", "R", 1, 99, 1, "Lab reports");
    // The waiting figures arrive from the kiosk's worker at a moment of their own; the tests of the entries
    // and of the waiting figures switch them on where they look at them.
    m_t->station().settings().save(keys::WaitInfo, "0");
    addDept(db, "Casualty", "Emergency");
    QVERIFY(db.exec("update tblcomp set compName = ?, compAddress = ? where compAuto = 1",
                    {"Riverside Clinic", "12 River Road"}));
}

void TestFrmTicket::cleanup() {
    m_printer = nullptr;
    m_t.reset();
    m_out.reset();
}

std::unique_ptr<frmTicket> TestFrmTicket::open() {
    auto w = std::make_unique<frmTicket>(m_t->station(), nullptr);
    auto printer =
        std::make_unique<PdfTicketPrinter>(QDir(m_out->path()).filePath("ticket.pdf"), PdfPrintDevice::roll(80));
    m_printer = printer.get();
    w->setPrinter(std::move(printer));
    w->resize(1024, 768);
    w->show();
    return w;
}

QStringList TestFrmTicket::entries(frmTicket& w) {
    QStringList texts;
    const Grid& g = grid(w)->grid();
    for (int r = 0; r < g.rowCount(); ++r)
        texts << g.text(r, 1);
    return texts;
}

void TestFrmTicket::touch(frmTicket& w, int row) {
    GridView* fg = grid(w);
    QVERIFY(fg);
    const QRect rect = fg->cellRect(row, 1);
    QVERIFY(!rect.isEmpty());
    QTest::mouseClick(fg->viewport(), Qt::LeftButton, {}, rect.center());
    // A touch is served by the kiosk's worker; the screen shows the outcome when it comes back.
    QTRY_VERIFY_WITH_TIMEOUT(w.idle(), 20000);
}

qint64 TestFrmTicket::tickets() {
    auto n = m_t->db().first("select count(*) from tblTicket");
    return (*n)->number(0);
}

void TestFrmTicket::controlsAndCaptions() {
    QImage logo(200, 60, QImage::Format_RGB32);
    logo.fill(Qt::darkGreen);
    QVERIFY(logo.save(QDir(m_t->home()).filePath("logo.jpg")));
    auto w = open();
    QCOMPARE(w->windowTitle(), QString("Print Ticket"));
    const QStringList captions = {"Walk-In", "Report", "Appointment", "Emergency "};
    for (int i = 0; i < 4; ++i) {
        auto* option = w->findChild<QRadioButton*>(QString("Option%1").arg(i + 1));
        QVERIFY(option);
        QCOMPARE(option->text(), captions.at(i));
        QCOMPARE(option->isChecked(), i == 0);
        QVERIFY(option->height() >= 40); // a finger's size on a touch screen
    }
    QCOMPARE(w->findChild<QLabel*>("Label1")->text(), QString(" Select Date: "));
    auto* dt = w->findChild<QDateEdit*>("DT");
    QCOMPARE(dt->displayFormat(), QString("dd-MM-yyyy"));
    QCOMPARE(dt->date(), QDate(2026, 3, 2));
    QVERIFY(dt->isVisible());
    QCOMPARE(w->findChild<QPushButton*>("Command1")->text(), QString("Exit"));
    auto* picLogo = w->findChild<QLabel*>("picLogo");
    QVERIFY(picLogo && !picLogo->isVisible());
    QVERIFY(!picLogo->pixmap().isNull());
    QVERIFY(w->findChild<QLabel*>("lblClose"));
    QCOMPARE(w->printout().companyName(), QString("Riverside Clinic"));
    // No default department: the walk-in departments, active ones only.
    QCOMPARE(entries(*w), (QStringList{"Select Department", "General", "Laboratory"}));
    QCOMPARE(grid(*w)->grid().rowHeight(0), 600);
    QCOMPARE(grid(*w)->grid().rowHeight(1), 500);
}

void TestFrmTicket::defaultDepartmentListsActiveServices() {
    m_t->station().settings().save(keys::DefaultDept, "general ");
    m_t->station().settings().save(keys::PrinterRow, "900");
    auto w = open();
    QCOMPARE(entries(*w),
             (QStringList{"Select Service", "Consultation\nGeneral physician", "Vaccination\n", "<-Back"}));
    const Grid& g = grid(*w)->grid();
    QCOMPARE(g.text(1, 0), QString::number(m_consult));
    QCOMPARE(g.text(3, 0), QString());
    QCOMPARE(g.columnWidth(0), 1);
    QCOMPARE(g.columnWidth(1), 4000);
    QCOMPARE(g.rowHeight(0), 1000);
    QCOMPARE(g.rowHeight(3), 900);
    // Entries are tall touch targets: at least the set row height, and the text never squeezed.
    QVERIFY(grid(*w)->cellRect(1, 1).height() >= twipsToPixels(900));
    QVERIFY(grid(*w)->cellRect(1, 1).height() >= 80);
    QCOMPARE(grid(*w)->horizontalHeader()->height(), twipsToPixels(1000));
}

void TestFrmTicket::touchingAServiceIssuesAndPrints() {
    m_t->station().settings().save(keys::DefaultDept, "General");
    auto w = open();
    touch(*w, 1);
    QCOMPARE(tickets(), qint64(1));
    auto row = m_t->db().first("select servAuto, no_abr, ttype, tickDate, call from tblTicket");
    QCOMPARE((*row)->number(0), m_consult);
    QCOMPARE((*row)->text(1), QString("A1"));
    QCOMPARE((*row)->text(2), QString("N"));
    QCOMPARE((*row)->text(3), QString("2026-03-02"));
    QCOMPARE((*row)->text(4), QString("0"));
    QCOMPARE(m_printer->files().size(), 1);
    QStringList lines;
    for (const PdfLine& l : readPdfPage(m_printer->files().at(0)).lines)
        lines << l.text;
    // The kiosk caption: the name centred with the description below it, then the token.
    QVERIFY2(lines.mid(3, 4) == (QStringList{"Consultation", "General physician", "A1", "General physician"}),
             qPrintable(lines.join('|')));
    QCOMPARE(grid(*w)->currentRow(), -1); // the touched entry is marked only while it prints

    touch(*w, 1);
    touch(*w, 2);
    auto tokens = m_t->db().select("select no_abr from tblTicket order by tickAuto");
    QCOMPARE(tokens->size(), 3);
    QCOMPARE(tokens->at(1).text(0), QString("A2"));
    QCOMPARE(tokens->at(2).text(0), QString("V1"));
    QCOMPARE(m_printer->files().size(), 3);
    QVERIFY(m_t->prompt().shown.isEmpty());
}

void TestFrmTicket::backAndOtherTypesIssueNothing() {
    m_t->station().settings().save(keys::DefaultDept, "General");
    auto w = open();
    touch(*w, 3); // "<-Back" of the station's own department leads nowhere
    QCOMPARE(tickets(), qint64(0));
    QCOMPARE(entries(*w),
             (QStringList{"Select Service", "Consultation\nGeneral physician", "Vaccination\n", "<-Back"}));

    QTest::mouseClick(w->findChild<QRadioButton*>("Option2"), Qt::LeftButton);
    QCOMPARE(entries(*w), (QStringList{"Select Department", "Results desk"}));
    touch(*w, 1); // the department opens, but nothing is issued while "Report" is chosen
    QCOMPARE(entries(*w), (QStringList{"Select Service", "Collect results\nLab reports", "<-Back"}));
    touch(*w, 1);
    QCOMPARE(tickets(), qint64(0));
    QVERIFY(m_printer->files().isEmpty());
    touch(*w, 2); // back to the departments of the chosen type
    QCOMPARE(entries(*w), (QStringList{"Select Department", "Results desk"}));

    // "Emergency " (trailing blank) finds the departments of type "Emergency".
    QTest::mouseClick(w->findChild<QRadioButton*>("Option4"), Qt::LeftButton);
    QCOMPARE(entries(*w), (QStringList{"Select Department", "Casualty"}));
    QTest::mouseClick(w->findChild<QRadioButton*>("Option3"), Qt::LeftButton);
    QCOMPARE(entries(*w), (QStringList{"Select Department"}));
}

void TestFrmTicket::departmentRowOpensItsServices() {
    auto w = open();
    // The key of a department row is never taken for a service key.
    touch(*w, 2);
    QCOMPARE(tickets(), qint64(0));
    QCOMPARE(entries(*w), (QStringList{"Select Service", "Blood test\nFasting samples", "<-Back"}));
    touch(*w, 1);
    auto row = m_t->db().first("select no_abr from tblTicket");
    QCOMPARE((*row)->text(0), QString("L1"));
}

void TestFrmTicket::tomorrowTokenAndDateBackToToday() {
    m_t->station().settings().save(keys::DefaultDept, "General");
    auto w = open();
    touch(*w, 1);
    auto* dt = w->findChild<QDateEdit*>("DT");
    dt->setDate(QDate(2026, 3, 3));
    touch(*w, 1);
    QCOMPARE(dt->date(), QDate(2026, 3, 2));
    touch(*w, 1);
    auto rows = m_t->db().select("select no_abr, tickDate from tblTicket order by tickAuto");
    QCOMPARE(rows->size(), 3);
    QCOMPARE(rows->at(1).text(0), QString("A1"));
    QCOMPARE(rows->at(1).text(1), QString("2026-03-03"));
    QCOMPARE(rows->at(2).text(0), QString("A2"));
    QCOMPARE(rows->at(2).text(1), QString("2026-03-02"));

    // Left open overnight: the morning's first token is the new day's, unless a day was chosen.
    m_t->clock().set(QDateTime(QDate(2026, 3, 3), QTime(8, 0)));
    touch(*w, 1);
    QCOMPARE(dt->date(), QDate(2026, 3, 3));
    dt->setDate(QDate(2026, 3, 6));
    m_t->clock().set(QDateTime(QDate(2026, 3, 4), QTime(8, 0)));
    touch(*w, 1);
    rows = m_t->db().select("select no_abr, tickDate from tblTicket order by tickAuto");
    QCOMPARE(rows->size(), 5);
    QCOMPARE(rows->at(3).text(0), QString("A2"));
    QCOMPARE(rows->at(3).text(1), QString("2026-03-03"));
    QCOMPARE(rows->at(4).text(0), QString("A1"));
    QCOMPARE(rows->at(4).text(1), QString("2026-03-06"));
    QCOMPARE(dt->date(), QDate(2026, 3, 4));
}

void TestFrmTicket::limitPastEndNumber() {
    QVERIFY(m_t->db().exec("update tblService set startno = 5, endno = 6 where servAuto = ?", {m_consult}));
    m_t->station().settings().save(keys::DefaultDept, "General");
    auto w = open();
    touch(*w, 1);
    touch(*w, 1);
    QVERIFY(m_t->prompt().shown.isEmpty());
    touch(*w, 1);
    QCOMPARE(m_t->prompt().texts(), QStringList{"Limit"});
    QCOMPARE(tickets(), qint64(2));
    QCOMPARE(m_printer->files().size(), 2);
}

void TestFrmTicket::fullScreenHidesDateAndCentresTheGrid() {
    m_t->station().settings().save(keys::TicketScreen, "Full Screen");
    m_t->station().settings().save(keys::DefaultDept, "General");
    auto w = open();
    QVERIFY(w->fullScreenMode());
    QVERIFY(w->findChild<QLabel*>("Label1")->isHidden());
    QVERIFY(w->findChild<QDateEdit*>("DT")->isHidden());
    w->resize(1600, 900);
    QApplication::processEvents();
    GridView* fg = grid(*w);
    const QRect onWindow(fg->mapTo(w.get(), QPoint(0, 0)), fg->size());
    QVERIFY2(qAbs(onWindow.center().x() - w->width() / 2) <= 12,
             qPrintable(QString("grid %1..%2 in %3").arg(onWindow.left()).arg(onWindow.right()).arg(w->width())));
    QVERIFY(onWindow.width() < w->width() - 100);

    // The hidden date field cannot move the day: tokens are for today.
    w->findChild<QDateEdit*>("DT")->setDate(QDate(2026, 3, 9));
    touch(*w, 1);
    auto row = m_t->db().first("select tickDate from tblTicket");
    QCOMPARE((*row)->text(0), QString("2026-03-02"));

    // Normal mode: the entries start at the left and take the window's width.
    m_t->station().settings().save(keys::TicketScreen, "Normal");
    auto normal = open();
    normal->resize(1600, 900);
    QApplication::processEvents();
    GridView* entries = grid(*normal);
    QVERIFY(entries->mapTo(normal.get(), QPoint(0, 0)).x() < 40);
    QVERIFY(entries->width() > normal->width() - 60);
    QVERIFY(entries->cellRect(1, 1).width() > entries->viewport()->width() - 30);
}

void TestFrmTicket::normalWindowFitsItsEntries() {
    // Opened as the main window opens it: shown at the size the screen gives it, no resize by the caller.
    m_t->station().settings().save(keys::DefaultDept, "General");
    frmTicket w(m_t->station(), nullptr);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QSize available = QGuiApplication::primaryScreen()->availableGeometry().size();
    QVERIFY2(w.width() >= std::min(1024, available.width()) && w.height() >= available.height() * 8 / 10,
             qPrintable(QString("%1 x %2").arg(w.width()).arg(w.height())));
    // The whole service list is seen without scrolling.
    GridView* fg = grid(w);
    QVERIFY(!fg->verticalScrollBar()->isVisible());
    QVERIFY(fg->cellRect(3, 1).bottom() <= fg->viewport()->height());

    // Full-screen mode takes the whole screen even before the window manager maximises it.
    m_t->station().settings().save(keys::TicketScreen, "Full Screen");
    frmTicket full(m_t->station(), nullptr);
    QCOMPARE(full.size(), available);
}

void TestFrmTicket::exitClosesAndCornerLabelStays() {
    auto w = open();
    w->resize(900, 700);
    QApplication::processEvents();
    auto* corner = w->findChild<QLabel*>("lblClose");
    QCOMPARE(corner->geometry().topRight(), QPoint(w->width() - 1, 0));
    w->resize(1200, 800);
    QApplication::processEvents();
    QCOMPARE(corner->geometry().topRight(), QPoint(w->width() - 1, 0));
    QTest::mouseClick(w->findChild<QPushButton*>("Command1"), Qt::LeftButton);
    QVERIFY(!w->isVisible());
}

namespace {

// A printer that notes what the kiosk shows while a ticket is being printed.
class WatchingPrinter final : public TicketPrinter {
public:
    explicit WatchingPrinter(GridView* grid)
        : m_grid(grid) {}
    std::unique_ptr<PrintDevice> beginTicket() override {
        busyRows << m_grid->currentRow();
        waitCursor << (QGuiApplication::overrideCursor() &&
                       QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor);
        screen = m_grid->viewport()->grab().toImage();
        return nullptr;
    }
    QList<int> busyRows;
    QList<bool> waitCursor;
    QImage screen; // the entry list as the visitor sees it while the ticket prints

private:
    GridView* m_grid;
};

} // namespace

void TestFrmTicket::touchShowsFeedbackWhilePrinting() {
    m_t->station().settings().save(keys::DefaultDept, "General");
    auto w = open();
    auto printer = std::make_unique<WatchingPrinter>(grid(*w));
    WatchingPrinter* watching = printer.get();
    w->setPrinter(std::move(printer));
    touch(*w, 2);
    QCOMPARE(watching->busyRows, QList<int>{2});
    QCOMPARE(watching->waitCursor, QList<bool>{true});
    // The touched button looks different from its neighbour, which shows the same picture.
    const QRect touched = grid(*w)->cellRect(2, 1);
    const QRect other = grid(*w)->cellRect(1, 1);
    const QPoint corner(6, 4);
    QVERIFY(watching->screen.pixelColor(touched.topLeft() + corner) !=
            watching->screen.pixelColor(other.topLeft() + corner));
    QCOMPARE(grid(*w)->currentRow(), -1);
    QVERIFY(!QGuiApplication::overrideCursor());
    QCOMPARE(tickets(), qint64(1));

    // A finger pressing one entry and lifting over another touches nothing, and leaves nothing marked.
    GridView* fg = grid(*w);
    QTest::mousePress(fg->viewport(), Qt::LeftButton, {}, fg->cellRect(1, 1).center());
    QCOMPARE(fg->currentRow(), 1);
    QTest::mouseRelease(fg->viewport(), Qt::LeftButton, {}, fg->cellRect(2, 1).center());
    QTRY_COMPARE(fg->currentRow(), -1);
    QCOMPARE(tickets(), qint64(1));
}

void TestFrmTicket::missingPrinterStillStoresTheTicket() {
    // The station's printer as set up, named after a printer that is not installed: the default printer
    // is used, and with none at all the ticket is stored without a message.
    m_t->station().settings().save(keys::PrinterName, "No Such Printer");
    m_t->station().settings().save(keys::DefaultDept, "General");
    QCOMPARE(QtTicketPrinter::chosenPrinter("No Such Printer"), QPrinterInfo::defaultPrinterName());
    frmTicket w(m_t->station(), nullptr);
    w.show();
    touch(w, 1);
    QCOMPARE(tickets(), qint64(1));
    QVERIFY(m_t->prompt().shown.isEmpty());
}

void TestFrmTicket::tokenShownAfterEveryTouch() {
    m_t->station().settings().save(keys::DefaultDept, "General");
    m_t->station().settings().save(keys::WaitInfo, "1");
    auto w = open();
    auto* notice = w->findChild<QLabel*>("lblToken");
    auto* timer = w->findChild<QTimer*>("tmrToken");
    QVERIFY(notice && timer);
    QVERIFY(!notice->isVisible());
    touch(*w, 1);
    QVERIFY(notice->isVisible());
    // With people ahead and the waiting range: no counter has worked today, so there is no range yet.
    QCOMPARE(notice->text(), QString("Your token: A1\nPeople ahead : 0\nEstimated wait : —"));
    QVERIFY(notice->font().pointSize() >= 30);
    QVERIFY(w->rect().contains(notice->geometry()));
    QVERIFY(timer->isActive());
    QVERIFY(timer->interval() >= 3000 && timer->interval() <= 15000);
    QVERIFY(!w->findChild<QLabel*>("picQr")->isVisible()); // no "Public address": no link

    // "Show waiting time" switched off: the token alone.
    m_t->station().settings().save(keys::WaitInfo, "0");
    touch(*w, 2);
    QCOMPARE(notice->text(), QString("Your token: V1"));
    m_t->station().settings().save(keys::WaitInfo, "1");

    // The printer fails: the number is stored and the visitor is told plainly to remember it.
    w->setPrinter(std::make_unique<PdfTicketPrinter>("/no/such/dir/ticket.pdf", PdfPrintDevice::roll(80)));
    touch(*w, 1);
    QCOMPARE(tickets(), qint64(3));
    QCOMPARE(notice->text(), QString("Your token: A2\nPeople ahead : 1\nEstimated wait : —\nThe ticket could not be "
                                     "printed.\nPlease remember your number."));
    QVERIFY(notice->isVisible());
    QVERIFY(m_t->prompt().shown.isEmpty()); // no box blocks the next visitor

    // With a "Public address" the confirmation shows the ticket's link as the QR code the paper carries.
    m_t->station().settings().save(keys::PublicAddress, "http://queue.clinic.example:8470");
    touch(*w, 1);
    auto* qr = w->findChild<QLabel*>("picQr");
    QVERIFY(qr->isVisible());
    auto code = m_t->db().first("select c.code from tblTicketCode c join tblTicket t on t.tickAuto = c.tickAuto "
                                "where t.no_abr = 'A3'");
    QVERIFY(code && code->has_value());
    const QString link = "http://queue.clinic.example:8470/t/" + (*code)->text(0);
    QCOMPARE(decodeQr(qr->pixmap().toImage()).trimmed(), link);
    QVERIFY(!qr->geometry().intersects(notice->geometry()));

    // A few seconds later the entries are in view again.
    timer->start(0);
    QTRY_VERIFY(!notice->isVisible());
    QVERIFY(!qr->isVisible());
}

void TestFrmTicket::waitingFiguresUnderTheServices() {
    // Two visitors wait for a consultation and a counter of it called one ten minutes ago.
    Database& db = m_t->db();
    const qint64 counter = addCounter(db, m_consult, "Room 1");
    m_t->station().settings().save(keys::DefaultDept, "General");
    m_t->station().settings().save(keys::WaitInfo, "1");
    auto w = open();
    touch(*w, 1);
    touch(*w, 1);
    touch(*w, 1);
    QVERIFY(db.exec("update tblTicket set call = '1', attended = ?, attTime = '08:50:00' where no_abr = 'A1'",
                    {counter})
                .ok());
    w->findChild<QTimer*>("tmrWait")->start(0);
    // Five minutes a visit (the service's usual minutes) for two people ahead at one counter.
    QTRY_COMPARE(entries(*w).value(1), QString("Consultation\nGeneral physician\n2 waiting \u00b7 about 5–15 min"));
    QCOMPARE(entries(*w).value(2), QString("Vaccination\n\n0 waiting \u00b7 \u2014"));

    // Switched off: the names alone again at the next refill.
    m_t->station().settings().save(keys::WaitInfo, "0");
    w->findChild<QTimer*>("tmrWait")->start(0);
    QTRY_COMPARE(entries(*w).value(1), QString("Consultation\nGeneral physician"));
}

void TestFrmTicket::entriesKeepClearOfTheArrow() {
    const QString longText =
        QString("Blood pressure, weight and height checks before the doctor sees you ").repeated(3);
    addService(m_t->db(), m_general, "Triage", "T", 1, 99, 1, longText);
    m_t->station().settings().save(keys::DefaultDept, "General");
    QImage picture(800, 160, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    for (int y = 50; y < 110; ++y)
        picture.setPixelColor(760, y, Qt::white); // the arrow at the right end
    QVERIFY(QDir().mkpath(QDir(m_t->home()).filePath("design")));
    QVERIFY(picture.save(QDir(m_t->home()).filePath("design/01.jpg")));
    auto w = open();
    const Grid& g = grid(*w)->grid();
    const int back = g.rowCount() - 1;
    QCOMPARE(g.text(back, 1), QString("<-Back"));
    // The way back points back: its picture is the entry picture turned around.
    QVERIFY(!g.cell(1, 1).picture.isNull());
    QCOMPARE(g.cell(back, 1).picture, g.cell(1, 1).picture.mirrored(true, false));
    // The long description wraps inside the arrow-free part of the button: narrower, so taller.
    const int triage = back - 1;
    QVERIFY(g.text(triage, 1).startsWith("Triage"));
    const int clearOfArrow = grid(*w)->cellRect(triage, 1).height();
    grid(*w)->setPictureTextInset(0);
    QVERIFY2(clearOfArrow > grid(*w)->cellRect(triage, 1).height(), qPrintable(QString::number(clearOfArrow)));
}

void TestFrmTicket::printerSettingReadForEveryTicket() {
    // The settings screen may change the ticket printer while the kiosk stays open.
    Settings& settings = m_t->station().settings();
    settings.save(keys::PrinterName, "Hall printer");
    QtTicketPrinter printer(settings);
    QCOMPARE(printer.printerName(), QString("Hall printer"));
    settings.save(keys::PrinterName, "Roll printer");
    QCOMPARE(printer.printerName(), QString("Roll printer"));
}

void TestFrmTicket::unreadableListIsReported() {
    // A list the database cannot give is not passed off as an empty one: the reason is shown, and the way
    // back to the departments stays.
    m_t->station().settings().save(keys::DefaultDept, "General");
    QVERIFY(m_t->db().exec("drop table tblService"));
    auto w = open();
    QCOMPARE(m_t->prompt().shown.size(), 1);
    QVERIFY(!m_t->prompt().texts().at(0).isEmpty());
    QCOMPARE(entries(*w), (QStringList{"Select Service", "<-Back"}));
    touch(*w, 1);
    QCOMPARE(entries(*w), (QStringList{"Select Department", "General", "Laboratory"}));
    QCOMPARE(m_t->prompt().shown.size(), 1);
}

void TestFrmTicket::screenshot() {
    // The shipped artwork, as a program folder has it.
    const QString share = qEnvironmentVariable("PARLOWEN_SHARE");
    QDir().mkpath(QDir(m_t->home()).filePath("design"));
    QFile::copy(share + "/design/01.jpg", QDir(m_t->home()).filePath("design/01.jpg"));
    QFile::copy(share + "/logo.jpg", QDir(m_t->home()).filePath("logo.jpg"));
    m_t->station().settings().save(keys::DefaultDept, "General");
    auto w = open();
    w->resize(1024, 700);
    QApplication::processEvents();
    const Grid& g = grid(*w)->grid();
    QVERIFY(!g.cell(1, 1).picture.isNull());
    QVERIFY(!g.cell(g.rowCount() - 1, 1).picture.isNull());
    const QImage shot = w->grab().toImage();
    const QString file =
        QDir(SCREENSHOT_DIR)
            .filePath(backendUnderTest() == Backend::Sqlite ? "kiosk-sqlite.png" : "kiosk-postgres.png");
    QVERIFY(shot.save(file));
    qInfo("kiosk screenshot: %s", qPrintable(file));
    // The entry buttons are drawn: the picture's colours fill the first entry.
    const QRect entry = grid(*w)->cellRect(1, 1);
    const QPoint inside = grid(*w)->viewport()->mapTo(w.get(), QPoint(entry.left() + 6, entry.center().y()));
    QVERIFY(shot.pixelColor(inside) != QColor(Qt::white));
}

PARLOWEN_GUI_TEST_MAIN(TestFrmTicket)
#include "tst_frmticket.moc"
