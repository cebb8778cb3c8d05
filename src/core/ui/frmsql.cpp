/*
 * Runs the SQL Settings dialog. The constructor builds the boxes and calls reload, which fills
 * them from the station's connection and stored authentication, then calls engineChosen to enable
 * the boxes that fit the engine. save writes the typed server values to the settings and copies
 * them into the station's connection. testConnection opens a separate connection from the typed
 * values and checks that it holds this program's schema.
 */
#include "core/ui/frmsql.h"

#include "core/schema.h"
#include "core/station.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace parlowen {

namespace {

// The engine list itself is never saved: choosing the embedded database writes this text into the
// host box, and save stores the host box.
const QString embeddedHost = QStringLiteral("sqlite");

} // namespace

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
    // Where the database is: a server shared by the stations, or the embedded database of this computer
    // (path.txt's first field "sqlite" and its file).
    m_engine = new QComboBox(this);
    m_engine->setObjectName(QStringLiteral("cmbEngine"));
    m_engine->addItems({QStringLiteral("Database server (PostgreSQL)"), QStringLiteral("Embedded database file")});
    m_host = make("txthost");
    m_database = make("txtData");
    m_user = make("txtUser");
    m_password = make("txtPass");
    m_password->setEchoMode(QLineEdit::Password);
    m_authentication = new QComboBox(this);
    m_authentication->setObjectName(QStringLiteral("Combo1"));
    m_authentication->addItems({QStringLiteral("Windows Authentication"), QStringLiteral("SQL Authentication")});
    m_file = make("txtFile");
    m_file->setMinimumWidth(320);
    m_browse = new QPushButton(QStringLiteral("..."), this);
    m_browse->setObjectName(QStringLiteral("cmdBrowse"));
    m_browse->setToolTip(QStringLiteral("Choose the database file"));
    connect(m_browse, &QPushButton::clicked, this, &frmSql::chooseFile);
    // activated fires only on a choice made in the list, not on setCurrentIndex, which is why
    // reload calls engineChosen itself.
    connect(m_engine, &QComboBox::activated, this, &frmSql::engineChosen);

    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(m_file, 1);
    fileRow->addWidget(m_browse);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Connect to"), m_engine);
    form->addRow(QStringLiteral("Host"), m_host);
    form->addRow(QStringLiteral("Database"), m_database);
    form->addRow(QStringLiteral("Username"), m_user);
    form->addRow(QStringLiteral("Password"), m_password);
    form->addRow(QStringLiteral("Authentication"), m_authentication);
    form->addRow(QStringLiteral("Database file"), fileRow);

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

bool frmSql::embeddedChosen() const {
    return m_engine->currentIndex() == 1;
}

void frmSql::engineChosen() {
    const bool embedded = embeddedChosen();
    if (embedded)
        m_host->setText(embeddedHost);
    else if (m_host->text().trimmed().compare(embeddedHost, Qt::CaseInsensitive) == 0)
        m_host->clear();
    // The embedded database has no server, log-in or password; a server has no file.
    for (QWidget* w : std::initializer_list<QWidget*>{m_host, m_database, m_user, m_password, m_authentication})
        w->setEnabled(!embedded);
    m_file->setEnabled(embedded);
    m_browse->setEnabled(embedded);
}

void frmSql::chooseFile() {
    // Starts from the current file text; a cancelled dialog returns an empty text and leaves the
    // box as it is.
    const QString chosen = QFileDialog::getOpenFileName(this, QStringLiteral("Database file"), m_file->text(),
                                                        QStringLiteral("Database files (*.db);;All files (*)"));
    if (!chosen.isEmpty())
        m_file->setText(chosen);
}

void frmSql::reload() {
    m_station.readPathFile();
    const QString aut = m_station.settings().get(keys::SqlAuthentication);
    const int index = m_authentication->findText(aut);
    // A stored authentication that matches no entry, or none at all, selects SQL Authentication at
    // index 1.
    m_authentication->setCurrentIndex(index >= 0 ? index : 1);
    const ConnectionInfo& c = m_station.connection();
    m_host->setText(c.host);
    m_database->setText(c.database);
    m_user->setText(c.user);
    m_password->setText(c.password);
    m_file->setText(c.file);
    // The engine follows the connection's backend. engineChosen then puts "sqlite" in the host box
    // for the embedded case and sets which boxes are enabled.
    m_engine->setCurrentIndex(c.backend() == Backend::Sqlite ? 1 : 0);
    engineChosen();
}

void frmSql::save() {
    Settings& s = m_station.settings();
    // Each value is saved and then read back through get, so the connection gets what the store
    // returns.
    s.save(keys::SqlHost, m_host->text());
    s.save(keys::SqlDatabase, m_database->text());
    s.save(keys::SqlUser, m_user->text());
    s.save(keys::SqlPassword, m_password->text());
    ConnectionInfo& c = m_station.connection();
    c.host = s.get(keys::SqlHost);
    c.database = s.get(keys::SqlDatabase);
    c.user = s.get(keys::SqlUser);
    c.password = s.get(keys::SqlPassword);
    // The embedded database's file holds for the run, like the other saved values.
    c.file = embeddedChosen() ? typedValues().file : c.file;
    s.save(keys::SqlAuthentication, m_authentication->currentText());
    m_station.connectionValuesEdited();
}

ConnectionInfo frmSql::typedValues() const {
    ConnectionInfo info;
    info.host = m_host->text();
    info.database = m_database->text();
    info.user = m_user->text();
    info.password = m_password->text();
    QString file = m_file->text().trimmed();
    // A relative path such as "data.db" is resolved through the station's homeFile; an empty box
    // stays empty.
    if (!file.isEmpty() && QFileInfo(file).isRelative())
        file = m_station.homeFile(file);
    info.file = file;
    // Anything but "SQL Authentication", that is Windows Authentication, counts as integrated
    // security.
    info.integratedSecurity = m_authentication->currentText() != QLatin1String("SQL Authentication");
    return info;
}

void frmSql::testConnection() {
    // The values in the boxes are tried, on a connection of the test's own: what is typed is what is
    // reported on, and the station's own connection stays as it is until the values are saved.
    const ConnectionInfo typed = typedValues();
    QString failure;
    auto opened = Database::open(typed, m_station.limits());
    if (!opened) {
        failure = opened.error();
    } else {
        // A version of 0 means the schema is missing; any non-zero version reports success.
        auto version = Schema::version(**opened);
        if (!version)
            failure = version.error();
        else if (auto tables = (*opened)->tables(); *version == 0 && !tables)
            failure = tables.error();
        else if (*version == 0 && typed.backend() == Backend::Sqlite && !tables->isEmpty())
            failure = foreignFileMessage(typed.file); // init would refuse it too: no advice to run it
        else if (*version == 0)
            failure = Schema::missingMessage(typed);
    }
    // An empty failure text is the only success case.
    if (failure.isEmpty())
        m_station.prompt().message(QStringLiteral("Connection Success"));
    else
        m_station.prompt().detailedMessage(QStringLiteral("Connection Failed"), failure, {}, Prompt::Icon::Warning);
}

QString frmSql::foreignFileMessage(const QString& file) {
    return QStringLiteral("The database file %1 belongs to another program: it holds tables, but none of "
                          "Parlowen's. Parlowen does not use or change it; choose another file.")
        .arg(file);
}

} // namespace parlowen
