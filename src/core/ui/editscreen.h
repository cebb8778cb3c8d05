#pragma once

#include "core/result.h"
#include "core/saveoutcome.h"

#include <QStringList>
#include <QWidget>

#include <optional>

class QFormLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;

namespace parlowen {

class Station;

// An edit screen: a form of one entry whose key it keeps in the hidden label `lblRef` (empty for a new
// entry). Saving inserts or updates through the subclass's logic, refills the entry's list (opening it if
// needed) and closes. A refused check shows its message and keeps the screen; so does a database error,
// whose text is shown, so that nothing typed is lost.
class EditScreen : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EditScreen)

public:
    // The width an edit screen opens with at least, in pixels.
    static constexpr int minimumEditWidth = 440;

    ~EditScreen() override;

    // The key in lblRef; 0 for a new entry.
    qint64 key() const;
    // Puts the key into lblRef and loads the entry (getData).
    void edit(qint64 key);
    // Whether the boxes of a loaded entry differ from what was loaded.
    bool isModified() const;
    // The save button: checks, saveData or updateData, refill of the list, close.
    void save();

protected:
    EditScreen(Station& station, const QString& name, const QString& title, QWidget* parent);

    Station& station() const { return m_station; }
    QFormLayout* form() const { return m_form; }
    // Adds the save and close buttons with their captions.
    QPushButton* addButtons(const QString& saveCaption, const QString& closeCaption);
    // Shows an error of the database through the prompt.
    void showError(const QString& error) const;
    // The entry getData loaded, or nullptr when it failed (the error is shown) or the entry has gone.
    template <typename Entry> const Entry* loaded(const Result<std::optional<Entry>>& entry) const {
        if (!entry) {
            showError(entry.error());
            return nullptr;
        }
        return entry->has_value() ? &**entry : nullptr;
    }

    // Loads the entry of key() into the controls.
    virtual void getData() = 0;
    // Checks the controls and inserts (key() 0) or updates the entry.
    virtual SaveOutcome store() = 0;
    // Refills the list of the entries, opening it if needed.
    virtual void refillList() = 0;

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    Station& m_station;
    QLabel* m_ref;
    QFormLayout* m_form;
    QHBoxLayout* m_buttons;
    bool m_sized = false;
    QStringList m_loaded; // the boxes' values as getData left them

    QStringList values() const;
};

} // namespace parlowen
