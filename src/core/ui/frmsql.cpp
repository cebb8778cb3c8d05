#include "core/ui/frmsql.h"

#include "core/station.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace parlowen {

frmSql::frmSql(Station& station, QWidget* parent)
    : QDialog(parent)
    , m_station(station) {
    setObjectName(QStringLiteral("frmSql"));
    setWindowTitle(QStringLiteral("SQL Settings"));
    setModal(false);

    auto make = [this](const char* name) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        return edit;
    };
    m_host = make("txthost");
    m_database = make("txtData");
    m_user = make("txtUser");
    m_password = make("txtPass");
    m_password->setEchoMode(QLineEdit::Password);
    m_authentication = new QComboBox(this);
    m_authentication->setObjectName(QStringLiteral("Combo1"));
    m_authentication->addItems({QStringLiteral("Windows Authentication"), QStringLiteral("SQL Authentication")});

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Host"), m_host);
    form->addRow(QStringLiteral("Database"), m_database);
    form->addRow(QStringLiteral("Username"), m_user);
    form->addRow(QStringLiteral("Password"), m_password);
    form->addRow(QStringLiteral("Authentication"), m_authentication);

    auto* saveButton = new QPushButton(QStringLiteral("Save"), this);
    saveButton->setObjectName(QStringLiteral("cmdSave"));
    auto* testButton = new QPushButton(QStringLiteral("Test Connection"), this);
    testButton->setObjectName(QStringLiteral("cmdTest"));
    connect(saveButton, &QPushButton::clicked, this, &frmSql::save);
    connect(testButton, &QPushButton::clicked, this, &frmSql::testConnection);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(saveButton);
    buttons->addWidget(testButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    reload();
}

void frmSql::reload() {
    m_station.readPathFile();
    const QString aut = m_station.settings().get(keys::SqlAuthentication);
    const int index = m_authentication->findText(aut);
    m_authentication->setCurrentIndex(index >= 0 ? index : 1);
    const ConnectionInfo& c = m_station.connection();
    m_host->setText(c.host);
    m_database->setText(c.database);
    m_user->setText(c.user);
    m_password->setText(c.password);
}

void frmSql::save() {
    Settings& s = m_station.settings();
    s.save(keys::SqlHost, m_host->text());
    s.save(keys::SqlDatabase, m_database->text());
    s.save(keys::SqlUser, m_user->text());
    s.save(keys::SqlPassword, m_password->text());
    ConnectionInfo& c = m_station.connection();
    c.host = s.get(keys::SqlHost);
    c.database = s.get(keys::SqlDatabase);
    c.user = s.get(keys::SqlUser);
    c.password = s.get(keys::SqlPassword);
    s.save(keys::SqlAuthentication, m_authentication->currentText());
}

void frmSql::testConnection() {
    // The dialog reports the outcome itself instead of opening again.
    const bool ok = m_station.openConnection(true);
    m_station.prompt().message(ok ? QStringLiteral("Connection Success") : QStringLiteral("Connection Failed"));
}

} // namespace parlowen
