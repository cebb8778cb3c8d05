#pragma once

#include "core/clock.h"
#include "core/database.h"
#include "core/prompt.h"
#include "core/station.h"

#include <QQueue>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace parlowen::test {

// The engine the test run is for: PARLOWEN_TEST_BACKEND=sqlite (default) or postgres.
Backend backendUnderTest();
// False when the run is for PostgreSQL but no server is named in PARLOWEN_TEST_PG.
bool backendAvailable();

// A prompt that records every text and answers from a script (Yes when the script is empty unless told).
class RecordingPrompt final : public Prompt {
public:
    struct Shown {
        QString text;
        QString title;
        Icon icon;
        QString detail; // the reason shown below the text, where the message has one
    };

    void message(const QString& text, const QString& title, Icon icon) override;
    void detailedMessage(const QString& text, const QString& detail, const QString& title, Icon icon) override;
    bool ask(const QString& text, const QString& title) override;
    std::optional<QString> input(const QString& text, const QString& title, const QString& defaultText) override;

    QList<Shown> shown;   // messages, questions and input requests in order
    QQueue<bool> answers; // answers to ask(); empty → defaultAnswer
    bool defaultAnswer = true;
    QQueue<std::optional<QString>> inputs; // answers to input(); empty → cancelled

    QStringList texts() const;
    QString last() const { return shown.isEmpty() ? QString() : shown.constLast().text; }
    void clear() { shown.clear(); }
};

// A fresh program folder with path.txt naming a new, empty database of the engine under test (with the
// schema created), an empty settings store, a recording prompt and a fixed clock at 2026-03-02 09:00.
class TestStation final {
    Q_DISABLE_COPY_MOVE(TestStation)

public:
    explicit TestStation(bool createSchema = true);
    ~TestStation();

    Station& station() { return *m_station; }
    Database& db() { return *m_station->db(); }
    RecordingPrompt& prompt() { return *m_prompt; }
    FixedClock& clock() { return *m_clock; }
    QString home() const { return m_home.path(); }
    QString settingsDir() const { return m_settings.path(); }

    // Another station on the same database with a settings store of its own.
    std::unique_ptr<Station> otherStation();
    // Writes path.txt with the given content.
    void writePathFile(const QString& content);
    // The path.txt line of the database under test.
    QString pathLine() const { return m_pathLine; }

private:
    QTemporaryDir m_home;
    QTemporaryDir m_settings;
    QList<std::shared_ptr<QTemporaryDir>> m_extraSettings;
    QString m_pathLine;
    std::unique_ptr<Station> m_station;
    RecordingPrompt* m_prompt = nullptr;
    FixedClock* m_clock = nullptr;
};

// One run of the command-line tool (the binary the build made), with its exit code and output.
struct CtlRun {
    int exitCode = -1;
    QString out;
    QString err;
};
CtlRun runCtl(const QStringList& arguments, int timeoutMs = 120000);
QString ctlPath();

// The PostgreSQL test server's folder (PARLOWEN_TEST_PGDIR, as scripts/test exports it); empty when the run
// may not stop and start its server.
QString testServerDir();
// Stops the test server (pg_ctl stop with the mode "fast" or "immediate") or starts it again with the options
// it last ran with. True when pg_ctl succeeded.
bool stopTestServer(const QString& mode = QStringLiteral("fast"));
bool startTestServer();
// Starts the test server again when a test ends while it is stopped (a failed check in between).
class ServerBack final {
public:
    ServerBack() = default;
    Q_DISABLE_COPY_MOVE(ServerBack)
    ~ServerBack() {
        if (stopped)
            (void)startTestServer();
    }
    bool stop(const QString& mode) {
        stopped = stopTestServer(mode);
        return stopped;
    }
    bool start() {
        stopped = !startTestServer();
        return !stopped;
    }
    bool stopped = false;
};

// Shortcuts for test data.
qint64 addDept(Database& db, const QString& name, const QString& type = QStringLiteral("Walk-In"), int active = 1);
qint64 addService(Database& db, qint64 dept, const QString& name, const QString& prefix = QString(), int start = 1,
                  int end = 999, int active = 1, const QString& description = QString());
qint64 addCounter(Database& db, qint64 service, const QString& name, const QString& displayName = QString(),
                  const QString& user = QString(), const QString& pass = QString(), int active = 1);

} // namespace parlowen::test

// main() of a test executable: skipped (exit 77) when the engine under test is not available.
#define PARLOWEN_TEST_MAIN_IMPL(AppClass, TestObject)                                                                  \
    int main(int argc, char* argv[]) {                                                                                 \
        if (!parlowen::test::backendAvailable())                                                                       \
            return 77;                                                                                                 \
        AppClass app(argc, argv);                                                                                      \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                                       \
        TestObject tc;                                                                                                 \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&tc, argc, argv);                                                                          \
    }

#define PARLOWEN_TEST_MAIN(TestObject) PARLOWEN_TEST_MAIN_IMPL(QGuiApplication, TestObject)
#define PARLOWEN_GUI_TEST_MAIN(TestObject) PARLOWEN_TEST_MAIN_IMPL(QApplication, TestObject)
