#pragma once

#include <QWidget>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace parlowen {

class Station;

// "Select Video": the file, description and active switch of one play list entry.
class frmVideo final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmVideo)

public:
    explicit frmVideo(Station& station, QWidget* parent = nullptr);

    // Loads the entry of the key; 0: a new entry.
    void edit(qint64 key);
    qint64 key() const;
    void save();

    // The file chooser of "--" (the platform's file dialog unless a test sets another); an empty answer
    // leaves the path as it is.
    void setFileChooser(std::function<QString()> chooser) { m_chooseFile = std::move(chooser); }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void browse();

    Station& m_station;
    std::function<QString()> m_chooseFile;
    QLabel* m_ref;
    QLineEdit* m_txtPath;
    QPlainTextEdit* m_txtDesc;
    QCheckBox* m_chkActive;
};

} // namespace parlowen
