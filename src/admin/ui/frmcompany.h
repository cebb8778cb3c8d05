#pragma once

#include <QWidget>

class QLineEdit;

namespace parlowen {

class Station;

// "Company Details": the company name and address printed at the top of every ticket. Opens at the top left.
class frmCompany final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmCompany)

public:
    frmCompany(Station& station, QWidget* parent = nullptr);

    // "&Save": saves and closes; a blank name is refused and the screen stays.
    void save();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    Station& m_station;
    QLineEdit* m_name;
    QLineEdit* m_address;
};

} // namespace parlowen
