#include "common/testsupport.h"

#include "core/demo.h"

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
};

void TestDemoMedia::newsEachWayAndPlayListByFullPath() {
    TestStation t;
    QTemporaryDir media;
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
    QCOMPARE(videos->at(1).text(1), QString("Welcome slide 1"));
}

void TestDemoMedia::emptyMediaFolderGivesNewsOnly() {
    TestStation t;
    const Status loaded = DemoData::loadMedia(t.db(), QDir::temp().filePath("parlowen-no-such-media-folder"));
    QVERIFY2(loaded, qPrintable(loaded.error()));
    QCOMPARE(t.db().first("select count(*) from tblScroll")->value().number(0), qint64(2));
    QCOMPARE(t.db().first("select count(*) from tblVideo")->value().number(0), qint64(0));
}

PARLOWEN_TEST_MAIN(TestDemoMedia)
#include "tst_demomedia.moc"
