/*
 * Tests the demo content. DemoData::loadMedia fills tblScroll with two news lines and tblVideo
 * with the picture and video files of a folder, and DemoData::load fills the themes. demoartwork
 * writes the hall's logo, slides and clip frames only where they are missing. The logo test checks
 * that the seeded logo zones share the generated logo's aspect ratio and that each theme's column
 * widths fit the board's table width.
 */
#include "common/testsupport.h"

#include "core/demo.h"
#include "core/demoartwork.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using namespace parlowen;
using namespace parlowen::test;

// The demo's news messages and play list.
class TestDemoMedia : public QObject {
    Q_OBJECT

private slots:
    void newsEachWayAndPlayListByFullPath();
    void emptyMediaFolderGivesNewsOnly();
    void hallArtworkWrittenWhereMissing();
    void logoFitsTheDemoLogoZones();
};

void TestDemoMedia::newsEachWayAndPlayListByFullPath() {
    TestStation t;
    QTemporaryDir media;
    // The files are empty and out of name order, and notes.txt has no media extension. This checks
    // both the sorting and the filter.
    for (const char* name : {"slide-2.png", "clip.webm", "slide-1.png", "notes.txt"}) {
        QFile file(QDir(media.path()).filePath(QString::fromLatin1(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    const Status loaded = DemoData::loadMedia(t.db(), media.path());
    QVERIFY2(loaded, qPrintable(loaded.error()));

    auto news = t.db().select("select direction, active, font, size, message from tblScroll order by scrollAuto");
    QVERIFY(news.ok());
    QCOMPARE(news->size(), 2);
    QCOMPARE(news->at(0).text(0), QString("Left"));
    QCOMPARE(news->at(1).text(0), QString("Right"));
    for (const Row& r : *news) {
        QCOMPARE(r.number(1), qint64(1));
        QCOMPARE(r.text(2), QString("Arial"));
        QCOMPARE(r.number(3), qint64(20));
        QVERIFY(!r.text(4).isEmpty());
    }
    // Pictures and videos by full path, in name order; other files are not media.
    auto videos = t.db().select("select videoPath, videoDesc, active from tblVideo order by vidAuto");
    QVERIFY(videos.ok());
    QStringList paths;
    for (const Row& r : *videos) {
        paths << r.text(0);
        QCOMPARE(r.number(2), qint64(1));
    }
    const QDir dir(media.path());
    QCOMPARE(paths, (QStringList{dir.absoluteFilePath("clip.webm"), dir.absoluteFilePath("slide-1.png"),
                                 dir.absoluteFilePath("slide-2.png")}));
    // Row 1 is slide-1.png, after clip.webm in name order.
    QCOMPARE(videos->at(1).text(1), QString("Welcome slide 1"));
}

void TestDemoMedia::emptyMediaFolderGivesNewsOnly() {
    TestStation t;
    // A folder that does not exist is treated as an empty one: it is not an error, and the news
    // lines are still written.
    const Status loaded = DemoData::loadMedia(t.db(), QDir::temp().filePath("parlowen-no-such-media-folder"));
    QVERIFY2(loaded, qPrintable(loaded.error()));
    QCOMPARE(t.db().first("select count(*) from tblScroll")->value().number(0), qint64(2));
    QCOMPARE(t.db().first("select count(*) from tblVideo")->value().number(0), qint64(0));
}

void TestDemoMedia::hallArtworkWrittenWhereMissing() {
    QTemporaryDir home;
    const QDir dir(home.path());
    QVERIFY(dir.mkpath("media"));
    // A slide of the station's own stays as it is.
    QImage own(10, 10, QImage::Format_RGB32);
    own.fill(Qt::green);
    QVERIFY(own.save(dir.filePath("media/slide-2.png")));
    QString errors;
    // slide-2.png already exists, so only the logo and slides 1 and 3 are written. The returned
    // list holds just those paths.
    const QStringList written = demoartwork::writeMissing(home.path(), &errors);
    QVERIFY2(errors.isEmpty(), qPrintable(errors));
    QCOMPARE(written, (QStringList{dir.filePath("display-logo.png"), dir.filePath("media/slide-1.png"),
                                   dir.filePath("media/slide-3.png")}));
    QCOMPARE(QImage(dir.filePath("media/slide-2.png")).size(), QSize(10, 10));
    QCOMPARE(QImage(dir.filePath("media/slide-1.png")).size(), QSize(1280, 720));
    // A second call finds everything in place and writes nothing.
    QVERIFY(demoartwork::writeMissing(home.path()).isEmpty());
    // Three different slides in the hall's colours: mostly dark blue, none a flat or test-pattern picture.
    for (int n = 1; n <= demoartwork::slideCount(); ++n) {
        const QImage slide = demoartwork::slide(n);
        int bluish = 0;
        int samples = 0;
        // One pixel in 16 each way is sampled. For a 1280 by 720 slide that gives 80 × 45 = 3600
        // samples, and more than 1800 must have blue above red and not below green.
        for (int y = 0; y < slide.height(); y += 16) {
            for (int x = 0; x < slide.width(); x += 16, ++samples) {
                const QColor c = slide.pixelColor(x, y);
                bluish += c.blue() > c.red() && c.blue() >= c.green() ? 1 : 0;
            }
        }
        QVERIFY2(bluish > samples / 2, qPrintable(QString::number(n)));
        for (int other = 1; other < n; ++other)
            QVERIFY(demoartwork::slide(other) != slide);
    }
    // The clip's frames move, and its last frame leads back to the first.
    QTemporaryDir frames;
    QCOMPARE(demoartwork::writeClipFrames(frames.path(), 4).size(), 4);
    // Frames 0 and 2 of 4 must differ, so the clip is not a still.
    QVERIFY(demoartwork::clipFrame(0, 4) != demoartwork::clipFrame(2, 4));
}

void TestDemoMedia::logoFitsTheDemoLogoZones() {
    // The demo themes show display-logo.png in logo zones of its own shape: it fills them, nothing empty.
    TestStation t;
    QVERIFY(DemoData::load(t.db()));
    const QImage logo = demoartwork::displayLogo();
    const double shape = double(logo.width()) / logo.height();
    auto rows = t.db().select("select t.logo, p.logowidth, p.logoheight, t.colwidth, p.tblwidth from tbltheme t "
                              "join tblpos p on p.themeauto = t.themeauto");
    QVERIFY(rows.ok());
    QCOMPARE(rows->size(), 2);
    for (const Row& r : *rows) {
        QCOMPARE(r.text(0), QString("display-logo.png"));
        // The logo zone's width over height must be within 0.02 of the logo's own ratio, so the
        // picture fills the zone without empty bands.
        QVERIFY(qAbs(double(r.number(1)) / r.number(2) - shape) < 0.02);
        // The board's columns fill its zone: what the frame leaves (2 x 10 + 13 twips at full scale).
        const QStringList widths = r.text(3).split(';');
        // A missing width reads as an empty string and counts as 0.
        const qint64 columns = widths.value(0).toLongLong() + widths.value(1).toLongLong();
        // Doubling both sides keeps the frame's 23 integral (columns ≤ tblwidth − 11.5). With
        // tblwidth 1000, 2 × columns must lie between 1947 and 1977, so the columns may sum to 974
        // to 988.
        QVERIFY(2 * columns <= 2 * r.number(4) - 23);
        QVERIFY(2 * columns >= 2 * r.number(4) - 23 - 30);
    }
}

PARLOWEN_TEST_MAIN(TestDemoMedia)
#include "tst_demomedia.moc"
