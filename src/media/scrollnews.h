#pragma once

#include "core/grid.h"
#include "core/result.h"
#include "core/saveoutcome.h"

#include <QString>

#include <optional>

namespace parlowen {

class Database;

// One news message of the display's strip (a row of tblScroll) as the message editor writes it.
struct ScrollMessage {
    QString message; // plain text, as the display prints it
    QString rich;    // the formatted document, for editing (kept twice in the row)
    bool active = true;
    QString font = QStringLiteral("Arial");
    QString size = QStringLiteral("20");
    qint64 color = 0; // 0x00BBGGRR
    bool bold = false;
    bool italic = false;
    QString direction = QStringLiteral("Left"); // "Left" or "Right"
};

// What the list's preview line shows of a message.
struct ScrollPreview {
    QString message;
    QString font;
};

// The news messages (tblScroll): the "Scroll News" list, its search, preview and deletion, and the
// message editor's loading and saving.
class ScrollNews final {
    Q_DISABLE_COPY_MOVE(ScrollNews)

public:
    explicit ScrollNews(const Database& db)
        : m_db(db) {}

    // The list's grid: key, "SN", "Message", "Active", "Direction" and an empty last column; header row
    // 350 twips high.
    static Grid layout();
    // The active messages, or every message with showAll, in key order.
    Status addRows(Grid& grid, bool showAll) const;
    // The messages whose text holds the typed text anywhere, ignoring case; "%", "_" and apostrophes
    // match themselves. The same filter as the list: active messages unless showAll.
    Status find(Grid& grid, const QString& text, bool showAll) const;
    // The preview of the message; empty when it has gone.
    Result<std::optional<ScrollPreview>> preview(qint64 key) const;
    Result<int> remove(qint64 key) const;

    Result<std::optional<ScrollMessage>> load(qint64 key) const;
    // Inserts (key 0) or updates the message; a message deleted at another station meanwhile is reported
    // rather than lost silently.
    SaveOutcome save(qint64 key, const ScrollMessage& message) const;

    // The formatted text as saved: every ">", "<" and "/" removed.
    static QString withoutMarkup(const QString& text);
    static QString deleteQuestion();

private:
    Status addMatching(Grid& grid, const QString& condition, const QVariantList& params) const;

    const Database& m_db;
};

} // namespace parlowen
