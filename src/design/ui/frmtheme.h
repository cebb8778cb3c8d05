#pragma once

#include "design/themes.h"

#include <QHash>
#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace parlowen {

class ColourSwatch;
class Station;

// The theme editor: every field of a theme in its frames, the station's picture slide duration, and
// "Save", "Position" (the layout designer) and "Select Counter" (the counters its displays show).
// There is one editor while the program runs; a new theme starts from a fresh form with readable colours.
// DisplayType cannot be changed once a stored theme has been loaded into the editor. "Position" and
// "Select Counter" belong to a stored theme: on a new one they ask to save it first.
class frmTheme final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmTheme)

public:
    // Asks for a file to pick: the dialog's caption and filter; an empty answer picks nothing.
    using FileChooser = std::function<QString(const QString& caption, const QString& filter)>;

    explicit frmTheme(Station& station, QWidget* parent = nullptr);
    ~frmTheme() override;

    // The one editor of the run, made when there is none.
    static frmTheme* instance(Station& station);

    // A fresh form for a new theme.
    void startNew();
    // "&Add New" of the list: a fresh form, unless a new theme is being typed already or the values of a
    // theme deleted at another station are waiting to be saved as a new one.
    void addNew();

    // The theme being edited; 0 for a new theme.
    qint64 reference() const;
    void setReference(qint64 key);
    // Loads the referenced theme; nothing changes when it does not exist.
    void loadTheme();
    void showEditor();
    void save();
    // What the fields hold, by column.
    ThemeValues values() const;
    bool typeLocked() const;

    void setFileChooser(FileChooser chooser) { m_fileChooser = std::move(chooser); }
    // Where a picked clock or file goes when the pickers answer.
    void setClockFile(const QString& fileName);

    // The pickers' filters (pictures, animated pictures and video files of this platform).
    static QString logoFilter();
    static QString backgroundFilter();
    static QString pictureFilter();
    // Said when "Position" or "Select Counter" is pressed for a theme that is not stored yet.
    static QString saveFirstMessage() {
        return QStringLiteral("Please save the theme first: its layout and counters belong to a stored theme.");
    }
    // Said when another station deleted the theme being saved.
    static QString goneMessage() {
        return QStringLiteral("This theme was deleted at another station; nothing was saved. \"Add New\" shows "
                              "your values again to save them as a new theme.");
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QLineEdit* addLine(const char* name);
    QLineEdit* addFileField(const char* name, const char* buttonName, const QString& caption, QString (*filter)());
    QComboBox* addFontList(const char* name, bool drawsInOwnFont);
    QComboBox* addSizeList(const char* name);
    ColourSwatch* addSwatch(const char* name);
    QCheckBox* addSwitch(const char* name, const QString& caption);
    void bind(const QString& column, QWidget* field);
    void showValues(const ThemeValues& values);
    void applyFieldRule(QLineEdit* field);
    void openPosition();
    void openCounters();
    void openClock();

    Station& m_station;
    QLabel* m_ref;
    QComboBox* m_type = nullptr;
    QLineEdit* m_duration = nullptr;
    QLineEdit* m_clock = nullptr;
    QHash<QString, QWidget*> m_fields; // column name → field
    QList<QLineEdit*> m_fileFields;
    QList<QComboBox*> m_fontLists;
    bool m_keepForNew = false;
    ThemeValues m_hidden; // columns the editor keeps without showing them
    FileChooser m_fileChooser;
};

} // namespace parlowen
