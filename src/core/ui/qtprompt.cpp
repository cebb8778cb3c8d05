/*
 * Shows the prompt's messages, questions and text input as modal Qt dialogs. Each dialog is
 * parented to ownerWindow so it opens over the window the user is working in, an empty title is
 * replaced by the program's name, and Prompt's icons map onto QMessageBox icons. Each call blocks
 * in the dialog's own event loop until the user closes it.
 */
#include "core/ui/qtprompt.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>

namespace parlowen {

namespace {

QString titleOr(const QString& title) {
    return title.isEmpty() ? QStringLiteral("Parlowen") : title;
}

// The window a message belongs to, so that it opens centred over it: the open dialog, else the active
// window, else the window holding the focus, else the window shown last.
QWidget* ownerWindow() {
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    if (QWidget* active = QApplication::activeWindow())
        return active;
    if (QWidget* focus = QApplication::focusWidget())
        return focus->window();
    // The loop keeps the last visible, non-minimised window in topLevelWidgets order, skipping
    // popups, tooltips and splash screens; with none left, nullptr is returned and the dialog
    // opens without a parent.
    QWidget* shown = nullptr;
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows) {
        const Qt::WindowType type = w->windowType();
        if (w->isVisible() && !w->isMinimized() && type != Qt::Popup && type != Qt::ToolTip && type != Qt::SplashScreen)
            shown = w;
    }
    return shown;
}

QMessageBox::Icon iconOf(Prompt::Icon icon) {
    switch (icon) {
    case Prompt::Icon::Information:
        return QMessageBox::Information;
    case Prompt::Icon::Warning:
        return QMessageBox::Warning;
    case Prompt::Icon::Critical:
        return QMessageBox::Critical;
    case Prompt::Icon::Question:
        return QMessageBox::Question;
    // None, and any value outside the listed cases, shows no icon.
    case Prompt::Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

} // namespace

void QtPrompt::message(const QString& text, const QString& title, Icon icon) {
    QMessageBox box(iconOf(icon), titleOr(title), text, QMessageBox::Ok, ownerWindow());
    box.exec();
}

void QtPrompt::detailedMessage(const QString& text, const QString& detail, const QString& title, Icon icon) {
    QMessageBox box(iconOf(icon), titleOr(title), text, QMessageBox::Ok, ownerWindow());
    box.setInformativeText(detail);
    box.exec();
}

bool QtPrompt::ask(const QString& text, const QString& title) {
    QMessageBox box(QMessageBox::Question, titleOr(title), text, QMessageBox::Yes | QMessageBox::No, ownerWindow());
    // Only a Yes answer gives true; any other way the box ends counts as No.
    return box.exec() == QMessageBox::Yes;
}

std::optional<QString> QtPrompt::input(const QString& text, const QString& title, const QString& defaultText) {
    bool ok = false;
    const QString value =
        QInputDialog::getText(ownerWindow(), titleOr(title), text, QLineEdit::Normal, defaultText, &ok);
    // Cancel gives nullopt, while OK on an empty field gives an empty string, so callers can tell
    // the two apart.
    if (!ok)
        return std::nullopt;
    return value;
}

} // namespace parlowen
