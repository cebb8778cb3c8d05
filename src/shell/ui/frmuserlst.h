/*
 * Declares the user list window: the name, password and type fields, and the account list whose
 * chosen key is kept in m_selectedKey. The buttons call the add, delete and reload actions.
 */
#pragma once

#include <QWidget>

class QComboBox;
class QLineEdit;
class QListWidget;

namespace parlowen {

class Station;

// "User List": the administrator accounts; add and remove them.
class frmUserLst final : public QWidget {
    Q_OBJECT

public:
    explicit frmUserLst(Station& station, QWidget* parent = nullptr);

    void getusers();
    void addUser();
    void deleteUser();

private:
    void clear();
    void report(const QString& error);

    Station& m_station;
    QLineEdit* m_name;
    QLineEdit* m_password;
    QComboBox* m_type;
    QListWidget* m_list;
    qint64 m_selectedKey = 0;
};

} // namespace parlowen
