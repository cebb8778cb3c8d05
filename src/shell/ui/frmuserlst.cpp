/*
 * Lists the accounts in tbluser by name and lets the user add and delete them. Each list item
 * carries its account key under Qt::UserRole, and the selection handler copies the chosen key into
 * m_selectedKey. getusers() clears both the list and that key before refilling. Adding and
 * deleting go through UserAccounts on the station's database and reload the list afterwards.
 * Database errors are shown as critical messages. The constructor opens the station's connection
 * and fills the list at once.
 */
#include "shell/ui/frmuserlst.h"

#include "core/station.h"
#include "shell/useraccounts.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace parlowen {

frmUserLst::frmUserLst(Station& station, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_station(station) {
    setObjectName(QStringLiteral("frmUserLst"));
    setWindowTitle(QStringLiteral("User List"));

    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("Text1"));
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("Text2"));
    m_password->setEchoMode(QLineEdit::Password);
    m_type = new QComboBox(this);
    m_type->setObjectName(QStringLiteral("Combo1"));
    m_type->addItems({QStringLiteral("Admin"), QStringLiteral("User")});
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("lstUser"));

    auto* add = new QPushButton(QStringLiteral("&Add"), this);
    add->setObjectName(QStringLiteral("cmdAdd"));
    auto* remove = new QPushButton(QStringLiteral("&Delete"), this);
    remove->setObjectName(QStringLiteral("cmdDelete"));
    auto* close = new QPushButton(QStringLiteral("&Close"), this);
    close->setObjectName(QStringLiteral("cmdClose"));
    connect(add, &QPushButton::clicked, this, &frmUserLst::addUser);
    connect(remove, &QPushButton::clicked, this, &frmUserLst::deleteUser);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    // The name chosen for "&Delete": picked with the mouse or with the arrow keys.
    connect(m_list, &QListWidget::itemSelectionChanged, this, [this]() {
        const QList<QListWidgetItem*> chosen = m_list->selectedItems();
        // With nothing selected the key becomes 0, which deleteUser treats as nothing to remove.
        m_selectedKey = chosen.isEmpty() ? 0 : chosen.first()->data(Qt::UserRole).toLongLong();
    });

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("User Name"), m_name);
    form->addRow(QStringLiteral("Password"), m_password);
    form->addRow(QStringLiteral("User Type"), m_type);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addWidget(close);
    auto* left = new QVBoxLayout;
    left->addLayout(form);
    left->addStretch();
    left->addLayout(buttons);
    auto* listBox = new QVBoxLayout;
    listBox->addWidget(new QLabel(QStringLiteral("User List"), this));
    listBox->addWidget(m_list);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(listBox, 1);

    for (QPushButton* b : {add, remove, close})
        b->setMinimumHeight(34);
    resize(640, 360);
    move(0, 0);
    m_type->setCurrentIndex(0);
    // The connection is opened before the first getusers() because that call leaves the list empty
    // when the station has no database.
    m_station.openConnection();
    getusers();
}

void frmUserLst::report(const QString& error) {
    m_station.prompt().message(error, {}, Prompt::Icon::Critical);
}

void frmUserLst::getusers() {
    m_list->clear();
    // The list was just emptied, so a key kept from before could delete an account that is no
    // longer shown as chosen.
    m_selectedKey = 0;
    const Database* db = m_station.db();
    if (!db)
        return;
    auto users = UserAccounts(*db).users();
    if (!users) {
        report(users.error());
        return;
    }
    for (const UserAccount& u : *users) {
        auto* item = new QListWidgetItem(u.name, m_list);
        item->setData(Qt::UserRole, u.key);
    }
}

void frmUserLst::clear() {
    m_name->clear();
    m_password->clear();
}

void frmUserLst::addUser() {
    // A name of blanks only is no name: it would match an empty user name at the log-in.
    if (m_type->currentText().isEmpty() || m_name->text().trimmed().isEmpty()) {
        m_station.prompt().message(QStringLiteral("Enter all Details                "));
        return;
    }
    const Database* db = m_station.db();
    if (!db)
        return;
    const UserAccounts accounts(*db);
    // There are three outcomes: a database failure is reported, a name already taken is refused
    // with a message, and only a free name goes on to the insert.
    auto exists = accounts.exists(m_name->text());
    if (!exists) {
        report(exists.error());
        return;
    }
    if (*exists) {
        m_station.prompt().message(QStringLiteral("Existing User, select another Name"));
        return;
    }
    // UserAccounts::add upper-cases the name and stores only a hash of the password. The type text
    // ("Admin" or "User") is stored as shown in the combo box.
    auto added = accounts.add(m_name->text(), m_password->text(), m_type->currentText());
    if (!added) {
        report(added.error());
        return;
    }
    // The fields are cleared only after a successful insert, so on any refusal the typed details
    // stay for correction.
    getusers();
    clear();
}

void frmUserLst::deleteUser() {
    // With one name or none in the list, nothing happens and no question is asked.
    // UserAccounts::remove also refuses to delete the table's last row.
    if (m_list->count() <= 1)
        return;
    if (!m_station.prompt().ask(QStringLiteral("Do you want to Remove the Selected User")))
        return;
    const Database* db = m_station.db();
    if (!db)
        return;
    // Confirming with no selection removes nothing but still reloads the list.
    if (m_selectedKey != 0) {
        auto removed = UserAccounts(*db).remove(m_selectedKey);
        if (!removed) {
            report(removed.error());
            return;
        }
    }
    getusers();
}

} // namespace parlowen
