/*
 * Builds the kiosk's touch list as a Grid. startList resets the grid to a styled header row;
 * addDept and addServ fill it from the database, then addimg lays the button picture behind the
 * rows. keyAt and touchAction read the grid back to decide what a touched row does, using the
 * m_mode left by whichever list was filled last. The height given to setRowHeight survives each
 * rebuild because startList applies it again.
 */
#include "ticketing/kioskmenu.h"

#include "core/station.h"

#include <QFileInfo>

namespace parlowen {

KioskMenu::KioskMenu(Station& station)
    : m_station(station) {
    // The menu starts as an empty department list until addDept fills it.
    startList(QStringLiteral("Select Department"), 5000);
}

const QString& KioskMenu::backText() {
    static const QString text = QStringLiteral("<-Back");
    return text;
}

void KioskMenu::startList(const QString& header, int width) {
    // Replacing the grid drops every earlier row. Column 0 is 1 wide, so the key it holds stays
    // out of sight.
    m_grid = Grid(1, 2);
    m_grid.setFixedRows(1);
    m_grid.setColumnWidth(0, 1);
    m_grid.setColumnWidth(1, width);
    m_grid.setText(0, 1, header);
    // Large light text over the button picture, readable from a step away; without the picture the entries
    // are still solid buttons.
    m_grid.font = QFont(QStringLiteral("Arial"), 20, QFont::Bold);
    m_grid.foreground = Qt::white;
    m_grid.background = QColor(0x1d, 0x5c, 0xa0);
    m_grid.fixedForeground = Qt::white;
    m_grid.fixedBackground = QColor(0x0b, 0x2a, 0x4d);
    m_grid.lineColor = Qt::white;
    m_grid.lineWidth = 1;
    m_grid.cell(0, 1).font = QFont(QStringLiteral("Arial"), 16, QFont::Bold);
    // The new grid has no heights of its own, so the stored height is applied again.
    setRowHeight(m_rowHeight);
}

void KioskMenu::setRowHeight(int twips) {
    m_rowHeight = twips;
    m_grid.setDefaultRowHeight(twips);
    // Example: the default 500 twips gives entries of 500 and a header of 600.
    m_grid.setRowHeight(0, twips + 100);
}

Status KioskMenu::addDept(const QString& type) {
    startList(QStringLiteral("Select Department"), 5000);
    m_mode = Mode::Departments;
    // The header and mode are already set, so a failure still leaves an empty department list.
    if (!m_station.db())
        return Status::failure(Database::noConnectionText());
    const Database& db = *m_station.db();
    auto rows =
        db.select(QStringLiteral("select * from tblDept where ") + db.dialect().nameEquals(QStringLiteral("deptdesc")) +
                      QStringLiteral(" and active = ? order by deptAuto"),
                  {type, 1});
    if (!rows)
        return Status::of(rows);
    for (const Row& r : *rows) {
        const int row = m_grid.addRow();
        // The first two columns of the tblDept row go in: the key into hidden column 0 and the
        // text into column 1.
        m_grid.setText(row, 0, r.text(0));
        m_grid.setText(row, 1, r.text(1));
    }
    addimg(buttonPicture());
    return {};
}

Status KioskMenu::addServ(qint32 deptKey) {
    startList(QStringLiteral("Select Service"), 4000);
    m_mode = Mode::Services;
    Status status;
    if (!m_station.db()) {
        status = Status::failure(Database::noConnectionText());
    } else {
        auto rows = m_station.db()->select(QStringLiteral("select servauto, servName, servDesc from tblservice where "
                                                          "deptAuto = ? and active = ? order by servauto"),
                                           {static_cast<int>(deptKey), 1});
        if (rows) {
            for (const Row& r : *rows) {
                const int row = m_grid.addRow();
                m_grid.setText(row, 0, r.text(0));
                m_grid.setText(row, 1, r.text(1) + QLatin1Char('\n') + r.text(2));
            }
        } else {
            status = Status::of(rows);
        }
    }
    // The way back is there even when the services could not be read.
    const int back = m_grid.addRow();
    // The back row's column 0 stays empty, so keyAt reads 0 for it.
    m_grid.setText(back, 1, backText());
    addimg(buttonPicture());
    return status;
}

void KioskMenu::addimg(const QString& file) {
    // An empty path keeps the picture loaded last and spreads it over the rows again; a path to a
    // missing file clears the picture.
    if (!file.isEmpty())
        m_picture = QFileInfo::exists(file) ? QImage(file) : QImage();
    // Row 0 is the header and gets no picture.
    for (int row = 1; row < m_grid.rowCount(); ++row)
        m_grid.cell(row, 1).picture = m_picture;
    // The button picture points forward; the way back points the other way.
    const int last = m_grid.rowCount() - 1;
    // Only a service list whose last row still holds the back text gets the mirrored copy.
    if (m_mode == Mode::Services && last >= 1 && m_grid.text(last, 1) == backText())
        m_grid.cell(last, 1).picture = m_picture.mirrored(true, false);
}

QString KioskMenu::buttonPicture() const {
    return m_station.homeFile(QStringLiteral("design/01.jpg"));
}

qint32 KioskMenu::keyAt(int row) const {
    if (row < 1 || row >= m_grid.rowCount())
        return 0;
    // A non-numeric key reads as 0, the same as no entry.
    return static_cast<qint32>(m_grid.text(row, 0).toInt());
}

KioskMenu::Touch KioskMenu::touchAction(int row, bool walkInSelected) const {
    if (row < 1 || row >= m_grid.rowCount())
        return Touch::Nothing;
    if (m_mode == Mode::Departments)
        return keyAt(row) != 0 ? Touch::OpenServices : Touch::Nothing;
    // In a service list the last row is the back row that addServ always adds.
    if (row == m_grid.rowCount() - 1)
        return Touch::BackToDepartments;
    // A service row with key 0 does nothing even while walk-in is chosen.
    return walkInSelected && keyAt(row) != 0 ? Touch::IssueToken : Touch::Nothing;
}

} // namespace parlowen
