/*
 * Builds the top-level window shown after a counter signs in. It holds a large label naming the
 * counter, a button that opens the password change, and a Close button. Close only emits
 * closeRequested, so the receiver decides what ends. The password dialog is held through a
 * QPointer so that one instance is reused while it is open.
 */
#include "shell/ui/frmcountersignedin.h"

#include "core/station.h"
#include "shell/ui/frmchpass.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace parlowen {

frmCounterSignedIn::frmCounterSignedIn(Station& station, const QString& counterName, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_station(station) {
    setObjectName(QStringLiteral("frmCounterSignedIn"));
    setWindowTitle(QStringLiteral("Parlowen"));
    auto* text = new QLabel(counterName + QStringLiteral(" is signed in"), this);
    text->setObjectName(QStringLiteral("lblCounter"));
    text->setAlignment(Qt::AlignCenter);
    QFont f = text->font();
    f.setPointSize(18);
    text->setFont(f);
    auto* password = new QPushButton(QStringLiteral("Change Password"), this);
    password->setObjectName(QStringLiteral("cmdChPass"));
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("cmdClose"));
    connect(close, &QPushButton::clicked, this, &frmCounterSignedIn::closeRequested);
    // The dialog deletes itself when closed, which sets the QPointer back to null, so the next
    // click builds a new one. While the dialog is open, a click only brings it to the front.
    connect(password, &QPushButton::clicked, this, [this]() {
        if (!m_changePassword) {
            m_changePassword = new frmChPass(m_station, this);
            m_changePassword->setAttribute(Qt::WA_DeleteOnClose);
        }
        m_changePassword->show();
        m_changePassword->raise();
        m_changePassword->activateWindow();
    });
    for (QPushButton* b : {password, close})
        b->setMinimumSize(140, 40);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(password);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text, 1);
    layout->addLayout(buttons);
    resize(520, 240);
}

} // namespace parlowen
