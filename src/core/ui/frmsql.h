#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace parlowen {

class Station;

// "SQL Settings": edits and tests the connection values of the station.
class frmSql final : public QDialog {
    Q_OBJECT

public:
    explicit frmSql(Station& station, QWidget* parent = nullptr);

    // Fills the boxes again from path.txt and the stored authentication, as opening does.
    void reload();
    void save();
    void testConnection();

private:
    Station& m_station;
    QLineEdit* m_host;
    QLineEdit* m_database;
    QLineEdit* m_user;
    QLineEdit* m_password;
    QComboBox* m_authentication;
};

} // namespace parlowen
