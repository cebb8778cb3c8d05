/*
 * Fills an empty database with a demonstration clinic. load first counts departments, services and
 * counters and refuses if any exist. Inside one db.transaction it then inserts the departments,
 * their services, counters tied to services by name, an administrator, the company row, a scroll
 * message and two display themes. Each theme goes through addThemeWithZones, which stores the
 * theme row first and then a tblpos row that carries the new theme key. loadMedia adds news rows
 * and one tblVideo row per picture or video in a folder, in a transaction of its own. Every step
 * returns a Status, and the first failure is handed back unchanged.
 */
#include "core/demo.h"

#include "core/database.h"
#include "core/password.h"

#include <QDir>

#include <array>

namespace parlowen {

namespace {

// One service of a department: prefix is stored as abrno, and start and end become startno and
// endno (Pharmacy's range is 100 to 999).
struct DemoService {
    const char* name;
    const char* description;
    const char* prefix;
    int start;
    int end;
};

// One department and its services; type is stored in the deptDesc column.
struct DemoDept {
    const char* name;
    const char* type;
    QList<DemoService> services;
};

// One counter: service is matched against a servName given in the department list, user is the
// operator log-in, and nameA and displayA fill the second-language columns.
struct DemoCounter {
    const char* name;
    const char* display;
    const char* service;
    const char* user;
    const char* nameA;
    const char* displayA;
};

// 0x00BBGGRR
constexpr int rgb(int r, int g, int b) {
    // Example: rgb(255, 191, 0) is 255 + 191 x 256 = 49151; the blue byte is zero.
    return r | (g << 8) | (b << 16);
}

// The places of a theme's seven zones (logo, time, token table, video, designer window, heading, news
// strip) at half the display scale: left, top, width, height.
using Zones = std::array<std::array<int, 4>, 7>;

// Stores a theme and its one zone row.
Status addThemeWithZones(const Database& db, const Fields& theme, const Zones& zones) {
    // The insert yields the new themeauto key; if it fails, no tblpos row is written at all.
    auto themeKey = db.insert(QStringLiteral("tbltheme"), QStringLiteral("themeauto"), theme);
    if (!themeKey)
        return Status::failure(themeKey.error());
    // names follows the row order of Zones and sides the order of each row's four numbers, so a
    // column name is zone plus side: zones[2][1] = 1350 is stored as "tbltop".
    const char* names[7] = {"logo", "time", "tbl", "video", "me", "ttl", "news"};
    const char* sides[4] = {"left", "top", "width", "height"};
    // The position row starts with the new theme's key, which ties it to that theme; with 7 x 4
    // sides it holds 29 fields.
    Fields pos = {{QStringLiteral("themeauto"), *themeKey}};
    for (int z = 0; z < 7; ++z) {
        for (int s = 0; s < 4; ++s)
            pos.append({QString::fromLatin1(names[z]) + QString::fromLatin1(sides[s]), zones[z][s]});
    }
    // Status::of turns the insert's result into a success or into its error.
    return Status::of(db.insert(QStringLiteral("tblpos"), QStringLiteral("posauto"), pos));
}

Status addTheme(const Database& db) {
    const int black = rgb(0, 0, 0);
    const int white = rgb(255, 255, 255);
    const int amber = rgb(255, 191, 0);
    const int grey = rgb(64, 64, 64);
    const int dark = rgb(24, 24, 24);
    // colwidth holds both column widths as one semicolon-separated text: 2700 and 2780, together
    // 5480. Colours are the packed integers of rgb.
    const Fields theme = {
        {QStringLiteral("themename"), QStringLiteral("Black H")},
        {QStringLiteral("colums"), 2},
        {QStringLiteral("rows"), 8},
        {QStringLiteral("colwidth"), QStringLiteral("2700;2780")},
        {QStringLiteral("rowheight"), 700},
        {QStringLiteral("logo"), QStringLiteral("display-logo.png")},
        {QStringLiteral("displaytime"), 1},
        {QStringLiteral("clockfile"), QString()},
        {QStringLiteral("fonttime"), QStringLiteral("Arial")},
        {QStringLiteral("sizetime"), 22},
        {QStringLiteral("clrtime"), white},
        {QStringLiteral("backgroundclr"), black},
        {QStringLiteral("linecolor"), grey},
        {QStringLiteral("altcolr"), dark},
        {QStringLiteral("bgimage"), QString()},
        {QStringLiteral("hdfont"), QStringLiteral("Arial")},
        {QStringLiteral("hdclrbg"), grey},
        {QStringLiteral("hdfntclr"), white},
        {QStringLiteral("hdfntsize"), 20},
        {QStringLiteral("fntcrr"), QStringLiteral("Arial Black")},
        {QStringLiteral("sizecrr"), 28},
        {QStringLiteral("clrcrr"), amber},
        {QStringLiteral("bgcrr"), black},
        {QStringLiteral("fntval"), QStringLiteral("Arial")},
        {QStringLiteral("sizeval"), 24},
        {QStringLiteral("clrval"), white},
        {QStringLiteral("bgval"), black},
        {QStringLiteral("type"), QStringLiteral("Horrizontal")},
        {QStringLiteral("screenclr"), black},
        {QStringLiteral("linewidth"), 1},
        {QStringLiteral("videofile"), QString()},
        {QStringLiteral("onlinevideo"), QString()},
        {QStringLiteral("volume"), 5},
        {QStringLiteral("enablemovie"), 1},
        {QStringLiteral("ttlname"), QStringLiteral("Welcome to Riverside Clinic")},
        {QStringLiteral("ttlfont"), QStringLiteral("Century Gothic")},
        {QStringLiteral("ttlcolor"), white},
        {QStringLiteral("ttlsize"), 26},
        {QStringLiteral("scroll"), 0},
        {QStringLiteral("tformat"), QStringLiteral("dd-MMM-yyyy HH:mm")},
        {QStringLiteral("enableH"), 1},
        {QStringLiteral("Column1"), QStringLiteral("Token")},
        {QStringLiteral("Column2"), QStringLiteral("Counter")},
        {QStringLiteral("img1"), QString()},
        {QStringLiteral("img2"), QString()},
        {QStringLiteral("newsBG"), rgb(0, 51, 102)},
    };
    // Zones at half the display scale (a 1920 x 1080 screen is 14400 x 8100 here). The logo zone has the
    // display logo's shape (11 by 3); the two columns fill the board's 5500 less its frame (2 x 10 + 13
    // twips at full scale).
    const Zones zones = {{
        {150, 280, 2750, 750},    // logo
        {10800, 100, 3450, 1100}, // time
        {150, 1350, 5500, 6000},  // token table
        {5850, 1350, 8400, 6000}, // video
        {0, 0, 14400, 8100},      // designer window
        {3000, 100, 7650, 1100},  // heading
        {0, 7450, 14400, 650},    // news strip
    }};
    // The theme row is stored before its zone row, because the zone row needs its key.
    return addThemeWithZones(db, theme, zones);
}

// The hall theme: made for a 1920 x 1080 screen, with the analogue clock of files/clock, the logo, a heading,
// header captions and twelve lines in light colours on dark blue, readable from across a waiting hall.
Status addHallTheme(const Database& db) {
    // The board is darker than the navy screen around it, and alternate is a lighter shade for
    // every other line.
    const int navy = rgb(16, 36, 63);
    const int board = rgb(12, 28, 50);
    const int alternate = rgb(22, 46, 80);
    const int lines = rgb(70, 100, 140);
    const int header = rgb(30, 70, 120);
    const int white = rgb(255, 255, 255);
    const int amber = rgb(255, 200, 40);
    // Set against "Black H": 12 rows of 450 instead of 8 of 700, widths 3000 and 3285 (6285 in
    // all), and the clock drawn from hall.svg.
    const Fields theme = {
        {QStringLiteral("themename"), QStringLiteral("Riverside Hall")},
        {QStringLiteral("colums"), 2},
        {QStringLiteral("rows"), 12},
        {QStringLiteral("colwidth"), QStringLiteral("3000;3285")},
        {QStringLiteral("rowheight"), 450},
        {QStringLiteral("logo"), QStringLiteral("display-logo.png")},
        {QStringLiteral("displaytime"), 1},
        {QStringLiteral("clockfile"), QStringLiteral("hall.svg")},
        {QStringLiteral("fonttime"), QStringLiteral("Arial")},
        {QStringLiteral("sizetime"), 24},
        {QStringLiteral("clrtime"), white},
        {QStringLiteral("backgroundclr"), board},
        {QStringLiteral("linecolor"), lines},
        {QStringLiteral("altcolr"), alternate},
        {QStringLiteral("bgimage"), QString()},
        {QStringLiteral("hdfont"), QStringLiteral("Arial")},
        {QStringLiteral("hdclrbg"), header},
        {QStringLiteral("hdfntclr"), white},
        {QStringLiteral("hdfntsize"), 22},
        {QStringLiteral("fntcrr"), QStringLiteral("Arial")},
        {QStringLiteral("sizecrr"), 30},
        {QStringLiteral("clrcrr"), amber},
        {QStringLiteral("bgcrr"), board},
        {QStringLiteral("fntval"), QStringLiteral("Arial")},
        {QStringLiteral("sizeval"), 26},
        {QStringLiteral("clrval"), white},
        {QStringLiteral("bgval"), board},
        {QStringLiteral("type"), QStringLiteral("Horrizontal")},
        {QStringLiteral("screenclr"), navy},
        {QStringLiteral("linewidth"), 1},
        {QStringLiteral("videofile"), QString()},
        {QStringLiteral("onlinevideo"), QString()},
        {QStringLiteral("volume"), 5},
        {QStringLiteral("enablemovie"), 1},
        {QStringLiteral("ttlname"), QStringLiteral("Welcome to Riverside Clinic")},
        {QStringLiteral("ttlfont"), QStringLiteral("Century Gothic")},
        {QStringLiteral("ttlcolor"), white},
        {QStringLiteral("ttlsize"), 30},
        {QStringLiteral("scroll"), 0},
        {QStringLiteral("tformat"), QStringLiteral("dd-MMM-yyyy HH:mm")},
        {QStringLiteral("enableH"), 1},
        {QStringLiteral("Column1"), QStringLiteral("Token")},
        {QStringLiteral("Column2"), QStringLiteral("Counter")},
        {QStringLiteral("img1"), QString()},
        {QStringLiteral("img2"), QString()},
        {QStringLiteral("newsBG"), rgb(0, 70, 140)},
    };
    // Half the display scale: the 1920 x 1080 screen is 14400 x 8100 here. Thirteen board lines of
    // 2 x 450 twips fit the board's 2 x 5900; the two columns fill its 6300 less the frame.
    const Zones zones = {{
        {150, 150, 3300, 900},    // logo (display-logo.png is 11 by 3, as this zone)
        {11550, 100, 2700, 1000}, // clock
        {150, 1400, 6300, 5900},  // token table
        {6650, 1400, 7600, 5900}, // video
        {0, 0, 14400, 8100},      // designer window
        {3600, 250, 7800, 800},   // heading
        {0, 7450, 14400, 650},    // news strip
    }};
    // Unlike addTheme, this theme sets a clockfile, so the time zone shows that clock.
    return addThemeWithZones(db, theme, zones);
}

} // namespace

// load returns this text as its failure when the count below is above zero.
QString DemoData::catalogueExists() {
    return QStringLiteral("The database already holds a catalogue; demo data is only loaded into an empty one");
}

// Refuses a database that already holds any department, service or counter, then writes the whole
// demo catalogue in one transaction.
Status DemoData::load(const Database& db) {
    // One select adds the three counts, so a single round trip decides; a row in any of the three
    // tables is enough to refuse.
    auto existing = db.first(QStringLiteral("select (select count(*) from tblDept) + (select count(*) from tblService) "
                                            "+ (select count(*) from tblCounter)"));
    if (!existing)
        return Status::failure(existing.error());
    // The query result holds an optional row; when no row comes back the database counts as empty,
    // and number(0) is the summed count.
    if (existing->has_value() && (*existing)->number(0) > 0)
        return Status::failure(catalogueExists());

    // Five departments covering the types Walk-In, Report, Appointment and Emergency, with seven
    // services whose prefixes are all different.
    const QList<DemoDept> depts = {
        {"General Medicine",
         "Walk-In",
         {{"Consultation", "General physician", "A", 1, 500},
          {"Vaccination", "Adult and child vaccines", "V", 1, 300},
          {"Pharmacy", "Prescriptions and refills", "P", 100, 999}}},
        {"Laboratory", "Walk-In", {{"Blood Test", "Samples and results", "B", 1, 400}}},
        {"Lab Reports", "Report", {{"Report Collection", "Collect your lab report", "R", 1, 300}}},
        {"Specialists", "Appointment", {{"Cardiology", "Heart clinic by appointment", "C", 1, 200}}},
        {"Emergency", "Emergency", {{"Casualty", "Urgent care", "E", 1, 999}}},
    };
    // Every service named here appears in the department list above; Consultation serves two
    // counters.
    const QList<DemoCounter> counters = {
        {"Counter 1", "Room 1", "Consultation", "room1", "Kaunter 1", "Bilik 1"},
        {"Counter 2", "Room 2", "Consultation", "room2", "Kaunter 2", "Bilik 2"},
        {"Counter 3", "Room 3", "Vaccination", "room3", "Kaunter 3", "Bilik 3"},
        {"Pharmacy Desk", "Desk 4", "Pharmacy", "pharmacy", "Kaunter Farmasi", "Meja 4"},
        {"Lab Desk", "Desk 5", "Blood Test", "lab", "Kaunter Makmal", "Meja 5"},
        {"Cardiology Room", "Room 6", "Cardiology", "cardio", "Bilik Jantung", "Bilik 6"},
        {"Casualty Bay", "Bay 7", "Casualty", "casualty", "Kecemasan", "Petak 7"},
    };

    // The first failing statement ends the lambda with its error, and db.transaction receives that
    // Status.
    return db.transaction([&]() -> Status {
        // Maps each service name to its new key; it is filled completely before any counter is
        // inserted, and the seven names differ, so no entry is overwritten.
        QHash<QString, qint64> serviceKeys;
        for (const DemoDept& d : depts) {
            // The department's new key becomes the deptAuto of each of its services.
            auto dept = db.insert(QStringLiteral("tblDept"), QStringLiteral("deptAuto"),
                                  {{QStringLiteral("deptName"), QString::fromUtf8(d.name)},
                                   {QStringLiteral("deptDesc"), QString::fromUtf8(d.type)},
                                   {QStringLiteral("active"), 1}});
            if (!dept)
                return Status::failure(dept.error());
            for (const DemoService& s : d.services) {
                auto service = db.insert(QStringLiteral("tblService"), QStringLiteral("servAuto"),
                                         {{QStringLiteral("deptAuto"), *dept},
                                          {QStringLiteral("servName"), QString::fromUtf8(s.name)},
                                          {QStringLiteral("servDesc"), QString::fromUtf8(s.description)},
                                          {QStringLiteral("active"), 1},
                                          {QStringLiteral("startno"), s.start},
                                          {QStringLiteral("endno"), s.end},
                                          {QStringLiteral("abrno"), QString::fromUtf8(s.prefix)}});
                if (!service)
                    return Status::failure(service.error());
                // The counters below look services up by this name.
                serviceKeys.insert(QString::fromUtf8(s.name), *service);
            }
        }
        for (const DemoCounter& c : counters) {
            // Each counter takes its service's key from serviceKeys by name, and every counter
            // gets password::hash of the same "1234".
            auto counter = db.insert(QStringLiteral("tblCounter"), QStringLiteral("cntAuto"),
                                     {{QStringLiteral("servAuto"), serviceKeys.value(QString::fromUtf8(c.service))},
                                      {QStringLiteral("contName"), QString::fromUtf8(c.name)},
                                      {QStringLiteral("displayName"), QString::fromUtf8(c.display)},
                                      {QStringLiteral("username"), QString::fromUtf8(c.user)},
                                      {QStringLiteral("pass"), password::hash(QStringLiteral("1234"))},
                                      {QStringLiteral("active"), 1},
                                      {QStringLiteral("countNameA"), QString::fromUtf8(c.nameA)},
                                      {QStringLiteral("displayNameA"), QString::fromUtf8(c.displayA)}});
            if (!counter)
                return Status::failure(counter.error());
        }
        // The administrator log-in is ADMIN, with password::hash of "admin".
        auto admin = db.insert(QStringLiteral("tbluser"), QStringLiteral("userAuto"),
                               {{QStringLiteral("username"), QStringLiteral("ADMIN")},
                                {QStringLiteral("password"), password::hash(QStringLiteral("admin"))},
                                {QStringLiteral("usertype"), QStringLiteral("Admin")}});
        if (!admin)
            return Status::failure(admin.error());
        // Updates company row 1; the result is the number of rows changed.
        auto company = db.update(QStringLiteral("tblcomp"), QStringLiteral("compAuto"), 1,
                                 {{QStringLiteral("compName"), QStringLiteral("Riverside Clinic")},
                                  {QStringLiteral("compAddress"), QStringLiteral("12 Harbour Road, Riverside")}});
        if (!company)
            return Status::failure(company.error());
        // Zero rows changed means there is no row 1 yet, so it is inserted with the key given
        // explicitly as 1.
        if (*company == 0) {
            auto made =
                db.exec(QStringLiteral("insert into tblcomp (compAuto, compName, compAddress) values (1, ?, ?)"),
                        {QStringLiteral("Riverside Clinic"), QStringLiteral("12 Harbour Road, Riverside")});
            if (!made)
                return Status::failure(made.error());
        }
        // The scroll message has plain text only; both rich-text columns are left empty, unlike
        // the news of loadMedia.
        auto scroll = db.insert(
            QStringLiteral("tblScroll"), QStringLiteral("scrollAuto"),
            {{QStringLiteral("message"), QStringLiteral("Please keep your token ready when your number is called.")},
             {QStringLiteral("msgrtf"), QString()},
             {QStringLiteral("msgrtf2"), QString()},
             {QStringLiteral("active"), 1},
             {QStringLiteral("font"), QStringLiteral("Arial")},
             {QStringLiteral("size"), 20},
             {QStringLiteral("color"), rgb(255, 255, 255)},
             {QStringLiteral("bold"), 1},
             {QStringLiteral("italic"), 0},
             {QStringLiteral("direction"), QStringLiteral("Left")}});
        if (!scroll)
            return Status::failure(scroll.error());
        // "Black H" is stored first; if it fails, the hall theme is not attempted.
        if (Status theme = addTheme(db); !theme)
            return theme;
        return addHallTheme(db);
    });
}

// The demo's news, one message each way, and a play list of the media found in the media folder.
Status DemoData::loadMedia(const Database& db, const QString& mediaFolder) {
    // One news message: its text, its scroll direction as stored, and its colour from rgb.
    struct News {
        const char* text;
        const char* direction;
        int color;
    };
    const QList<News> news = {
        {"Welcome to Riverside Clinic. Please take a token and wait for your number to be called.", "Left",
         rgb(255, 255, 255)},
        {"Free blood pressure checks every Monday at the Laboratory desk.", "Right", rgb(255, 191, 0)},
    };
    // The folder is listed before the transaction begins; a folder that is missing or holds no
    // matching files gives an empty list, and only the news is written.
    const QDir folder(mediaFolder);
    // QDir::Name sorts the files by name, so that order sets both the play list order and the
    // slide numbers.
    const QStringList files =
        folder.entryList({QStringLiteral("*.png"), QStringLiteral("*.jpg"), QStringLiteral("*.webm"),
                          QStringLiteral("*.mp4"), QStringLiteral("*.ogv"), QStringLiteral("*.mkv")},
                         QDir::Files, QDir::Name);
    return db.transaction([&]() -> Status {
        for (const News& n : news) {
            const QString text = QString::fromUtf8(n.text);
            // The same HTML paragraph, with the Arial 20 pt of the row's font and size fields,
            // goes into both rich-text columns.
            const QString rich = QStringLiteral("<p style=\"font-family:Arial; font-size:20pt\">%1</p>").arg(text);
            auto row = db.insert(QStringLiteral("tblScroll"), QStringLiteral("scrollAuto"),
                                 {{QStringLiteral("message"), text},
                                  {QStringLiteral("msgrtf"), rich},
                                  {QStringLiteral("msgrtf2"), rich},
                                  {QStringLiteral("active"), 1},
                                  {QStringLiteral("font"), QStringLiteral("Arial")},
                                  {QStringLiteral("size"), 20},
                                  {QStringLiteral("color"), n.color},
                                  {QStringLiteral("bold"), 0},
                                  {QStringLiteral("italic"), 0},
                                  {QStringLiteral("direction"), QString::fromUtf8(n.direction)}});
            if (!row)
                return Status::failure(row.error());
        }
        // Counts pictures only: sorted as clip.webm, slide-1.png, slide-2.png, the clip becomes
        // "Waiting room clip" and the two pictures become slides 1 and 2.
        int slide = 0;
        for (const QString& file : files) {
            const bool picture = file.endsWith(QLatin1String(".png")) || file.endsWith(QLatin1String(".jpg"));
            const QString description =
                picture ? QStringLiteral("Welcome slide %1").arg(++slide) : QStringLiteral("Waiting room clip");
            // The full path is stored, so the row does not depend on the working folder.
            auto row = db.insert(QStringLiteral("tblVideo"), QStringLiteral("vidAuto"),
                                 {{QStringLiteral("videoPath"), folder.absoluteFilePath(file)},
                                  {QStringLiteral("videoDesc"), description},
                                  {QStringLiteral("active"), 1}});
            if (!row)
                return Status::failure(row.error());
        }
        // A default Status is success.
        return Status();
    });
}

} // namespace parlowen
