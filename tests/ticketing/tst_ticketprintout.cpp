#include "common/pdftext.h"
#include "common/testsupport.h"

#include "ticketing/ticketprinter.h"
#include "ticketing/ticketprintout.h"
#include "ticketing/tokenissuer.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QtTest>

using namespace parlowen;
using namespace parlowen::test;

// The printed ticket read back from PDF: its lines, their order, their placement on a wide page and on a roll.
class TestTicketPrintout : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void layout_data();
    void layout();
    void nowServing();
    void logoAndEmptyCompany();
    void failingPrinterStillStoresTheTicket();

private:
    QString pdf(const QString& name) const { return QDir(m_dir.path()).filePath(name); }
    void setCompany(const QString& name, const QString& address);

    QTemporaryDir m_dir;
    std::unique_ptr<TestStation> m_t;
};

void TestTicketPrintout::init() {
    m_t = std::make_unique<TestStation>();
}

void TestTicketPrintout::cleanup() {
    m_t.reset();
}

void TestTicketPrintout::setCompany(const QString& name, const QString& address) {
    QVERIFY(m_t->db().exec("delete from tblcomp"));
    QVERIFY(m_t->db().exec("insert into tblcomp (compAuto, compName, compAddress) values (1, ?, ?)", {name, address}));
}

void TestTicketPrintout::layout_data() {
    QTest::addColumn<QPageSize>("page");
    QTest::newRow("A4 page") << QPageSize(QPageSize::A4);
    QTest::newRow("80 mm roll") << PdfPrintDevice::roll(80);
    QTest::newRow("58 mm roll") << PdfPrintDevice::roll(58);
}

void TestTicketPrintout::layout() {
    QFETCH(QPageSize, page);
    setCompany("Riverside Clinic", "12 River Road");
    TicketPrintout printout(m_t->station());
    QVERIFY(printout.getcompDet().ok());
    QCOMPARE(printout.companyName(), QString("Riverside Clinic"));

    const QString file = pdf("layout.pdf");
    {
        PdfPrintDevice device(file, page);
        QVERIFY(device.isOpen());
        printout.printTicket(device, "A12", "Consult\nGeneral doctor", "General doctor", "A7", m_t->clock().now());
    }
    const PdfPage read = readPdfPage(file);
    QVERIFY(read.width > 0);
    QStringList texts;
    for (const PdfLine& l : read.lines)
        texts << l.text;
    const QString dateLine = TicketPrintout::dateTimeText(m_t->clock().now());
    QCOMPARE(texts, (QStringList{"Riverside Clinic", "12 River Road", dateLine, "Consult", "General doctor", "A12",
                                 "General doctor", "Now Serving : A7", "Thank you for waiting",
                                 QString(35, QLatin1Char('-')), "Powered By Corvantis"}));
    QVERIFY(pdfLayoutText(file).contains("Powered By  Corvantis") ||
            pdfLayoutText(file).contains("Powered By Corvantis"));

    // Centred lines: their middle is the middle of the printable width.
    for (int i : {0, 2, 5, 6, 7, 8, 9, 10})
        QVERIFY2(
            qAbs(read.lines.at(i).centre() - read.width / 2) < 1.5,
            qPrintable(
                QString("%1 centred at %2 of %3").arg(texts.at(i)).arg(read.lines.at(i).centre()).arg(read.width)));
    // A caption of two lines is centred by its widest line; its second line starts at the left margin.
    const PdfLine& second = read.lines.at(4);
    QVERIFY2(qAbs(read.lines.at(3).xMin - (read.width - (second.xMax - second.xMin)) / 2) < 1.5,
             qPrintable(QString::number(read.lines.at(3).xMin)));
    // The address is indented by ten blanks of Arial 10 (about 28 points); the caption's second line is at the margin.
    QVERIFY2(read.lines.at(1).xMin > 20 && read.lines.at(1).xMin < 36,
             qPrintable(QString::number(read.lines.at(1).xMin)));
    QVERIFY(read.lines.at(4).xMin < 1);
    // Text begins below y = 700 twips (35 points) after one empty line.
    QVERIFY(read.lines.at(0).yMin > 35 + 8);
    QVERIFY(read.lines.at(0).yMin < 35 + 20);
    // The token is the large line; the lines run down the page without overlapping.
    QVERIFY(read.lines.at(5).yMax - read.lines.at(5).yMin > 30);
    for (int i = 1; i < read.lines.size(); ++i)
        QVERIFY(read.lines.at(i).yMin >= read.lines.at(i - 1).yMax - 0.5);
    QCOMPARE(pdfImageCount(file), 0);
}

void TestTicketPrintout::nowServing() {
    Database& db = m_t->db();
    const qint64 dept = addDept(db, "General");
    const auto service = static_cast<qint32>(addService(db, dept, "Consult", "A", 1, 99, 1, "General doctor"));
    const auto otherService = static_cast<qint32>(addService(db, dept, "Lab", "L", 1, 99));
    TicketPrintout printout(m_t->station());
    QCOMPARE(*printout.getNowServing(service), QString());

    const auto ticket = [&](qint32 s, int no, const QString& day, const QString& call) {
        QVERIFY(db.exec("insert into tblTicket (servAuto, tickno, tickDate, tickTime, call, no_abr, attended, ttype, "
                        "appTime) values (?, ?, ?, ?, ?, ?, 0, 'N', '08:00')",
                        {s, no, day, "08:00:00", call, (s == service ? "A" : "L") + QString::number(no)}));
    };
    ticket(service, 9, "2026-03-01", "1");      // called yesterday
    ticket(otherService, 4, "2026-03-02", "1"); // another service
    QCOMPARE(*printout.getNowServing(service), QString());

    const QString first = pdf("first.pdf");
    PdfTicketPrinter printer(first, PdfPrintDevice::roll(80));
    QVERIFY(printout.startPrint(printer, "A1", service, "Consult\nGeneral doctor", "General doctor").ok());
    QCOMPARE(readPdfPage(first).lines.at(5).text, QString("Now Serving :"));

    ticket(service, 2, "2026-03-02", "1");
    ticket(service, 3, "2026-03-02", "1");
    ticket(service, 5, "2026-03-02", "0"); // waiting, not served
    QCOMPARE(*printout.getNowServing(service), QString("A3"));
    const QString second = pdf("second.pdf");
    PdfTicketPrinter printer2(second, PdfPrintDevice::roll(80));
    QVERIFY(printout.startPrint(printer2, "A6", service, "Consult", "General doctor").ok());
    const PdfPage read = readPdfPage(second);
    QCOMPARE(read.lines.at(2).text, QString("A6"));
    QCOMPARE(read.lines.at(4).text, QString("Now Serving : A3"));
}

void TestTicketPrintout::logoAndEmptyCompany() {
    setCompany("", "");
    TicketPrintout printout(m_t->station());
    QVERIFY(printout.getcompDet().ok());
    printout.loadLogo();
    QVERIFY(printout.logo().isNull());

    const QString plain = pdf("plain.pdf");
    {
        PdfPrintDevice device(plain, PdfPrintDevice::roll(80));
        printout.printTicket(device, "7", "Consult", "", "", m_t->clock().now());
    }
    const PdfPage without = readPdfPage(plain);
    // No company lines and no empty lines in their place: the date comes first, two lines below the top.
    QCOMPARE(without.lines.at(0).text, TicketPrintout::dateTimeText(m_t->clock().now()));
    QCOMPARE(pdfImageCount(plain), 0);

    QImage logo(392, 108, QImage::Format_RGB32);
    logo.fill(Qt::darkBlue);
    QVERIFY(logo.save(QDir(m_t->home()).filePath("logo.jpg")));
    printout.loadLogo();
    QVERIFY(!printout.logo().isNull());
    const QString withLogo = pdf("logo.pdf");
    {
        PdfPrintDevice device(withLogo, PdfPrintDevice::roll(80));
        printout.printTicket(device, "7", "Consult", "", "", m_t->clock().now());
    }
    QCOMPARE(pdfImageCount(withLogo), 1);
    const PdfPage with = readPdfPage(withLogo);
    QCOMPARE(with.lines.size(), without.lines.size());
    QVERIFY(qAbs(with.lines.at(0).yMin - without.lines.at(0).yMin) < 0.5);

    // The company row missing altogether prints the same as empty fields.
    QVERIFY(m_t->db().exec("delete from tblcomp"));
    QVERIFY(printout.getcompDet().ok());
    QVERIFY(printout.companyName().isEmpty() && printout.companyAddress().isEmpty());
}

void TestTicketPrintout::failingPrinterStillStoresTheTicket() {
    const qint64 dept = addDept(m_t->db(), "General");
    const auto service = static_cast<qint32>(addService(m_t->db(), dept, "Consult", "A", 1, 99));
    TicketPrintout printout(m_t->station());
    PdfTicketPrinter printer("/nonexistent-folder/ticket.pdf", PdfPrintDevice::roll(80));
    TokenIssuer issuer(m_t->station(), printout, &printer);
    m_t->station().values().printCopies = 2;
    issuer.selectEntry(service, "Consult\n");
    const IssueOutcome outcome = issuer.getEnd(*issuer.getToken(service));
    QVERIFY(outcome.issued());
    QVERIFY(printer.files().isEmpty());
    QVERIFY(m_t->prompt().shown.isEmpty());
    auto n = m_t->db().first("select count(*) from tblTicket");
    QCOMPARE((*n)->number(0), qint64(1));
}

PARLOWEN_TEST_MAIN(TestTicketPrintout)
#include "tst_ticketprintout.moc"
