/*
 * Tests of the station's configuration pieces: reading path.txt into connection values, the
 * settings store and its file on disk, modes of the embedded database's side files, texts for
 * database file problems, the choice of program folder, password hashes, aligned printing and
 * clock parsing. Each slot makes its own temporary folders or TestStation, so no test depends on
 * files left by another. Each slot ending in _data feeds rows to the slot of the same name.
 * FakePrintDevice stands in for a printer, so printAligned's positions can be checked in whole
 * twips.
 */
#include "common/testsupport.h"

#include "core/database.h"
#include "core/password.h"
#include "core/printer.h"
#include "core/settings.h"

#include <QFile>
#include <QtTest>

#include <sys/stat.h>
#include <sys/sysmacros.h>

using namespace parlowen;
using namespace parlowen::test;

namespace {

// A print device that measures every character as 100 twips and records where each line went.
class FakePrintDevice final : public PrintDevice {
public:
    // width is the printable width of the page in twips.
    explicit FakePrintDevice(int width) : m_width(width) {}
    int printableWidth() const override { return m_width; }
    void setFont(const QFont& font) override { m_font = font; }
    QFont font() const override { return m_font; }
    // Width of the widest line of a text that may hold several lines, at 100 twips per character,
    // plus extra. So "Consultation\nGP" measures 12 × 100 = 1200.
    int textWidth(const QString& text) const override {
        qsizetype widest = 0;
        for (const QString& line : text.split(QLatin1Char('\n')))
            widest = std::max(widest, line.size());
        return static_cast<int>(widest * 100 + extra);
    }
    // A fixed height, so each printed line moves the position down by 240 twips.
    int lineHeight() const override { return 240; }
    // Records the line at the current position, then goes back to the left edge and moves down one
    // line height for each line the text holds. So "A\nB" moves down 480 twips.
    void printLine(const QString& text) override {
        printed.append({text, m_x, m_y});
        m_x = 0;
        m_y += lineHeight() * static_cast<int>(text.count(QLatin1Char('\n')) + 1);
    }
    void drawPicture(const QImage&, const QRect&) override {}
    bool endDocument() override { return true; }

    struct Line {
        QString text;
        int x;
        int y;
    };
    QList<Line> printed;
    // Added to every measured width, so a test can make the space left over odd.
    int extra = 0;

private:
    int m_width;
    QFont m_font;
};

} // namespace

class TestCoreConfig : public QObject {
    Q_OBJECT

private slots:
    void pathFile_data();
    void pathFile();
    void pathFileMissing();
    void pathFileRelativeDatabase();
    void settingsNamesIgnoreCase_data();
    void settingsNamesIgnoreCase();
    void settingsDefaults();
    void settingsFilePrivate();
    void settingsUnwritableReportedOnce();
    void settingsThroughLink_data();
    void settingsThroughLink();
    void sidecarVanishingMidwayIsFine_data();
    void sidecarVanishingMidwayIsFine();
    void databaseFileProblems_data();
    void databaseFileProblems();
    void programFolderPrecedence();
    void passwordHash();
    void printAligned_data();
    void printAligned();
    void printAlignedWidestLine();
    void pdfDeviceMeasuresInTwips();
    void clockParse_data();
    void clockParse();
};

// Each row gives the content of path.txt, the expected host, database, user and password, the
// database file path that is returned, and whether a message is shown. Fewer than five fields
// still set the fields that are given, blank the rest and bring a message. After a comma only the
// last item counts. The last line that is not empty counts, even with CRLF line ends. Double
// quotes around the whole content are dropped.
void TestCoreConfig::pathFile_data() {
    QTest::addColumn<QString>("content");
    QTest::addColumn<QStringList>("globals");
    QTest::addColumn<QString>("returned");
    QTest::addColumn<bool>("message");
    QTest::newRow("five fields") << "srv1;queue;sa;secret;/srv/data/queue.db\n"
                                 << QStringList{"srv1", "queue", "sa", "secret"} << "/srv/data/queue.db" << false;
    QTest::newRow("four fields") << "srv1;queue;sa;secret" << QStringList{"srv1", "queue", "sa", "secret"} << "" << true;
    QTest::newRow("two fields") << "srv1;queue" << QStringList{"srv1", "queue", "", ""} << "" << true;
    QTest::newRow("comma: last item") << "old;db;u;p;/x,srv2;queue2;u2;p2;/y"
                                      << QStringList{"srv2", "queue2", "u2", "p2"} << "/y" << false;
    QTest::newRow("last line") << "a;b;c;d;/e\r\nsrv3;q;u;p;/f\r\n\r\n" << QStringList{"srv3", "q", "u", "p"} << "/f" << false;
    QTest::newRow("quoted") << "\"srv4;q;u;p;/g\"" << QStringList{"srv4", "q", "u", "p"} << "/g" << false;
}

// readPathFile fills the station's connection values and returns the fifth field. For short
// content, exactly one Critical message appears. Its title is "Check the path.txt file", and its
// text has a reason before that title in brackets.
void TestCoreConfig::pathFile() {
    QFETCH(QString, content);
    QFETCH(QStringList, globals);
    QFETCH(QString, returned);
    QFETCH(bool, message);
    // false skips creating the schema; only the parsing is tested, so no database is needed.
    TestStation t(false);
    t.writePathFile(content);
    const QString path = t.station().readPathFile();
    const ConnectionInfo& c = t.station().connection();
    QCOMPARE((QStringList{c.host, c.database, c.user, c.password}), globals);
    QCOMPARE(path, returned);
    QCOMPARE(t.prompt().shown.size(), message ? 1 : 0);
    if (message) {
        QCOMPARE(t.prompt().shown.at(0).title, QStringLiteral("Check the path.txt file"));
        QVERIFY(t.prompt().shown.at(0).text.endsWith(QStringLiteral("[Check the path.txt file]")));
        QVERIFY(t.prompt().shown.at(0).text.size() > QStringLiteral("[Check the path.txt file]").size());
        QCOMPARE(t.prompt().shown.at(0).icon, Prompt::Icon::Critical);
    }
}

// Without path.txt the result is empty, and the message is "File not found" joined straight to the
// bracketed title. Connection values that were set before are kept.
void TestCoreConfig::pathFileMissing() {
    TestStation t(false);
    QVERIFY(QFile::remove(t.home() + QStringLiteral("/path.txt")));
    t.station().connection().host = QStringLiteral("kept");
    QCOMPARE(t.station().readPathFile(), QString());
    QCOMPARE(t.prompt().last(), QStringLiteral("File not found[Check the path.txt file]"));
    QCOMPARE(t.station().connection().host, QStringLiteral("kept"));
}

// A relative fifth field is taken from the program folder, and "sqlite" in the first field selects
// the embedded engine.
void TestCoreConfig::pathFileRelativeDatabase() {
    TestStation t(false);
    t.writePathFile(QStringLiteral("sqlite;;;;data/queue.db"));
    QCOMPARE(t.station().readPathFile(), t.home() + QStringLiteral("/data/queue.db"));
    QCOMPARE(t.station().connection().backend(), Backend::Sqlite);
    // The folder does not exist: opening fails and the failure handler runs (the screens open SQL Settings).
    bool handled = false;
    t.station().setConnectionFailedHandler([&] { handled = true; });
    QVERIFY(!t.station().openConnection());
    QVERIFY(handled);
    QVERIFY(!t.station().lastConnectionError().isEmpty());
    handled = false;
    // With true, opening still fails but the failure handler is not called.
    QVERIFY(!t.station().openConnection(true));
    QVERIFY(!handled);
}

// Each row writes the app, section and key names in one case and reads them back in another.
void TestCoreConfig::settingsNamesIgnoreCase_data() {
    QTest::addColumn<QStringList>("written");
    QTest::addColumn<QStringList>("read");
    QTest::newRow("app") << QStringList{"Queue", "Login", "Pass"} << QStringList{"queue", "Login", "Pass"};
    QTest::newRow("section and key") << QStringList{"queue", "printer", "name"} << QStringList{"QUEUE", "Printer", "NAME"};
    QTest::newRow("key only") << QStringList{"Q", "Counter", "Token"} << QStringList{"Q", "Counter", "token"};
}

// The first Settings is destroyed before the second is made on the same folder, so the match in
// case holds for what was stored in the file, not only in memory.
void TestCoreConfig::settingsNamesIgnoreCase() {
    QFETCH(QStringList, written);
    QFETCH(QStringList, read);
    QTemporaryDir dir;
    {
        Settings s(dir.path());
        s.save(written[0], written[1], written[2], QStringLiteral("value 1"));
    }
    Settings again(dir.path());
    QCOMPARE(again.get(read[0], read[1], read[2], QStringLiteral("default")), QStringLiteral("value 1"));
}

// Keys that were never saved give their defaults. ScrollSpeed saved as the word "fast" reads as
// the number 30. The counter list is kept per counter number, so counter 3 holds "1,4" while
// counter 4 stays empty.
void TestCoreConfig::settingsDefaults() {
    QTemporaryDir dir;
    Settings s(dir.path());
    QCOMPARE(s.get(keys::ThemeAtStart), QStringLiteral("KU6"));
    QCOMPARE(s.get(keys::ThemeOnSettingsOpen), QStringLiteral("Black H"));
    QCOMPARE(s.number(keys::PrinterRow), 500);
    QCOMPARE(s.number(keys::VideoSource), -1);
    QCOMPARE(s.isOn(keys::DisplayAuto), false);
    s.save(keys::ScrollSpeed, QStringLiteral("fast"));
    QCOMPARE(s.number(keys::ScrollSpeed), 30);
    s.save(keys::DisplayAuto, QStringLiteral("1"));
    QVERIFY(s.isOn(keys::DisplayAuto));
    s.saveCounterList(3, QStringLiteral("1,4"));
    QCOMPARE(s.counterList(3), QStringLiteral("1,4"));
    QCOMPARE(s.counterList(4), QString());
}

// The settings file already exists with only the owner's read and write as soon as the Settings
// object is made. Its folder gives nothing to group or others, and saving a password leaves these
// modes as they were.
void TestCoreConfig::settingsFilePrivate() {
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/station");
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                        QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    Settings s(folder);
    // Private from the start: before the first value is written, not changed afterwards.
    QVERIFY(QFile::exists(s.fileName()));
    QCOMPARE(QFile::permissions(s.fileName()) & (ownerOnly | others), ownerOnly);
    QCOMPARE(QFile::permissions(folder) & others, QFileDevice::Permissions());
    QVERIFY(s.save(keys::LoginPassword, QStringLiteral("secret")));
    QCOMPARE(QFile::permissions(s.fileName()) & (ownerOnly | others), ownerOnly);
}

void TestCoreConfig::settingsThroughLink_data() {
    QTest::addColumn<QString>("target"); // what station.ini links to
    QTest::addColumn<bool>("written");
    QTest::addColumn<QString>("reason");
    QTest::newRow("regular file") << "file" << true << "";
    QTest::newRow("pipe") << "fifo" << false << "which is not a regular file";
    QTest::newRow("character device") << "device" << false << "which is not a regular file";
    QTest::newRow("folder") << "folder" << false << "which is not a regular file";
    QTest::newRow("missing target") << "missing" << false << "which does not exist";
}

void TestCoreConfig::settingsThroughLink() {
    // station.ini as a symbolic link: a regular target is written through (the link stays, the target is
    // replaced whole); anything else is left exactly as it was and the failure names the file.
    QFETCH(QString, target);
    QFETCH(bool, written);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/station");
    QVERIFY(QDir().mkpath(folder));
    const QString aim = dir.path() + QStringLiteral("/aim");
    const QByteArray aimPath = QFile::encodeName(aim);
    if (target == QLatin1String("file")) {
        QFile f(aim);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[queue]\nprinter\\name=Old\n");
        f.close();
    } else if (target == QLatin1String("fifo")) {
        // A named pipe is a target that is not a regular file but that any user can make.
        QCOMPARE(::mkfifo(aimPath.constData(), 0644), 0);
    } else if (target == QLatin1String("device")) {
        // A node of the null device of our own, in the temporary folder: the machine's one is never touched.
        if (::mknod(aimPath.constData(), S_IFCHR | 0666, makedev(1, 3)) != 0)
            QSKIP("Making a device node needs root");
    } else if (target == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(aim));
    }
    const QString ini = folder + QStringLiteral("/station.ini");
    QVERIFY(QFile::link(aim, ini));
    // lstat does not follow links, so it records the target's kind, mode and inode as they were
    // before any save.
    struct stat before {};
    const bool existed = ::lstat(aimPath.constData(), &before) == 0;

    Settings s(folder);
    QStringList told;
    s.setWriteFailedHandler([&](const QString& text) { told << text; });
    // save returns whether the value reached the file.
    QCOMPARE(s.save(keys::PrinterName, QStringLiteral("Hall")), written);
    QCOMPARE(s.get(keys::PrinterName), QStringLiteral("Hall")); // for the rest of the run either way
    // checkWritable agrees with the result of the save.
    QCOMPARE(s.checkWritable().ok(), written);
    QVERIFY(QFileInfo(ini).isSymLink());
    if (written) {
        QVERIFY(told.isEmpty());
        QVERIFY(QFileInfo(aim).isFile());
        QCOMPARE(Settings(folder).get(keys::PrinterName), QStringLiteral("Hall"));
        QFile f(aim);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll().contains("Hall"));
        return;
    }
    // A refused save calls the handler exactly once. The text names the station.ini path and the
    // reason, and checkWritable then returns the same text.
    QCOMPARE(told.size(), 1);
    QVERIFY2(told.at(0).startsWith(QStringLiteral("The station settings cannot be written to ") + ini),
             qPrintable(told.at(0)));
    QVERIFY2(told.at(0).contains(reason), qPrintable(told.at(0)));
    QCOMPARE(s.checkWritable().error(), told.at(0));
    struct stat after {};
    const bool exists = ::lstat(aimPath.constData(), &after) == 0;
    QCOMPARE(exists, existed);
    if (existed) {
        QCOMPARE(after.st_mode, before.st_mode); // same kind of file, same mode
        QCOMPARE(after.st_ino, before.st_ino);   // and the very same file, not a replacement
    }
}

void TestCoreConfig::sidecarVanishingMidwayIsFine_data() {
    QTest::addColumn<QString>("vanishing");
    QTest::newRow("-wal") << "-wal";
    QTest::newRow("-shm") << "-shm";
    QTest::newRow("both") << "both";
}

void TestCoreConfig::sidecarVanishingMidwayIsFine() {
    // Another station closing the embedded database deletes its -wal and -shm files at any moment, also
    // between our look at a read-only sidecar and our change of its mode: that is no failure.
    QFETCH(QString, vanishing);
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/parlowen.db");
    // Empty database, -wal and -shm files are made so that their modes can be set and compared.
    for (const QString& name : {file, file + QStringLiteral("-wal"), file + QStringLiteral("-shm")}) {
        QFile f(name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
    }
    // The database file gets owner read and write. Both side files get owner read only, so
    // restoreSidecarModes treats each one as read-only and calls the callback before changing its
    // mode. The callback deletes the chosen side files at exactly that point.
    QVERIFY(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    for (const char* suffix : {"-wal", "-shm"})
        QVERIFY(QFile::setPermissions(file + QLatin1String(suffix), QFileDevice::ReadOwner));
    QStringList looked;
    const Status status = Database::restoreSidecarModes(file, [&](const QString& sidecar) {
        looked << sidecar;
        if (vanishing == QLatin1String("both") || sidecar.endsWith(vanishing))
            QFile::remove(sidecar);
    });
    QVERIFY2(status.ok(), qPrintable(status.error()));
    QCOMPARE(looked.size(), 2); // both sidecars were read-only and looked at
    // The sidecar that stayed got the database file's mode.
    for (const char* suffix : {"-wal", "-shm"}) {
        const QString sidecar = file + QLatin1String(suffix);
        // A side file the callback deleted is skipped; one that stayed must match the database
        // file's mode.
        if (QFileInfo::exists(sidecar))
            QCOMPARE(QFile::permissions(sidecar), QFile::permissions(file));
    }
}

void TestCoreConfig::databaseFileProblems_data() {
    // SQLite's result codes (primary and extended) and what the station says about its file.
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    // Extended codes give the same text as their primary code: 261 like 5, and 1032 like 8.
    QTest::newRow("not a database (26)") << 26 << "The database file /q/queue.db is not a database or is damaged";
    QTest::newRow("corrupt (11)") << 11 << "The database file /q/queue.db is not a database or is damaged";
    QTest::newRow("busy (5)") << 5 << "The database file /q/queue.db is locked by another program";
    QTest::newRow("busy recovery (261)") << 261 << "The database file /q/queue.db is locked by another program";
    QTest::newRow("locked (6)") << 6 << "The database file /q/queue.db is locked by another program";
    QTest::newRow("full (13)") << 13 << "The disk is full: the database file /q/queue.db cannot be written";
    QTest::newRow("read-only (8)") << 8 << "The database file /q/queue.db or its folder is not writable";
    QTest::newRow("read-only folder (1032)") << 1032 << "The database file /q/queue.db or its folder is not writable";
    QTest::newRow("cannot open (14)") << 14 << "The database file /q/queue.db or its folder is not writable";
    QTest::newRow("input/output (10)") << 10
                                       << "The database file /q/queue.db cannot be read or written (an input/output "
                                          "error)";
    // A constraint failure and a zero code give an empty text: only problems with the file get a
    // message.
    QTest::newRow("constraint (19): a statement's own failure") << 19 << "";
    QTest::newRow("no code") << 0 << "";
}

void TestCoreConfig::databaseFileProblems() {
    QFETCH(int, code);
    QFETCH(QString, message);
    QCOMPARE(Database::fileProblemText(code, QStringLiteral("/q/queue.db")), message);
}

// The folder path runs through an ordinary file, so the folder cannot be made and every save
// fails.
void TestCoreConfig::settingsUnwritableReportedOnce() {
    QTemporaryDir dir;
    QFile blocker(dir.path() + QStringLiteral("/file"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Settings s(blocker.fileName() + QStringLiteral("/station"));
    QStringList told;
    s.setWriteFailedHandler([&](const QString& text) { told << text; });
    QVERIFY(!s.save(keys::CallsSinceReport, QStringLiteral("3")));
    QVERIFY(!s.save(keys::PrinterName, QStringLiteral("Hall")));
    // Two failed saves call the handler only once.
    QCOMPARE(told.size(), 1);
    QVERIFY(told.at(0).startsWith(QStringLiteral("The station settings cannot be written to ") + blocker.fileName() +
                                  QStringLiteral("/station/station.ini")));
    QCOMPARE(s.get(keys::CallsSinceReport), QStringLiteral("3")); // kept for the rest of the run

    // A Settings in a writable folder saves fine and does not call its own handler, so the count
    // stays at one.
    QTemporaryDir fine;
    Settings ok(fine.path());
    ok.setWriteFailedHandler([&](const QString& text) { told << text; });
    QVERIFY(ok.save(keys::CallsSinceReport, QStringLiteral("3")));
    QCOMPARE(told.size(), 1);
}

// A folder that is passed in wins over PARLOWEN_HOME, which wins over the fallback given as the
// second argument.
void TestCoreConfig::programFolderPrecedence() {
    QTemporaryDir a;
    QTemporaryDir b;
    qputenv("PARLOWEN_HOME", b.path().toUtf8());
    QCOMPARE(Station::programFolder(a.path(), QStringLiteral("/opt/x")), a.path());
    QCOMPARE(Station::programFolder(QString(), QStringLiteral("/opt/x")), b.path());
    // Unset before the last check, so that check and later tests do not see the variable.
    qunsetenv("PARLOWEN_HOME");
    QCOMPARE(Station::programFolder(QString(), QStringLiteral("/opt/x")), QStringLiteral("/opt/x"));
}

// A hash does not contain the password, and checking is case-sensitive. An empty password does not
// match a hash.
void TestCoreConfig::passwordHash() {
    const QString h = password::hash(QStringLiteral("s3cret"));
    QVERIFY(password::isHash(h));
    QVERIFY(!h.contains(QStringLiteral("s3cret")));
    QVERIFY(password::verify(QStringLiteral("s3cret"), h));
    QVERIFY(!password::verify(QStringLiteral("S3cret"), h));
    QVERIFY(!password::verify(QString(), h));
    QVERIFY(h != password::hash(QStringLiteral("s3cret"))); // salted
    // A password stored as typed by an older tool is compared as typed.
    QVERIFY(!password::isHash(QStringLiteral("plain")));
    QVERIFY(password::verify(QStringLiteral("plain"), QStringLiteral("plain")));
    QVERIFY(!password::verify(QStringLiteral("plain2"), QStringLiteral("plain")));
    // Two empty strings match, because a value that isHash rejects is compared as typed.
    QVERIFY(password::verify(QString(), QString()));
}

// Expected x values. Right: 3000 − 400 = 2600. Centre: (3000 − 400) / 2 = 1300. With extra 1 the
// width is 401, and (3000 − 401) / 2 = 1299.5 drops to 1299. Alignment 7 matches none of 0, 1 or
// 2, so the line prints at the current x of 555.
void TestCoreConfig::printAligned_data() {
    QTest::addColumn<int>("alignment");
    QTest::addColumn<int>("extra");
    QTest::addColumn<int>("x");
    // page 3000 twips, "ABCD" 400 twips (+extra)
    QTest::newRow("left") << 0 << 0 << 0;
    QTest::newRow("right") << 1 << 0 << 2600;
    QTest::newRow("centre") << 2 << 0 << 1300;
    QTest::newRow("centre odd: remainder dropped") << 2 << 1 << 1299;
    QTest::newRow("other keeps position") << 7 << 0 << 555;
}

// In every alignment, printing leaves the position at x 0 and moves down one line height: 700 +
// 240 = 940.
void TestCoreConfig::printAligned() {
    QFETCH(int, alignment);
    QFETCH(int, extra);
    QFETCH(int, x);
    FakePrintDevice device(3000);
    device.extra = extra;
    device.setCurrentX(555);
    device.setCurrentY(700);
    parlowen::printAligned(device, QStringLiteral("ABCD"), alignment);
    QCOMPARE(device.printed.size(), 1);
    QCOMPARE(device.printed.at(0).x, x);
    QCOMPARE(device.printed.at(0).y, 700);
    QCOMPARE(device.currentX(), 0);
    QCOMPARE(device.currentY(), 940);
}

// A text of two lines is centred by its widest line. "Consultation" has 12 characters, which is
// 1200 twips, so x is (3000 − 1200) / 2 = 900.
void TestCoreConfig::printAlignedWidestLine() {
    FakePrintDevice device(3000);
    parlowen::printAligned(device, QStringLiteral("Consultation\nGP"), 2);
    QCOMPARE(device.printed.at(0).x, (3000 - 1200) / 2);
}

void TestCoreConfig::pdfDeviceMeasuresInTwips() {
    QTemporaryDir dir;
    PdfPrintDevice pdf(dir.filePath(QStringLiteral("t.pdf")), PdfPrintDevice::roll(80));
    QVERIFY(pdf.isOpen());
    // 80 mm is 4535 twips; PDF pages are whole points (227 pt = 4540 twips).
    QVERIFY2(qAbs(pdf.printableWidth() - 4535) <= 10, qPrintable(QString::number(pdf.printableWidth())));
    pdf.setFont(QFont(QStringLiteral("Arial"), 10));
    // Widths come from the font's real glyphs, so four W's measure wider than four i's.
    const int narrow = pdf.textWidth(QStringLiteral("iiii"));
    const int wide = pdf.textWidth(QStringLiteral("WWWW"));
    QVERIFY(narrow > 0);
    QVERIFY(wide > narrow);
    pdf.setFont(QFont(QStringLiteral("Arial"), 20));
    // Doubling the font size doubles the width to within 4 twips, so widths follow the font size.
    QVERIFY(qAbs(pdf.textWidth(QStringLiteral("WWWW")) - 2 * wide) <= 4);
    // A 10 point line is a little more than 200 twips high.
    pdf.setFont(QFont(QStringLiteral("Arial"), 10));
    QVERIFY(pdf.lineHeight() >= 200 && pdf.lineHeight() <= 300);
    QVERIFY(pdf.endDocument());
}

void TestCoreConfig::clockParse_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("expected");
    QTest::newRow("minutes") << "2026-05-01 10:30" << QDateTime(QDate(2026, 5, 1), QTime(10, 30));
    QTest::newRow("seconds") << "2026-05-01 10:30:15" << QDateTime(QDate(2026, 5, 1), QTime(10, 30, 15));
    QTest::newRow("nonsense") << "tomorrow" << QDateTime();
}

// parse takes a date with minutes, with or without seconds, and gives an invalid QDateTime for any
// other text.
void TestCoreConfig::clockParse() {
    QFETCH(QString, text);
    QFETCH(QDateTime, expected);
    QCOMPARE(FixedClock::parse(text), expected);
    // A FixedClock set to the parsed time gives the date as yyyy-MM-dd and the time as HH:mm,
    // without seconds.
    if (expected.isValid()) {
        FixedClock clock(expected);
        QCOMPARE(clock.todayText(), QStringLiteral("2026-05-01"));
        QCOMPARE(clock.hourMinute(), QStringLiteral("10:30"));
    }
}

// The test exits with code 77, and is skipped, when the engine under test is not available.
PARLOWEN_TEST_MAIN(TestCoreConfig)
#include "tst_coreconfig.moc"
