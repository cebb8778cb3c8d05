/*
 * Prints tickets through TicketPrintout onto PDF and ESC/POS devices, then reads the output back
 * to check the lines and their order, placement, page length, logo, extras and QR code. init gives
 * every test function and data row a fresh TestStation, which cleanup drops, while the PDFs go
 * into one temporary folder kept for the whole test object. Company details are written to tblcomp
 * by setCompany and loaded by getcompDet, and loadLogo reads logo.jpg from the station home. Each
 * device lives inside braces, so it is destroyed before its file is read back.
 */
#include "common/pdftext.h"
#include "common/testsupport.h"
#include "printcheck.h"

#include "core/escpos.h"

#include "ticketing/ticketprinter.h"
#include "ticketing/ticketprintout.h"
#include "ticketing/tokenissuer.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QtTest>

using namespace parlowen;
using namespace parlowen::test;

Q_DECLARE_METATYPE(parlowen::TicketPaper)
Q_DECLARE_METATYPE(parlowen::TicketExtras)

// The printed ticket read back from PDF: its lines, their order, their placement on a wide page and on a roll.
class TestTicketPrintout : public QObject {
    Q_OBJECT

private slots:
    // QTest calls this before every test function and every data row, so no database rows carry
    // over between them.
    void init();
    void cleanup();

    void layout_data();
    void layout();
    void nowServing();
    void logoAndEmptyCompany();
    void failingPrinterStillStoresTheTicket();
    void pageAsLongAsTheTicket_data();
    void pageAsLongAsTheTicket();
    void longLinesWrapInsideThePaper();
    void extrasUnderNowServing_data();
    void extrasUnderNowServing();
    void escPosTicket_data();
    void escPosTicket();

private:
    // Files share one folder for all tests, so a later test writing the same name replaces the
    // earlier file.
    QString pdf(const QString& name) const { return QDir(m_dir.path()).filePath(name); }
    // Leaves exactly one company row, with id 1; a failing QVERIFY here only returns from this
    // helper, and the calling test goes on.
    void setCompany(const QString& name, const QString& address);
    // A logo blue on the left, red at its right edge: the red shows only when the whole logo is on the page.
    void writeLogo();

    // Holds the PDFs of every test until the test object is destroyed.
    QTemporaryDir m_dir;
    // A pointer so that init and cleanup can replace the station for each test.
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
    QTest::addColumn<TicketPaper>("page");
    // The rolls come from PdfPrintDevice::roll and the sheet from TicketPaper, so both ways of
    // giving paper are covered.
    QTest::newRow("A4 page") << TicketPaper::a4();
    QTest::newRow("80 mm roll") << PdfPrintDevice::roll(80);
    QTest::newRow("58 mm roll") << PdfPrintDevice::roll(58);
}

void TestTicketPrintout::layout() {
    QFETCH(TicketPaper, page);
    setCompany("Riverside Clinic", "12 River Road");
    TicketPrintout printout(m_t->station());
    QVERIFY(printout.getcompDet().ok());
    QCOMPARE(printout.companyName(), QString("Riverside Clinic"));

    const QString file = pdf("layout.pdf");
    {
        PdfPrintDevice device(file, page);
        QVERIFY(device.isOpen());
        // The caption holds a line break and prints as two lines; "A7" becomes the "Now Serving"
        // line.
        printout.printTicket(device, "A12", "Consult\nGeneral doctor", "General doctor", "A7", m_t->clock().now());
    }
    const PdfPage read = readPdfPage(file);
    QVERIFY(read.width > 0);
    QStringList texts;
    for (const PdfLine& l : read.lines)
        texts << l.text;
    const QString dateLine = TicketPrintout::dateTimeText(m_t->clock().now());
    // Eleven lines in this order; the indices below rely on it: 0 name, 1 address, 2 date, 3 and 4
    // caption, 5 token, 6 description, 7 now serving, 8 thanks, 9 dashes, 10 footer.
    QCOMPARE(texts, (QStringList{"Riverside Clinic", "12 River Road", dateLine, "Consult", "General doctor", "A12",
                                 "General doctor", "Now Serving : A7", "Thank you for waiting",
                                 QString(35, QLatin1Char('-')), "Powered By Corvantis"}));
    // The text extractor may render the footer with one or two blanks after "By", so either is
    // accepted.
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
    // The first caption line must start where the wider second line would start if it were
    // centred: (width - second line's width) / 2, within 1.5 points.
    QVERIFY2(qAbs(read.lines.at(3).xMin - (read.width - (second.xMax - second.xMin)) / 2) < 1.5,
             qPrintable(QString::number(read.lines.at(3).xMin)));
    // The address is indented by ten blanks of Arial 10 (about 28 points); the caption's second line is at the margin.
    QVERIFY2(read.lines.at(1).xMin > 20 && read.lines.at(1).xMin < 36,
             qPrintable(QString::number(read.lines.at(1).xMin)));
    // The caption's second line starts within one point of the left margin.
    QVERIFY(read.lines.at(4).xMin < 1);
    // Text begins below y = 700 twips (35 points) after one empty line.
    QVERIFY(read.lines.at(0).yMin > 35 + 8);
    QVERIFY(read.lines.at(0).yMin < 35 + 20);
    // The token is the large line; the lines run down the page without overlapping.
    QVERIFY(read.lines.at(5).yMax - read.lines.at(5).yMin > 30);
    // Each line starts no higher than the previous line's bottom, with half a point of tolerance.
    for (int i = 1; i < read.lines.size(); ++i)
        QVERIFY(read.lines.at(i).yMin >= read.lines.at(i - 1).yMax - 0.5);
    // No logo.jpg was written into the fresh home, so no image is placed.
    QCOMPARE(pdfImageCount(file), 0);
}

void TestTicketPrintout::nowServing() {
    Database& db = m_t->db();
    const qint64 dept = addDept(db, "General");
    const auto service = static_cast<qint32>(addService(db, dept, "Consult", "A", 1, 99, 1, "General doctor"));
    const auto otherService = static_cast<qint32>(addService(db, dept, "Lab", "L", 1, 99));
    TicketPrintout printout(m_t->station());
    // With no ticket rows at all, the service has no now-serving token.
    QCOMPARE(*printout.getNowServing(service), QString());

    // Inserts a ticket row directly; a call value of "1" marks it called and "0" waiting, and the
    // token is the service's prefix followed by the number.
    const auto ticket = [&](qint32 s, int no, const QString& day, const QString& call) {
        QVERIFY(db.exec("insert into tblTicket (servAuto, tickno, tickDate, tickTime, call, no_abr, attended, ttype, "
                        "appTime) values (?, ?, ?, ?, ?, ?, 0, 'N', '08:00')",
                        {s, no, day, "08:00:00", call, (s == service ? "A" : "L") + QString::number(no)}));
    };
    ticket(service, 9, "2026-03-01", "1");      // called yesterday
    ticket(otherService, 4, "2026-03-02", "1"); // another service
    // Neither the called ticket of another day nor the one of another service counts.
    QCOMPARE(*printout.getNowServing(service), QString());

    const QString first = pdf("first.pdf");
    PdfTicketPrinter printer(first, PdfPrintDevice::roll(80));
    QVERIFY(printout.startPrint(printer, "A1", service, "Consult\nGeneral doctor", "General doctor").ok());
    // With nothing served the line carries no token; no company was set, so it is the sixth line
    // here.
    QCOMPARE(readPdfPage(first).lines.at(5).text, QString("Now Serving :"));

    ticket(service, 2, "2026-03-02", "1");
    ticket(service, 3, "2026-03-02", "1");
    ticket(service, 5, "2026-03-02", "0"); // waiting, not served
    // Of today's tickets for this service, A2 and A3 are called and A5 is waiting, so A3 is shown;
    // yesterday's A9 is ignored although its number is higher.
    QCOMPARE(*printout.getNowServing(service), QString("A3"));
    const QString second = pdf("second.pdf");
    PdfTicketPrinter printer2(second, PdfPrintDevice::roll(80));
    // A one-line caption moves the token up to the third line and now serving to the fifth.
    QVERIFY(printout.startPrint(printer2, "A6", service, "Consult", "General doctor").ok());
    const PdfPage read = readPdfPage(second);
    QCOMPARE(read.lines.at(2).text, QString("A6"));
    QCOMPARE(read.lines.at(4).text, QString("Now Serving : A3"));
}

void TestTicketPrintout::logoAndEmptyCompany() {
    // Both fields empty, to check that they leave no blank lines behind.
    setCompany("", "");
    TicketPrintout printout(m_t->station());
    QVERIFY(printout.getcompDet().ok());
    // The fresh home has no logo.jpg, so the logo stays null.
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

    // A plain block in roughly the logo's shape; only its presence is checked.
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
    // The logo adds one image but no text lines and leaves the date where it was, within half a
    // point.
    QCOMPARE(with.lines.size(), without.lines.size());
    QVERIFY(qAbs(with.lines.at(0).yMin - without.lines.at(0).yMin) < 0.5);

    // The company row missing altogether prints the same as empty fields.
    QVERIFY(m_t->db().exec("delete from tblcomp"));
    // A missing company row still loads without error and gives empty name and address.
    QVERIFY(printout.getcompDet().ok());
    QVERIFY(printout.companyName().isEmpty() && printout.companyAddress().isEmpty());
}

void TestTicketPrintout::failingPrinterStillStoresTheTicket() {
    const qint64 dept = addDept(m_t->db(), "General");
    const auto service = static_cast<qint32>(addService(m_t->db(), dept, "Consult", "A", 1, 99));
    TicketPrintout printout(m_t->station());
    // The folder does not exist, so writing the PDF fails on every copy.
    PdfTicketPrinter printer("/nonexistent-folder/ticket.pdf", PdfPrintDevice::roll(80));
    TokenIssuer issuer(m_t->station(), printout, &printer);
    // Two copies are asked for, so printing is attempted more than once.
    m_t->station().values().printCopies = 2;
    issuer.selectEntry(service, "Consult\n");
    const IssueOutcome outcome = issuer.getEnd(*issuer.getToken(service));
    // The ticket still counts as issued, with no file written, no prompt shown and one row stored.
    QVERIFY(outcome.issued());
    QVERIFY(printer.files().isEmpty());
    QVERIFY(m_t->prompt().shown.isEmpty());
    auto n = m_t->db().first("select count(*) from tblTicket");
    QCOMPARE((*n)->number(0), qint64(1));
}

void TestTicketPrintout::writeLogo() {
    // Twice the earlier logo's size; the last 60 columns are red, the rest blue.
    QImage logo(784, 217, QImage::Format_RGB32);
    logo.fill(QColor(0, 0, 160));
    for (int y = 0; y < logo.height(); ++y)
        for (int x = logo.width() - 60; x < logo.width(); ++x)
            logo.setPixelColor(x, y, QColor(230, 0, 0));
    QVERIFY(logo.save(QDir(m_t->home()).filePath("logo.jpg"), nullptr, 95));
}

void TestTicketPrintout::pageAsLongAsTheTicket_data() {
    QTest::addColumn<TicketPaper>("paper");
    QTest::addColumn<bool>("withLogo");
    QTest::addColumn<bool>("withExtras");
    QTest::newRow("58 mm roll") << TicketPaper::roll(58) << true << false;
    QTest::newRow("80 mm roll") << TicketPaper::roll(80) << true << false;
    QTest::newRow("80 mm roll, no logo") << TicketPaper::roll(80) << false << false;
    QTest::newRow("58 mm roll with extras") << TicketPaper::roll(58) << true << true;
    QTest::newRow("A4 sheet") << TicketPaper::a4() << true << false;
}

void TestTicketPrintout::pageAsLongAsTheTicket() {
    QFETCH(TicketPaper, paper);
    QFETCH(bool, withLogo);
    QFETCH(bool, withExtras);
    setCompany("Riverside Clinic", "12 River Road");
    if (withLogo)
        writeLogo();
    TicketPrintout printout(m_t->station());
    printout.loadLogo();
    QVERIFY(printout.getcompDet().ok());
    TicketExtras extras;
    if (withExtras)
        extras = {4, QStringLiteral("about 10–15 min"), QStringLiteral("http://queue.example:8470/t/AbC123")};

    const QString file = pdf("roll.pdf");
    int content = 0;
    {
        PdfPrintDevice device(file, paper);
        QVERIFY(printout.printTicket(device, "A12", "Consult\nGeneral doctor", "General doctor", "A7",
                                     m_t->clock().now(), extras));
        // Read while the device still exists, before it is destroyed at the closing brace.
        content = device.contentHeight();
    }
    // PDF points per millimetre.
    const double mm = 72 / 25.4;
    const QSizeF size = pdfPageSize(file);
    QVERIFY(size.isValid());
    if (!paper.isRoll()) {
        // An office sheet keeps its own size.
        QVERIFY(qAbs(size.width() - 595) < 1 && qAbs(size.height() - 842) < 1);
        return;
    }
    // The page is as wide as the roll, within one point.
    QVERIFY2(qAbs(size.width() - paper.widthMm() * mm) < 1, qPrintable(QString::number(size.width())));
    // Exactly as long as what is printed plus the cut margin, in whole millimetres: never the old 200 mm.
    const int length = TicketPaper::lengthMm(content);
    QVERIFY2(qAbs(size.height() - length * mm) < 1,
             qPrintable(QString("%1 pt for %2 mm").arg(size.height()).arg(length)));
    // Shorter than 190 mm, though the logo and extras are included.
    QVERIFY(length < 190);
    const PdfPage page = readPdfPage(file);
    QCOMPARE(page.lines.last().text, QString("Powered By Corvantis"));
    // The footer is the last thing on the page, a cut margin above its end.
    const double below = size.height() - page.lines.last().yMax;
    QVERIFY2(below > TicketPaper::CutMarginMm * mm - 2 && below < (TicketPaper::CutMarginMm + 2) * mm,
             qPrintable(QString::number(below / mm)));
    if (withLogo) {
        QCOMPARE(pdfImageCount(file), 1);
        // The whole logo is on the page: its red right edge is drawn.
        const QImage drawn = renderPdf(file, 100);
        QVERIFY(!drawn.isNull());
        // Both colours must appear in the rendering; the red appears only if the logo's right edge
        // is on the page.
        QVERIFY(hasColour(drawn, QColor(230, 0, 0)));
        QVERIFY(hasColour(drawn, QColor(0, 0, 160)));
    }
}

void TestTicketPrintout::longLinesWrapInsideThePaper() {
    // Name, address and description are all wider than a 58 mm roll.
    const QString name = "Riverside Community Health and Family Care Centre of the Northern Districts";
    const QString address = "Building 12, Second Floor, River Road Industrial Estate, Northbridge 40021";
    const QString description = "Blood pressure, weight and height checks before the doctor sees you";
    setCompany(name, address);
    TicketPrintout printout(m_t->station());
    QVERIFY(printout.getcompDet().ok());
    const QString file = pdf("wrap.pdf");
    {
        PdfPrintDevice device(file, TicketPaper::roll(58));
        QVERIFY(printout.printTicket(device, "T7", "Triage\n" + description, description, "", m_t->clock().now()));
    }
    const PdfPage page = readPdfPage(file);
    QStringList words;
    for (const PdfLine& line : page.lines) {
        // Each line stays within the page width, with half a point of tolerance.
        QVERIFY2(
            line.xMin > -0.5 && line.xMax < page.width + 0.5,
            qPrintable(
                QString("%1 runs from %2 to %3 of %4").arg(line.text).arg(line.xMin).arg(line.xMax).arg(page.width)));
        // Splitting on blanks and joining again makes wrapped lines comparable with the original
        // text, whichever blank the wrapping chose.
        words << line.text.split(' ');
    }
    // Nothing is lost to the wrapping: every word is printed, in order.
    const QString all = words.join(' ');
    // The caption's two lines join into "Triage " followed by the description.
    for (const QString& text : {name, address, "Triage " + description, description})
        QVERIFY2(all.contains(text), qPrintable(text));
    // The name takes several lines, each centred.
    QVERIFY(page.lines.at(0).text.size() < name.size());
    QVERIFY(qAbs(page.lines.at(0).centre() - page.width / 2) < 1.5);
}

void TestTicketPrintout::extrasUnderNowServing_data() {
    QTest::addColumn<TicketExtras>("extras");
    QTest::addColumn<QStringList>("lines");
    const QString link = "https://queue.clinic.example:8470/t/q7Zr-AbCdEfGhIjKlMnOp";
    // Fields are people ahead, estimated wait and link; "People ahead : 0" shows that zero still
    // prints a line.
    QTest::newRow("all") << TicketExtras{4, "about 10–15 min", link}
                         << QStringList{"People ahead : 4", "Estimated wait : about 10–15 min"};
    QTest::newRow("nobody ahead") << TicketExtras{0, "under 5 min", {}}
                                  << QStringList{"People ahead : 0", "Estimated wait : under 5 min"};
    // No count and no wait print no extra lines; only the link and its code are added.
    QTest::newRow("link only") << TicketExtras{std::nullopt, {}, link} << QStringList{};
    QTest::newRow("none") << TicketExtras{} << QStringList{};
}

void TestTicketPrintout::extrasUnderNowServing() {
    QFETCH(TicketExtras, extras);
    QFETCH(QStringList, lines);
    const QString file = pdf("extras.pdf");
    TicketPrintout printout(m_t->station());
    {
        PdfPrintDevice device(file, TicketPaper::roll(80));
        QVERIFY(printout.printTicket(device, "A3", "Consult", "General doctor", "A1", m_t->clock().now(), extras));
    }
    const PdfPage page = readPdfPage(file);
    QStringList texts;
    for (const PdfLine& l : page.lines)
        texts << l.text;
    const qsizetype serving = texts.indexOf("Now Serving : A1");
    QVERIFY2(serving >= 0, qPrintable(texts.join('|')));
    // The expected extra lines follow the now-serving line directly, in order.
    QCOMPARE(texts.mid(serving + 1, lines.size()), lines);
    const qsizetype thanks = texts.indexOf("Thank you for waiting");
    if (extras.link.isEmpty()) {
        // Without a link, the thanks line comes right after the extra lines.
        QCOMPARE(thanks, serving + 1 + lines.size());
        return;
    }
    // The link under its code, and the code reads as the link.
    const QString linkText = texts.mid(serving + 1 + lines.size(), thanks - serving - 1 - lines.size()).join("");
    QCOMPARE(linkText, extras.link);
    if (!haveZbar())
        QSKIP("zbarimg (zbar-tools) is not installed");
    // The page is rendered to an image and the QR code on it must decode to the link.
    QCOMPARE(decodeQr(renderPdf(file, 200)), extras.link);
}

void TestTicketPrintout::escPosTicket_data() {
    QTest::addColumn<TicketPaper>("paper");
    QTest::addColumn<QString>("cut");
    QTest::addColumn<QByteArray>("cutCommand");
    QTest::newRow("58 mm, full") << TicketPaper::roll(58) << "Full" << QByteArray("\x1dV\x41\x00", 4);
    QTest::newRow("80 mm, partial") << TicketPaper::roll(80) << "Partial" << QByteArray("\x1dV\x42\x00", 4);
    // "F" is the value of a cut setting never changed, and it gives a full cut.
    QTest::newRow("never set: full") << TicketPaper::roll(80) << "F" << QByteArray("\x1dV\x41\x00", 4);
}

void TestTicketPrintout::escPosTicket() {
    QFETCH(TicketPaper, paper);
    QFETCH(QString, cut);
    QFETCH(QByteArray, cutCommand);
    // An escape character inside the name checks that text cannot carry printer commands.
    setCompany("Riverside\x1b@ Clinic", "12 River Road");
    writeLogo();
    TicketPrintout printout(m_t->station());
    printout.loadLogo();
    QVERIFY(printout.getcompDet().ok());
    QByteArray delivered;
    // The callback keeps the bytes that would go to the printer.
    EscPosPrintDevice device(paper, paperCutOf(cut), [&delivered](const QByteArray& commands) {
        delivered = commands;
        return QString();
    });
    const QString link = "http://queue.example/t/Zq9";
    QVERIFY(printout.printTicket(device, "A12", "Consult", "General doctor", "A7", m_t->clock().now(),
                                 {4, "about 10–15 min", link}));
    // The bytes sent must be the same as those the device holds.
    QCOMPARE(delivered, device.commands());

    const EscPosRead read = readEscPos(delivered);
    QVERIFY(read.complete);
    // Initialise first, the cut last, nothing after it.
    QCOMPARE(read.commands.first(), QByteArray("\x1b@"));
    QCOMPARE(read.commands.last(), cutCommand);
    QVERIFY(delivered.endsWith(cutCommand));
    QStringList texts;
    const int dots = EscPosPrintDevice::dotsAcross(paper);
    for (const EscPosLine& line : read.lines) {
        // Blank lines are left out of the text list but still checked for width.
        if (!line.text.trimmed().isEmpty())
            texts << QString::fromLatin1(line.text.trimmed());
        // Every line fits across the paper.
        QVERIFY2(line.dots() <= dots, line.text.constData());
    }
    // The company's escape character is not passed on as a command.
    QCOMPARE(texts.first(), QString("Riverside@ Clinic"));
    const auto token = std::find_if(read.lines.begin(), read.lines.end(),
                                    [](const EscPosLine& l) { return l.text.trimmed() == "A12"; });
    QVERIFY(token != read.lines.end());
    QVERIFY(token->doubleSize && token->bold);
    // Centred by leading blanks of the printer's own characters.
    const auto thanks = std::find_if(read.lines.begin(), read.lines.end(),
                                     [](const EscPosLine& l) { return l.text.trimmed() == "Thank you for waiting"; });
    QVERIFY(thanks != read.lines.end());
    QVERIFY(!thanks->doubleSize && thanks->smallFont);
    QVERIFY(qAbs(thanks->text.indexOf('T') - (dots / 9 - 21) / 2) <= 1);
    const qsizetype serving = texts.indexOf("Now Serving : A7");
    QVERIFY(serving > 0);
    QCOMPARE(texts.at(serving + 1), QString("People ahead : 4"));
    // The wait text goes through the same code-page encoding that escPosText checks.
    QCOMPARE(texts.at(serving + 2), QString::fromLatin1("Estimated wait : about 10\x96"
                                                        "15 min"));
    QCOMPARE(texts.at(serving + 3), link);
    // Two pictures: the logo, no wider than the paper, and the QR code, which reads as the link.
    QCOMPARE(read.pictures.size(), 2);
    QVERIFY(read.pictures.at(0).width() <= EscPosPrintDevice::dotsAcross(paper));
    // The logo is scaled to more than half of the paper's dots but not beyond its full width.
    QVERIFY(read.pictures.at(0).width() > EscPosPrintDevice::dotsAcross(paper) / 2);
    if (!haveZbar())
        QSKIP("zbarimg (zbar-tools) is not installed");
    // The second picture is the QR code, which must decode to the link.
    QCOMPARE(decodeQr(read.pictures.at(1)), link);
}

PARLOWEN_TEST_MAIN(TestTicketPrintout)
#include "tst_ticketprintout.moc"
