/*
 * Lists the clock files that ClockFiles::list finds under the station's home. Each time the
 * current item changes, its full path is loaded into the ClockView preview. choose emits selected
 * with the bare item text and then closes the window.
 */
#include "design/ui/frmclock.h"

#include "core/station.h"
#include "design/clockfiles.h"
#include "core/ui/clockview.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace parlowen {

frmClock::frmClock(Station& station, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_station(station)
    , m_files(new QListWidget(this))
    , m_preview(new ClockView(this)) {
    setObjectName(QStringLiteral("frmClock"));
    setWindowTitle(QStringLiteral("Select Clock"));
    m_files->setObjectName(QStringLiteral("File1"));
    m_preview->setObjectName(QStringLiteral("clockPreview"));
    m_preview->setMinimumSize(240, 240);
    m_files->addItems(ClockFiles::list(m_station.home()));
    connect(m_files, &QListWidget::currentTextChanged, this, [this](const QString& name) {
        // An empty name, such as when the list has no current item, is skipped; a file that fails
        // to load leaves the preview empty, and the return value is not checked.
        if (!name.isEmpty())
            m_preview->setFile(ClockFiles::path(m_station.home(), name));
    });
    auto* select = new QPushButton(QStringLiteral("Select"), this);
    select->setObjectName(QStringLiteral("cmdSelect"));
    select->setMinimumSize(110, 34);
    connect(select, &QPushButton::clicked, this, &frmClock::choose);
    auto* row = new QHBoxLayout;
    row->addWidget(m_files, 1);
    row->addWidget(m_preview, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(select, 0, Qt::AlignRight);
    resize(560, 320);
}

frmClock::~frmClock() = default;

void frmClock::choose() {
    const QListWidgetItem* item = m_files->currentItem();
    // With no current item, Select does nothing and the window stays open.
    if (!item)
        return;
    // The signal is emitted before close, so receivers get the name while the window still exists.
    emit selected(item->text());
    close();
}

} // namespace parlowen
