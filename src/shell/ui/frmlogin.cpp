/*
 * Builds the log-in window for an administrator or a counter, which signs on through Login. load
 * opens the database connection and fills the fields from a remembered account. The radio buttons
 * show or hide the counter list. Command1_Click checks the typed account and emits adminSignedIn,
 * counterSignedIn or databaseError; only a refused account gets a message here, through the
 * station's prompt. An event filter steers the keyboard: Return moves from the counter list to the
 * user name, and entering the user name selects its text.
 */
#include "shell/ui/frmlogin.h"

#include "core/station.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace parlowen {

frmLogin::frmLogin(Station& station, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_station(station)
    , m_login(station) {
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("Login Here"));

    m_optAdmin = new QRadioButton(QStringLiteral("Admin"), this);
    m_optAdmin->setObjectName(QStringLiteral("optAdmin"));
    m_optCounter = new QRadioButton(QStringLiteral("Counter"), this);
    m_optCounter->setObjectName(QStringLiteral("optCounter"));
    m_counterCaption = new QLabel(QStringLiteral("Select Counter"), this);
    m_counterCaption->setObjectName(QStringLiteral("Label1"));
    m_counter = new QComboBox(this);
    m_counter->setObjectName(QStringLiteral("cmbCounter"));
    m_counter->setMinimumWidth(220);
    m_user = new QLineEdit(this);
    m_user->setObjectName(QStringLiteral("txtUser"));
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("txtPass"));
    m_password->setEchoMode(QLineEdit::Password);
    m_remember = new QCheckBox(QStringLiteral("Memorize "), this);
    m_remember->setObjectName(QStringLiteral("chkRem"));
    m_loginButton = new QPushButton(QStringLiteral("Login"), this);
    m_loginButton->setObjectName(QStringLiteral("Command1"));
    m_exitButton = new QPushButton(QStringLiteral("Exit"), this);
    m_exitButton->setObjectName(QStringLiteral("Command2"));
    // Auto-default is off so that Return in a text box does not press a button; the returnPressed
    // connections below decide what Return does.
    for (QPushButton* b : {m_loginButton, m_exitButton}) {
        b->setAutoDefault(false);
        b->setMinimumHeight(36);
    }

    auto* options = new QHBoxLayout;
    options->addWidget(m_optAdmin);
    options->addWidget(m_optCounter);
    options->addStretch();
    auto* form = new QFormLayout;
    form->addRow(m_counterCaption, m_counter);
    auto* userLabel = new QLabel(QStringLiteral("User Name"), this);
    userLabel->setObjectName(QStringLiteral("Label2"));
    auto* passLabel = new QLabel(QStringLiteral("Password"), this);
    passLabel->setObjectName(QStringLiteral("Label3"));
    form->addRow(userLabel, m_user);
    form->addRow(passLabel, m_password);
    form->addRow(QString(), m_remember);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_loginButton);
    buttons->addWidget(m_exitButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(options);
    layout->addLayout(form);
    layout->addLayout(buttons);

    connect(m_optAdmin, &QRadioButton::clicked, this, &frmLogin::chooseAdmin);
    connect(m_optCounter, &QRadioButton::clicked, this, &frmLogin::chooseCounter);
    // Return in the user name moves on to the password, and Return in the password signs on like
    // the Login button.
    connect(m_user, &QLineEdit::returnPressed, this, [this]() { m_password->setFocus(); });
    connect(m_password, &QLineEdit::returnPressed, this, &frmLogin::Command1_Click);
    connect(m_loginButton, &QPushButton::clicked, this, &frmLogin::Command1_Click);
    connect(m_exitButton, &QPushButton::clicked, this, &frmLogin::exitRequested);
    // Both of these filters are handled in eventFilter.
    m_counter->installEventFilter(this);
    m_user->installEventFilter(this);

    // Admin is the starting choice; load may switch to Counter from a remembered account.
    m_optAdmin->setChecked(true);
    setMinimumWidth(420);
}

// Opens the connection without checking the result, and Command1_Click retries when it failed. The
// remembered type is compared case-insensitively, and only a remembered counter type fills the
// counter list through chooseCounter. A type that matches neither keeps Admin.
void frmLogin::load() {
    m_station.openConnection();
    const RememberedAccount account = m_login.remembered();
    m_remember->setChecked(account.remember);
    if (account.remember) {
        m_user->setText(account.name);
        m_password->setText(account.password);
        if (account.type.compare(QLatin1String("optCounter"), Qt::CaseInsensitive) == 0) {
            m_optCounter->setChecked(true);
            chooseCounter();
        } else if (account.type.compare(QLatin1String("optAdmin"), Qt::CaseInsensitive) == 0) {
            m_optAdmin->setChecked(true);
        }
    }
    // Admin hides the counter list and puts the cursor in the user name. For a remembered counter
    // the fields are set again and the remembered counter is chosen.
    if (m_optAdmin->isChecked()) {
        showCounterList(false);
        m_user->setFocus();
    } else if (account.remember) {
        m_user->setText(account.name);
        m_password->setText(account.password);
        // A remembered counter that is no longer active leaves the list empty rather than offering another
        // counter, so a log-in never lands on a counter the operator did not choose.
        m_counter->setCurrentIndex(m_counter->findText(account.counter, Qt::MatchFixedString));
    }
}

// Refills the counter list from the active counters. A failed lookup leaves it empty without a
// message; otherwise the first name becomes current.
void frmLogin::addCounter() {
    m_counter->clear();
    auto names = m_login.activeCounters();
    if (names)
        m_counter->addItems(*names);
}

void frmLogin::chooseAdmin() {
    showCounterList(false);
    m_user->setFocus();
}

void frmLogin::chooseCounter() {
    showCounterList(true);
    addCounter();
    m_counter->setFocus();
}

void frmLogin::showCounterList(bool visible) {
    m_counterCaption->setVisible(visible);
    m_counter->setVisible(visible);
    // The window takes the height of what it shows: no empty gap where the counter list was.
    if (layout())
        layout()->activate();
    if (isWindow())
        resize(width(), sizeHint().height());
}

// Signs on with the typed account. A failed call means a database error and emits databaseError,
// and false shows the refusal message. On true, the Memorize state goes with the account to
// rememberAdmin or rememberCounter before the signed-in signal is emitted.
void frmLogin::Command1_Click() {
    // A station that could not reach the database when the screen opened connects here, once "SQL Settings"
    // holds the right values. A counter list that could not be filled then is filled now, with no counter
    // chosen, so the operator picks one.
    if (!m_station.db() && m_station.openConnection(true) && m_optCounter->isChecked() && m_counter->count() == 0) {
        addCounter();
        // Index -1 leaves no counter chosen, even though addCounter made the first one current.
        m_counter->setCurrentIndex(-1);
    }
    const QString user = m_user->text();
    const QString typed = m_password->text();
    if (m_optAdmin->isChecked()) {
        auto accepted = m_login.signInAdmin(user, typed);
        if (!accepted) {
            emit databaseError();
            return;
        }
        if (!*accepted) {
            m_station.prompt().message(QStringLiteral("Please enter a valid username and password"));
            return;
        }
        m_login.rememberAdmin(m_remember->isChecked(), user, typed);
        emit adminSignedIn();
        return;
    }
    // The counter is the shown text; with nothing chosen it is empty and goes to signInCounter as
    // such.
    const QString counter = m_counter->currentText();
    auto accepted = m_login.signInCounter(counter, user, typed);
    if (!accepted) {
        emit databaseError();
        return;
    }
    if (!*accepted) {
        m_station.prompt().message(QStringLiteral("Please enter a valid Username and Password"));
        return;
    }
    m_login.rememberCounter(m_remember->isChecked(), counter, user, typed);
    emit counterSignedIn(counter);
}

// Returns true for Return or Enter on the counter list, so the combo box does not also act on the
// key. Every other event goes on to the base filter.
bool frmLogin::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_counter && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            m_user->setFocus();
            return true;
        }
    }
    // Selecting after the focus has settled, so a mouse click does not undo it.
    if (watched == m_user && event->type() == QEvent::FocusIn)
        QTimer::singleShot(0, m_user, &QLineEdit::selectAll);
    return QWidget::eventFilter(watched, event);
}

} // namespace parlowen
