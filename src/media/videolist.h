#pragma once

#include "core/grid.h"
#include "core/result.h"
#include "core/saveoutcome.h"

#include <QString>

#include <optional>

namespace parlowen {

class Database;

// One entry of the display's play list (a row of tblVideo).
struct VideoEntry {
    QString path; // full path of the media file, as every display station reaches it
    QString description;
    bool active = true;
};

// The display's play list of videos and still pictures (tblVideo): the "Video List" grid, loading,
// saving and deleting entries.
class VideoList final {
    Q_DISABLE_COPY_MOVE(VideoList)

public:
    explicit VideoList(const Database& db)
        : m_db(db) {}

    // Key, "SN", "Video Description", "Active" and two empty columns.
    static Grid layout();
    Status addRows(Grid& grid) const;
    Result<std::optional<VideoEntry>> load(qint64 key) const;
    // Inserts (key 0) or overwrites the entry of the key. An entry another station deleted meanwhile is
    // not written again: saving it writes nothing.
    SaveOutcome save(qint64 key, const VideoEntry& entry) const;
    Result<int> remove(qint64 key) const;

    // The file dialog's filter: the formats of the original list and the ones the display plays here.
    static QString fileFilter();
    static QString selectVideo();

private:
    const Database& m_db;
};

} // namespace parlowen
