#pragma once

#include "core/prompt.h"

class QWidget;

namespace parlowen {

// The prompt of the desktop program: modal message boxes and input dialogs.
class QtPrompt final : public Prompt {
public:
    void message(const QString& text, const QString& title, Icon icon) override;
    void detailedMessage(const QString& text, const QString& detail, const QString& title, Icon icon) override;
    bool ask(const QString& text, const QString& title) override;
    std::optional<QString> input(const QString& text, const QString& title, const QString& defaultText) override;
};

} // namespace parlowen
