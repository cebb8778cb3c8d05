/*
 * Maps a theme's zone boxes to and from its single tblpos row, with one column per zone side named
 * by the zone's prefix plus the side. startingPlaces gives the defaults that load lays stored
 * values over. save writes every side of every zone at once, inside one transaction that chooses
 * between update and insert. The zone enum's order and the sides array's order together decide
 * which column each box member goes to.
 */
#include "design/zones.h"

#include "core/database.h"

#include <cmath>

namespace parlowen {

namespace {

// Index order 0 to 3 is shared with side() below and with the branch in load, so the three must
// stay in step.
const char* const sides[4] = {"left", "top", "width", "height"};

// For example, the Table zone with side 2 gives "tblwidth".
QString column(ZoneLayout::Zone zone, int side) {
    return ZoneLayout::prefix(zone) + QString::fromLatin1(sides[side]);
}

int side(const QRect& box, int s) {
    switch (s) {
    case 0:
        return box.x();
    case 1:
        return box.y();
    case 2:
        return box.width();
    default:
        return box.height();
    }
}

} // namespace

ZoneLayout ZoneLayout::startingPlaces() {
    ZoneLayout l;
    l.boxes[Title] = QRect(240, 120, 4455, 255);
    l.boxes[Logo] = QRect(240, 360, 1935, 735);
    l.boxes[Time] = QRect(2760, 360, 1935, 735);
    l.boxes[Table] = QRect(240, 1200, 4455, 2655);
    l.boxes[Video] = QRect(240, 3840, 4455, 1935);
    l.boxes[News] = QRect(240, 5880, 4455, 255);
    // The window box starts empty, so a theme with no stored window values keeps it at zero size.
    l.boxes[Window] = QRect();
    return l;
}

QString ZoneLayout::prefix(Zone zone) {
    static const char* const names[Count] = {"logo", "time", "tbl", "video", "me", "ttl", "news"};
    return QString::fromLatin1(names[zone]);
}

QString ZoneLayout::caption(Zone zone) {
    static const char* const captions[Count] = {"Comp-Logo", "Time-Date", "Token Table", "Video", "", "Title", "News"};
    return QString::fromLatin1(captions[zone]);
}

Result<std::optional<ZoneLayout>> Zones::load(qint64 theme, const ZoneLayout& base) const {
    using R = Result<std::optional<ZoneLayout>>;
    auto found = m_db.first(QStringLiteral("select * from tblpos where themeauto=?"), {theme});
    if (!found)
        return R::failure(found.error());
    if (!found->has_value())
        return std::optional<ZoneLayout>();
    const Row& row = **found;
    ZoneLayout layout = base;
    for (int z = 0; z < ZoneLayout::Count; ++z) {
        const auto zone = static_cast<ZoneLayout::Zone>(z);
        QRect& box = layout.boxes[z];
        for (int s = 0; s < 4; ++s) {
            bool ok = false;
            const QVariant v = row.value(column(zone, s));
            // A null value leaves ok false, as does text that is not a number, so both keep base's
            // side instead of writing zero.
            const double n = v.isNull() ? 0 : v.toString().toDouble(&ok);
            if (!ok)
                continue;
            // Stored values may be fractional: 120.6 rounds to 121.
            const int value = static_cast<int>(std::lround(n));
            // moveLeft and moveTop keep the box's size, so setting the position before the size in
            // this order disturbs neither.
            if (s == 0)
                box.moveLeft(value);
            else if (s == 1)
                box.moveTop(value);
            else if (s == 2)
                box.setWidth(value);
            else
                box.setHeight(value);
        }
    }
    return std::optional<ZoneLayout>(layout);
}

Status Zones::save(qint64 theme, const ZoneLayout& layout) const {
    Fields fields;
    for (int z = 0; z < ZoneLayout::Count; ++z) {
        for (int s = 0; s < 4; ++s)
            fields.append({column(static_cast<ZoneLayout::Zone>(z), s), side(layout.boxes[z], s)});
    }
    return m_db.transaction([&]() -> Status {
        auto found = m_db.first(QStringLiteral("select posauto from tblpos where themeauto=?"), {theme});
        if (!found)
            return Status::failure(found.error());
        if (found->has_value())
            return Status::of(
                m_db.update(QStringLiteral("tblpos"), QStringLiteral("posauto"), (*found)->number(0), fields));
        Fields row = {{QStringLiteral("themeauto"), theme}};
        row += fields;
        return Status::of(m_db.insert(QStringLiteral("tblpos"), QStringLiteral("posauto"), row));
    });
}

} // namespace parlowen
