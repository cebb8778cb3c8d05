#include "core/ui/qtprompt.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>

namespace parlowen {

namespace {

QString titleOr(const QString& title) {
    return title.isEmpty() ? QStringLiteral("Parlowen") : title;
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
    case Prompt::Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

} // namespace

void QtPrompt::message(const QString& text, const QString& title, Icon icon) {
    QMessageBox box(iconOf(icon), titleOr(title), text, QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

bool QtPrompt::ask(const QString& text, const QString& title) {
    QMessageBox box(QMessageBox::Question, titleOr(title), text, QMessageBox::Yes | QMessageBox::No,
                    QApplication::activeWindow());
    return box.exec() == QMessageBox::Yes;
}

std::optional<QString> QtPrompt::input(const QString& text, const QString& title, const QString& defaultText) {
    bool ok = false;
    const QString value =
        QInputDialog::getText(QApplication::activeWindow(), titleOr(title), text, QLineEdit::Normal, defaultText, &ok);
    if (!ok)
        return std::nullopt;
    return value;
}

} // namespace parlowen
