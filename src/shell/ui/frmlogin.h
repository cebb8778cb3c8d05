#pragma once

#include "shell/login.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace parlowen {

class Station;

// "Login Here": administrator or counter operator log-in, with the account the station remembers.
class frmLogin final : public QWidget {
    Q_OBJECT

public:
    explicit frmLogin(Station& station, QWidget* parent = nullptr);

    // Opens the connection and shows the remembered account, as the screen does when it loads.
    void load();
    // The "Login" button.
    void Command1_Click();
    // Fills the counter list with the active counters.
    void addCounter();

signals:
    void adminSignedIn();
    void counterSignedIn(const QString& counterName);
    // A statement of the log-in failed: the connection needs looking at.
    void databaseError();
    void exitRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void chooseAdmin();
    void chooseCounter();
    void showCounterList(bool visible);

    Station& m_station;
    Login m_login;
    QRadioButton* m_optAdmin;
    QRadioButton* m_optCounter;
    QLabel* m_counterCaption;
    QComboBox* m_counter;
    QLineEdit* m_user;
    QLineEdit* m_password;
    QCheckBox* m_remember;
    QPushButton* m_loginButton;
    QPushButton* m_exitButton;
};

} // namespace parlowen
