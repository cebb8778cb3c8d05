#pragma once

#include "core/result.h"

#include "shell/stationsettings.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace parlowen {

class Station;

// "Settings": the station's ticket printer and copies, kiosk window and row height, default department and
// transfer counter, the display's theme, screen mode and switches, the news scroll speed, the two voice
// templates with a Test button each, and the live video input. Everything goes to the station settings store;
// the database is only read for the lists. Esc closes it without saving.
class frmSettings final : public QDialog {
    Q_OBJECT

public:
    // Where the device lists come from: the printers of the print system and the platform's capture inputs.
    struct Devices {
        std::function<QStringList()> printers;
        std::function<QStringList()> captureInputs;
        // The ticket paper a printer's own media stands for ("80 mm", "A4"), empty when it does not say.
        std::function<QString(const QString& printer)> printerPaper;
    };
    static Devices platformDevices();

    explicit frmSettings(Station& station, QWidget* parent = nullptr, Devices devices = platformDevices());

    // Speaks a template with the sample number, in the first (false) or second (true) number format. The
    // program gives the station's announcement composer; without one the Test buttons play nothing.
    using TemplateTest = std::function<void(const QString& voiceTemplate, bool secondFormat)>;
    void setTemplateTest(TemplateTest test) { m_templateTest = std::move(test); }
    // The announcer's check of a template's words (clip names, never paths): a template it refuses is neither
    // tried nor stored, and its message is shown.
    using TemplateCheck = std::function<Status(const QString& voiceTemplate)>;
    void setTemplateCheck(TemplateCheck check) { m_templateCheck = std::move(check); }

    // Fills the lists and shows the stored values, as opening does.
    void reload();
    // "Save": stores every field, updates the run's copy count, theme and scroll speed, and closes the screen.
    // Returns false when it stopped at "Cannot Save Please select a Theme" (the screen then stays open).
    bool saveData();
    // The "Test" buttons: the template in the box, spoken with the sample number at once.
    void testVoice1();
    void testVoice2();

private:
    bool templateAccepted(const QString& voiceTemplate);
    StationSettingsForm formValues() const;
    void enableSource();
    void resetCopies();

    Station& m_station;
    StationSettings m_settings;
    Devices m_devices;
    TemplateTest m_templateTest;
    TemplateCheck m_templateCheck;
    QComboBox* m_printer;
    QComboBox* m_paper;
    QComboBox* m_output;
    QLineEdit* m_copies;
    QLineEdit* m_rowHeight;
    QComboBox* m_ticket;
    QLineEdit* m_voice1;
    QLineEdit* m_voice2;
    QComboBox* m_dept;
    QComboBox* m_theme;
    QComboBox* m_screen;
    QLineEdit* m_speed;
    QCheckBox* m_autoStart;
    QComboBox* m_cut;
    QCheckBox* m_videoIn;
    QComboBox* m_source;
    QComboBox* m_transfer;
    QCheckBox* m_arabic;
    QCheckBox* m_flash;
    QCheckBox* m_wait;
    QLineEdit* m_public;
};

} // namespace parlowen
