/*
 * Maps the tblVideo table to the Video List grid and to VideoEntry values, with vidAuto as the
 * key; every call goes through the Database given to the constructor.
 */
#include "media/videolist.h"

#include "core/database.h"

namespace parlowen {

QString VideoList::selectVideo() {
    return QStringLiteral("Please select a video");
}

QString VideoList::fileFilter() {
    return QStringLiteral("Video Files (*.avi *.dat *.mpg *.wmv *.jpg *.mp4 *.webm *.ogv *.mkv *.png)");
}

Grid VideoList::layout() {
    return Grid::list(
        {QStringLiteral("SN"), QStringLiteral("Video Description"), QStringLiteral("Active"), QString(), QString()},
        {500, 2000, 2000, 4000, 1000});
}

Status VideoList::addRows(Grid& grid) const {
    const auto rows = m_db.select(QStringLiteral("select vidAuto, videoDesc, active from tblVideo order by vidAuto"));
    if (!rows)
        return Status::failure(rows.error());
    for (const Row& r : *rows)
        grid.addListRow(r.number(0), {r.text(1), r.number(2) == 1 ? QStringLiteral("Yes") : QStringLiteral("No")});
    return Status();
}

Result<std::optional<VideoEntry>> VideoList::load(qint64 key) const {
    using R = Result<std::optional<VideoEntry>>;
    const auto row =
        m_db.first(QStringLiteral("select videoPath, videoDesc, active from tblVideo where vidAuto = ?"), {key});
    if (!row)
        return R::failure(row.error());
    // A missing row is a success that holds no entry, unlike a query failure.
    if (!row->has_value())
        return std::optional<VideoEntry>();
    return std::optional<VideoEntry>(VideoEntry{(*row)->text(0), (*row)->text(1), (*row)->number(2) == 1});
}

SaveOutcome VideoList::save(qint64 key, const VideoEntry& entry) const {
    // Checked before the database is touched.
    if (entry.path.isEmpty())
        return SaveOutcome::refused(selectVideo());
    const Fields fields = {{QStringLiteral("videoPath"), entry.path},
                           {QStringLiteral("videoDesc"), entry.description},
                           {QStringLiteral("active"), entry.active ? 1 : 0}};
    if (key == 0) {
        const auto inserted = m_db.insert(QStringLiteral("tblVideo"), QStringLiteral("vidAuto"), fields);
        // The key the insert returns becomes the saved key.
        return inserted ? SaveOutcome::saved(*inserted) : SaveOutcome::failed(inserted.error());
    }
    const auto changed = m_db.update(QStringLiteral("tblVideo"), QStringLiteral("vidAuto"), key, fields);
    if (!changed)
        return SaveOutcome::failed(changed.error());
    // Reports the caller's key once the update succeeds.
    return SaveOutcome::saved(key);
}

Result<int> VideoList::remove(qint64 key) const {
    // Passes the database's result straight through; its count is not checked here.
    return m_db.remove(QStringLiteral("tblVideo"), QStringLiteral("vidAuto"), key);
}

} // namespace parlowen
