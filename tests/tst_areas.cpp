// The areas as data: the shipped table and its replacement in the preferences folder, the area
// file, the addresses with Japan's date, and the choice of the previous day's file.
#include "core/Areas.h"
#include "demand/DemandReading.h"
#include "tests/support/TestSeams.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QTimeZone>

#include <unistd.h>

using namespace kapparo;

// Declared before the JSON texts below: moc does not read raw string literals.
class TestAreas : public QObject {
    Q_OBJECT
private slots:
    void shippedTable_data();
    void shippedTable();
    void tableInThePreferencesFolderReplacesTheShippedOne();
    void invalidTableIsIgnored_data();
    void invalidTableIsIgnored();
    void firstStart_data();
    void firstStart();
    void areaFile_data();
    void areaFile();
    void areaFileIsReplacedWhole();
    void areaBaseUrlReplacesSchemeHostAndPort();
    void dateInTheAddressIsJapans_data();
    void dateInTheAddressIsJapans();
    void dateFollowsTheMachinesZone();
    void previousDayJustAfterMidnight_data();
    void previousDayJustAfterMidnight();
    void textsShowTheArea();
};

namespace {

// The three base addresses given to areaFileUrl and areaPageUrl. The expected rows show that an
// area path beginning with / resolves against the first of them, port included, while a full
// address in the table stays as written.
const Endpoints kEndpoints{QStringLiteral("http://forecast.test:8080"),
                           QStringLiteral("http://outage.test"),
                           QStringLiteral("http://update.test")};

// Opening for writing truncates an existing file. If the open fails, QVERIFY fails the current
// test but returns only from this helper, so the caller carries on with nothing written.
void writeFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Gives the text "<missing>" when the file cannot be opened, so a data column can compare an
// absent file like any other content. An existing empty file reads as an empty array, which
// differs from that text.
QByteArray readFile(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// A valid table of two areas whose Hokkaido entry has moved to another host. tokyo2011 is not
// the first entry: an unknown key means tokyo2011, not whatever comes first. A top-level key of
// another kind of setting is no fault.
const QByteArray kMovedTable = R"({"reserve": {"file": "/reserve.csv"}, "areas": [
  {"key": "hokkaido", "label": "北海道エリア", "operator": "北海道電力ネットワーク",
   "file": "https://moved.example/juyo_01_{YYYYMMDD}.csv", "page": "https://moved.example/"},
  {"key": "tokyo2011", "label": "東京電力（2011年形式）", "operator": "東京電力",
   "file": "/forecast/html/images/juyo-j.csv", "page": "/forecast/index-j.html"}
]})";

// Builds the exact message that parseAreaTable and loadAreaTable are expected to return: a fixed
// line naming the rejected table, then the reason passed in, then a fixed line saying the shipped
// table is used. The three are joined by single CR characters, with none at the end.
QString refusal(const char *why) {
    return QStringLiteral("エリアの表 com.brisklane.Kapparo.areas.json は使いません。\r") +
           QString::fromUtf8(why) + QStringLiteral("\r同梱の表を使います。");
}

// A successfully read reading in today's layout with a chosen row. The rows of
// previousDayJustAfterMidnight treat row 0 as nothing published yet and a positive row as a
// published hour, so the number passed decides which case the reading stands for.
DemandReading readingWithRow(int row) {
    DemandReading reading;
    reading.kind = DemandReading::Kind::Read;
    reading.parse.layout = DemandLayout::Today;
    reading.parse.rowChosen = true;
    reading.parse.row = row;
    return reading;
}

} // namespace

// One row per shipped area, eleven in all to match the size check. Each file column is the address
// expected for the test's fixed day: a dated area shows the day as yyyyMMdd, while chubu, tokyo
// and tokyo2011 keep a fixed file name.
void TestAreas::shippedTable_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("operatorName");
    QTest::addColumn<QString>("file"); // for Japan's day 2026-02-05

    // Each row is tagged with the area key itself, so a failing row names its area in the test
    // output.
    const auto row = [](const char *key, const char *label, const char *op, const char *file) {
        QTest::newRow(key) << QString::fromUtf8(key) << QString::fromUtf8(label)
                           << QString::fromUtf8(op) << QString::fromUtf8(file);
    };
    // tokyo2011's file is only a path, so it lands on the first endpoint with that endpoint's
    // port. tokyo's file is a full address and keeps its own host.
    row("tokyo2011", "東京電力（2011年形式）", "東京電力",
        "http://forecast.test:8080/forecast/html/images/juyo-j.csv");
    row("hokkaido", "北海道エリア", "北海道電力ネットワーク",
        "https://denkiyoho.hepco.co.jp/area/data/juyo_01_20260205.csv");
    row("tohoku", "東北エリア", "東北電力ネットワーク",
        "https://setsuden.nw.tohoku-epco.co.jp/common/demand/juyo_02_20260205.csv");
    row("tokyo", "東京エリア", "東京電力パワーグリッド",
        "https://www.tepco.co.jp/forecast/html/images/juyo-d1-j.csv");
    row("chubu", "中部エリア", "中部電力パワーグリッド",
        "https://powergrid.chuden.co.jp/denki_yoho_content_data/juyo_cepco003.csv");
    row("hokuriku", "北陸エリア", "北陸電力送配電",
        "https://www.rikuden.co.jp/nw/denki-yoho/csv/juyo_05_20260205.csv");
    row("kansai", "関西エリア", "関西電力送配電",
        "https://www.kansai-td.co.jp/yamasou/juyo_06_20260205.csv");
    row("chugoku", "中国エリア", "中国電力ネットワーク",
        "https://www.energia.co.jp/nw/jukyuu/sys/juyo_07_20260205.csv");
    row("shikoku", "四国エリア", "四国電力送配電",
        "https://www.yonden.co.jp/nw/denkiyoho/juyo_08_20260205.csv");
    row("kyushu", "九州エリア", "九州電力送配電",
        "https://www.kyuden.co.jp/td_power_usages/csv/juyo-hourly-20260205.csv");
    row("okinawa", "沖縄エリア", "沖縄電力",
        "https://www.okiden.co.jp/denki2/juyo_10_20260205.csv");
}

// Every row also checks the table as a whole: eleven entries, with tokyo2011 first, which is the
// entry areaFor falls back to.
void TestAreas::shippedTable() {
    QFETCH(QString, key);
    QFETCH(QString, label);
    QFETCH(QString, operatorName);
    QFETCH(QString, file);
    const AreaTable table = shippedAreaTable();
    QCOMPARE(table.size(), 11);
    QCOMPARE(table.first().key, kLegacyAreaKey);
    const Area area = areaFor(table, key);
    QCOMPARE(area.key, key);
    QCOMPARE(area.label, label);
    QCOMPARE(area.operatorName, operatorName);
    // The fixed day goes through areaFileUrl, which writes it into dated names and leaves fixed
    // names unchanged.
    QCOMPARE(areaFileUrl(area, QDate(2026, 2, 5), kEndpoints), QUrl(file));
    // Tokyo's page, in both of its layouts, stays the forecast server's page.
    const QUrl page = areaPageUrl(area, kEndpoints);
    // Both tokyo keys have pages given as paths, so they resolve on the forecast endpoint. Every
    // other shipped page is a full https address.
    if (key.startsWith(u"tokyo"))
        QCOMPARE(page, QUrl("http://forecast.test:8080/forecast/index-j.html"));
    else
        QCOMPARE(page.scheme(), QStringLiteral("https"));
}

// A valid table in the preferences folder replaces the shipped one as a whole rather than merging
// with it. Afterwards only its two entries exist, and hokkaido's file follows its new address with
// the day filled in.
void TestAreas::tableInThePreferencesFolderReplacesTheShippedOne() {
    test::TestEnvironment env;
    writeFile(QDir(env.prefDir.path()).filePath(kAreaTableFileName), kMovedTable);
    const AreaTable table = loadAreaTable(env.prefDir.path());
    QCOMPARE(table.size(), 2);
    QCOMPARE(areaFileUrl(areaFor(table, "hokkaido"), QDate(2026, 2, 5), kEndpoints),
             QUrl("https://moved.example/juyo_01_20260205.csv"));
    // An area the replacement does not list is unknown: tokyo2011.
    QCOMPARE(areaFor(table, "kyushu").key, kLegacyAreaKey);
}

// Each row pairs the bytes of a table with the exact message expected; an empty message means the
// table is accepted. Messages count entries from 1 and, where an entry has a key, name it in
// parentheses.
void TestAreas::invalidTableIsIgnored_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("error");
    // A minimal valid tokyo2011 entry. Every table built below starts with it, so only the text
    // added after it decides the outcome.
    const QByteArray legacy = R"({"key": "tokyo2011", "label": "L", "operator": "O",
                                  "file": "/f.csv", "page": "/p.html"})";
    // The added text must begin with its own comma, as area() and the literal rows do, so that it
    // follows the legacy entry inside the array.
    const auto table = [&legacy](const QByteArray &more) {
        return R"({"areas": [)" + legacy + more + "]}";
    };
    // Entries differ only in their key (a1, a2, ...). None clashes with another, so only their
    // number can reach the limit.
    const auto area = [](int i) {
        return QStringLiteral(R"(, {"key": "a%1", "label": "L", "operator": "O", "file": "/f.csv",
                                 "page": "/p.html"})")
            .arg(i)
            .toUtf8();
    };
    // Ninety-nine generated entries. With the legacy entry in front, a table of them holds exactly
    // 100 areas.
    QByteArray hundredAreas;
    for (int i = 1; i < 100; ++i)
        hundredAreas += area(i);
    // Within the limit by bytes, but not one byte more.
    const QByteArray padded = table({}) + QByteArray(1024 * 1024 - table({}).size(), ' ');
    // Text that is not JSON is reported with a byte position, as is kMovedTable cut in the middle.
    QTest::newRow("not JSON") << QByteArray("areas = tokyo2011")
                              << refusal("JSONとして読めません（1バイト目）。");
    QTest::newRow("cut short") << kMovedTable.left(kMovedTable.size() / 2)
                               << refusal("JSONとして読めません（212バイト目）。");
    // An areas value that is an object instead of an array counts as no list at all.
    QTest::newRow("no areas array") << QByteArray(R"({"areas": {"key": "tokyo2011"}})")
                                    << refusal("「areas」の一覧がありません。");
    QTest::newRow("array at the top")
        << "[" + legacy + "]" << refusal("全体が { } のオブジェクトではありません。");
    // Even when otherwise valid, a table is refused without tokyo2011, the entry that unknown keys
    // fall back to.
    QTest::newRow("no tokyo2011") << QByteArray(R"({"areas": [{"key": "x", "label": "L",
        "operator": "O", "file": "/f.csv", "page": "/p.html"}]})")
                                  << refusal("「tokyo2011」のエリアがありません。");
    // The duplicate is the second entry, so the message names it by position and key.
    QTest::newRow("key twice") << table("," + legacy)
                               << refusal("2番目のエリア（tokyo2011）の「key」が前のエリアと重な"
                                          "っています。");
    // An empty label and a number in its place give the same message.
    QTest::newRow("empty label") << table(R"(, {"key": "x", "label": "", "operator": "O",
        "file": "/f.csv", "page": "/p.html"})")
                                 << refusal("2番目のエリア（x）の「label」が空か、文字列ではありま"
                                            "せん。");
    QTest::newRow("number for a text") << table(R"(, {"key": "x", "label": 1, "operator": "O",
        "file": "/f.csv", "page": "/p.html"})")
                                       << refusal("2番目のエリア（x）の「label」が空か、文字列では"
                                                  "ありません。");
    // With no usable key, the message has no key in parentheses.
    QTest::newRow("no key") << table(R"(, {"label": "L", "operator": "O",
        "file": "/f.csv", "page": "/p.html"})")
                            << refusal("2番目のエリアの「key」が空か、文字列ではありません。");
    QTest::newRow("ftp address") << table(R"(, {"key": "x", "label": "L", "operator": "O",
        "file": "ftp://host/f.csv", "page": "/p.html"})")
                                 << refusal("2番目のエリア（x）の「file」が / で始まるパスでも "
                                            "http(s) のアドレスでもありません。");
    QTest::newRow("address without host") << table(R"(, {"key": "x", "label": "L",
        "operator": "O", "file": "/f.csv", "page": "https:///p.html"})")
                                          << refusal("2番目のエリア（x）の「page」が / で始まるパ"
                                                     "スでも http(s) のアドレスでもありません。");
    QTest::newRow("entry not an object")
        << table(", \"hokkaido\"") << refusal("2番目のエリアが { } のオブジェクトではありません。");
    // One hundred and one entries (the legacy one, 99 generated, and a100) is one past the limit.
    QTest::newRow("101 areas") << table(hundredAreas + area(100))
                               << refusal("エリアが101件あり、上限の100件を超えています。");
    // padded is exactly 1,048,576 bytes: the table followed by spaces. One more space makes
    // 1,048,577, which is refused on size alone, although trailing whitespace leaves the JSON
    // itself valid.
    QTest::newRow("over 1 MB") << padded + ' ' << refusal("ファイルが1 MBを超えています。");
    // At the limits the table is used.
    QTest::newRow("100 areas") << table(hundredAreas) << QString();
    // Exactly 100 areas and exactly 1 MB are accepted, so both limits are inclusive.
    QTest::newRow("1 MB") << padded << QString();
}

// Runs each row through both entry points: parseAreaTable on the bytes, and loadAreaTable on the
// same bytes written to the preferences folder. Both must give the same message.
void TestAreas::invalidTableIsIgnored() {
    QFETCH(QByteArray, json);
    QFETCH(QString, error);
    QString parseError;
    // A value comes back exactly when no message is expected.
    QCOMPARE(parseAreaTable(json, &parseError).has_value(), error.isEmpty());
    QCOMPARE(parseError, error);
    test::TestEnvironment env;
    writeFile(QDir(env.prefDir.path()).filePath(kAreaTableFileName), json);
    QString loadError;
    const AreaTable loaded = loadAreaTable(env.prefDir.path(), &loadError);
    QCOMPARE(loadError, error);
    // On refusal the loader returns the shipped table. An accepted table here has placeholder
    // labels and at most 100 entries, so it cannot equal the shipped one; the inequality shows the
    // file was used.
    if (!error.isEmpty())
        QCOMPARE(loaded, shippedAreaTable());
    else
        QVERIFY(loaded != shippedAreaTable());
}

// Columns: whether a preference file exists, the area file's content before the call, the area
// then in effect, and the area file's content afterwards.
void TestAreas::firstStart_data() {
    QTest::addColumn<bool>("prefFile");
    QTest::addColumn<QByteArray>("areaFile"); // "<missing>" for none
    QTest::addColumn<QString>("area");
    QTest::addColumn<QByteArray>("written");
    // With neither file the user is new, and tokyo is written to the area file.
    QTest::newRow("first start") << false << QByteArray("<missing>") << "tokyo"
                                 << QByteArray("<area>tokyo</area>\r");
    // Someone who used Kapparo before keeps the 2011 file.
    QTest::newRow("preference file, no area file")
        << true << QByteArray("<missing>") << "tokyo2011" << QByteArray("<missing>");
    // An existing area file is left as it was, whether or not a preference file exists.
    QTest::newRow("area chosen before") << false << QByteArray("<area>kyushu</area>\r") << "kyushu"
                                        << QByteArray("<area>kyushu</area>\r");
    QTest::newRow("both files") << true << QByteArray("<area>okinawa</area>\r") << "okinawa"
                                << QByteArray("<area>okinawa</area>\r");
}

// Sets up the files, runs settleFirstStartArea once, then checks the area file's bytes and the
// area that readAreaKey then yields through the shipped table.
void TestAreas::firstStart() {
    QFETCH(bool, prefFile);
    QFETCH(QByteArray, areaFile);
    QFETCH(QString, area);
    QFETCH(QByteArray, written);
    test::TestEnvironment env;
    const QString path = QDir(env.prefDir.path()).filePath(kAreaFileName);
    // A preference file stands for earlier use. The area file then stays absent, and areaFor maps
    // what readAreaKey gives to tokyo2011.
    if (prefFile)
        env.writePrefFile("<prefversion>1</prefversion>\r");
    if (areaFile != "<missing>")
        writeFile(path, areaFile);
    settleFirstStartArea(env.prefDir.path());
    QCOMPARE(readFile(path), written);
    // areaFor turns whatever readAreaKey returns into a shipped area, with tokyo2011 for anything
    // unknown.
    QCOMPARE(areaFor(shippedAreaTable(), readAreaKey(env.prefDir.path())).key, area);
    // The preference file itself is never written by it.
    QCOMPARE(QFile::exists(env.prefFilePath()), prefFile);
}

// Every missing, empty or unknown value falls back to tokyo2011. Keys match case-sensitively, and
// the area element is found among other text and with line feeds instead of CR.
void TestAreas::areaFile_data() {
    QTest::addColumn<QByteArray>("bytes"); // "<missing>" for no file
    QTest::addColumn<QString>("area");
    QTest::newRow("missing") << QByteArray("<missing>") << "tokyo2011";
    QTest::newRow("empty file") << QByteArray() << "tokyo2011";
    QTest::newRow("empty value") << QByteArray("<area></area>\r") << "tokyo2011";
    QTest::newRow("unknown key") << QByteArray("<area>osaka</area>\r") << "tokyo2011";
    QTest::newRow("letter case differs") << QByteArray("<area>Hokkaido</area>\r") << "tokyo2011";
    QTest::newRow("as written") << QByteArray("<area>kyushu</area>\r") << "kyushu";
    QTest::newRow("line feed, text around") << QByteArray("x\n<area>okinawa</area>\n") << "okinawa";
}

// First reads each starting content, then saves over it and reads the result back.
void TestAreas::areaFile() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, area);
    test::TestEnvironment env;
    const QString path = QDir(env.prefDir.path()).filePath(kAreaFileName);
    if (bytes != "<missing>")
        writeFile(path, bytes);
    QCOMPARE(areaFor(shippedAreaTable(), readAreaKey(env.prefDir.path())).key, area);

    // Written as one line ended by CR; the preference file is not touched.
    QVERIFY(saveAreaKey(env.prefDir.path(), QStringLiteral("chubu")));
    // The save replaced whatever the file held, and in the "<missing>" row it created the file.
    QCOMPARE(readFile(path), QByteArray("<area>chubu</area>\r"));
    QCOMPARE(readAreaKey(env.prefDir.path()), QStringLiteral("chubu"));
    // Neither TestEnvironment nor saveAreaKey creates the preference file.
    QVERIFY(!QFile::exists(env.prefFilePath()));
}

// Shows that a save writes a new file and puts it in place of the old one, rather than rewriting
// the old file's bytes.
void TestAreas::areaFileIsReplacedWhole() {
    test::TestEnvironment env;
    const QString path = QDir(env.prefDir.path()).filePath(kAreaFileName);
    writeFile(path, "<area>hokkaido</area>\r");
    // A second name for the old file: a save that rewrote the file in place would change it too.
    const QString oldName = path + QStringLiteral(".old");
    // POSIX link returns 0 on success. Both names then refer to one file until the save replaces
    // the directory entry under path.
    QCOMPARE(::link(QFile::encodeName(path).constData(), QFile::encodeName(oldName).constData()),
             0);
    QVERIFY(saveAreaKey(env.prefDir.path(), QStringLiteral("kansai")));
    QCOMPARE(readFile(path), QByteArray("<area>kansai</area>\r"));
    QCOMPARE(readFile(oldName), QByteArray("<area>hokkaido</area>\r"));

    // A folder that cannot take the file leaves the old one as it was.
    QVERIFY(!saveAreaKey(path, QStringLiteral("tohoku")));
    // path is the area file itself, so used as a folder it cannot take a new file; an empty folder
    // name fails too. After both attempts, the saved kansai is still there.
    QVERIFY(!saveAreaKey(QString(), QStringLiteral("tohoku")));
    QCOMPARE(readFile(path), QByteArray("<area>kansai</area>\r"));
}

// With areaBase set, a full address in the table keeps its path but takes the base's scheme, host
// and port. Paths in the table still go to the forecast endpoint.
void TestAreas::areaBaseUrlReplacesSchemeHostAndPort() {
    Endpoints endpoints = kEndpoints;
    // A base with a port: hokkaido's file becomes the same path on this host and port, with the
    // day filled in.
    endpoints.areaBase = QStringLiteral("http://127.0.0.1:18080");
    const AreaTable table = shippedAreaTable();
    QCOMPARE(areaFileUrl(areaFor(table, "hokkaido"), QDate(2026, 2, 6), endpoints),
             QUrl("http://127.0.0.1:18080/area/data/juyo_01_20260206.csv"));
    QCOMPARE(areaPageUrl(areaFor(table, "kansai"), endpoints),
             QUrl("http://127.0.0.1:18080/denkiyoho/index.html"));
    // Paths stay on the forecast server, tokyo2011's file exactly as before.
    QCOMPARE(areaFileUrl(areaFor(table, "tokyo2011"), QDate(2026, 2, 6), endpoints),
             endpoints.demandFile());
    // demandFile() and forecastPage() are the legacy mode's addresses, so areaBase leaves
    // tokyo2011's file and tokyo's page unaffected.
    QCOMPARE(areaPageUrl(areaFor(table, "tokyo"), endpoints), endpoints.forecastPage());
    // A base without a port takes the scheme's own.
    endpoints.areaBase = QStringLiteral("https://mirror.test/");
    // A trailing slash on the base does not double the slash before the path, and with no port the
    // default https port applies.
    QCOMPARE(areaFileUrl(areaFor(table, "tokyo"), QDate(2026, 2, 6), endpoints),
             QUrl("https://mirror.test/forecast/html/images/juyo-d1-j.csv"));
}

void TestAreas::dateInTheAddressIsJapans_data() {
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("file");
    // The zone is attached to each value, so japanTime converts the instant itself and the test
    // machine's zone plays no part.
    const auto at = [](int day, int hour, int minute, const char *zone) {
        return QDateTime(QDate(2026, 2, day), QTime(hour, minute), QTimeZone(zone));
    };
    // 2026-02-05 23:30 in Los Angeles is already the 6th in Japan.
    QTest::newRow("Los Angeles evening") << at(5, 23, 30, "America/Los_Angeles") << "20260206";
    // In winter Los Angeles is UTC−8, so 06:59 there is 14:59 UTC, which is 23:59 in Japan (UTC+9)
    // on the same day.
    QTest::newRow("Los Angeles morning") << at(5, 6, 59, "America/Los_Angeles") << "20260205";
    // 14:59 UTC is 23:59 in Japan; one minute later, at 15:00 UTC, Japan's day turns over.
    QTest::newRow("UTC before 15:00") << at(5, 14, 59, "UTC") << "20260205";
    QTest::newRow("UTC from 15:00") << at(5, 15, 0, "UTC") << "20260206";
    // Kiritimati is UTC+14, so 04:00 there is 14:00 UTC of its previous day, which is 23:00 in
    // Japan. Its later calendar day gives the earlier Japanese one.
    QTest::newRow("Kiritimati, a day ahead") << at(6, 4, 0, "Pacific/Kiritimati") << "20260205";
    QTest::newRow("Japan") << at(6, 0, 0, "Asia/Tokyo") << "20260206";
}

// Only the date of japanTime's result is used. okinawa's shipped file carries the date, so the
// file name shows which day was chosen.
void TestAreas::dateInTheAddressIsJapans() {
    QFETCH(QDateTime, now);
    QFETCH(QString, file);
    const QDate day = japanTime(now).date();
    QCOMPARE(areaFileUrl(areaFor(shippedAreaTable(), "okinawa"), day, kEndpoints).fileName(),
             QStringLiteral("juyo_10_") + file + QStringLiteral(".csv"));
}

// TZ followed by tzset changes the zone the process uses for local time. A QDateTime built without
// a zone is read in that zone, so the same clock reading is a different instant in each case.
void TestAreas::dateFollowsTheMachinesZone() {
    // The clock seam hands over local time: the machine's zone decides what that instant is.
    const QByteArray saved = qgetenv("TZ");
    // Built without a zone, so it is local time.
    const QDateTime local(QDate(2026, 2, 5), QTime(20, 0));
    const struct {
        const char *zone;
        QDate japanDay;
    } cases[] = {{"America/New_York", {2026, 2, 6}}, // 01:00 of the 6th in Japan
                 {"Europe/London", {2026, 2, 6}},    // 05:00 of the 6th
                 {"Asia/Tokyo", {2026, 2, 5}}};
    for (const auto &c : cases) {
        qputenv("TZ", c.zone);
        tzset();
        // Rebuilt from date and time on each pass, so the value is read as local time in the zone
        // just set.
        QCOMPARE(japanTime(QDateTime(local.date(), local.time())).date(), c.japanDay);
    }
    // A TZ that was unset before is unset again, not set to an empty value; the tzset after it
    // makes the restored zone take effect.
    if (saved.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", saved);
    tzset();
}

// The rows give the rule. The previous day's file is wanted only when all of these hold: it is
// before 03:00 in Japan, the area's file name carries a date, and today's download failed (-1) or
// has no published row (0).
void TestAreas::previousDayJustAfterMidnight_data() {
    QTest::addColumn<QString>("area");
    QTest::addColumn<QTime>("japanTime");
    QTest::addColumn<int>("todayRow"); // -1: today's download failed
    QTest::addColumn<bool>("wanted");
    QTest::newRow("00:10, today's file missing") << "hokkaido" << QTime(0, 10) << -1 << true;
    QTest::newRow("00:10, nothing published") << "hokkaido" << QTime(0, 10) << 0 << true;
    QTest::newRow("02:59, nothing published") << "kansai" << QTime(2, 59) << 0 << true;
    QTest::newRow("00:10, a published row") << "hokkaido" << QTime(0, 10) << 1 << false;
    // 02:59 is the last minute the rule applies and 03:00 the first it does not.
    QTest::newRow("03:00, nothing published") << "kansai" << QTime(3, 0) << 0 << false;
    QTest::newRow("14:00, today's file missing") << "kansai" << QTime(14, 0) << -1 << false;
    // chubu's file name has no date, so it never gets the previous day; the tokyo2011 row below is
    // the legacy mode, which never does either.
    QTest::newRow("fixed file name") << "chubu" << QTime(0, 10) << -1 << false;
    QTest::newRow("tokyo2011") << "tokyo2011" << QTime(0, 10) << -1 << false;
}

void TestAreas::previousDayJustAfterMidnight() {
    QFETCH(QString, area);
    QFETCH(QTime, japanTime);
    QFETCH(int, todayRow);
    QFETCH(bool, wanted);
    // A default DemandReading stands for a failed download.
    const DemandReading today = todayRow < 0 ? DemandReading{} : readingWithRow(todayRow);
    // The later of the two days, at the row's time in Japan's zone.
    const QDateTime now(QDate(2026, 2, 6), japanTime, QTimeZone("Asia/Tokyo"));
    QCOMPARE(wantsPreviousDay(today, areaFor(shippedAreaTable(), area), now), wanted);

    // Of the two, the one with a published row is shown; the previous day's only when today's
    // has none.
    const DemandReading previous = readingWithRow(24);
    // A reading with a published row (row > 0) wins; with row 0 or a failed reading, the previous
    // day's row 24 is used. Worked: todayRow 1 gives 1, while 0 and -1 both give 24.
    QCOMPARE(preferredReading(today, previous).parse.row, todayRow > 0 ? todayRow : 24);
    const DemandReading failed;
    // When the previous day's reading failed, today's is kept, whatever its kind.
    QCOMPARE(preferredReading(today, failed).kind, today.kind);
}

// tokyo2011 keeps texts without any area. Other areas add their label to the window title and the
// tooltip, and their label with the operator to the about title.
void TestAreas::textsShowTheArea() {
    const Area legacy = areaFor(shippedAreaTable(), "tokyo2011");
    const Area kyushu = areaFor(shippedAreaTable(), "kyushu");
    QCOMPARE(mainWindowTitle(legacy), QStringLiteral("Kapparo for Mac"));
    QCOMPARE(aboutTitle(legacy), QStringLiteral("名称未設定"));
    QCOMPARE(forecastTitle(legacy), QStringLiteral("東京電力"));
    QCOMPARE(trayToolTip("88%", legacy), QStringLiteral("88%"));
    QCOMPARE(mainWindowTitle(kyushu), QStringLiteral("Kapparo for Mac（九州エリア）"));
    QCOMPARE(aboutTitle(kyushu), QStringLiteral("九州エリア（九州電力送配電）"));
    QCOMPARE(forecastTitle(kyushu), QStringLiteral("九州電力送配電"));
    QCOMPARE(trayToolTip("88%", kyushu), QStringLiteral("88% 九州エリア"));
}

// A main without a GUI: none of these tests needs widgets.
QTEST_GUILESS_MAIN(TestAreas)
#include "tst_areas.moc"
