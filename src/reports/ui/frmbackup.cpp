/*
 * Backs up the station's database into a chosen folder and restores it from a chosen file, running
 * each job through DatabaseBackup on a thread of its own. backup() and restore() first refuse the
 * path read from the station's path file and the live database file. They then hand runAside a
 * work function for the thread and a done function that reports through the station's Prompt.
 * While m_worker is set, from runAside until the finished handler, the action buttons return
 * early, closing is refused, and the destructor raises m_cancel and waits. Results cross threads
 * in shared_ptr-held values that the work fills and done reads after QThread::finished.
 */
#include "reports/ui/frmbackup.h"

#include "core/station.h"
#include "core/ui/screens.h"
#include "reports/databasebackup.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

#include <memory>

namespace parlowen {

namespace {

// Lays out one group box row: caption, path field, a 40 px browse button and the action button, in
// grid columns 0 to 3. The passed-in widgets are reparented into the frame, so the caller's
// pointers stay valid while the frame owns them.
QGroupBox* pathFrame(QWidget* parent, const QString& title, const QString& frameName, const QString& label,
                     QLineEdit* field, QPushButton* browse, QPushButton* action) {
    auto* frame = new QGroupBox(title, parent);
    frame->setObjectName(frameName);
    auto* grid = new QGridLayout(frame);
    grid->addWidget(new QLabel(label, frame), 0, 0);
    field->setParent(frame);
    // Read-only, so the path only changes through the browse dialogs or through setRestoreFrom and
    // setBackupTo.
    field->setReadOnly(true);
    field->setMinimumWidth(320);
    grid->addWidget(field, 0, 1);
    browse->setParent(frame);
    browse->setFixedWidth(40);
    grid->addWidget(browse, 0, 2);
    action->setParent(frame);
    grid->addWidget(action, 0, 3);
    return frame;
}

} // namespace

frmBackup::frmBackup(Station& station, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_station(station)
    , m_restoreFrom(new QLineEdit(this))
    , m_backupTo(new QLineEdit(this)) {
    setObjectName(QStringLiteral("frmBackup"));
    setWindowTitle(QStringLiteral("Backup & Restore"));
    m_restoreFrom->setObjectName(QStringLiteral("txtRestore"));
    m_backupTo->setObjectName(QStringLiteral("txtBackup"));
    auto* browseRestore = new QPushButton(QStringLiteral("--"), this);
    browseRestore->setObjectName(QStringLiteral("cmdRestoreFrom"));
    auto* restoreButton = new QPushButton(QStringLiteral("Restore"), this);
    restoreButton->setObjectName(QStringLiteral("cmdRestore"));
    auto* browseBackup = new QPushButton(QStringLiteral("--"), this);
    browseBackup->setObjectName(QStringLiteral("cmdBackupTo"));
    auto* backupButton = new QPushButton(QStringLiteral("Backup"), this);
    backupButton->setObjectName(QStringLiteral("cmdBackup"));
    auto* close = new QPushButton(QStringLiteral("&Close"), this);
    close->setObjectName(QStringLiteral("cmdClose"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pathFrame(this, QStringLiteral("Restore"), QStringLiteral("fraRestore"),
                                QStringLiteral("Restore From"), m_restoreFrom, browseRestore, restoreButton));
    layout->addWidget(pathFrame(this, QStringLiteral("Backup"), QStringLiteral("fraBackup"),
                                QStringLiteral("Backup To"), m_backupTo, browseBackup, backupButton));
    layout->addWidget(close, 0, Qt::AlignRight);

    connect(browseRestore, &QPushButton::clicked, this, &frmBackup::chooseRestoreFile);
    connect(browseBackup, &QPushButton::clicked, this, &frmBackup::chooseBackupFolder);
    connect(backupButton, &QPushButton::clicked, this, &frmBackup::backup);
    connect(restoreButton, &QPushButton::clicked, this, &frmBackup::restore);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    // Close is among these buttons, so setBusy also disables it while a job runs; closeEvent
    // refuses the other ways of closing.
    m_buttons = {browseRestore, restoreButton, browseBackup, backupButton, close};
}

// The work captured &m_cancel, so the thread must end before the screen's members go. The queued
// finished handler is bound to this screen and does not run once the screen is destroyed, so the
// thread object is deleted here rather than by deleteLater.
frmBackup::~frmBackup() {
    if (m_worker) {
        // A child program still running is stopped; the thread ends soon after.
        m_cancel = true;
        // Blocks until the work function returns; DatabaseBackup sees the raised flag through the
        // pointer given to setCancelFlag.
        m_worker->wait();
        delete m_worker;
    }
}

void frmBackup::setBusy(bool busy) {
    for (QPushButton* button : std::as_const(m_buttons))
        button->setEnabled(!busy);
}

// m_worker is set before start, so a second press during the run stops at the guard in backup() or
// restore(). The finished connection has this screen as its context, so done runs on the screen's
// thread after the work has returned.
void frmBackup::runAside(std::function<void()> work, std::function<void()> done) {
    setBusy(true);
    // Cleared for each job, so a flag raised earlier does not stop this one.
    m_cancel = false;
    QThread* thread = QThread::create(std::move(work));
    m_worker = thread;
    connect(thread, &QThread::finished, this, [this, thread, done = std::move(done)]() {
        thread->deleteLater();
        // Cleared before done() runs, so done sees the screen idle; the thread object itself is
        // freed later by the event loop.
        m_worker = nullptr;
        setBusy(false);
        done();
    });
    thread->start();
}

void frmBackup::setRestoreFrom(const QString& file) {
    m_restoreFrom->setText(file);
}

void frmBackup::setBackupTo(const QString& folder) {
    m_backupTo->setText(folder);
}

// Lists only *.mdb files; the chosen path, or the empty string of a cancelled dialog, goes into
// the field.
void frmBackup::chooseRestoreFile() {
    setRestoreFrom(QFileDialog::getOpenFileName(this, QString(), QString(), QStringLiteral("*.mdb")));
}

// Opens in the folder already shown; a cancelled dialog leaves the field as it was.
void frmBackup::chooseBackupFolder() {
    const QString folder = QFileDialog::getExistingDirectory(this, QStringLiteral("Click on a directory to Backup "),
                                                             m_backupTo->text(), QFileDialog::ShowDirsOnly);
    if (!folder.isEmpty())
        setBackupTo(folder);
}

// Asks for confirmation, then refuses a folder equal to the station's stored path or one whose
// target file is the live database. The DatabaseBackup made here is copied into the work function,
// and that copy is the one that runs.
void frmBackup::backup() {
    if (m_worker)
        return;
    Prompt& prompt = m_station.prompt();
    if (!prompt.ask(QStringLiteral("Do you want to backup")))
        return;
    const QString path = m_station.readPathFile();
    DatabaseBackup backup(m_station.connection(), m_station.limits());
    if ((!path.isEmpty() && m_backupTo->text() == path) ||
        backup.isDatabaseFile(DatabaseBackup::targetIn(m_backupTo->text()))) {
        prompt.message(QStringLiteral("Select a different folder "));
        return;
    }
    // Read on this thread before the job starts; the worker never touches the line edits.
    const QString folder = m_backupTo->text();
    // Filled by the work on the other thread and read by done only after finished, so the two
    // never use it at once.
    auto written = std::make_shared<std::optional<Result<QString>>>();
    runAside(
        [backup, folder, written, cancel = &m_cancel]() mutable {
            // The flag is set on the thread's own copy of backup, the one that runs.
            backup.setCancelFlag(cancel);
            written->emplace(backup.backup(folder));
        },
        [this, written]() {
            Prompt& prompt = m_station.prompt();
            // Either no result or a failed Result ends in a message; with no result the message
            // text is empty.
            if (!written->has_value() || !**written) {
                prompt.message(written->has_value() ? (*written)->error() : QString());
                return;
            }
            prompt.message(QStringLiteral("Backup Completed Successfully "));
        });
}

// Refuses the station's stored path and the live database file, asks for typed confirmation, then
// checks the file and restores it on the worker thread. An empty path returns silently, after the
// confirmation.
void frmBackup::restore() {
    if (m_worker)
        return;
    Prompt& prompt = m_station.prompt();
    const QString path = m_station.readPathFile();
    DatabaseBackup backup(m_station.connection(), m_station.limits());
    const QString file = m_restoreFrom->text();
    if ((!path.isEmpty() && file == path) || backup.isDatabaseFile(file)) {
        prompt.message(QStringLiteral("Source file should not be same"));
        return;
    }
    const std::optional<QString> answer = prompt.input(QStringLiteral("Type 'Yes' to Restore "));
    // Case is ignored but spaces are not: "yes" and "YES" pass, while "yes " with a trailing space
    // returns.
    if (!answer || answer->toUpper() != QLatin1String("YES"))
        return;
    if (file.isEmpty())
        return;
    // Only a Parlowen backup of a known schema version that reads back whole replaces the database.
    struct Outcome {
        Status checked;
        Status restored;
    };
    // Shared between the work and done. restored is written only when checked succeeded, and done
    // reads it only then.
    auto outcome = std::make_shared<Outcome>();
    runAside(
        [backup, file, outcome, cancel = &m_cancel]() mutable {
            backup.setCancelFlag(cancel);
            outcome->checked = backup.check(file);
            if (outcome->checked)
                outcome->restored = backup.restore(file);
        },
        [this, outcome]() {
            Prompt& prompt = m_station.prompt();
            if (!outcome->checked) {
                prompt.message(QStringLiteral("Error \r\n") + outcome->checked.error());
                return;
            }
            if (!outcome->restored) {
                // A check failure shows "Error" and its text on a new line; a restore failure is
                // shown as a warning with a blank caption.
                prompt.message(outcome->restored.error(), QStringLiteral(" "), Prompt::Icon::Warning);
                return;
            }
            prompt.message(QStringLiteral("Restore Complete!"), QStringLiteral("RESTORE SUCCESSFUL"),
                           Prompt::Icon::Information);
        });
}

// While a job runs the close is ignored. Otherwise the screen is marked closing and the station's
// connection is reopened before the base class closes it.
void frmBackup::closeEvent(QCloseEvent* event) {
    // A restore half-way is not left behind: the screen closes once it has finished.
    if (m_worker) {
        event->ignore();
        return;
    }
    markScreenClosing(this);
    // A restore may have replaced the database under the station's connection.
    m_station.reopenConnection();
    QWidget::closeEvent(event);
}

} // namespace parlowen
