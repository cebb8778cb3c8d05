#pragma once

#include "common/testsupport.h"
#include "core/database.h"

#include <QString>

namespace parlowen::test {

// A call row as a counter writes it.
qint64 addCall(const Database& db, qint64 counter, const QString& token, const QString& counterText,
               const QString& day = QStringLiteral("2026-03-02"), const QString& drName = {},
               const QString& countNameA = {}, const QString& displayNameA = {}, const QString& status1 = "0");
QString status1Of(const Database& db, qint64 call);

// A theme with its zone row; values at full scale are given at half scale as the designer stores them.
struct ThemeValues {
    int columns = 2;
    int rows = 12;
    QString colwidth = "3000;4000;3000";
    int rowheight = 400;
    int enableH = 1;
    QString column1 = "Token";
    QString column2 = "Counter";
    int displaytime = 1;
    QString clockfile;
    QString ttlname = "Welcome";
    int scroll = 0;
    int enablemovie = 0;
    QString logo;
};
qint64 addTheme(const Database& db, const ThemeValues& v = {});
void addCaptions(const Database& db, qint64 theme, const QStringList& captions);

// Stops (SIGSTOP) or continues (SIGCONT) the test server's postmaster and every backend, as a dead network
// link or a hung machine looks to its clients. False when a process could not be signalled.
bool signalTestServer(int signal);
// Restarts the test server (fast shutdown, then start with its options); false when pg_ctl failed.
bool restartTestServer();

} // namespace parlowen::test
