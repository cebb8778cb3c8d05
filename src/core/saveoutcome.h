#pragma once

#include <QString>

namespace parlowen {

// What saving an edit screen came to: refused by one of its checks (the message is shown and the screen
// stays), refused by the database (its error text is shown and the screen stays, so nothing typed is
// lost), or saved under the key of the row.
struct SaveOutcome {
    enum class Kind { Saved, Refused, Failed };

    Kind kind = Kind::Saved;
    QString text; // the check's message or the database's error text
    qint64 key = 0;

    static SaveOutcome saved(qint64 key) { return {Kind::Saved, {}, key}; }
    static SaveOutcome refused(const QString& message) { return {Kind::Refused, message, 0}; }
    static SaveOutcome failed(const QString& error) { return {Kind::Failed, error, 0}; }
    bool ok() const { return kind == Kind::Saved; }
};

// What deleting a list entry came to: gone, or kept because other rows still name it.
enum class Removal { Removed, Referenced };

} // namespace parlowen
