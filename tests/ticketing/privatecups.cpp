/*
 * Runs a separate cupsd for tests, with its configuration, spool, logs and queue output in a
 * folder of its own, and points CUPS_SERVER at its socket for the life of the object. The
 * constructor leaves a reason in m_unavailable and returns early when cupsd cannot be found,
 * started or reached. PDF queues write each job to a file in the out folder through a pass-through
 * PPD. Raw queues send jobs to a local TCP server that keeps the bytes of each connection. The
 * destructor stops cupsd, restores CUPS_SERVER and removes the folder.
 */
#include "privatecups.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTest>
#include <QThread>

#include <unistd.h>

namespace parlowen::test {

namespace {

// Returns true only when the file opened and every byte was written.
bool writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(content) == content.size();
}

// A pass-through PPD: the PDF goes to the device unchanged, at the page size the job asks for.
QByteArray passThroughPpd(const QString& defaultPage) {
    // Page sizes are in points at 72 per inch: 58 mm is 58 / 25.4 × 72 ≈ 164 pt and 200 mm ≈ 567
    // pt. Custom sizes are allowed from 36 pt up to 595 pt wide and 14400 pt high.
    QByteArray ppd = R"ppd(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "TICKET.PPD"
*Manufacturer: "Test"
*Product: "(Ticket Test)"
*ModelName: "Ticket Test"
*ShortNickName: "Ticket Test"
*NickName: "Ticket Test"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: True
*DefaultColorSpace: RGB
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
*DefaultResolution: 203dpi
*cupsVersion: 2.4
*cupsFilter2: "application/vnd.cups-pdf application/pdf 0 -"
*OpenUI *PageSize/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: @DEFAULT@
*PageSize X58MMY200MM/58 x 200 mm: "<</PageSize[164 567]/ImagingBBox null>>setpagedevice"
*PageSize X80MMY200MM/80 x 200 mm: "<</PageSize[227 567]/ImagingBBox null>>setpagedevice"
*PageSize A4/A4: "<</PageSize[595 842]/ImagingBBox null>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion: PickOne
*OrderDependency: 10 AnySetup *PageRegion
*DefaultPageRegion: @DEFAULT@
*PageRegion X58MMY200MM/58 x 200 mm: "<</PageSize[164 567]/ImagingBBox null>>setpagedevice"
*PageRegion X80MMY200MM/80 x 200 mm: "<</PageSize[227 567]/ImagingBBox null>>setpagedevice"
*PageRegion A4/A4: "<</PageSize[595 842]/ImagingBBox null>>setpagedevice"
*CloseUI: *PageRegion
*DefaultImageableArea: @DEFAULT@
*ImageableArea X58MMY200MM/58 x 200 mm: "0 0 164 567"
*ImageableArea X80MMY200MM/80 x 200 mm: "0 0 227 567"
*ImageableArea A4/A4: "0 0 595 842"
*DefaultPaperDimension: @DEFAULT@
*PaperDimension X58MMY200MM/58 x 200 mm: "164 567"
*PaperDimension X80MMY200MM/80 x 200 mm: "227 567"
*PaperDimension A4/A4: "595 842"
*HWMargins: 0 0 0 0
*VariablePaperSize: True
*MaxMediaWidth: "595"
*MaxMediaHeight: "14400"
*NonUIOrderDependency: 100 AnySetup *CustomPageSize True
*CustomPageSize True: "pop pop pop <</PageSize[5 -2 roll]/ImagingBBox null>>setpagedevice"
*ParamCustomPageSize Width: 1 points 36 595
*ParamCustomPageSize Height: 2 points 36 14400
*ParamCustomPageSize WidthOffset: 3 points 0 0
*ParamCustomPageSize HeightOffset: 4 points 0 0
*ParamCustomPageSize Orientation: 5 int 0 0
*DefaultFont: Courier
*Font Courier: Standard "(002.004S)" Standard ROM
)ppd";
    // The same page name becomes the default page size, page region, imageable area and paper
    // dimension, so it should be one of the names listed below, such as X58MMY200MM.
    ppd.replace("@DEFAULT@", defaultPage.toLatin1());
    return ppd;
}

} // namespace

// Each early return leaves m_dir empty or cupsd not running, which the destructor checks before it
// acts.
PrivateCups::PrivateCups() {
    const QString cupsd = QStandardPaths::findExecutable(QStringLiteral("cupsd"), {QStringLiteral("/usr/sbin")});
    if (cupsd.isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("lpadmin"), {QStringLiteral("/usr/sbin")}).isEmpty()) {
        m_unavailable = QStringLiteral("cupsd is not installed (Debian package cups)");
        return;
    }
    if (geteuid() != 0) {
        m_unavailable = QStringLiteral("a private cupsd needs root here (its filters run as the user lp)");
        return;
    }
    // Filters run as the user lp: every folder on the way must be open to it (0755), unlike a QTemporaryDir.
    m_dir = QDir::tempPath() + QStringLiteral("/parlowen-cups-%1").arg(QCoreApplication::applicationPid());
    QDir(m_dir).removeRecursively();
    for (const char* sub : {"", "/spool", "/spool/tmp", "/cache", "/state", "/log", "/ppd", "/out"}) {
        const QString path = m_dir + QString::fromLatin1(sub);
        QDir().mkpath(path);
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                        QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                        QFileDevice::ExeOther);
    }
    // The output folder is written by the backend as the user lp.
    QFile::setPermissions(m_dir + QStringLiteral("/out"), QFileDevice::Permissions(0x7777));
    const QByteArray dir = m_dir.toLocal8Bit();
    // cupsd listens only on the Unix socket in the private folder, and the policy lets any local
    // client create and manage queues without logging in.
    writeFile(m_dir + QStringLiteral("/cupsd.conf"), "Listen " + dir +
                                                         "/cups.sock\n"
                                                         "Browsing No\nWebInterface No\nDefaultAuthType None\n"
                                                         "LogLevel warn\n"
                                                         "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                                         "<Policy default>\n  <Limit All>\n    Order deny,allow\n"
                                                         "    Allow all\n  </Limit>\n</Policy>\n");
    // FileDevice Yes is what lets addPdfQueue use file: device URIs.
    writeFile(m_dir + QStringLiteral("/cups-files.conf"),
              "ServerRoot " + dir + "\nRequestRoot " + dir + "/spool\nTempDir " + dir + "/spool/tmp\nCacheDir " + dir +
                  "/cache\nStateDir " + dir + "/state\nErrorLog " + dir + "/log/error_log\nAccessLog " + dir +
                  "/log/access_log\nPageLog " + dir + "/log/page_log\nFileDevice Yes\nSystemGroup root\n");

    // The old value is saved before the constructor overwrites CUPS_SERVER, so the destructor can
    // restore it or unset it.
    m_hadServer = qEnvironmentVariableIsSet("CUPS_SERVER");
    m_oldServer = qgetenv("CUPS_SERVER");
    m_cupsd.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // -f keeps cupsd in the foreground, so this QProcess owns it and the destructor can stop it;
    // -c and -s point it at the two files written above.
    m_cupsd.start(cupsd, {QStringLiteral("-f"), QStringLiteral("-c"), m_dir + QStringLiteral("/cupsd.conf"),
                          QStringLiteral("-s"), m_dir + QStringLiteral("/cups-files.conf")});
    if (!m_cupsd.waitForStarted(5000)) {
        m_unavailable = QStringLiteral("cupsd did not start: ") + m_cupsd.errorString();
        return;
    }
    qputenv("CUPS_SERVER", socket().toLocal8Bit());
    // Ready when it answers.
    const QDeadlineTimer deadline(10000);
    QString state;
    // Polls every 20 ms for up to 10 seconds and gives up early if cupsd has exited; the end of
    // its error log is then given as the reason.
    while (!client(QStringLiteral("lpstat"), {QStringLiteral("-r")}, &state) ||
           !state.contains(QLatin1String("scheduler is running"))) {
        if (deadline.hasExpired() || m_cupsd.state() != QProcess::Running) {
            m_unavailable = QStringLiteral("cupsd did not answer: ") + errorLog();
            return;
        }
        QThread::msleep(20);
    }
}

// Sends a terminate request first and kills only if cupsd has not stopped within 5 seconds.
PrivateCups::~PrivateCups() {
    if (m_cupsd.state() != QProcess::NotRunning) {
        m_cupsd.terminate();
        if (!m_cupsd.waitForFinished(5000)) {
            m_cupsd.kill();
            m_cupsd.waitForFinished(2000);
        }
    }
    if (m_hadServer)
        qputenv("CUPS_SERVER", m_oldServer);
    else
        qunsetenv("CUPS_SERVER");
    if (!m_dir.isEmpty())
        QDir(m_dir).removeRecursively();
}

QString PrivateCups::socket() const {
    return m_dir + QStringLiteral("/cups.sock");
}

QString PrivateCups::errorLog() const {
    QFile log(m_dir + QStringLiteral("/log/error_log"));
    // Returns only the last 4000 bytes of the log, enough for a failure message; it is empty when
    // there is no log yet.
    return log.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(log.readAll().right(4000)) : QString();
}

// Runs a CUPS client program against this server and returns true only on a normal exit with code
// 0 within 15 seconds; output, when asked for, is filled in even when the program failed.
bool PrivateCups::client(const QString& program, const QStringList& arguments, QString* output) const {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("CUPS_SERVER"), socket());
    // LC_ALL=C keeps the client's messages in English, so checks such as "scheduler is running"
    // can match.
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    process.setProcessEnvironment(env);
    // lpadmin usually lives in /usr/sbin, which may not be on PATH; when neither folder has the
    // program, its bare name is tried.
    const QString path =
        QStandardPaths::findExecutable(program, {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin")});
    process.start(path.isEmpty() ? program : path, arguments);
    if (!process.waitForFinished(15000)) {
        process.kill();
        process.waitForFinished(1000);
        return false;
    }
    if (output)
        *output = QString::fromLocal8Bit(process.readAllStandardOutput());
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qWarning("%s %s: %s", qPrintable(program), qPrintable(arguments.join(QLatin1Char(' '))),
                 process.readAllStandardError().constData());
        return false;
    }
    return true;
}

bool PrivateCups::addPdfQueue(const QString& name, const QString& defaultPage) {
    const QString ppd = m_dir + QStringLiteral("/ppd-") + name + QStringLiteral(".ppd");
    if (!writeFile(ppd, passThroughPpd(defaultPage)))
        return false;
    // -E after -p: before it, it would ask for encryption.
    return client(QStringLiteral("lpadmin"), {QStringLiteral("-p"), name, QStringLiteral("-E"), QStringLiteral("-v"),
                                              QStringLiteral("file:") + outputFile(name), QStringLiteral("-P"), ppd});
}

// The file: device of a PDF queue writes each job to this path, so a newer job overwrites the
// previous one.
QString PrivateCups::outputFile(const QString& queue) const {
    return m_dir + QStringLiteral("/out/") + queue + QStringLiteral(".out");
}

// The Raw record is shared by m_raw, so the TCP server lives as long as this object; the list of
// received jobs is shared separately with the connection handlers.
bool PrivateCups::addRawQueue(const QString& name) {
    auto raw = std::make_shared<Raw>();
    raw->queue = name;
    raw->server = std::make_unique<QTcpServer>();
    raw->received = std::make_shared<QList<QByteArray>>();
    // Port 0 lets the system pick a free port, which is then passed to lpadmin.
    if (!raw->server->listen(QHostAddress::LocalHost, 0))
        return false;
    QTcpServer* server = raw->server.get();
    auto received = raw->received;
    QObject::connect(server, &QTcpServer::newConnection, server, [server, received]() {
        while (QTcpSocket* connection = server->nextPendingConnection()) {
            // Each connection gets its own slot in the list, so the bytes of one job stay together
            // in the order they arrive, even when connections overlap.
            const qsizetype index = received->size();
            received->append(QByteArray());
            QObject::connect(connection, &QTcpSocket::readyRead, connection,
                             [connection, received, index]() { (*received)[index] += connection->readAll(); });
            QObject::connect(connection, &QTcpSocket::disconnected, connection, &QObject::deleteLater);
        }
    });
    m_raw << raw;
    // The raw model makes cupsd send the job bytes to the socket unchanged.
    return client(QStringLiteral("lpadmin"), {QStringLiteral("-p"), name, QStringLiteral("-E"), QStringLiteral("-v"),
                                              QStringLiteral("socket://127.0.0.1:%1").arg(server->serverPort()),
                                              QStringLiteral("-m"), QStringLiteral("raw")});
}

// Returns a copy of the jobs received so far, or an empty list for a queue that is not a raw
// queue.
QList<QByteArray> PrivateCups::received(const QString& queue) const {
    for (const auto& raw : m_raw)
        if (raw->queue == queue)
            return *raw->received;
    return {};
}

bool PrivateCups::waitUntilIdle(int timeoutMs) const {
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        QString jobs;
        if (client(QStringLiteral("lpstat"), {QStringLiteral("-o")}, &jobs) && jobs.trimmed().isEmpty())
            return true;
        // QTest::qWait runs the event loop while it waits, which is what lets the raw queues' TCP
        // servers accept connections and read their data.
        QTest::qWait(50);
    }
    return false;
}

} // namespace parlowen::test
