/*
 * Tests the settings screen. Each test works on a fresh station that init() seeds with
 * departments, counters, two themes, a recording sound and fake device lists for printers, video
 * sources and printer media. A test opens the screen, drives its controls by object name, saves by
 * button or saveData(), and then checks what the station's settings store and the station's run
 * values hold. The screen reads the settings and devices when it is built, so a test must store
 * values or replace m_devices before calling open(). Some tests open it through frmMain instead,
 * to get the wiring the program gives it.
 */
#include "app/screenwiring.h"
#include "common/testsupport.h"
#include "core/settings.h"
#include "core/sound.h"
#include "shell/ui/frmmain.h"
#include "shell/ui/frmsettings.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

using namespace parlowen;
using namespace parlowen::test;

namespace {

// Replaces the station's sound so that the Test buttons can be checked by the clip paths they
// play, in play order, without any audio.
class RecordingSound final : public Sound {
public:
    void play(const QString& file) override { played << file; }
    QStringList played;
};

// A fallback no key would hold, so stored() can tell an absent key from a key stored as an empty
// string (PrinterName is saved as "").
const QString notStored = QStringLiteral("<not stored>");

// Reads the key straight from the station's settings, giving notStored when nothing is stored
// under it.
QString stored(Station& station, const SettingKey& key) {
    return station.settings().get(QString::fromLatin1(key.app), QString::fromLatin1(key.section),
                                  QString::fromLatin1(key.key), notStored);
}

// Returns the item texts in list order, so comparisons also check the order of entries.
QStringList entries(QComboBox* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->itemText(i);
    return out;
}

// A click on the box itself (a box may be much wider than its caption).
void tick(QCheckBox* box) {
    // Clicks 4 px in from the left edge at half height, the way a user toggles the box. Unlike
    // setChecked(), a click also emits clicked.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
}

// Inserts a theme row and returns its generated themeauto key. A failed insert stops the whole
// run, since later checks rely on these ids.
qint64 addTheme(Database& db, const QString& name) {
    auto key =
        db.insert(QStringLiteral("tbltheme"), QStringLiteral("themeauto"), {{QStringLiteral("themename"), name}});
    if (!key)
        qFatal("%s", qPrintable(key.error()));
    return *key;
}

// Every key the screen stores, with the value the screen shows when nothing is stored.
struct ShownDefault {
    SettingKey key;
    const char* shown;
};
// The shown values here must agree with shownWhenNothingStored. automaticSaveStoresShownValues
// expects each of them stored after a save with nothing changed, and escapeClosesWithoutSaving
// expects none of them stored.
const QList<ShownDefault>& everyKey() {
    static const QList<ShownDefault> list = {
        {keys::PrinterName, ""},
        {keys::PrintCopies, "1"},
        {keys::PrinterRow, "500"},
        {keys::TicketScreen, "Normal"},
        {keys::VoiceFormat1, "english|ding|token|*|please|roomno|#"},
        {keys::VoiceFormat2, "hindi|ding|token|*|please|roomno|#|go"},
        {keys::DefaultDept, ""},
        {keys::ThemeOnSettingsSave, "Black H"},
        {keys::ThemeScreen, "Single"},
        {keys::ScrollSpeed, "30"},
        {keys::DisplayAuto, "0"},
        {keys::ThemeCut, "F"},
        {keys::VideoIn, "0"},
        {keys::VideoSource, "-1"},
        {keys::TicketTransfer, ""},
        {keys::SecondLanguageColumn, "0"},
        {keys::FlashEnable, "0"},
        {keys::PaperWidth, "80 mm"},
        {keys::PrinterOutput, "PDF"},
        {keys::WaitInfo, "1"},
        {keys::PublicAddress, ""},
    };
    return list;
}

} // namespace

// Each slot gets its own station from init(), so stored settings never carry over from one test to
// the next.
class TestFrmSettings : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void shownWhenNothingStored();
    void listContents();
    void noPrinterInstalled();
    void paperFollowsThePrintersMedia_data();
    void paperFollowsThePrintersMedia();
    void automaticSaveStoresShownValues();
    void roundTripOfEveryField();
    void saveStopsWithoutTheme();
    void pathWordsRefused_data();
    void pathWordsRefused();
    void numbersReplacedOnSave_data();
    void numbersReplacedOnSave();
    void inputSourceFollowsEnableInput();
    void copiesResetWhenNotANumber_data();
    void copiesResetWhenNotANumber();
    void testButtonsSpeakTheBoxText();
    void escapeClosesWithoutSaving();
    void storedValueOutsideTheList();
    void listsStayEmptyWithoutDatabase();
    void oneScreenPerRun();
    void waitingTimeAndPublicAddress();

private:
    // Recreated by init() and destroyed by cleanup(), so each test starts with an empty settings
    // store and a freshly seeded database.
    std::unique_ptr<TestStation> m_t;
    // Not owned: the station owns the sound after setSound(). It stays valid until cleanup()
    // resets m_t.
    RecordingSound* m_sound = nullptr;
    qint64 m_blackH = 0;
    qint64 m_blue = 0;
    // Three callbacks: the installed printers, the video sources, and the media a printer reports.
    // init() sets them; a test may replace one before open().
    frmSettings::Devices m_devices;

    // Builds a new screen on each call and shows it, so visibility checks work. The returned
    // pointer owns the screen and deletes it when the test leaves.
    std::unique_ptr<frmSettings> open() {
        auto screen = std::make_unique<frmSettings>(m_t->station(), nullptr, m_devices);
        screen->show();
        return screen;
    }
    // Finds a control by object name and stops the run when none is found, so a renamed control
    // fails at once instead of through a null pointer.
    template <typename T> static T* child(frmSettings& screen, const char* name) {
        T* found = screen.findChild<T*>(QString::fromLatin1(name));
        if (!found)
            qFatal("no control %s", name);
        return found;
    }
};

void TestFrmSettings::init() {
    m_t = std::make_unique<TestStation>();
    Database& db = m_t->db();
    const qint64 lab = addDept(db, QStringLiteral("Laboratory"));
    // Added with a trailing 0. listContents expects the department list to show it anyway, after
    // Laboratory.
    addDept(db, QStringLiteral("Cardiology"), QStringLiteral("Appointment"), 0);
    const qint64 service = addService(db, lab, QStringLiteral("Blood Test"), QStringLiteral("B"));
    addCounter(db, service, QStringLiteral("Room 1"), QStringLiteral("Room 1"));
    // Added with a trailing 0. This counter is left out of the transfer list, which listContents
    // expects to hold only Room 1 and Room 2.
    addCounter(db, service, QStringLiteral("Closed Desk"), QStringLiteral("Closed"), {}, {}, 0);
    addCounter(db, service, QStringLiteral("Room 2"), QStringLiteral("Room 2"));
    // Blue is inserted before Black H, so the theme list shows Blue at index 0.
    // roundTripOfEveryField relies on that index.
    m_blue = addTheme(db, QStringLiteral("Blue"));
    m_blackH = addTheme(db, QStringLiteral("Black H"));
    auto sound = std::make_unique<RecordingSound>();
    m_sound = sound.get();
    m_t->station().setSound(std::move(sound));
    // Only Kiosk Thermal reports media ("58 mm"). Office Laser reports none, which drives the
    // paper width cases.
    m_devices = {[]() {
                     return QStringList{"Office Laser", "Kiosk Thermal"};
                 },
                 []() {
                     return QStringList{"USB Camera", "Capture Card"};
                 },
                 [](const QString& printer) { return printer == "Kiosk Thermal" ? QString("58 mm") : QString(); }};
}

// Destroys the station, its database and its settings before the next init() builds new ones.
void TestFrmSettings::cleanup() {
    m_t.reset();
}

void TestFrmSettings::shownWhenNothingStored() {
    auto screen = open();
    QCOMPARE(child<QComboBox>(*screen, "cmbPrinter")->currentText(), QString());
    QCOMPARE(child<QLineEdit>(*screen, "txtNos")->text(), QStringLiteral("1"));
    QCOMPARE(child<QLineEdit>(*screen, "txtRow")->text(), QStringLiteral("500"));
    QCOMPARE(child<QComboBox>(*screen, "cmbTicket")->currentText(), QStringLiteral("Normal"));
    QCOMPARE(child<QLineEdit>(*screen, "txtVoice1")->text(), QStringLiteral("english|ding|token|*|please|roomno|#"));
    QCOMPARE(child<QLineEdit>(*screen, "txtVoice2")->text(), QStringLiteral("hindi|ding|token|*|please|roomno|#|go"));
    QCOMPARE(child<QComboBox>(*screen, "cmbDept")->currentText(), QString());
    QCOMPARE(child<QComboBox>(*screen, "cmbTheme")->currentText(), QStringLiteral("Black H"));
    QCOMPARE(child<QComboBox>(*screen, "cmbScreen")->currentText(), QStringLiteral("Single"));
    QCOMPARE(child<QLineEdit>(*screen, "txtSpeed")->text(), QStringLiteral("30"));
    QVERIFY(!child<QCheckBox>(*screen, "chkAuto")->isChecked());
    QCOMPARE(child<QComboBox>(*screen, "cmbCut")->currentText(), QStringLiteral("F"));
    QVERIFY(!child<QCheckBox>(*screen, "chkVideoIn")->isChecked());
    // No source is selected, and the list is disabled because Enable Input starts unticked.
    QCOMPARE(child<QComboBox>(*screen, "cmbSource")->currentIndex(), -1);
    QVERIFY(!child<QComboBox>(*screen, "cmbSource")->isEnabled());
    QCOMPARE(child<QComboBox>(*screen, "cmbTransfer")->currentText(), QString());
    QVERIFY(!child<QCheckBox>(*screen, "chkArabic")->isChecked());
    QVERIFY(!child<QCheckBox>(*screen, "chkFlash")->isChecked());

    QCOMPARE(screen->windowTitle(), QStringLiteral("Settings"));
    QCOMPARE(child<QCheckBox>(*screen, "chkAuto")->text(), QStringLiteral("Auto -Start Display"));
    QCOMPARE(child<QCheckBox>(*screen, "chkVideoIn")->text(), QStringLiteral("Enable Input"));
    QCOMPARE(child<QCheckBox>(*screen, "chkArabic")->text(), QStringLiteral("Arabic Display"));
    QCOMPARE(child<QCheckBox>(*screen, "chkFlash")->text(), QStringLiteral("Show Token Flash"));
    QCOMPARE(child<QPushButton>(*screen, "cmdSave")->text(), QStringLiteral("Save"));
    QCOMPARE(child<QPushButton>(*screen, "cmdTest1")->text(), QStringLiteral("Test"));
    QCOMPARE(child<QPushButton>(*screen, "cmdTest2")->text(), QStringLiteral("Test"));
    // The cancel button exists but is hidden. escapeClosesWithoutSaving still clicks it through
    // code.
    QVERIFY(!child<QPushButton>(*screen, "cmdCancel")->isVisible());

    // The captions stand in screen order, top to bottom.
    QList<QLabel*> labels = screen->findChildren<QLabel*>();
    // Measures each label's top edge in screen coordinates, so labels inside nested layouts
    // compare with one another.
    auto top = [&](QLabel* label) { return label->mapTo(screen.get(), QPoint(0, 0)).y(); };
    std::sort(labels.begin(), labels.end(), [&](QLabel* a, QLabel* b) { return top(a) < top(b); });
    QStringList captions;
    for (QLabel* label : labels)
        captions << label->text();
    QCOMPARE(captions, (QStringList{"Select Printer", "Paper Width", "Printer Output", "No. Print", "Screen Row Height",
                                    "Ticket", "Voice Lang.1", "Voice Lang 2", "Default Department", "Theme",
                                    "Screen Mode", "Scroll Speed", "Label Cut", "Input Source", "Default Transfer", "Public address"}));
}

void TestFrmSettings::listContents() {
    auto screen = open();
    QCOMPARE(entries(child<QComboBox>(*screen, "cmbPrinter")), (QStringList{"Office Laser", "Kiosk Thermal"}));
    // Ticket, screen mode, cut, paper and output lists are fixed, whatever the database holds.
    QCOMPARE(entries(child<QComboBox>(*screen, "cmbTicket")), (QStringList{"Full Screen", "Normal"}));
    // Every department, inactive ones too; every theme; only the active counters.
    QCOMPARE(entries(child<QComboBox>(*screen, "cmbDept")), (QStringList{"Laboratory", "Cardiology"}));
    QCOMPARE(entries(child<QComboBox>(*screen, "cmbTheme")), (QStringList{"Blue", "Black H"}));
    QCOMPARE(entries(child<QComboBox>(*screen, "cmbScreen")), (QStringList{"Dual", "Single"}));
    QCOMPARE(entries(child<QComboBox>(*screen, "cmbCut")), (QStringList{"Full", "Partial"}));
    QCOMPARE(entries(child<QComboBox>(*screen, "cmbPaper")), (QStringList{"58 mm", "80 mm", "A4", "Letter"}));
    QCOMPARE(entries(child<QComboBox>(*screen, "cmbOutput")), (QStringList{"PDF", "ESC/POS"}));
    QCOMPARE(entries(child<QComboBox>(*screen, "cmbSource")), (QStringList{"USB Camera", "Capture Card"}));
    // Only Room 1 and Room 2 are listed; the counter seeded as Closed Desk does not appear.
    QCOMPARE(entries(child<QComboBox>(*screen, "cmbTransfer")), (QStringList{"Room 1", "Room 2"}));
}

// With no printers reported, a single placeholder entry is shown, and saving it stores its text as
// the printer name.
void TestFrmSettings::noPrinterInstalled() {
    m_devices.printers = []() { return QStringList(); };
    auto screen = open();
    QComboBox* printer = child<QComboBox>(*screen, "cmbPrinter");
    QCOMPARE(entries(printer), QStringList{"(No Printer Installed)"});
    printer->setCurrentIndex(0);
    QVERIFY(screen->saveData());
    QCOMPARE(stored(m_t->station(), keys::PrinterName), QStringLiteral("(No Printer Installed)"));
}

// A stored bare number gains " mm" on save ("76" gives "76 mm"). A stored text that is neither a
// listed paper nor a number is shown but saved as "".
void TestFrmSettings::paperFollowsThePrintersMedia_data() {
    QTest::addColumn<QString>("printer");
    QTest::addColumn<QString>("storedPaper");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("saved");
    // Never chosen: the roll the printer's own media says, else 80 mm; a choice once stored wins.
    QTest::newRow("58 mm roll printer") << "Kiosk Thermal"
                                        << ""
                                        << "58 mm"
                                        << "58 mm";
    QTest::newRow("printer without a roll") << "Office Laser"
                                            << ""
                                            << "80 mm"
                                            << "80 mm";
    QTest::newRow("stored choice wins") << "Kiosk Thermal"
                                        << "Letter"
                                        << "Letter"
                                        << "Letter";
    QTest::newRow("typed width") << "Office Laser"
                                 << "76"
                                 << "76"
                                 << "76 mm";
    QTest::newRow("not a paper") << "Office Laser"
                                 << "wide"
                                 << "wide"
                                 << "";
}

void TestFrmSettings::paperFollowsThePrintersMedia() {
    QFETCH(QString, printer);
    QFETCH(QString, storedPaper);
    QFETCH(QString, shown);
    QFETCH(QString, saved);
    Settings& settings = m_t->station().settings();
    // The printer is stored before open(), since the screen picks the paper from the stored
    // printer's media when it is built.
    settings.save(keys::PrinterName, printer);
    if (!storedPaper.isEmpty())
        settings.save(keys::PaperWidth, storedPaper);
    auto screen = open();
    QComboBox* paper = child<QComboBox>(*screen, "cmbPaper");
    QCOMPARE(paper->currentText(), shown);
    QVERIFY(screen->saveData());
    QCOMPARE(stored(m_t->station(), keys::PaperWidth), saved);
}

// The run values are set away from the shown defaults first. After the save they must equal the
// stored values: copies 1, speed 30, and the theme id of the seeded Black H record.
void TestFrmSettings::automaticSaveStoresShownValues() {
    // After an administrator log-in the screen is opened and saved at once: every key gets the shown value.
    m_t->station().values().printCopies = 7;
    m_t->station().values().scrollSpeed = 99;
    auto screen = open();
    QVERIFY(screen->saveData());
    // A successful save also closes the screen, and no message is shown.
    QVERIFY(!screen->isVisible());
    QVERIFY(m_t->prompt().shown.isEmpty());
    for (const ShownDefault& entry : everyKey())
        QCOMPARE(stored(m_t->station(), entry.key), QString::fromUtf8(entry.shown));
    QCOMPARE(m_t->station().values().printCopies, 1);
    QCOMPARE(m_t->station().values().scrollSpeed, 30);
    QCOMPARE(m_t->station().values().currentThemeId, qint32(m_blackH));
}

// The indexes follow the list orders checked in listContents. Printer 1 is Kiosk Thermal, ticket 0
// is Full Screen, department 1 is Cardiology, theme 0 is Blue, screen 0 is Dual, cut 1 is Partial,
// paper 2 is A4, output 1 is ESC/POS and transfer 1 is Room 2.
void TestFrmSettings::roundTripOfEveryField() {
    auto screen = open();
    child<QComboBox>(*screen, "cmbPrinter")->setCurrentIndex(1);
    QLineEdit* copies = child<QLineEdit>(*screen, "txtNos");
    // The copies box is cleared and then typed into key by key, so any input checking on typed
    // text takes part.
    copies->clear();
    QTest::keyClicks(copies, "2");
    child<QLineEdit>(*screen, "txtRow")->setText(QStringLiteral("650"));
    child<QComboBox>(*screen, "cmbTicket")->setCurrentIndex(0);
    child<QLineEdit>(*screen, "txtVoice1")->setText(QStringLiteral("english|ding|*|#"));
    child<QLineEdit>(*screen, "txtVoice2")->setText(QStringLiteral("tamil|*|go"));
    child<QComboBox>(*screen, "cmbDept")->setCurrentIndex(1);
    child<QComboBox>(*screen, "cmbTheme")->setCurrentIndex(0);
    child<QComboBox>(*screen, "cmbScreen")->setCurrentIndex(0);
    child<QLineEdit>(*screen, "txtSpeed")->setText(QStringLiteral("45"));
    tick(child<QCheckBox>(*screen, "chkAuto"));
    child<QComboBox>(*screen, "cmbCut")->setCurrentIndex(1);
    child<QComboBox>(*screen, "cmbPaper")->setCurrentIndex(2);
    child<QComboBox>(*screen, "cmbOutput")->setCurrentIndex(1);
    // Ticking Enable Input is what enables the source list, as checked again when the screen is
    // reopened.
    tick(child<QCheckBox>(*screen, "chkVideoIn"));
    child<QComboBox>(*screen, "cmbSource")->setCurrentIndex(1);
    child<QComboBox>(*screen, "cmbTransfer")->setCurrentIndex(1);
    tick(child<QCheckBox>(*screen, "chkArabic"));
    tick(child<QCheckBox>(*screen, "chkFlash"));
    // The Save button goes through the same storing path as saveData(), and then closes the
    // screen.
    QTest::mouseClick(child<QPushButton>(*screen, "cmdSave"), Qt::LeftButton);

    QVERIFY(!screen->isVisible());
    QVERIFY(m_t->prompt().shown.isEmpty());
    Station& s = m_t->station();
    QCOMPARE(stored(s, keys::PrinterName), QStringLiteral("Kiosk Thermal"));
    QCOMPARE(stored(s, keys::PrintCopies), QStringLiteral("2"));
    QCOMPARE(stored(s, keys::PrinterRow), QStringLiteral("650"));
    QCOMPARE(stored(s, keys::TicketScreen), QStringLiteral("Full Screen"));
    QCOMPARE(stored(s, keys::VoiceFormat1), QStringLiteral("english|ding|*|#"));
    QCOMPARE(stored(s, keys::VoiceFormat2), QStringLiteral("tamil|*|go"));
    QCOMPARE(stored(s, keys::DefaultDept), QStringLiteral("Cardiology"));
    QCOMPARE(stored(s, keys::ThemeOnSettingsSave), QStringLiteral("Blue"));
    QCOMPARE(stored(s, keys::ThemeScreen), QStringLiteral("Dual"));
    QCOMPARE(stored(s, keys::ScrollSpeed), QStringLiteral("45"));
    QCOMPARE(stored(s, keys::DisplayAuto), QStringLiteral("1"));
    QCOMPARE(stored(s, keys::ThemeCut), QStringLiteral("Partial"));
    QCOMPARE(stored(s, keys::PaperWidth), QStringLiteral("A4"));
    QCOMPARE(stored(s, keys::PrinterOutput), QStringLiteral("ESC/POS"));
    QCOMPARE(stored(s, keys::VideoIn), QStringLiteral("1"));
    // The video source is stored as its position in the list ("1"), not as the device's name.
    QCOMPARE(stored(s, keys::VideoSource), QStringLiteral("1"));
    QCOMPARE(stored(s, keys::TicketTransfer), QStringLiteral("Room 2"));
    QCOMPARE(stored(s, keys::SecondLanguageColumn), QStringLiteral("1"));
    QCOMPARE(stored(s, keys::FlashEnable), QStringLiteral("1"));
    QCOMPARE(s.values().printCopies, 2);
    QCOMPARE(s.values().currentThemeId, qint32(m_blue));
    QCOMPARE(s.values().scrollSpeed, 45);

    // Opening again shows what was stored.
    auto again = open();
    QCOMPARE(child<QComboBox>(*again, "cmbPrinter")->currentText(), QStringLiteral("Kiosk Thermal"));
    QCOMPARE(child<QLineEdit>(*again, "txtNos")->text(), QStringLiteral("2"));
    QCOMPARE(child<QLineEdit>(*again, "txtRow")->text(), QStringLiteral("650"));
    QCOMPARE(child<QComboBox>(*again, "cmbTicket")->currentText(), QStringLiteral("Full Screen"));
    QCOMPARE(child<QLineEdit>(*again, "txtVoice1")->text(), QStringLiteral("english|ding|*|#"));
    QCOMPARE(child<QLineEdit>(*again, "txtVoice2")->text(), QStringLiteral("tamil|*|go"));
    QCOMPARE(child<QComboBox>(*again, "cmbDept")->currentText(), QStringLiteral("Cardiology"));
    QCOMPARE(child<QComboBox>(*again, "cmbTheme")->currentText(), QStringLiteral("Blue"));
    QCOMPARE(child<QComboBox>(*again, "cmbScreen")->currentText(), QStringLiteral("Dual"));
    QCOMPARE(child<QLineEdit>(*again, "txtSpeed")->text(), QStringLiteral("45"));
    QVERIFY(child<QCheckBox>(*again, "chkAuto")->isChecked());
    QCOMPARE(child<QComboBox>(*again, "cmbCut")->currentText(), QStringLiteral("Partial"));
    QCOMPARE(child<QComboBox>(*again, "cmbPaper")->currentText(), QStringLiteral("A4"));
    QCOMPARE(child<QComboBox>(*again, "cmbOutput")->currentText(), QStringLiteral("ESC/POS"));
    QVERIFY(child<QCheckBox>(*again, "chkVideoIn")->isChecked());
    QCOMPARE(child<QComboBox>(*again, "cmbSource")->currentIndex(), 1);
    QVERIFY(child<QComboBox>(*again, "cmbSource")->isEnabled());
    QCOMPARE(child<QComboBox>(*again, "cmbTransfer")->currentText(), QStringLiteral("Room 2"));
    QVERIFY(child<QCheckBox>(*again, "chkArabic")->isChecked());
    QVERIFY(child<QCheckBox>(*again, "chkFlash")->isChecked());
}

// Blanking the theme makes the save stop with a message. Keys written before the theme check stay
// stored, while later keys and the run values stay as they were.
void TestFrmSettings::saveStopsWithoutTheme() {
    auto screen = open();
    child<QComboBox>(*screen, "cmbTheme")->setEditText(QString());
    child<QCheckBox>(*screen, "chkArabic")->setChecked(true);
    child<QComboBox>(*screen, "cmbDept")->setCurrentIndex(0);
    child<QCheckBox>(*screen, "chkAuto")->setChecked(true);
    child<QLineEdit>(*screen, "txtSpeed")->setText(QStringLiteral("12"));
    child<QLineEdit>(*screen, "txtRow")->setText(QStringLiteral("tall"));
    child<QCheckBox>(*screen, "chkFlash")->setChecked(true);
    child<QLineEdit>(*screen, "txtNos")->setText(QStringLiteral("3"));
    // The run value is set away from the typed 3, so the check below shows that the stopped save
    // does not apply it.
    m_t->station().values().printCopies = 5;

    QTest::mouseClick(child<QPushButton>(*screen, "cmdSave"), Qt::LeftButton);
    QCOMPARE(m_t->prompt().texts(), QStringList{"Cannot Save Please select a Theme"});
    QVERIFY(screen->isVisible());

    Station& s = m_t->station();
    QCOMPARE(stored(s, keys::SecondLanguageColumn), QStringLiteral("1"));
    QCOMPARE(stored(s, keys::DefaultDept), QStringLiteral("Laboratory"));
    QCOMPARE(stored(s, keys::DisplayAuto), QStringLiteral("1"));
    QCOMPARE(stored(s, keys::ScrollSpeed), QStringLiteral("12"));
    // None of these keys may be written by a save that stopped at the theme check.
    for (const SettingKey& key :
         {keys::PrinterName, keys::PrintCopies, keys::PrinterRow, keys::TicketScreen, keys::VoiceFormat1,
          keys::VoiceFormat2, keys::ThemeOnSettingsSave, keys::ThemeScreen, keys::ThemeCut, keys::VideoIn,
          keys::VideoSource, keys::TicketTransfer, keys::FlashEnable})
        QVERIFY2(stored(s, key) == notStored, key.key);
    // The row height box already shows its default; the run's values are unchanged.
    QCOMPARE(child<QLineEdit>(*screen, "txtRow")->text(), QStringLiteral("500"));
    QCOMPARE(s.values().printCopies, 5);
    // The run speed keeps its default 30 even though 12 was stored, since the run values are only
    // refreshed by a save that completes.
    QCOMPARE(s.values().scrollSpeed, 30);
}

// A field that is not a whole number is stored as its default (speed 30, row 500). Blanks around a
// number are stored as typed, while the run speed still reads 25. "20px" and "2.5" both count as
// not a number.
void TestFrmSettings::numbersReplacedOnSave_data() {
    QTest::addColumn<QString>("speed");
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("storedSpeed");
    QTest::addColumn<QString>("storedRow");
    QTest::addColumn<int>("runSpeed");

    QTest::newRow("letters in speed") << "fast"
                                      << "650"
                                      << "30"
                                      << "650" << 30;
    QTest::newRow("letters in row height") << "40"
                                           << "tall"
                                           << "40"
                                           << "500" << 40;
    QTest::newRow("both empty") << ""
                                << ""
                                << "30"
                                << "500" << 30;
    QTest::newRow("blanks around numbers") << " 25 "
                                           << " 700 "
                                           << " 25 "
                                           << " 700 " << 25;
    QTest::newRow("digits then letters") << "20px"
                                         << "5x"
                                         << "30"
                                         << "500" << 30;
    QTest::newRow("fraction") << "2.5"
                              << "650"
                              << "30"
                              << "650" << 30;
}

void TestFrmSettings::numbersReplacedOnSave() {
    QFETCH(QString, speed);
    QFETCH(QString, row);
    QFETCH(QString, storedSpeed);
    QFETCH(QString, storedRow);
    QFETCH(int, runSpeed);

    auto screen = open();
    child<QLineEdit>(*screen, "txtSpeed")->setText(speed);
    child<QLineEdit>(*screen, "txtRow")->setText(row);
    QVERIFY(screen->saveData());
    QCOMPARE(stored(m_t->station(), keys::ScrollSpeed), storedSpeed);
    QCOMPARE(stored(m_t->station(), keys::PrinterRow), storedRow);
    // The run speed follows the stored speed as a number, or the default 30 when the text was
    // replaced.
    QCOMPARE(m_t->station().values().scrollSpeed, runSpeed);
}

void TestFrmSettings::inputSourceFollowsEnableInput() {
    auto screen = open();
    QCheckBox* enable = child<QCheckBox>(*screen, "chkVideoIn");
    QComboBox* source = child<QComboBox>(*screen, "cmbSource");
    QVERIFY(!source->isEnabled());
    tick(enable);
    QVERIFY(source->isEnabled());
    tick(enable);
    QVERIFY(!source->isEnabled());

    // Nothing chosen is stored as -1.
    QVERIFY(screen->saveData());
    QCOMPARE(stored(m_t->station(), keys::VideoSource), QStringLiteral("-1"));
    QCOMPARE(stored(m_t->station(), keys::VideoIn), QStringLiteral("0"));

    // A stored position beyond the devices present selects nothing.
    m_t->station().settings().save(keys::VideoSource, QStringLiteral("5"));
    m_t->station().settings().save(keys::VideoIn, QStringLiteral("1"));
    auto again = open();
    QCOMPARE(child<QComboBox>(*again, "cmbSource")->currentIndex(), -1);
    QVERIFY(child<QComboBox>(*again, "cmbSource")->isEnabled());
}

// Letters, an empty box and a fraction all fall back to 1 copy; a whole number stays as typed.
void TestFrmSettings::copiesResetWhenNotANumber_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("letters") << "two"
                             << "1";
    QTest::newRow("empty") << ""
                           << "1";
    QTest::newRow("fraction") << "1.5"
                              << "1";
    QTest::newRow("number") << "3"
                            << "3";
}

void TestFrmSettings::copiesResetWhenNotANumber() {
    QFETCH(QString, typed);
    QFETCH(QString, shown);

    auto screen = open();
    // The window must be active for the focus moves below to produce a real focus-out on the
    // copies box.
    QApplication::setActiveWindow(screen.get());
    QVERIFY(QTest::qWaitForWindowActive(screen.get()));
    QLineEdit* copies = child<QLineEdit>(*screen, "txtNos");
    copies->setFocus();
    copies->clear();
    QTest::keyClicks(copies, typed);
    // Leaving the box applies the rule.
    child<QLineEdit>(*screen, "txtRow")->setFocus();
    // Retried until it matches, since the reset happens through focus events that may be handled
    // after this line.
    QTRY_COMPARE(copies->text(), shown);
}

void TestFrmSettings::testButtonsSpeakTheBoxText() {
    // Opened as the program opens it, with the announcement composer the program gives it.
    frmMain main(m_t->station());
    wireScreens(main, m_t->station());
    auto* screen = qobject_cast<frmSettings*>(main.openScreen("frmSettings"));
    QVERIFY(screen);
    child<QLineEdit>(*screen, "txtVoice1")->setText(QStringLiteral("english|ding|*|roomno|#"));
    QTest::mouseClick(child<QPushButton>(*screen, "cmdTest1"), Qt::LeftButton);
    const QString english = m_t->home() + QStringLiteral("/vs/english/");
    // The first word names the language folder under home/vs. In this setup, both * and # play
    // 12.wav, and the other words play their own clip in order.
    QCOMPARE(m_sound->played,
             (QStringList{english + "ding.wav", english + "12.wav", english + "roomno.wav", english + "12.wav"}));

    m_sound->played.clear();
    child<QLineEdit>(*screen, "txtVoice2")->setText(QStringLiteral("hindi|#|go"));
    QTest::mouseClick(child<QPushButton>(*screen, "cmdTest2"), Qt::LeftButton);
    const QString hindi = m_t->home() + QStringLiteral("/vs/hindi/");
    // ding is absent from this template, so hindi plays only the 12 clip for # and then go.
    QCOMPARE(m_sound->played, (QStringList{hindi + "12.wav", hindi + "go.wav"}));
    // Testing stores nothing and reports nothing, also for clips that are not there.
    QCOMPARE(stored(m_t->station(), keys::VoiceFormat1), notStored);
    QVERIFY(m_t->prompt().shown.isEmpty());
    QVERIFY(screen->isVisible());
}

// The save row puts the path word into the second template, since the first one is checked by test
// 1.
void TestFrmSettings::pathWordsRefused_data() {
    QTest::addColumn<QByteArray>("box");    // txtVoice1 or txtVoice2
    QTest::addColumn<QByteArray>("button"); // cmdTest1, cmdTest2 or cmdSave
    QTest::newRow("test 1") << QByteArray("txtVoice1") << QByteArray("cmdTest1");
    QTest::newRow("test 2") << QByteArray("txtVoice2") << QByteArray("cmdTest2");
    QTest::newRow("save") << QByteArray("txtVoice2") << QByteArray("cmdSave");
}

void TestFrmSettings::pathWordsRefused() {
    // Clip words are names inside the language folder: a word that is a path is refused with a plain
    // message; nothing is played and nothing is stored.
    QFETCH(QByteArray, box);
    QFETCH(QByteArray, button);
    // Opened as the program opens it: the announcer's check comes with the composer the program gives it.
    frmMain main(m_t->station());
    wireScreens(main, m_t->station());
    auto* screen = qobject_cast<frmSettings*>(main.openScreen("frmSettings"));
    QVERIFY(screen);
    // The third word climbs out of the language folder, so every button must refuse it before
    // playing or storing anything.
    child<QLineEdit>(*screen, box.constData())->setText(QStringLiteral("english|ding|../../../trav"));
    QTest::mouseClick(child<QPushButton>(*screen, button.constData()), Qt::LeftButton);
    QVERIFY(m_sound->played.isEmpty());
    QCOMPARE(m_t->prompt().texts(),
             QStringList{QStringLiteral("The voice template word \"../../../trav\" is not a clip name: clip names "
                                        "hold no \"/\", \"\\\" or \"..\"")});
    // The screen stays open after the refusal, and the second template is not written.
    QCOMPARE(stored(m_t->station(), keys::VoiceFormat2), notStored);
    QVERIFY(screen->isVisible());
}

void TestFrmSettings::escapeClosesWithoutSaving() {
    auto screen = open();
    child<QLineEdit>(*screen, "txtSpeed")->setText(QStringLiteral("80"));
    child<QCheckBox>(*screen, "chkArabic")->setChecked(true);
    // Escape hides the screen without saving, so even the changed speed and Arabic box leave every
    // key absent.
    QTest::keyClick(screen.get(), Qt::Key_Escape);
    QVERIFY(!screen->isVisible());
    for (const ShownDefault& entry : everyKey())
        QCOMPARE(stored(m_t->station(), entry.key), notStored);

    // The hidden cancel button does the same.
    auto again = open();
    child<QPushButton>(*again, "cmdCancel")->click();
    QVERIFY(!again->isVisible());
    QCOMPARE(stored(m_t->station(), keys::ScrollSpeed), notStored);
}

// Stored values missing from the lists are still shown as the combo text, while the printer list
// keeps only the reported printers.
void TestFrmSettings::storedValueOutsideTheList() {
    Settings& s = m_t->station().settings();
    s.save(keys::DefaultDept, QStringLiteral("Closed Wing"));
    // The screen shows the theme stored under ThemeOnSettingsOpen, while saving writes it under
    // ThemeOnSettingsSave.
    s.save(keys::ThemeOnSettingsOpen, QStringLiteral("Old Theme"));
    s.save(keys::PrinterName, QStringLiteral("Gone Printer"));
    s.save(keys::ThemeCut, QStringLiteral("F"));
    auto screen = open();
    QCOMPARE(child<QComboBox>(*screen, "cmbDept")->currentText(), QStringLiteral("Closed Wing"));
    QCOMPARE(child<QComboBox>(*screen, "cmbTheme")->currentText(), QStringLiteral("Old Theme"));
    QCOMPARE(child<QComboBox>(*screen, "cmbPrinter")->currentText(), QStringLiteral("Gone Printer"));
    QCOMPARE(entries(child<QComboBox>(*screen, "cmbPrinter")), (QStringList{"Office Laser", "Kiosk Thermal"}));

    // Saved as shown; a theme name without a record gives no theme key.
    m_t->station().values().currentThemeId = 9;
    QVERIFY(screen->saveData());
    QCOMPARE(stored(m_t->station(), keys::ThemeOnSettingsSave), QStringLiteral("Old Theme"));
    QCOMPARE(stored(m_t->station(), keys::PrinterName), QStringLiteral("Gone Printer"));
    QCOMPARE(m_t->station().values().currentThemeId, qint32(0));
}

void TestFrmSettings::listsStayEmptyWithoutDatabase() {
    // A station whose connection never opened still shows the screen with its stored values.
    Station offline(m_t->home() + QStringLiteral("/nowhere"), m_t->settingsDir());
    // A recording prompt, so any message the screen raises is captured instead of shown.
    offline.setPrompt(std::make_unique<RecordingPrompt>());
    offline.settings().save(keys::ScrollSpeed, QStringLiteral("55"));
    frmSettings screen(offline, nullptr, m_devices);
    QCOMPARE(child<QComboBox>(screen, "cmbDept")->count(), 0);
    QCOMPARE(child<QComboBox>(screen, "cmbTheme")->count(), 0);
    QCOMPARE(child<QComboBox>(screen, "cmbTransfer")->count(), 0);
    // The theme box still shows the default name, the speed comes from the stored settings, and
    // the printers come from the device callbacks.
    QCOMPARE(child<QComboBox>(screen, "cmbTheme")->currentText(), QStringLiteral("Black H"));
    QCOMPARE(child<QLineEdit>(screen, "txtSpeed")->text(), QStringLiteral("55"));
    QCOMPARE(child<QComboBox>(screen, "cmbPrinter")->count(), 2);
}

void TestFrmSettings::oneScreenPerRun() {
    // The main window's "Settings" item opens one screen at a time.
    frmMain main(m_t->station());
    // The screen is owned by the main window. QPointer turns null once the screen is deleted,
    // which the checks below wait for.
    QPointer<QWidget> first = main.openScreen("frmSettings");
    QVERIFY(qobject_cast<frmSettings*>(first.data()));
    QVERIFY(first->isVisible());
    QCOMPARE(first->parent(), &main); // owned by the main window
    // Triggering the Settings action while a screen is open brings back that same screen instead
    // of making a second one.
    main.action("settings")->trigger();
    QCOMPARE(main.openedScreen("frmSettings"), first.data());
    // Saved (as after a log-in) it closes and goes; the next opening makes a fresh screen.
    QVERIFY(qobject_cast<frmSettings*>(first.data())->saveData());
    // Retried because the closed screen is deleted later, from the event loop.
    QTRY_VERIFY(!first);
    QPointer<QWidget> second = main.openScreen("frmSettings");
    QVERIFY(second);
    second->close();
    QTRY_VERIFY(!second);
}

// Waiting time starts ticked and the public address empty. After the save, the typed address,
// which has blanks around it, is stored trimmed.
void TestFrmSettings::waitingTimeAndPublicAddress() {
    auto screen = open();
    QCheckBox* wait = child<QCheckBox>(*screen, "chkWait");
    QLineEdit* address = child<QLineEdit>(*screen, "txtPublic");
    QCOMPARE(wait->text(), QStringLiteral("Show waiting time"));
    QVERIFY(wait->isChecked()); // on until switched off
    QCOMPARE(address->text(), QString());
    tick(wait);
    QTest::keyClicks(address, QStringLiteral(" http://queue.clinic.example:8470 "));
    QTest::mouseClick(child<QPushButton>(*screen, "cmdSave"), Qt::LeftButton);
    QVERIFY(m_t->prompt().shown.isEmpty());
    Settings& settings = m_t->station().settings();
    QVERIFY(!settings.waitInfo());
    QCOMPARE(settings.publicAddress(), QStringLiteral("http://queue.clinic.example:8470"));
    QCOMPARE(stored(m_t->station(), keys::WaitInfo), QStringLiteral("0"));

    // Assigning a new screen deletes the first one, so the reopened screen reads the stored values
    // afresh.
    screen = open();
    QVERIFY(!child<QCheckBox>(*screen, "chkWait")->isChecked());
    QCOMPARE(child<QLineEdit>(*screen, "txtPublic")->text(), QStringLiteral("http://queue.clinic.example:8470"));

    // A kiosk station has no theme: the save stops at the theme message, but these two are kept.
    child<QComboBox>(*screen, "cmbTheme")->setEditText(QString());
    tick(child<QCheckBox>(*screen, "chkWait"));
    child<QLineEdit>(*screen, "txtPublic")->clear();
    QTest::mouseClick(child<QPushButton>(*screen, "cmdSave"), Qt::LeftButton);
    QCOMPARE(m_t->prompt().texts(), QStringList{"Cannot Save Please select a Theme"});
    QVERIFY(settings.waitInfo());
    QCOMPARE(settings.publicAddress(), QString());
}

PARLOWEN_GUI_TEST_MAIN(TestFrmSettings)
#include "tst_frmsettings.moc"
