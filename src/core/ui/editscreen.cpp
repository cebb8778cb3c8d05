/*
 * Base behaviour for entry forms. The constructor lays out a form above a row of buttons and opens
 * the station's connection. edit stores the key, lets the subclass load the entry and snapshots
 * every box as the unchanged state. isModified compares a fresh snapshot with that one, and save
 * runs the subclass's store and then acts on its outcome.
 */
#include "core/ui/editscreen.h"

#include "core/station.h"
#include "core/ui/screens.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace parlowen {

EditScreen::EditScreen(Station& station, const QString& name, const QString& title, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_station(station)
    , m_ref(new QLabel(this))
    , m_form(new QFormLayout)
    , m_buttons(new QHBoxLayout) {
    setObjectName(name);
    setWindowTitle(title);
    m_ref->setObjectName(QStringLiteral("lblRef"));
    m_ref->hide();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(m_form);
    layout->addLayout(m_buttons);
    // Opened as the screen is built, so it is open before any getData runs.
    m_station.openConnection();
}

EditScreen::~EditScreen() = default;

QPushButton* EditScreen::addButtons(const QString& saveCaption, const QString& closeCaption) {
    m_buttons->addStretch();
    auto* saveButton = new QPushButton(saveCaption, this);
    saveButton->setObjectName(QStringLiteral("cmdSave"));
    m_buttons->addWidget(saveButton);
    connect(saveButton, &QPushButton::clicked, this, &EditScreen::save);
    // An empty close caption gives a screen with only the save button.
    if (!closeCaption.isEmpty()) {
        auto* closeButton = new QPushButton(closeCaption, this);
        closeButton->setObjectName(QStringLiteral("cmdClose"));
        m_buttons->addWidget(closeButton);
        connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
    }
    return saveButton;
}

qint64 EditScreen::key() const {
    // Empty text (a new entry) or anything that is not a number reads as 0.
    return m_ref->text().toLongLong();
}

void EditScreen::edit(qint64 key) {
    // Keys of 0 or less mean a new entry: the label is emptied and nothing is loaded.
    m_ref->setText(key > 0 ? QString::number(key) : QString());
    if (key > 0)
        getData();
    // Taken after getData, so the loaded values rather than the empty boxes count as unchanged.
    m_loaded = values();
}

bool EditScreen::isModified() const {
    return values() != m_loaded;
}

QStringList EditScreen::values() const {
    QStringList v;
    // Line edits, then combo boxes, then check boxes, each in child order. The hidden key label is
    // not among them, and the order matches between two snapshots of the same screen, so the lists
    // compare item by item.
    const auto boxes = findChildren<QLineEdit*>();
    for (const QLineEdit* box : boxes)
        v << box->text();
    const auto lists = findChildren<QComboBox*>();
    for (const QComboBox* list : lists)
        v << list->currentText();
    const auto ticks = findChildren<QCheckBox*>();
    for (const QCheckBox* tick : ticks)
        v << (tick->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    return v;
}

void EditScreen::save() {
    const SaveOutcome outcome = store();
    switch (outcome.kind) {
    // Only Saved goes on to refill the list and close; both other outcomes keep the screen open.
    case SaveOutcome::Kind::Refused:
        m_station.prompt().message(outcome.text);
        return;
    case SaveOutcome::Kind::Failed:
        showError(outcome.text);
        return;
    case SaveOutcome::Kind::Saved:
        break;
    }
    refillList();
    close();
}

void EditScreen::showError(const QString& error) const {
    m_station.prompt().message(error, {}, Prompt::Icon::Critical);
}

void EditScreen::showEvent(QShowEvent* event) {
    // Cleared on every show, so a screen shown again after closing no longer carries the mark.
    setProperty("parlowenClosing", false);
    // Wide enough for the names typed into the boxes, whatever the few controls alone would ask for.
    if (!m_sized) {
        m_sized = true;
        resize(std::max(width(), minimumEditWidth), height());
        // A new entry's screen starts unchanged: what it shows before anything is typed.
        if (key() == 0 && m_loaded.isEmpty())
            m_loaded = values();
    }
    QWidget::showEvent(event);
}

void EditScreen::closeEvent(QCloseEvent* event) {
    markScreenClosing(this);
    QWidget::closeEvent(event);
}

} // namespace parlowen
