/*
 * Reads and writes display themes in tbltheme through a fixed column list that gives each column's
 * kind and editor default. That list drives defaults and newTheme, decides how load turns stored
 * values into editor values, and decides how save converts editor values before the row is
 * written. Save checks the widths, the name and every number field before any database write, and
 * it updates or inserts depending on whether the key is 0. Colours are packed with red in the low
 * byte, as newTheme's rgb shows.
 */
#include "design/themes.h"

#include "core/database.h"
#include "core/settings.h"

#include <algorithm>
#include <cmath>

namespace parlowen {

namespace {

// The grey that every colour column has in defaults; newTheme replaces all of them with colours
// that can be read on each other.
constexpr qint64 editorGrey = 0x404040;

// Accepts any text the double parser reads after trimming, so " 12.5 " counts while "" and "12px"
// do not.
bool isNumber(const QString& text) {
    bool ok = false;
    text.trimmed().toDouble(&ok);
    return ok;
}

// Numbers are written as the text of their field: a whole number where the text is one, else the text
// itself, which an engine with typed columns refuses (the editor then says so and keeps its values).
QVariant numberToStore(const QVariant& value) {
    const QString text = value.toString();
    // An empty field is stored as a null integer rather than as empty text.
    if (text.isEmpty())
        return QVariant(QMetaType::fromType<qint64>());
    bool ok = false;
    const qint64 whole = text.trimmed().toLongLong(&ok);
    if (ok)
        return whole;
    const double real = text.trimmed().toDouble(&ok);
    // Example: "12.6" fails as a whole number, reads as 12.6 and is stored as 13.
    if (ok)
        return static_cast<qint64>(std::llround(real));
    return text;
}

QVariant toStore(const ThemeColumn& column, const QVariant& value) {
    switch (column.kind) {
    case ThemeField::Text:
        return value.toString();
    case ThemeField::Number:
        return numberToStore(value);
    case ThemeField::Colour:
        // Only the low three bytes are kept, so any bits above blue are dropped.
        return value.toLongLong() & 0xffffff;
    case ThemeField::Switch:
        // Any value other than 1 is stored as 0.
        return value.toLongLong() == 1 ? 1 : 0;
    }
    return value;
}

} // namespace

const QList<ThemeColumn>& Themes::columns() {
    using F = ThemeField;
    const QString arial = QStringLiteral("Arial");
    // The static list is built on the first call only, and later calls return the same list; its
    // order is the stored column order.
    static const QList<ThemeColumn> list = {
        {QStringLiteral("themename"), F::Text, QString()},
        {QStringLiteral("colums"), F::Number, QStringLiteral("2")},
        {QStringLiteral("rows"), F::Number, QStringLiteral("12")},
        {QStringLiteral("colwidth"), F::Text, QString()},
        {QStringLiteral("rowheight"), F::Number, QStringLiteral("500")},
        {QStringLiteral("logo"), F::Text, QString()},
        {QStringLiteral("displaytime"), F::Switch, 1},
        {QStringLiteral("clockfile"), F::Text, QString()},
        {QStringLiteral("fonttime"), F::Text, arial},
        {QStringLiteral("sizetime"), F::Number, QStringLiteral("20")},
        {QStringLiteral("clrtime"), F::Colour, editorGrey},
        {QStringLiteral("backgroundclr"), F::Colour, editorGrey},
        {QStringLiteral("linecolor"), F::Colour, editorGrey},
        {QStringLiteral("altcolr"), F::Colour, editorGrey},
        {QStringLiteral("bgimage"), F::Text, QString()},
        {QStringLiteral("hdfont"), F::Text, arial},
        {QStringLiteral("hdclrbg"), F::Colour, editorGrey},
        {QStringLiteral("hdfntclr"), F::Colour, editorGrey},
        {QStringLiteral("hdfntsize"), F::Number, QStringLiteral("20")},
        {QStringLiteral("fntcrr"), F::Text, arial},
        {QStringLiteral("sizecrr"), F::Number, QStringLiteral("20")},
        {QStringLiteral("clrcrr"), F::Colour, editorGrey},
        {QStringLiteral("bgcrr"), F::Colour, editorGrey},
        {QStringLiteral("fntval"), F::Text, arial},
        {QStringLiteral("sizeval"), F::Number, QStringLiteral("20")},
        {QStringLiteral("clrval"), F::Colour, editorGrey},
        {QStringLiteral("bgval"), F::Colour, editorGrey},
        {QStringLiteral("type"), F::Text, QStringLiteral("Vertical")},
        {QStringLiteral("screenclr"), F::Colour, editorGrey},
        {QStringLiteral("linewidth"), F::Number, QStringLiteral("1")},
        {QStringLiteral("videofile"), F::Text, QString()},
        {QStringLiteral("onlinevideo"), F::Text, QString()},
        {QStringLiteral("volume"), F::Number, QStringLiteral("5")},
        {QStringLiteral("enablemovie"), F::Switch, 1},
        {QStringLiteral("ttlname"), F::Text, QString()},
        {QStringLiteral("ttlfont"), F::Text, arial},
        {QStringLiteral("ttlcolor"), F::Colour, editorGrey},
        {QStringLiteral("ttlsize"), F::Number, QStringLiteral("20")},
        {QStringLiteral("scroll"), F::Switch, 0},
        {QStringLiteral("tformat"), F::Text, QStringLiteral("dd-MMM-yyyy HH:mm")},
        {QStringLiteral("enableH"), F::Switch, 0},
        {QStringLiteral("Column1"), F::Text, QString()},
        {QStringLiteral("Column2"), F::Text, QString()},
        {QStringLiteral("img1"), F::Text, QString()},
        {QStringLiteral("img2"), F::Text, QString()},
        {QStringLiteral("newsBG"), F::Colour, editorGrey},
    };
    return list;
}

ThemeValues Themes::defaults() {
    ThemeValues values;
    for (const ThemeColumn& c : columns())
        values.insert(c.name, c.defaultValue);
    return values;
}

ThemeValues Themes::newTheme() {
    ThemeValues values = defaults();
    // Packs red into the low byte: rgb(12, 28, 50) is 12 + 28*256 + 50*65536 = 3283980.
    const auto rgb = [](int r, int g, int b) { return qint64(r | (g << 8) | (b << 16)); };
    const qint64 board = rgb(12, 28, 50);
    const qint64 white = rgb(255, 255, 255);
    const QList<QPair<const char*, qint64>> colours = {
        {"clrtime", white},
        {"backgroundclr", board},
        {"linecolor", rgb(70, 100, 140)},
        {"altcolr", rgb(22, 46, 80)},
        {"hdclrbg", rgb(30, 70, 120)},
        {"hdfntclr", white},
        {"clrcrr", rgb(255, 200, 40)},
        {"bgcrr", board},
        {"clrval", white},
        {"bgval", board},
        {"screenclr", rgb(16, 36, 63)},
        {"ttlcolor", white},
        {"newsBG", rgb(0, 70, 140)},
    };
    for (const auto& [column, colour] : colours)
        values.insert(QString::fromLatin1(column), colour);
    return values;
}

bool Themes::validWidths(const QString& colWidth, const QString& columnCount) {
    QString digits = colWidth;
    // Example: "1000;2000" becomes "10002000", which is a number, and its single ";" means it
    // needs a column count of 2.
    digits.remove(QLatin1Char(';'));
    if (!isNumber(digits))
        return false;
    bool ok = false;
    const double count = columnCount.trimmed().toDouble(&ok);
    // The count is read as a double, so "2" and "2.0" both match two widths.
    return ok && colWidth.count(QLatin1Char(';')) + 1 == count;
}

Grid Themes::layout() {
    return Grid::list(
        {QStringLiteral("SN"), QStringLiteral("Type"), QStringLiteral("Template Name"), QString(), QString()},
        {500, 2000, 2000, 4000, 1000});
}

Result<QList<ThemeSummary>> Themes::all() const {
    // In key order: an engine that moves updated rows would otherwise reorder the list after every edit.
    auto rows =
        m_db.select(QStringLiteral("select themeauto, themename, type, colums, rows from tbltheme order by themeauto"));
    if (!rows)
        return Result<QList<ThemeSummary>>::failure(rows.error());
    QList<ThemeSummary> themes;
    for (const Row& r : *rows)
        themes.append({r.number(0), r.text(1), r.text(2), r.number(3), r.number(4)});
    return themes;
}

Status Themes::addRows(Grid& grid) const {
    const auto themes = all();
    if (!themes)
        return Status::failure(themes.error());
    for (const ThemeSummary& t : *themes)
        grid.addListRow(t.key, {t.type, t.name, QString(), QString()});
    return {};
}

Result<std::optional<ThemeValues>> Themes::load(qint64 key) const {
    using R = Result<std::optional<ThemeValues>>;
    auto found = m_db.first(QStringLiteral("select * from tbltheme where themeauto=?"), {key});
    if (!found)
        return R::failure(found.error());
    // A missing row is a success with no value, which keeps it apart from a database failure.
    if (!found->has_value())
        return std::optional<ThemeValues>();
    const Row& row = **found;
    ThemeValues values;
    for (const ThemeColumn& c : columns()) {
        const QVariant v = row.value(c.name);
        // Null columns are left out, so the editor keeps what it already shows for them.
        if (v.isNull() || !v.isValid())
            continue;
        if (c.kind == ThemeField::Text) {
            values.insert(c.name, v.toString());
        } else if (c.kind == ThemeField::Number) {
            // Numbers come back as text, the same form the editor types them in.
            values.insert(c.name, v.toString());
        } else {
            bool ok = false;
            // Colour and switch values are read through text, so an integer stored as text still
            // loads; text that is not a whole number is skipped.
            const qint64 n = v.toString().trimmed().toLongLong(&ok);
            if (ok)
                values.insert(c.name, n);
        }
    }
    return std::optional<ThemeValues>(values);
}

ThemeSave Themes::save(Settings& settings, const QString& pictureDuration, qint64 key,
                       const ThemeValues& values) const {
    // Saved before any check, so a refused or failed save still changes the picture duration.
    settings.save(keys::PictureDuration, pictureDuration);
    if (!validWidths(values.value(QStringLiteral("colwidth")).toString(),
                     values.value(QStringLiteral("colums")).toString()))
        return {ThemeSave::Kind::Refused, invalidWidths(), key};
    // An empty name is refused, but a name of only spaces passes.
    if (values.value(QStringLiteral("themename")).toString().isEmpty())
        return {ThemeSave::Kind::Refused, noName(), key};

    // A number column holds a number on every engine: a typed "big" in a size list is refused here rather
    // than stored as text by one engine and rejected by the other.
    for (const ThemeColumn& c : columns()) {
        // A column missing from values is checked, and later written, with its default.
        const QString text = values.value(c.name, c.defaultValue).toString();
        // Example: a size of "big" refuses the save and names the text, before anything is
        // written.
        if (c.kind == ThemeField::Number && !text.isEmpty() && !isNumber(text))
            return {ThemeSave::Kind::Refused, notANumber(text), key};
    }
    Fields fields;
    for (const ThemeColumn& c : columns())
        fields.append({c.name, toStore(c, values.value(c.name, c.defaultValue))});
    // A key of 0 means a new theme; any other key overwrites that row.
    if (key != 0) {
        auto changed = m_db.update(QStringLiteral("tbltheme"), QStringLiteral("themeauto"), key, fields);
        if (!changed)
            return {ThemeSave::Kind::Failed, changed.error(), key};
        // Zero rows changed means the row was deleted meanwhile; it is reported as Gone rather
        // than inserted again.
        return {*changed > 0 ? ThemeSave::Kind::Updated : ThemeSave::Kind::Gone, QString(), key};
    }
    auto made = m_db.insert(QStringLiteral("tbltheme"), QStringLiteral("themeauto"), fields);
    if (!made)
        return {ThemeSave::Kind::Failed, made.error(), 0};
    // The new theme's key is the one the insert returns.
    return {ThemeSave::Kind::Inserted, QString(), *made};
}

Result<int> Themes::remove(qint64 key) const {
    // Only the tbltheme row is deleted here, and the result is whatever the database's remove
    // reports.
    return m_db.remove(QStringLiteral("tbltheme"), QStringLiteral("themeauto"), key);
}

} // namespace parlowen
