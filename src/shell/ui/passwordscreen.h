#pragma once

#include "core/result.h"
#include "shell/passwordchange.h"

#include <QWidget>

class QLineEdit;

namespace parlowen {

class Station;

// The common face of the two password change screens: old password, new password, its confirmation and
// "Chanage". Each screen says whose password it changes.
class PasswordScreen : public QWidget {
    Q_OBJECT

public:
    // The "Chanage" button: checks, stores, reports and closes on success.
    void change();

protected:
    PasswordScreen(Station& station, const QString& objectName, const QString& title, QWidget* parent);
    virtual Result<PasswordChange> apply(const QString& oldPassword, const QString& newPassword,
                                         const QString& confirmation) = 0;
    Station& station() { return m_station; }

private:
    Station& m_station;
    QLineEdit* m_old;
    QLineEdit* m_new;
    QLineEdit* m_confirmation;
};

} // namespace parlowen
