#include "common/testsupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace parlowen;
using namespace parlowen::test;

class TestCtlCore : public QObject {
    Q_OBJECT

private slots:
    void initDemoSchema();
    void initWritesPathFileForNewFolder();
    void optionsBeforeOrAfterCommand_data();
    void optionsBeforeOrAfterCommand();
    void usageErrors_data();
    void usageErrors();
    void help();
    void unreachableDatabase();
};

void TestCtlCore::initDemoSchema() {
    TestStation t(false);
    const QStringList home = {QStringLiteral("--home"), t.home(), QStringLiteral("--settings"), t.settingsDir()};

    CtlRun first = runCtl(QStringList{QStringLiteral("init")} + home);
    QVERIFY2(first.exitCode == 0, qPrintable(first.err));
    CtlRun second = runCtl(QStringList{QStringLiteral("init")} + home);
    QCOMPARE(second.exitCode, 0);
    QVERIFY2(second.out.contains(QStringLiteral("up to date")), qPrintable(second.out));

    CtlRun demo = runCtl(QStringList{QStringLiteral("demo")} + home);
    QVERIFY2(demo.exitCode == 0, qPrintable(demo.err));
    CtlRun again = runCtl(QStringList{QStringLiteral("demo")} + home);
    QCOMPARE(again.exitCode, 3);
    QVERIFY(again.err.contains(QStringLiteral("already holds a catalogue")));

    CtlRun schema = runCtl(QStringList{QStringLiteral("schema"), QStringLiteral("--json")} + home);
    QVERIFY2(schema.exitCode == 0, qPrintable(schema.err));
    const QJsonArray tables = QJsonDocument::fromJson(schema.out.toUtf8()).array();
    QCOMPARE(tables.size(), 13);
    QHash<QString, QJsonObject> byName;
    for (const QJsonValue& v : tables)
        byName.insert(v.toObject().value(QStringLiteral("table")).toString(), v.toObject());
    QCOMPARE(byName.value(QStringLiteral("tblTicket")).value(QStringLiteral("columns")).toArray().at(5).toString(),
             QStringLiteral("call"));
    QCOMPARE(byName.value(QStringLiteral("tbltheme")).value(QStringLiteral("columns")).toArray().size(), 47);
    QVERIFY(byName.value(QStringLiteral("tblDept")).value(QStringLiteral("rows")).toInt() >= 4);
    QVERIFY(byName.value(QStringLiteral("tblCounter")).value(QStringLiteral("rows")).toInt() >= 2);
    QCOMPARE(byName.value(QStringLiteral("tbluser")).value(QStringLiteral("rows")).toInt(), 1);
    // "Black H" and the hall theme, each with its zone row.
    QCOMPARE(byName.value(QStringLiteral("tbltheme")).value(QStringLiteral("rows")).toInt(), 2);
    QCOMPARE(byName.value(QStringLiteral("tblpos")).value(QStringLiteral("rows")).toInt(), 2);

    // Demo departments cover the four types, and the theme is the one the settings screen offers first.
    t.station().readPathFile();
    QVERIFY(t.station().openConnection());
    auto types = t.db().select(QStringLiteral("select distinct deptDesc from tblDept order by deptDesc"));
    QVERIFY(types.ok());
    QStringList names;
    for (const Row& r : *types)
        names << r.text(0);
    QCOMPARE(names, (QStringList{"Appointment", "Emergency", "Report", "Walk-In"}));
    auto theme = t.db().first(QStringLiteral("select themename from tbltheme order by themeauto"));
    QCOMPARE((*theme)->text(0), QStringLiteral("Black H"));
    auto company = t.db().first(QStringLiteral("select compName from tblcomp where compAuto = 1"));
    QVERIFY(!(*company)->text(0).isEmpty());

    CtlRun text = runCtl(QStringList{QStringLiteral("schema")} + home);
    QCOMPARE(text.exitCode, 0);
    QVERIFY(text.out.contains(QStringLiteral("tblTicket (0 rows)")));
    QVERIFY(text.out.contains(QStringLiteral("  5 call\n")));
}

void TestCtlCore::initWritesPathFileForNewFolder() {
    if (backendUnderTest() != Backend::Sqlite)
        QSKIP("a new program folder gets the embedded database");
    QTemporaryDir dir;
    const QString home = dir.filePath(QStringLiteral("station"));
    CtlRun run = runCtl({QStringLiteral("init"), QStringLiteral("--home"), home});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QVERIFY(QFile::exists(home + QStringLiteral("/path.txt")));
    QVERIFY(QFile::exists(home + QStringLiteral("/parlowen.db")));
}

void TestCtlCore::optionsBeforeOrAfterCommand_data() {
    QTest::addColumn<bool>("before");
    QTest::newRow("before") << true;
    QTest::newRow("after") << false;
}

void TestCtlCore::optionsBeforeOrAfterCommand() {
    QFETCH(bool, before);
    TestStation t;
    const QStringList opts = {QStringLiteral("--home"), t.home(), QStringLiteral("--json"), QStringLiteral("--settings"),
                              t.settingsDir()};
    CtlRun run = runCtl(before ? opts + QStringList{QStringLiteral("schema")} : QStringList{QStringLiteral("schema")} + opts);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QVERIFY(QJsonDocument::fromJson(run.out.toUtf8()).isArray());
}

void TestCtlCore::usageErrors_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("no command") << QStringList{};
    QTest::newRow("unknown command") << QStringList{"frobnicate"};
    QTest::newRow("unknown option") << QStringList{"schema", "--colour"};
    QTest::newRow("missing value") << QStringList{"schema", "--home"};
    QTest::newRow("bad clock") << QStringList{"schema", "--now", "noon"};
}

void TestCtlCore::usageErrors() {
    QFETCH(QStringList, arguments);
    CtlRun run = runCtl(arguments);
    QCOMPARE(run.exitCode, 2);
    QVERIFY(!run.err.isEmpty());
}

void TestCtlCore::help() {
    CtlRun all = runCtl({QStringLiteral("--help")});
    QCOMPARE(all.exitCode, 0);
    for (const char* word : {"init", "demo", "schema", "--home", "--settings", "--now", "--json"})
        QVERIFY2(all.out.contains(QString::fromLatin1(word)), word);
    CtlRun one = runCtl({QStringLiteral("init"), QStringLiteral("--help")});
    QCOMPARE(one.exitCode, 0);
    QVERIFY(one.out.startsWith(QStringLiteral("Usage: parlowenctl init")));
}

void TestCtlCore::unreachableDatabase() {
    TestStation t(false);
    t.writePathFile(backendUnderTest() == Backend::Sqlite ? QStringLiteral("sqlite;;;;missing/dir/queue.db")
                                                          : QStringLiteral("127.0.0.1:1;nowhere;u;p;"));
    CtlRun run = runCtl({QStringLiteral("schema"), QStringLiteral("--home"), t.home()});
    QCOMPARE(run.exitCode, 4);
    QVERIFY(run.err.contains(QStringLiteral("Cannot open the database")));
}

PARLOWEN_TEST_MAIN(TestCtlCore)
#include "tst_ctlcore.moc"
