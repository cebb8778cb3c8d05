#include "common/screentest.h"
#include "common/testsupport.h"

#include "app/screenwiring.h"
#include "shell/ui/frmmain.h"

#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QtTest>

using namespace parlowen;
using namespace parlowen::test;

// Screens opening one after another share the station's one connection; it is replaced only when it broke, and
// then the holders are told.
class TestSharedConnection : public QObject {
    Q_OBJECT

private slots:
    void init() { m_station = std::make_unique<TestStation>(); }
    void cleanup() {
        deleteTopLevelWindows();
        m_station.reset();
    }

    void screensKeepTheConnection();

private:
    std::unique_ptr<TestStation> m_station;
};

void TestSharedConnection::screensKeepTheConnection() {
    Station& station = m_station->station();
    addDept(m_station->db(), "Radiology");
    frmMain main(station);
    wireScreens(main, station);
    main.load();
    const std::shared_ptr<Database> shared = station.sharedDb();
    QVERIFY(shared);
    std::shared_ptr<Database> told;
    int replaced = 0;
    connect(&station, &Station::connectionReplaced, this, [&](const std::shared_ptr<Database>& database) {
        told = database;
        ++replaced;
    });

    // The kiosk, the lists, the edit screens and the settings screen each open and close twice.
    for (int round = 0; round < 2; ++round) {
        for (const char* item : {"printTicket", "deptLst", "Servlst", "Counter", "compdet", "userLst", "settings"}) {
            main.action(QString::fromLatin1(item))->trigger();
            QApplication::processEvents();
        }
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w != &main && w->isVisible())
                w->close();
        }
        QApplication::processEvents();
    }
    QCOMPARE(replaced, 0);
    QCOMPARE(station.sharedDb(), shared);

    // A connection that broke (a server restart) is replaced by the next screen that opens, once.
    shared->handle().close();
    main.action("deptLst")->trigger();
    QCOMPARE(replaced, 1);
    QVERIFY(told && told != shared);
    QCOMPARE(station.sharedDb(), told);
    QVERIFY(told->isAlive());
    QVERIFY(m_station->prompt().shown.isEmpty());
}

PARLOWEN_GUI_TEST_MAIN(TestSharedConnection)
#include "tst_sharedconnection.moc"
