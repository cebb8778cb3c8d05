/*
 * Reads and writes the strip's news messages in tblScroll through the shared Database. The list
 * and its search both go through addMatching, which appends one grid row per message in key order.
 * preview and load fetch a single row by key and return a missing row as an empty optional rather
 * than an error. save writes the same set of fields either way: it inserts for key 0 and updates
 * otherwise, and it turns an update that touched no row into a failure so the editor can keep its
 * text.
 */
#include "media/scrollnews.h"

#include "core/database.h"

namespace parlowen {

namespace {

// A LIKE pattern that finds the text anywhere, with the pattern's own characters taken literally
// (escaped with '!', which the statements name as their escape character).
QString containsPattern(const QString& text) {
    // Each '!', '%' or '_' gets a '!' before it, so with escape '!' the database reads it
    // literally; for example "50%_off" becomes "50!%!_off".
    QString escaped;
    for (const QChar c : text) {
        if (c == QLatin1Char('!') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            escaped += QLatin1Char('!');
        escaped += c;
    }
    // Lowered to match lower(message) in find, so case is ignored; the outer '%' let the text
    // stand anywhere, giving "%50!%!_off%" for the example above. An empty text gives "%%", which
    // matches every message.
    return QLatin1Char('%') + escaped.toLower() + QLatin1Char('%');
}

} // namespace

QString ScrollNews::deleteQuestion() {
    return QStringLiteral("Do you want to delete the selected");
}

// The three characters are removed one after another, so "<b>hi</b>" becomes "bhib".
QString ScrollNews::withoutMarkup(const QString& text) {
    QString plain = text;
    plain.remove(QLatin1Char('>')).remove(QLatin1Char('<')).remove(QLatin1Char('/'));
    return plain;
}

Grid ScrollNews::layout() {
    // Captions and widths pair up in order, one width for each of the five captions.
    Grid grid = Grid::list({QStringLiteral("SN"), QStringLiteral("Message"), QStringLiteral("Active"),
                            QStringLiteral("Direction"), QString()},
                           {500, 4500, 700, 2700, 1000});
    grid.setRowHeight(0, 350);
    return grid;
}

Status ScrollNews::addMatching(Grid& grid, const QString& condition, const QVariantList& params) const {
    // The condition is appended verbatim after the table name, so it must start with a space and
    // "where"; params bind its '?' placeholders in order.
    const auto rows = m_db.select(QStringLiteral("select scrollAuto, message, active, direction from tblScroll") +
                                      condition + QStringLiteral(" order by scrollAuto asc"),
                                  params);
    if (!rows)
        return Status::failure(rows.error());
    // Column 0 (scrollAuto) becomes the row's key; active shows "Yes" only when it equals 1, so
    // any other value reads "No".
    for (const Row& r : *rows)
        grid.addListRow(r.number(0),
                        {r.text(1), r.number(2) == 1 ? QStringLiteral("Yes") : QStringLiteral("No"), r.text(3)});
    return Status();
}

Status ScrollNews::addRows(Grid& grid, bool showAll) const {
    // An empty condition lists every row; the active filter compares with the string '1'.
    return addMatching(grid, showAll ? QString() : QStringLiteral(" where active = '1'"), {});
}

Status ScrollNews::find(Grid& grid, const QString& text, bool showAll) const {
    const QString like = QStringLiteral("lower(message) like ? escape '!'");
    // The escaped pattern is the only parameter and is bound rather than spliced in, so
    // apostrophes in the typed text need no quoting.
    return addMatching(grid,
                       showAll ? QStringLiteral(" where ") + like : QStringLiteral(" where active = '1' and ") + like,
                       {containsPattern(text)});
}

Result<std::optional<ScrollPreview>> ScrollNews::preview(qint64 key) const {
    using R = Result<std::optional<ScrollPreview>>;
    const auto row = m_db.first(QStringLiteral("select message, font from tblScroll where scrollAuto = ?"), {key});
    // A database error comes back as a failure; a key with no row is a success holding nothing,
    // which the list takes as a message that has gone.
    if (!row)
        return R::failure(row.error());
    if (!row->has_value())
        return std::optional<ScrollPreview>();
    return std::optional<ScrollPreview>(ScrollPreview{(*row)->text(0), (*row)->text(1)});
}

Result<int> ScrollNews::remove(qint64 key) const {
    // The table, key column and key go straight to Database::remove, and its result is returned
    // unchanged.
    return m_db.remove(QStringLiteral("tblScroll"), QStringLiteral("scrollAuto"), key);
}

Result<std::optional<ScrollMessage>> ScrollNews::load(qint64 key) const {
    using R = Result<std::optional<ScrollMessage>>;
    const auto row = m_db.first(QStringLiteral("select msgrtf, active, direction, message, font, size, color, bold,"
                                               " italic from tblScroll where scrollAuto = ?"),
                                {key});
    if (!row)
        return R::failure(row.error());
    if (!row->has_value())
        return std::optional<ScrollMessage>();
    const Row& r = **row;
    ScrollMessage m;
    m.rich = r.text(0);
    // Each flag counts as set only when the stored number is exactly 1.
    m.active = r.number(1) == 1;
    m.direction = r.text(2);
    m.message = r.text(3);
    // A column another tool left empty keeps the editor's default.
    if (!r.text(4).isEmpty())
        m.font = r.text(4);
    if (!r.text(5).isEmpty())
        m.size = r.text(5);
    m.color = r.number(6);
    m.bold = r.number(7) == 1;
    m.italic = r.number(8) == 1;
    return std::optional<ScrollMessage>(m);
}

SaveOutcome ScrollNews::save(qint64 key, const ScrollMessage& m) const {
    bool sized = false;
    // Spaces around the size are allowed: " 24 " stores 24, while "big" or "" stores a null
    // integer.
    const int size = m.size.trimmed().toInt(&sized);
    const Fields fields = {{QStringLiteral("message"), m.message},
                           {QStringLiteral("msgrtf"), m.rich},
                           {QStringLiteral("msgrtf2"), m.rich},
                           {QStringLiteral("active"), m.active ? 1 : 0},
                           {QStringLiteral("font"), m.font},
                           // A size that is not a number is stored as none rather than refused.
                           {QStringLiteral("size"), sized ? QVariant(size) : QVariant(QMetaType(QMetaType::Int))},
                           {QStringLiteral("color"), m.color},
                           {QStringLiteral("bold"), m.bold ? 1 : 0},
                           {QStringLiteral("italic"), m.italic ? 1 : 0},
                           {QStringLiteral("direction"), m.direction}};
    // Key 0 means a new message: the insert's new scrollAuto is reported as the saved key.
    if (key == 0) {
        const auto inserted = m_db.insert(QStringLiteral("tblScroll"), QStringLiteral("scrollAuto"), fields);
        return inserted ? SaveOutcome::saved(*inserted) : SaveOutcome::failed(inserted.error());
    }
    const auto changed = m_db.update(QStringLiteral("tblScroll"), QStringLiteral("scrollAuto"), key, fields);
    if (!changed)
        return SaveOutcome::failed(changed.error());
    // Zero changed rows means the key no longer exists; the failure text tells the user why.
    if (*changed == 0)
        return SaveOutcome::failed(
            QStringLiteral("This message was deleted at another station and could not be saved"));
    return SaveOutcome::saved(key);
}

} // namespace parlowen
