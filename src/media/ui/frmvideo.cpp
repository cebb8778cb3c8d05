/*
 * A window for one play list entry: a read-only path filled by the file chooser, a description and
 * an active switch, with the entry's key kept as text in a hidden label. edit fills the fields
 * from VideoList for a key or clears them for 0. save hands the fields to VideoList::save with
 * that key, then refreshes or opens the Video List and closes.
 */
#include "media/ui/frmvideo.h"

#include "core/station.h"
#include "core/ui/screens.h"
#include "media/ui/frmvideolst.h"
#include "media/videolist.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace parlowen {

frmVideo::frmVideo(Station& station, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_station(station)
    , m_chooseFile([this] {
        // The default chooser; browse ignores the empty name a cancelled dialog returns.
        return QFileDialog::getOpenFileName(this, QStringLiteral("Select Video"), QString(), VideoList::fileFilter());
    })
    , m_ref(new QLabel(this))
    , m_txtPath(new QLineEdit(this))
    , m_txtDesc(new QPlainTextEdit(this))
    , m_chkActive(new QCheckBox(QStringLiteral("Active"), this)) {
    setObjectName(QStringLiteral("frmVideo"));
    setWindowTitle(QStringLiteral("Select Video"));
    m_ref->setObjectName(QStringLiteral("lblRef"));
    // Kept hidden: its text is the key that key() reads back, and it is empty for a new entry.
    m_ref->hide();
    m_txtPath->setObjectName(QStringLiteral("txtPath"));
    // Read-only, so the path changes only through browse or edit.
    m_txtPath->setReadOnly(true);
    m_txtDesc->setObjectName(QStringLiteral("txtDesc"));
    m_chkActive->setObjectName(QStringLiteral("chkActive"));
    m_chkActive->setChecked(true);
    auto* browse = new QPushButton(QStringLiteral("--"), this);
    browse->setObjectName(QStringLiteral("cmdBrowse"));
    auto* saveButton = new QPushButton(QStringLiteral("Save"), this);
    saveButton->setObjectName(QStringLiteral("cmdSave"));

    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(m_txtPath, 1);
    pathRow->addWidget(browse);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Select Video"), pathRow);
    form->addRow(QStringLiteral("Description"), m_txtDesc);
    form->addRow(QString(), m_chkActive);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(saveButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    resize(520, 300);

    connect(browse, &QPushButton::clicked, this, &frmVideo::browse);
    connect(saveButton, &QPushButton::clicked, this, &frmVideo::save);
    m_station.openConnection();
}

qint64 frmVideo::key() const {
    // Empty or non-numeric text parses to 0, which save treats as a new entry; after edit(0) the
    // label is empty and key() gives 0.
    return m_ref->text().toLongLong();
}

void frmVideo::browse() {
    const QString file = m_chooseFile();
    if (!file.isEmpty())
        m_txtPath->setText(file);
}

void frmVideo::edit(qint64 key) {
    m_ref->setText(key > 0 ? QString::number(key) : QString());
    if (key == 0) {
        m_txtPath->clear();
        m_txtDesc->clear();
        m_chkActive->setChecked(true);
        return;
    }
    // Without a shared connection the fields stay as they were and no message is shown.
    const auto db = m_station.sharedDb();
    if (!db)
        return;
    const auto entry = VideoList(*db).load(key);
    if (!entry) {
        m_station.prompt().message(entry.error(), {}, Prompt::Icon::Critical);
        return;
    }
    // A key with no row returns quietly and leaves the fields unchanged.
    if (!entry->has_value())
        return;
    m_txtPath->setText((*entry)->path);
    m_txtDesc->setPlainText((*entry)->description);
    m_chkActive->setChecked((*entry)->active);
}

void frmVideo::save() {
    const auto db = m_station.sharedDb();
    if (!db) {
        m_station.prompt().message(QStringLiteral("The database connection is not open"), {}, Prompt::Icon::Critical);
        return;
    }
    const SaveOutcome saved =
        VideoList(*db).save(key(), {m_txtPath->text(), m_txtDesc->toPlainText(), m_chkActive->isChecked()});
    // Refused means the path was empty and VideoList::save asks for a video; it is shown without
    // the critical icon, and the window stays open so a file can still be picked.
    if (saved.kind == SaveOutcome::Kind::Refused) {
        m_station.prompt().message(saved.text);
        return;
    }
    if (saved.kind == SaveOutcome::Kind::Failed) {
        m_station.prompt().message(saved.text, {}, Prompt::Icon::Critical);
        return;
    }
    // On success the list is brought up to date: refilled if it is open, otherwise opened.
    if (frmVideoLst* list = findScreen<frmVideoLst>())
        list->fill();
    else
        openScreen<frmVideoLst>(m_station, nullptr);
    close();
}

void frmVideo::closeEvent(QCloseEvent* event) {
    markScreenClosing(this);
    QWidget::closeEvent(event);
}

} // namespace parlowen
