/*
 * Tests the market-price reader and the text built from its result. CSV bytes come from the
 * fixture or from smallFile and go through readMarketPrices with the day being shown. The optional
 * MarketPrices it returns feeds priceLine, cheapestHoursLine, currentPriceCell, cheapestBandCell
 * and tomorrowPriceNotice, whose output is compared with expected Japanese strings for an area and
 * a moment. An empty optional is the shared "no price" state, and each formatter must turn it into
 * its fallback text. Separate tests check fiscal-year file addresses, address parsing from JSON,
 * the three-hour window search, and PriceSchedule's pacing under a test::FixedClock that the test
 * moves by hand.
 */
#include "core/Areas.h"
#include "core/WebRetrieval.h"
#include "market/MarketPrice.h"
#include "market/PriceSchedule.h"
#include "tests/support/Fixtures.h"
#include "tests/support/TestSeams.h"

#include <QStringEncoder>
#include <QTest>

using namespace kapparo;
using kapparo::test::fixtureBytes;
using kapparo::test::japan;

namespace {

// The file's last day has no following day, so reading on that day leaves hasTomorrow false;
// realFile and staleDays rely on this.
const QString kYearFile = QStringLiteral("jepx_spot_summary_2026_to-0419.csv");

// Only the Tokyo and Kyushu area columns are present, so tests built on smallFile can check only
// those areas; tokyo is the one they use.
const QByteArray kHeader =
    "受渡日,時刻コード,約定総量(kWh),システムプライス(円/kWh),エリアプライス東京(円/kWh),"
    "エリアプライス九州(円/kWh)";

// A small file of ours in UTF-8: days of 48 half hours, Tokyo at `tokyo(code)`, Kyushu at 10.00.
QByteArray smallFile(const QList<QDate> &days, const std::function<QByteArray(int)> &tokyo,
                     const QByteArray &eol = "\r\n") {
    // Each row holds delivery day, 時刻コード, volume, system price, the Tokyo price from `tokyo(code)`
    // and Kyushu at 10.00, with the same line end as the header.
    QByteArray out = kHeader + eol;
    // Every day gets codes 1 to 48 in order, so each day is whole unless a test cuts a row out;
    // two days give 96 data lines after the header.
    for (const QDate &day : days)
        for (int code = 1; code <= 48; ++code)
            out += day.toString(QStringLiteral("yyyy/MM/dd")).toLatin1() + ',' +
                   QByteArray::number(code) + ",1000,10.00," + tokyo(code) + ",10.00" + eol;
    return out;
}

// The same Tokyo price at every half hour, for rows where only completeness and the days matter.
QByteArray flat(int) {
    return "10.00";
}

// The same content in UTF-8 lets the encoding rows expect output identical to the CP932 original.
QByteArray asUtf8(const QByteArray &cp932) {
    return kapparo::decodeShiftJis(cp932).toUtf8();
}

} // namespace

// Each private slot is one QTest case; a slot with a _data partner runs once per row that the
// partner adds.
class TestMarketPrice : public QObject {
    Q_OBJECT
private slots:
    void realFile_data();
    void realFile();
    void encodingsAndLineEnds_data();
    void encodingsAndLineEnds();
    void noPrice_data();
    void noPrice();
    void fiscalYear_data();
    void fiscalYear();
    void marchThirtyFirst();
    void staleDays();
    void pricesAsTheyAre();
    void threeHourTie();
    void okinawaAndUnknown();
    void notice();
    void address();
    void schedule();
    void scheduleOnTheRefreshTicks_data();
    void scheduleOnTheRefreshTicks();
};

// Read off the file by hand (the day's column of each area, 時刻コード 1 = 0:00〜0:30).
void TestMarketPrice::realFile_data() {
    // line is the whole priceLine, cheapest the three-hour line, and nowCell and bandCell the two
    // table cells for the same area and moment.
    QTest::addColumn<QString>("area");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("cheapest");
    QTest::addColumn<QString>("nowCell");
    QTest::addColumn<QString>("bandCell");

    // 2026/04/18 16:40: 時刻コード 34. Tokyo's 0.01 also holds at 14:30〜15:30: the earlier band
    // is named.
    QTest::newRow("tokyo")
        << "tokyo"
        << "東京エリア"
        << "市場価格：現在 21.00円（16:30〜17:00）明日 最安 0.01円（9:30〜13:00）最高 "
           "50.00円（20:00〜20:30）"
        << "明日いちばん安い3時間：9:30〜12:30（平均 0.01円）"
        << "21.00円"
        << "0.01円 9:30〜13:00";
    // The cheapest band runs 7:30〜16:00, but the three-hour window is the first six half hours of
    // it, because among equal means the earliest window is kept.
    QTest::newRow("hokkaido")
        << "hokkaido"
        << "北海道エリア"
        << "市場価格：現在 13.00円（16:30〜17:00）明日 最安 0.01円（7:30〜16:00）最高 "
           "23.00円（4:30〜5:00）"
        << "明日いちばん安い3時間：7:30〜10:30（平均 0.01円）"
        << "13.00円"
        << "0.01円 7:30〜16:00";
    QTest::newRow("chubu")
        << "chubu"
        << "中部エリア"
        << "市場価格：現在 8.61円（16:30〜17:00）明日 最安 0.01円（9:30〜13:00）最高 "
           "25.79円（20:30〜21:00）"
        << "明日いちばん安い3時間：9:30〜12:30（平均 0.01円）"
        << "8.61円"
        << "0.01円 9:30〜13:00";
    // 8.65 at 5:00〜5:30 and 5:30〜6:00: one band.
    QTest::newRow("shikoku")
        << "shikoku"
        << "四国エリア"
        << "市場価格：現在 8.61円（16:30〜17:00）明日 最安 0.01円（9:30〜12:30）最高 "
           "8.65円（5:00〜6:00）"
        << "明日いちばん安い3時間：9:30〜12:30（平均 0.01円）"
        << "8.61円"
        << "0.01円 9:30〜12:30";
    QTest::newRow("kyushu")
        << "kyushu"
        << "九州エリア"
        << "市場価格：現在 8.61円（16:30〜17:00）明日 最安 0.01円（9:30〜12:30）最高 "
           "11.00円（18:30〜19:00）"
        << "明日いちばん安い3時間：9:30〜12:30（平均 0.01円）"
        << "8.61円"
        << "0.01円 9:30〜12:30";
    // Okinawa gets a "not in this area" line and なし cells, unlike a failed read, which gives
    // 取得できません and empty cells.
    QTest::newRow("okinawa") << "okinawa"
                             << "沖縄エリア"
                             << "市場価格：沖縄エリアにはありません"
                             << ""
                             << "なし"
                             << "なし";
}

void TestMarketPrice::realFile() {
    QFETCH(QString, area);
    QFETCH(QString, label);
    // 16:40 lies in the 34th half hour (16×2 + 1 = 33 zero-based), shown as 16:30〜17:00.
    const QDateTime at = japan(2026, 4, 18, 16, 40);
    const std::optional<MarketPrices> prices =
        readMarketPrices(fixtureBytes(kYearFile), {}, at.date());
    QVERIFY(prices);
    QCOMPARE(prices->today, QDate(2026, 4, 18));
    QVERIFY(prices->hasTomorrow());
    // Only today's and tomorrow's half hours are kept, for the nine areas of the market.
    QCOMPARE(prices->todayPrices.size(), 9);
    QTEST(priceLine(prices, area, label, at), "line");
    QTEST(cheapestHoursLine(prices, area), "cheapest");
    QTEST(currentPriceCell(prices, area, at), "nowCell");
    QTEST(cheapestBandCell(prices, area), "bandCell");

    // The last day of the file: tomorrow is not yet out.
    const QDateTime sunday = japan(2026, 4, 19, 20, 10);
    const std::optional<MarketPrices> last =
        readMarketPrices(fixtureBytes(kYearFile), {}, sunday.date());
    QVERIFY(last && !last->hasTomorrow());
    if (area == u"tokyo") {
        QCOMPARE(priceLine(last, area, label, sunday),
                 "市場価格：現在 50.00円（20:00〜20:30）明日 まだ発表されていません");
        QCOMPARE(cheapestHoursLine(last, area), QString());
        QCOMPARE(cheapestBandCell(last, area), QString());
    }
}

void TestMarketPrice::encodingsAndLineEnds_data() {
    // Each row carries the same fixture content in different byte forms, and all must give the
    // same Tokyo line.
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray cp932 = fixtureBytes(kYearFile);
    const QByteArray utf8 = asUtf8(cp932);
    QTest::newRow("CP932, CR LF") << cp932;
    QTest::newRow("UTF-8, CR LF") << utf8;
    // Adds the UTF-8 byte order mark and turns every CR LF into LF.
    QTest::newRow("UTF-8 with BOM, LF") << "\xEF\xBB\xBF" + QByteArray(utf8).replace("\r\n", "\n");
    QTest::newRow("CP932, LF") << QByteArray(cp932).replace("\r\n", "\n");
    // Full-width brackets and quotes around the fields still name the same columns.
    QByteArray quoted = utf8;
    // The first '\r' ends the header in the CR LF copy; everything from it on, "\r\n" included, is
    // appended unchanged.
    const qsizetype headerEnd = quoted.indexOf('\r');
    QByteArray header = quoted.first(headerEnd);
    // For example 受渡日,時刻コード becomes "受渡日","時刻コード", with quotes added at both ends and ASCII
    // brackets in the price headers made full-width.
    header.replace("(円/kWh)", "（円/kWh）").replace(",", "\",\"").prepend('"').append('"');
    QTest::newRow("quoted header, full-width brackets") << header + quoted.sliced(headerEnd);
}

void TestMarketPrice::encodingsAndLineEnds() {
    QFETCH(QByteArray, bytes);
    const QDateTime at = japan(2026, 4, 18, 16, 40);
    // Only the Tokyo line is checked; it matches realFile's tokyo row.
    const std::optional<MarketPrices> prices = readMarketPrices(bytes, {}, at.date());
    QCOMPARE(priceLine(prices, QStringLiteral("tokyo"), QStringLiteral("東京エリア"), at),
             "市場価格：現在 21.00円（16:30〜17:00）明日 最安 0.01円（9:30〜13:00）最高 "
             "50.00円（20:00〜20:30）");
}

void TestMarketPrice::noPrice_data() {
    // Every row must make the reader return an empty optional, never partial data.
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray whole = fixtureBytes(kYearFile);
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("HTML page") << QByteArray(
        "<!DOCTYPE html>\r\n<html><body>エラー</body></html>\r\n");
    // The header line with its own '\n' and no data after it.
    QTest::newRow("header only") << whole.first(whole.indexOf('\n') + 1);
    // Dropping the last CR LF makes the final line look cut, so the whole file gives no price.
    QTest::newRow("no final line end") << whole.chopped(2);
    // 2026/04/18 misses 時刻コード 10: cut in the middle is no price, not a day with a hole.
    const qsizetype cut = whole.indexOf("2026/04/18,10,");
    QTest::newRow("a day cut in the middle")
        << whole.first(cut) + whole.sliced(whole.indexOf('\n', cut) + 1);
    // Cut after 2026/04/18's 30th half hour: today is not whole.
    QTest::newRow("cut at a line end today") << whole.first(whole.indexOf("2026/04/18,31,"));
    // Tomorrow misses a half hour though a day follows it: the file is broken, not late.
    QByteArray holed =
        smallFile({QDate(2026, 4, 18), QDate(2026, 4, 19), QDate(2026, 4, 20)}, flat);
    // Removes half hour 7 of the middle day; because a later day follows it, the gap cannot be
    // taken as a file still being filled.
    const qsizetype hole = holed.indexOf("2026/04/19,7,");
    holed.remove(hole, holed.indexOf('\n', hole) + 1 - hole);
    QTest::newRow("a hole in tomorrow, not the last day") << holed;
    // Every day is a year before the day asked for, so no day can serve as today.
    QTest::newRow("another year's file")
        << smallFile({QDate(2025, 4, 18), QDate(2025, 4, 19)}, flat);
    // Only the system price column exists, so no area can be read.
    QTest::newRow("no area column")
        << QByteArray("受渡日,時刻コード,システムプライス(円/kWh)\r\n2026/04/18,1,10.00\r\n");
}

void TestMarketPrice::noPrice() {
    QFETCH(QByteArray, bytes);
    const QDateTime at = japan(2026, 4, 18, 16, 40);
    const std::optional<MarketPrices> prices = readMarketPrices(bytes, {}, at.date());
    QVERIFY(!prices);
    // A failed read gives a fixed line and an empty cell.
    QCOMPARE(priceLine(prices, QStringLiteral("tokyo"), QStringLiteral("東京エリア"), at),
             "市場価格：取得できません");
    QCOMPARE(currentPriceCell(prices, QStringLiteral("tokyo"), at), QString());
}

void TestMarketPrice::fiscalYear_data() {
    // The year starts in April: January to March belong to the previous year's file.
    QTest::addColumn<QDate>("day");
    QTest::addColumn<int>("year");
    QTest::addColumn<QString>("path");
    QTest::newRow("March 31") << QDate(2027, 3, 31) << 2026 << "spot_summary_2026.csv";
    QTest::newRow("April 1") << QDate(2027, 4, 1) << 2027 << "spot_summary_2027.csv";
    QTest::newRow("January") << QDate(2027, 1, 15) << 2026 << "spot_summary_2026.csv";
    QTest::newRow("December") << QDate(2026, 12, 31) << 2026 << "spot_summary_2026.csv";
}

void TestMarketPrice::fiscalYear() {
    QFETCH(QDate, day);
    QTEST(kapparo::fiscalYear(day), "year");
    // The default Endpoints gives the shipped host; setting priceBase replaces scheme, host and
    // port only, and keeps the path and query.
    Endpoints endpoints;
    const QUrl shipped = priceFileUrl(kPriceAddress, kapparo::fiscalYear(day), endpoints);
    QFETCH(QString, path);
    QCOMPARE(shipped.toString(),
             "https://www.jepx.jp/js/csv_read.php?dir=spot_summary&file=" + path);
    endpoints.priceBase = QStringLiteral("http://127.0.0.1:8080");
    QCOMPARE(priceFileUrl(kPriceAddress, kapparo::fiscalYear(day), endpoints).toString(),
             "http://127.0.0.1:8080/js/csv_read.php?dir=spot_summary&file=" + path);
}

// On March 31 tomorrow is in the next year's file.
void TestMarketPrice::marchThirtyFirst() {
    // This year's file ends on the last day of March, so only the next year's file can supply
    // tomorrow.
    const QByteArray thisYear =
        smallFile({QDate(2027, 3, 30), QDate(2027, 3, 31)}, [](int) { return "12.00"; });
    // Half hours 20 to 25 at 3.00 run from 9:30 to 12:30, the cheapest band; half hours 1 to 19 at
    // 9.00 give the first highest band, 0:00〜9:30.
    const QByteArray nextYear = smallFile({QDate(2027, 4, 1)}, [](int code) {
        return code >= 20 && code <= 25 ? QByteArray("3.00") : QByteArray("9.00");
    });
    const QDateTime at = japan(2027, 3, 31, 10, 30);
    const std::optional<MarketPrices> prices = readMarketPrices(thisYear, nextYear, at.date());
    QCOMPARE(priceLine(prices, QStringLiteral("tokyo"), QStringLiteral("東京エリア"), at),
             "市場価格：現在 12.00円（10:30〜11:00）明日 最安 3.00円（9:30〜12:30）最高 "
             "9.00円（0:00〜9:30）");
    // The next year's file not out yet, or failed: today still stands.
    QCOMPARE(priceLine(readMarketPrices(thisYear, {}, at.date()), QStringLiteral("tokyo"),
                       QStringLiteral("東京エリア"), at),
             "市場価格：現在 12.00円（10:30〜11:00）明日 まだ発表されていません");
    // An HTML page in place of the next year's file counts as no tomorrow, and today is still
    // shown.
    QCOMPARE(priceLine(readMarketPrices(thisYear, "<html></html>\n", at.date()),
                       QStringLiteral("tokyo"), QStringLiteral("東京エリア"), at),
             "市場価格：現在 12.00円（10:30〜11:00）明日 まだ発表されていません");
}

// Yesterday's reading gives today when it had tomorrow; nothing older passes for current.
void TestMarketPrice::staleDays() {
    // One reading, made on the fixture's day, is asked about moments on other days; the day is
    // picked out of that same reading.
    const std::optional<MarketPrices> read =
        readMarketPrices(fixtureBytes(kYearFile), {}, QDate(2026, 4, 18));
    const QString tokyo = QStringLiteral("tokyo"), label = QStringLiteral("東京エリア");
    // On the next day, yesterday's tomorrow serves as today; no later day exists, so tomorrow is
    // not out.
    QCOMPARE(priceLine(read, tokyo, label, japan(2026, 4, 19, 20, 10)),
             "市場価格：現在 50.00円（20:00〜20:30）明日 まだ発表されていません");
    // pricesOfDay gives the reading as seen from the given day.
    QCOMPARE(pricesOfDay(read, QDate(2026, 4, 19))->hasTomorrow(), false);
    // Two days after the reading no day serves as today, so the read counts as failed.
    QCOMPARE(priceLine(read, tokyo, label, japan(2026, 4, 20, 0, 10)), "市場価格：取得できません");
    QCOMPARE(currentPriceCell(read, tokyo, japan(2026, 4, 20, 0, 10)), QString());
    // A moment before the reading's day also fails; today is never taken from a later day.
    QCOMPARE(priceLine(read, tokyo, label, japan(2026, 4, 17, 23, 50)), "市場価格：取得できません");
}

void TestMarketPrice::pricesAsTheyAre() {
    const QDate today(2026, 7, 1);
    // Tokyo on both days: 120.50 in half hour 1, empty in half hour 2, -1.25 in 3 to 23 and 999.99
    // in 24 to 48.
    const QByteArray bytes = smallFile({today, today.addDays(1)}, [](int code) {
        if (code == 1)
            return QByteArray("120.50");
        if (code == 2)
            return QByteArray(""); // not published: no price, never 0
        return code < 24 ? QByteArray("-1.25") : QByteArray("999.99");
    });
    const QDateTime at = japan(2026, 7, 1, 0, 40);
    const std::optional<MarketPrices> prices = readMarketPrices(bytes, {}, today);
    // 0:10 falls in half hour 1, priced 120.50.
    QCOMPARE(priceLine(prices, QStringLiteral("tokyo"), QStringLiteral("東京エリア"),
                       japan(2026, 7, 1, 0, 10)),
             "市場価格：現在 120.50円（0:00〜0:30）明日 最安 -1.25円（1:00〜11:30）最高 "
             "999.99円（11:30〜24:00）");
    // 0:40 falls in the unpublished half hour 2, shown as ― with its band; tomorrow's lowest is
    // half hours 3 to 23 and its highest 24 to 48, the end written as 24:00.
    QCOMPARE(priceLine(prices, QStringLiteral("tokyo"), QStringLiteral("東京エリア"), at),
             "市場価格：現在 ―（0:30〜1:00）明日 最安 -1.25円（1:00〜11:30）最高 "
             "999.99円（11:30〜24:00）");
    // The three hours need six priced half hours: the empty one is not among them.
    QCOMPARE(cheapestHoursLine(prices, QStringLiteral("tokyo")),
             "明日いちばん安い3時間：1:00〜4:00（平均 -1.25円）");
}

// Means are compared without rounding: the first window wins only a true tie.
void TestMarketPrice::threeHourTie() {
    // Index 0 is 0:00〜0:30, so index i starts at i/2 hours; an entry can be reset to hold no
    // price.
    HalfHourPrices prices;
    prices.fill(9.0);
    // Index 4 starts at 2:00; six half hours at 1.0 give a mean of 1.0.
    for (int i : {4, 5, 6, 7, 8, 9})
        prices[std::size_t(i)] = 1.0; // mean 1.00 from 2:00
    // Index 30 starts at 15:00; (0.99 + 5 × 1.0) / 6 ≈ 0.99833, which rounds to 1.00 but is still
    // lower.
    for (int i : {30, 31, 32, 33, 34, 35})
        prices[std::size_t(i)] = i == 30 ? 0.99 : 1.0; // mean 0.99833 from 15:00
    std::optional<PriceWindow> window = cheapestThreeHours(prices);
    QVERIFY(window);
    QCOMPARE(window->first, 30);
    // Both means are now exactly 1.0, so the earlier window, from index 4, wins.
    prices[30] = 1.0;
    window = cheapestThreeHours(prices);
    QCOMPARE(window->first, 4);
    // bandText takes the first and last index inclusive: index 9 ends at 5:00.
    QCOMPARE(bandText(window->first, window->first + 5), "2:00〜5:00");
    // A gap leaves no window at all.
    for (std::size_t i = 0; i < prices.size(); i += 5)
        prices[i].reset();
    QVERIFY(!cheapestThreeHours(prices));
}

void TestMarketPrice::okinawaAndUnknown() {
    const QDateTime at = japan(2026, 4, 18, 16, 40);
    const std::optional<MarketPrices> prices =
        readMarketPrices(fixtureBytes(kYearFile), {}, at.date());
    // Empty for Okinawa, for an id with extra characters and for an unknown id; a known area gives
    // its short name.
    QCOMPARE(priceAreaName(QStringLiteral("okinawa")), QString());
    QCOMPARE(priceAreaName(QStringLiteral("tokyo2011")), QString());
    QCOMPARE(priceAreaName(QStringLiteral("nowhere")), QString());
    QCOMPARE(priceAreaName(QStringLiteral("kyushu")), QStringLiteral("九州"));
    QVERIFY(!tomorrowPriceNotice(prices, QStringLiteral("okinawa"), QStringLiteral("沖縄エリア")));
    QCOMPARE(cheapestHoursLine(prices, QStringLiteral("okinawa")), QString());
}

void TestMarketPrice::notice() {
    const QDate today(2026, 4, 18);
    const std::optional<MarketPrices> prices = readMarketPrices(fixtureBytes(kYearFile), {}, today);
    // Reading on the fixture's day, where tomorrow is known, yields a notice.
    const std::optional<PriceNotice> notice =
        tomorrowPriceNotice(prices, QStringLiteral("tokyo"), QStringLiteral("東京エリア"));
    QVERIFY(notice);
    QCOMPARE(notice->summary, "明日の市場価格（東京エリア）");
    // The body holds two lines joined by '\r'.
    QCOMPARE(notice->body, "最安 0.01円（9:30〜13:00）最高 50.00円（20:00〜20:30）\r"
                           "いちばん安い3時間：9:30〜12:30");
    // Read on the file's last day there is no tomorrow, so no notice.
    QVERIFY(!tomorrowPriceNotice(readMarketPrices(fixtureBytes(kYearFile), {}, today.addDays(1)),
                                 QStringLiteral("tokyo"), QStringLiteral("東京エリア")));
}

void TestMarketPrice::address() {
    // An http address holding {FY} is kept; one without {FY}, or with a file scheme, falls back to
    // kPriceAddress.
    QCOMPARE(priceAddressFromJson("{\"price\": \"http://example.test/p_{FY}.csv\"}"),
             "http://example.test/p_{FY}.csv");
    QCOMPARE(priceAddressFromJson("{\"price\": \"http://example.test/p.csv\"}"), kPriceAddress);
    QCOMPARE(priceAddressFromJson("{\"price\": \"file:///etc/{FY}\"}"), kPriceAddress);
    // An empty path gives the shipped address.
    QCOMPARE(loadPriceAddress(QString()), kPriceAddress); // the shipped table's
}

void TestMarketPrice::schedule() {
    // isDue reads clock.at each time it is called; the lambda moves the clock to the given time on
    // the same day, then asks.
    test::FixedClock clock(japan(2026, 4, 18, 8, 0));
    PriceSchedule schedule(clock);
    // today and tomorrow say whether those days' prices are already held.
    const auto due = [&](int hour, int minute, bool today, bool tomorrow) {
        clock.at = japan(2026, 4, 18, hour, minute);
        return schedule.isDue(today, tomorrow);
    };
    QVERIFY(due(8, 0, false, false)); // at start
    // started() records when a download began; the next one waits about 30 minutes from it.
    schedule.started();
    QVERIFY(!due(8, 29, false, false)); // at most once per 30 minutes
    QVERIFY(due(8, 30, false, false));  // today still missing: again
    schedule.started();
    // With today held but not tomorrow, nothing is due before 10:00.
    QVERIFY(!due(9, 59, true, false)); // today in, before 10:00: nothing
    QVERIFY(due(10, 0, true, false));  // from 10:00 until tomorrow is in
    schedule.started();
    QVERIFY(!due(10, 20, true, false));
    QVERIFY(due(10, 30, true, false));
    schedule.started();
    // With both days held, nothing more is due that day.
    QVERIFY(!due(12, 0, true, true)); // tomorrow in: not again today
    QVERIFY(!due(23, 59, true, true));
    // askNow makes the next isDue true once; started() ends that request.
    schedule.askNow(); // 手動更新: at once, whatever the pacing
    QVERIFY(due(23, 59, true, true));
    schedule.started();
    QVERIFY(!due(23, 59, true, true));
    // On the next day, with only today held, the 10:00 rule holds again.
    clock.at = japan(2026, 4, 19, 9, 0); // the next day, tomorrow became today
    QVERIFY(!schedule.isDue(true, false));
    clock.at = japan(2026, 4, 19, 10, 0);
    QVERIFY(schedule.isDue(true, false));
    // A clock set back does not hold the download off.
    schedule.started();
    // With the clock set before the last start, a download is due at once rather than after a
    // wait.
    clock.at = japan(2026, 4, 19, 8, 0);
    QVERIFY(schedule.isDue(false, false));
}

// Tomorrow awaited from 10:00 on: the refresh timer ticks every `period` minutes, each tick
// `early` seconds earlier than the last (a coarse timer), and a download starts `delay` seconds
// after the tick that asks for it (the refresh's own downloads come first).
void TestMarketPrice::scheduleOnTheRefreshTicks_data() {
    QTest::addColumn<int>("period");
    QTest::addColumn<int>("delay");
    QTest::addColumn<int>("early");
    // The expected ticks, as the clock read when isDue returned true.
    QTest::addColumn<QStringList>("asked"); // the ticks that asked for the file, 10:00 to 12:00
    const QStringList halfHours{"10:00:00", "10:30:00", "11:00:00", "11:30:00", "12:00:00"};
    QTest::newRow("15 minutes, at the tick") << 15 << 0 << 0 << halfHours;
    QTest::newRow("15 minutes, a moment after the tick") << 15 << 5 << 0 << halfHours;
    QTest::newRow("15 minutes, 30 s after the tick") << 15 << 30 << 0 << halfHours;
    // Started at 10:00:31, the 10:30 tick is 29 min 29 s later and is refused; 10:45 is asked and
    // started at 10:45:31, so 11:15 is refused and 11:30 asked. Up to 30 s of lateness is
    // tolerated.
    QTest::newRow("15 minutes, later than the slack")
        << 15 << 31 << 0 << QStringList{"10:00:00", "10:45:00", "11:30:00"};
    QTest::newRow("10 minutes, a moment after the tick") << 10 << 5 << 0 << halfHours;
    // Ticks from 10:01 to 10:29 are refused, so a one-minute period still asks only every half
    // hour.
    QTest::newRow("every minute, never twice in 30 minutes") << 1 << 5 << 0 << halfHours;
    QTest::newRow("15 minutes, each tick a second early")
        << 15 << 0 << 1 << QStringList{"10:00:00", "10:29:58", "10:59:56", "11:29:54", "11:59:52"};
}

void TestMarketPrice::scheduleOnTheRefreshTicks() {
    QFETCH(int, period);
    QFETCH(int, delay);
    QFETCH(int, early);
    test::FixedClock clock;
    // The clock is set at each tick before isDue is asked.
    PriceSchedule schedule(clock); // started at 10:00: the first tick asks at once
    QStringList asked;
    const QDateTime first = japan(2026, 4, 18, 10, 0);
    // Ticks cover 120 minutes inclusive; at 15 minutes that is nine ticks, 0 to 8.
    for (int tick = 0; tick * period <= 120; ++tick) {
        // Tick n falls n × (period × 60 − early) seconds after 10:00.
        const QDateTime at = first.addSecs(qint64(tick) * (period * 60 - early));
        clock.at = at;
        if (!schedule.isDue(true, false))
            continue;
        asked << at.time().toString(QStringLiteral("HH:mm:ss"));
        // The start is recorded delay seconds after the tick, and the next wait counts from there.
        clock.at = at.addSecs(delay);
        schedule.started();
    }
    QTEST(asked, "asked");
}

// Runs the test cases without a GUI application object.
QTEST_GUILESS_MAIN(TestMarketPrice)
#include "tst_market_price.moc"
