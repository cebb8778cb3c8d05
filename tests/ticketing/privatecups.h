#pragma once

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QTcpServer>

#include <memory>

namespace parlowen::test {

// A CUPS print server of the test's own: cupsd on a private socket with its configuration, spool and logs in a
// folder of its own, and two kinds of queue:
//  - PDF queues whose jobs arrive, as the printer's driver would get them, in a file of the folder (a
//    pass-through PPD with custom page sizes, so the page size asked for is the page size that arrives);
//  - raw queues whose bytes arrive on a TCP listener of the test (raw jobs never reach a file device).
// The server and every queue end with the object; CUPS_SERVER points this process and its children at it
// while it runs.
class PrivateCups final {
public:
    PrivateCups();
    ~PrivateCups();
    PrivateCups(const PrivateCups&) = delete;
    PrivateCups& operator=(const PrivateCups&) = delete;

    // Why the server cannot run here (no cupsd, not root), empty when it runs.
    QString unavailable() const { return m_unavailable; }

    // A queue printing PDF into outputFile(name); defaultPage: its PPD's default page size.
    bool addPdfQueue(const QString& name, const QString& defaultPage = QStringLiteral("X80MMY200MM"));
    // A raw queue sending its bytes to the listener behind received(name).
    bool addRawQueue(const QString& name);
    QString outputFile(const QString& queue) const;
    // Everything the raw queue's printer received so far, one entry per connection.
    QList<QByteArray> received(const QString& queue) const;

    // Runs a CUPS client (lpadmin, cupsdisable, lpstat ...) against the server; false with the reason logged.
    bool client(const QString& program, const QStringList& arguments, QString* output = nullptr) const;
    // Waits until every job has left the queues.
    bool waitUntilIdle(int timeoutMs = 20000) const;
    QString socket() const;
    // The server's error log, for failure messages.
    QString errorLog() const;

private:
    struct Raw {
        QString queue;
        std::unique_ptr<QTcpServer> server;
        std::shared_ptr<QList<QByteArray>> received;
    };
    QString m_dir;
    QString m_unavailable;
    QProcess m_cupsd;
    QByteArray m_oldServer;
    bool m_hadServer = false;
    QList<std::shared_ptr<Raw>> m_raw;
};

} // namespace parlowen::test
