#pragma once

#include <QColor>
#include <QMainWindow>

#include <functional>

class QAction;
class QMenu;
class QTextCharFormat;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTextEdit;

namespace parlowen {

class Station;

// " Scroll Editor.": writes one news message of the display's strip. A formatted text area, a
// single-line "Unicode News" field for text the formatted area does not carry well (right-to-left
// scripts), the message's font, size, colour, direction and active switch, and the editor's own speed
// setting. Opened by the "Scroll News" list for a new message or for the message of a key.
class frmScrollEditor final : public QMainWindow {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmScrollEditor)

public:
    explicit frmScrollEditor(Station& station, QWidget* parent = nullptr);

    // Edit mode for the message of the key (loaded at once); 0: a new message.
    void edit(qint64 key);
    qint64 key() const { return m_key; }
    // "&Save": writes the message and closes; does nothing when both texts are empty.
    void save();
    // "&New": clears the text, after asking when it was changed.
    void newText();
    // Loads a document into the formatted area and names it in the caption; false when it cannot be read
    // (said when sayWhyNot).
    bool loadDocument(const QString& file, bool sayWhyNot);
    QString documentName() const { return m_documentName; }

    // The colour chooser of "&Fore Colour" (the platform's dialog unless a test sets another).
    void setColorChooser(std::function<QColor(const QColor&)> chooser) { m_chooseColor = std::move(chooser); }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    enum class Stored { Written, Empty, Failed };

    // Writes the message (Empty: both texts empty, nothing written; Failed: said, nothing written).
    Stored store();
    bool hasUnsavedText() const;
    void setDocumentName(const QString& name);
    void buildMenus();
    void fillLists();
    void applyFont(const QString& family);
    void applySize(const QString& size, bool toUnicode);
    void applyStyle(int index);
    void chooseColour();
    void setSwatch(const QColor& color);
    void speedChosen(const QString& speed);
    void openDocument();
    void printDocument();
    void findText(bool again);
    void replaceText(bool removeOnly);
    void mergeFormat(const std::function<void(QTextCharFormat&)>& change);
    QAction* addAction(QMenu* menu, const QString& caption, const char* name, const std::function<void()>& run);

    Station& m_station;
    qint64 m_key = 0;
    bool m_saved = false;
    QColor m_swatchColor{Qt::black};
    QString m_findText;
    QString m_documentName;
    std::function<QColor(const QColor&)> m_chooseColor;

    QTextEdit* m_rtf;
    QComboBox* m_cmbFont;
    QComboBox* m_cmbSize;
    QComboBox* m_cmbStyle;
    QLabel* m_swatch;
    QLineEdit* m_txtUnicode;
    QComboBox* m_cmbDirection;
    QCheckBox* m_chkActive;
    QComboBox* m_cmbSpeed;
    QLabel* m_docName;
};

} // namespace parlowen
