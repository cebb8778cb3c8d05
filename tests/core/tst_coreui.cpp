/*
 * Exercises the station's widget code through Qt Test: the SQL Settings dialog (frmSql), the
 * font-family helpers, the message prompt and the form style. Dialog cases build a TestStation,
 * often write its path file first, construct frmSql on that station and reach its widgets by
 * object name. They then check the station's live connection, its settings store and the
 * RecordingPrompt's list of shown messages. Font cases compare fontFamilyName and
 * installedFontFamilies against QFontDatabase, and the substitution rows run only when the shipped
 * fontconfig file is in use.
 */
#include "common/testsupport.h"

#include "core/schema.h"
#include "core/ui/fontlist.h"
#include "core/ui/formstyle.h"
#include "core/ui/frmsql.h"
#include "core/ui/qtprompt.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace parlowen;
using namespace parlowen::test;

// Qt Test runs the private slots as separate cases in declaration order; a slot with the _data
// suffix supplies the rows for the slot of the same name.
class TestCoreUi : public QObject {
    Q_OBJECT

private slots:
    void sqlDialogShowsPathFile();
    void sqlDialogSaveKeepsPathFileForNextOpening();
    void sqlDialogTestConnection();
    void sqlDialogRepairsEmbeddedStation();
    void sqlDialogOnAnotherProgramsFile();
    void fontFamiliesWithoutFoundry_data();
    void fontFamiliesWithoutFoundry();
    void fontListOnePerFamily();
    void messageCentredOverItsWindow();
    void formStyleOnLabelsAndFrames();
    void shippedFontSubstitutes_data();
    void shippedFontSubstitutes();
};

// The path file's fields are split at semicolons into the host, database, user and password boxes,
// and the host keeps its ':5433' port as written.
void TestCoreUi::sqlDialogShowsPathFile() {
    TestStation t(false);
    t.writePathFile("dbhost:5433;queue;clerk;pw;\n");
    // This is stored before the dialog is built, so the combo's current text can only come from
    // the settings store, never from the path file.
    t.station().settings().save(keys::SqlAuthentication, "Windows Authentication");
    frmSql dialog(t.station());
    QCOMPARE(dialog.windowTitle(), QString("SQL Settings"));
    QCOMPARE(dialog.findChild<QLineEdit*>("txthost")->text(), QString("dbhost:5433"));
    QCOMPARE(dialog.findChild<QLineEdit*>("txtData")->text(), QString("queue"));
    QCOMPARE(dialog.findChild<QLineEdit*>("txtUser")->text(), QString("clerk"));
    QCOMPARE(dialog.findChild<QLineEdit*>("txtPass")->text(), QString("pw"));
    // There are exactly two authentication choices, in this order, and the stored value selects
    // index 0.
    auto* aut = dialog.findChild<QComboBox*>("Combo1");
    QCOMPARE(aut->count(), 2);
    QCOMPARE(aut->itemText(0), QString("Windows Authentication"));
    QCOMPARE(aut->itemText(1), QString("SQL Authentication"));
    QCOMPARE(aut->currentText(), QString("Windows Authentication"));
}

// Saving updates the station's live connection and the settings store but leaves path.txt as it
// was: the second dialog reads 'dbhost' and 'pw' back from the file, while the authentication
// choice, kept in settings, carries over.
void TestCoreUi::sqlDialogSaveKeepsPathFileForNextOpening() {
    TestStation t(false);
    t.writePathFile("dbhost;queue;clerk;pw;\n");
    {
        frmSql dialog(t.station());
        dialog.findChild<QLineEdit*>("txthost")->setText("other");
        // The password holds the path file's own field separator, and the live connection still
        // keeps it whole.
        dialog.findChild<QLineEdit*>("txtPass")->setText("new;pw");
        dialog.findChild<QComboBox*>("Combo1")->setCurrentText("SQL Authentication");
        QTest::mouseClick(dialog.findChild<QPushButton*>("cmdSave"), Qt::LeftButton);
        QCOMPARE(t.station().connection().host, QString("other"));
        QCOMPARE(t.station().connection().password, QString("new;pw"));
        QCOMPARE(t.station().settings().get(keys::SqlHost), QString("other"));
        QCOMPARE(t.station().settings().get(keys::SqlAuthentication), QString("SQL Authentication"));
    }
    // This is a new dialog after the first one is destroyed, and its boxes are filled from
    // path.txt again, so the edits above never reached the file.
    frmSql again(t.station());
    QCOMPARE(again.findChild<QLineEdit*>("txthost")->text(), QString("dbhost"));
    QCOMPARE(again.findChild<QLineEdit*>("txtPass")->text(), QString("pw"));
    QCOMPARE(again.findChild<QComboBox*>("Combo1")->currentText(), QString("SQL Authentication"));
}

void TestCoreUi::sqlDialogTestConnection() {
    TestStation t;
    bool reopened = false;
    // cmdTest only reports through the prompt; the connection-failed handler must not run for a
    // test click, which the final check of 'reopened' confirms.
    t.station().setConnectionFailedHandler([&] { reopened = true; });
    frmSql dialog(t.station());
    auto* test = dialog.findChild<QPushButton*>("cmdTest");
    QTest::mouseClick(test, Qt::LeftButton);
    QCOMPARE(t.prompt().last(), QString("Connection Success"));

    // What is typed is tested, saved or not: a bad value is never reported as a success.
    const bool embedded = backendUnderTest() == Backend::Sqlite;
    // SQLite is checked through the file box and a server backend through the host box. Each gets
    // a value that cannot connect: a file under a folder that does not exist, or port 1 on the
    // loopback address.
    QLineEdit* box = dialog.findChild<QLineEdit*>(embedded ? "txtFile" : "txthost");
    const QString good = box->text();
    box->setText(embedded ? t.home() + "/no/such/folder/queue.db" : QString("127.0.0.1:1"));
    QTest::mouseClick(test, Qt::LeftButton);
    QCOMPARE(t.prompt().last(), QString("Connection Failed"));
    QVERIFY(!t.prompt().shown.constLast().detail.isEmpty()); // the reason, below the Part's own text
    // Putting the earlier text back shows that a failed test leaves the dialog usable and the
    // earlier value still good.
    box->setText(good);
    QTest::mouseClick(test, Qt::LeftButton);
    QCOMPARE(t.prompt().last(), QString("Connection Success"));
    QVERIFY(!reopened);
}

void TestCoreUi::sqlDialogRepairsEmbeddedStation() {
    // A station whose path.txt names a server (or a lost file) is pointed at an embedded database file.
    TestStation t(false);
    // The path file names a server, so the dialog opens on engine index 0 with the file box
    // disabled.
    t.writePathFile("127.0.0.1:1;queue;clerk;pw;\n");
    const QString file = t.home() + "/kept/queue.db";
    QVERIFY(QDir().mkpath(t.home() + "/kept"));
    {
        // The database is created and upgraded to the Parlowen schema inside the braces, so it is
        // closed again before the dialog tests it.
        auto created = Database::open({"sqlite", {}, {}, {}, file, false}, 10, true);
        QVERIFY(created);
        QVERIFY(Schema::upgrade(**created).ok());
    }
    frmSql dialog(t.station());
    auto* engine = dialog.findChild<QComboBox*>("cmbEngine");
    auto* fileBox = dialog.findChild<QLineEdit*>("txtFile");
    QVERIFY(engine && fileBox && dialog.findChild<QPushButton*>("cmdBrowse"));
    QCOMPARE(engine->currentIndex(), 0);
    QVERIFY(!fileBox->isEnabled());
    // QComboBox emits activated only on a user's choice, not on setCurrentIndex, so the test emits
    // it by hand to run the dialog's engine switch.
    engine->setCurrentIndex(1);
    emit engine->activated(1);
    QVERIFY(fileBox->isEnabled());
    // In embedded mode the host box shows 'sqlite', the same host field a file database is opened
    // with above, and it is locked.
    QCOMPARE(dialog.findChild<QLineEdit*>("txthost")->text(), QString("sqlite"));
    QVERIFY(!dialog.findChild<QLineEdit*>("txthost")->isEnabled());

    // A file that does not exist gets the init advice, and testing it must not create it.
    fileBox->setText(t.home() + "/lost.db");
    QTest::mouseClick(dialog.findChild<QPushButton*>("cmdTest"), Qt::LeftButton);
    QCOMPARE(t.prompt().last(), QString("Connection Failed"));
    QVERIFY2(t.prompt().shown.constLast().detail.contains("does not exist; 'parlowenctl init' creates it"),
             qPrintable(t.prompt().shown.constLast().detail));
    QVERIFY(!QFile::exists(t.home() + "/lost.db"));
    fileBox->setText(file);
    QTest::mouseClick(dialog.findChild<QPushButton*>("cmdTest"), Qt::LeftButton);
    QCOMPARE(t.prompt().last(), QString("Connection Success"));

    // Saving switches the live station to the SQLite backend and the chosen file, and
    // openConnection must then succeed on it.
    QTest::mouseClick(dialog.findChild<QPushButton*>("cmdSave"), Qt::LeftButton);
    QCOMPARE(t.station().connection().backend(), Backend::Sqlite);
    QCOMPARE(t.station().connection().file, file);
    QVERIFY2(t.station().openConnection(), qPrintable(t.station().lastConnectionError()));
}

void TestCoreUi::sqlDialogOnAnotherProgramsFile() {
    // A file of another program: tables, none of them Parlowen's. 'parlowenctl init' refuses it, so the
    // test does not advise it; the file is left as it was.
    TestStation t;
    const QString file = t.home() + "/inventory.db";
    {
        auto created = Database::open({"sqlite", {}, {}, {}, file, false}, 10, true);
        QVERIFY(created);
        QVERIFY((*created)->exec("create table stock (item text, amount integer)"));
    }
    // These are the file's bytes before the dialog sees it, compared at the end to show that the
    // test click wrote nothing.
    const QByteArray before = [&] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    frmSql dialog(t.station());
    auto* engine = dialog.findChild<QComboBox*>("cmbEngine");
    engine->setCurrentIndex(1);
    emit engine->activated(1);
    dialog.findChild<QLineEdit*>("txtFile")->setText(file);
    QTest::mouseClick(dialog.findChild<QPushButton*>("cmdTest"), Qt::LeftButton);
    // Exactly one prompt is shown, the failure, and its detail is the text
    // frmSql::foreignFileMessage builds for this path, with no init advice.
    QCOMPARE(t.prompt().shown.size(), 1);
    const RecordingPrompt::Shown& shown = t.prompt().shown.constLast();
    QCOMPARE(shown.text, QString("Connection Failed"));
    QCOMPARE(shown.detail, frmSql::foreignFileMessage(file));
    QVERIFY(shown.detail.contains("another program"));
    QVERIFY(!shown.detail.contains("init"));
    QFile after(file);
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll(), before);
}

// Each row pairs a name as the font database may list it, with a bracketed foundry suffix, and the
// bare family expected back. Blanks around the name are trimmed, and only a trailing bracket group
// is cut, so 'Odd [Name] Sans' keeps its inner brackets.
void TestCoreUi::fontFamiliesWithoutFoundry_data() {
    QTest::addColumn<QString>("listed");
    QTest::addColumn<QString>("family");
    QTest::newRow("foundry tag") << "C059 [UKWN]"
                                 << "C059";
    QTest::newRow("other foundry") << "URW Gothic [urw]"
                                   << "URW Gothic";
    QTest::newRow("plain family") << "Liberation Sans"
                                  << "Liberation Sans";
    QTest::newRow("blanks around") << " DejaVu Serif [PfEd] "
                                   << "DejaVu Serif";
    QTest::newRow("bracket inside the name") << "Odd [Name] Sans"
                                             << "Odd [Name] Sans";
}

void TestCoreUi::fontFamiliesWithoutFoundry() {
    QFETCH(QString, listed);
    QFETCH(QString, family);
    QCOMPARE(fontFamilyName(listed), family);
}

void TestCoreUi::fontListOnePerFamily() {
    // The list must be sorted case-insensitively with no entry repeated (each strictly after the
    // one before) and no entry ending in ']'.
    const QStringList families = installedFontFamilies();
    QVERIFY(!families.isEmpty());
    for (int i = 0; i < families.size(); ++i) {
        QVERIFY2(!families.at(i).endsWith(']'), qPrintable(families.at(i)));
        if (i > 0)
            QVERIFY2(families.at(i - 1).compare(families.at(i), Qt::CaseInsensitive) < 0, qPrintable(families.at(i)));
    }
    // Every family the font database lists under a foundry is offered once, by its name alone.
    for (const QString& listed : QFontDatabase::families()) {
        // Each listed family, stripped of its foundry, must appear exactly once, so two foundries
        // of one family give one entry.
        const QString family = fontFamilyName(listed);
        QCOMPARE(families.count(family), 1);
    }
}

void TestCoreUi::messageCentredOverItsWindow() {
    // No window is active (the program in the background, a timer's message): the box still opens over
    // the station's window, not somewhere on the screen.
    QWidget window;
    window.setGeometry(40, 60, 900, 600);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // With no active window, the prompt cannot take its parent from the active window.
    QApplication::setActiveWindow(nullptr);
    QPoint boxCentre;
    QWidget* owner = nullptr;
    // The message box is modal and blocks inside message(), so this zero-delay timer runs from the
    // box's own event loop. It records the box's centre and parent, then accepts the box so
    // message() returns.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        boxCentre = box->frameGeometry().center();
        owner = box->parentWidget();
        box->accept();
    });
    QtPrompt().message("Saved", {}, Prompt::Icon::Information);
    QCOMPARE(owner, &window);
    // The box's centre must lie within 40 pixels, x and y distances summed, of the window's
    // centre; on failure the box centre is printed.
    QVERIFY2((boxCentre - window.frameGeometry().center()).manhattanLength() < 40,
             qPrintable(QString("%1,%2").arg(boxCentre.x()).arg(boxCentre.y())));
}

void TestCoreUi::formStyleOnLabelsAndFrames() {
    QWidget screen;
    auto* label = new QLabel("Token", &screen);
    auto* frame = new QGroupBox("Options", &screen);
    auto* edit = new QLineEdit(&screen);
    edit->setFont(QFont("Liberation Serif"));
    // Labels and group boxes under the widget get Century Gothic, while a line edit keeps the font
    // set on it.
    applyFormStyle(&screen);
    QCOMPARE(label->font().family(), QString("Century Gothic"));
    QCOMPARE(frame->font().family(), QString("Century Gothic"));
    QCOMPARE(edit->font().family(), QString("Liberation Serif"));
    applyFormStyle(nullptr); // nothing to style, nothing happens
}

void TestCoreUi::shippedFontSubstitutes_data() {
    QTest::addColumn<QString>("requested");
    QTest::addColumn<QString>("resolved");
    // Each requested family must resolve, through the shipped fonts.conf, to the listed installed
    // family.
    QTest::newRow("Century Gothic") << "Century Gothic"
                                    << "URW Gothic";
    QTest::newRow("Arial") << "Arial"
                           << "Liberation Sans";
    QTest::newRow("Arial Black") << "Arial Black"
                                 << "Liberation Sans";
}

void TestCoreUi::shippedFontSubstitutes() {
    QFETCH(QString, requested);
    QFETCH(QString, resolved);
    // The check runs only when FONTCONFIG_FILE names a file called fonts.conf; otherwise the
    // system's own substitutions decide, and the case is skipped.
    if (!qEnvironmentVariable("FONTCONFIG_FILE").endsWith("fonts.conf"))
        QSKIP("the shipped font configuration is not in use");
    // Qt adds the foundry ("URW Gothic [UKWN]") when two foundries offer one family.
    const QString family = QFontInfo(QFont(requested, 12)).family();
    // QFontInfo reports the family actually matched, so both the bare name and the name followed
    // by a foundry bracket count as a match.
    QVERIFY2(family == resolved || family.startsWith(resolved + " ["), qPrintable(family));
}

PARLOWEN_GUI_TEST_MAIN(TestCoreUi)
#include "tst_coreui.moc"
