#include "display/newsstrip.h"
#include "display/playlist.h"

#include <QFont>
#include <QGuiApplication>
#include <QtTest>

using namespace parlowen;

namespace {

// Messages of both directions as the news table would give them, read by position.
struct FakeNews {
    QStringList left;
    QStringList right;
    int reads = 0;

    Result<Rows> operator()(const QString& direction) {
        ++reads;
        auto names =
            std::make_shared<const QStringList>(QStringList{"scrollauto", "message", "msgrtf", "msgrtf2", "active",
                                                            "font", "size", "color", "bold", "italic", "direction"});
        Rows rows;
        const QStringList& texts = direction == "Left" ? left : right;
        for (const QString& t : texts)
            rows.append(Row(names, {1, t, "", "", "1", "Arial", 20, 0xffffff, "1", "0", direction}));
        return rows;
    }
};

// Every character 100 twips wide.
int measure(const QString& text, const QFont&) {
    return 100 * static_cast<int>(text.size());
}

// Records what the video zone is asked to do; pictures and videos named "bad" fail.
class FakePlayer final : public PlaylistPlayer {
public:
    bool showPicture(const QString& file) override {
        log << "picture " + file;
        return !file.contains("bad");
    }
    bool playVideo(const QString& file, int volume) override {
        log << QString("video %1 at %2").arg(file).arg(volume);
        return !file.contains("bad");
    }
    void stopVideo() override {}
    void startPictureTimer(int ms) override { log << QString("wait %1").arg(ms); }
    void stopPictureTimer() override {}
    void startPause(int ms) override { log << QString("rest %1").arg(ms); }
    QStringList log;
};

} // namespace

// The news strip's movement tick by tick and the video zone's playlist order.
class TestDisplayMedia : public QObject {
    Q_OBJECT

private slots:
    void stripLeftThenRight();
    void stripEmptySets();
    void stripBulletMessageOnce();
    void playlistOrder();
    void playlistPictureRules_data();
    void playlistPictureRules();
    void playlistAllFailing();
};

void TestDisplayMedia::stripLeftThenRight() {
    FakeNews news{{"Hello", "Welcome"}, {"Salaam", "Hi"}};
    NewsStrip strip(std::ref(news), measure, 10000);
    strip.start();
    QCOMPARE(news.reads, 1);
    // "Left": from the right edge, the bullet's 1500 twips added, 500 twips apart.
    QCOMPARE(strip.direction(), NewsStrip::Direction::Left);
    QCOMPARE(strip.labels().size(), 2);
    QCOMPARE(strip.labels()[0].left, 10000.0);
    QCOMPARE(strip.labels()[0].width, 500 + 1500);
    QVERIFY(strip.labels()[0].bullet);
    QCOMPARE(strip.labels()[1].left, 10000.0 + 2000 + 500);
    strip.tick(30);
    QCOMPARE(strip.labels()[0].left, 9970.0);
    QCOMPARE(strip.labels()[1].left, 12470.0);
    QCOMPARE(strip.anchor(), 9970.0);
    // Until the last label's right edge has passed 0.
    const double lastRight = 12500 + 2200; // left + width of "Welcome" with its bullet
    const int ticks = static_cast<int>(std::ceil(lastRight / 30.0));
    for (int i = 1; i < ticks; ++i)
        strip.tick(30);
    QCOMPARE(strip.direction(), NewsStrip::Direction::Left);
    QVERIFY(strip.labels().last().left + strip.labels().last().width <= 0);
    strip.tick(30);
    // "Right": chained leftwards from the left edge, 100 twips apart, no bullet.
    QCOMPARE(strip.direction(), NewsStrip::Direction::Right);
    QCOMPARE(news.reads, 2);
    QCOMPARE(strip.labels()[0].left, -600.0 - 100);
    QCOMPARE(strip.labels()[1].left, -700.0 - 200 - 100);
    QVERIFY(!strip.labels()[0].bullet);
    strip.tick(50);
    QCOMPARE(strip.labels()[1].left, -950.0);
    while (strip.direction() == NewsStrip::Direction::Right)
        strip.tick(50);
    // The last "Right" message has left at the right edge: the "Left" set is read again.
    QCOMPARE(news.reads, 3);
    QCOMPARE(strip.labels()[0].left, 10000.0);
}

void TestDisplayMedia::stripEmptySets() {
    // No "Right" messages: the "Left" pass repeats, read again each time.
    FakeNews news{{"Hi"}, {}};
    NewsStrip strip(std::ref(news), measure, 1000);
    strip.start();
    for (int i = 0; i < 200 && news.reads < 2; ++i)
        strip.tick(100);
    QCOMPARE(strip.direction(), NewsStrip::Direction::Right);
    QVERIFY(strip.labels().isEmpty());
    strip.tick(100);
    QCOMPARE(strip.direction(), NewsStrip::Direction::Left);
    QCOMPARE(news.reads, 3);
    QCOMPARE(strip.labels().size(), 1);

    // No "Left" messages: nothing runs, and the table is read at most once a second, not at every tick.
    FakeNews empty;
    NewsStrip idle(std::ref(empty), measure, 1000);
    idle.setNow(0);
    idle.start();
    for (int ms = 5; ms < 1000; ms += 5) {
        idle.setNow(ms);
        idle.tick(30);
    }
    QCOMPARE(empty.reads, 1);
    idle.setNow(1000);
    idle.tick(30);
    QCOMPARE(empty.reads, 2);
    QVERIFY(idle.labels().isEmpty());
    // Messages added meanwhile show at the next read.
    empty.left = QStringList{"New"};
    idle.setNow(2000);
    idle.tick(30);
    QCOMPARE(idle.labels().size(), 1);
}

void TestDisplayMedia::stripBulletMessageOnce() {
    FakeNews news{{"Hi"}, {}};
    NewsStrip strip(std::ref(news), measure, 1000);
    strip.setBulletMissing("The picture bullet.gif cannot be loaded");
    strip.start();
    QCOMPARE(strip.takeBulletError(), QString("The picture bullet.gif cannot be loaded"));
    for (int i = 0; i < 500; ++i)
        strip.tick(100);
    QVERIFY(news.reads > 3);
    QCOMPARE(strip.takeBulletError(), QString());
    strip.start(); // a new start of the strip says it again
    QCOMPARE(strip.takeBulletError(), QString("The picture bullet.gif cannot be loaded"));
}

void TestDisplayMedia::playlistOrder() {
    QStringList entries{"/m/one.webm", "/m/slide.JPG", "/m/two.mp4"};
    FakePlayer player;
    Playlist list([&entries]() -> Result<QStringList> { return entries; }, player, 5, 5000);
    list.start();
    list.ended();          // first video ends
    list.pictureTimeout(); // picture time over
    list.ended();          // second video ends: the first again
    QCOMPARE(player.log, QStringList({"video /m/one.webm at 50", "picture /m/slide.JPG", "wait 5000",
                                      "video /m/two.mp4 at 50", "video /m/one.webm at 50"}));
    // The list is read again for every entry: a removed entry is not shown.
    entries.removeAt(1);
    player.log.clear();
    list.ended();
    QCOMPARE(player.log, QStringList({"video /m/two.mp4 at 50"}));
}

void TestDisplayMedia::playlistPictureRules_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("picture");
    QTest::newRow("jpg lower case") << "/m/a.jpg" << true;
    QTest::newRow("JPG upper case") << "/m/a.JPG" << true;
    QTest::newRow("jpeg") << "/m/a.jpeg" << true;
    QTest::newRow("png") << "/m/a.png" << true;
    QTest::newRow("four-letter video") << "/m/a.webm" << false;
    QTest::newRow("no extension") << "/m/jpg" << false;
}

void TestDisplayMedia::playlistPictureRules() {
    QFETCH(QString, path);
    QFETCH(bool, picture);
    QCOMPARE(Playlist::isPicture(path), picture);
    // A picture time of 0 keeps the first picture: no timer.
    FakePlayer player;
    Playlist list([&path]() -> Result<QStringList> { return QStringList{path}; }, player, 10, 0);
    list.start();
    QCOMPARE(player.log, QStringList({picture ? "picture " + path : "video " + path + " at 100"}));
}

void TestDisplayMedia::playlistAllFailing() {
    QStringList entries{"/m/bad1.webm", "/m/bad2.jpg", "/m/bad3.mp4"};
    FakePlayer player;
    Playlist list([&entries]() -> Result<QStringList> { return entries; }, player, 5, 5000);
    list.start();
    // Each entry is tried once, then the list rests instead of trying again at once.
    QCOMPARE(player.log,
             QStringList({"video /m/bad1.webm at 50", "picture /m/bad2.jpg", "video /m/bad3.mp4 at 50", "rest 30000"}));
    // A failure reported later by the player (a missing codec) skips to the next entry.
    entries = QStringList{"/m/one.webm", "/m/two.webm"};
    player.log.clear();
    list.pauseOver();
    list.failed();
    QCOMPARE(player.log, QStringList({"video /m/one.webm at 50", "video /m/two.webm at 50"}));
    // An empty list shows nothing and looks again after the rest.
    entries.clear();
    player.log.clear();
    list.ended();
    QCOMPARE(player.log, QStringList({"rest 30000"}));
}

QTEST_GUILESS_MAIN(TestDisplayMedia)

#include "tst_displaymedia.moc"
