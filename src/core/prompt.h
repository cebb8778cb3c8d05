#pragma once

#include <QString>

#include <optional>

namespace parlowen {

// Message boxes and questions. Screens and logic speak to the user only through this port, so tests
// can read every text and script every answer.
class Prompt {
public:
    enum class Icon { None, Information, Warning, Critical, Question };

    virtual ~Prompt() = default;

    // A modal message with an OK button. An empty title means the program's name.
    virtual void message(const QString& text, const QString& title = {}, Icon icon = Icon::None) = 0;
    // A message with its reason set apart below it (why a connection test failed). A port with no place of
    // its own for the detail shows it after the text.
    virtual void detailedMessage(const QString& text, const QString& detail, const QString& title = {},
                                 Icon icon = Icon::None) {
        message(detail.isEmpty() ? text : text + QStringLiteral("\n\n") + detail, title, icon);
    }
    // A Yes/No question; true for Yes.
    virtual bool ask(const QString& text, const QString& title = {}) = 0;
    // Typed input; empty optional when cancelled.
    virtual std::optional<QString> input(const QString& text, const QString& title = {},
                                         const QString& defaultText = {}) = 0;
};

} // namespace parlowen
