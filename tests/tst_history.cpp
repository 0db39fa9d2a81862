// The record of every day: a real SQLite file in a scratch folder, written from the real files.
#include "core/Areas.h"
#include "core/OwnSettings.h"
#include "core/PlatformSeams.h"
#include "demand/DemandReading.h"
#include "history/HistoryDay.h"
#include "history/HistoryStore.h"
#include "history/HistoryViews.h"
#include "history/PastFiles.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Fixtures.h"
#include "tests/support/LocalServer.h"
#include "tests/support/SampleDemand.h"
#include "tests/support/TestSeams.h"
#include "tests/support/ZipArchive.h"
#include "ui/Widgets.h"
#include "ui/Window1.h"
#include "ui/WindowChart.h"

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimeZone>

#include <csignal>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace kapparo;
using kapparo::test::dropPermissionOverride;
using kapparo::test::inChild;

namespace {

const QDateTime kReadAt(QDate(2023, 10, 7), QTime(0, 2, 5), QTimeZone("Asia/Tokyo"));

// Reads a real fixture file through the same reader the window uses, passing true as the third
// argument only for the area "tokyo2011". A fixture that does not read stops the whole run with
// qFatal instead of letting later checks run on an empty day. The value() call assumes
// historyDayOf accepts the file as one whole day; a day it refuses ends in
// std::bad_optional_access.
HistoryDay dayFromFixture(const QString &area, const QString &name, const QString &mode) {
    const DemandReading reading = readDemandText(test::realFile(name), mode, area == u"tokyo2011");
    if (reading.kind != DemandReading::Kind::Read)
        qFatal("fixture %s not read", qPrintable(name));
    return historyDayOf(area, reading.parse, reading.outlook, kReadAt).value();
}

// A day whose every hour holds value (actual, forecast and supply apart by 100).
HistoryDay evenDay(const QString &area, QDate date, double value) {
    // Only the demand part is filled; reserve and price start empty, so tests that need margins
    // set them after the call.
    HistoryDay day{area, date, DayDemand{}, std::nullopt, std::nullopt};
    // Every hour gets actual value, forecast value+100 and supply value+200, e.g. 3000 gives
    // {3000, 3100, 3200}; the chart and CSV tests below expect these three numbers.
    for (HourRecord &hour : day.demand->hours)
        hour = {value, value + 100, value + 200};
    // Only the five-minute actual is set; solar and wind stay empty, which is why the CSV lines
    // built from these days end in empty columns.
    for (FiveMinuteRecord &row : day.demand->fiveMinutes)
        row.actual = value;
    // The stamp keeps month and day without leading zeros, so 2026-02-05 gives "2026/2/5 23:55".
    day.demand->stamp = date.toString(QStringLiteral("yyyy/M/d 23:55"));
    return day;
}

// Lists plain and hidden files sorted by name, so a leftover journal or a moved-aside file would
// show up in the comparisons that use it.
QStringList folderEntries(const QString &folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

QString integrity(const QString &path) {
    QString result;
    {
        // The database and query live in this inner scope so both are gone before removeDatabase
        // runs; Qt warns about a connection still in use otherwise.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "integrity");
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec(QStringLiteral("PRAGMA integrity_check")) && query.next())
                result = query.value(0).toString();
        }
    }
    QSqlDatabase::removeDatabase("integrity");
    return result;
}

// What the record said, among the start-up's other messages (no tray, say).
QStringList historyMessages(const QStringList &shown) {
    // Keeps only the messages that contain "履歴", so messages from other parts of start-up do not
    // disturb the comparisons.
    return shown.filter(QStringLiteral("履歴"));
}

// The text the tests expect whenever the record cannot be written, both for a read-only data
// folder and for a disk that fills during the run.
const QString kUnavailable =
    QStringLiteral("履歴を保存できません。データのフォルダーに書き込めるか、ディスクに空きがあるか"
                   "を確かめてください。表示はこれまでどおり続きます。");

// The real boxes for messages that wait for nobody, with what the window showed when each came;
// a box that would wait for the user is only recorded, as nobody is there to answer it.
class ScreenMessages : public WidgetMessageBoxes {
public:
    // Messages that would wait for a user are only collected in waited; the base class is not
    // called, so no blocking box is opened.
    void showMessage(const QString &text) override { waited << text; }
    void postMessage(const QString &text) override { waited << text; }
    // Notes the text and what the check-time label read at that moment, then lets the base class
    // show its real box, which openBoxes finds later.
    void noteMessage(const QString &text) override {
        noted << text;
        // With no window set yet, an empty string is stored so checkTimeThen stays one entry per
        // noted message.
        checkTimeThen << (window ? window->StaticTextPush->text() : QString());
        WidgetMessageBoxes::noteMessage(text);
    }
    // Set by the test right after the window is built; until then noteMessage records no check
    // time.
    Window1 *window = nullptr;
    QStringList waited, noted, checkTimeThen;
};

// Collects the visible top-level message boxes; hidden or already closed boxes are left out, so
// the count reflects what a user would see.
QList<QMessageBox *> openBoxes() {
    QList<QMessageBox *> boxes;
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible())
            boxes << box;
    return boxes;
}

// The power of root to pass over file permissions, taken for a scope and given back.
class WithoutPermissionOverride {
public:
    // Capabilities are dropped only when running as root, the one case where file permissions
    // would otherwise be passed over; m_dropped tells the destructor whether to put anything back.
    WithoutPermissionOverride() { m_dropped = geteuid() == 0 && test::dropPermissionOverride(); }
    ~WithoutPermissionOverride() {
        if (!m_dropped)
            return;
        // Reads the current capability sets with the raw capget call, pid 0 meaning the calling
        // process, in the version 3 layout of two 32-bit words.
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
        if (syscall(SYS_capget, &header, data) == 0) {
            // Copies permitted into effective for the first word only, which restores any
            // capability in capabilities 0 to 31 that was dropped from effective but kept in
            // permitted.
            data[0].effective = data[0].permitted;
            syscall(SYS_capset, &header, data);
        }
    }

private:
    // True only when the constructor actually dropped something, so a non-root run restores
    // nothing.
    bool m_dropped = false;
};

// The record's connection of the running window, found by the name HistoryStore gives it.
QSqlDatabase historyConnection() {
    // Returns the first connection whose name starts with "history-"; the false argument fetches
    // it without opening it again. With no such connection an invalid QSqlDatabase comes back.
    for (const QString &name : QSqlDatabase::connectionNames())
        if (name.startsWith(u"history-"))
            return QSqlDatabase::database(name, false);
    return {};
}

// Finds the chart window among top-level widgets by object name; a widget with that name but
// another type gives nullptr from qobject_cast.
WindowChart *openChart() {
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (widget->objectName() == u"WindowChart")
            return qobject_cast<WindowChart *>(widget);
    return nullptr;
}

} // namespace

// QTest runs each private slot as a test; a slot ending in _data supplies the rows for the slot of
// the same name, which is run once per row.
class TestHistory : public QObject {
    Q_OBJECT
private slots:
    // Writes one real Tokyo day and checks that every field reads back exactly, down to the sums
    // of all five-minute rows. open() must have returned Ready before record() is called.
    void realFileReadsBackExactly() {
        QTemporaryDir dir;
        HistoryStore store(dir.path());
        QCOMPARE(store.open(), HistoryStore::Opened::Ready);
        const HistoryDay written =
            dayFromFixture("tokyo", "tokyo_power_usage_2023-10-06.csv", "hour");
        QCOMPARE(store.record({written}), HistoryStore::Written::Written);
        // The store creates its file as history.sqlite inside the folder passed to the
        // constructor.
        QCOMPARE(QFileInfo(dir.filePath("history.sqlite")).isFile(), true);

        const std::optional<HistoryDay> read = store.day("tokyo", QDate(2023, 10, 6));
        QVERIFY(read && read->demand);
        const DayDemand &demand = *read->demand;
        QCOMPARE(read->area, QStringLiteral("tokyo"));
        QCOMPARE(demand.stamp, QStringLiteral("2023/10/6 23:55"));
        // The read time must come back as the same instant as kReadAt, so the record keeps the
        // time zone offset along with the time.
        QCOMPARE(demand.readAt, kReadAt);
        QCOMPARE(demand.peakSupply, std::optional<double>(4178));
        QCOMPARE(demand.hours[0], (HourRecord{2347, 2337, 2680}));
        QCOMPARE(demand.hours[13], (HourRecord{3327, 3434, 4178}));
        QCOMPARE(demand.hours[23], (HourRecord{2483, 2482, 3454}));
        QCOMPARE(demand.fiveMinutes[0].actual, std::optional<double>(2432));
        // A five-minute row's index is hour * 12 + minute / 5: 12:00 is 12 * 12 = 144 and 23:55 is
        // 23 * 12 + 11 = 287.
        QCOMPARE(demand.fiveMinutes[144].actual, std::optional<double>(3313)); // 12:00
        QCOMPARE(demand.fiveMinutes[287].actual, std::optional<double>(2406)); // 23:55
        // Solar output is recorded, 0 at night included; Tokyo's file has no wind column.
        QCOMPARE(demand.fiveMinutes[144].solar, std::optional<double>(1407));
        QCOMPARE(demand.fiveMinutes[0].solar, std::optional<double>(0));
        QCOMPARE(demand.fiveMinutes[144].wind, std::optional<double>());
        // The day's peak forecasts are kept as well: today's usage peak and demand peak, and
        // tomorrow's.
        QCOMPARE(demand.todayPeaks.usagePeak.usagePercent, std::optional<int>(87));
        QCOMPARE(demand.todayPeaks.usagePeak.band, QStringLiteral("2:00〜3:00"));
        QCOMPARE(demand.todayPeaks.usagePeak.supply, std::optional<qint32>(2522));
        QCOMPARE(demand.todayPeaks.usagePeak.expected, std::optional<qint32>(2202));
        QCOMPARE(demand.todayPeaks.demandPeak.band, QStringLiteral("13:00〜14:00"));
        QCOMPARE(demand.todayPeaks.demandPeak.reservePercent, std::optional<int>(22));
        QCOMPARE(demand.tomorrowPeaks.demandPeak.supply, std::optional<qint32>(3494));
        // Every hour as the file has it (actual, forecast, supply).
        const std::array<HourRecord, 24> hours = {{
            {2347, 2337, 2680}, {2223, 2218, 2545}, {2196, 2202, 2522}, {2235, 2233, 2572},
            {2282, 2273, 2635}, {2346, 2351, 2738}, {2409, 2460, 2872}, {2559, 2594, 3044},
            {2873, 2854, 3378}, {3161, 3115, 3686}, {3284, 3275, 3878}, {3355, 3362, 4015},
            {3245, 3290, 3959}, {3327, 3434, 4178}, {3324, 3387, 4192}, {3293, 3289, 4126},
            {3282, 3245, 3964}, {3224, 3193, 3884}, {3167, 3148, 3864}, {3031, 3024, 3817},
            {2881, 2895, 3803}, {2724, 2734, 3738}, {2615, 2604, 3578}, {2483, 2482, 3454},
        }};
        // The whole 24-hour array must match in one comparison, so no hour is shifted or dropped.
        QVERIFY(demand.hours == hours);
        // Every five-minute row, by the sums of the file's columns.
        int rows = 0;
        double actual = 0, solar = 0;
        for (const FiveMinuteRecord &row : demand.fiveMinutes) {
            // Counts rows that hold an actual value; 288 = 24 * 12 means every five minutes of the
            // day was present and kept.
            rows += row.actual.has_value();
            actual += row.actual.value_or(0);
            solar += row.solar.value_or(0);
        }
        QCOMPARE(rows, 288);
        // Sums taken over the file's own columns; a missing row, or a zero stored where a value
        // was, changes them.
        QCOMPARE(actual, 812777.0);
        QCOMPARE(solar, 115135.0);
        // Written and read five-minute rows must be equal, missing values included.
        QVERIFY(demand.fiveMinutes == written.demand->fiveMinutes);
        // A demand file carries neither margins nor prices, so both parts read back empty.
        QVERIFY(!read->reserve && !read->price);
        QCOMPARE(store.recordedDays("tokyo"), QList<QDate>{QDate(2023, 10, 6)});
        // An area with nothing recorded gives an empty list, not a failure.
        QCOMPARE(store.recordedDays("tohoku"), QList<QDate>());
    }

    // The 2011-format file is recorded under its own area key "tokyo2011", never under "tokyo".
    void legacyFileIsKeptUnderItsOwnArea() {
        QTemporaryDir dir;
        HistoryStore store(dir.path());
        QCOMPARE(store.open(), HistoryStore::Opened::Ready);
        QCOMPARE(
            store.record({dayFromFixture("tokyo2011", "juyo-j_2013-12-12_2320.sjis.csv", "5min")}),
            HistoryStore::Written::Written);
        // This file's last row is 23:20, and its stamp keeps that time.
        const std::optional<HistoryDay> read = store.day("tokyo2011", QDate(2013, 12, 12));
        QVERIFY(read && read->demand);
        QCOMPARE(read->demand->stamp, QStringLiteral("2013/12/12 23:20"));
        QCOMPARE(read->demand->peakSupply, std::optional<double>(4849));
        QCOMPARE(read->demand->hours[10].actual, std::optional<double>(3771));
        // The 2011 file has no hourly supply, and its forecast column is 0 (not published).
        QCOMPARE(read->demand->hours[10], (HourRecord{3771, std::nullopt, std::nullopt}));
        // The same date under "tokyo" is absent, so the two keys never mix.
        QVERIFY(!store.day("tokyo", QDate(2013, 12, 12)));
    }

    // A second write of the same day replaces it as a whole, and the next date starts a separate
    // day.
    void laterFileReplacesTheDayAndMidnightStartsANewOne() {
        QTemporaryDir dir;
        HistoryStore store(dir.path());
        QCOMPARE(store.open(), HistoryStore::Opened::Ready);
        const QDate day(2026, 2, 5);
        HistoryDay early = evenDay("tokyo", day, 3000);
        // Clearing all three fields of 23:00 stands for a file read before that hour had any
        // figures.
        early.demand->hours[23] = {};
        early.demand->hours[22].actual.reset();
        HistoryDay revised = evenDay("tokyo", day, 3000);
        // The revised file changes an hour that was already recorded and adds 22:00, which the
        // early file lacked.
        revised.demand->hours[10].actual = 3050; // the operator revised 10:00
        revised.demand->hours[22].actual = 3100;
        revised.demand->hours[23] = {};
        QCOMPARE(store.record({early}), HistoryStore::Written::Written);
        QCOMPARE(store.record({revised}), HistoryStore::Written::Written);
        std::optional<HistoryDay> read = store.day("tokyo", day);
        QCOMPARE(read->demand->hours[10].actual, std::optional<double>(3050));
        QCOMPARE(read->demand->hours[22].actual, std::optional<double>(3100));
        // The replaced day's 23:00 is still empty, since neither file had it.
        QCOMPARE(read->demand->hours[23], HourRecord{});

        // The next day's first file is a day of its own; the day before stays as it was.
        QCOMPARE(store.record({evenDay("tokyo", day.addDays(1), 2500)}),
                 HistoryStore::Written::Written);
        QCOMPARE(store.recordedDays("tokyo"), (QList<QDate>{day, day.addDays(1)}));
        QCOMPARE(store.day("tokyo", day)->demand->hours[10].actual, std::optional<double>(3050));
        QCOMPARE(store.day("tokyo", day.addDays(1))->demand->hours[10].actual,
                 std::optional<double>(2500));
        // days() takes an inclusive date range: seven days back to the day after, of which exactly
        // two are recorded.
        QCOMPARE(store.days("tokyo", day.addDays(-6), day.addDays(1)).size(), 2);
    }

    // Margins and prices each fill 48 half-hour slots, slot n starting at n * 30 minutes, and each
    // source replaces only its own slots.
    void marginsAndPricesKeepTheirHalfHours() {
        QTemporaryDir dir;
        HistoryStore store(dir.path());
        QCOMPARE(store.open(), HistoryStore::Opened::Ready);
        const QDate day(2026, 4, 19);
        HistoryDay margins{"tokyo", day, std::nullopt, HalfHourValues{}, std::nullopt};
        (*margins.reserve)[0] = 12.5;
        (*margins.reserve)[47] = 8.25;
        HistoryDay prices{"tokyo", day, std::nullopt, std::nullopt, HalfHourValues{}};
        (*prices.price)[19] = 0.01;
        (*prices.price)[40] = 50;
        // Two HistoryDay values for the same area and date in one call end up as one stored day
        // holding both reserve and price.
        QCOMPARE(store.record({margins, prices}), HistoryStore::Written::Written);
        // A later download replaces its own half hours and leaves the other source's.
        (*margins.reserve)[47] = 7.75;
        QCOMPARE(store.record({margins}), HistoryStore::Written::Written);
        const std::optional<HistoryDay> read = store.day("tokyo", day);
        QVERIFY(read && read->reserve && read->price);
        // No demand was ever given, so the day reads back without it.
        QVERIFY(!read->demand);
        QCOMPARE((*read->reserve)[0], std::optional<double>(12.5));
        QCOMPARE((*read->reserve)[47], std::optional<double>(7.75));
        // A slot never written reads back empty rather than zero.
        QCOMPARE((*read->reserve)[1], std::optional<double>());
        QCOMPARE((*read->price)[19], std::optional<double>(0.01));
        QCOMPARE((*read->price)[40], std::optional<double>(50));
        // Only days with demand figures count as recorded days.
        QCOMPARE(store.recordedDays("tokyo"), QList<QDate>());
    }

    // The generation mix has 48 half-hour slots; a slot that a later file leaves unpublished keeps
    // what was recorded before.
    void generationMixKeepsItsHalfHours() {
        QTemporaryDir dir;
        HistoryStore store(dir.path());
        QCOMPARE(store.open(), HistoryStore::Opened::Ready);
        const QDate day(2026, 4, 2);
        // The date passed is the 3rd, and the file gives the whole mix of the 2nd as yesterdayMix
        // and the 3rd's first half hours as todayMix.
        const std::optional<GenerationMix> read = readGenerationMix(
            test::fixtureBytes("kyushu_eria_jukyu_202604_09_first100.csv"), day.addDays(1));
        QVERIFY(read);
        // The 2nd whole, and the 3rd up to 2:00 (its later half hours not yet published).
        QCOMPARE(store.record({HistoryDay{"kyushu", day, {}, {}, {}, read->yesterdayMix},
                               HistoryDay{"kyushu", day.addDays(1), {}, {}, {}, read->todayMix}}),
                 HistoryStore::Written::Written);
        // A later file revises 10:30〜11:00 and has 11:00〜11:30 not published: that one stays.
        DayMix later = read->yesterdayMix;
        // Slot 21 is 10:30〜11:00, slot 22 is 11:00〜11:30; index = hour * 2, plus 1 for the second
        // half hour.
        later[21].solarCurtailedMw = 1500;
        // A default HalfHourMix is unpublished, so slot 22 stays as first recorded, which the
        // read-back shows by its curtailment of 1641.
        later[22] = HalfHourMix{};
        QCOMPARE(store.record({HistoryDay{"kyushu", day, {}, {}, {}, later}}),
                 HistoryStore::Written::Written);

        const std::optional<HistoryDay> back = store.day("kyushu", day);
        QVERIFY(back && back->mix);
        QVERIFY(!back->demand && !back->reserve && !back->price);
        // 10:00〜10:30 as the file has it: nuclear, coal, LNG, oil, other thermal, hydro,
        // geothermal, biomass, solar, wind, other; then the solar and wind thrown away.
        const HalfHourMix &tenOClock = (*back->mix)[20];
        // A slot read from the file is flagged as published.
        QVERIFY(tenOClock.published);
        // The eleven outputs in the order given above, in MW as the file has them.
        QCOMPARE(tenOClock.mw, (std::array<double, kMixSources>{3878, 1446, 364, 70, 200, 282, 166,
                                                                606, 4716, 148, 196}));
        QCOMPARE(tenOClock.solarCurtailedMw, 1142.0);
        QCOMPARE(tenOClock.windCurtailedMw, 0.0);
        // Slot 21 takes the later file's revised curtailment of 1500.
        QCOMPARE((*back->mix)[21].solarCurtailedMw, 1500.0);
        QCOMPARE((*back->mix)[22].solarCurtailedMw, 1641.0);
        // output() for solar gives the stored solar figure of the published slot 22.
        QCOMPARE((*back->mix)[22].output(MixSource::Solar), 5432.0);
        int published = 0;
        for (const HalfHourMix &half : *back->mix)
            published += half.published;
        // All 48 slots of the 2nd are published, slot 22 included, because the earlier write was
        // kept.
        QCOMPARE(published, 48);

        const std::optional<HistoryDay> next = store.day("kyushu", day.addDays(1));
        QVERIFY(next && next->mix);
        QCOMPARE((*next->mix)[0].output(MixSource::Coal), 3060.0);
        QVERIFY((*next->mix)[3].published);
        // Slot 4 (2:00〜2:30) of the 3rd is not yet published, and output() for it reads 0.
        QVERIFY(!(*next->mix)[4].published);
        QCOMPARE((*next->mix)[4].output(MixSource::Coal), 0.0);
        // Only days with demand figures count as recorded days.
        QCOMPARE(store.recordedDays("kyushu"), QList<QDate>());
    }

    // A file of the first schema (demand, margins and prices) gains the mix and keeps its days.
    void firstSchemaFileIsMigratedWithItsData() {
        // Builds a first-schema file by hand: days are stored as yyyymmdd integers (20260401)
        // under an area id, and user_version is 1.
        QTemporaryDir dir;
        const QString path = dir.filePath("history.sqlite");
        {
            // The connection and query sit in this inner scope so they are destroyed before
            // removeDatabase below.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "first");
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QSqlQuery query(db);
            for (const char *statement : {
                     "CREATE TABLE areas(id INTEGER PRIMARY KEY, key TEXT NOT NULL UNIQUE)",
                     "CREATE TABLE days(area INTEGER NOT NULL, day INTEGER NOT NULL, stamp TEXT, "
                     "read_at TEXT, peak_supply REAL, PRIMARY KEY(area, day)) WITHOUT ROWID",
                     "CREATE TABLE hours(area INTEGER NOT NULL, day INTEGER NOT NULL, hour "
                     "INTEGER NOT NULL, actual REAL, forecast REAL, supply REAL, PRIMARY "
                     "KEY(area, day, hour)) WITHOUT ROWID",
                     "CREATE TABLE five_minutes(area INTEGER NOT NULL, day INTEGER NOT NULL, slot "
                     "INTEGER NOT NULL, actual REAL, solar REAL, wind REAL, PRIMARY KEY(area, "
                     "day, slot)) WITHOUT ROWID",
                     "CREATE TABLE half_hours(area INTEGER NOT NULL, day INTEGER NOT NULL, slot "
                     "INTEGER NOT NULL, reserve REAL, price REAL, PRIMARY KEY(area, day, slot)) "
                     "WITHOUT ROWID",
                     "CREATE TABLE peak_forecasts(area INTEGER NOT NULL, day INTEGER NOT NULL, "
                     "target INTEGER NOT NULL, kind INTEGER NOT NULL, usage INTEGER, reserve "
                     "INTEGER, band TEXT, supply INTEGER, expected INTEGER, PRIMARY KEY(area, "
                     "day, target, kind)) WITHOUT ROWID",
                     "INSERT INTO areas(id, key) VALUES(1, 'kyushu')",
                     "INSERT INTO days VALUES(1, 20260401, '2026/4/1 23:55', "
                     "'2026-04-02T00:02:05+09:00', 1650)",
                     "INSERT INTO hours VALUES(1, 20260401, 13, 1234, 1250, 1600)",
                     "INSERT INTO half_hours VALUES(1, 20260401, 27, 11.5, 0.01)",
                     "PRAGMA user_version=1",
                 })
                QVERIFY2(query.exec(QString::fromLatin1(statement)), statement);
        }
        // The hand-made file is closed before HistoryStore opens it, so no second connection holds
        // it.
        QSqlDatabase::removeDatabase("first");

        HistoryStore store(dir.path());
        QCOMPARE(store.open(), HistoryStore::Opened::Ready);
        // An empty brokenPath means the file was migrated in place rather than moved aside.
        QVERIFY(store.brokenPath().isEmpty());
        const std::optional<HistoryDay> kept = store.day("kyushu", QDate(2026, 4, 1));
        QVERIFY(kept && kept->demand && kept->reserve && kept->price);
        QCOMPARE(kept->demand->stamp, QStringLiteral("2026/4/1 23:55"));
        QCOMPARE(kept->demand->peakSupply, std::optional<double>(1650));
        QCOMPARE(kept->demand->hours[13], (HourRecord{1234, 1250, 1600}));
        QCOMPARE((*kept->reserve)[27], std::optional<double>(11.5));
        QCOMPARE((*kept->price)[27], std::optional<double>(0.01));
        // The old schema had no mix, so none comes back after migration.
        QVERIFY(!kept->mix);

        // Only slot 27 (13:30〜14:00) carries a mix; the other 47 stay unpublished.
        DayMix mix{};
        mix[27].published = true;
        mix[27].mw[std::size_t(MixSource::Solar)] = 5706;
        mix[27].solarCurtailedMw = 2039;
        // Writing the mix into the migrated file shows the new tables exist, and the old demand
        // stays beside it.
        QCOMPARE(store.record({HistoryDay{"kyushu", QDate(2026, 4, 1), {}, {}, {}, mix}}),
                 HistoryStore::Written::Written);
        const std::optional<HistoryDay> both = store.day("kyushu", QDate(2026, 4, 1));
        QVERIFY(both && both->mix && both->demand);
        QCOMPARE((*both->mix)[27].output(MixSource::Solar), 5706.0);
        QCOMPARE((*both->mix)[27].solarCurtailedMw, 2039.0);
        QCOMPARE(both->demand->hours[13].actual, std::optional<double>(1234));

        // The migrated file opens as ours next time, at the schema this build writes.
        HistoryStore again(dir.path());
        // Opening again gives Ready with no file moved aside, so the migration left the file at
        // the schema this build opens as its own.
        QCOMPARE(again.open(), HistoryStore::Opened::Ready);
        QVERIFY(again.brokenPath().isEmpty());
        QCOMPARE(again.day("kyushu", QDate(2026, 4, 1))->demand->hours[13].actual,
                 std::optional<double>(1234));
    }

    // Each row is a text that must not become a recorded day; read says whether the reader still
    // accepts it as a demand file.
    void filesNotOfOneWholeDayAreNotRecorded_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("read"); // whether the file reads as a demand file at all
        const QString whole = test::realFile("tokyo_power_usage_2023-10-06.csv");
        QString mixed = whole;
        // Moving only the 23:55 row to the 7th gives a file that still reads but whose rows span
        // two days.
        mixed.replace(QStringLiteral("2023/10/6,23:55,"), QStringLiteral("2023/10/7,23:55,"));
        QTest::newRow("rows of two days") << mixed << true;
        // Half of the file stops somewhere in the middle, and the reader refuses it.
        QTest::newRow("cut") << whole.left(whole.size() / 2) << false;
        QTest::newRow("html") << QStringLiteral("<html><body>404</body></html>") << false;
    }
    void filesNotOfOneWholeDayAreNotRecorded() {
        QFETCH(QString, text);
        QFETCH(bool, read);
        const DemandReading reading = readDemandText(text, "hour", false);
        QCOMPARE(reading.kind == DemandReading::Kind::Read, read);
        // Either the reader refuses the text, or historyDayOf refuses the result and returns an
        // empty optional.
        QVERIFY(reading.kind != DemandReading::Kind::Read ||
                !historyDayOf("tokyo", reading.parse, reading.outlook, kReadAt));
    }

    // The record's own check, whatever the reader lets through: a day lacks none of its hours.
    void dayWithoutItsLastHoursIsNotRecorded() {
        // Starts from a file historyDayOf accepts, then takes one hour away from what the reader
        // gave.
        const DemandReading reading =
            readDemandText(test::realFile("tokyo_power_usage_2023-10-06.csv"), "hour", false);
        QCOMPARE(reading.kind, DemandReading::Kind::Read);
        QVERIFY(historyDayOf("tokyo", reading.parse, reading.outlook, kReadAt));
        DemandParse cut = reading.parse;
        QCOMPARE(cut.hourly.size(), 24);
        // The reader's hourly list runs 0:00 to 23:00, so removing the last entry takes away 23:00
        // and leaves 23 hours.
        cut.hourly.removeLast(); // 23:00
        QVERIFY(!historyDayOf("tokyo", cut, reading.outlook, kReadAt));
    }

    // Five files the store cannot take as its own; an empty sql value writes 4096 'x' bytes
    // instead of making an SQLite file.
    void brokenFileIsMovedAsideAndANewOneStarted_data() {
        QTest::addColumn<QByteArray>("sql"); // "" writes bytes that are no SQLite
        QTest::newRow("not SQLite") << QByteArray();
        QTest::newRow("foreign schema") << QByteArray("CREATE TABLE notes(text TEXT)");
        // The row names take user_version 2 as this build's schema and 3 as newer; 1 is the first
        // schema, here without its tables.
        QTest::newRow("newer version") << QByteArray("PRAGMA user_version=3");
        QTest::newRow("our version without our tables") << QByteArray("PRAGMA user_version=2");
        QTest::newRow("older version without its tables") << QByteArray("PRAGMA user_version=1");
    }
    void brokenFileIsMovedAsideAndANewOneStarted() {
        QFETCH(QByteArray, sql);
        QTemporaryDir dir;
        const QString path = dir.filePath("history.sqlite");
        if (sql.isEmpty()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(4096, 'x'));
        } else {
            {
                // Runs the row's one statement through a separate connection, which is closed
                // before the store opens the file.
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "other");
                db.setDatabaseName(path);
                QVERIFY(db.open());
                QSqlQuery query(db);
                QVERIFY(query.exec(QString::fromUtf8(sql)));
            }
            QSqlDatabase::removeDatabase("other");
        }
        // Kept to check that the file is moved aside unchanged, byte for byte.
        const QByteArray before = test::readFile(path);
        HistoryStore store(dir.path());
        // The moved file's name ends in the open time as yyyyMMdd-HHmmss: 2026-12-13 09:05:07
        // gives ".broken-20261213-090507".
        const QDateTime now(QDate(2026, 12, 13), QTime(9, 5, 7));
        QCOMPARE(store.open(now), HistoryStore::Opened::Replaced);
        QCOMPARE(store.brokenPath(), path + ".broken-20261213-090507");
        QCOMPARE(test::readFile(store.brokenPath()), before);

        // The fresh file accepts a day at once after the replacement.
        QCOMPARE(store.record({evenDay("tokyo", QDate(2026, 12, 12), 3000)}),
                 HistoryStore::Written::Written);
        QCOMPARE(store.recordedDays("tokyo"), QList<QDate>{QDate(2026, 12, 12)});

        // The new file opens as ours next time.
        HistoryStore again(dir.path());
        // The file started after the replacement opens as Ready next time, so it is not moved
        // aside again.
        QCOMPARE(again.open(now), HistoryStore::Opened::Ready);
    }

    // A foreign file in use by its own program keeps its journals: they go aside with it, and
    // the new file starts without them.
    void journalsGoAsideWithTheBrokenFile() {
        // A WAL-mode file of another program still open by it; its -wal and -shm files must go
        // with it under the new name.
        QTemporaryDir dir;
        const QString path = dir.filePath("history.sqlite");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "owner");
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QSqlQuery query(db);
            QVERIFY(query.exec("PRAGMA journal_mode=WAL") && query.next());
            QCOMPARE(query.value(0).toString(), QStringLiteral("wal"));
            query.finish();
            // The inserted row goes into the -wal file, whose non-empty content is checked before
            // the store moves anything.
            QVERIFY(query.exec("CREATE TABLE notes(text TEXT)"));
            QVERIFY(query.exec("INSERT INTO notes VALUES('kept')"));
            const QByteArray wal = test::readFile(path + "-wal");
            QVERIFY(!wal.isEmpty() && QFileInfo::exists(path + "-shm"));

            HistoryStore store(dir.path());
            QCOMPARE(store.open(QDateTime(QDate(2026, 12, 13), QTime(9, 5, 7))),
                     HistoryStore::Opened::Replaced);
            QCOMPARE(store.brokenPath(), path + ".broken-20261213-090507");
            // The journal keeps its suffix after the new name, as "<path>.broken-...-wal", with
            // the same bytes.
            QCOMPARE(test::readFile(store.brokenPath() + "-wal"), wal);
            QVERIFY(QFileInfo::exists(store.brokenPath() + "-shm"));
            QCOMPARE(store.record({evenDay("tokyo", QDate(2026, 12, 12), 3000)}),
                     HistoryStore::Written::Written);
        }
        // The owning connection is only closed here, after the store already moved its files and
        // wrote its own day.
        QSqlDatabase::removeDatabase("owner");
        // The foreign file reads back whole with its journal; ours holds only our day.
        {
            // Opening the moved file with its moved journal must still find the row written in WAL
            // mode.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "aside");
            db.setDatabaseName(path + ".broken-20261213-090507");
            QVERIFY(db.open());
            QSqlQuery query(db);
            QVERIFY(query.exec("SELECT text FROM notes") && query.next());
            QCOMPARE(query.value(0).toString(), QStringLiteral("kept"));
        }
        QSqlDatabase::removeDatabase("aside");
        HistoryStore again(dir.path());
        QCOMPARE(again.open(), HistoryStore::Opened::Ready);
        // The new history.sqlite holds only the store's day, with nothing from the foreign
        // journal.
        QCOMPARE(again.recordedDays("tokyo"), QList<QDate>{QDate(2026, 12, 12)});
    }

    // A child process writes days in a loop and is killed with SIGKILL; every day left must be
    // whole and none may be skipped.
    void writerKilledMidWriteLosesAtMostThatWrite() {
        QTemporaryDir dir;
        {
            // The file is made before the fork, so the writer and the reader both open an existing
            // file.
            HistoryStore created(dir.path());
            QCOMPARE(created.open(), HistoryStore::Opened::Ready);
        }
        const pid_t child = fork();
        // In the child: _exit(1) if open fails, so the child never returns into the test code;
        // otherwise it writes day n with value 1000 + n until killed.
        if (child == 0) {
            // Writes day after day, each whole day holding its own number, until killed.
            HistoryStore store(dir.path());
            if (store.open() != HistoryStore::Opened::Ready)
                _exit(1);
            for (int n = 0;; ++n)
                store.record({evenDay("tokyo", QDate(2020, 1, 1).addDays(n), 1000 + n)});
        }
        QVERIFY(child > 0);
        HistoryStore reader(dir.path());
        QElapsedTimer waited;
        waited.start();
        // Polls every 20 ms for up to 20 s until the reader sees at least 20 days, opening the
        // reader only once open has succeeded.
        while (waited.elapsed() < 20000) {
            QThread::msleep(20);
            if (!reader.isOpen())
                reader.open();
            if (reader.recordedDays("tokyo").size() >= 20)
                break;
        }
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        // WIFSIGNALED confirms the child died from the signal mid-loop rather than exiting on its
        // own.
        QVERIFY2(WIFSIGNALED(status), qPrintable(QString::number(status)));

        HistoryStore store(dir.path());
        QCOMPARE(store.open(), HistoryStore::Opened::Ready);
        // SQLite's own check must answer "ok" after the kill.
        QCOMPARE(integrity(dir.filePath("history.sqlite")), QStringLiteral("ok"));
        const QList<QDate> recorded = store.recordedDays("tokyo");
        QVERIFY2(recorded.size() >= 20, qPrintable(QString::number(recorded.size())));
        // Every day is whole: written in one piece or not at all.
        for (const HistoryDay &day : store.days("tokyo", recorded.first(), recorded.last())) {
            // Each day's expected value comes from its distance to 2020-01-01: 2020-01-05 is 4
            // days on, so 1004.
            const double value = 1000 + QDate(2020, 1, 1).daysTo(day.day);
            QVERIFY(day.demand->hours == evenDay("tokyo", day.day, value).demand->hours);
            QVERIFY(day.demand->fiveMinutes ==
                    evenDay("tokyo", day.day, value).demand->fiveMinutes);
        }
        QCOMPARE(recorded.first(), QDate(2020, 1, 1));
        // No gaps: the days start at 2020-01-01, and the span from it to the last day plus one
        // equals the count, e.g. 25 days from Jan 1 to Jan 25.
        QCOMPARE(QDate(2020, 1, 1).daysTo(recorded.last()) + 1, recorded.size());
        // The file remains writable after the kill.
        QCOMPARE(store.record({evenDay("tokyo", QDate(2026, 1, 1), 5)}),
                 HistoryStore::Written::Written);
    }

    // Without write access the store reports Unavailable and Failed and leaves no file behind;
    // with a full disk the write fails and the earlier day stays.
    void readOnlyFolderOrFullDiskIsReportedNotFatal() {
        QTemporaryDir dir;
        const QString folder = dir.filePath("data");
        QVERIFY(QDir().mkpath(folder));
        // Owner keeps read and execute only, so no file can be created in the folder.
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        const int readOnly = inChild([&] {
            // As root, file permissions would be passed over; without dropping that power the
            // folder would stay writable, so the child gives 2 when it cannot drop it.
            if (!dropPermissionOverride())
                _exit(2);
            HistoryStore store(folder);
            return store.open() == HistoryStore::Opened::Unavailable &&
                   store.record({evenDay("tokyo", QDate(2026, 1, 1), 5)}) ==
                       HistoryStore::Written::Failed;
        });
        // Write access comes back before any check, so the second half can write and the temporary
        // folder can be removed.
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner);
        QCOMPARE(readOnly, 0);
        // Neither the database nor a journal was created by the failed open.
        QCOMPARE(folderEntries(folder), QStringList());

        // A disk that fills up during a write: the write fails, what was written stays.
        {
            // One day is written normally first, so there is something for the full disk to keep.
            HistoryStore store(folder);
            QCOMPARE(store.open(), HistoryStore::Opened::Ready);
            QCOMPARE(store.record({evenDay("tokyo", QDate(2026, 1, 1), 5)}),
                     HistoryStore::Written::Written);
        }
        // Current size of the database and its write-ahead journal together; the limit below lets
        // the files grow only 4096 bytes past it.
        const qint64 size = QFileInfo(folder + "/history.sqlite").size() +
                            QFileInfo(folder + "/history.sqlite-wal").size();
        const int full = inChild([&] {
            // Ignoring SIGXFSZ makes a write over the file size limit fail with an error instead
            // of ending the process.
            std::signal(SIGXFSZ, SIG_IGN);
            HistoryStore store(folder);
            if (store.open() != HistoryStore::Opened::Ready)
                return false;
            // RLIMIT_FSIZE caps the size of any file the child writes, standing for a disk with
            // about 4 KiB left.
            const rlimit limit{rlim_t(size + 4096), rlim_t(size + 4096)};
            setrlimit(RLIMIT_FSIZE, &limit);
            QList<HistoryDay> many;
            // 200 whole days in one record() call are far more than the 4096 bytes left.
            for (int n = 0; n < 200; ++n)
                many << evenDay("tokyo", QDate(2025, 1, 1).addDays(n), 1000 + n);
            return store.record(many) == HistoryStore::Written::Failed;
        });
        QCOMPARE(full, 0);
        HistoryStore store(folder);
        QCOMPARE(store.open(), HistoryStore::Opened::Ready);
        // Only the day written before remains: none of the 200 days of the failed call was kept.
        QCOMPARE(store.recordedDays("tokyo"), QList<QDate>{QDate(2026, 1, 1)});
    }

    // Another connection holds the write lock; with 100 as the store's second constructor
    // argument, the write ends as Busy rather than waiting on.
    void lockedFileMakesTheWriteWaitBriefly() {
        QTemporaryDir dir;
        HistoryStore store(dir.path(), 100);
        QCOMPARE(store.open(), HistoryStore::Opened::Ready);
        {
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "locker");
            other.setDatabaseName(dir.filePath("history.sqlite"));
            QVERIFY(other.open());
            QSqlQuery lock(other);
            // BEGIN IMMEDIATE takes the write lock at once, before any statement runs.
            QVERIFY(lock.exec("BEGIN IMMEDIATE"));
            QCOMPARE(store.record({evenDay("tokyo", QDate(2026, 1, 1), 5)}),
                     HistoryStore::Written::Busy);
            QVERIFY(lock.exec("COMMIT"));
        }
        QSqlDatabase::removeDatabase("locker");
        // Once the other connection has committed and been removed, the same write succeeds.
        QCOMPARE(store.record({evenDay("tokyo", QDate(2026, 1, 1), 5)}),
                 HistoryStore::Written::Written);
        QCOMPARE(store.recordedDays("tokyo"), QList<QDate>{QDate(2026, 1, 1)});
    }

    // pruneBefore deletes every day before the given date, whichever parts it holds, in all areas.
    void pruningDeletesTheDaysBefore() {
        QTemporaryDir dir;
        HistoryStore store(dir.path());
        QCOMPARE(store.open(), HistoryStore::Opened::Ready);
        HistoryDay old = evenDay("tokyo", QDate(2023, 12, 31), 5);
        old.reserve = HalfHourValues{};
        (*old.reserve)[3] = 9;
        // A day with only its generation mix recorded goes too.
        DayMix mix{};
        mix[3].published = true;
        mix[3].mw[std::size_t(MixSource::Coal)] = 100;
        QCOMPARE(store.record({old, evenDay("tohoku", QDate(2023, 6, 1), 5),
                               evenDay("tokyo", QDate(2024, 1, 1), 6),
                               HistoryDay{"tokyo", QDate(2023, 12, 30), {}, {}, {}, mix}}),
                 HistoryStore::Written::Written);
        QVERIFY(store.day("tokyo", QDate(2023, 12, 30)));
        // Three days lie before 2024-01-01, but the count expected is 2, the two with demand
        // figures; the mix-only day of the 30th is deleted as well.
        QCOMPARE(store.pruneBefore(QDate(2024, 1, 1)), 2);
        QVERIFY(!store.day("tokyo", QDate(2023, 12, 30)));
        // The boundary day itself is kept: pruning is strictly before the date.
        QCOMPARE(store.recordedDays("tokyo"), QList<QDate>{QDate(2024, 1, 1)});
        QCOMPARE(store.recordedDays("tohoku"), QList<QDate>());
        QVERIFY(!store.day("tokyo", QDate(2023, 12, 31)));
        // A second prune with the same date finds nothing and returns 0.
        QCOMPARE(store.pruneBefore(QDate(2024, 1, 1)), 0);
    }

    // Yesterday holds 3000 in every hour but 23:00, and only one five-minute actual, 3050 at
    // 13:05.
    void comparisonWithYesterday_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("rowTime");
        QTest::addColumn<double>("shown");
        QTest::addColumn<QString>("expected");
        QTest::newRow("hour, more") << "hour"
                                    << "13:00" << 3120.0 << "昨日の同時刻より +120万kW（+4.0%）";
        QTest::newRow("hour, less") << "hour"
                                    << "9:00" << 2900.0 << "昨日の同時刻より -100万kW（-3.3%）";
        QTest::newRow("same") << "hour"
                              << "0:00" << 3000.0 << "昨日の同時刻より ±0万kW（±0.0%）";
        QTest::newRow("five minutes take yesterday's row")
            << "5min"
            << "13:05" << 3100.0 << "昨日の同時刻より +50万kW（+1.6%）";
        QTest::newRow("five minutes without yesterday's row take its hour")
            << "5min"
            << "14:35" << 3060.0 << "昨日の同時刻より +60万kW（+2.0%）";
        QTest::newRow("hour not recorded yesterday") << "hour"
                                                     << "23:00" << 3000.0 << "";
        QTest::newRow("no row time") << "hour"
                                     << "" << 3000.0 << "";
    }
    void comparisonWithYesterday() {
        QFETCH(QString, mode);
        QFETCH(QString, rowTime);
        QFETCH(double, shown);
        QFETCH(QString, expected);
        HistoryDay yesterday = evenDay("tokyo", QDate(2026, 2, 4), 3000);
        yesterday.demand->hours[23].actual.reset();
        for (FiveMinuteRecord &row : yesterday.demand->fiveMinutes)
            row.actual.reset();
        // Index 13 * 12 + 1 = 157 is the 13:05 row.
        yesterday.demand->fiveMinutes[13 * 12 + 1].actual = 3050;
        QCOMPARE(yesterdayComparison(mode, rowTime, shown, yesterday), expected);
        // With no yesterday at all every row gives an empty string.
        QCOMPARE(yesterdayComparison(mode, rowTime, shown, std::nullopt), QString());
    }

    // The week chart runs seven days ending on the given day, with one peak per recorded day.
    void weekMarksEachDaysPeak() {
        HistoryDay first = evenDay("tokyo", QDate(2026, 12, 7), 3000);
        // The first day's peak is hour 17 with 4210 of 4839: 4210 / 4839 is 87%, as its label
        // shows.
        first.demand->hours[17] = {4210, 4100, 4839};
        HistoryDay last = evenDay("tokyo", QDate(2026, 12, 13), 2000);
        last.demand->hours[9].actual = 2500;
        // Without supply at the peak hour the last day's label carries no percentage.
        last.demand->hours[9].supply.reset();
        for (int hour = 12; hour < 24; ++hour)
            last.demand->hours[hour].actual.reset();
        // Seven days ending 12-13 start on 12-07, and only the first and last are recorded.
        const WeekChart week = weekChart({first, last}, QDate(2026, 12, 13));
        QCOMPARE(week.first, QDate(2026, 12, 7));
        QCOMPARE(week.title, QStringLiteral("7日間の電力使用状況（12/7〜12/13）"));
        QCOMPARE(week.dayLabels.first(), QStringLiteral("12/7(月)"));
        QCOMPARE(week.dayLabels.last(), QStringLiteral("12/13(日)"));
        QCOMPARE(week.days.size(), 7);
        QCOMPARE(week.days[0].size(), 24);
        // A day without a record has no points.
        QCOMPARE(week.days[1].size(), 0);
        // The last day keeps only hours 0 to 11, the actual values cleared after that.
        QCOMPARE(week.days[6].size(), 12);
        // x = day index * 24 + hour + 0.5: day 6, hour 0 gives 144.5.
        QCOMPARE(week.days[6].first(), QPointF(144.5, 2000));
        QCOMPARE(week.peaks.size(), 2);
        // Peak x follows the same rule: day 0, hour 17 is 17.5; day 6, hour 9 is 153.5.
        QCOMPARE(week.peaks[0].x, 17.5);
        QCOMPARE(week.peaks[0].label, QStringLiteral("12/7 17時 4210万kW（87%）"));
        QCOMPARE(week.peaks[1].x, 153.5);
        QCOMPARE(week.peaks[1].label, QStringLiteral("12/13 9時 2500万kW"));
        // With supply up to 4839 in the data, the expected top of the axis is 5000.
        QCOMPARE(week.axisMax, 5000.0);
        QVERIFY(week.note.isEmpty());
        // No days at all gives the note instead of an error.
        QCOMPARE(weekChart({}, QDate(2026, 12, 13)).note,
                 QStringLiteral("この7日間の記録はありません。"));
    }

    // historyCsv writes UTF-8 with a byte order mark and CR LF line ends; lines are split on LF
    // here, so each still ends in \r.
    void csvOfTheShownDays() {
        HistoryDay day{"tokyo", QDate(2026, 2, 5), DayDemand{}, std::nullopt, std::nullopt};
        day.demand->hours[0] = {2347, 2337, 2680};
        // A value in every five-minute row: solar the row's number, wind 1000 less it.
        for (int slot = 0; slot < 288; ++slot) {
            // Solar equals the row number and wind 1000 minus it, so each line's averages show
            // exactly which rows it covers.
            day.demand->fiveMinutes[slot].solar = slot;
            day.demand->fiveMinutes[slot].wind = 1000 - slot;
        }
        QByteArray csv = historyCsv({day});
        // EF BB BF is the UTF-8 byte order mark; the lines are taken after those three bytes.
        QVERIFY(csv.startsWith("\xEF\xBB\xBF"));
        QList<QByteArray> lines = csv.mid(3).split('\n');
        QCOMPARE(lines.size(), 26); // heading, 24 hours, the empty rest after the last CR LF
        QCOMPARE(QString::fromUtf8(lines[0]),
                 QStringLiteral("日付,時刻,実績(万kW),予測(万kW),供給力(万kW),使用率(%),"
                                "太陽光(万kW),風力(万kW)\r"));
        // An hour takes its twelve rows: 0..11, 12..23, ... 276..287.
        QCOMPARE(lines[1], QByteArray("2026/02/05,00:00,2347,2337,2680,87,5.5,994.5\r"));
        // Hours without demand figures leave those four columns empty, while solar and wind still
        // come from their rows 12..23.
        QCOMPARE(lines[2], QByteArray("2026/02/05,01:00,,,,,17.5,982.5\r"));
        QCOMPARE(lines[24], QByteArray("2026/02/05,23:00,,,,,281.5,718.5\r"));

        // With margins or prices every half hour has its line.
        day.reserve = HalfHourValues{};
        (*day.reserve)[1] = 12.5;
        lines = historyCsv({day}).mid(3).split('\n');
        // Heading, 48 half hours and the empty rest after the last line end.
        QCOMPARE(lines.size(), 50);
        QVERIFY(lines[0].endsWith(",広域予備率(%),市場価格(円/kWh)\r"));
        // A half hour takes its six rows: 0..5, 6..11, ... 282..287.
        QCOMPARE(lines[1], QByteArray("2026/02/05,00:00,2347,2337,2680,87,2.5,997.5,,\r"));
        // Reserve slot 1 is 00:30, and its 12.5 appears in the margin column of that line only.
        QCOMPARE(lines[2], QByteArray("2026/02/05,00:30,2347,2337,2680,87,8.5,991.5,12.5,\r"));
        QCOMPARE(lines[3], QByteArray("2026/02/05,01:00,,,,,14.5,985.5,,\r"));
        // The last half hour, 23:30, averages rows 282..287 to 284.5.
        QCOMPARE(lines[48], QByteArray("2026/02/05,23:30,,,,,284.5,715.5,,\r"));

        // The generation mix alone gives half hours too, its columns after the price's: each
        // source in 万kW, CO2 in g/kWh, the output thrown away; empty where not yet published.
        day.reserve.reset();
        day.mix = DayMix{};
        // Slot 20 is 10:00〜10:30, averaging rows 120..125 to 122.5.
        HalfHourMix &half = (*day.mix)[20]; // Kyushu's 2026-04-02 10:00〜10:30
        half.published = true;
        half.mw = {3878, 1446, 364, 70, 200, 282, 166, 606, 4716, 148, 196};
        half.solarCurtailedMw = 1142;
        (*day.mix)[21].published = false;
        (*day.mix)[21].mw[0] = 3880;
        lines = historyCsv({day}).mid(3).split('\n');
        QCOMPARE(lines.size(), 50);
        QCOMPARE(QString::fromUtf8(lines[0]),
                 QStringLiteral("日付,時刻,実績(万kW),予測(万kW),供給力(万kW),使用率(%),"
                                "太陽光(万kW),風力(万kW),広域予備率(%),市場価格(円/kWh),"
                                "原子力(万kW),石炭(万kW),LNG(万kW),石油(万kW),その他火力(万kW),"
                                "水力(万kW),地熱(万kW),バイオマス(万kW),太陽光発電実績(万kW),"
                                "風力発電実績(万kW),その他(万kW),CO2(g/kWh),"
                                "太陽光出力制御(万kW),風力出力制御(万kW)\r"));
        // MW are written as 万kW by dividing by 10: 3878 becomes 387.8, 70 becomes 7, and curtailed
        // solar 1142 becomes 114.2.
        QCOMPARE(lines[21], QByteArray("2026/02/05,10:00,,,,,122.5,877.5,,,387.8,144.6,36.4,7,20,"
                                       "28.2,16.6,60.6,471.6,14.8,19.6,174,114.2,0\r"));
        // The unpublished slot 21 leaves every mix column empty despite its stored value.
        QCOMPARE(lines[22], QByteArray("2026/02/05,10:30,,,,,128.5,871.5,,,,,,,,,,,,,,,,\r"));
        // Half hour 0 has demand but no published mix, so all fourteen mix columns are empty.
        QCOMPARE(lines[1], QByteArray("2026/02/05,00:00,2347,2337,2680,87,2.5,997.5,,,,,,,,,,,,,,,,"
                                      "\r"));
    }

    // Maps the retention setting to the first day kept, counted back from 2026-12-13.
    void retention_data() {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QDate>("start");
        // One year back from 2026-12-13 is 2025-12-13, the same date a year earlier.
        QTest::newRow("1年") << "1y" << QDate(2025, 12, 13);
        QTest::newRow("3年") << "3y" << QDate(2023, 12, 13);
        QTest::newRow("無期限") << "" << QDate();
        // An unknown setting gives no start date, so every day is kept, as with no limit.
        QTest::newRow("unknown keeps all") << "2w" << QDate();
    }
    void retention() {
        QFETCH(QString, setting);
        QFETCH(QDate, start);
        // An empty optional is turned into an invalid QDate so it compares with the rows that keep
        // everything.
        QCOMPARE(retentionStart(setting, QDate(2026, 12, 13)).value_or(QDate()), start);
    }

    // Both times must record the file's day, 2013-12-12, and compare it with the 11th.
    void refreshRecordsTheDayAndComparesWithYesterday_data() {
        QTest::addColumn<QDateTime>("now");
        QTest::newRow("the file's day") << test::japan(2013, 12, 12, 23, 22);
        // The day's last file is still the one served: its day is still the one shown.
        QTest::newRow("just after midnight") << test::japan(2013, 12, 13, 0, 3);
    }
    void refreshRecordsTheDayAndComparesWithYesterday() {
        QFETCH(QDateTime, now);
        // Runs the real window against a local server serving the 2011-format file, with the clock
        // set by the row.
        test::TestEnvironment env;
        env.clock.at = now;
        test::LocalServer server;
        QTemporaryDir data;
        env.services.dataFolder = data.path();
        env.services.endpoints.forecastBase = server.baseUrl();
        env.services.downloadDeadlineMs = 1000;
        server.serve("/forecast/html/images/juyo-j.csv",
                     test::fixtureBytes("juyo-j_2013-12-12_2320.sjis.csv"));
        {
            // Yesterday is recorded beforehand with 3500 in each hour; the scope closes this store
            // before the window opens the same file.
            HistoryStore store(data.path());
            QCOMPARE(store.open(), HistoryStore::Opened::Ready);
            QCOMPARE(store.record({evenDay("tokyo2011", QDate(2013, 12, 11), 3500)}),
                     HistoryStore::Written::Written);
        }
        Window1 window(env.services, QString());
        window.StartABC();
        // No record message is expected when the record works.
        QCOMPARE(historyMessages(env.messages.noted), QStringList());
        // The hour shown is 22:00 (3698万kW); yesterday's 22:00 was 3500万kW.
        QCOMPARE(window.StaticTextPer->toolTip(),
                 QStringLiteral("昨日の同時刻より +198万kW（+5.7%）"));
        const std::optional<HistoryDay> today =
            window.history()->day("tokyo2011", QDate(2013, 12, 12));
        QVERIFY(today && today->demand);
        // The refresh itself wrote today's day into the window's record.
        QCOMPARE(today->demand->hours[22].actual, std::optional<double>(3698));
        QCOMPARE(today->demand->stamp, QStringLiteral("2013/12/12 23:20"));

        window.showChart();
        auto *chart = qobject_cast<WindowChart *>([] {
            for (QWidget *widget : QApplication::topLevelWidgets())
                if (widget->objectName() == u"WindowChart")
                    return widget;
            return static_cast<QWidget *>(nullptr);
        }());
        QVERIFY(chart);
        QCOMPARE(chart->chart().yesterday.size(), 24);
        // Hour 22 of yesterday sits at x = 22 + 0.5 with its recorded 3500.
        QCOMPARE(chart->chart().yesterday[22], QPointF(22.5, 3500));
    }

    // The monitored area's market prices go into the record as they arrive, today's and
    // tomorrow's half hours.
    void marketPricesAreRecordedAsTheyArrive() {
        // The window downloads the yearly spot-price file and records today's and tomorrow's
        // prices for the chosen area.
        test::TestEnvironment env;
        test::LocalServer server;
        QTemporaryDir data;
        env.services.dataFolder = data.path();
        env.services.endpoints.priceBase = server.baseUrl();
        env.services.endpoints.areaBase = server.baseUrl();
        env.services.downloadDeadlineMs = 1000;
        env.clock.at = test::japan(2026, 4, 18, 16, 40);
        // Chooses Tokyo as the area before the window is built.
        QVERIFY(saveAreaKey(env.prefDir.path(), QStringLiteral("tokyo")));
        server.serve("/js/csv_read.php?dir=spot_summary&file=spot_summary_2026.csv",
                     test::fixtureBytes("jepx_spot_summary_2026_to-0419.csv"));
        Window1 window(env.services, QStringLiteral("<tepcomode>hour</tepcomode>"));
        window.StartABC();
        // QTRY_VERIFY keeps processing events for a while until the condition holds, so the prices
        // can arrive after StartABC returns.
        QTRY_VERIFY(window.history() && window.history()->day("tokyo", QDate(2026, 4, 19)));
        const std::optional<HistoryDay> today = window.history()->day("tokyo", QDate(2026, 4, 18));
        const std::optional<HistoryDay> tomorrow =
            window.history()->day("tokyo", QDate(2026, 4, 19));
        QVERIFY(today && today->price && tomorrow && tomorrow->price);
        // Slot 33 is 16:30 (33 / 2 = 16, second half hour).
        QCOMPARE((*today->price)[33], std::optional<double>(21.00));    // 16:30〜17:00
        QCOMPARE((*tomorrow->price)[19], std::optional<double>(0.01));  // 9:30〜10:00
        QCOMPARE((*tomorrow->price)[40], std::optional<double>(50.00)); // 20:00〜20:30
        // Tomorrow has prices only; no demand is recorded for it.
        QVERIFY(!tomorrow->demand);
    }

    // The results file read just after midnight still holds the day that ended: its last half
    // hours, published after midnight, go into that day's record, the new day's into today's.
    void mixReadAfterMidnightCompletesYesterday() {
        // At 00:40 on the 3rd the results file still holds the 2nd, whose slots go to the 2nd and
        // whose new slots go to the 3rd.
        test::TestEnvironment env;
        test::LocalServer server;
        QTemporaryDir data;
        env.services.dataFolder = data.path();
        env.services.endpoints.areaBase = server.baseUrl();
        env.clock.at = test::japan(2026, 4, 3, 0, 40);
        QVERIFY(saveAreaKey(env.prefDir.path(), QStringLiteral("kyushu")));
        server.serve("/td_area_jukyu/csv/eria_jukyu_202604_09.csv",
                     test::fixtureBytes("kyushu_eria_jukyu_202604_09_first100.csv"));
        Window1 window(env.services, QStringLiteral("<tepcomode>hour</tepcomode>"));
        window.StartABC();
        QTRY_VERIFY(window.history() && window.history()->day("kyushu", QDate(2026, 4, 3)));
        const std::optional<HistoryDay> yesterday =
            window.history()->day("kyushu", QDate(2026, 4, 2));
        const std::optional<HistoryDay> today = window.history()->day("kyushu", QDate(2026, 4, 3));
        QVERIFY(yesterday && yesterday->mix && today && today->mix);
        // Slot 47 (23:30〜24:00) of the 2nd comes from the file read after midnight.
        QCOMPARE((*yesterday->mix)[47].output(MixSource::Coal), 3174.0); // 23:30〜24:00
        QCOMPARE((*yesterday->mix)[20].solarCurtailedMw, 1142.0);        // 10:00〜10:30
        QCOMPARE((*today->mix)[0].output(MixSource::Coal), 3060.0);      // 0:00〜0:30
        // Slot 4 of the 3rd, 2:00, is not yet published at 00:40.
        QVERIFY(!(*today->mix)[4].published);
    }

    // A garbage file is moved aside, said once, and the figures and settings carry on unaffected.
    void brokenDatabaseIsToldOnceAndTheFiguresStay() {
        test::TestEnvironment env;
        test::LocalServer server;
        QTemporaryDir data;
        env.services.dataFolder = data.path();
        env.services.endpoints.forecastBase = server.baseUrl();
        env.services.downloadDeadlineMs = 1000;
        server.serve("/forecast/html/images/juyo-j.csv",
                     test::fixtureBytes("juyo-j_2013-12-12_2320.sjis.csv"));
        QFile garbage(data.filePath("history.sqlite"));
        QVERIFY(garbage.open(QIODevice::WriteOnly));
        // 2048 bytes of one repeated value, not an SQLite file.
        garbage.write(QByteArray(2048, '\x7f'));
        garbage.close();
        // The settings file is written and read back first, so the last check can show the
        // recovery left it unchanged.
        env.writePrefFile(QByteArray());
        const QByteArray prefs = env.readPrefFile();
        Window1 window(env.services, QString());
        window.StartABC();
        // A second refresh does not repeat the message; the list still holds one entry.
        window.LoadTOKYO();
        QCOMPARE(historyMessages(env.messages.noted),
                 QStringList{"履歴のデータベースを読めなかったため、"
                             "history.sqlite.broken-20131212-232205 として残し、新しい記録を始めま"
                             "した。"});
        QVERIFY(QFileInfo::exists(data.filePath("history.sqlite.broken-20131212-232205")));
        // The usage figure is on screen despite the broken record.
        QVERIFY(window.StaticTextPer->text().endsWith(QStringLiteral("使用")));
        // The new file already holds the day just read.
        QVERIFY(window.history()->day("tokyo2011", QDate(2013, 12, 12)));
        QCOMPARE(env.readPrefFile(), prefs);
    }

    // A record that cannot be kept is said once, without waiting for anyone and after the figures
    // are on screen: the refreshes after it go on with nobody pressing anything.
    void recordFaultsHoldNothing_data() {
        // Each row sets up one fault; toldAfter is the refresh, counted from 1, after which the
        // one message is expected.
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("toldAfter"); // the refresh after which the record speaks
        QTest::addColumn<QString>("told");
        QTest::newRow("corrupt file")
            << "corrupt" << 1
            << "履歴のデータベースを読めなかったため、history.sqlite.broken-20260206-100000 "
               "として残し、新しい記録を始めました。";
        QTest::newRow("read-only folder") << "read-only" << 1 << kUnavailable;
        // The disk fills only after the first refresh, so the message comes after the second.
        QTest::newRow("disk full during the run") << "full" << 2 << kUnavailable;
    }
    void recordFaultsHoldNothing() {
        QFETCH(QString, fault);
        QFETCH(int, toldAfter);
        QFETCH(QString, told);
        test::TestEnvironment env;
        ScreenMessages messages;
        // Replaces the test environment's messages, so real boxes open for noted messages.
        env.services.messages = &messages;
        test::LocalServer server;
        QTemporaryDir dir;
        const QString data = dir.filePath("data");
        QVERIFY(QDir().mkpath(data));
        env.services.dataFolder = data;
        env.services.endpoints.areaBase = server.baseUrl();
        env.services.todayAreaDeadlineMs = 1000;
        // The area is Tohoku, whose today file is served per date below.
        QVERIFY(writeOwnSetting(env.services.prefFolder, own::kArea, "tohoku"));
        const QString path = "/common/demand/juyo_02_%1.csv";
        // The first refresh on the 6th, then two on the 7th, five minutes apart.
        const QList<QDateTime> refreshes = {test::japan(2026, 2, 6, 10, 0),
                                            test::japan(2026, 2, 7, 10, 0),
                                            test::japan(2026, 2, 7, 10, 5)};
        if (fault == u"corrupt") {
            QFile garbage(data + "/history.sqlite");
            QVERIFY(garbage.open(QIODevice::WriteOnly));
            // 20 KiB filled from a fixed pattern of the index, the same bytes every run.
            QByteArray bytes(20 * 1024, 0);
            for (int i = 0; i < bytes.size(); ++i)
                bytes[i] = char((i * 7919 + i / 13) % 251);
            garbage.write(bytes);
        }
        // The capability guard is built only for the read-only row, after the folder lost its
        // write bit.
        std::optional<WithoutPermissionOverride> readOnly;
        if (fault == u"read-only") {
            QFile::setPermissions(data, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
            readOnly.emplace();
        }
        // Runs on every exit, a failed check included: capabilities come back, the folder gets its
        // write bit again, and any open box is deleted so later tests start without one.
        const auto cleanUp = qScopeGuard([&] {
            readOnly.reset();
            QFile::setPermissions(data, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ExeOwner);
            for (QMessageBox *box : openBoxes())
                delete box;
        });

        env.clock.at = refreshes[0];
        // The window's first refresh reads this file at 10:00 on the 6th.
        server.serve(path.arg("20260206"), test::sampleTodayFile(QDate(2026, 2, 6), env.clock.at));
        Window1 window(env.services, QString());
        // Set before StartABC, so the check time is captured for a message noted during the first
        // refresh.
        messages.window = &window;
        // The text before any refresh, to show each refresh changed it.
        const QString before = window.StaticTextPer->text();
        window.show();
        window.StartABC();
        // Refresh 1 is the one StartABC runs; later ones move the clock, serve the 7th's file and
        // press the manual refresh button.
        for (int n = 1; n <= refreshes.size(); ++n) {
            if (n > 1) {
                env.clock.at = refreshes[n - 1];
                server.serve(path.arg("20260207"),
                             test::sampleTodayFile(QDate(2026, 2, 7), env.clock.at));
                window.PushButton4->click(); // 「手動更新」
            }
            // The figures and the check time of this refresh are on screen.
            QCOMPARE(window.StaticTextPush->text(),
                     env.clock.at.toString("HH:mm:ss") + QStringLiteral(" 最終確認"));
            QVERIFY(window.StaticTextPer->text() != before);
            QVERIFY(window.StaticTextPer->text().endsWith(QStringLiteral("使用")));
            // Nothing until the refresh toldAfter, then exactly one message, never repeated by
            // later refreshes.
            QCOMPARE(messages.noted, n < toldAfter ? QStringList() : QStringList{told});
            if (n == 1 && fault == u"full") {
                // The disk fills: the record cannot grow past what it holds now.
                QSqlDatabase db = historyConnection();
                QSqlQuery query(db);
                QVERIFY(query.exec("PRAGMA page_count") && query.next());
                const int pages = query.value(0).toInt();
                // SQLite then fails any write that needs a page beyond that count, as on a full
                // disk.
                QVERIFY(query.exec(QStringLiteral("PRAGMA max_page_count=%1").arg(pages)));
            }
        }
        // Said after the figures of its refresh, in a box that holds no other window.
        QCOMPARE(messages.checkTimeThen, QStringList{refreshes[toldAfter - 1].toString("HH:mm:ss") +
                                                     QStringLiteral(" 最終確認")});
        // No record message went through the calls that wait for a user.
        QCOMPARE(historyMessages(messages.waited), QStringList());
        const QList<QMessageBox *> boxes = openBoxes();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0]->text(), told);
        // The box is non-modal and no modal widget is active, so the main window stays usable
        // while it is open.
        QCOMPARE(boxes[0]->windowModality(), Qt::NonModal);
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        // The moved-aside name takes the first refresh's time, 2026-02-06 10:00:00, and exists
        // only in the corrupt row.
        QCOMPARE(QFileInfo::exists(data + "/history.sqlite.broken-20260206-100000"),
                 fault == u"corrupt");
    }

    // The chart window reads the store directly: yesterday's day with a margin at slot 20, and
    // 12-07 at 2800.
    void chartWindowShowsPastDaysAndTheWeek() {
        test::TestEnvironment env;
        env.clock.at = test::japan(2026, 12, 13, 10, 0);
        QTemporaryDir data;
        HistoryStore store(data.path());
        QCOMPARE(store.open(), HistoryStore::Opened::Ready);
        HistoryDay yesterday = evenDay("tokyo", QDate(2026, 12, 12), 3000);
        yesterday.reserve = HalfHourValues{};
        (*yesterday.reserve)[20] = 11.5;
        QCOMPARE(store.record({yesterday, evenDay("tokyo", QDate(2026, 12, 7), 2800)}),
                 HistoryStore::Written::Written);
        QString asked;
        const QString target = data.filePath("week.csv");
        // Records the suggested file name and returns the target path, so exportData writes there
        // without a dialog.
        env.services.saveFileName = [&](QWidget *, const QString &suggested) {
            asked = QFileInfo(suggested).fileName();
            return target;
        };
        WindowChart window(env.services, QStringLiteral("東京エリア"));
        window.setHistory(&store, "tokyo");
        window.show();

        window.ButtonYesterday->click();
        QCOMPARE(window.shown(), WindowChart::Shown::Day);
        QCOMPARE(window.windowTitle(),
                 QStringLiteral("2026年12月12日の電力使用状況（東京エリア）"));
        QCOMPARE(window.chart().actual.size(), 24);
        // Supply is the day's value plus 200: 3000 + 200 = 3200.
        QCOMPARE(window.chart().supply.first().value, 3200.0);
        // A margin point sits at slot / 2 + 0.25: slot 20 gives 10.25.
        QCOMPARE(window.chart().reserve.points, QList<QPointF>{QPointF(10.25, 11.5)});
        // A past day has no current-time marker on the margins.
        QVERIFY(!window.chart().reserve.now);
        QCOMPARE(window.DateDay->date(), QDate(2026, 12, 12));

        window.ButtonWeek->click();
        QCOMPARE(window.shown(), WindowChart::Shown::Week);
        QCOMPARE(window.windowTitle(),
                 QStringLiteral("7日間の電力使用状況（12/7〜12/13）（東京エリア）"));
        QCOMPARE(window.week().peaks.size(), 2);
        // The week uses a second chart: Chart1 is hidden and Chart3 shown.
        QVERIFY(window.Chart1 && window.Chart1->isHidden() && !window.Chart3->isHidden());
        QVERIFY(window.exportData());
        // The suggested name holds the area and the first and last dates of the week.
        QCOMPARE(asked, QStringLiteral("電力使用状況_東京エリア_2026-12-07_2026-12-13.csv"));
        const QList<QByteArray> lines = test::readFile(target).split('\n');
        // The heading, 48 half hours of each recorded day (yesterday has margins), the end.
        QCOMPARE(lines.size(), 1 + 48 * 2 + 1);
        // 2800 of 3000 supply is 93.3%, written 93.
        QCOMPARE(lines[1], QByteArray("2026/12/07,00:00,2800,2900,3000,93,,,,\r"));
        QCOMPARE(lines[49 + 20], QByteArray("2026/12/12,10:00,3000,3100,3200,93,,,11.5,\r"));

        // Any recorded day from the picker; a day without a record says so.
        window.DateDay->setDate(QDate(2026, 12, 7));
        QCOMPARE(window.shown(), WindowChart::Shown::Day);
        QCOMPARE(window.chart().title, QStringLiteral("2026年12月7日の電力使用状況"));
        QVERIFY(window.Chart3->isHidden() && !window.Chart1->isHidden());
        // The picker cannot go before the first recorded day.
        QCOMPARE(window.DateDay->minimumDate(), QDate(2026, 12, 7));
        window.DateDay->setDate(QDate(2026, 12, 9));
        // A day with no record shows the notice instead of a chart.
        QCOMPARE(window.StaticText1->text(), QStringLiteral("この日の記録はありません。"));

        window.ButtonToday->click();
        QCOMPARE(window.shown(), WindowChart::Shown::Today);
        QCOMPARE(window.windowTitle(), QStringLiteral("今日の電力使用状況（東京エリア）"));
        // Today is not recorded: nothing to write.
        QVERIFY(!window.exportData());
        QCOMPARE(env.messages.shown, QStringList{"書き出せる記録がありません。"});

        // A past day is drawn beside the day before it, with its own margins.
        HistoryDay dayBefore = evenDay("tokyo", QDate(2026, 12, 11), 2700);
        dayBefore.reserve = HalfHourValues{};
        (*dayBefore.reserve)[20] = 30;
        QCOMPARE(store.record({dayBefore}), HistoryStore::Written::Written);
        window.ButtonYesterday->click();
        QCOMPARE(window.chart().yesterday.size(), 24);
        QCOMPARE(window.chart().yesterday[0], QPointF(0.5, 2700));
        QCOMPARE(window.chart().yesterday[23], QPointF(23.5, 2700));
        // The margins stay the shown day's own (11.5), not the day before's 30.
        QCOMPARE(window.chart().reserve.points, QList<QPointF>{QPointF(10.25, 11.5)});
        QVERIFY(window.exportData());
        QCOMPARE(test::readFile(target).split('\n').value(1 + 20),
                 QByteArray("2026/12/12,10:00,3000,3100,3200,93,,,11.5,\r"));
        window.DateDay->setDate(QDate(2026, 12, 7));
        // The 6th has no record, so the 7th is drawn without a day before.
        QCOMPARE(window.chart().yesterday, QList<QPointF>()); // the 6th has no record
    }

    // The date field shows the day drawn, also a day before the record's first: yesterday in a
    // record that starts today, or in none.
    void dateFieldShowsTheDayDrawn_data() {
        // In both rows the 12th has no record, yet the field must show it when 「昨日」 is pressed.
        QTest::addColumn<bool>("todayRecorded");
        QTest::newRow("record starts today") << true;
        QTest::newRow("nothing recorded") << false;
    }
    void dateFieldShowsTheDayDrawn() {
        QFETCH(bool, todayRecorded);
        test::TestEnvironment env;
        env.clock.at = test::japan(2026, 12, 13, 10, 0);
        QTemporaryDir data;
        HistoryStore store(data.path());
        QCOMPARE(store.open(), HistoryStore::Opened::Ready);
        if (todayRecorded)
            QCOMPARE(store.record({evenDay("tokyo", QDate(2026, 12, 13), 3000)}),
                     HistoryStore::Written::Written);
        WindowChart window(env.services, QStringLiteral("東京エリア"));
        window.setHistory(&store, "tokyo");
        window.show();
        window.ButtonYesterday->click();
        QCOMPARE(window.windowTitle(),
                 QStringLiteral("2026年12月12日の電力使用状況（東京エリア）"));
        // Nothing recorded for the 12th, so the notice is shown while the title still names the
        // day.
        QCOMPARE(window.StaticText1->text(), QStringLiteral("この日の記録はありません。"));
        QCOMPARE(window.DateDay->date(), QDate(2026, 12, 12));
        window.ButtonToday->click();
        // 「今日」 moves the field to the clock's date.
        QCOMPARE(window.DateDay->date(), QDate(2026, 12, 13));
    }

    // The window fills past days one per minute, asking each day's dated file once, starting with
    // yesterday.
    void pastDatedFilesFillTheRecordOneAMinute() {
        test::TestEnvironment env;
        test::LocalServer server;
        QTemporaryDir data;
        env.services.dataFolder = data.path();
        env.services.endpoints.areaBase = server.baseUrl();
        env.services.todayAreaDeadlineMs = 2000;
        env.clock.at = test::japan(2026, 2, 6, 10, 0);
        QVERIFY(writeOwnSetting(env.services.prefFolder, own::kArea, "tohoku"));
        const QString path = "/common/demand/juyo_02_%1.csv";
        server.serve(path.arg("20260206"), test::sampleTodayFile(QDate(2026, 2, 6), env.clock.at));
        server.serve(path.arg("20260205"),
                     test::fixtureBytes("hokkaido_juyo_01_2026-02-05.lf.csv"));
        // A file under the 4th's name that is of the 5th is not the 4th.
        server.serve(path.arg("20260204"),
                     test::fixtureBytes("hokkaido_juyo_01_2026-02-05.lf.csv"));
        // Counts the server's requests for the dated file of one day.
        const auto asked = [&](const QString &day) {
            int n = 0;
            for (const auto &request : server.requests())
                n += request.path == path.arg(day);
            return n;
        };

        Window1 window(env.services, QString());
        window.StartABC();
        // Yesterday first, right after the refresh's own downloads.
        QCOMPARE(asked("20260205"), 1);
        QCOMPARE(asked("20260204"), 0);
        // Yesterday was recorded during start-up, next to today.
        QCOMPARE(window.history()->recordedDays("tohoku"),
                 (QList<QDate>{QDate(2026, 2, 5), QDate(2026, 2, 6)}));
        // The stamp comes from the 5th's file itself, 2026/2/6 17:05.
        QCOMPARE(window.history()->day("tohoku", QDate(2026, 2, 5))->demand->stamp,
                 QStringLiteral("2026/2/6 17:05"));
        // With yesterday recorded, the comparison tooltip is filled.
        QVERIFY(!window.StaticTextPer->toolTip().isEmpty());

        // Not within the minute; then one day a refresh, each asked once.
        env.clock.at = env.clock.at.addSecs(30);
        window.LoadTOKYO();
        QCOMPARE(asked("20260204"), 0);
        // Nine refreshes 61 seconds apart each may ask one more day.
        for (int n = 0; n < 9; ++n) {
            env.clock.at = env.clock.at.addSecs(61);
            window.LoadTOKYO();
        }
        for (const QString day :
             {"20260205", "20260204", "20260203", "20260202", "20260201", "20260131", "20260130"})
            QCOMPARE(asked(day), 1);
        // Requests stop at the 30th, seven days before the 6th; the 29th is never asked.
        QCOMPARE(asked("20260129"), 0);
        // Only the 5th and 6th are recorded; the 4th was refused and the others were not served.
        QCOMPARE(window.history()->recordedDays("tohoku").size(), 2);

        // A day refused (a 404, a file of another day) is asked again on a later day.
        env.clock.at = test::japan(2026, 2, 7, 10, 0);
        server.serve(path.arg("20260207"), test::sampleTodayFile(QDate(2026, 2, 7), env.clock.at));
        window.LoadTOKYO();
        // On the next day the refused 4th has been asked a second time, while the 3rd so far only
        // once.
        QCOMPARE(asked("20260204"), 2);
        QCOMPARE(asked("20260203"), 1);
    }

    // Tokyo's past days come from a monthly zip archive whose members are per-day files.
    void tokyoMonthArchiveFillsItsDays() {
        test::TestEnvironment env;
        test::LocalServer server;
        QTemporaryDir data;
        env.services.dataFolder = data.path();
        env.services.endpoints.areaBase = server.baseUrl();
        env.services.todayAreaDeadlineMs = 2000;
        env.clock.at = test::japan(2023, 10, 7, 10, 0);
        QVERIFY(writeOwnSetting(env.services.prefFolder, own::kArea, "tokyo"));
        server.serve("/forecast/html/images/juyo-d1-j.csv",
                     test::fixtureBytes("juyo-d1-j_2023-10-07.sjis-lf.csv"));
        // The archive holds a real file for the 6th and a cut HTML page for the 5th.
        server.serve("/forecast/html/images/202310_power_usage.zip",
                     test::zipArchive({{"20231006_power_usage.csv",
                                        test::fixtureBytes("tokyo_power_usage_2023-10-06.csv")},
                                       {"20231005_power_usage.csv", "<html>cut</html>"}}));
        const auto asked = [&](const QString &path) {
            int n = 0;
            for (const auto &request : server.requests())
                n += request.path == path;
            return n;
        };

        Window1 window(env.services, QString());
        window.StartABC();
        // The month's archive is fetched once at start-up.
        QCOMPARE(asked("/forecast/html/images/202310_power_usage.zip"), 1);
        const std::optional<HistoryDay> day = window.history()->day("tokyo", QDate(2023, 10, 6));
        QVERIFY(day && day->demand);
        QCOMPARE(day->demand->hours[13], (HourRecord{3327, 3434, 4178}));
        QCOMPARE(day->demand->fiveMinutes[144].actual, std::optional<double>(3313));
        // The 5th's member is not a demand file, so that day is not recorded.
        QVERIFY(!window.history()->day("tokyo", QDate(2023, 10, 5)));
        for (int n = 0; n < 3; ++n) {
            env.clock.at = env.clock.at.addSecs(61);
            window.LoadTOKYO();
        }
        // The days the month's archive lacked are not asked again; the month before is a 404.
        QCOMPARE(asked("/forecast/html/images/202310_power_usage.zip"), 1);
        // They move on to the previous month's archive, asked once.
        QCOMPARE(asked("/forecast/html/images/202309_power_usage.zip"), 1);
    }

    // Another program holds the file locked at start: it is no broken file, and the record
    // starts once the lock goes.
    void databaseLockedAtStartIsOpenedLater() {
        test::TestEnvironment env;
        test::LocalServer server;
        QTemporaryDir data;
        env.services.dataFolder = data.path();
        env.services.endpoints.forecastBase = server.baseUrl();
        env.services.downloadDeadlineMs = 1000;
        server.serve("/forecast/html/images/juyo-j.csv",
                     test::fixtureBytes("juyo-j_2013-12-12_2320.sjis.csv"));
        {
            // The file exists with the 11th recorded before the window starts, and is closed again
            // at the end of the scope.
            HistoryStore created(data.path());
            QCOMPARE(created.open(), HistoryStore::Opened::Ready);
            QCOMPARE(created.record({evenDay("tokyo2011", QDate(2013, 12, 11), 3500)}),
                     HistoryStore::Written::Written);
        }
        const QStringList files = folderEntries(data.path());
        Window1 window(env.services, QString());
        {
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "locker");
            other.setDatabaseName(data.filePath("history.sqlite"));
            QVERIFY(other.open());
            QSqlQuery lock(other);
            // In exclusive locking mode SQLite keeps the lock taken by a write until the
            // connection closes, not only until COMMIT.
            QVERIFY(lock.exec("PRAGMA locking_mode=EXCLUSIVE"));
            QVERIFY(lock.exec("BEGIN EXCLUSIVE"));
            // A write is needed to take the lock; no stored day is numbered 0, so it changes
            // nothing.
            QVERIFY(lock.exec("DELETE FROM days WHERE day = 0"));
            window.StartABC();
            // The window has a store but it is not open while the lock is held.
            QVERIFY(window.history() && !window.history()->isOpen());
            QVERIFY(window.StaticTextPer->text().endsWith(QStringLiteral("使用")));
            QVERIFY(lock.exec("COMMIT"));
        }
        // Closing the connection here releases the exclusive lock.
        QSqlDatabase::removeDatabase("locker");
        // The locked file was not mistaken for a broken one and moved aside.
        QCOMPARE(folderEntries(data.path()).filter("broken"), QStringList());
        QCOMPARE(historyMessages(env.messages.shown + env.messages.noted), QStringList());

        env.clock.at = env.clock.at.addSecs(60);
        // The next refresh, a minute later, opens the record and writes today.
        window.LoadTOKYO();
        QVERIFY(window.history()->isOpen());
        QVERIFY(window.history()->day("tokyo2011", QDate(2013, 12, 12)));
        QCOMPARE(window.history()->day("tokyo2011", QDate(2013, 12, 11))->actualAt(22),
                 std::optional<double>(3500));
        // The same comparison with the 11th's 3500 as in the unlocked case: +198, +5.7%.
        QCOMPARE(window.StaticTextPer->toolTip(),
                 QStringLiteral("昨日の同時刻より +198万kW（+5.7%）"));
        QCOMPARE(historyMessages(env.messages.shown + env.messages.noted), QStringList());
    }

    // 「履歴の保存期間」 is applied when the record opens: the days before it are deleted.
    void retentionPrunesTheRecord_data() {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QList<QDate>>("kept");
        // a to d are compared with the start dates counted back from 2026-12-13.
        const QDate a(2023, 12, 12), b(2023, 12, 13), c(2025, 12, 12), d(2025, 12, 13);
        QTest::newRow("1年") << "1y" << QList<QDate>{d};
        // Three years back is 2023-12-13: b on that day is kept, a the day before is deleted.
        QTest::newRow("3年") << "3y" << QList<QDate>{b, c, d};
        QTest::newRow("無期限") << "" << QList<QDate>{a, b, c, d};
    }
    void retentionPrunesTheRecord() {
        QFETCH(QString, setting);
        QFETCH(QList<QDate>, kept);
        test::TestEnvironment env;
        QTemporaryDir data;
        env.services.dataFolder = data.path();
        env.clock.at = test::japan(2026, 12, 13, 10, 0);
        {
            HistoryStore store(data.path());
            QCOMPARE(store.open(), HistoryStore::Opened::Ready);
            QList<HistoryDay> days;
            // Four Tohoku days written in one call before the window opens the file.
            for (const QDate day : {QDate(2023, 12, 12), QDate(2023, 12, 13), QDate(2025, 12, 12),
                                    QDate(2025, 12, 13)})
                days << evenDay("tohoku", day, 3000);
            QCOMPARE(store.record(days), HistoryStore::Written::Written);
        }
        // The setting is written before the window exists, so it is applied when the window opens
        // the record.
        QVERIFY(writeOwnSetting(env.services.prefFolder, own::kHistoryRetention, setting));
        Window1 window(env.services, QString());
        window.StartABC();
        QCOMPARE(window.history()->recordedDays("tohoku"), kept);
    }

    // The week's file holds its seven days, the first and the last included.
    void weekCsvHoldsSevenDays() {
        test::TestEnvironment env;
        env.clock.at = test::japan(2026, 12, 13, 10, 0);
        QTemporaryDir data;
        HistoryStore store(data.path());
        QCOMPARE(store.open(), HistoryStore::Opened::Ready);
        QList<HistoryDay> days;
        // Days 5 to 13 are recorded; the week ending on the 13th uses only 7 to 13.
        for (int day = 5; day <= 13; ++day)
            days << evenDay("tokyo", QDate(2026, 12, day), 2000 + day);
        QCOMPARE(store.record(days), HistoryStore::Written::Written);
        const QString target = data.filePath("week.csv");
        // Returns the target path for any suggested name.
        env.services.saveFileName = [&](QWidget *, const QString &) { return target; };
        WindowChart window(env.services, QStringLiteral("東京エリア"));
        window.setHistory(&store, "tokyo");
        window.ButtonWeek->click();
        QVERIFY(window.exportData());
        const QList<QByteArray> lines = test::readFile(target).split('\n');
        // No margins, so hourly lines: the heading, 24 * 7 = 168 hours, and the empty rest.
        QCOMPARE(lines.size(), 1 + 24 * 7 + 1);
        // 2007 of 2207 supply is 90.9%, written 90.
        QCOMPARE(lines[1], QByteArray("2026/12/07,00:00,2007,2107,2207,90,,\r"));
        QCOMPARE(lines[24 * 7], QByteArray("2026/12/13,23:00,2013,2113,2213,90,,\r"));
    }

    // The comparison and the chart's 「昨日」 follow the day shown over midnight, and the area.
    void yesterdayFollowsTheDayAndTheArea() {
        test::TestEnvironment env;
        test::LocalServer server;
        QTemporaryDir data;
        env.services.dataFolder = data.path();
        env.services.endpoints.areaBase = server.baseUrl();
        env.services.todayAreaDeadlineMs = 1000;
        QVERIFY(writeOwnSetting(env.services.prefFolder, own::kArea, "tohoku"));
        {
            HistoryStore store(data.path());
            QCOMPARE(store.open(), HistoryStore::Opened::Ready);
            // Tohoku's 5th at 1000 and Hokkaido's 6th at 300, each the yesterday of a later step.
            QCOMPARE(store.record({evenDay("tohoku", QDate(2026, 2, 5), 1000),
                                   evenDay("hokkaido", QDate(2026, 2, 6), 300)}),
                     HistoryStore::Written::Written);
        }
        const QString tohoku = "/common/demand/juyo_02_%1.csv";
        env.clock.at = test::japan(2026, 2, 6, 23, 50);
        server.serve(tohoku.arg("20260206"),
                     test::sampleTodayFile(QDate(2026, 2, 6), env.clock.at));
        Window1 window(env.services, QString());
        window.StartABC();
        window.showChart();
        QVERIFY(openChart());
        // At 23:50 on the 6th, yesterday is the 5th, starting at hour 0 with 1000.
        QCOMPARE(openChart()->chart().yesterday.value(0), QPointF(0.5, 1000));
        // The shown figure is 3534: +2534 over 1000 is 253.4%.
        QCOMPARE(window.StaticTextPer->toolTip(),
                 QStringLiteral("昨日の同時刻より +2534万kW（+253.4%）"));

        // Past midnight the 6th, just recorded, is yesterday (the same figures at the same time).
        env.clock.at = test::japan(2026, 2, 7, 1, 20);
        server.serve(tohoku.arg("20260207"),
                     test::sampleTodayFile(QDate(2026, 2, 7), env.clock.at));
        window.LoadTOKYO();
        window.showChart();
        // After midnight the 6th, recorded by the earlier refresh, becomes yesterday with its own
        // figure at 0:00.
        QCOMPARE(openChart()->chart().yesterday.value(0), QPointF(0.5, 3132));
        QCOMPARE(window.StaticTextPer->toolTip(),
                 QStringLiteral("昨日の同時刻より ±0万kW（±0.0%）"));

        // Another area: its own yesterday.
        QVERIFY(window.setArea("hokkaido"));
        env.clock.at = test::japan(2026, 2, 7, 1, 25);
        server.serve("/area/data/juyo_01_20260207.csv",
                     test::sampleTodayFile(QDate(2026, 2, 7), env.clock.at, 600));
        window.LoadTOKYO();
        window.showChart();
        QCOMPARE(openChart()->chart().yesterday.value(0), QPointF(0.5, 300));
        // 300 recorded and +61 shown gives 61 / 300 = 20.3%.
        QCOMPARE(window.StaticTextPer->toolTip(),
                 QStringLiteral("昨日の同時刻より +61万kW（+20.3%）"));
    }

    // Checks past-file addresses built from the default endpoints and the shipped area table.
    void pastFileAddresses() {
        const Endpoints endpoints;
        const AreaTable areas = shippedAreaTable();
        const auto area = [&](const QString &key) {
            // The lambda dereferences find_if's result, so each key asked for must be in the
            // shipped table.
            return *std::find_if(areas.begin(), areas.end(),
                                 [&](const Area &a) { return a.key == key; });
        };
        const QDate day(2026, 2, 5);
        QCOMPARE(pastFile(area("tohoku"), day, endpoints)->url.toString(),
                 "https://setsuden.nw.tohoku-epco.co.jp/common/demand/juyo_02_20260205.csv");
        QCOMPARE(pastFile(area("tokyo"), day, endpoints)->url.toString(),
                 "https://www.tepco.co.jp/forecast/html/images/202602_power_usage.zip");
        // Tokyo's address is the month's archive, and member names the day's file inside it.
        QCOMPARE(pastFile(area("tokyo"), day, endpoints)->member, "20260205_power_usage.csv");
        // Areas without past files give an empty result rather than an address.
        QVERIFY(!pastFile(area("chubu"), day, endpoints));
        QVERIFY(!pastFile(area("tokyo2011"), day, endpoints));
    }
};

// Creates the application object and runs every private slot of TestHistory in order.
QTEST_MAIN(TestHistory)
#include "tst_history.moc"
