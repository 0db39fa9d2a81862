// The household's own price: the market-linked formula and its rounding, the time-of-use bands,
// the plan as the settings keep it, and the panel's line on the exchange's real file.
#include "market/PricePlan.h"
#include "market/PriceThreshold.h"
#include "tests/support/Fixtures.h"

#include <QHash>
#include <QTest>
#include <QTimeZone>

#include <cmath>

Q_DECLARE_METATYPE(kapparo::PricePlan)

using namespace kapparo;

namespace {

PricePlan marketPlan(double loss = 6.9, double adder = 0, double tax = 10, double other = 15.28,
                     double surcharge = 4.18) {
    PricePlan plan;
    plan.kind = PricePlan::Kind::Market;
    plan.lossPercent = loss;
    plan.adderYen = adder;
    plan.taxPercent = tax;
    plan.otherYen = other;
    plan.surchargeYen = surcharge;
    return plan;
}

PricePlan nightPlan() {
    PricePlan plan;
    plan.kind = PricePlan::Kind::TimeOfUse;
    plan.bands = *readBands(QStringLiteral("1:00-6:00=28.85;6:00-1:00=35.76"));
    return plan;
}

QDateTime japanAt(int year, int month, int day, int hour, int minute) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute), QTimeZone("Asia/Tokyo"));
}

// Tokyo's prices of 2026/4/18 and 4/19 out of the exchange's real yearly file.
std::optional<MarketPrices> tokyoApril() {
    return readMarketPrices(
        test::fixtureBytes(QStringLiteral("jepx_spot_summary_2026_to-0419.csv")), {},
        QDate(2026, 4, 18));
}

} // namespace

class TestPricePlan : public QObject {
    Q_OBJECT
private slots:
    // Worked by hand: ⌊(price ÷ (1 − loss) + adder) × (1 + tax)⌋ to 0.01 円 + other + surcharge.
    void marketFormula_data() {
        QTest::addColumn<PricePlan>("plan");
        QTest::addColumn<double>("area");
        QTest::addColumn<double>("paid");
        QTest::newRow("10 円, Tokyo's loss") << marketPlan() << 10.0 << 31.27;
        QTest::newRow("0.01 円") << marketPlan() << 0.01 << 19.47;
        QTest::newRow("0 円") << marketPlan() << 0.0 << 19.46;
        QTest::newRow("below 0: rounded down, not toward 0") << marketPlan() << -5.0 << 13.55;
        QTest::newRow("above 100 円") << marketPlan() << 150.0 << 196.68;
        QTest::newRow("an adder before the tax")
            << marketPlan(5, 1.5, 10, 10, 4.18) << 12.34 << 30.11;
        QTest::newRow("no loss, no tax, nothing added")
            << marketPlan(0, 0, 0, 0, 0) << 10.0 << 10.0;
        // 2.3 × 1.1 is 2.5299999… in binary: whole in decimal, it keeps its last sen.
        QTest::newRow("whole in decimal") << marketPlan(0, 0, 10, 0, 0) << 2.3 << 2.53;
    }
    void marketFormula() {
        QFETCH(PricePlan, plan);
        QFETCH(double, area);
        QFETCH(double, paid);
        const std::optional<double> price = paidPrice(plan, area, 20);
        QVERIFY(price);
        QCOMPARE(std::llround(*price * 100), std::llround(paid * 100));
        QVERIFY(!paidPrice(plan, std::nullopt, 20)); // no area price, no price paid
        QVERIFY(!paidPrice(PricePlan{}, area, 20));  // no plan
    }

    void bandsAndFlat() {
        const PricePlan night = nightPlan();
        QCOMPARE(paidPrice(night, 99.0, 0), 35.76);  // 0:00, the band past midnight
        QCOMPARE(paidPrice(night, 99.0, 1), 35.76);  // 0:30
        QCOMPARE(paidPrice(night, 99.0, 2), 28.85);  // 1:00
        QCOMPARE(paidPrice(night, 99.0, 11), 28.85); // 5:30
        QCOMPARE(paidPrice(night, 99.0, 12), 35.76); // 6:00
        QCOMPARE(paidPrice(night, std::nullopt, 47), 35.76);
        QCOMPARE(bandsText(night.bands), QStringLiteral("1:00-6:00=28.85;6:00-1:00=35.76"));
        PricePlan flat;
        flat.kind = PricePlan::Kind::Flat;
        flat.flatYen = 31;
        QCOMPARE(paidPrice(flat, std::nullopt, 30), 31.0);
        // Known for both days without the market, Okinawa's too.
        const std::optional<PaidPrices> paid =
            paidPrices(night, std::nullopt, QStringLiteral("okinawa"), QDate(2026, 4, 18));
        QVERIFY(paid && paid->tomorrow);
        QCOMPARE((*paid->tomorrow)[4], 28.85);
    }

    void bandErrors_data() {
        QTest::addColumn<QString>("bands");
        QTest::addColumn<QString>("error"); // "unreadable" where the text does not read
        QTest::newRow("whole day in one band") << "0:00-24:00=30"
                                               << "";
        QTest::newRow("overlap") << "0:00-12:00=10;11:00-0:00=20"
                                 << "時間帯が重なっています（11:00）。";
        QTest::newRow("gap") << "0:00-12:00=10;13:00-0:00=20"
                             << "時間帯に抜けがあります（12:00〜）。";
        QTest::newRow("seven bands")
            << "0:00-1:00=1;1:00-2:00=1;2:00-3:00=1;3:00-4:00=1;4:00-5:00=1;5:00-6:00=1;6:00-0:00=1"
            << "時間帯は6つまでです。";
        QTest::newRow("a price beyond sense")
            << "0:00-12:00=10;12:00-0:00=1001"
            << "時間帯の単価は−100〜1,000円/kWhで入力して下さい。";
        QTest::newRow("cut") << "1:00-6:00=28.85;6:00-1:"
                             << "unreadable";
        QTest::newRow("not on the half hour") << "1:15-6:00=28.85;6:00-1:15=35.76"
                                              << "unreadable";
        QTest::newRow("starting at 24:00") << "24:00-6:00=1;6:00-0:00=2"
                                           << "unreadable";
        QTest::newRow("no price") << "1:00-6:00=;6:00-1:00=35.76"
                                  << "unreadable";
    }
    void bandErrors() {
        QFETCH(QString, bands);
        QFETCH(QString, error);
        const std::optional<QList<TariffBand>> read = readBands(bands);
        if (error == u"unreadable") {
            QVERIFY(!read);
            return;
        }
        QVERIFY(read);
        PricePlan plan;
        plan.kind = PricePlan::Kind::TimeOfUse;
        plan.bands = *read;
        QCOMPARE(planError(plan), error);
    }

    // A hand-edited settings file: a bad value leaves no plan and one clear line, never a price.
    void fromSettings_data() {
        QTest::addColumn<QStringList>("settings"); // tag=value, …
        QTest::addColumn<int>("kind");
        QTest::addColumn<double>("atTen"); // the price paid on 10 円 at 0:00, or NaN
        QTest::addColumn<QString>("error");
        const double none = std::nan("");
        QTest::newRow("nothing set") << QStringList{} << int(PricePlan::Kind::None) << none << "";
        QTest::newRow("market, every figure")
            << QStringList{"plan=market", "planloss=6.9",    "planadder=0",
                           "plantax=10",  "planother=15.28", "plansurcharge=4.18"}
            << int(PricePlan::Kind::Market) << 31.27 << "";
        QTest::newRow("market, defaults for the tax and the surcharge")
            << QStringList{"plan=market", "planloss=6.9", "planother=15.28"}
            << int(PricePlan::Kind::Market) << 31.27 << "";
        QTest::newRow("time of use")
            << QStringList{"plan=tou", "planbands=1:00-6:00=28.85;6:00-1:00=35.76"}
            << int(PricePlan::Kind::TimeOfUse) << 35.76 << "";
        QTest::newRow("flat") << QStringList{"plan=flat", "planflat=31.00"}
                              << int(PricePlan::Kind::Flat) << 31.0 << "";
        QTest::newRow("a loss that does not read")
            << QStringList{"plan=market", "planloss=6,9"} << int(PricePlan::Kind::None) << none
            << "料金プランを設定しないものとして扱います：<planloss> の値を読めません。";
        QTest::newRow("a loss beyond sense")
            << QStringList{"plan=market", "planloss=31"} << int(PricePlan::Kind::None) << none
            << "料金プランを設定しないものとして扱います：損失率は0〜30%で入力して下さい。";
        QTest::newRow("a tax beyond sense")
            << QStringList{"plan=market", "plantax=-1"} << int(PricePlan::Kind::None) << none
            << "料金プランを設定しないものとして扱います：消費税率は0〜25%で入力して下さい。";
        QTest::newRow("bands cut by hand")
            << QStringList{"plan=tou", "planbands=1:00-6:00=28.85;6:00-1:"}
            << int(PricePlan::Kind::None) << none
            << "料金プランを設定しないものとして扱います：<planbands> の値を読めません。";
        QTest::newRow("bands with a gap")
            << QStringList{"plan=tou", "planbands=1:00-6:00=28.85;7:00-1:00=35.76"}
            << int(PricePlan::Kind::None) << none
            << "料金プランを設定しないものとして扱います：時間帯に抜けがあります（6:00〜）。";
        QTest::newRow("flat without its price")
            << QStringList{"plan=flat"} << int(PricePlan::Kind::None) << none
            << "料金プランを設定しないものとして扱います：<planflat> の値を読めません。";
        QTest::newRow("an unknown kind")
            << QStringList{"plan=cheap"} << int(PricePlan::Kind::None) << none
            << "料金プランを設定しないものとして扱います：<plan> の値を読めません。";
    }
    void fromSettings() {
        QFETCH(QStringList, settings);
        QFETCH(int, kind);
        QFETCH(double, atTen);
        QFETCH(QString, error);
        QHash<QString, QString> values;
        for (const QString &setting : settings)
            values.insert(setting.section(u'=', 0, 0), setting.section(u'=', 1));
        const PlanReading reading = readPlan([&](const QString &tag) { return values.value(tag); });
        QCOMPARE(int(reading.plan.kind), kind);
        QCOMPARE(reading.error, error);
        const std::optional<double> paid = paidPrice(reading.plan, 10.0, 0);
        QCOMPARE(paid.has_value(), !std::isnan(atTen));
        if (paid)
            QCOMPARE(std::llround(*paid * 100), std::llround(atTen * 100));
        // What is written back reads the same.
        if (reading.plan.isSet()) {
            QHash<QString, QString> written;
            for (const auto &[tag, value] : planSettings(reading.plan))
                written.insert(tag, value);
            const PlanReading again =
                readPlan([&](const QString &tag) { return written.value(tag); });
            QCOMPARE(again.error, QString());
            QCOMPARE(paidPrice(again.plan, 10.0, 0), paid);
        }
    }

    // The panel's line and its tooltip on the exchange's real file, on Japan's clock.
    void lineOnTheRealFile() {
        const std::optional<MarketPrices> prices = tokyoApril();
        QVERIFY(prices);
        const QString tokyo = QStringLiteral("tokyo"), label = QStringLiteral("東京エリア");
        const QDateTime at = japanAt(2026, 4, 18, 16, 40);
        QCOMPARE(planLine(marketPlan(), prices, tokyo, label, at),
                 QStringLiteral("あなたの単価：現在 44.27円（16:30〜17:00）明日 最安 19.47円"
                                "（9:30〜13:00）最高 78.53円（20:00〜20:30）"));
        QCOMPARE(
            planToolTip(marketPlan(), prices, tokyo, at),
            QStringLiteral("明日いちばん安い3時間（あなたの単価）：9:30〜12:30（平均 19.47円）\n"
                           "単価 ＝ (エリアプライス ÷ (1 − 6.9%) ＋ 0.00円) × 1.10"
                           "（0.01円未満切り捨て）＋ 15.28円 ＋ 再エネ賦課金 4.18円"));
        // Tomorrow not yet published; today's prices unknown; no market in Okinawa.
        std::optional<MarketPrices> todayOnly = prices;
        todayOnly->tomorrowPrices.clear();
        QCOMPARE(planLine(marketPlan(), todayOnly, tokyo, label, at),
                 QStringLiteral(
                     "あなたの単価：現在 44.27円（16:30〜17:00）明日 まだ発表されていません"));
        QCOMPARE(planLine(marketPlan(), std::nullopt, tokyo, label, at),
                 QStringLiteral("あなたの単価：取得できません"));
        QCOMPARE(planLine(marketPlan(), prices, QStringLiteral("okinawa"),
                          QStringLiteral("沖縄エリア"), at),
                 QStringLiteral("あなたの単価：沖縄エリアには市場価格がありません"));
        // A time-of-use plan says its band and the next; no plan says nothing.
        QCOMPARE(planLine(nightPlan(), prices, tokyo, label, at),
                 QStringLiteral("あなたの単価：現在 35.76円（6:00〜1:00）次は 1:00から 28.85円"));
        QCOMPARE(planLine(nightPlan(), std::nullopt, tokyo, label, japanAt(2026, 4, 18, 3, 10)),
                 QStringLiteral("あなたの単価：現在 28.85円（1:00〜6:00）次は 6:00から 35.76円"));
        QCOMPARE(planLine(PricePlan{}, prices, tokyo, label, at), QString());
    }

    // A price that crosses the low line back and forth through a day: said when it first
    // reaches the line, not again until it went back above it by 1 円, never twice in a half
    // hour; a new day and another area start afresh; the state read back from its text goes on.
    void thresholdAcrossADay() {
        ThresholdLines lines;
        lines.lowYen = 10;
        lines.highYen = 50;
        ThresholdState state;
        QStringList said;
        const auto at = [&](const QString &area, QDate day, int halfHour, double price) {
            ThresholdReading reading;
            reading.area = area;
            reading.areaLabel =
                area == u"tokyo" ? QStringLiteral("東京エリア") : QStringLiteral("九州エリア");
            reading.day = day;
            reading.halfHour = halfHour;
            reading.priceYen = price;
            reading.ownPrice = true;
            const ThresholdOutcome outcome = checkThresholds(state, lines, reading);
            // Kept in the settings and read back at each refresh, as a restart would.
            state = thresholdStateFromText(thresholdStateText(outcome.state));
            for (const ThresholdNotice &notice : outcome.notices)
                said << notice.summary + u'|' + notice.body;
        };
        const QString tokyo = QStringLiteral("tokyo");
        const QDate day(2026, 4, 18);
        at(tokyo, day, 20, 12.00); // above the line
        at(tokyo, day, 22, 8.51);  // reaches it: said
        at(tokyo, day, 22, 8.40);  // the same half hour again
        at(tokyo, day, 22, 11.50); // back above by more than 1 円 …
        at(tokyo, day, 22, 9.00);  // … and under again in the same half hour: nothing
        at(tokyo, day, 23, 10.60);
        at(tokyo, day, 24, 9.90);           // under the line in a new half hour: said
        at(tokyo, day, 25, 10.60);          // back above, but by less than 1 円
        at(tokyo, day, 26, 9.50);           // hovering on the line: nothing
        at(tokyo, day, 27, 11.20);          // back above by more than 1 円
        at(tokyo, day, 28, 9.00);           // reaches it again: said
        at(tokyo, day, 40, 52.10);          // the high line
        at(tokyo, day.addDays(1), 0, 9.50); // a new day under the line: said for that day
        at(QStringLiteral("kyushu"), day.addDays(1), 0, 9.50); // another area: its own state
        QCOMPARE(said, QStringList({
                           "単価のお知らせ（東京エリア）|単価 8.51円（11:00〜11:30）：設定した "
                           "10円 を下回りました",
                           "単価のお知らせ（東京エリア）|単価 9.90円（12:00〜12:30）：設定した "
                           "10円 を下回りました",
                           "単価のお知らせ（東京エリア）|単価 9.00円（14:00〜14:30）：設定した "
                           "10円 を下回りました",
                           "単価のお知らせ（東京エリア）|単価 52.10円（20:00〜20:30）：設定した "
                           "50円 を上回りました",
                           "単価のお知らせ（東京エリア）|単価 9.50円（0:00〜0:30）：設定した 10円 "
                           "を下回りました",
                           "単価のお知らせ（九州エリア）|単価 9.50円（0:00〜0:30）：設定した 10円 "
                           "を下回りました",
                       }));
        QCOMPARE(thresholdStateText(state), QStringLiteral("kyushu 2026-04-19 1:0 0:-1 0:-1 0"));
        QCOMPARE(thresholdStateFromText(QStringLiteral("tokyo 2026-04-19 2:0 0:-1 0:-1 0")).area,
                 QString());
    }

    // The mix's line, and tomorrow's half hours under the low line listed once when they come in.
    void thresholdCo2AndTomorrow() {
        ThresholdLines lines;
        lines.lowYen = 1;
        lines.co2Grams = 300;
        ThresholdReading reading;
        reading.area = QStringLiteral("tokyo");
        reading.areaLabel = QStringLiteral("東京エリア");
        reading.day = QDate(2026, 4, 18);
        reading.halfHour = 33;
        reading.priceYen = 21;
        reading.co2HalfHour = 22;
        reading.co2Grams = 280.4;
        const std::optional<MarketPrices> prices = tokyoApril();
        QVERIFY(prices);
        reading.tomorrow = prices->tomorrowPrices.value(QStringLiteral("東京"));
        const ThresholdOutcome first = checkThresholds({}, lines, reading);
        QCOMPARE(first.notices.size(), 2);
        QCOMPARE(first.notices[0].summary, QStringLiteral("CO2のお知らせ（東京エリア）"));
        QCOMPARE(first.notices[0].body,
                 QStringLiteral("CO2 280g/kWh（11:00〜11:30）：設定した 300g/kWh を下回りました"));
        QCOMPARE(first.notices[1].body,
                 QStringLiteral("明日 市場価格1円以下：8:30〜13:30、14:30〜16:00"));
        // The next refresh says neither again.
        reading.co2HalfHour = 23;
        reading.co2Grams = 290;
        QVERIFY(checkThresholds(first.state, lines, reading).notices.isEmpty());
    }

    // What was said is kept per area and day: a change of area and back finds the area's own
    // state; another day or an unreadable entry is dropped when the next state is kept.
    void thresholdStatesOfAreas_data() {
        QTest::addColumn<QString>("kept");
        QTest::addColumn<QString>("written"); // the state text of the area just checked
        QTest::addColumn<QString>("expected");
        const QString tokyo = QStringLiteral("tokyo 2026-04-18 0:-1 1:33 0:-1 0");
        const QString kyushu = QStringLiteral("kyushu 2026-04-18 1:20 0:-1 0:-1 1");
        QTest::newRow("nothing kept") << "" << tokyo << tokyo;
        QTest::newRow("another area stays") << kyushu << tokyo << kyushu + u';' + tokyo;
        QTest::newRow("the area's own replaced")
            << "tokyo 2026-04-18 0:-1 0:-1 0:-1 0;" + kyushu << tokyo << kyushu + u';' + tokyo;
        QTest::newRow("yesterday's dropped")
            << "tokyo 2026-04-17 1:40 0:-1 0:-1 0;kyushu 2026-04-17 1:20 0:-1 0:-1 0" << tokyo
            << tokyo;
        QTest::newRow("unreadable dropped")
            << "x;;tokyo 2026-04-18 junk;chubu 2026-04-18 2:0 0:-1 0:-1 0" << tokyo << tokyo;
    }
    void thresholdStatesOfAreas() {
        QFETCH(QString, kept);
        QFETCH(QString, written);
        QFETCH(QString, expected);
        QCOMPARE(withAreaThresholdState(kept, thresholdStateFromText(written)), expected);
        // Read back, each area finds its own state of the day, and a fresh one otherwise.
        QCOMPARE(thresholdStateText(
                     areaThresholdState(expected, QStringLiteral("tokyo"), QDate(2026, 4, 18))),
                 written);
        QCOMPARE(thresholdStateText(
                     areaThresholdState(expected, QStringLiteral("tokyo"), QDate(2026, 4, 19))),
                 QStringLiteral("tokyo 2026-04-19 0:-1 0:-1 0:-1 0"));
        QCOMPARE(thresholdStateText(
                     areaThresholdState(expected, QStringLiteral("chubu"), QDate(2026, 4, 18))),
                 QStringLiteral("chubu 2026-04-18 0:-1 0:-1 0:-1 0"));
    }

    // What a refresh reads for the lines at 16:40 on the real file: the user's price where a plan
    // is set, else the area's; tomorrow's only where the market makes it news.
    void thresholdReadingOfThePlan_data() {
        QTest::addColumn<PricePlan>("plan");
        QTest::addColumn<double>("now");
        QTest::addColumn<bool>("own");
        QTest::addColumn<double>("tomorrowAtNineThirty"); // 0: no tomorrow
        QTest::newRow("no plan") << PricePlan{} << 21.0 << false << 0.01;
        QTest::newRow("market-linked") << marketPlan() << 44.27 << true << 19.47;
        QTest::newRow("time of use") << nightPlan() << 35.76 << true << 0.0;
    }
    void thresholdReadingOfThePlan() {
        QFETCH(PricePlan, plan);
        QFETCH(double, now);
        QFETCH(bool, own);
        QFETCH(double, tomorrowAtNineThirty);
        const ThresholdReading reading =
            priceThresholdReading(plan, tokyoApril(), QStringLiteral("tokyo"),
                                  QStringLiteral("東京エリア"), japanAt(2026, 4, 18, 16, 40));
        QCOMPARE(reading.area, QStringLiteral("tokyo"));
        QCOMPARE(reading.day, QDate(2026, 4, 18));
        QCOMPARE(reading.halfHour, 33);
        QCOMPARE(reading.priceYen, std::optional<double>(now));
        QCOMPARE(reading.ownPrice, own);
        QCOMPARE(reading.tomorrow.has_value(), tomorrowAtNineThirty > 0);
        if (reading.tomorrow)
            QCOMPARE((*reading.tomorrow)[19], std::optional<double>(tomorrowAtNineThirty));
        // Without prices a market-linked plan or the area has no price; Okinawa has no market.
        QVERIFY(!priceThresholdReading(marketPlan(), std::nullopt, QStringLiteral("tokyo"),
                                       QStringLiteral("東京エリア"), japanAt(2026, 4, 18, 16, 40))
                     .priceYen);
        QVERIFY(!priceThresholdReading(PricePlan{}, tokyoApril(), QStringLiteral("okinawa"),
                                       QStringLiteral("沖縄エリア"), japanAt(2026, 4, 18, 16, 40))
                     .priceYen);
    }

    // Tomorrow's notification adds the user's range as its second line; a flat plan has none.
    void tomorrowNoticeWithThePlan_data() {
        QTest::addColumn<PricePlan>("plan");
        QTest::addColumn<QString>("body");
        const QString market =
            QStringLiteral("最安 0.01円（9:30〜13:00）最高 50.00円（20:00〜20:30）");
        const QString cheapest = QStringLiteral("いちばん安い3時間：9:30〜12:30");
        QTest::newRow("no plan") << PricePlan{} << market + u'\r' + cheapest;
        QTest::newRow("market-linked")
            << marketPlan()
            << market + u'\r' +
                   QStringLiteral("あなたの単価：最安 19.47円（9:30〜13:00）最高 78.53円"
                                  "（20:00〜20:30）") +
                   u'\r' + cheapest;
        QTest::newRow("time of use")
            << nightPlan()
            << market + u'\r' +
                   QStringLiteral(
                       "あなたの単価：最安 28.85円（1:00〜6:00）最高 35.76円（0:00〜1:00）") +
                   u'\r' + cheapest;
        PricePlan flat;
        flat.kind = PricePlan::Kind::Flat;
        flat.flatYen = 31;
        QTest::newRow("flat") << flat << market + u'\r' + cheapest;
    }
    void tomorrowNoticeWithThePlan() {
        QFETCH(PricePlan, plan);
        QFETCH(QString, body);
        const std::optional<MarketPrices> prices = tokyoApril();
        const std::optional<PaidPrices> paid =
            paidPrices(plan, prices, QStringLiteral("tokyo"), QDate(2026, 4, 18));
        const std::optional<PriceNotice> notice =
            tomorrowPriceNotice(prices, QStringLiteral("tokyo"), QStringLiteral("東京エリア"),
                                paid && paid->tomorrow ? &*paid->tomorrow : nullptr);
        QVERIFY(notice);
        QCOMPARE(notice->summary, QStringLiteral("明日の市場価格（東京エリア）"));
        QCOMPARE(notice->body, body);
    }
};

QTEST_GUILESS_MAIN(TestPricePlan)
#include "tst_price_plan.moc"
