#include "ticketing/ui/frmticket.h"

#include "core/logging.h"
#include "core/qrcode.h"
#include "core/lookups.h"
#include "core/station.h"
#include "core/ui/gridview.h"
#include "ticketing/ticketcodes.h"
#include "ticketing/waitestimate.h"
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
#include <QTimer>
#include <QVBoxLayout>

namespace parlowen {

// The worker's side of the kiosk: an issuer that stores tokens on the connection of the request it serves.
// Printing stays with the kiosk, so the issuer here has no printer.
struct frmTicket::Desk {
    Desk(Station& station, TicketPrintout& printout)
        : issuer(
              [this]() -> Result<std::shared_ptr<Database>> {
                  if (!db)
                      return Result<std::shared_ptr<Database>>::failure(Database::noConnectionText(),
                                                                        ErrorKind::NoConnection);
                  return std::shared_ptr<Database>(std::shared_ptr<Database>(), db);
              },
              station.clock(), station.values(), printout, nullptr) {}
    Database* db = nullptr;
    TokenIssuer issuer;
};

namespace {

// What one touch brings back from the worker.
struct Issued {
    IssueOutcome outcome;
    QString description; // the service's description for the paper
    QString waiting;     // people ahead and the waiting range, for the confirmation
    QString link;        // the ticket's address for a phone, shown as a QR code under the confirmation
};

} // namespace

frmTicket::frmTicket(Station& station, QWidget* parent)
    : QWidget(parent)
    , m_station(station)
    , m_printout(station)
    , m_printer(std::make_unique<QtTicketPrinter>(station.settings()))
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

    // The entries as large touch buttons: the button picture behind every entry, the entry column as wide
    // as the window allows, rows as tall as their two lines need.
    m_fg = new GridView(this);
    m_fg->setObjectName(QStringLiteral("FG"));
    m_fg->setRowsFitText(true);
    m_fg->setStretchLastColumn(true);
    m_fg->setTextMargin(20);
    m_fg->setPictureTextInset(10); // the button picture's arrow takes the right tenth of the entry
    m_fg->setFocusPolicy(Qt::NoFocus);
    m_fg->setFrameShape(QFrame::NoFrame);
    m_fg->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_fg->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    QPalette entries = m_fg->palette();
    entries.setColor(QPalette::Base, entries.color(QPalette::Window)); // no white page below the entries
    entries.setColor(QPalette::Highlight, QColor(0xff, 0xb0, 0x00));   // a touched entry lights up amber
    m_fg->setPalette(entries);
    connect(m_fg, &GridView::rowClicked, this, &frmTicket::entryTouched);
    m_fg->viewport()->installEventFilter(this);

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

    // After every touch the visitor sees the number taken, whether or not a ticket came out of the printer.
    m_lblToken = new QLabel(this);
    m_lblToken->setObjectName(QStringLiteral("lblToken"));
    m_lblToken->setAlignment(Qt::AlignCenter);
    m_lblToken->setWordWrap(true);
    m_lblToken->setMargin(24);
    m_lblToken->setAutoFillBackground(true);
    QPalette notice = m_lblToken->palette();
    notice.setColor(QPalette::Window, QColor(0x0b, 0x2a, 0x4d));
    notice.setColor(QPalette::WindowText, Qt::white);
    m_lblToken->setPalette(notice);
    m_lblToken->hide();
    // The same QR code as on the paper: a visitor can follow the ticket on a phone without printing it.
    m_picQr = new QLabel(this);
    m_picQr->setObjectName(QStringLiteral("picQr"));
    m_picQr->setAlignment(Qt::AlignCenter);
    m_picQr->hide();
    m_tokenTimer = new QTimer(this);
    m_tokenTimer->setObjectName(QStringLiteral("tmrToken"));
    m_tokenTimer->setSingleShot(true);
    connect(m_tokenTimer, &QTimer::timeout, m_lblToken, &QWidget::hide);
    connect(m_tokenTimer, &QTimer::timeout, m_picQr, &QWidget::hide);
    // A touch that takes a moment says so; a quick one never flashes the notice.
    m_waitNotice = new QTimer(this);
    m_waitNotice->setSingleShot(true);
    m_waitNotice->setInterval(400);
    connect(m_waitNotice, &QTimer::timeout, this, [this]() { showNotice(QStringLiteral("Please wait…"), 32, 60000); });

    m_worker = new DbWorker(station.ownConnectionInfo(), station.limits(), QStringLiteral("kiosk"), this);
    // A visitor waits a few seconds at most before being told to wait or ask at the desk.
    m_worker->setRequestWaitMs(3000);
    // The waiting figures under the services' names follow the hall: read again every 20 seconds and after
    // every token, never while a touch is served.
    m_waitRefresh = new QTimer(this);
    m_waitRefresh->setObjectName(QStringLiteral("tmrWait"));
    m_waitRefresh->setInterval(20000);
    connect(m_waitRefresh, &QTimer::timeout, this, &frmTicket::refreshWaitLabels);
    m_waitRefresh->start();
    m_desk = std::make_shared<Desk>(station, m_printout);
    connect(&m_station, &Station::connectionReplaced, this,
            [this]() { m_worker->setConnection(m_station.ownConnectionInfo(), m_station.limits()); });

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

    auto* gridRow = new QHBoxLayout;
    gridRow->addWidget(m_fg);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(m_command1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(gridRow, 1);
    layout->addLayout(bottom);

    load();

    // A normal window big enough for the entries of a department without scrolling; in full-screen mode the
    // whole screen, also where no window manager maximises it.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QSize available = screen->availableGeometry().size();
        resize(m_fullScreen
                   ? available
                   : QSize(std::max(1024, available.width() / 2), available.height() * 9 / 10).boundedTo(available));
    }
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
    showToday();
    // 4. Top left corner of the screen.
    const QScreen* screen = QGuiApplication::primaryScreen();
    move(screen ? screen->availableGeometry().topLeft() : QPoint(0, 0));
    // 5. A fresh connection; when it cannot be opened the station shows the connection settings, and the
    // lists below are then left with their header alone.
    const bool connected = m_station.openConnection();
    // 6. The station's department, else the walk-in departments.
    const QString dept = settings.get(keys::DefaultDept);
    Status listed;
    if (!dept.isEmpty()) {
        auto key = m_station.db() ? getDeptId(*m_station.db(), dept) : Result<qint32>(qint32(0));
        const Status services = m_menu.addServ(key.valueOr(0));
        listed = key ? services : Status::of(key);
        // A list that could not be read keeps its way out to the departments.
        m_onDefaultDept = listed.ok();
    } else {
        listed = m_menu.addDept(QStringLiteral("Walk-In"));
    }
    if (connected)
        listFailed(listed);
    // 7. Row heights; 8. the button picture.
    m_menu.setRowHeight(settings.number(keys::PrinterRow));
    m_menu.addimg(m_menu.buttonPicture());
    showMenu();
    // 9. The company lines of the ticket; without them the ticket simply has none.
    (void)m_printout.getcompDet();
}

void frmTicket::showToday() {
    m_shownToday = m_station.clock().today();
    m_dt->setDate(m_shownToday);
}

void frmTicket::makeCenter() {
    m_fullScreen = true;
    m_label1->hide();
    m_dt->hide();
    fitGridWidth();
}

void frmTicket::fitGridWidth() {
    if (!m_fullScreen)
        return;
    // Centred: two thirds of the window, never narrower than the list's own columns.
    const int listed = twipsToPixels(m_menu.grid().columnWidth(1), logicalDpiX());
    m_fg->setFixedWidth(std::min(std::max(width() * 2 / 3, listed), width()));
}

void frmTicket::showMenu() {
    Grid shown = m_menu.grid();
    if (m_menu.mode() == KioskMenu::Mode::Services) {
        for (int row = 1; row < shown.rowCount(); ++row) {
            const QString label = m_waitLabels.value(m_menu.keyAt(row));
            if (!label.isEmpty())
                shown.setText(row, 1, shown.text(row, 1) + QLatin1Char('\n') + label);
        }
    }
    m_fg->setGrid(std::move(shown));
    fitGridWidth();
    if (m_menu.mode() == KioskMenu::Mode::Services && m_waitLabels.isEmpty() && m_station.settings().waitInfo())
        refreshWaitLabels();
}

void frmTicket::refreshWaitLabels() {
    if (m_issuing || m_refreshingWait)
        return;
    if (!m_station.settings().waitInfo()) {
        if (!m_waitLabels.isEmpty()) {
            m_waitLabels.clear();
            showMenu();
        }
        return;
    }
    m_refreshingWait = true;
    const Clock& clock = m_station.clock();
    m_worker->post(
        this,
        [&clock](Database& db) -> Result<QHash<qint32, QString>> {
            auto services = WaitEstimator(db, clock).forActiveServices();
            if (!services)
                return Result<QHash<qint32, QString>>::failureFrom(services);
            QHash<qint32, QString> labels;
            for (const WaitEstimate& service : *services)
                labels.insert(service.serviceKey, service.kioskLabel());
            return labels;
        },
        [this](Result<QHash<qint32, QString>> labels) {
            m_refreshingWait = false;
            if (!labels) {
                qCDebug(lcTicketing) << "No waiting figures for the kiosk:" << labels.error();
                return;
            }
            const bool changed = *labels != m_waitLabels;
            m_waitLabels = std::move(*labels);
            if (changed && !m_issuing && m_menu.mode() == KioskMenu::Mode::Services)
                showMenu();
        });
}

void frmTicket::listFailed(const Status& listed) {
    if (!listed)
        m_station.prompt().message(listed.error(), {}, Prompt::Icon::Critical);
}

QString frmTicket::selectedType() const {
    for (QRadioButton* b : {m_option1, m_option2, m_option3, m_option4}) {
        if (b->isChecked())
            return b->text();
    }
    return m_option1->text();
}

void frmTicket::typeChosen(QRadioButton* option) {
    m_onDefaultDept = false;
    listFailed(m_menu.addDept(option->text()));
    showMenu();
}

void frmTicket::entryTouched(int row) {
    switch (m_menu.touchAction(row, m_option1->isChecked())) {
    case KioskMenu::Touch::Nothing:
        break;
    case KioskMenu::Touch::OpenServices:
        listFailed(m_menu.addServ(m_menu.keyAt(row)));
        showMenu();
        break;
    case KioskMenu::Touch::BackToDepartments:
        if (m_onDefaultDept)
            break;
        listFailed(m_menu.addDept(selectedType()));
        showMenu();
        break;
    case KioskMenu::Touch::IssueToken:
        issueToken(row);
        break;
    }
    // A touch marks its entry only while it is being served.
    if (!m_issuing)
        m_fg->clearSelection();
}

QString frmTicket::unavailableText() {
    return QStringLiteral("Your token could not be issued just now.\nPlease wait a moment and touch again, "
                          "or ask at the desk.");
}

void frmTicket::issueToken(int row) {
    // One touch is one request: a touch while the last one is still served is ignored (its notice shows).
    if (m_issuing)
        return;
    const qint32 key = m_menu.keyAt(row);
    const QString caption = m_menu.grid().text(row, 1);
    // The touched button stays marked while the ticket is issued and printed.
    m_fg->selectGridRow(row);
    m_fg->viewport()->repaint();
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);

    // In full-screen mode the date field is hidden: tokens are always for today.
    // A date field still on the day it was last set to by the kiosk itself means "today": a kiosk left open
    // overnight issues the morning's first token for the new day, not for yesterday.
    if (m_dt->date() == m_shownToday)
        showToday();
    const QDate day = m_fullScreen ? m_station.clock().today() : m_dt->date();
    const bool printing = m_printer && m_station.values().printCopies > 0;
    const bool showWaiting = m_station.settings().waitInfo();
    const QString publicAddress = m_station.settings().publicAddress();
    const Clock& clock = m_station.clock();
    m_issuing = true;
    m_waitNotice->start();
    m_worker->post(
        this,
        [desk = m_desk, key, caption, day, printing, showWaiting, publicAddress, &clock](Database& db) -> Result<Issued> {
            desk->db = &db;
            TokenIssuer& issuer = desk->issuer;
            issuer.setDate(day);
            issuer.selectEntry(key, caption);
            Issued issued;
            auto number = issuer.getToken(key);
            if (!number) {
                desk->db = nullptr;
                return Result<Issued>::failureFrom(number);
            }
            issued.outcome = issuer.getEnd(*number);
            // What the visitor wants to know next: how many are ahead and about how long; a failed look-up
            // only leaves it out.
            if (issued.outcome.issued() && showWaiting) {
                auto estimate = WaitEstimator(db, clock).forTicket(issued.outcome.token.ticketKey);
                if (estimate && estimate->has_value())
                    issued.waiting = QStringLiteral("People ahead : %1\nEstimated wait : %2")
                                         .arg((*estimate)->ahead)
                                         .arg((*estimate)->rangeText());
                else if (!estimate)
                    qCDebug(lcTicketing) << "No waiting time for the confirmation:" << estimate.error();
            }
            if (issued.outcome.issued() && !publicAddress.isEmpty()) {
                auto code = TicketCodes::ensure(db, issued.outcome.token.ticketKey);
                if (code)
                    issued.link = TicketCodes::link(publicAddress, *code);
                else
                    qCDebug(lcTicketing) << "No link for the confirmation:" << code.error();
            }
            if (issued.outcome.issued() && printing) {
                auto description = db.first(QStringLiteral("select servdesc from tblService where servAuto = ?"),
                                            {static_cast<int>(key)});
                if (description && description->has_value())
                    issued.description = (*description)->text(0);
            }
            desk->db = nullptr;
            return issued;
        },
        [this, row, caption](Result<Issued> issued) {
            m_waitNotice->stop();
            showLink({});
            if (m_lblToken->isVisible() && m_lblToken->text() == QStringLiteral("Please wait…"))
                m_lblToken->hide();
            if (!issued) {
                // Nothing was stored (the request never reached the database, or its statement failed): the
                // visitor is told plainly, the detail goes to the log, and nothing is issued again by itself.
                qCWarning(lcTicketing).noquote() << "A token could not be issued:" << issued.error();
                showNotice(unavailableText(), 28, 10000);
            } else {
                IssueOutcome outcome = issued->outcome;
                if (outcome.issued()) {
                    m_fg->selectGridRow(row);
                    m_fg->viewport()->repaint();
                    outcome.printError = printCopies(outcome, caption, issued->description);
                    showToday();
                    showIssued(outcome, issued->waiting);
                    showLink(issued->link);
                    QTimer::singleShot(0, this, &frmTicket::refreshWaitLabels);
                } else if (outcome.kind == IssueOutcome::Kind::Limit) {
                    m_station.prompt().message(TokenIssuer::limitMessage());
                } else {
                    qCWarning(lcTicketing).noquote() << "A token could not be issued:" << outcome.error;
                    showNotice(unavailableText(), 28, 10000);
                }
            }
            m_fg->clearSelection();
            m_issuing = false;
            QGuiApplication::restoreOverrideCursor();
        });
}

QString frmTicket::printCopies(const IssueOutcome& outcome, const QString& caption, const QString& description) {
    QString failure;
    const int copies = m_station.values().printCopies;
    if (!m_printer || copies <= 0)
        return failure;
    for (int copy = 0; copy < copies; ++copy) {
        // Every copy is tried; the visitor is told about the first that failed, never silently.
        const Status printed =
            m_printout.startPrint(*m_printer, outcome.token.text, outcome.token.serviceKey, caption, description);
        if (!printed && failure.isEmpty())
            failure = printed.error();
    }
    return failure;
}

void frmTicket::showNotice(const QString& text, int pointSize, int ms) {
    QFont big = font();
    big.setPointSize(pointSize);
    big.setBold(true);
    m_lblToken->setFont(big);
    m_lblToken->setText(text);
    placeTokenNotice();
    m_lblToken->show();
    m_lblToken->raise();
    m_tokenTimer->start(ms);
}

void frmTicket::showIssued(const IssueOutcome& outcome, const QString& waiting) {
    const bool printed = outcome.printError.isEmpty();
    QString text = QStringLiteral("Your token: ") + outcome.token.text;
    if (!waiting.isEmpty())
        text += QLatin1Char('\n') + waiting;
    if (!printed)
        text += QStringLiteral("\nThe ticket could not be printed.\nPlease remember your number.");
    // Long enough to read at a glance; longer when the number has to be remembered.
    showNotice(text, printed ? 40 : 32, printed ? 5000 : 10000);
}

void frmTicket::showLink(const QString& link) {
    const auto code = QrCode::encode(link);
    if (!code) {
        m_picQr->hide();
        m_picQr->clear();
        return;
    }
    m_picQr->setPixmap(QPixmap::fromImage(code->image(6)));
    m_picQr->adjustSize();
    placeTokenNotice();
    m_picQr->show();
    m_picQr->raise();
}

void frmTicket::placeTokenNotice() {
    const int w = std::max(100, std::min(width() - 40, 900));
    const int qr = m_picQr->pixmap().isNull() ? 0 : m_picQr->sizeHint().height();
    const int h = std::min(m_lblToken->heightForWidth(w), std::max(100, height() - 40 - qr));
    const int top = std::max(0, (height() - h - qr) / 2);
    m_lblToken->setGeometry((width() - w) / 2, top, w, h);
    if (qr > 0)
        m_picQr->setGeometry((width() - qr) / 2, top + h, qr, qr);
}

bool frmTicket::eventFilter(QObject* watched, QEvent* event) {
    // A finger that slides off an entry before it lifts touches nothing: the entry it pressed must not stay
    // marked. A touch that does count has been served by the time this runs.
    if (watched == m_fg->viewport() && event->type() == QEvent::MouseButtonRelease && !m_issuing)
        QMetaObject::invokeMethod(m_fg, &QAbstractItemView::clearSelection, Qt::QueuedConnection);
    return QWidget::eventFilter(watched, event);
}

void frmTicket::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitGridWidth();
    m_lblClose->move(width() - m_lblClose->width(), 0);
    m_lblClose->raise();
    placeTokenNotice();
}

} // namespace parlowen
