#pragma once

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
    };
    static Devices platformDevices();

    explicit frmSettings(Station& station, QWidget* parent = nullptr, Devices devices = platformDevices());

    // Fills the lists and shows the stored values, as opening does.
    void reload();
    // "Save": stores every field, updates the run's copy count, theme and scroll speed, and closes the screen.
    // Returns false when it stopped at "Cannot Save Please select a Theme" (the screen then stays open).
    bool saveData();
    // The "Test" buttons: the template in the box, spoken with the sample number at once.
    void testVoice1();
    void testVoice2();

private:
    StationSettingsForm formValues() const;
    void enableSource();
    void resetCopies();

    Station& m_station;
    StationSettings m_settings;
    Devices m_devices;
    QComboBox* m_printer;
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
