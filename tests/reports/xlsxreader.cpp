/*
 * Reads a written .xlsx workbook back for report tests. It pipes single XML members out of the
 * archive with the unzip tool and scans each one with QXmlStreamReader. The constructor needs the
 * chosen sheet and workbook.xml, then fills the sheet name, shared strings, cells, merges, column
 * widths and the cellXfs style table, in that order. Cells keep their raw value and a style index,
 * so text() and style() resolve them through the shared strings and style list at lookup time.
 */
#include "xlsxreader.h"

#include <QProcess>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace parlowen::test {

// Runs unzip -p, which writes the member's bytes to standard output. Any of these gives an empty
// array, which callers treat as an absent part: a run over 30 seconds, a nonzero exit (no archive
// or no such member), or a start that fails.
QByteArray XlsxBook::part(const QString& file, const QString& member) {
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file, member});
    if (!unzip.waitForFinished(30000) || unzip.exitCode() != 0)
        return {};
    return unzip.readAllStandardOutput();
}

namespace {

QString attr(const QXmlStreamReader& xml, const char* name) {
    return xml.attributes().value(QString::fromLatin1(name)).toString();
}

} // namespace

XlsxBook::XlsxBook(const QString& file, int sheetNumber) {
    const QByteArray sheet = part(file, QStringLiteral("xl/worksheets/sheet%1.xml").arg(sheetNumber));
    const QByteArray book = part(file, QStringLiteral("xl/workbook.xml"));
    // ok() stays false unless both the sheet and the workbook part could be read. The shared
    // strings and styles are optional and simply stay empty when their parts are missing.
    if (sheet.isEmpty() || book.isEmpty())
        return;
    m_ok = true;
    {
        QXmlStreamReader xml(book);
        int seen = 0;
        // Counts sheet elements in document order, so sheetNumber 2 takes the second one. The loop
        // stops as soon as a name has been found.
        while (!xml.atEnd() && m_sheetName.isEmpty()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("sheet") && ++seen == sheetNumber)
                m_sheetName = attr(xml, "name");
        }
    }
    {
        // Appends one entry per t element in document order, so a shared-string cell whose value
        // is n picks the nth t text.
        QXmlStreamReader xml(part(file, QStringLiteral("xl/sharedStrings.xml")));
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("t"))
                m_strings << xml.readElementText();
        }
    }
    {
        QXmlStreamReader xml(sheet);
        QString ref;
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement())
                continue;
            if (xml.name() == QLatin1String("c")) {
                // ref keeps the reference of the last c start tag, so the v element that follows
                // stores its text into that same cell.
                ref = attr(xml, "r");
                XlsxCell c;
                c.type = attr(xml, "t");
                // A cell without an s attribute gets style 0.
                c.style = attr(xml, "s").toInt();
                m_cells.insert(ref, c);
            } else if (xml.name() == QLatin1String("v")) {
                m_cells[ref].value = xml.readElementText();
            } else if (xml.name() == QLatin1String("mergeCell")) {
                m_merges << attr(xml, "ref");
            } else if (xml.name() == QLatin1String("col")) {
                // A col element covers columns min..max. For example, min=2, max=4, width=12 sets
                // columns 2, 3 and 4 to width 12 each.
                const int min = attr(xml, "min").toInt();
                const int max = attr(xml, "max").toInt();
                for (int c = min; c <= max; ++c)
                    m_widths.insert(c, attr(xml, "width").toDouble());
            }
        }
    }
    {
        QXmlStreamReader xml(part(file, QStringLiteral("xl/styles.xml")));
        QHash<int, QString> formats;
        QList<XlsxFont> fonts;
        QStringList fills;
        // section holds the last container started, so font, fill and xf children are only counted
        // inside their own list. xf entries under cellStyleXfs add no styles.
        QString section;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isEndElement() && (xml.name() == QLatin1String("font") || xml.name() == QLatin1String("fill")))
                continue;
            if (!xml.isStartElement())
                continue;
            const auto name = xml.name();
            if (name == QLatin1String("numFmt")) {
                // Only the custom formats listed as numFmt are known. A built-in id such as 0
                // finds nothing here and gives an empty format.
                formats.insert(attr(xml, "numFmtId").toInt(), attr(xml, "formatCode"));
            } else if (name == QLatin1String("fonts") || name == QLatin1String("fills") ||
                       name == QLatin1String("cellXfs") || name == QLatin1String("cellStyleXfs")) {
                section = name.toString();
            } else if (section == QLatin1String("fonts")) {
                if (name == QLatin1String("font"))
                    fonts.append(XlsxFont());
                else if (name == QLatin1String("b"))
                    fonts.last().bold = true;
                else if (name == QLatin1String("sz"))
                    fonts.last().size = attr(xml, "val").toDouble();
                else if (name == QLatin1String("name"))
                    fonts.last().name = attr(xml, "val");
                else if (name == QLatin1String("color"))
                    fonts.last().color = attr(xml, "rgb");
            } else if (section == QLatin1String("fills")) {
                if (name == QLatin1String("fill"))
                    fills.append(QString());
                else if (name == QLatin1String("fgColor"))
                    fills.last() = attr(xml, "rgb");
            } else if (section == QLatin1String("cellXfs")) {
                if (name == QLatin1String("xf")) {
                    XlsxStyle s;
                    // fontId and fillId index the font and fill lists in the order they were read.
                    // An id beyond them gives a default font or an empty fill.
                    s.font = fonts.value(attr(xml, "fontId").toInt());
                    s.fill = fills.value(attr(xml, "fillId").toInt());
                    s.numFormat = formats.value(attr(xml, "numFmtId").toInt());
                    m_styles.append(s);
                } else if (name == QLatin1String("alignment") && !m_styles.isEmpty()) {
                    // The alignment child belongs to the xf just appended, so it sets that style's
                    // vertical alignment.
                    m_styles.last().vertical = attr(xml, "vertical");
                }
            }
        }
    }
}

// Type s means the value is an index into the shared strings: value 3 gives the fourth string. Any
// other cell returns its value text as written, and a missing ref gives an empty string.
QString XlsxBook::text(const QString& ref) const {
    const XlsxCell c = m_cells.value(ref);
    if (c.type == QLatin1String("s"))
        return m_strings.value(c.value.toInt());
    return c.value;
}

XlsxStyle XlsxBook::style(const QString& ref) const {
    // A missing cell has style 0, so it gets the first cellXfs entry, or a default XlsxStyle when
    // no styles were read.
    return m_styles.value(m_cells.value(ref).style);
}

int XlsxBook::rowCount() const {
    int rows = 0;
    // Takes the trailing digits of each cell reference (C12 gives 12) and returns the largest. A
    // sheet without cells gives 0.
    static const QRegularExpression digits(QStringLiteral("(\\d+)$"));
    for (auto it = m_cells.cbegin(); it != m_cells.cend(); ++it)
        rows = std::max(rows, digits.match(it.key()).captured(1).toInt());
    return rows;
}

} // namespace parlowen::test
