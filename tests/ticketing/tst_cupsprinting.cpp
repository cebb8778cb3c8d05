/*
 * Starts a private CUPS daemon once for the whole test case, with two PDF queues and a raw queue.
 * One PDF queue has a 58 by 200 mm default page, and the other is made the default printer. Before
 * each test, a fresh TestStation gets one service, exactly one company row and a logo image.
 * Tickets are printed either through the command-line tool or through TicketPrintout with
 * QtTicketPrinter. The tests then read back what the server produced: printed() waits until the
 * server is idle and returns the queue's PDF file, and rawJob() polls the bytes the raw queue
 * received. When no private server can be started, the whole case is skipped.
 */
#include "common/pdftext.h"
#include "common/testsupport.h"
#include "printcheck.h"
#include "privatecups.h"

#include "core/settings.h"
#include "ticketing/ticketprintout.h"
#include "ticketing/ui/qtticketprinter.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QPrinterInfo>
#include <QtTest>

using namespace parlowen;
using namespace parlowen::test;

// Tickets through a real print server (a CUPS daemon of the test's own): the command-line tool's lp path and
// the program's QPrinter path, as PDF pages as long as the ticket on 58 and 80 mm rolls, and as ESC/POS
// commands on a raw queue, cut as "Label Cut" says; a stopped or refusing queue ends as "stored but not printed".
class TestCupsPrinting : public QObject {
    Q_OBJECT

private slots:
    // The queues are created once here and shared by every test. A test that stops a queue must
    // restart it itself.
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void commandPdfOnRolls_data();
    void commandPdfOnRolls();
    void commandEscPos_data();
    void commandEscPos();
    void programPdfAndEscPos_data();
    void programPdfAndEscPos();
    void queueThatCannotPrint_data();
    void queueThatCannotPrint();

private:
    CtlRun ctl(const QStringList& arguments);
    // The PDF the queue's printer received after the jobs so far; empty when none arrived.
    QString printed(const QString& queue);
    // The last ESC/POS job the raw queue's printer received.
    QByteArray rawJob(const QString& queue, int jobsBefore);
    void writeLogo();

    std::unique_ptr<PrivateCups> m_cups;
    std::unique_ptr<TestStation> m_t;
    qint64 m_service = 0;
};

void TestCupsPrinting::initTestCase() {
    m_cups = std::make_unique<PrivateCups>();
    // The reason the server could not start is given in the skip message, not treated as a
    // failure.
    if (!m_cups->unavailable().isEmpty())
        QSKIP(qPrintable("No private print server: " + m_cups->unavailable()));
    QVERIFY2(m_cups->addPdfQueue("ticketpdf"), qPrintable(m_cups->errorLog()));
    // The second queue's own page is 58 by 200 mm. The "never chosen" paper row in
    // programPdfAndEscPos relies on it.
    QVERIFY2(m_cups->addPdfQueue("ticketpdf58", "X58MMY200MM"), qPrintable(m_cups->errorLog()));
    QVERIFY2(m_cups->addRawQueue("ticketraw"), qPrintable(m_cups->errorLog()));
    // Making ticketpdf the default printer is what lets the unknown printer name in
    // commandPdfOnRolls land there.
    QVERIFY(m_cups->client("lpadmin", {"-d", "ticketpdf"}));
    // The program sees the server's queues as installed printers.
    QVERIFY(QPrinterInfo::availablePrinterNames().contains("ticketpdf"));
}

void TestCupsPrinting::cleanupTestCase() {
    // The daemon ends with the fixture: no cupsd outlives the test.
    m_cups.reset();
}

void TestCupsPrinting::init() {
    m_t = std::make_unique<TestStation>();
    const qint64 dept = addDept(m_t->db(), "General");
    // Numbers up to 99, so the several tickets issued within one test never reach the limit.
    m_service = addService(m_t->db(), dept, "Consult", "A", 1, 99, 1, "General doctor");
    // Replacing every company row leaves exactly one row, with compAuto 1. The ticket then shows a
    // known name and address.
    QVERIFY(m_t->db().exec("delete from tblcomp"));
    QVERIFY(m_t->db().exec("insert into tblcomp (compAuto, compName, compAddress) values (1, ?, ?)",
                           {"Riverside Clinic", "12 River Road"}));
    writeLogo();
}

void TestCupsPrinting::cleanup() {
    m_t.reset();
}

// The image is 784 by 217 pixels, with the last 60 columns red. It is saved as logo.jpg at quality
// 95 in the station's home.
void TestCupsPrinting::writeLogo() {
    // Blue with a red right edge: the red is on the page only when the whole logo is.
    QImage logo(784, 217, QImage::Format_RGB32);
    logo.fill(QColor(0, 0, 160));
    for (int y = 0; y < logo.height(); ++y)
        for (int x = logo.width() - 60; x < logo.width(); ++x)
            logo.setPixelColor(x, y, QColor(230, 0, 0));
    QVERIFY(logo.save(QDir(m_t->home()).filePath("logo.jpg"), nullptr, 95));
}

CtlRun TestCupsPrinting::ctl(const QStringList& arguments) {
    return runCtl(arguments +
                  QStringList{"--home", m_t->home(), "--settings", m_t->settingsDir(), "--now", "2026-03-02 09:15:20"});
}

// Returns empty when the server never goes idle, or when the output file is missing or has no
// bytes. Callers can report the error log in either case.
QString TestCupsPrinting::printed(const QString& queue) {
    if (!m_cups->waitUntilIdle())
        return {};
    const QString file = m_cups->outputFile(queue);
    return QFileInfo(file).size() > 0 ? file : QString();
}

// jobsBefore is the count of jobs received before the print. An older job is therefore never
// mistaken for the new one.
QByteArray TestCupsPrinting::rawJob(const QString& queue, int jobsBefore) {
    // A job has arrived whole when the printer's cut ends it.
    const auto arrived = [&]() {
        const QList<QByteArray> jobs = m_cups->received(queue);
        // The cut checked in commandEscPos is four bytes long, starting with 0x1d. A job whose
        // fourth-last byte is 0x1d has therefore arrived up to its cut.
        return jobs.size() > jobsBefore && jobs.last().size() >= 4 && jobs.last().at(jobs.last().size() - 4) == 0x1d;
    };
    // Polls every 50 ms for up to 20 seconds. Afterwards it checks once more and returns the last
    // job, or an empty array if none came.
    QDeadlineTimer deadline(20000);
    while (!arrived() && !deadline.hasExpired())
        QTest::qWait(50);
    return arrived() ? m_cups->received(queue).last() : QByteArray();
}

void TestCupsPrinting::commandPdfOnRolls_data() {
    QTest::addColumn<QString>("queue");
    QTest::addColumn<QString>("paperSetting");
    QTest::addColumn<double>("widthMm");
    QTest::newRow("58 mm roll") << "ticketpdf"
                                << "58 mm" << 58.0;
    QTest::newRow("80 mm roll") << "ticketpdf"
                                << "80 mm" << 80.0;
    // An unknown printer name still prints, and the page reaches the default queue ticketpdf.
    QTest::newRow("printer not installed: the default printer") << "No Such Printer"
                                                                << "80 mm" << 80.0;
}

void TestCupsPrinting::commandPdfOnRolls() {
    QFETCH(QString, queue);
    QFETCH(QString, paperSetting);
    QFETCH(double, widthMm);
    Settings& settings = m_t->station().settings();
    settings.save(keys::PrinterName, queue);
    if (!paperSetting.isEmpty())
        settings.save(keys::PaperWidth, paperSetting);
    const QString arrivesAt = queue == "No Such Printer" ? QString("ticketpdf") : queue;
    // The old output file is removed first, so a page left from an earlier row cannot pass as this
    // print.
    QFile::remove(m_cups->outputFile(arrivesAt));

    const CtlRun run = ctl({"issue", "--service", "Consult", "--copies", "1"});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QCOMPARE(run.out, QString("A1\n"));
    const QString file = printed(arrivesAt);
    QVERIFY2(!file.isEmpty(), qPrintable(m_cups->errorLog()));

    // Points per millimetre, about 2.835. A 58 mm roll must be 58 * 2.835 ≈ 164.4 points wide,
    // within 1 point.
    const double mm = 72 / 25.4;
    const QSizeF size = pdfPageSize(file);
    QVERIFY2(qAbs(size.width() - widthMm * mm) < 1, qPrintable(QString::number(size.width() / mm)));
    // As long as the ticket: well short of the 200 mm of the printer's own page, ending a cut margin below
    // the footer.
    QVERIFY2(size.height() < 150 * mm, qPrintable(QString::number(size.height() / mm)));
    const PdfPage page = readPdfPage(file);
    QVERIFY(!page.lines.isEmpty());
    QCOMPARE(page.lines.last().text, QString("Powered By Corvantis"));
    // The gap from the footer's lowest point to the page's end must be positive and under the cut
    // margin plus 2 mm.
    const double below = size.height() - page.lines.last().yMax;
    QVERIFY2(below > 0 && below < (TicketPaper::CutMarginMm + 2) * mm, qPrintable(QString::number(below / mm)));
    // The logo whole on the page.
    QCOMPARE(pdfImageCount(file), 1);
    // The red band is only at the logo's right edge. Finding red in a rendering at 100 shows the
    // logo was not cut off at the right.
    QVERIFY(hasColour(renderPdf(file, 100), QColor(230, 0, 0)));

    // --pdf writes the page the printer gets.
    const QString local = QDir(m_t->home()).filePath("same.pdf");
    const CtlRun pdf = ctl({"issue", "--service", "Consult", "--pdf", local});
    QVERIFY2(pdf.exitCode == 0, qPrintable(pdf.err));
    const QSizeF written = pdfPageSize(local);
    // (The print system may drop the fraction of a point that QPdfWriter rounds up.)
    QVERIFY2(qAbs(written.width() - size.width()) < 1.01 && qAbs(written.height() - size.height()) < 1.01,
             qPrintable(QString("%1 x %2 against %3 x %4")
                            .arg(written.width())
                            .arg(written.height())
                            .arg(size.width())
                            .arg(size.height())));
}

// cutKind is the third byte expected in the four-byte cut sequence. With no cut saved, the byte is
// the same as for Full.
void TestCupsPrinting::commandEscPos_data() {
    QTest::addColumn<QString>("paper");
    QTest::addColumn<QString>("cut");
    QTest::addColumn<char>("cutKind");
    QTest::newRow("58 mm, Full") << "58 mm"
                                 << "Full" << char(65);
    QTest::newRow("80 mm, Partial") << "80 mm"
                                    << "Partial" << char(66);
    QTest::newRow("80 mm, never set") << "80 mm"
                                      << "" << char(65);
}

void TestCupsPrinting::commandEscPos() {
    QFETCH(QString, paper);
    QFETCH(QString, cut);
    QFETCH(char, cutKind);
    Settings& settings = m_t->station().settings();
    settings.save(keys::PrinterName, "ticketraw");
    settings.save(keys::PrinterOutput, "ESC/POS");
    settings.save(keys::PaperWidth, paper);
    if (!cut.isEmpty())
        settings.save(keys::ThemeCut, cut);
    // Jobs already received on the raw queue are counted first, so rawJob waits for a new one.
    const int before = static_cast<int>(m_cups->received("ticketraw").size());
    const CtlRun run = ctl({"issue", "--service", "Consult", "--copies", "1"});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    const QByteArray job = rawJob("ticketraw", before);

    // The bytes arrive exactly as sent: initialise first, the cut last.
    QVERIFY(job.startsWith("\x1b@"));
    QVERIFY(job.endsWith(QByteArray("\x1dV", 2) + cutKind + QByteArray(1, '\0')));
    const EscPosRead read = readEscPos(job);
    QVERIFY(read.complete);
    const auto token = std::find_if(read.lines.begin(), read.lines.end(),
                                    [](const EscPosLine& l) { return l.text.trimmed() == "A1"; });
    // The token must appear on a line of its own, and be printed double size.
    QVERIFY(token != read.lines.end() && token->doubleSize);
    QCOMPARE(read.pictures.size(), 1); // the logo
    // The logo's width must stay within 384 on a 58 mm roll and 576 otherwise.
    QVERIFY(read.pictures.first().width() <= (paper == "58 mm" ? 384 : 576));
}

// For the raw row, widthMm is not checked, because that branch returns after the byte checks. An
// empty paper column saves no width, so the queue's own 58 mm page applies.
void TestCupsPrinting::programPdfAndEscPos_data() {
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("queue");
    QTest::addColumn<QString>("paper");
    QTest::addColumn<double>("widthMm");
    QTest::newRow("PDF, 58 mm") << "PDF"
                                << "ticketpdf"
                                << "58 mm" << 58.0;
    QTest::newRow("PDF, 80 mm") << "PDF"
                                << "ticketpdf"
                                << "80 mm" << 80.0;
    QTest::newRow("PDF, never chosen: the printer's 58 mm media") << "PDF"
                                                                  << "ticketpdf58"
                                                                  << "" << 58.0;
    QTest::newRow("ESC/POS, 58 mm, partial cut") << "ESC/POS"
                                                 << "ticketraw"
                                                 << "58 mm" << 58.0;
}

void TestCupsPrinting::programPdfAndEscPos() {
    QFETCH(QString, output);
    QFETCH(QString, queue);
    QFETCH(QString, paper);
    QFETCH(double, widthMm);
    const bool raw = output == "ESC/POS";
    Settings& settings = m_t->station().settings();
    settings.save(keys::PrinterName, queue);
    settings.save(keys::PrinterOutput, output);
    if (!paper.isEmpty())
        settings.save(keys::PaperWidth, paper);
    // Partial is saved for every row. This is why the raw check below expects the partial-cut
    // bytes.
    settings.save(keys::ThemeCut, "Partial");
    QFile::remove(m_cups->outputFile(queue));
    // Taken before printing, so rawJob waits for the job this call sends.
    const int before = static_cast<int>(m_cups->received("ticketraw").size());

    TicketPrintout printout(m_t->station());
    // The logo is loaded and the company details are read before startPrint. The red check at the
    // end depends on the loaded logo.
    printout.loadLogo();
    QVERIFY(printout.getcompDet().ok());
    QtTicketPrinter printer(settings);
    const Status status =
        printout.startPrint(printer, "A5", static_cast<qint32>(m_service), "Consult\nGeneral doctor", "General doctor");
    QVERIFY2(status.ok(), qPrintable(status.error()));

    if (raw) {
        const QByteArray job = rawJob("ticketraw", before);
        QVERIFY(job.startsWith("\x1b@"));
        QVERIFY(job.endsWith(QByteArray("\x1dV\x42\x00", 4)));
        return;
    }
    const QString file = printed(queue);
    QVERIFY2(!file.isEmpty(), qPrintable(m_cups->errorLog()));
    const double mm = 72 / 25.4;
    const QSizeF size = pdfPageSize(file);
    // A 1.5 point tolerance, wider than the command path's 1 point, for the width measured through
    // QPrinter.
    QVERIFY2(qAbs(size.width() - widthMm * mm) < 1.5, qPrintable(QString::number(size.width() / mm)));
    // As long as the ticket (text measured at the printer's resolution): the footer a cut margin above the end.
    QVERIFY2(size.height() < 150 * mm, qPrintable(QString::number(size.height() / mm)));
    const PdfPage page = readPdfPage(file);
    QVERIFY(!page.lines.isEmpty());
    QCOMPARE(page.lines.last().text, QString("Powered By Corvantis"));
    const double below = size.height() - page.lines.last().yMax;
    QVERIFY2(below > 0 && below < (TicketPaper::CutMarginMm + 2) * mm, qPrintable(QString::number(below / mm)));
    QVERIFY(hasColour(renderPdf(file, 100), QColor(230, 0, 0)));
}

// Each row pairs the client command that disables the queue with the one that undoes it. The
// reason column is the text expected in the failure message.
void TestCupsPrinting::queueThatCannotPrint_data() {
    QTest::addColumn<QString>("stop");
    QTest::addColumn<QString>("restart");
    QTest::addColumn<QString>("reason");
    QTest::newRow("stopped queue") << "cupsdisable"
                                   << "cupsenable"
                                   << "The printer ticketpdf is stopped";
    QTest::newRow("queue refusing jobs") << "cupsreject"
                                         << "cupsaccept"
                                         << "The print system refused the ticket";
}

// The print fails after the token is stored: exit code 5, the token on stdout and one row in
// tblTicket.
void TestCupsPrinting::queueThatCannotPrint() {
    QFETCH(QString, stop);
    QFETCH(QString, restart);
    QFETCH(QString, reason);
    m_t->station().settings().save(keys::PrinterName, "ticketpdf");
    QVERIFY(m_cups->client(stop, {"ticketpdf"}));
    const CtlRun run = ctl({"issue", "--service", "Consult", "--copies", "1"});
    QCOMPARE(run.exitCode, 5);
    QCOMPARE(run.out, QString("A1\n"));
    QVERIFY2(run.err.contains("Token A1 is stored but its ticket was not printed: " + reason), qPrintable(run.err));
    QCOMPARE(m_t->db().first("select count(*) from tblTicket")->value().number(0), qint64(1));

    // The program's path says the same when the printer is stopped; a refusing queue takes no job from it.
    if (stop == "cupsdisable") {
        TicketPrintout printout(m_t->station());
        QtTicketPrinter printer(m_t->station().settings());
        const Status status = printout.startPrint(printer, "A2", static_cast<qint32>(m_service), "Consult", "");
        QVERIFY(!status.ok());
        QCOMPARE(status.error(), reason);
    }
    // The queue is re-enabled and every leftover job is cancelled. The daemon outlives this test,
    // and later tests print to ticketpdf.
    QVERIFY(m_cups->client(restart, {"ticketpdf"}));
    QVERIFY(m_cups->client("cancel", {"-a"}));
}

PARLOWEN_GUI_TEST_MAIN(TestCupsPrinting)
#include "tst_cupsprinting.moc"
