#include "common/testsupport.h"

#include "core/ui/formstyle.h"
#include "core/ui/frmsql.h"

#include <QApplication>
#include <QComboBox>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace parlowen;
using namespace parlowen::test;

class TestCoreUi : public QObject {
    Q_OBJECT

private slots:
    void sqlDialogShowsPathFile();
    void sqlDialogSaveKeepsPathFileForNextOpening();
    void sqlDialogTestConnection();
    void formStyleOnLabelsAndFrames();
    void shippedFontSubstitutes_data();
    void shippedFontSubstitutes();
};

void TestCoreUi::sqlDialogShowsPathFile() {
    TestStation t(false);
    t.writePathFile("dbhost:5433;queue;clerk;pw;\n");
    t.station().settings().save(keys::SqlAuthentication, "Windows Authentication");
    frmSql dialog(t.station());
    QCOMPARE(dialog.windowTitle(), QString("SQL Settings"));
    QCOMPARE(dialog.findChild<QLineEdit*>("txthost")->text(), QString("dbhost:5433"));
    QCOMPARE(dialog.findChild<QLineEdit*>("txtData")->text(), QString("queue"));
    QCOMPARE(dialog.findChild<QLineEdit*>("txtUser")->text(), QString("clerk"));
    QCOMPARE(dialog.findChild<QLineEdit*>("txtPass")->text(), QString("pw"));
    auto* aut = dialog.findChild<QComboBox*>("Combo1");
    QCOMPARE(aut->count(), 2);
    QCOMPARE(aut->itemText(0), QString("Windows Authentication"));
    QCOMPARE(aut->itemText(1), QString("SQL Authentication"));
    QCOMPARE(aut->currentText(), QString("Windows Authentication"));
}

void TestCoreUi::sqlDialogSaveKeepsPathFileForNextOpening() {
    TestStation t(false);
    t.writePathFile("dbhost;queue;clerk;pw;\n");
    {
        frmSql dialog(t.station());
        dialog.findChild<QLineEdit*>("txthost")->setText("other");
        dialog.findChild<QLineEdit*>("txtPass")->setText("new;pw");
        dialog.findChild<QComboBox*>("Combo1")->setCurrentText("SQL Authentication");
        QTest::mouseClick(dialog.findChild<QPushButton*>("cmdSave"), Qt::LeftButton);
        QCOMPARE(t.station().connection().host, QString("other"));
        QCOMPARE(t.station().connection().password, QString("new;pw"));
        QCOMPARE(t.station().settings().get(keys::SqlHost), QString("other"));
        QCOMPARE(t.station().settings().get(keys::SqlAuthentication), QString("SQL Authentication"));
    }
    frmSql again(t.station());
    QCOMPARE(again.findChild<QLineEdit*>("txthost")->text(), QString("dbhost"));
    QCOMPARE(again.findChild<QLineEdit*>("txtPass")->text(), QString("pw"));
    QCOMPARE(again.findChild<QComboBox*>("Combo1")->currentText(), QString("SQL Authentication"));
}

void TestCoreUi::sqlDialogTestConnection() {
    TestStation t(false);
    bool reopened = false;
    t.station().setConnectionFailedHandler([&] { reopened = true; });
    frmSql dialog(t.station());
    QTest::mouseClick(dialog.findChild<QPushButton*>("cmdTest"), Qt::LeftButton);
    QCOMPARE(t.prompt().last(), QString("Connection Success"));
    QVERIFY(t.station().db() != nullptr);

    t.station().connection().file = t.home() + "/no/such/folder/queue.db";
    t.station().connection().host = backendUnderTest() == Backend::Sqlite ? QString("sqlite") : QString("127.0.0.1:1");
    QTest::mouseClick(dialog.findChild<QPushButton*>("cmdTest"), Qt::LeftButton);
    QCOMPARE(t.prompt().last(), QString("Connection Failed"));
    QVERIFY(!reopened);
}

void TestCoreUi::formStyleOnLabelsAndFrames() {
    QWidget screen;
    auto* label = new QLabel("Token", &screen);
    auto* frame = new QGroupBox("Options", &screen);
    auto* edit = new QLineEdit(&screen);
    edit->setFont(QFont("Liberation Serif"));
    applyFormStyle(&screen);
    QCOMPARE(label->font().family(), QString("Century Gothic"));
    QCOMPARE(frame->font().family(), QString("Century Gothic"));
    QCOMPARE(edit->font().family(), QString("Liberation Serif"));
    applyFormStyle(nullptr); // nothing to style, nothing happens
}

void TestCoreUi::shippedFontSubstitutes_data() {
    QTest::addColumn<QString>("requested");
    QTest::addColumn<QString>("resolved");
    QTest::newRow("Century Gothic") << "Century Gothic" << "URW Gothic";
    QTest::newRow("Arial") << "Arial" << "Liberation Sans";
    QTest::newRow("Arial Black") << "Arial Black" << "Liberation Sans";
}

void TestCoreUi::shippedFontSubstitutes() {
    QFETCH(QString, requested);
    QFETCH(QString, resolved);
    if (!qEnvironmentVariable("FONTCONFIG_FILE").endsWith("fonts.conf"))
        QSKIP("the shipped font configuration is not in use");
    // Qt adds the foundry ("URW Gothic [UKWN]") when two foundries offer one family.
    const QString family = QFontInfo(QFont(requested, 12)).family();
    QVERIFY2(family == resolved || family.startsWith(resolved + " ["), qPrintable(family));
}

PARLOWEN_GUI_TEST_MAIN(TestCoreUi)
#include "tst_coreui.moc"
