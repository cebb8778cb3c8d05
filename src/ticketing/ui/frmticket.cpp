#include "ticketing/ui/frmticket.h"

#include "core/lookups.h"
#include "core/station.h"
#include "ticketing/ui/kioskgrid.h"
#include "ticketing/ui/qtticketprinter.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDateEdit>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace parlowen {

frmTicket::frmTicket(Station& station, QWidget* parent)
    : QWidget(parent)
    , m_station(station)
    , m_printout(station)
    , m_printer(std::make_unique<QtTicketPrinter>(station.settings().get(keys::PrinterName)))
    , m_issuer(station, m_printout, m_printer.get())
    , m_menu(station) {
    setObjectName(QStringLiteral("frmTicket"));
    setWindowTitle(QStringLiteral("Print Ticket"));
    setWindowFlag(Qt::Window);

    auto* options = new QButtonGroup(this);
    const auto option = [&](const char* name, const QString& caption) {
        auto* button = new QRadioButton(caption, this);
        button->setObjectName(QString::fromLatin1(name));
        button->setMinimumHeight(44);
        options->addButton(button);
        connect(button, &QRadioButton::clicked, this, [this, button] { typeChosen(button); });
        return button;
    };
    m_option1 = option("Option1", QStringLiteral("Walk-In"));
    m_option2 = option("Option2", QStringLiteral("Report"));
    m_option3 = option("Option3", QStringLiteral("Appointment"));
    m_option4 = option("Option4", QStringLiteral("Emergency "));
    m_option1->setChecked(true);

    m_label1 = new QLabel(QStringLiteral(" Select Date: "), this);
    m_label1->setObjectName(QStringLiteral("Label1"));
    m_dt = new QDateEdit(this);
    m_dt->setObjectName(QStringLiteral("DT"));
    m_dt->setCalendarPopup(true);
    m_dt->setMinimumHeight(44);

    m_fg = new KioskGrid;
    m_fg->setObjectName(QStringLiteral("FG"));
    connect(m_fg, &KioskGrid::rowClicked, this, &frmTicket::entryTouched);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("FGScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setWidget(m_fg);

    m_command1 = new QPushButton(QStringLiteral("Exit"), this);
    m_command1->setObjectName(QStringLiteral("Command1"));
    m_command1->setMinimumSize(120, 48);
    connect(m_command1, &QPushButton::clicked, this, &QWidget::close);

    m_lblClose = new QLabel(this);
    m_lblClose->setObjectName(QStringLiteral("lblClose"));
    m_lblClose->setFixedSize(48, 48);
    m_picLogo = new QLabel(this);
    m_picLogo->setObjectName(QStringLiteral("picLogo"));
    m_picLogo->hide();

    // Big enough to read and touch at a standing kiosk.
    QFont controls = font();
    controls.setPointSize(14);
    for (QWidget* w :
         std::initializer_list<QWidget*>{m_option1, m_option2, m_option3, m_option4, m_label1, m_dt, m_command1})
        w->setFont(controls);

    auto* top = new QHBoxLayout;
    for (QRadioButton* b : {m_option1, m_option2, m_option3, m_option4})
        top->addWidget(b);
    top->addStretch(1);
    top->addWidget(m_label1);
    top->addWidget(m_dt);
    top->addSpacing(m_lblClose->width());

    m_gridRow = new QHBoxLayout;
    m_gridRow->addWidget(m_scroll);
    m_gridRow->addStretch(1);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(m_command1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(m_gridRow, 1);
    layout->addLayout(bottom);

    load();
}

frmTicket::~frmTicket() = default;

void frmTicket::setPrinter(std::unique_ptr<TicketPrinter> printer) {
    m_printer = std::move(printer);
    m_issuer.setPrinter(m_printer.get());
}

void frmTicket::load() {
    Settings& settings = m_station.settings();
    // 1. Full-screen arrangement.
    if (settings.get(keys::TicketScreen) != QLatin1String("Normal"))
        makeCenter();
    // 2. The logo for the ticket, when the program folder has one.
    m_printout.loadLogo();
    if (!m_printout.logo().isNull())
        m_picLogo->setPixmap(QPixmap::fromImage(m_printout.logo()));
    // 3. The date field: today.
    m_dt->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    m_dt->setDate(m_station.clock().today());
    // 4. Top left corner of the screen.
    move(0, 0);
    // 5. A fresh connection.
    m_station.openConnection();
    // 6. The station's department, else the walk-in departments.
    // A list that cannot be read shows its header only, like an empty one.
    const QString dept = settings.get(keys::DefaultDept);
    if (!dept.isEmpty()) {
        auto key = m_station.db() ? getDeptId(*m_station.db(), dept) : Result<qint16>::failure(QString());
        (void)m_menu.addServ(key.valueOr(0));
    } else {
        (void)m_menu.addDept(QStringLiteral("Walk-In"));
    }
    // 7. Row heights; 8. the button picture.
    m_menu.setRowHeight(settings.number(keys::PrinterRow));
    m_menu.addimg(m_menu.buttonPicture());
    showMenu();
    // 9. The company lines of the ticket; without them the ticket simply has none.
    (void)m_printout.getcompDet();
}

void frmTicket::makeCenter() {
    m_fullScreen = true;
    m_label1->hide();
    m_dt->hide();
    m_gridRow->insertStretch(0, 1);
}

void frmTicket::showMenu() {
    m_fg->setGrid(m_menu.grid());
    const int scrollBar = m_scroll->verticalScrollBar() ? m_scroll->verticalScrollBar()->sizeHint().width() : 0;
    m_scroll->setFixedWidth(m_fg->width() + scrollBar);
}

QString frmTicket::selectedType() const {
    for (QRadioButton* b : {m_option1, m_option2, m_option3, m_option4}) {
        if (b->isChecked())
            return b->text();
    }
    return m_option1->text();
}

void frmTicket::typeChosen(QRadioButton* option) {
    const Status listed = m_menu.addDept(option->text());
    if (!listed)
        m_station.prompt().message(listed.error(), {}, Prompt::Icon::Critical);
    showMenu();
}

void frmTicket::entryTouched(int row) {
    switch (m_menu.touchAction(row, m_option1->isChecked())) {
    case KioskMenu::Touch::Nothing:
        return;
    case KioskMenu::Touch::OpenServices: {
        const Status listed = m_menu.addServ(m_menu.keyAt(row));
        if (!listed)
            m_station.prompt().message(listed.error(), {}, Prompt::Icon::Critical);
        showMenu();
        return;
    }
    case KioskMenu::Touch::BackToDepartments: {
        const Status listed = m_menu.addDept(selectedType());
        if (!listed)
            m_station.prompt().message(listed.error(), {}, Prompt::Icon::Critical);
        showMenu();
        return;
    }
    case KioskMenu::Touch::IssueToken:
        issueToken(row);
        return;
    }
}

void frmTicket::issueToken(int row) {
    const qint16 key = m_menu.keyAt(row);
    // The touched button stays marked while the ticket prints.
    m_fg->setBusyRow(row);
    m_fg->repaint();
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);

    // In full-screen mode the date field is hidden: tokens are always for today.
    m_issuer.setDate(m_fullScreen ? m_station.clock().today() : m_dt->date());
    m_issuer.selectEntry(key, m_menu.grid().text(row, 1));
    auto number = m_issuer.getToken(key);
    if (!number) {
        m_station.prompt().message(number.error(), {}, Prompt::Icon::Critical);
    } else if (m_issuer.getEnd(*number).issued()) {
        m_dt->setDate(m_issuer.date());
    }

    QGuiApplication::restoreOverrideCursor();
    m_fg->setBusyRow(-1);
}

void frmTicket::showAsKiosk(bool fromToolBarButton) {
    if (fromToolBarButton) {
        if (m_fullScreen)
            showMaximized();
        else
            showNormal();
    } else {
        show();
    }
    raise();
    activateWindow();
}

void frmTicket::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_lblClose->move(width() - m_lblClose->width(), 0);
    m_lblClose->raise();
}

} // namespace parlowen
