// Every area through the whole controller: each operator's real file served by a local server at
// the area's own path (the area base URL pointing at it), both modes, Japan's date in the address,
// the previous day's file just after midnight, and where the user sees the area.
#include "core/Areas.h"
#include "core/Text.h"
#include "core/WebEngineStart.h"
#include "core/WebRetrieval.h"
#include "demand/DemandParser.h"
#include "menubar/MyCocoaMBS.h"
#include "tests/support/Fixtures.h"
#include "tests/support/LocalServer.h"
#include "tests/support/TestSeams.h"
#include "tests/support/TopLevels.h"
#include "ui/Widgets.h"
#include "ui/Window1.h"
#include "ui/Window2.h"
#include "ui/WindowAbout.h"
#include "ui/WindowChart.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QPushButton>
#include <QRegularExpression>
#include <QStringEncoder>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimeZone>

#include <cmath>
#include <memory>

using namespace kapparo;
using kapparo::test::fixtureBytes;
using kapparo::test::japan;
using kapparo::test::LocalServer;

namespace {

// The labels of the areas' table.
QString areaLabel(const QString &key) {
    // The table is built once, on the first call. `value()` returns an empty string for any key it
    // lacks, such as tokyo2011, so callers add a label only for today's areas.
    static const QHash<QString, QString> labels{
        {"hokkaido", "北海道エリア"}, {"tohoku", "東北エリア"},   {"tokyo", "東京エリア"},
        {"chubu", "中部エリア"},      {"hokuriku", "北陸エリア"}, {"kansai", "関西エリア"},
        {"chugoku", "中国エリア"},    {"shikoku", "四国エリア"},  {"kyushu", "九州エリア"},
        {"okinawa", "沖縄エリア"}};
    return labels.value(key);
}

// A file of today's layout for 2023/1/2 just after midnight: no hour and no five minutes
// published yet, every row of the day listed.
QByteArray unpublishedDay() {
    // The text is built in Unicode with CRLF line ends and encoded to Shift_JIS only at the end.
    // The header stamps the file 0:05 on 1/2, so every row belongs to the day that has just begun.
    QString text =
        QStringLiteral("2023/1/2 0:05 UPDATE\r\n"
                       "ピーク時供給力(万kW),時間帯,供給力情報更新日,供給力情報更新時刻\r\n"
                       "800,18:00～19:00,1/1,17:30\r\n"
                       "\r\n"
                       "DATE,TIME,当日実績(万kW),予測値(万kW),使用率(%),供給力(万kW)\r\n");
    // Twenty-four hour rows, 0:00 to 23:00. Each has an actual figure of 0, a forecast and a
    // supply but an empty usage column, so the reader must take a 0 actual as "not yet published"
    // rather than as a real figure.
    for (int h = 0; h < 24; ++h)
        text += QStringLiteral("2023/1/2,%1:00,0,560,,820\r\n").arg(h);
    text +=
        QStringLiteral("\r\n"
                       "DATE,TIME,当日実績(５分間隔値)(万kW),太陽光発電実績(５分間隔値)(万kW)\r\n");
    // The loop steps m from 0 to 1435 by 5, which gives 288 five-minute rows. The hour is unpadded
    // and the minutes are padded to two digits: m=65 gives "1:05" and m=0 gives "0:00". Both
    // figure columns stay empty.
    for (int m = 0; m < 24 * 60; m += 5)
        text += QStringLiteral("2023/1/2,%1:%2,,\r\n").arg(m / 60).arg(m % 60, 2, 10, QChar(u'0'));
    return QStringEncoder("Shift_JIS").encode(text);
}

// The real 2011 file with every actual figure 0, as it is served every night before 1:00.
QByteArray withoutFigures(const QByteArray &sjis) {
    // Splitting on CRLF and joining with CRLF again keeps every line end, including a trailing
    // empty line, exactly as in the input.
    QStringList lines = decodeShiftJis(sjis).split(QStringLiteral("\r\n"));
    // The pattern matches only lines that start with a date, a time and a field beginning with a
    // digit. The DATE,TIME header lines and rows whose third field is empty are therefore left as
    // they are. The static object is compiled once.
    static const QRegularExpression row(QStringLiteral("^\\d+/\\d+/\\d+,\\d+:\\d+,\\d+"));
    for (QString &line : lines) {
        if (row.match(line).hasMatch()) {
            QStringList fields = line.split(u',');
            // A match guarantees at least two commas, so `fields[2]` exists. For example,
            // "2013/12/12,11:00,3500,…" becomes "2013/12/12,11:00,0,…", and every later column is
            // kept.
            fields[2] = QStringLiteral("0");
            line = fields.join(u',');
        }
    }
    return QStringEncoder("Shift_JIS").encode(lines.join(QStringLiteral("\r\n")));
}

// Records the addresses handed to the desktop's browser.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    // `QDesktopServices` calls this slot by the name passed to `setUrlHandler`, so the slot's name
    // must stay "open". URLs are appended in the order they are handed over.
    void open(const QUrl &url) { opened << url; }
};

// A started controller for an area, its demand files on a local server.
struct Session {
    // Both endpoint bases point at the one local server, so every forecast and area request lands
    // there and can be checked through `requests()`. The fixed clock decides which dated file is
    // asked for. The area key is saved to the preferences folder before any window exists.
    Session(const QString &area, const QDateTime &now, const QString &mode) {
        env.services.endpoints.forecastBase = server.baseUrl();
        env.services.endpoints.areaBase = server.baseUrl();
        env.services.downloadDeadlineMs = 2000;
        env.services.trayAvailable = [] { return true; };
        env.clock.at = now;
        QVERIFY(saveAreaKey(env.prefDir.path(), area));
        // The preferences text turns notifications off and sets the mode. Each test here passes
        // "hour" or "5min".
        preftext = QStringLiteral("<growlon>0</growlon><tepcomode>") + mode +
                   QStringLiteral("</tepcomode>");
    }
    // The window is created here and not in the constructor, so a test can first serve files or
    // change deadlines. `areaLayoutFromTheStart` builds the window itself so that it can read the
    // labels before any refresh.
    void start() {
        window = std::make_unique<Window1>(env.services, preftext);
        window->StartABC();
    }
    QString text(const char *name) const {
        auto *label = window->findChild<TextLabel *>(name);
        // A missing label gives a visible "<missing …>" text, so it can never pass a comparison
        // with an expected empty string.
        return label ? label->text() : QStringLiteral("<missing %1>").arg(name);
    }
    // What was said about the preferences folder's table of areas.
    QStringList areaTableMessages() const {
        // Only messages starting with the area table's prefix are kept. Other noted messages do
        // not affect these checks.
        return env.messages.noted.filter(QRegularExpression(QStringLiteral("^エリアの表")));
    }
    // The demand files asked for, in order (header-only requests not counted).
    QStringList demandRequests() const {
        // Only GET requests whose path ends in ".csv" are counted, in the order the server got
        // them. HEAD probes and HTML page loads are left out.
        QStringList paths;
        for (const auto &request : server.requests()) {
            if (request.method == "GET" && request.path.endsWith(u".csv"))
                paths << request.path;
        }
        return paths;
    }

    // Members are built in declaration order, so the server exists (and has its base URL) before
    // the constructor body reads it. They are destroyed in reverse order, so the window goes first
    // and the server last.
    LocalServer server;
    test::TestEnvironment env;
    QString preftext;
    std::unique_ptr<Window1> window;
};

} // namespace

class TestAreaRefresh : public QObject {
    Q_OBJECT
private slots:
    void realFilesOfEveryArea_data();
    void realFilesOfEveryArea();
    void justAfterMidnight_data();
    void justAfterMidnight();
    void textInNeitherLayoutIsAFailedRefresh();
    void fileWithoutFigure_data();
    void fileWithoutFigure();
    void cutFileIsAFailedDownload_data();
    void cutFileIsAFailedDownload();
    void frozen2011File();
    void deadlineOfTheArea_data();
    void deadlineOfTheArea();
    void areaLayoutFromTheStart();
    void tableOfThePreferencesFolder();
    void unreadableTableIsSaidOnce();
    void windowsShowTheArea();
    void forecastPageWithoutWebEngine();
    void webEngineStart_data();
    void webEngineStart();
};

void TestAreaRefresh::realFilesOfEveryArea_data() {
    QTest::addColumn<QString>("area");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("path"); // where the area's address points on the local server
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("demand");
    QTest::addColumn<QString>("interval");
    QTest::addColumn<int>("supply");
    QTest::addColumn<QString>("percent");
    QTest::addColumn<QString>("tray");  // the tray item's title
    QTest::addColumn<int>("published"); // the file's own usage column for the hour; -1 for none
    QTest::addColumn<QString>("stamp");
    QTest::addColumn<QString>("note");

    // Each case is written as one row of a plain struct and turned into test columns in the loop
    // below. This keeps each area's expectations on one line.
    struct Case {
        const char *area, *file, *path;
        QDateTime now;
        const char *mode, *demand, *interval;
        int supply;
        const char *percent, *tray;
        int published;
        const char *stamp, *note;
    };
    const char *tokyoFile = "tokyo_juyo-d1-j_2026-02-05_1540.csv";
    const char *hokkaidoFile = "hokkaido_juyo_01_2026-02-05.lf.csv";
    const char *chubuFile = "chubu_juyo_cepco003_2026-02-05_1540.lf.csv";
    const char *kansaiFile = "kansai_juyo1_kansai_2025-12-25_1345.csv";
    const char *shikokuFile = "shikoku_juyo_shikoku_2026-02-05_2055.csv";
    const char *chugokuFile = "chugoku_juyo_07_2023-01-01.csv";
    const char *tokyoPath = "/forecast/html/images/juyo-d1-j.csv";
    const char *legacyPath = "/forecast/html/images/juyo-j.csv";
    const char *kansaiPath = "/yamasou/juyo_06_20251225.csv";
    const char *chubuPath = "/denki_yoho_content_data/juyo_cepco003.csv";
    const char *hokkaidoPath = "/area/data/juyo_01_20260205.csv";
    const char *shikokuPath = "/nw/denkiyoho/juyo_08_20260205.csv";
    const char *chugokuPath = "/nw/jukyuu/sys/juyo_07_20230101.csv";
    // 15:45 Japan time on 2026/2/5 is five minutes after the 15:40 stamp of the Tokyo and Chubu
    // files. In hour mode the last complete hour is therefore 14:00〜15:00.
    const QDateTime afternoon = japan(2026, 2, 5, 15, 45);
    const char *kansaiNote = "データは2025/12/25 13:45から更新されていません。";
    // Percent is demand over supply. Tokyo hour: 3758/4320 = 0.869907, shown as 86.99, with 87% in
    // the tray and 86 as the file's own floored column. Tokyo 5min: 3759/4296 is exactly 0.875,
    // shown as 87.50, which the tray rounds up to 88%. Chugoku hour: 557/831 gives 67.03.
    const Case cases[] = {
        {"tokyo", tokyoFile, tokyoPath, afternoon, "hour", "3758", "14:00〜15:00", 4320, "86.99",
         "87%", 86, "2026/2/5 15:40", ""},
        {"tokyo", tokyoFile, tokyoPath, afternoon, "5min", "3759", "15:40の速報値", 4296, "87.50",
         "88%", -1, "2026/2/5 15:40", ""},
        // The 2011 address serving today's file is read too.
        {"tokyo2011", tokyoFile, legacyPath, afternoon, "hour", "3758", "14:00〜15:00", 4320,
         "86.99", "87%", 86, "2026/2/5 15:40", ""},
        {"hokkaido", hokkaidoFile, hokkaidoPath, japan(2026, 2, 5, 23, 59), "hour", "399",
         "23:00〜0:00", 459, "86.93", "87%", 86, "2026/2/6 17:05", ""},
        {"hokkaido", hokkaidoFile, hokkaidoPath, japan(2026, 2, 5, 23, 59), "5min", "396",
         "23:55の速報値", 459, "86.27", "86%", -1, "2026/2/6 17:05", ""},
        {"chubu", chubuFile, chubuPath, afternoon, "hour", "1753", "14:00〜15:00", 2039, "85.97",
         "86%", 85, "2026/02/05 15:40", ""},
        {"chubu", chubuFile, chubuPath, afternoon, "5min", "1765", "15:35の速報値", 2063, "85.56",
         "86%", -1, "2026/02/05 15:40", ""},
        // Kansai's file stopped at 13:45: at 18:00 the panel says since when.
        {"kansai", kansaiFile, kansaiPath, japan(2025, 12, 25, 18, 0), "hour", "1817",
         "12:00〜13:00", 2083, "87.23", "87%", 87, "2025/12/25 13:45", kansaiNote},
        {"kansai", kansaiFile, kansaiPath, japan(2025, 12, 25, 18, 0), "5min", "1870",
         "13:25の速報値", 2126, "87.96", "88%", -1, "2025/12/25 13:45", kansaiNote},
        {"shikoku", shikokuFile, shikokuPath, japan(2026, 2, 5, 21, 0), "hour", "351",
         "19:00〜20:00", 462, "75.97", "76%", 75, "2026/02/05 20:55", ""},
        {"shikoku", shikokuFile, shikokuPath, japan(2026, 2, 5, 21, 0), "5min", "337",
         "20:55の速報値", 460, "73.26", "73%", -1, "2026/02/05 20:55", ""},
        {"chugoku", chugokuFile, chugokuPath, japan(2023, 1, 1, 23, 58), "hour", "557",
         "23:00〜0:00", 831, "67.03", "67%", 67, "2023/01/02 00:04", ""},
        {"chugoku", chugokuFile, chugokuPath, japan(2023, 1, 1, 23, 58), "5min", "544",
         "23:55の速報値", 831, "65.46", "65%", -1, "2023/01/02 00:04", ""},
    };
    // Each row is named "<area> <mode>", for example "kansai 5min". The note is converted from
    // UTF-8 explicitly because it carries Japanese text.
    for (const Case &c : cases)
        QTest::addRow("%s %s", c.area, c.mode)
            << c.area << c.file << c.path << c.now << c.mode << c.demand << c.interval << c.supply
            << c.percent << c.tray << c.published << c.stamp << QString::fromUtf8(c.note);
}

void TestAreaRefresh::realFilesOfEveryArea() {
    QFETCH(QString, area);
    QFETCH(QString, file);
    QFETCH(QString, path);
    QFETCH(QDateTime, now);
    QFETCH(QString, mode);
    QFETCH(QString, demand);
    QFETCH(QString, interval);
    QFETCH(int, supply);
    QFETCH(QString, percent);
    QFETCH(QString, tray);
    QFETCH(int, published);
    QFETCH(QString, stamp);
    QFETCH(QString, note);

    // The fixture is served with status 200 and a CSV content type at the very path the area's
    // address resolves to on the local server.
    Session session(area, now, mode);
    const QByteArray bytes = fixtureBytes(file);
    // An empty result means the fixture could not be read. This check stops the test there instead
    // of reporting a misleading parse failure.
    QVERIFY(!bytes.isEmpty());
    session.server.serve(path, bytes, 200, {{"Content-Type", "text/csv"}});
    session.start();

    // Exactly one demand request, for the served path, shows the controller read the area's file
    // at once and asked for no other dated file.
    QCOMPARE(session.demandRequests(), QStringList{path});
    // An empty list of exit codes means the controller never asked the application to quit during
    // the refresh.
    QCOMPARE(session.env.quitter.codes, QList<int>());
    QCOMPARE(session.text("StaticTextPer"), percent + QStringLiteral("% 使用"));
    QCOMPARE(session.text("StaticText1"), QStringLiteral("　使用電気量：") + demand +
                                              QStringLiteral("万kW [") + interval + u']');
    QCOMPARE(session.text("StaticText2"), QStringLiteral("最大供給見込：%1万kW").arg(supply));
    // The stamp expected is the file's own stamp text followed by ":00".
    QCOMPARE(session.text("StaticTextDATE"), stamp + QStringLiteral(":00 公式情報"));
    QCOMPARE(session.text("TepcoMessage"), note);
    // The operator's own usage column is this figure rounded down.
    if (published >= 0)
        QCOMPARE(int(std::floor(session.window->wariai)), published);
    // Index 10 of `BasicData` holds the shown demand figure as text.
    QCOMPARE(session.window->BasicData[10], demand);

    // The tray item's tooltip names the area; tokyo2011 keeps the bare figure. The outlook's three
    // lines follow it (their texts are the outlook panel's), then, for today's areas, the market
    // price line and the sun's share and the day's highest (every real file has a solar column).
    const QString label = areaLabel(area);
    const QStringList tip = session.window->emenu->trayIcon()->toolTip().split(u'\n');
    // Today's areas add a space and the area label to the title, for example "87% 東京エリア".
    // tokyo2011 has no label and keeps the bare figure.
    QCOMPARE(tip.first(), area == kLegacyAreaKey ? tray : tray + u' ' + label);
    // The legacy area shows the title and the outlook's three lines, 4 in all. Today's areas add
    // the price line, the solar line and one more, 7 in all.
    QCOMPARE(tip.size(), area == kLegacyAreaKey ? 4 : 7);
    if (area != kLegacyAreaKey) {
        // Only the demand file is served in this test, so the market price line shows its failure
        // text.
        QCOMPARE(tip[4], "市場価格：取得できません");
        QVERIFY(tip[5].startsWith(QStringLiteral("太陽光 ")));
    }
}

void TestAreaRefresh::justAfterMidnight_data() {
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("today"); // "404", "unpublished" or "real"
    QTest::addColumn<bool>("previousServed");
    QTest::addColumn<QStringList>("requested");
    QTest::addColumn<QString>("percent");
    QTest::addColumn<QString>("usage");

    // The dated names carry the Japan date as YYYYMMDD. At 0:10 on the 2nd today's name ends
    // 20230102, and the fallback is the 1st's file.
    const QString todayPath = QStringLiteral("/nw/jukyuu/sys/juyo_07_20230102.csv");
    const QString previousPath = QStringLiteral("/nw/jukyuu/sys/juyo_07_20230101.csv");
    const QString lastHour = QStringLiteral("　使用電気量：557万kW [23:00〜0:00]");
    const QStringList both{todayPath, previousPath};
    // Just after midnight, a missing or still unpublished file for today makes the controller ask
    // for the previous day's file second. It then shows that file's last hour, 23:00〜0:00, at
    // 557/831 = 67.03%.
    QTest::newRow("today's file not there yet")
        << japan(2023, 1, 2, 0, 10) << "404" << true << both << "67.03% 使用" << lastHour;
    QTest::newRow("today's file without a published hour")
        << japan(2023, 1, 2, 0, 10) << "unpublished" << true << both << "67.03% 使用" << lastHour;
    // When neither file is served, both are asked for, the percent shows "Error", and the usage
    // label is left empty.
    QTest::newRow("neither file there")
        << japan(2023, 1, 2, 0, 10) << "404" << false << both << "Error" << QString();
    // Later in the night nothing stands in for today's file: the previous figures stay (none
    // yet at the first refresh).
    QTest::newRow("03:10, nothing published yet")
        << japan(2023, 1, 2, 3, 10) << "unpublished" << true << QStringList{todayPath} << "未発表"
        << "　まだ発表されていません";
    // The machine's clock in UTC: 16:10 on the 1st is 1:10 on the 2nd in Japan.
    QTest::newRow("machine clock in UTC")
        << QDateTime(QDate(2023, 1, 1), QTime(16, 10), QTimeZone::utc()) << "404" << true << both
        << "67.03% 使用" << lastHour;
    // On the next day proper the dated file of that day is read.
    QTest::newRow("the day's own file") << japan(2023, 1, 1, 23, 30) << "real" << true
                                        << QStringList{previousPath} << "67.03% 使用" << lastHour;
}

void TestAreaRefresh::justAfterMidnight() {
    QFETCH(QDateTime, now);
    QFETCH(QString, today);
    QFETCH(bool, previousServed);
    QFETCH(QStringList, requested);
    QFETCH(QString, percent);
    QFETCH(QString, usage);

    Session session(QStringLiteral("chugoku"), now, QStringLiteral("hour"));
    const QByteArray chugoku = fixtureBytes(QStringLiteral("chugoku_juyo_07_2023-01-01.csv"));
    // For "404" and "real" nothing is served at today's path; only "unpublished" puts the built
    // file there.
    if (today == u"unpublished")
        session.server.serve("/nw/jukyuu/sys/juyo_07_20230102.csv", unpublishedDay());
    if (previousServed)
        session.server.serve("/nw/jukyuu/sys/juyo_07_20230101.csv", chugoku);
    session.start();

    QCOMPARE(session.demandRequests(), requested);
    QCOMPARE(session.text("StaticTextPer"), percent);
    QCOMPARE(session.text("StaticText1"), usage);
    QCOMPARE(session.env.quitter.codes, QList<int>());
}

void TestAreaRefresh::textInNeitherLayoutIsAFailedRefresh() {
    // For today's areas a page that is no demand file is a failed refresh, not the end.
    Session session(QStringLiteral("hokkaido"), japan(2026, 2, 5, 15, 0), QStringLiteral("hour"));
    const QString path = QStringLiteral("/area/data/juyo_01_20260205.csv");
    // The not-found page is served at the demand file's path. Its text is in neither the 2011 nor
    // today's layout, and it must give the network error rather than a fatal format stop.
    session.server.serve(path, LocalServer::notFoundBody());
    session.start();
    QCOMPARE(session.text("StaticTextPer"), QStringLiteral("Error"));
    QCOMPARE(
        session.text("Message"),
        QStringLiteral("インターネット接続にてエラーが起きました。\r接続や設定を確認して下さい。"));
    QCOMPARE(session.env.quitter.codes, QList<int>());

    // The next tick reads the file once it is there.
    session.server.serve(path, fixtureBytes(QStringLiteral("hokkaido_juyo_01_2026-02-05.lf.csv")));
    // Calling the timer's action directly runs one refresh tick. After the good file is served,
    // the same session recovers to 399/459 = 86.93%.
    session.window->Timer1_Action();
    QCOMPARE(session.text("StaticTextPer"), QStringLiteral("86.93% 使用"));
}

void TestAreaRefresh::fileWithoutFigure_data() {
    QTest::addColumn<QString>("area");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("good");
    QTest::addColumn<QByteArray>("empty"); // the same day's file before its first figure
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("percent");
    QTest::addColumn<QString>("usage");
    QTest::addColumn<QString>("supply");
    QTest::addColumn<QString>("tray");
    // The chart must count only hours with a real figure in the good file. The 2011 fixture,
    // stamped 23:20, has 23 such hours; Chugoku's full day has 24.
    QTest::addColumn<int>("columns"); // the chart's hours with an actual figure

    const QByteArray y2011 = fixtureBytes(QStringLiteral("juyo-j_2013-12-12_2320.sjis.csv"));
    QTest::newRow("tokyo2011") << "tokyo2011"
                               << "/forecast/html/images/juyo-j.csv" << y2011
                               << withoutFigures(y2011) << japan(2013, 12, 12, 23, 22)
                               << "76.26% 使用"
                               << "　使用電気量：3698万kW [22:00〜23:00]"
                               << "最大供給見込：4849万kW"
                               << "76%" << 23;
    const QByteArray chugoku = fixtureBytes(QStringLiteral("chugoku_juyo_07_2023-01-01.csv"));
    QTest::newRow("chugoku") << "chugoku"
                             << "/nw/jukyuu/sys/juyo_07_20230101.csv" << chugoku
                             << withoutFigures(chugoku) << japan(2023, 1, 1, 23, 58)
                             << "67.03% 使用"
                             << "　使用電気量：557万kW [23:00〜0:00]"
                             << "最大供給見込：831万kW"
                             << "67%" << 24;
}

void TestAreaRefresh::fileWithoutFigure() {
    QFETCH(QString, area);
    QFETCH(QString, path);
    QFETCH(QByteArray, good);
    QFETCH(QByteArray, empty);
    QFETCH(QDateTime, now);
    Session session(area, now, QStringLiteral("hour"));
    // Only the tooltip's first line, the tray title, is compared. The later outlook lines are not
    // checked here.
    const auto trayTip = [&session] {
        return session.window->emenu->trayIcon()->toolTip().section(u'\n', 0, 0);
    };
    // The legacy area's title is the bare text. Other areas append a space and their label,
    // matching `realFilesOfEveryArea`.
    const auto trayTitle = [&](const QString &title) {
        return area == kLegacyAreaKey ? title : title + u' ' + areaLabel(area);
    };

    // The run's first file has no figure: a plain state, never a figure made of nothing.
    session.server.serve(path, empty);
    session.start();
    QCOMPARE(session.env.quitter.codes, QList<int>());
    QCOMPARE(session.text("StaticTextPer"), QStringLiteral("未発表"));
    QCOMPARE(session.text("StaticText1"), QStringLiteral("　まだ発表されていません"));
    QCOMPARE(session.text("StaticText2"), QString());
    QCOMPARE(session.text("Message"), QString());
    QCOMPARE(session.window->RectangleBar->width(), 0);
    QCOMPARE(trayTip(), trayTitle(QStringLiteral("未発表")));

    // A good file, then one without figures again: every figure of the good one stays.
    session.server.serve(path, good);
    session.window->Timer1_Action();
    QTEST(session.text("StaticTextPer"), "percent");
    // The bar geometry and the advice text from the good file are captured, to prove that a
    // following file without figures leaves both unchanged.
    const QRect bar = session.window->RectangleBar->geometry();
    const QString advice = session.text("Message");
    QVERIFY(bar.width() > 0);
    // A file without figures after a good one changes no percent, usage, supply, advice, bar or
    // tray text. The good file's values are kept.
    session.server.serve(path, empty);
    session.window->Timer1_Action();
    QTEST(session.text("StaticTextPer"), "percent");
    QTEST(session.text("StaticText1"), "usage");
    QTEST(session.text("StaticText2"), "supply");
    QCOMPARE(session.text("Message"), advice);
    QCOMPARE(session.window->RectangleBar->geometry(), bar);
    QFETCH(QString, tray);
    QCOMPARE(trayTip(), trayTitle(tray));
    // The chart opened after the empty file must still have the good file's actual hours. The
    // empty file must not have replaced them with zeros.
    session.window->showChart();
    WindowChart *chart = test::topLevels<WindowChart>().value(0);
    QVERIFY(chart);
    QTEST(int(chart->chart().actual.size()), "columns");
    // The chart is closed so no `WindowChart` is left among the top-level windows after this test.
    chart->close();

    // After a failed download the kept figures come back with the next file without figures.
    session.server.notFound(path);
    session.window->Timer1_Action();
    QCOMPARE(session.text("StaticTextPer"), QStringLiteral("Error"));
    session.server.serve(path, empty);
    session.window->Timer1_Action();
    QTEST(session.text("StaticTextPer"), "percent");
    QTEST(session.text("StaticText1"), "usage");
}

void TestAreaRefresh::cutFileIsAFailedDownload_data() {
    QTest::addColumn<QString>("area");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QDateTime>("now");
    const QByteArray y2011 = fixtureBytes(QStringLiteral("juyo-j_2013-12-12_2320.sjis.csv"));
    const QByteArray tokyo = fixtureBytes(QStringLiteral("tokyo_juyo-d1-j_2026-02-05_1540.csv"));
    const QString legacyPath = QStringLiteral("/forecast/html/images/juyo-j.csv");
    const QString tokyoPath = QStringLiteral("/forecast/html/images/juyo-d1-j.csv");
    // "2013/12/12,11:00," is 17 bytes. Keeping indexOf + 18 bytes ends the file one character into
    // the first 11:00 row's figure, in the middle of a line.
    QTest::newRow("2011, cut in the 11:00 row")
        << "tokyo2011" << legacyPath << y2011.left(y2011.indexOf("2013/12/12,11:00,") + 18)
        << japan(2013, 12, 12, 23, 22);
    // `lastIndexOf` finds the last "2013/12/12,9:00," row. Cutting just before it leaves a file
    // that ends on a whole line but lacks the rest of that table.
    QTest::newRow("2011, cut in the five-minute table")
        << "tokyo2011" << legacyPath << y2011.left(y2011.lastIndexOf("2013/12/12,9:00,"))
        << japan(2013, 12, 12, 23, 22);
    QTest::newRow("today's, cut after 900 bytes")
        << "tokyo" << tokyoPath << tokyo.left(900) << japan(2026, 2, 5, 15, 45);
    // `chopped(4)` drops the last four bytes, so the final line loses its end.
    QTest::newRow("today's, last line without its end")
        << "tokyo" << tokyoPath << tokyo.chopped(4) << japan(2026, 2, 5, 15, 45);
}

// A cut file must count as a failed download: no quit, no fatal format message, the network error
// text, and an empty usage line.
void TestAreaRefresh::cutFileIsAFailedDownload() {
    QFETCH(QString, area);
    QFETCH(QString, path);
    QFETCH(QByteArray, bytes);
    QFETCH(QDateTime, now);
    Session session(area, now, QStringLiteral("hour"));
    session.server.serve(path, bytes);
    session.start();
    QCOMPARE(session.env.quitter.codes, QList<int>());
    QVERIFY(!session.env.messages.shown.contains(kFatalFormatMessage));
    QCOMPARE(session.text("StaticTextPer"), QStringLiteral("Error"));
    QCOMPARE(
        session.text("Message"),
        QStringLiteral("インターネット接続にてエラーが起きました。\r接続や設定を確認して下さい。"));
    QCOMPARE(session.text("StaticText1"), QString());
}

// The clock is three days after the file's 2013/12/12 23:20 stamp. The figures are still shown,
// and the stale-data note takes the message label.
void TestAreaRefresh::frozen2011File() {
    // Three days after its stamp the file's figures are shown with the note below the company's
    // message (none in this file: "0,").
    Session session(kLegacyAreaKey, japan(2013, 12, 15, 23, 22), QStringLiteral("hour"));
    session.server.serve("/forecast/html/images/juyo-j.csv",
                         fixtureBytes(QStringLiteral("juyo-j_2013-12-12_2320.sjis.csv")));
    session.start();
    QCOMPARE(session.text("StaticTextPer"), QStringLiteral("76.26% 使用"));
    QCOMPARE(session.text("TepcoMessage"),
             QStringLiteral("データは2013/12/12 23:20から更新されていません。"));
}

void TestAreaRefresh::deadlineOfTheArea_data() {
    QTest::addColumn<QString>("area");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("percent");
    // The server answers after 600 ms: past the 2011 file's deadline, within today's areas'.
    QTest::newRow("tokyo2011") << "tokyo2011"
                               << "/forecast/html/images/juyo-j.csv"
                               << "juyo-j_2013-12-12_2320.sjis.csv"
                               << "Error";
    QTest::newRow("tokyo") << "tokyo"
                           << "/forecast/html/images/juyo-d1-j.csv"
                           << "tokyo_juyo-d1-j_2026-02-05_1540.csv"
                           << "86.99% 使用";
}

// The 2011 download deadline is 300 ms and today's areas have 3000 ms. A reply delayed by 600 ms
// therefore fails only for tokyo2011, whose row expects "Error", while Tokyo's file gives 86.99%.
void TestAreaRefresh::deadlineOfTheArea() {
    QFETCH(QString, area);
    QFETCH(QString, path);
    QFETCH(QString, file);
    Session session(area, japan(2026, 2, 5, 15, 45), QStringLiteral("hour"));
    session.env.services.downloadDeadlineMs = 300;
    session.env.services.todayAreaDeadlineMs = 3000;
    session.server.serveDelayed(path, fixtureBytes(file), 600);
    session.start();
    QTEST(session.text("StaticTextPer"), "percent");
}

void TestAreaRefresh::areaLayoutFromTheStart() {
    // While an area's first file is awaited, and after it failed, its window shows the area's own
    // layout with a waiting or a failed text: none of the 2011 mode's placeholders, nothing of
    // Tokyo's outage panel.
    Session session(QStringLiteral("kyushu"), japan(2026, 2, 5, 15, 45), QStringLiteral("hour"));
    // The server never answers, so after this 1000 ms deadline the refresh must give up and show
    // the failed layout.
    session.env.services.todayAreaDeadlineMs = 1000;
    const QString path = QStringLiteral("/td_power_usages/csv/juyo-hourly-20260205.csv");
    session.server.neverAnswer(path);
    // The window is built without starting it, so the texts checked first are those shown before
    // any refresh has begun.
    session.window = std::make_unique<Window1>(session.env.services, session.preftext);
    // The label names are listed in the same order as the expected lists below. `texts()` reads
    // them in that order.
    const char *names[] = {"StaticTextPer", "Message",     "TepcoMessage",  "StaticText1",
                           "StaticText2",   "StaticText3", "StaticTextA1",  "StaticTextA2",
                           "StaticTextA3",  "StaticText4", "StaticTextPush"};
    const auto texts = [&] {
        QStringList shown;
        for (const char *name : names)
            shown << session.text(name);
        return shown;
    };
    // Every text label in the window is scanned. A label showing an untitled placeholder, Tokyo's
    // company name or the outage caption means a layout from another mode has leaked through.
    const auto placeholders = [&] {
        QStringList found;
        for (const TextLabel *label : session.window->findChildren<TextLabel *>())
            if (label->text() == u"名称未設定" || label->text() == u"Untitled" ||
                label->text().contains(u"東京電力") || label->text() == u"停電情報")
                found << label->objectName();
        return found;
    };
    const QString heading = QStringLiteral("【需給の見通し（九州エリア）】");
    const QString footnote =
        QStringLiteral("※需給の見通しは九州電力送配電と電力広域的運営推進機関の発表によります。");
    const QStringList waiting{"取得中…",
                              "九州エリアのデータを取得しています…",
                              "",
                              "",
                              "",
                              heading,
                              "本日：取得中…",
                              "明日：取得中…",
                              "広域予備率：取得中…",
                              footnote,
                              ""};
    QCOMPARE(texts(), waiting);
    QCOMPARE(placeholders(), QStringList());

    // Read while the file is asked for: the refresh waits for it inside its own event loop.
    QStringList pending, pendingPlaceholders;
    // The refresh waits for the file inside its own event loop. The server's `requestReceived`
    // signal is therefore delivered while `Event_Open` is still running, and the texts at that
    // moment are recorded.
    connect(&session.server, &LocalServer::requestReceived, this,
            [&](const LocalServer::Request &request) {
                if (request.path == path) {
                    pending = texts();
                    pendingPlaceholders = placeholders();
                }
            });
    session.window->Event_Open();
    // `QTRY_COMPARE` keeps processing events until the captured texts arrive and match the waiting
    // layout.
    QTRY_COMPARE(pending, waiting);
    QCOMPARE(pendingPlaceholders, QStringList());

    // The wait allows up to 5000 ms, well past the 1000 ms deadline, for "Error" to appear.
    QTRY_COMPARE_WITH_TIMEOUT(session.text("StaticTextPer"), QStringLiteral("Error"), 5000);
    // After the failure each outlook line reads "取得できません". The last line carries the fixed clock's
    // time, 15:45:00, with the last-checked suffix.
    QCOMPARE(texts(),
             (QStringList{"Error",
                          QStringLiteral("インターネット接続にてエラーが起きました。") + QChar(13) +
                              QStringLiteral("接続や設定を確認して下さい。"),
                          "", "", "", heading, "本日：取得できません", "明日：取得できません",
                          "広域予備率：取得できません", footnote, "15:45:00 最終確認"}));
    QCOMPARE(placeholders(), QStringList());
}

void TestAreaRefresh::tableOfThePreferencesFolder() {
    // The preferences folder's table, not the shipped one, says where the area's file is.
    Session session(QStringLiteral("kyushu"), japan(2023, 1, 1, 23, 58), QStringLiteral("hour"));
    QFile table(QDir(session.env.prefDir.path()).filePath(kAreaTableFileName));
    QVERIFY(table.open(QIODevice::WriteOnly));
    // The table in the preferences folder gives Kyushu a file address containing {YYYYMMDD}. The
    // test expects the request for 2023/1/1 at /kyushu/20230101.csv on the local server.
    table.write(R"({"areas": [
      {"key": "kyushu", "label": "九州（移転先）", "operator": "九州電力送配電",
       "file": "https://moved.example/kyushu/{YYYYMMDD}.csv", "page": "https://moved.example/"},
      {"key": "tokyo2011", "label": "東京電力（2011年形式）", "operator": "東京電力",
       "file": "/forecast/html/images/juyo-j.csv", "page": "/forecast/index-j.html"}]})");
    table.close();
    session.server.serve("/kyushu/20230101.csv",
                         fixtureBytes(QStringLiteral("chugoku_juyo_07_2023-01-01.csv")));
    session.start();
    QCOMPARE(session.demandRequests(), QStringList{QStringLiteral("/kyushu/20230101.csv")});
    // The window title takes its label from the table in the preferences folder, not from the
    // area's usual name.
    QCOMPARE(session.window->windowTitle(), QStringLiteral("Kapparo for Mac（九州（移転先））"));
    QCOMPARE(session.text("StaticTextPer"), QStringLiteral("67.03% 使用"));
    // An accepted table gives no message at all about the area table.
    QCOMPARE(session.areaTableMessages(), QStringList());
}

void TestAreaRefresh::unreadableTableIsSaidOnce() {
    Session session(QStringLiteral("chugoku"), japan(2023, 1, 1, 23, 58), QStringLiteral("hour"));
    QFile table(QDir(session.env.prefDir.path()).filePath(kAreaTableFileName));
    QVERIFY(table.open(QIODevice::WriteOnly));
    // The single entry's "file" is an ftp address, neither a path starting with "/" nor http(s).
    // The whole table is rejected, and the shipped table is used instead.
    table.write(R"({"areas": [{"key": "tokyo2011", "label": "東京", "operator": "東京電力",
                                "file": "ftp://old.example/juyo.csv", "page": "/p.html"}]})");
    table.close();
    session.server.serve("/nw/jukyuu/sys/juyo_07_20230101.csv",
                         fixtureBytes(QStringLiteral("chugoku_juyo_07_2023-01-01.csv")));
    session.start();
    // A second refresh runs so the test can check that the rejection is reported once, not on
    // every tick.
    session.window->Timer1_Action();
    QCOMPARE(session.areaTableMessages(),
             QStringList{
                 QStringLiteral("エリアの表 com.brisklane.Kapparo.areas.json は使いません。\r"
                                "1番目のエリア（tokyo2011）の「file」が / で始まるパスでも http(s) "
                                "のアドレスでもありません。\r同梱の表を使います。")});
    // The shipped table serves the area chosen.
    QCOMPARE(session.text("StaticTextPer"), QStringLiteral("67.03% 使用"));
}

void TestAreaRefresh::windowsShowTheArea() {
    Session session(QStringLiteral("kyushu"), japan(2026, 2, 5, 15, 0), QStringLiteral("hour"));
    // The operator's page is served as UTF-8 HTML at the path the forecast window is expected to
    // load.
    session.server.serve("/td_power_usages/pc.html", "<html><body><p>でんき予報</p></body></html>",
                         200, {{"Content-Type", "text/html; charset=utf-8"}});
    session.start();
    QCOMPARE(session.window->windowTitle(), QStringLiteral("Kapparo for Mac（九州エリア）"));

    session.window->showAbout();
    auto *about = test::topLevels<WindowAbout>().value(0);
    QVERIFY(about);
    QCOMPARE(about->windowTitle(), QStringLiteral("九州エリア（九州電力送配電）"));

    // The forecast window loads the operator's page and carries the operator's name.
    session.window->findChild<QPushButton *>("BevelButton1")->click();
    auto *forecast = test::topLevels<Window2>().value(0);
    QVERIFY(forecast);
    QCOMPARE(forecast->windowTitle(), QStringLiteral("九州電力送配電"));
    const auto pageRequested = [&session] {
        for (const auto &request : session.server.requests()) {
            if (request.method == "GET" && request.path == u"/td_power_usages/pc.html")
                return true;
        }
        return false;
    };
    // The page load is asynchronous in the web view. The test waits up to 20 s for the GET of the
    // operator's page to reach the server.
    QTRY_VERIFY_WITH_TIMEOUT(pageRequested(), 20000);

    // Back to tokyo2011 through the area setting: every title as before, and the open forecast
    // window shows that area's page.
    session.server.serve("/forecast/index-j.html", "<html><body><p>東京電力</p></body></html>", 200,
                         {{"Content-Type", "text/html; charset=utf-8"}});
    // Switching to tokyo2011 retitles all three windows at once. The forecast window already open
    // loads the legacy page rather than a new window opening.
    QVERIFY(session.window->setArea(kLegacyAreaKey));
    QCOMPARE(session.window->windowTitle(), QStringLiteral("Kapparo for Mac"));
    QCOMPARE(about->windowTitle(), QStringLiteral("名称未設定"));
    QCOMPARE(forecast->windowTitle(), QStringLiteral("東京電力"));
    const auto legacyPageRequested = [&session] {
        for (const auto &request : session.server.requests()) {
            if (request.method == "GET" && request.path == u"/forecast/index-j.html")
                return true;
        }
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(legacyPageRequested(), 20000);
    // Exactly one `Window2` exists after the switch, so `setArea` reused the open forecast window.
    QCOMPARE(test::topLevels<Window2>().size(), 1);
}

void TestAreaRefresh::forecastPageWithoutWebEngine() {
    // As root without the sandbox switched off the web engine would end the process: the page
    // opens in the desktop's browser instead, and the monitor runs on.
    Session session(QStringLiteral("kyushu"), japan(2026, 2, 5, 15, 0), QStringLiteral("hour"));
    // With the web engine reported unusable, the button must hand the operator's page to the
    // desktop's URL handler and create no `Window2`.
    session.env.services.webEngineUsable = [] { return false; };
    session.start();
    UrlRecorder browser;
    // http URLs are routed to the recorder's "open" slot only around the click. The handler is
    // removed right after, so no later test opens a URL through it.
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &browser, "open");
    session.window->findChild<QPushButton *>("BevelButton1")->click();
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    // The address handed over is the local server's base URL followed by Kyushu's page path.
    QCOMPARE(browser.opened, QList<QUrl>{QUrl(session.server.baseUrl() +
                                              QStringLiteral("/td_power_usages/pc.html"))});
    QCOMPARE(test::topLevels<Window2>().size(), 0);
    QCOMPARE(session.env.quitter.codes, QList<int>());
}

void TestAreaRefresh::webEngineStart_data() {
    QTest::addColumn<bool>("root");
    QTest::addColumn<bool>("sandboxDisabled");
    QTest::addColumn<QString>("flags");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("usable");
    // The web engine is unusable only for root when no opt-out is present. The opt-outs are the
    // variable, a "--no-sandbox" token in the flags, or that switch on the command line.
    QTest::newRow("a user") << false << false << "" << QStringList{"kapparo"} << true;
    QTest::newRow("root") << true << false << "" << QStringList{"kapparo"} << false;
    QTest::newRow("root, variable set") << true << true << "" << QStringList{"kapparo"} << true;
    QTest::newRow("root, flag") << true << false << "--disable-gpu --no-sandbox"
                                << QStringList{"kapparo"} << true;
    // "--no-sandboxes" is a different token and does not count, so the check needs the whole
    // switch, not a prefix of it.
    QTest::newRow("root, other flags")
        << true << false << "--no-sandboxes" << QStringList{"kapparo"} << false;
    QTest::newRow("root, command line")
        << true << false << "" << QStringList{"kapparo", "--no-sandbox"} << true;
}

void TestAreaRefresh::webEngineStart() {
    QFETCH(bool, root);
    QFETCH(bool, sandboxDisabled);
    QFETCH(QString, flags);
    QFETCH(QStringList, arguments);
    // The struct is filled in the order root, sandbox variable, flags, arguments, and the result
    // is compared with the row's "usable".
    QTEST(webEngineCanStart({root, sandboxDisabled, flags, arguments}), "usable");
}

// `QTEST_MAIN` creates the application and runs every private slot. The moc include is needed
// because the `Q_OBJECT` classes are declared in this .cpp file.
QTEST_MAIN(TestAreaRefresh)
#include "tst_area_refresh.moc"
