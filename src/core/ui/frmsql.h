#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace parlowen {

struct ConnectionInfo;
class Station;

// "SQL Settings": edits and tests the connection values of the station: a database server, or the
// embedded database in a file of this computer.
class frmSql final : public QDialog {
    Q_OBJECT

public:
    explicit frmSql(Station& station, QWidget* parent = nullptr);

    // Fills the boxes again from path.txt and the stored authentication, as opening does.
    void reload();
    void save();
    // Tests the values as typed, saved or not, and says whether they reach a database of this system.
    void testConnection();
    // The reason given when the file tested holds another program's tables.
    static QString foreignFileMessage(const QString& file);

private:
    bool embeddedChosen() const;
    void engineChosen();
    void chooseFile();
    ConnectionInfo typedValues() const;

    Station& m_station;
    QComboBox* m_engine;
    QLineEdit* m_host;
    QLineEdit* m_database;
    QLineEdit* m_user;
    QLineEdit* m_password;
    QComboBox* m_authentication;
    QLineEdit* m_file;
    QPushButton* m_browse;
};

} // namespace parlowen
