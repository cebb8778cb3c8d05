/*
 * Builds the shared password-change window with three masked fields and one button. Enter moves
 * focus from the old field to the new one and then to the confirmation. Enter in the last field,
 * or a click on the button, runs change(). change() passes the three texts to the subclass's
 * apply() and turns its outcome into a message. Only a Changed outcome closes the window.
 */
#include "shell/ui/passwordscreen.h"

#include "core/station.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace parlowen {

PasswordScreen::PasswordScreen(Station& station, const QString& objectName, const QString& title, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_station(station) {
    setObjectName(objectName);
    setWindowTitle(title);
    auto box = [this](const char* name) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setEchoMode(QLineEdit::Password);
        return edit;
    };
    m_old = box("txtOld");
    m_new = box("Text1");
    m_confirmation = box("Text2");
    auto* button = new QPushButton(QStringLiteral("Chanage"), this);
    button->setObjectName(QStringLiteral("Command1"));
    button->setAutoDefault(false);
    button->setMinimumHeight(34);
    connect(button, &QPushButton::clicked, this, &PasswordScreen::change);
    connect(m_old, &QLineEdit::returnPressed, this, [this]() { m_new->setFocus(); });
    connect(m_new, &QLineEdit::returnPressed, this, [this]() { m_confirmation->setFocus(); });
    connect(m_confirmation, &QLineEdit::returnPressed, this, &PasswordScreen::change);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Old Password"), m_old);
    form->addRow(QStringLiteral("New Password"), m_new);
    form->addRow(QStringLiteral("Conf. Password"), m_confirmation);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(button);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    setMinimumWidth(380);
}

void PasswordScreen::change() {
    auto outcome = apply(m_old->text(), m_new->text(), m_confirmation->text());
    // A failed apply, such as a database error, is shown as a critical message, and the window and
    // the typed text stay as they are.
    if (!outcome) {
        m_station.prompt().message(outcome.error(), {}, Prompt::Icon::Critical);
        return;
    }
    // NotSame and WrongOld leave the window open with the fields filled, so the user can correct
    // them and press again.
    switch (*outcome) {
    case PasswordChange::NotSame:
        m_station.prompt().message(QStringLiteral("Passwords are not same"));
        return;
    case PasswordChange::WrongOld:
        m_station.prompt().message(QStringLiteral("Please enter a valid old password"));
        return;
    case PasswordChange::Changed:
        m_station.prompt().message(QStringLiteral("Password Changed "));
        close();
        return;
    }
}

} // namespace parlowen
