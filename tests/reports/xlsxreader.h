#pragma once

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace parlowen::test {

// A written .xlsx read back from its XML parts (unzip -p): the first sheet's cells, merges and column widths,
// the cell styles and the sheet name.
struct XlsxFont {
    bool bold = false;
    double size = 0;
    QString name;
    QString color; // ARGB as written, "" when none
};

struct XlsxStyle {
    XlsxFont font;
    QString fill;      // ARGB of a solid fill, "" when none
    QString numFormat; // "" for General
    QString vertical;  // vertical alignment, "" when none
};

struct XlsxCell {
    QString type; // "s" shared string, "" number
    QString value;
    int style = 0;
};

class XlsxBook final {
public:
    // Reads the file's sheet (1 the first); ok() is false when it is no workbook or has no such sheet.
    explicit XlsxBook(const QString& file, int sheet = 1);

    bool ok() const { return m_ok; }
    QString sheetName() const { return m_sheetName; }
    bool has(const QString& ref) const { return m_cells.contains(ref); }
    const XlsxCell cell(const QString& ref) const { return m_cells.value(ref); }
    // The cell's string, or its number as written.
    QString text(const QString& ref) const;
    XlsxStyle style(const QString& ref) const;
    const QStringList& merges() const { return m_merges; }
    // Width of a column (1-based), 0 when not set.
    double width(int column) const { return m_widths.value(column, 0); }
    int rowCount() const;
    int cellCount() const { return static_cast<int>(m_cells.size()); }

    static QByteArray part(const QString& file, const QString& member);

private:
    bool m_ok = false;
    QString m_sheetName;
    QHash<QString, XlsxCell> m_cells;
    QStringList m_strings;
    QStringList m_merges;
    QMap<int, double> m_widths;
    QList<XlsxStyle> m_styles;
};

} // namespace parlowen::test
