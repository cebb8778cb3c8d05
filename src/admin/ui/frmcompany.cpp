#include "admin/ui/frmcompany.h"

#include "admin/company.h"
#include "core/station.h"
#include "core/ui/screens.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace parlowen {

frmCompany::frmCompany(Station& station, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_station(station)
    , m_name(new QLineEdit(this))
    , m_address(new QLineEdit(this)) {
    setObjectName(QStringLiteral("frmCompany"));
    setWindowTitle(QStringLiteral("Company Details"));
    m_name->setObjectName(QStringLiteral("txtName"));
    m_address->setObjectName(QStringLiteral("txtAdd"));
    auto* saveButton = new QPushButton(QStringLiteral("&Save"), this);
    saveButton->setObjectName(QStringLiteral("Command1"));
    connect(saveButton, &QPushButton::clicked, this, &frmCompany::save);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Company Name"), m_name);
    form->addRow(QStringLiteral("Address"), m_address);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(saveButton, 0, Qt::AlignRight);
    resize(480, sizeHint().height());

    m_station.openConnection();
    const auto details = Company(m_station).load();
    if (!details) {
        m_station.prompt().message(details.error(), {}, Prompt::Icon::Critical);
        return;
    }
    if (details->has_value()) {
        m_name->setText((*details)->name);
        m_address->setText((*details)->address);
    }
}

void frmCompany::save() {
    const SaveOutcome outcome = Company(m_station).save({m_name->text(), m_address->text()});
    if (!outcome.ok()) {
        m_station.prompt().message(
            outcome.text, {}, outcome.kind == SaveOutcome::Kind::Failed ? Prompt::Icon::Critical : Prompt::Icon::None);
        return;
    }
    close();
}

void frmCompany::showEvent(QShowEvent* event) {
    setProperty("parlowenClosing", false);
    if (const QScreen* s = screen())
        move(s->availableGeometry().topLeft());
    QWidget::showEvent(event);
}

void frmCompany::closeEvent(QCloseEvent* event) {
    markScreenClosing(this);
    QWidget::closeEvent(event);
}

} // namespace parlowen
