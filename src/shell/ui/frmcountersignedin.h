#pragma once

#include <QPointer>
#include <QWidget>

namespace parlowen {

class Station;
class frmChPass;

// The window a counter log-in opens until the call console takes its place: which counter is signed in,
// its password change and "Close", which ends the program.
class frmCounterSignedIn final : public QWidget {
    Q_OBJECT

public:
    frmCounterSignedIn(Station& station, const QString& counterName, QWidget* parent = nullptr);

signals:
    void closeRequested();

private:
    Station& m_station;
    QPointer<frmChPass> m_changePassword;
};

} // namespace parlowen
