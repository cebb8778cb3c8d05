#pragma once

#include <QPointer>
#include <QWidget>

#include <atomic>
#include <functional>

class QLineEdit;
class QPushButton;
class QThread;

namespace parlowen {

class Station;

// "Backup & Restore": a consistent backup copy data.mdb into a chosen folder, and a restore from a chosen
// backup after typed confirmation. The backup is made while stations keep working, so the station's connection
// is not closed for it; closing the screen reconnects the station, as every screen's opening does.
// The copying and checking (SQLite's online backup, pg_dump, pg_restore) runs on a thread of its own: the
// screen keeps drawing, its buttons are disabled until the work is done, and a second press is no second run.
class frmBackup final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmBackup)

public:
    explicit frmBackup(Station& station, QWidget* parent = nullptr);
    ~frmBackup() override;

    // What the "--" buttons put into the read-only fields.
    void setRestoreFrom(const QString& file);
    void setBackupTo(const QString& folder);

    void backup();
    void restore();
    // A backup or restore is running.
    bool isBusy() const { return m_worker != nullptr; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void chooseRestoreFile();
    void chooseBackupFolder();
    // Runs work on its own thread, then done on the screen's thread (not after the screen is gone).
    void runAside(std::function<void()> work, std::function<void()> done);
    void setBusy(bool busy);

    Station& m_station;
    QLineEdit* m_restoreFrom;
    QLineEdit* m_backupTo;
    QList<QPushButton*> m_buttons;
    QThread* m_worker = nullptr;
    std::atomic_bool m_cancel{false};
};

} // namespace parlowen
