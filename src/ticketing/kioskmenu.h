#pragma once

#include "core/grid.h"
#include "core/result.h"

#include <QImage>
#include <QString>

namespace parlowen {

class Station;

// The kiosk's entry list: either the active departments of one type or the active services of one
// department (ending with "<-Back"), as a grid whose hidden column 0 holds the entry's key and whose
// column 1 holds its text, every entry drawn over the button picture.
class KioskMenu final {
    Q_DISABLE_COPY_MOVE(KioskMenu)

public:
    enum class Mode { Departments, Services };
    // What a touch on a row does.
    enum class Touch { Nothing, OpenServices, BackToDepartments, IssueToken };

    explicit KioskMenu(Station& station);

    // Lists the active departments whose type is the given text (case and trailing blanks ignored).
    Status addDept(const QString& type);
    // Lists the active services of the department: name, a line break, description; then "<-Back".
    Status addServ(qint32 deptKey);
    // Loads the button picture and sets it behind every entry; a missing file leaves the entries without one.
    void addimg(const QString& file);

    // The station's entry height in twips: the header row is 100 twips higher, entries at least this high.
    void setRowHeight(int twips);

    const Grid& grid() const { return m_grid; }
    Mode mode() const { return m_mode; }
    // The key of an entry row (column 0); 0 for the header, "<-Back" or a row out of range.
    qint32 keyAt(int row) const;

    // A service row issues a token only while walk-in is the chosen type; the last row of a service list
    // ("<-Back") returns to the departments; a department row opens its services and never issues a token.
    Touch touchAction(int row, bool walkInSelected) const;

    static const QString& backText();
    // The button picture of the program folder, design/01.jpg.
    QString buttonPicture() const;

private:
    void startList(const QString& header, int width);

    Station& m_station;
    Grid m_grid;
    Mode m_mode = Mode::Departments;
    int m_rowHeight = 500;
    QImage m_picture;
};

} // namespace parlowen
