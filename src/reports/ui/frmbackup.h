#pragma once

#include <QWidget>

class QLineEdit;

namespace parlowen {

class Station;

// "Backup & Restore": a consistent backup copy data.mdb into a chosen folder, and a restore from a chosen
// backup after typed confirmation. The backup is made while stations keep working, so the station's connection
// is not closed for it; closing the screen reconnects the station, as every screen's opening does.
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

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void chooseRestoreFile();
    void chooseBackupFolder();

    Station& m_station;
    QLineEdit* m_restoreFrom;
    QLineEdit* m_backupTo;
};

} // namespace parlowen
