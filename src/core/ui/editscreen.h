#pragma once

#include "core/saveoutcome.h"

#include <QWidget>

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
    ~EditScreen() override;

    // The key in lblRef; 0 for a new entry.
    qint64 key() const;
    // Puts the key into lblRef and loads the entry (getData).
    void edit(qint64 key);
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
};

} // namespace parlowen
