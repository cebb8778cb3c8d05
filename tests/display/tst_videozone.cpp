#include "display/ui/videozone.h"

#include <QApplication>
#include <QMediaPlayer>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace parlowen;

// The video zone on the real media backend: a short clip made here plays to its end, the playlist goes on to
// the picture and comes back to the clip, with the call flash's text over it.
class TestVideoZone : public QObject {
    Q_OBJECT

private slots:
    void realClipPlaysToItsEnd();
};

void TestVideoZone::realClipPlaysToItsEnd() {
    const QString gst = QStandardPaths::findExecutable("gst-launch-1.0");
    if (gst.isEmpty())
        QSKIP("gst-launch-1.0 (gstreamer1.0-tools) is not installed");
    QTemporaryDir dir;
    const QString clip = dir.filePath("clip.webm");
    QCOMPARE(QProcess::execute(gst, {"-q", "videotestsrc", "num-buffers=20", "pattern=ball", "!",
                                     "video/x-raw,width=320,height=240,framerate=20/1", "!", "vp8enc", "!", "webmmux",
                                     "!", "filesink", "location=" + clip}),
             0);
    const QString picture = dir.filePath("slide.png");
    QImage slide(64, 48, QImage::Format_RGB32);
    slide.fill(Qt::darkBlue);
    QVERIFY(slide.save(picture));

    VideoZone zone;
    zone.place(QRect(0, 0, 320, 240));
    QStringList entries{clip, picture, dir.filePath("missing.webm")};
    zone.startPlaylist([&entries]() -> Result<QStringList> { return entries; }, 5, 1000);
    zone.setOverlay("Token A1 > Room 1", 100, 300, "Arial Black", 20, 0xC0C0C0);
    zone.show();
    QVERIFY(zone.player());
    QSignalSpy status(zone.player(), &QMediaPlayer::mediaStatusChanged);
    QTRY_VERIFY_WITH_TIMEOUT(status.contains(QVariantList{QVariant::fromValue(QMediaPlayer::EndOfMedia)}), 20000);
    // After the clip the picture, whose time runs out into the missing file, which is skipped: the clip again.
    QCOMPARE(zone.overlayText(), QString("Token A1 > Room 1"));
    QTRY_COMPARE_WITH_TIMEOUT(zone.playlist()->position(), 1, 5000);
    QCOMPARE(zone.playlist()->current(), picture);
    QTRY_COMPARE_WITH_TIMEOUT(zone.playlist()->position(), 0, 10000);
    QCOMPARE(zone.playlist()->current(), clip);
    QTRY_COMPARE_WITH_TIMEOUT(zone.player()->playbackState(), QMediaPlayer::PlayingState, 10000);
}

QTEST_MAIN(TestVideoZone)

#include "tst_videozone.moc"
