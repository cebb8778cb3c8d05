#pragma once

#include "core/result.h"

#include <QRect>
#include <QString>

#include <array>
#include <optional>

namespace parlowen {

class Database;

// The boxes of a theme's display zones and of the designer window, in twips at half the display scale,
// in the order of their columns in tblpos.
struct ZoneLayout {
    enum Zone { Logo, Time, Table, Video, Window, Title, News, Count };
    std::array<QRect, Count> boxes;

    // The places the designer starts from when a theme has no zone row.
    static ZoneLayout startingPlaces();
    // The column prefix of a zone in tblpos ("logo", "time", "tbl", "video", "me", "ttl", "news").
    static QString prefix(Zone zone);
    // The caption of a zone in the designer ("Comp-Logo", "Time-Date", "Token Table", ...).
    static QString caption(Zone zone);
};

// The zone row of a theme (tblpos), one row per theme.
class Zones final {
    Q_DISABLE_COPY_MOVE(Zones)

public:
    explicit Zones(const Database& db)
        : m_db(db) {}

    // The stored boxes laid over base: a value that is missing or not a number keeps base's. Empty when the
    // theme has no zone row. (The designer takes only the position of its window from it.)
    Result<std::optional<ZoneLayout>> load(qint64 theme, const ZoneLayout& base = ZoneLayout::startingPlaces()) const;
    // Overwrites the theme's row, or adds it when there is none: never a second row.
    Status save(qint64 theme, const ZoneLayout& layout) const;

private:
    const Database& m_db;
};

} // namespace parlowen
