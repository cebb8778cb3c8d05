/*
 * Builds a DisplayLayout from a theme row and optional zone and caption rows. The zones go first.
 * The theme then sets the heading, time, logo, board shape and style. Last, the caption row
 * overrides the header texts. Stored sizes and positions are half the display scale and are
 * doubled on the way in. A value that is missing or not an integer leaves the layout's default in
 * place.
 */
#include "display/displaylayout.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>

namespace parlowen {

namespace {

std::optional<int> numberOf(const QVariant& v) {
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    bool ok = false;
    // The trimmed text must parse as a whole integer: " 12 " gives 12, while "12.5" or empty text
    // gives nothing.
    const int n = v.toString().trimmed().toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

std::optional<QColor> colorOf(const QVariant& v) {
    const auto n = numberOf(v);
    return n ? std::optional<QColor>(colorFromStored(*n)) : std::nullopt;
}

QString textOf(const Row& row, const char* name) {
    return row.text(QString::fromLatin1(name));
}

std::optional<int> numberOf(const Row& row, const char* name) {
    return numberOf(row.value(QString::fromLatin1(name)));
}

std::optional<QColor> colorOf(const Row& row, const char* name) {
    return colorOf(row.value(QString::fromLatin1(name)));
}

// A zone from four stored half-scale values.
std::optional<QRect> zoneOf(const Row& row, int firstColumn) {
    // All four columns must be numbers or the zone stays unchanged; stored 120, 60, 900, 300
    // becomes 240, 120, 1800, 600.
    int v[4];
    for (int i = 0; i < 4; ++i) {
        const auto n = numberOf(row.value(firstColumn + i));
        if (!n)
            return std::nullopt;
        v[i] = 2 * *n;
    }
    return QRect(v[0], v[1], v[2], v[3]);
}

std::optional<QRect> zoneOf(const Row& row, const char* zone) {
    const QString z = QString::fromLatin1(zone);
    int v[4];
    int i = 0;
    for (const char* side : {"left", "top", "width", "height"}) {
        const auto n = numberOf(row.value(z + QString::fromLatin1(side)));
        if (!n)
            return std::nullopt;
        v[i++] = 2 * *n;
    }
    return QRect(v[0], v[1], v[2], v[3]);
}

QFont fontOf(const QString& family, std::optional<int> size, bool bold) {
    // An empty family falls back to Arial; a missing, zero or negative size keeps the font's
    // default point size.
    QFont font(family.isEmpty() ? QStringLiteral("Arial") : family);
    if (size && *size > 0)
        font.setPointSize(*size);
    font.setBold(bold);
    return font;
}

void applyZones(DisplayLayout& l, const Row& pos) {
    l.zoneRow = true;
    if (auto z = zoneOf(pos, 2))
        l.logoZone = *z;
    if (auto z = zoneOf(pos, 6))
        l.timeZone = *z;
    const auto w = numberOf(pos, "mewidth");
    const auto h = numberOf(pos, "meheight");
    // Both sides must be positive, so a zero height keeps the default window size.
    if (w && h && *w > 0 && *h > 0)
        l.window = QSize(2 * *w, 2 * *h);
    if (auto z = zoneOf(pos, "tbl"))
        l.boardZone = *z;
    if (auto z = zoneOf(pos, 22))
        l.headingZone = *z;
    if (auto z = zoneOf(pos, "video"))
        l.videoZone = *z;
    // The news zone always starts at x 0 and spans the window width, which is why the window size
    // must be set above first.
    const auto top = numberOf(pos.value(27));
    const auto height = numberOf(pos.value(29));
    if (top && height)
        l.newsZone = QRect(0, 2 * *top, l.window.width(), 2 * *height);
    else
        l.newsZone.setWidth(l.window.width());
}

void applyBoard(DisplayLayout& l, const Row& t, const QString& home) {
    TokenBoard& board = l.board;
    Grid& g = board.grid();
    const int columns = board.columns();
    const int rows = board.rows();

    // Grid lines and frame.
    if (auto c = colorOf(t, "linecolor"))
        g.lineColor = *c;
    // A stored zero or negative width is raised to 1.
    if (auto w = numberOf(t.value(30)))
        g.lineWidth = qMax(1, *w);

    // Backgrounds.
    if (auto c = colorOf(t, "backgroundclr")) {
        g.background = *c;
        for (int line = 1; line <= rows; ++line) {
            for (int col = 1; col <= columns; ++col)
                g.cell(line, col).background = *c;
        }
    }
    if (auto c = colorOf(t, "hdclrbg")) {
        g.fixedBackground = *c;
        for (int col = 1; col <= columns; ++col)
            g.cell(0, col).background = *c;
    }
    // Line height.
    if (auto h = numberOf(t, "rowheight")) {
        // The default height and every line, the header included, get the doubled value, never
        // less than 1.
        g.setDefaultRowHeight(qMax(1, 2 * *h));
        for (int line = 0; line <= rows; ++line)
            g.setRowHeight(line, qMax(1, 2 * *h));
    }
    // Column widths: the columns without a value keep their built-in width.
    const QStringList widths = textOf(t, "colwidth").split(QLatin1Char(';'));
    // Entries pair with columns in order: "300;;450" sets column 1 to 600 and column 3 to 900,
    // while the empty entry leaves column 2 as it was.
    for (int col = 1; col <= columns; ++col) {
        if (col - 1 < widths.size()) {
            if (auto w = numberOf(QVariant(widths.at(col - 1))))
                g.setColumnWidth(col, qMax(0, 2 * *w));
        }
    }
    // Read after the widths are set, so it reflects a stored width for column 2.
    l.column2Width = columns >= 2 ? g.columnWidth(2) : 0;
    // Alternate lines.
    if (auto c = colorOf(t, "altcolr")) {
        for (int line = 1; line <= rows; line += 2) {
            for (int col = 1; col <= columns; ++col)
                g.cell(line, col).background = *c;
        }
    }
    // Token column.
    const QFont token = fontOf(textOf(t, "fntcrr"), numberOf(t, "sizecrr"), true);
    const auto tokenColor = colorOf(t, "clrcrr");
    for (int line = 1; line <= rows; ++line) {
        g.cell(line, 1).font = token;
        if (tokenColor)
            g.cell(line, 1).foreground = *tokenColor;
    }
    // Header styling.
    if (l.headerFlag) {
        // Reached only when headerFlag is set, and applyTheme sets it before calling this
        // function, so the order of those steps matters.
        const QFont header = fontOf(textOf(t, "hdfont"), numberOf(t, "hdfntsize"), true);
        const auto headerColor = colorOf(t, "hdfntclr");
        for (int col = 1; col <= columns; ++col) {
            g.cell(0, col).font = header;
            if (headerColor)
                g.cell(0, col).foreground = *headerColor;
        }
    }
    // Counter columns.
    const QFont value = fontOf(textOf(t, "fntval"), numberOf(t, "sizeval"), true);
    const auto valueColor = colorOf(t, "clrval");
    for (int line = 1; line <= rows; ++line) {
        // Only columns 2 and 3 take the counter font; any further columns keep what they had.
        for (int col = 2; col <= qMin(3, columns); ++col) {
            g.cell(line, col).font = value;
            if (valueColor)
                g.cell(line, col).foreground = *valueColor;
        }
    }
    // Header and detail pictures, drawn stretched over each cell.
    const QString img1 = textOf(t, "img1");
    if (!img1.isEmpty()) {
        const QImage picture(DisplayLayout::fileIn(home, img1));
        // The same image goes into each of the first three header cells.
        for (int col = 1; col <= qMin(3, columns); ++col)
            g.cell(0, col).picture = picture;
    }
    const QString img2 = textOf(t, "img2");
    if (!img2.isEmpty()) {
        const QImage picture(DisplayLayout::fileIn(home, img2));
        for (int line = 1; line <= rows; ++line) {
            for (int col = 1; col <= qMin(3, columns); ++col)
                g.cell(line, col).picture = picture;
        }
    }
}

void applyTheme(DisplayLayout& l, const Row& t, const QString& home) {
    l.themeRow = true;
    // Heading.
    l.heading = textOf(t, "ttlname");
    // An empty title hides the heading and leaves its font and colour at their defaults.
    l.showHeading = !l.heading.isEmpty();
    if (l.showHeading) {
        l.headingFont = fontOf(textOf(t, "ttlfont"), numberOf(t, "ttlsize"), false);
        if (auto c = colorOf(t, "ttlcolor"))
            l.headingColor = *c;
    }
    // Time.
    l.showTime = numberOf(t, "displaytime").value_or(0) == 1;
    l.clockFile = t.text(8).trimmed();
    l.timeFont = fontOf(textOf(t, "fonttime"), numberOf(t, "sizetime"), true);
    if (auto c = colorOf(t, "clrtime"))
        l.timeColor = *c;
    const QString format = textOf(t, "tformat");
    if (!format.isEmpty())
        l.timeFormat = format;
    // Logo and background.
    l.logoFile = t.text(6).trimmed();
    l.backgroundImage = textOf(t, "bgimage").trimmed();
    if (auto c = colorOf(t.value(29)))
        l.screenColor = *c;
    // Board shape: line 0 is the header line in every case.
    const auto columns = numberOf(t, "colums");
    const auto rows = numberOf(t, "rows");
    // Rows are capped at 100 and kept when missing or negative; columns are kept when missing or
    // below 1. Reshaping comes before the header texts and styling, which address the new shape.
    l.board.reshape(rows && *rows >= 0 ? qMin(*rows, 100) : l.board.rows(),
                    columns && *columns >= 1 ? *columns : l.board.columns());
    // Header captions from the theme row.
    l.headerFlag = numberOf(t, "enableH").value_or(0) == 1;
    if (l.headerFlag) {
        Grid& g = l.board.grid();
        g.setText(0, 1, textOf(t, "Column1"));
        if (l.board.columns() >= 2)
            g.setText(0, 2, textOf(t, "Column2"));
        if (l.board.columns() >= 3)
            g.setText(0, 3, textOf(t, "Column2"));
    }
    applyBoard(l, t, home);
    // Media and scrolling.
    if (auto v = numberOf(t.value(33)))
        l.volume = qBound(0, *v, 10);
    // The volume above is clamped, so 15 becomes 10; the movie switch, like the time switch, is on
    // only for the value 1.
    l.enableMovie = numberOf(t.value(34)).value_or(0) == 1;
    l.headingScroll = numberOf(t, "scroll").value_or(0) == 1;
    l.newsBackground = colorOf(t, "newsBG");
}

} // namespace

QString DisplayLayout::fileIn(const QString& home, const QString& name) {
    if (name.isEmpty())
        return {};
    QString path = name;
    // Backslashes become slashes first, so pics\a.png is treated as the relative path pics/a.png
    // under home.
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (QFileInfo(path).isAbsolute())
        return path;
    return QDir(home).filePath(path);
}

DisplayLayout DisplayLayout::from(const std::optional<Row>& theme, const std::optional<Row>& zones,
                                  const std::optional<Row>& captions, const QString& home) {
    DisplayLayout l;
    // Without a theme row, the zone and caption rows are ignored and the defaults come back.
    if (!theme)
        return l;
    if (zones)
        applyZones(l, *zones);
    applyTheme(l, *theme, home);
    // Applied after the theme, so a caption row's texts replace the header captions the theme set.
    if (captions) {
        for (int c = 1; c <= l.board.columns(); ++c)
            l.board.grid().setText(0, c, captions->text(c));
    }
    return l;
}

DisplayLayout DisplayLayout::load(const Database& db, int themeId, const QString& home) {
    auto first = [&db, themeId](const char* table) -> std::optional<Row> {
        auto row =
            db.first(QStringLiteral("select * from %1 where themeauto = ?").arg(QString::fromLatin1(table)), {themeId});
        // A failed query and a missing row both count as no row.
        return row ? *row : std::nullopt;
    };
    const auto theme = first("tbltheme");
    if (!theme)
        return DisplayLayout();
    return from(theme, first("tblpos"), first("tblheader"), home);
}

} // namespace parlowen
