/*
 * Table-driven tests of how TicketPaper reads the paper setting and printer media names and how
 * long it makes a roll page. They also cover the parsers of the output and cut settings, the
 * ESC/POS text encoder and raster picture, and the QR encoder. Each _data function lists inputs
 * with their expected result, and its paired slot checks one row. Unrecognised paper comes back as
 * an empty optional built by none(). Pictures are checked by reading the commands back with
 * readEscPos and, where zbarimg is installed, by decoding the QR image.
 */
#include "printcheck.h"

#include "core/escpos.h"
#include "core/printer.h"
#include "core/qrcode.h"

#include <QtTest>

using namespace parlowen;
using namespace parlowen::test;

// Registers the optional so it can be a QTest column and be fetched with QFETCH.
Q_DECLARE_METATYPE(std::optional<parlowen::TicketPaper>)

// The ticket paper from the station setting and from a printer's media, the length of a roll ticket, the
// text sent to an ESC/POS printer, and the QR code of a ticket's link.
class TestTicketPaper : public QObject {
    Q_OBJECT

private slots:
    void fromSetting_data();
    void fromSetting();
    void fromMediaName_data();
    void fromMediaName();
    void lengthAndMedia_data();
    void lengthAndMedia();
    void settingsOfOutputAndCut();
    void escPosText_data();
    void escPosText();
    void escPosRasterKeepsEveryDot();
    void qrCodeReadsAsItsText_data();
    void qrCodeReadsAsItsText();
};

namespace {
// Gives an empty optional of the column's exact type; a bare std::nullopt streamed into a row
// would carry another type than the column declares.
std::optional<TicketPaper> none() {
    return std::nullopt;
}
} // namespace

void TestTicketPaper::fromSetting_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<TicketPaper>>("paper");
    // Widths are read with or without a blank or unit, names in any case; blank text means the
    // printer's own paper and 9 mm is rejected as too narrow.
    QTest::newRow("58 mm") << "58 mm" << std::optional(TicketPaper::roll(58));
    QTest::newRow("bare width") << " 80 " << std::optional(TicketPaper::roll(80));
    QTest::newRow("written together") << "76mm" << std::optional(TicketPaper::roll(76));
    QTest::newRow("A4") << "a4" << std::optional(TicketPaper::a4());
    QTest::newRow("Letter") << "Letter" << std::optional(TicketPaper::letter());
    QTest::newRow("empty: the printer's own") << "" << none();
    QTest::newRow("too narrow") << "9 mm" << none();
    QTest::newRow("words") << "wide" << none();
}

void TestTicketPaper::fromSetting() {
    QFETCH(QString, text);
    QFETCH(std::optional<TicketPaper>, paper);
    QCOMPARE(TicketPaper::fromSetting(text), paper);
    // Every choice of the settings screen reads back as itself.
    for (const QString& choice : TicketPaper::settingChoices())
        QCOMPARE(TicketPaper::fromSetting(choice)->settingText(), choice);
}

void TestTicketPaper::fromMediaName_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<std::optional<TicketPaper>>("paper");
    // Media names in several naming schemes map to the nearest roll: w164h566 is 164 points, about
    // 57.9 mm, and gives the 58 mm roll, and a 3-inch roll, 76.2 mm, gives the 80 mm one.
    QTest::newRow("PPD size name") << "X80MMY200MM" << std::optional(TicketPaper::roll(80));
    QTest::newRow("PPD 58 mm") << "X58MMY3276MM" << std::optional(TicketPaper::roll(58));
    QTest::newRow("custom size") << "Custom.58x120mm" << std::optional(TicketPaper::roll(58));
    QTest::newRow("PWG roll") << "oe_roll-80_79.5x297mm" << std::optional(TicketPaper::roll(80));
    QTest::newRow("points") << "w164h566" << std::optional(TicketPaper::roll(58));
    QTest::newRow("3 inch roll") << "oe_3x11in" << std::optional(TicketPaper::roll(80));
    QTest::newRow("A4") << "A4" << std::optional(TicketPaper::a4());
    QTest::newRow("PWG letter") << "na_letter_8.5x11in" << std::optional(TicketPaper::letter());
    // 288 points is about 102 mm, which matches no roll or sheet.
    QTest::newRow("a label size") << "w288h432" << none();
    QTest::newRow("unknown") << "Photo" << none();
    QTest::newRow("nothing reported") << "" << none();
}

void TestTicketPaper::fromMediaName() {
    QFETCH(QString, name);
    QFETCH(std::optional<TicketPaper>, paper);
    QCOMPARE(TicketPaper::fromMediaName(name), paper);
}

void TestTicketPaper::lengthAndMedia_data() {
    QTest::addColumn<TicketPaper>("paper");
    QTest::addColumn<int>("contentTwips");
    QTest::addColumn<QString>("media");
    QTest::addColumn<QSizeF>("pageMm");
    // 5669 twips = 100.0 mm; with the 5 mm cut margin, rounded up to whole millimetres.
    QTest::newRow("80 mm roll") << TicketPaper::roll(80) << 5669 << "Custom.80x105mm" << QSizeF(80, 105);
    // 5700 twips is about 100.5 mm; with the 5 mm margin that is 105.5, rounded up to 106.
    QTest::newRow("58 mm roll, part of a mm") << TicketPaper::roll(58) << 5700 << "Custom.58x106mm" << QSizeF(58, 106);
    // The fraction of the width is kept in the media name, and nothing printed leaves only the 5
    // mm cut margin.
    QTest::newRow("82.5 mm roll") << TicketPaper::roll(82.5) << 0 << "Custom.82.5x5mm" << QSizeF(82.5, 5);
    // Office sheets ignore the content height and keep their standard size.
    QTest::newRow("A4 keeps its size") << TicketPaper::a4() << 5669 << "A4" << QSizeF(210, 297);
    QTest::newRow("Letter keeps its size") << TicketPaper::letter() << 5669 << "Letter" << QSizeF(215.9, 279.4);
}

void TestTicketPaper::lengthAndMedia() {
    QFETCH(TicketPaper, paper);
    QFETCH(int, contentTwips);
    QFETCH(QString, media);
    QFETCH(QSizeF, pageMm);
    QCOMPARE(paper.mediaOption(contentTwips), media);
    const QSizeF size = paper.pageSize(contentTwips).size(QPageSize::Millimeter);
    // The page size goes through QPageSize, so the check allows 0.2 mm either way.
    QVERIFY2(qAbs(size.width() - pageMm.width()) < 0.2 && qAbs(size.height() - pageMm.height()) < 0.2,
             qPrintable(QString("%1 x %2").arg(size.width()).arg(size.height())));
}

void TestTicketPaper::settingsOfOutputAndCut() {
    // The output setting ignores case, surrounding blanks and the slash, and blank text means PDF;
    // the cut setting also accepts its first letter in either case, and blank means a full cut.
    QCOMPARE(ticketOutputOf("ESC/POS"), TicketOutput::EscPos);
    QCOMPARE(ticketOutputOf(" escpos "), TicketOutput::EscPos);
    QCOMPARE(ticketOutputOf("PDF"), TicketOutput::Pdf);
    QCOMPARE(ticketOutputOf(""), TicketOutput::Pdf);
    QCOMPARE(paperCutOf("Full"), PaperCut::Full);
    QCOMPARE(paperCutOf("F"), PaperCut::Full);
    QCOMPARE(paperCutOf("Partial"), PaperCut::Partial);
    QCOMPARE(paperCutOf("p"), PaperCut::Partial);
    QCOMPARE(paperCutOf(""), PaperCut::Full);
}

void TestTicketPaper::escPosText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("plain") << "A12" << QByteArray("A12");
    QTest::newRow("Latin-1") << QString::fromUtf8("Café Ü") << QByteArray("Caf\xe9 \xdc");
    QTest::newRow("dash of code page 1252") << QString::fromUtf8("10–15 €")
                                            << QByteArray("10\x96"
                                                          "15 \x80");
    // A name holding printer commands prints them as nothing: ESC @ would reset the printer, GS V cut the paper.
    QTest::newRow("commands in text") << QString::fromLatin1("Room\x1b@ 1\x1dV\x01\n") << QByteArray("Room@ 1V");
    // Characters the code page lacks become one "?" each, including the emoji, which QString holds
    // as two UTF-16 units.
    QTest::newRow("not in the code page") << QString::fromUtf8("Ω 🎫") << QByteArray("? ?");
}

void TestTicketPaper::escPosText() {
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(EscPosPrintDevice::encode(text), bytes);
}

void TestTicketPaper::escPosRasterKeepsEveryDot() {
    // A black-and-white picture arrives dot for dot: 1 bit per dot, rows of whole bytes, height as given.
    QImage picture(20, 3, QImage::Format_RGB32);
    picture.fill(Qt::white);
    picture.setPixel(0, 0, qRgb(0, 0, 0));
    picture.setPixel(19, 2, qRgb(0, 0, 0));
    picture.setPixel(9, 1, qRgb(0, 0, 0));
    const QByteArray raster = EscPosPrintDevice::raster(picture, 20);
    // The byte array is built with an explicit length because the expected header holds zero bytes
    // that would end a C string.
    QCOMPARE(raster.left(8), QByteArray("\x1dv0\x00\x03\x00\x03\x00", 8));
    const EscPosRead read = readEscPos(raster);
    QVERIFY(read.complete);
    QCOMPARE(read.pictures.size(), 1);
    const QImage back = read.pictures.first();
    // 20 dots fill three whole bytes, so the picture reads back 24 dots wide, and the four padding
    // dots at x 20 to 23 must be white.
    QCOMPARE(back.size(), QSize(24, 3));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 24; ++x)
            QCOMPARE(back.pixelColor(x, y) == Qt::black, x < 20 && picture.pixelColor(x, y) == Qt::black);
}

void TestTicketPaper::qrCodeReadsAsItsText_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("link with capitals") << "http://queue.clinic.example:8470/t/q7Zr-AbCdEfGhIjKlMnOp";
    QTest::newRow("not ASCII") << QString::fromUtf8("https://warteschlange.example/t/Grüße");
}

void TestTicketPaper::qrCodeReadsAsItsText() {
    QFETCH(QString, text);
    const auto code = QrCode::encode(text);
    QVERIFY(code.has_value());
    // 21 modules across is the smallest QR code.
    QVERIFY(code->size() >= 21);
    const QImage picture = code->image(4);
    // image(4) draws each module as 4 x 4 pixels, with QuietZone modules of margin on each side.
    QCOMPARE(picture.width(), (code->size() + 2 * QrCode::QuietZone) * 4);
    // The quiet zone is white, the finder pattern's corner dark.
    QCOMPARE(picture.pixelColor(0, 0), QColor(Qt::white));
    // The first module inside the margin is the dark corner of the top-left finder pattern.
    QCOMPARE(picture.pixelColor(QrCode::QuietZone * 4, QrCode::QuietZone * 4), QColor(Qt::black));
    QVERIFY(!QrCode::encode(QString()).has_value());
    // 5000 characters exceed the largest QR code, so no code is made.
    QVERIFY(!QrCode::encode(QString(5000, QLatin1Char('x'))).has_value());
    // Only the decoding needs zbarimg; the checks above run either way.
    if (!haveZbar())
        QSKIP("zbarimg (zbar-tools) is not installed");
    QCOMPARE(decodeQr(picture), text);
}

QTEST_GUILESS_MAIN(TestTicketPaper)
#include "tst_ticketpaper.moc"
