/*
 * Provides a non-modal dialog for the station's settings: the constructor builds its fields and
 * fills the fixed lists, reload() fills the lists that depend on the database and devices and
 * shows the stored values, formValues() reads them back, and saveData() checks both voice
 * templates, stores the values, shows what was stored and closes on success. Printer names,
 * capture inputs and a printer's paper come from the three functions of a Devices value;
 * platformDevices supplies the Qt printing and multimedia ones, and a function that is not set
 * leaves its list empty. Voice templates are checked and tested through m_templateCheck and
 * m_templateTest, only when those are set.
 */
#include "shell/ui/frmsettings.h"

#include "core/printer.h"
#include "core/station.h"

#include <QCameraDevice>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMediaDevices>
#include <QPrinterInfo>
#include <QPushButton>
#include <QVBoxLayout>

namespace parlowen {

namespace {

// Non-editable lists (output, video source) show only their own entries.
QComboBox* makeList(QWidget* parent, const char* name, bool editable = true) {
    auto* list = new QComboBox(parent);
    list->setObjectName(QString::fromLatin1(name));
    // A stored value that is not among the entries still shows as the list's text.
    list->setEditable(editable);
    // NoInsert keeps typed text out of the entries while currentText still returns it.
    if (editable)
        list->setInsertPolicy(QComboBox::NoInsert);
    return list;
}

QLineEdit* makeText(QWidget* parent, const char* name) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

QCheckBox* makeCheck(QWidget* parent, const char* name, const QString& caption) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    // Without auto-default, pressing Enter in a text box does not press Save.
    button->setAutoDefault(false);
    return button;
}

void fill(QComboBox* list, const QStringList& entries) {
    list->clear();
    list->addItems(entries);
}

void showText(QComboBox* list, const QString& text) {
    // A text that is not among the entries gives index -1, clearing the selection; an editable
    // list still shows the text, and a non-editable one shows nothing.
    const int index = list->findText(text, Qt::MatchExactly);
    list->setCurrentIndex(index);
    if (list->isEditable())
        list->setEditText(text);
}

} // namespace

frmSettings::Devices frmSettings::platformDevices() {
    return {[]() { return QPrinterInfo::availablePrinterNames(); },
            []() {
                QStringList names;
                const QList<QCameraDevice> inputs = QMediaDevices::videoInputs();
                for (const QCameraDevice& input : inputs)
                    names << input.description();
                return names;
            },
            [](const QString& printer) {
                // An empty printer name means the system's default printer.
                const QString name = printer.isEmpty() ? QPrinterInfo::defaultPrinterName() : printer;
                // The page size of the printer's default media is taken in millimetres and matched
                // by TicketPaper::fromMedia; an invalid page size or no match gives "".
                const QPageSize media = QPrinterInfo::printerInfo(name).defaultPageSize();
                const auto paper =
                    media.isValid() ? TicketPaper::fromMedia(media.size(QPageSize::Millimeter)) : std::nullopt;
                return paper ? paper->settingText() : QString();
            }};
}

frmSettings::frmSettings(Station& station, QWidget* parent, Devices devices)
    : QDialog(parent)
    , m_station(station)
    , m_settings(station)
    , m_devices(std::move(devices)) {
    setObjectName(QStringLiteral("frmSettings"));
    setWindowTitle(QStringLiteral("Settings"));
    setModal(false);

    m_printer = makeList(this, "cmbPrinter");
    m_paper = makeList(this, "cmbPaper");
    m_output = makeList(this, "cmbOutput", false);
    m_copies = makeText(this, "txtNos");
    m_rowHeight = makeText(this, "txtRow");
    m_ticket = makeList(this, "cmbTicket");
    m_voice1 = makeText(this, "txtVoice1");
    auto* test1 = makeButton(this, "cmdTest1", QStringLiteral("Test"));
    m_voice2 = makeText(this, "txtVoice2");
    auto* test2 = makeButton(this, "cmdTest2", QStringLiteral("Test"));
    m_dept = makeList(this, "cmbDept");
    m_theme = makeList(this, "cmbTheme");
    m_screen = makeList(this, "cmbScreen");
    m_speed = makeText(this, "txtSpeed");
    m_autoStart = makeCheck(this, "chkAuto", QStringLiteral("Auto -Start Display"));
    m_cut = makeList(this, "cmbCut");
    auto* video = new QGroupBox(QStringLiteral("Live Video"), this);
    video->setObjectName(QStringLiteral("fraVideo"));
    m_videoIn = makeCheck(video, "chkVideoIn", QStringLiteral("Enable Input"));
    m_source = makeList(video, "cmbSource", false);
    m_transfer = makeList(this, "cmbTransfer");
    m_arabic = makeCheck(this, "chkArabic", QStringLiteral("Arabic Display"));
    m_flash = makeCheck(this, "chkFlash", QStringLiteral("Show Token Flash"));
    m_wait = makeCheck(this, "chkWait", QStringLiteral("Show waiting time"));
    m_public = makeText(this, "txtPublic");
    auto* save = makeButton(this, "cmdSave", QStringLiteral("Save"));
    auto* cancel = makeButton(this, "cmdCancel", QStringLiteral("Cancel"));
    // Cancel stays hidden, so Esc is the visible way to leave without saving.
    cancel->hide();

    // The fixed choices are filled once here; reload refills only the department, printer, theme,
    // source and transfer lists.
    m_ticket->addItems(StationSettings::ticketScreens());
    m_screen->addItems(StationSettings::screenModes());
    m_cut->addItems(StationSettings::labelCuts());
    m_paper->addItems(TicketPaper::settingChoices());
    m_output->addItems(ticketOutputChoices());
    m_voice1->setMinimumWidth(320);

    auto* grid = new QGridLayout;
    int row = 0;
    // A field spans columns 1 and 2 unless an extra widget takes column 2. An empty caption adds
    // no label, so check boxes sit under the fields.
    auto addRow = [&](const QString& caption, QWidget* field, QWidget* extra = nullptr) {
        if (!caption.isEmpty()) {
            auto* label = new QLabel(caption, this);
            label->setBuddy(field);
            grid->addWidget(label, row, 0);
        }
        grid->addWidget(field, row, 1, 1, extra ? 1 : 2);
        if (extra)
            grid->addWidget(extra, row, 2);
        ++row;
    };
    addRow(QStringLiteral("Select Printer"), m_printer);
    addRow(QStringLiteral("Paper Width"), m_paper);
    addRow(QStringLiteral("Printer Output"), m_output);
    addRow(QStringLiteral("No. Print"), m_copies);
    addRow(QStringLiteral("Screen Row Height"), m_rowHeight);
    addRow(QStringLiteral("Ticket"), m_ticket);
    addRow(QStringLiteral("Voice Lang.1"), m_voice1, test1);
    addRow(QStringLiteral("Voice Lang 2"), m_voice2, test2);
    addRow(QStringLiteral("Default Department"), m_dept);
    addRow(QStringLiteral("Theme"), m_theme);
    addRow(QStringLiteral("Screen Mode"), m_screen);
    addRow(QStringLiteral("Scroll Speed"), m_speed);
    addRow(QString(), m_autoStart);
    addRow(QStringLiteral("Label Cut"), m_cut);
    auto* videoLayout = new QGridLayout(video);
    videoLayout->addWidget(m_videoIn, 0, 0, 1, 2);
    auto* sourceLabel = new QLabel(QStringLiteral("Input Source"), video);
    sourceLabel->setBuddy(m_source);
    videoLayout->addWidget(sourceLabel, 1, 0);
    videoLayout->addWidget(m_source, 1, 1);
    videoLayout->setColumnStretch(1, 1);
    // The video group spans all three columns and takes one row.
    grid->addWidget(video, row++, 0, 1, 3);
    addRow(QStringLiteral("Default Transfer"), m_transfer);
    addRow(QString(), m_arabic);
    addRow(QString(), m_flash);
    addRow(QString(), m_wait);
    addRow(QStringLiteral("Public address"), m_public);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    // The check enables the source list; reload calls enableSource too, because setChecked signals
    // only when the state changes.
    connect(m_videoIn, &QCheckBox::toggled, this, &frmSettings::enableSource);
    // A copy count that is not a number becomes "1" when editing ends.
    connect(m_copies, &QLineEdit::editingFinished, this, &frmSettings::resetCopies);
    connect(test1, &QPushButton::clicked, this, &frmSettings::testVoice1);
    connect(test2, &QPushButton::clicked, this, &frmSettings::testVoice2);
    connect(save, &QPushButton::clicked, this, &frmSettings::saveData);
    // The hidden cancel button and Esc both close without saving.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // reload runs after the fixed lists are filled so that stored values can select among their
    // entries.
    reload();
}

void frmSettings::reload() {
    // Each list is filled on its own; one that cannot be filled stays empty and the screen still opens.
    fill(m_dept, m_settings.departmentNames().valueOr({}));
    // The department list is filled before the stored values are read, so showText can select the
    // stored department among its entries.
    const StationSettingsForm form = m_settings.load();
    m_arabic->setChecked(form.arabic);
    m_voice1->setText(form.voice1);
    m_voice2->setText(form.voice2);
    m_flash->setChecked(form.flash);
    showText(m_dept, form.defaultDept);
    m_autoStart->setChecked(form.autoStart);
    m_wait->setChecked(form.waitInfo);
    m_public->setText(form.publicAddress);

    // The printer list comes from StationSettings::printerEntries applied to the device list (an
    // empty list when no printer function is set).
    fill(m_printer, StationSettings::printerEntries(m_devices.printers ? m_devices.printers() : QStringList()));
    fill(m_theme, m_settings.themeNames().valueOr({}));
    fill(m_source, m_devices.captureInputs ? m_devices.captureInputs() : QStringList());
    fill(m_transfer, m_settings.activeCounterNames().valueOr({}));
    m_copies->setText(form.copies);
    showText(m_ticket, form.ticketScreen);
    showText(m_transfer, form.defaultTransfer);
    showText(m_screen, form.screenMode);
    showText(m_printer, form.printer);
    // Never chosen: the paper of the printer's own media, else an 80 mm roll.
    QString paper = form.paperWidth;
    // Example: paperWidth stored as "" with a printer whose default media matches a ticket paper
    // shows that paper's text; when that gives "" as well, the 80 mm roll is shown.
    if (paper.isEmpty() && m_devices.printerPaper)
        paper = m_devices.printerPaper(form.printer);
    showText(m_paper, paper.isEmpty() ? TicketPaper::roll(80).settingText() : paper);
    // Any stored output other than the one ticketOutputOf reads as ESC/POS shows "PDF", so the
    // non-editable list always finds an entry.
    showText(m_output, ticketOutputOf(form.printerOutput) == TicketOutput::EscPos ? QStringLiteral("ESC/POS")
                                                                                  : QStringLiteral("PDF"));
    m_rowHeight->setText(form.rowHeight);
    m_speed->setText(form.scrollSpeed);
    showText(m_theme, form.theme);
    showText(m_cut, form.labelCut);
    m_videoIn->setChecked(form.videoIn);
    enableSource();
    // A stored index past the end of the input list selects no source.
    m_source->setCurrentIndex(form.videoSource < m_source->count() ? form.videoSource : -1);
}

// Editable lists give their typed text even when it is no entry; videoSource is -1 when no source
// is selected.
StationSettingsForm frmSettings::formValues() const {
    StationSettingsForm form;
    form.printer = m_printer->currentText();
    form.paperWidth = m_paper->currentText();
    form.printerOutput = m_output->currentText();
    form.copies = m_copies->text();
    form.rowHeight = m_rowHeight->text();
    form.ticketScreen = m_ticket->currentText();
    form.voice1 = m_voice1->text();
    form.voice2 = m_voice2->text();
    form.defaultDept = m_dept->currentText();
    form.theme = m_theme->currentText();
    form.screenMode = m_screen->currentText();
    form.scrollSpeed = m_speed->text();
    form.autoStart = m_autoStart->isChecked();
    form.labelCut = m_cut->currentText();
    form.videoIn = m_videoIn->isChecked();
    form.videoSource = m_source->currentIndex();
    form.defaultTransfer = m_transfer->currentText();
    form.arabic = m_arabic->isChecked();
    form.flash = m_flash->isChecked();
    form.waitInfo = m_wait->isChecked();
    form.publicAddress = m_public->text();
    return form;
}

bool frmSettings::saveData() {
    StationSettingsForm form = formValues();
    // A template whose words reach outside the clip folder is not stored.
    for (const QString& voiceTemplate : {form.voice1, form.voice2}) {
        if (!templateAccepted(voiceTemplate))
            return false;
    }
    QString message;
    // save may change form: a non-numeric height, speed or copy count becomes its default, which
    // the boxes then show.
    const StationSettings::SaveOutcome outcome = m_settings.save(form, &message);
    // A NoTheme outcome's message shows without an icon; any other message shows as critical.
    if (!message.isEmpty())
        m_station.prompt().message(message, {},
                                   outcome == StationSettings::SaveOutcome::NoTheme ? Prompt::Icon::None
                                                                                    : Prompt::Icon::Critical);
    // The boxes show what was stored: a non-numeric height, speed or copy count became its default.
    m_rowHeight->setText(form.rowHeight);
    m_speed->setText(form.scrollSpeed);
    m_copies->setText(form.copies);
    // Only a Saved outcome closes the screen and returns true; other outcomes keep it open with
    // the values as stored.
    if (outcome != StationSettings::SaveOutcome::Saved)
        return false;
    close();
    return true;
}

bool frmSettings::templateAccepted(const QString& voiceTemplate) {
    // With no check set, every template is accepted.
    if (!m_templateCheck)
        return true;
    const Status clipNames = m_templateCheck(voiceTemplate);
    if (!clipNames)
        m_station.prompt().message(clipNames.error(), {}, Prompt::Icon::Critical);
    return clipNames.ok();
}

void frmSettings::testVoice1() {
    // The second argument tells the tester which voice is tested: false for the first, true for
    // the second.
    if (m_templateTest && templateAccepted(m_voice1->text()))
        m_templateTest(m_voice1->text(), false);
}

void frmSettings::testVoice2() {
    if (m_templateTest && templateAccepted(m_voice2->text()))
        m_templateTest(m_voice2->text(), true);
}

void frmSettings::enableSource() {
    m_source->setEnabled(m_videoIn->isChecked());
}

void frmSettings::resetCopies() {
    // Example: "abc" becomes "1", while "3" stays.
    if (!StationSettings::isNumber(m_copies->text()))
        m_copies->setText(QStringLiteral("1"));
}

} // namespace parlowen
