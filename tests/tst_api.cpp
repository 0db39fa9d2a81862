// What other programs see: the status document, the cheapest-hours query.
#include "api/CheapestHours.h"
#include "api/StatusDocument.h"
#include "api/StatusService.h"
#include "core/CommandLine.h"
#include "market/MarketPrice.h"
#include "market/PricePlan.h"

#include "support/FakeNotificationService.h"
#include "support/Fixtures.h"
#include "support/TestSeams.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QXmlStreamReader>
#include <QtTest>

#include <cmath>

using namespace kapparo;
using kapparo::test::fixtureBytes;
using kapparo::test::japan;

namespace {

// The spot-price fixture behind every market figure below: the area's prices, the user's price
// worked from them, and the cheapest runs.
const QString kPriceFile = QStringLiteral("jepx_spot_summary_2026_to-0419.csv");

// Tokyo's prices of the real file as seen on japanToday (the file ends on 2026/04/19).
std::optional<MarketPrices> realPrices(QDate japanToday) {
    return readMarketPrices(fixtureBytes(kPriceFile), QByteArray(), japanToday);
}

// Tests compare parsed values rather than text, so key order and number formatting in the written
// JSON do not matter.
QJsonValue parsed(const QByteArray &json) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        qWarning("not JSON: %s", qPrintable(error.errorString()));
    // Text that fails to parse is neither an object nor an array, so it becomes an empty array.
    // That compares unequal to any expected object, and the test fails at its comparison after the
    // warning.
    return document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
}

// Tokyo on 2026/04/18 at 10:10: a figure, an outlook, the reserve with tomorrow at 注意報の水準,
// the real prices (tomorrow published), the sun.
StatusInput tokyoInput() {
    StatusInput input;
    input.areaKey = QStringLiteral("tokyo");
    input.areaLabel = QStringLiteral("東京エリア");
    input.japanNow = japan(2026, 4, 18, 10, 10);
    input.stampDate = QStringLiteral("2026/4/18");
    input.stampTime = QStringLiteral("10:05");
    // The percent goes through float, so it arrives as 84.4899978…. The expected document still
    // says 84.49, so the writer has to round the float's error away.
    input.usagePercent = double(float(84.49f));
    input.usageTime = QStringLiteral("10:00の速報値");
    // These figures are in 万kW: the document writes them ×10 as demand_mw 32070 and supply_mw
    // 37960, and the text summary keeps "3207万kW".
    input.demand = 3207;
    input.supply = 3796;
    // Today's 88 % with reserve 13 becomes level "stable". Tomorrow's 91 % with no reserve becomes
    // reserve_percent null and level "somewhat_tight".
    input.outlook.today.usagePeak = {88, 13, QStringLiteral("17:00〜18:00"), 4877, 4316};
    input.outlook.tomorrow.usagePeak = {91, std::nullopt, QStringLiteral("18:00〜19:00"), 4700,
                                        4270};
    AreaReserve reserve;
    // Index i is the half hour starting at i × 30 minutes, so 3 is 1:30, 33 is 16:30 and 35 is
    // 17:30.
    for (int i = 0; i < 48; ++i)
        reserve.today[std::size_t(i)] = reserve.tomorrow[std::size_t(i)] = 12.0;
    // This is the day's lowest margin, but its half hour is over at 10:10. The document's today
    // minimum is 7.8 at 16:30, so only half hours still to come count.
    reserve.today[3] = 1.5;  // 1:30〜2:00, over by 10:10
    reserve.today[33] = 7.8; // 16:30〜17:00
    // At 4.2 % this makes tomorrow's level "advisory", and the alert "注意報の水準（明日）" follows from it.
    reserve.tomorrow[35] = 4.2;
    input.reserve = reserve;
    input.prices = realPrices(QDate(2026, 4, 18));
    // These three fields appear in the document as percent 42, time 10:00 on the solar day, and
    // with_wind false.
    input.solar = SolarShare{42, QStringLiteral("10:00"), false};
    input.solarDay = QDate(2026, 4, 18);
    return input;
}

// Tokyo's mix on 2026/04/18 with one half hour published, 9:30〜10:00: coal 647 MW, solar 353 MW,
// 1,142 MW of solar and 37 MW of wind thrown away by order.
std::optional<GenerationMix> curtailingMix() {
    GenerationMix mix;
    mix.today = QDate(2026, 4, 18);
    // Index 19 is the half hour 9:30〜10:00 (19 × 30 minutes = 9:30). Every other half hour of the
    // day stays unpublished.
    HalfHourMix &half = mix.todayMix[19];
    half.published = true;
    half.mw[std::size_t(MixSource::Coal)] = 647;
    half.mw[std::size_t(MixSource::Solar)] = 353;
    // In the summary these become "太陽光 114万kW・風力 4万kW": 1142 MW ÷ 10 = 114.2 is written as 114,
    // and 37 ÷ 10 = 3.7 as 4.
    half.solarCurtailedMw = 1142;
    half.windCurtailedMw = 37;
    return mix;
}

// Builds the day's expected price list from literals, keeping each list in the expected document
// readable as 48 numbers.
QJsonArray numbers(std::initializer_list<double> values) {
    QJsonArray list;
    for (double value : values)
        list.append(value);
    return list;
}

// The document of tokyoInput(), written out.
QJsonObject tokyoDocument() {
    // now_yen_per_kwh is today's index 20 (10:00〜10:30) at 10:10. Tomorrow's indices 19 to 25 are
    // all 0.01, so two 3-hour runs tie at a 0.01 mean, and the earlier one, starting at 9:30, is
    // chosen. This object is compared whole, both here and through StatusJson on the bus.
    return QJsonObject{
        {"version", 1},
        {"area", "tokyo"},
        {"area_name", "東京エリア"},
        {"updated", "2026-04-18T10:05:00+09:00"},
        {"stale", false},
        {"usage_percent", 84.49},
        {"usage_time", "10:00の速報値"},
        {"demand_mw", 32070},
        {"supply_mw", 37960},
        {"outlook", QJsonObject{{"today", QJsonObject{{"usage_peak_percent", 88},
                                                      {"band", "17:00〜18:00"},
                                                      {"reserve_percent", 13},
                                                      {"level", "stable"}}},
                                {"tomorrow", QJsonObject{{"usage_peak_percent", 91},
                                                         {"band", "18:00〜19:00"},
                                                         {"reserve_percent", QJsonValue::Null},
                                                         {"level", "somewhat_tight"}}}}},
        {"reserve", QJsonObject{{"today", QJsonObject{{"min_percent", 7.8},
                                                      {"start", "2026-04-18T16:30:00+09:00"},
                                                      {"end", "2026-04-18T17:00:00+09:00"},
                                                      {"level", "stable"}}},
                                {"tomorrow", QJsonObject{{"min_percent", 4.2},
                                                         {"start", "2026-04-19T17:30:00+09:00"},
                                                         {"end", "2026-04-19T18:00:00+09:00"},
                                                         {"level", "advisory"}}}}},
        {"alert", QJsonObject{{"level", "advisory"}, {"text", "需給警告：注意報の水準（明日）"}}},
        {"price",
         QJsonObject{{"now_yen_per_kwh", 14.68},
                     {"today",
                      numbers({22.00, 23.05, 22.00, 22.00, 23.34, 23.63, 23.49, 23.63, 24.21, 24.21,
                               26.07, 23.49, 18.37, 15.87, 14.80, 12.96, 8.67,  8.61,  8.40,  3.00,
                               14.68, 12.96, 12.96, 12.96, 14.34, 12.96, 3.01,  7.68,  8.00,  12.96,
                               14.72, 14.69, 15.95, 21.00, 23.00, 23.05, 30.34, 35.83, 24.35, 23.77,
                               25.00, 23.49, 23.49, 23.34, 23.77, 18.37, 18.37, 19.00})},
                     {"tomorrow",
                      numbers({17.97, 16.31, 15.97, 15.78, 15.78, 16.55, 18.51, 17.61, 23.34, 23.00,
                               23.34, 18.29, 15.26, 14.56, 14.70, 14.69, 12.37, 0.93,  0.50,  0.01,
                               0.01,  0.01,  0.01,  0.01,  0.01,  0.01,  1.00,  1.50,  1.02,  0.01,
                               0.01,  1.00,  10.45, 14.83, 18.00, 25.00, 35.83, 49.04, 24.35, 42.00,
                               50.00, 45.00, 35.83, 25.00, 23.77, 20.24, 20.28, 17.98})},
                     {"cheapest_3h_tomorrow", QJsonObject{{"start", "2026-04-19T09:30:00+09:00"},
                                                          {"end", "2026-04-19T12:30:00+09:00"},
                                                          {"mean_yen_per_kwh", 0.01}}}}},
        {"plan", QJsonValue::Null},
        {"solar",
         QJsonObject{{"percent", 42}, {"time", "2026-04-18T10:00:00+09:00"}, {"with_wind", false}}},
        {"mix", QJsonValue::Null},
    };
}

// A market-linked plan as the README's example: 損失率 6.9 %, 加算額 0, 消費税 10 %, その他 15.28
// 円, 再エネ賦課金 4.18 円.
PricePlan marketPlan() {
    // The document's plan figures follow from these values. With an area price of 14.68: 14.68 ÷
    // 0.931 = 15.768, × 1.1 = 17.344, floored to 17.34, plus 15.28 + 4.18 gives 36.80.
    PricePlan plan;
    plan.kind = PricePlan::Kind::Market;
    plan.lossPercent = 6.9;
    plan.adderYen = 0;
    plan.taxPercent = 10;
    plan.otherYen = 15.28;
    plan.surchargeYen = 4.18;
    return plan;
}

// 夜間 1:00〜6:00 at 28.85 円, the rest at 35.76 円.
PricePlan nightPlan() {
    PricePlan plan;
    plan.kind = PricePlan::Kind::TimeOfUse;
    // Band bounds are half-hour indices: 2 to 12 is 1:00〜6:00. The second band runs from 12 round
    // past midnight to 2, so the two bands cover the whole day.
    plan.bands = {{2, 12, 28.85}, {12, 2, 35.76}};
    return plan;
}

PricePlan flatPlan(double yen) {
    PricePlan plan;
    plan.kind = PricePlan::Kind::Flat;
    plan.flatYen = yen;
    return plan;
}

// The signals a client on the bus receives.
class BusListener : public QObject {
    Q_OBJECT
public:
    // Each entry holds the values of one PropertiesChanged of the status interface.
    QList<QVariantMap> changed;
    QList<QStringList> alerts;
public slots:
    void propertiesChanged(const QString &interface, const QVariantMap &values,
                           const QStringList &invalidated) {
        // A signal that only invalidates names, or one for another interface, is left out, so the
        // count of entries is the count of change reports carrying values.
        if (interface == kStatusInterface && invalidated.isEmpty())
            changed << values;
    }
    void alertChanged(const QString &level, const QString &text) {
        alerts << QStringList{level, text};
    }
};

// The interface's members as "property Area s read", "signal AlertChanged s s", "method Refresh".
QStringList members(const QString &xml) {
    QStringList list;
    QXmlStreamReader reader(xml);
    // Only the status interface's members are collected. The standard interfaces in an Introspect
    // reply, such as Properties and Introspectable, are skipped.
    bool inside = false;
    QString current;
    while (!reader.atEnd()) {
        reader.readNext();
        const QXmlStreamAttributes attributes = reader.attributes();
        const auto value = [&attributes](const char *name) {
            return attributes.value(QLatin1String(name)).toString();
        };
        const QString element = reader.name().toString();
        if (reader.isStartElement() && element == u"interface")
            inside = value("name") == kStatusInterface;
        else if (reader.isEndElement() && element == u"interface")
            inside = false;
        else if (inside && reader.isStartElement() && element == u"property")
            list << QStringLiteral("property ") + value("name") + u' ' + value("type") + u' ' +
                        value("access");
        else if (inside && reader.isStartElement() &&
                 (element == u"method" || element == u"signal"))
            current = element + u' ' + value("name");
        else if (inside && reader.isStartElement() && element == u"arg")
            current += u' ' + value("type");
        else if (inside && reader.isEndElement() && (element == u"method" || element == u"signal"))
            list << current;
    }
    // Sorting makes the checked-in file and the live reply comparable whatever order each lists
    // its members in.
    list.sort();
    return list;
}

// An asynchronous call from the client: a QDBusInterface would introspect the service first and
// block, the service living in this thread.
QDBusPendingCall callOn(const QDBusConnection &client, const QString &interface,
                        const QString &method, const QVariantList &arguments = {}) {
    QDBusMessage message =
        QDBusMessage::createMethodCall(kStatusService, kStatusPath, interface, method);
    // The service and interface name are fixed, so only the interface, method and arguments vary
    // between calls.
    message.setArguments(arguments);
    return client.asyncCall(message);
}

// Waits for an asynchronous call's reply (service and client share this thread).
template <typename T> T answer(const QDBusPendingCall &call, QString *error = nullptr) {
    QDBusPendingCall pending = call;
    // qWaitFor keeps running the event loop, so the service, which shares this thread, can receive
    // the call and answer it.
    if (!QTest::qWaitFor([&pending] { return pending.isFinished(); }, 5000) && error)
        *error = QStringLiteral("no reply");
    QDBusPendingReply<T> reply = pending;
    // On a finished call the error is reset to empty on success, so the caller's string reports
    // this call alone.
    if (error && reply.isFinished())
        *error = reply.isError() ? reply.error().name() : QString();
    // A failed or unanswered call yields a default T, so callers that care must pass an error
    // string.
    return reply.isError() || !reply.isFinished() ? T() : reply.value();
}
// An empty result means the call succeeded. "no reply" means nothing came back within 5 seconds;
// any other text is the D-Bus error name.
QString errorOf(const QDBusPendingCall &call) {
    QDBusPendingCall pending = call;
    if (!QTest::qWaitFor([&pending] { return pending.isFinished(); }, 5000))
        return QStringLiteral("no reply");
    return pending.isError() ? pending.error().name() : QString();
}

} // namespace

class TestApi : public QObject {
    Q_OBJECT
private slots:
    void documentOfTokyo();
    void unknownFiguresAreNull_data();
    void unknownFiguresAreNull();
    void textSummary_data();
    void textSummary();
    void mixAndStaleInTheDocument_data();
    void mixAndStaleInTheDocument();
    void priceGapIsNull();
    void planInTheDocument_data();
    void planInTheDocument();
    void durations_data();
    void durations();
    void cheapestAhead_data();
    void cheapestAhead();
    void cheapestByThePlan_data();
    void cheapestByThePlan();
    void busInterface();
    void commandLine_data();
    void commandLine();
};

void TestApi::documentOfTokyo() {
    const StatusDocument document = statusDocument(tokyoInput());
    const QByteArray json = document.toJson();
    // A single newline at the end means the whole document is one compact line, one document per
    // line of output.
    QVERIFY(json.endsWith("}\n"));
    QCOMPARE(json.count('\n'), 1);

    QCOMPARE(parsed(json), QJsonValue(tokyoDocument()));

    // The D-Bus properties read the same document.
    QCOMPARE(document.area(), QStringLiteral("tokyo"));
    QCOMPARE(document.usagePercent(), 84.49);
    QCOMPARE(document.updated(), QStringLiteral("2026-04-18T10:05:00+09:00"));
    QCOMPARE(document.alertLevel(), QStringLiteral("advisory"));
    QCOMPARE(document.priceNow(), 14.68);
    // -1 stands for an unknown intensity here, because tokyoInput sets no mix.
    QCOMPARE(document.co2Intensity(), -1);
}

// Only the keys in "expected" are checked, so version and area are verified separately in the test
// function.
void TestApi::unknownFiguresAreNull_data() {
    QTest::addColumn<StatusInput>("input");
    QTest::addColumn<QByteArray>("expected"); // the keys that differ from an empty document

    // The area stays tokyo, so "price" is an object whose fields are all null. In the Okinawa row,
    // with no market, "price" itself is null.
    StatusInput before = tokyoInput(); // nothing read yet, no prices
    before.stampDate.clear();
    before.stampTime.clear();
    before.usagePercent.reset();
    before.demand.reset();
    before.supply.reset();
    before.outlook = {};
    before.reserve.reset();
    before.prices.reset();
    before.solar.reset();
    QTest::newRow("nothing known") << before << QByteArray(R"({"updated":null,"usage_percent":null,
        "usage_time":null,"demand_mw":null,"supply_mw":null,
        "outlook":{"today":null,"tomorrow":null},"reserve":null,
        "alert":{"level":"none","text":""},
        "price":{"now_yen_per_kwh":null,"today":null,"tomorrow":null,"cheapest_3h_tomorrow":null},
        "solar":null,"mix":null})");

    // The file's last day: tomorrow is not published; yesterday's prices are no today's.
    StatusInput lastDay = before;
    // At 23:50 on the file's last day, the price now is that day's index 47 (23:30〜24:00), which
    // is 17.98, and there is no tomorrow to show.
    lastDay.japanNow = japan(2026, 4, 19, 23, 50);
    lastDay.prices = realPrices(QDate(2026, 4, 19));
    QTest::newRow("tomorrow not yet published")
        << lastDay << QByteArray(R"({"updated":null,"usage_percent":null,
        "usage_time":null,"demand_mw":null,"supply_mw":null,
        "outlook":{"today":null,"tomorrow":null},"reserve":null,
        "alert":{"level":"none","text":""},
        "price":{"now_yen_per_kwh":17.98,"today":"48","tomorrow":null,"cheapest_3h_tomorrow":null},
        "solar":null,"mix":null})");
    StatusInput stale = lastDay;
    // The prices read on 04/19 still say their today is 04/19. On 04/21 neither of the file's days
    // is today, so every price field is null.
    stale.japanNow = japan(2026, 4, 21, 0, 10);
    QTest::newRow("prices of another day")
        << stale << QByteArray(R"({"updated":null,"usage_percent":null,
        "usage_time":null,"demand_mw":null,"supply_mw":null,
        "outlook":{"today":null,"tomorrow":null},"reserve":null,
        "alert":{"level":"none","text":""},
        "price":{"now_yen_per_kwh":null,"today":null,"tomorrow":null,"cheapest_3h_tomorrow":null},
        "solar":null,"mix":null})");

    // The figures and stamp are kept, but "price" becomes null rather than an object, even though
    // tokyoInput's prices are still set.
    StatusInput okinawa = tokyoInput();
    okinawa.areaKey = QStringLiteral("okinawa");
    okinawa.areaLabel = QStringLiteral("沖縄エリア");
    okinawa.reserve.reset();
    okinawa.outlook = {};
    okinawa.solar.reset();
    QTest::newRow("no market in Okinawa")
        << okinawa << QByteArray(R"({"updated":"2026-04-18T10:05:00+09:00","usage_percent":84.49,
        "usage_time":"10:00の速報値","demand_mw":32070,"supply_mw":37960,
        "outlook":{"today":null,"tomorrow":null},"reserve":null,
        "alert":{"level":"none","text":""},"price":null,"solar":null,"mix":null})");

    // Besides the stamp, this layout gives a null outlook rather than an object of nulls, and a
    // null price even with prices present.
    StatusInput legacy = tokyoInput();
    legacy.areaKey = QStringLiteral("tokyo2011");
    legacy.areaLabel = QStringLiteral("東京電力（2011年形式）");
    legacy.stampTime = QStringLiteral("25:00"); // no time of day: no stamp
    QTest::newRow("the 2011 layout")
        << legacy << QByteArray(R"({"updated":null,"usage_percent":84.49,
        "usage_time":"10:00の速報値","demand_mw":32070,"supply_mw":37960,
        "outlook":null,"reserve":null,
        "alert":{"level":"none","text":""},"price":null,"solar":null,"mix":null})");
}

void TestApi::unknownFiguresAreNull() {
    QFETCH(StatusInput, input);
    QFETCH(QByteArray, expected);
    const QJsonObject json = parsed(statusDocument(input).toJson()).toObject();
    const QJsonObject want = parsed(expected).toObject();
    for (auto it = want.begin(); it != want.end(); ++it) {
        // Keys that are absent from the document read as undefined, which compares unequal to an
        // expected null, so a missing key fails.
        QJsonValue actual = json.value(it.key());
        // "48": an array of 48 numbers, not written out again here.
        if (it.key() == u"price" &&
            it->toObject().value(QStringLiteral("today")) == QJsonValue(QStringLiteral("48"))) {
            QJsonObject price = actual.toObject();
            QCOMPARE(price.value(QStringLiteral("today")).toArray().size(), 48);
            price[QStringLiteral("today")] = QStringLiteral("48");
            actual = price;
        }
        QVERIFY2(actual == it.value(),
                 qPrintable(it.key() + QStringLiteral(": ") +
                            QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact))));
    }
    QCOMPARE(json.value(QStringLiteral("version")).toInt(), 1);
    QCOMPARE(json.value(QStringLiteral("area")).toString(), input.areaKey);
    // NaN compares unequal to itself, so the self-comparison is true exactly when the percent is
    // known.
    QCOMPARE(statusDocument(input).usagePercent() == statusDocument(input).usagePercent(),
             input.usagePercent.has_value()); // NaN when unknown
}

void TestApi::textSummary_data() {
    QTest::addColumn<StatusInput>("input");
    QTest::addColumn<QString>("text");
    // The summary's minimum reserve keeps two decimals (7.80%). Tomorrow's lowest price, 0.01,
    // spans indices 19 to 25, 9:30〜13:00. The highest, 50.00, is index 40, 20:00〜20:30.
    const QString tokyoTail = QStringLiteral(
        "本日：使用率ピーク 88%（17:00〜18:00）予備率 13%（安定的）\n"
        "明日：使用率ピーク 91%（18:00〜19:00）（やや厳しい）\n"
        "広域予備率：本日最小 7.80%（16:30〜17:00）明日最小 4.20%（17:30〜18:00）注意報の水準\n"
        "市場価格：現在 14.68円（10:00〜10:30）明日 最安 0.01円（9:30〜13:00）最高 "
        "50.00円（20:00〜20:30）\n"
        "明日いちばん安い3時間：9:30〜12:30（平均 0.01円）\n"
        "太陽光 42%（10:00・需要に対する割合）\n");
    const QString usage =
        QStringLiteral("使用率 84.49%（10:00の速報値）　需要 3207万kW／供給力 3796万kW\n");
    QTest::newRow("Tokyo") << tokyoInput()
                           << QStringLiteral("東京エリア　2026/4/18 10:05:00 公式情報\n") + usage +
                                  tokyoTail + QStringLiteral("需給警告：注意報の水準（明日）\n");

    // Only the flag changes: the stamp line gains "（更新されていません）" and every other line stays the
    // same.
    StatusInput stale = tokyoInput();
    stale.stale = true;
    QTest::newRow("a file more than two hours old")
        << stale
        << QStringLiteral("東京エリア　2026/4/18 10:05:00 公式情報（更新されていません）\n") +
               usage + tokyoTail + QStringLiteral("需給警告：注意報の水準（明日）\n");

    // The window's curtailment line, made by the window's function.
    StatusInput curtailed = tokyoInput();
    // The line sits after the solar line and before the alert.
    curtailed.curtailmentLine = curtailmentLine(curtailingMix(), curtailed.japanNow);
    QTest::newRow("curtailment")
        << curtailed
        << QStringLiteral("東京エリア　2026/4/18 10:05:00 公式情報\n") + usage + tokyoTail +
               QStringLiteral("再エネ出力制御：太陽光 114万kW・風力 4万kW（9:30〜10:00）\n"
                              "需給警告：注意報の水準（明日）\n");

    // The downloads failed: nothing could be had, which is not "not yet published".
    StatusInput failed;
    failed.areaKey = QStringLiteral("tokyo");
    failed.areaLabel = QStringLiteral("東京エリア");
    failed.japanNow = japan(2026, 4, 18, 10, 10);
    failed.demandFailed = true;
    failed.outlook.unavailable = true;
    QTest::newRow("downloads failed") << failed
                                      << QStringLiteral("東京エリア\n"
                                                        "使用率：取得できません\n"
                                                        "本日：取得できません\n"
                                                        "明日：取得できません\n"
                                                        "広域予備率：取得できません\n"
                                                        "市場価格：取得できません\n");
    // Only the usage and outlook lines switch wording; the reserve and price lines depend on
    // neither flag.
    StatusInput unpublished = failed;
    unpublished.demandFailed = false;
    unpublished.outlook.unavailable = false;
    QTest::newRow("read, nothing published yet")
        << unpublished
        << QStringLiteral("東京エリア\n"
                          "使用率：まだ発表されていません\n"
                          "本日：まだ発表されていません\n"
                          "明日：まだ発表されていません\n"
                          "広域予備率：取得できません\n"
                          "市場価格：取得できません\n");
}

void TestApi::textSummary() {
    QFETCH(StatusInput, input);
    QFETCH(QString, text);
    QCOMPARE(statusDocument(input).toText(), text);
}

// The mix through the document: MW as the file writes them, wind's curtailment its own, a late
// half hour said late; the stale file flagged.
void TestApi::mixAndStaleInTheDocument_data() {
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QByteArray>("mix");
    // Coal 647 MW and solar 353 MW: (647 × 820 + 353 × 45) / 1000 = 546 g/kWh.
    const QByteArray sources = R"("share_percent":{"nuclear":0,"coal":65,"lng":0,"oil":0,
        "other_thermal":0,"hydro":0,"geothermal":0,"biomass":0,"solar":35,"wind":0,"other":0},
        "output_mw":{"nuclear":0,"coal":647,"lng":0,"oil":0,"other_thermal":0,"hydro":0,
        "geothermal":0,"biomass":0,"solar":353,"wind":0,"other":0},
        "curtailed_mw":{"solar":1142,"wind":37}})";
    // At 10:10 the half hour ended 10 minutes earlier, so it is not late.
    QTest::newRow("current") << japan(2026, 4, 18, 10, 10)
                             << QByteArray(R"({"co2_g_per_kwh":546,
        "start":"2026-04-18T09:30:00+09:00","end":"2026-04-18T10:00:00+09:00","late":false,)") +
                                    sources;
    // The half hour ended 3 hours and 10 minutes ago.
    QTest::newRow("late") << japan(2026, 4, 18, 13, 10)
                          << QByteArray(R"({"co2_g_per_kwh":546,
        "start":"2026-04-18T09:30:00+09:00","end":"2026-04-18T10:00:00+09:00","late":true,)") +
                                 sources;
}

void TestApi::mixAndStaleInTheDocument() {
    QFETCH(QDateTime, now);
    QFETCH(QByteArray, mix);
    StatusInput input = tokyoInput();
    input.japanNow = now;
    // The mix is taken from curtailingMix as seen at the row's moment, so only "late" differs
    // between the rows.
    input.mix = mixStatus(curtailingMix(), now);
    const QJsonObject json = parsed(statusDocument(input).toJson()).toObject();
    QCOMPARE(json.value(QStringLiteral("mix")), parsed(mix));
    QCOMPARE(json.value(QStringLiteral("stale")), QJsonValue(false));
    input.stale = true;
    // json() gives the same object that toJson writes, so the flag can be read without parsing.
    QCOMPARE(statusDocument(input).json().value(QStringLiteral("stale")), QJsonValue(true));
}

// A half hour without a price is null, not 0, in the day's list and as the price now.
void TestApi::priceGapIsNull() {
    MarketPrices prices;
    prices.today = QDate(2026, 4, 18);
    HalfHourPrices today;
    // Index 21 is 10:30〜11:00, the half hour current at 10:40, so the gap falls exactly on the
    // price now.
    for (int i = 0; i < 48; ++i)
        if (i != 21)
            today[std::size_t(i)] = 10.0;
    prices.todayPrices.insert(QStringLiteral("東京"), today);
    StatusInput input = tokyoInput();
    input.prices = prices;
    input.japanNow = japan(2026, 4, 18, 10, 40);
    const QJsonObject price =
        statusDocument(input).json().value(QStringLiteral("price")).toObject();
    QJsonArray expected;
    for (int i = 0; i < 48; ++i)
        expected.append(i == 21 ? QJsonValue(QJsonValue::Null) : QJsonValue(10));
    QCOMPARE(price.value(QStringLiteral("today")), QJsonValue(expected));
    QCOMPARE(price.value(QStringLiteral("now_yen_per_kwh")), QJsonValue(QJsonValue::Null));
    // D-Bus has no null double, so the property gives NaN for the same gap.
    QVERIFY(std::isnan(statusDocument(input).priceNow()));
}

// The user's price beside the area's, shaped alike; every figure worked by hand from the file's
// prices (⌊(area ÷ 0.931) × 1.1⌋ to 0.01 円, + 15.28 + 4.18).
void TestApi::planInTheDocument_data() {
    QTest::addColumn<StatusInput>("input");
    QTest::addColumn<QByteArray>("plan"); // the document's "plan"
    QTest::addColumn<double>("planNow");  // what D-Bus gives; NaN: none
    QTest::addColumn<QString>("line");    // the summary's line, "" for none

    // NaN marks the rows with no user's price, and the test function checks it with isnan because
    // NaN never compares equal.
    const double none = std::numeric_limits<double>::quiet_NaN();
    // 16:40: the area's 21.00 円 → ⌊22.5563… × 1.1⌋ = 24.81 → 44.27 円.
    StatusInput market = tokyoInput();
    market.japanNow = japan(2026, 4, 18, 16, 40);
    market.plan = marketPlan();
    // Tomorrow's 0.01 becomes 0.0107…, × 1.1 = 0.0118, floored to 0.01, + 19.46 = 19.47. Its 50.00
    // becomes 53.7057 × 1.1 = 59.0763, floored to 59.07, + 19.46 = 78.53.
    QTest::newRow("market-linked, tomorrow published")
        << market << QByteArray(R"({"kind":"market",
        "now_yen_per_kwh":44.27,
        "today":[45.45,46.69,45.45,45.45,47.03,47.37,47.21,47.37,48.06,48.06,50.26,47.21,41.16,
                 38.21,36.94,34.77,29.70,29.63,29.38,23.00,36.80,34.77,34.77,34.77,36.40,34.77,
                 23.01,28.53,28.91,34.77,36.85,36.81,38.30,44.27,46.63,46.69,55.30,61.79,48.23,
                 47.54,48.99,47.21,47.21,47.03,47.54,41.16,41.16,41.90],
        "tomorrow":[40.69,38.73,38.32,38.10,38.10,39.01,41.33,40.26,47.03,46.63,47.03,41.07,37.49,
                    36.66,36.82,36.81,34.07,20.55,20.05,19.47,19.47,19.47,19.47,19.47,19.47,19.47,
                    20.64,21.23,20.66,19.47,19.47,20.64,31.80,36.98,40.72,48.99,61.79,77.40,48.23,
                    69.08,78.53,72.62,61.79,48.99,47.54,43.37,43.42,40.70],
        "cheapest_3h_tomorrow":{"start":"2026-04-19T09:30:00+09:00",
                                "end":"2026-04-19T12:30:00+09:00","mean_yen_per_kwh":19.47}})")
        << 44.27
        << QStringLiteral(
               "あなたの単価：現在 44.27円（16:30〜17:00）明日 最安 19.47円（9:30〜13:00）"
               "最高 78.53円（20:00〜20:30）");

    // The file's last day: tomorrow's market prices are not out, so neither is the user's price.
    StatusInput lastDay = market;
    // At 23:50 the area's 17.98 gives 19.3126 × 1.1 = 21.2438, floored to 21.24, + 19.46 = 40.70.
    lastDay.japanNow = japan(2026, 4, 19, 23, 50);
    lastDay.prices = realPrices(QDate(2026, 4, 19));
    QTest::newRow("market-linked, tomorrow not published")
        << lastDay << QByteArray(R"({"kind":"market","now_yen_per_kwh":40.70,"today":"48",
        "tomorrow":null,"cheapest_3h_tomorrow":null})")
        << 40.70
        << QStringLiteral("あなたの単価：現在 40.70円（23:30〜24:00）明日 まだ発表されていません");

    // A market-linked plan needs the area's prices, so every field is null and the summary says
    // 取得できません.
    StatusInput noPrices = market;
    noPrices.prices.reset();
    QTest::newRow("market-linked, no prices")
        << noPrices << QByteArray(R"({"kind":"market","now_yen_per_kwh":null,"today":null,
        "tomorrow":null,"cheapest_3h_tomorrow":null})")
        << none << QStringLiteral("あなたの単価：取得できません");

    // A time-of-use plan is known for both days, market or not.
    const QByteArray nightDay = "[35.76,35.76,28.85,28.85,28.85,28.85,28.85,28.85,28.85,28.85,"
                                "28.85,28.85,35.76,35.76,35.76,35.76,35.76,35.76,35.76,35.76,"
                                "35.76,35.76,35.76,35.76,35.76,35.76,35.76,35.76,35.76,35.76,"
                                "35.76,35.76,35.76,35.76,35.76,35.76,35.76,35.76,35.76,35.76,"
                                "35.76,35.76,35.76,35.76,35.76,35.76,35.76,35.76]";
    // Indices 2 to 11 are 28.85. At 16:40 today's night band is over, so tomorrow's 1:00〜4:00
    // (indices 2 to 7) is the cheapest run. No market prices or reserve are needed for it.
    StatusInput night = noPrices;
    night.plan = nightPlan();
    night.areaKey = QStringLiteral("okinawa");
    night.areaLabel = QStringLiteral("沖縄エリア");
    night.reserve.reset();
    night.outlook = {};
    QTest::newRow("time of use, no market")
        << night
        << QByteArray(R"({"kind":"tou","now_yen_per_kwh":35.76,"today":)") + nightDay +
               R"(,"tomorrow":)" + nightDay + R"(,"cheapest_3h_tomorrow":{
        "start":"2026-04-19T01:00:00+09:00","end":"2026-04-19T04:00:00+09:00",
        "mean_yen_per_kwh":28.85}})"
        << 35.76 << QStringLiteral("あなたの単価：現在 35.76円（6:00〜1:00）次は 1:00から 28.85円");

    // Every three hours equal: the earliest.
    StatusInput flat = market;
    // A flat plan's summary gives the price alone, with no half hour and no next change.
    flat.plan = flatPlan(31);
    QByteArray flatDay = "[31";
    for (int i = 1; i < 48; ++i)
        flatDay += ",31";
    flatDay += ']';
    QTest::newRow("flat") << flat
                          << QByteArray(R"({"kind":"flat","now_yen_per_kwh":31,"today":)") +
                                 flatDay + R"(,"tomorrow":)" + flatDay +
                                 R"(,"cheapest_3h_tomorrow":{
        "start":"2026-04-19T00:00:00+09:00","end":"2026-04-19T03:00:00+09:00",
        "mean_yen_per_kwh":31}})"
                          << 31.0 << QStringLiteral("あなたの単価：31.00円（定額）");

    // The 2011 layout has no plan at all, even with one set, and no summary line for it.
    StatusInput legacy = market;
    legacy.areaKey = QStringLiteral("tokyo2011");
    legacy.areaLabel = QStringLiteral("東京電力（2011年形式）");
    QTest::newRow("the 2011 layout") << legacy << QByteArray("null") << none << QString();
    QTest::newRow("no plan") << tokyoInput() << QByteArray("null") << none << QString();
}

void TestApi::planInTheDocument() {
    QFETCH(StatusInput, input);
    QFETCH(QByteArray, plan);
    QFETCH(double, planNow);
    QFETCH(QString, line);
    const StatusDocument document = statusDocument(input);
    const QJsonObject json = parsed(document.toJson()).toObject();
    QCOMPARE(json.value(QStringLiteral("version")).toInt(), 1);
    QJsonValue actual = json.value(QStringLiteral("plan"));
    // "48": a day's 48 numbers, written out in the rows above.
    const QJsonValue expected = QJsonDocument::fromJson("[" + plan + "]").array().at(0);
    if (expected.toObject().value(QStringLiteral("today")) == QJsonValue(QStringLiteral("48"))) {
        QJsonObject object = actual.toObject();
        QCOMPARE(object.value(QStringLiteral("today")).toArray().size(), 48);
        object[QStringLiteral("today")] = QStringLiteral("48");
        actual = object;
    }
    QVERIFY2(actual == expected,
             QJsonDocument(json.value(QStringLiteral("plan")).toObject()).toJson().constData());
    if (std::isnan(planNow))
        QVERIFY(std::isnan(document.planPriceNow()));
    else
        QCOMPARE(document.planPriceNow(), planNow);
    // The summary has the window's line, after the area's price, and only with a plan.
    const QStringList lines = document.toText().split(u'\n');
    const QStringList planLines = lines.filter(QStringLiteral("あなたの単価"));
    QCOMPARE(planLines, line.isEmpty() ? QStringList() : QStringList{line});
    // The order is checked only where an area price line exists. In the Okinawa row there is none,
    // and the plan line stands alone.
    if (!line.isEmpty() && lines.indexOf(QRegularExpression(QStringLiteral("^市場価格："))) >= 0)
        QCOMPARE(lines.indexOf(line),
                 lines.indexOf(QRegularExpression(QStringLiteral("^市場価格："))) + 1);
}

void TestApi::durations_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("halfHours"); // -1: refused
    // A length is whole half hours from 30m to 24h, written with lower-case h and m and ASCII
    // digits, with nothing around it. 90m is 3 and 2h30m is 5.
    QTest::newRow("90m") << "90m" << 3;
    QTest::newRow("3h") << "3h" << 6;
    QTest::newRow("2h30m") << "2h30m" << 5;
    QTest::newRow("30m") << "30m" << 1;
    QTest::newRow("24h") << "24h" << 48;
    QTest::newRow("23h30m") << "23h30m" << 47;
    QTest::newRow("0h") << "0h" << -1;
    QTest::newRow("25h") << "25h" << -1;
    QTest::newRow("24h30m") << "24h30m" << -1;
    QTest::newRow("45m") << "45m" << -1;
    QTest::newRow("abc") << "abc" << -1;
    QTest::newRow("-1h") << "-1h" << -1;
    QTest::newRow("empty") << "" << -1;
    QTest::newRow("3") << "3" << -1;
    QTest::newRow("h") << "h" << -1;
    QTest::newRow("3H") << "3H" << -1;
    QTest::newRow("3h ") << "3h " << -1;
    QTest::newRow("huge") << "99999999999999999999h" << -1;
    // 4294967296 is 2³², so a count kept in 32 unsigned bits would wrap to 0. The row checks that
    // such input is refused rather than wrapped.
    QTest::newRow("huge minutes") << "4294967296m" << -1;
    QTest::newRow("full-width") << "３h" << -1;
}

void TestApi::durations() {
    QFETCH(QString, text);
    QFETCH(int, halfHours);
    const std::optional<int> parsed = parseDuration(text);
    if (halfHours < 0) {
        // On a wrong acceptance the message shows the half hours that were parsed.
        QVERIFY2(!parsed, qPrintable(QString::number(parsed.value_or(-1))));
        return;
    }
    QVERIFY(parsed);
    QCOMPARE(*parsed, halfHours);
}

void TestApi::cheapestAhead_data() {
    QTest::addColumn<std::optional<MarketPrices>>("prices");
    QTest::addColumn<QString>("area");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<int>("halfHours");
    QTest::addColumn<QString>("text"); // "" with no answer
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("error"); // standard error's reason with no answer

    // Seen on 04/18, so tomorrow (04/19) is published and the cheapest 3 hours are tomorrow's
    // indices 19 to 24, all at 0.01.
    const std::optional<MarketPrices> real = realPrices(QDate(2026, 4, 18));
    const QString tokyo = QStringLiteral("tokyo");
    QTest::newRow("3h, real file")
        << real << tokyo << japan(2026, 4, 18, 10, 10) << 6 << "明日 9:30〜12:30（平均 0.01円）"
        << QByteArray(R"({"start":"2026-04-19T09:30:00+09:00",)"
                      R"("end":"2026-04-19T12:30:00+09:00",)"
                      R"("mean_yen_per_kwh":0.01})")
        << QString();
    // Today's 9:30〜10:00 at 3.00 円 has begun at 9:40: not offered; 13:00〜13:30 (3.01) is.
    QTest::newRow("30m, the started half hour left out")
        << pricesOfDay(real, QDate(2026, 4, 19)) << tokyo << japan(2026, 4, 19, 9, 40) << 1
        << "今日 10:00〜10:30（平均 0.01円）"
        << QByteArray(R"({"start":"2026-04-19T10:00:00+09:00","end":"2026-04-19T10:30:00+09:00",)"
                      R"("mean_yen_per_kwh":0.01})")
        << QString();
    // Seconds past a boundary: 9:30〜10:00 has begun.
    QTest::newRow("20 s past a boundary")
        << pricesOfDay(real, QDate(2026, 4, 19)) << tokyo << japan(2026, 4, 19, 9, 30).addSecs(20)
        << 1 << "今日 10:00〜10:30（平均 0.01円）"
        << QByteArray(R"({"start":"2026-04-19T10:00:00+09:00","end":"2026-04-19T10:30:00+09:00",)"
                      R"("mean_yen_per_kwh":0.01})")
        << QString();
    // Exactly on 9:30:00 the half hour has not begun, unlike 20 seconds later in the row above.
    QTest::newRow("on a boundary, it counts")
        << pricesOfDay(real, QDate(2026, 4, 19)) << tokyo << japan(2026, 4, 19, 9, 30) << 1
        << "今日 9:30〜10:00（平均 0.01円）"
        << QByteArray(R"({"start":"2026-04-19T09:30:00+09:00","end":"2026-04-19T10:00:00+09:00",)"
                      R"("mean_yen_per_kwh":0.01})")
        << QString();
    // At 14:00 the 14:00 half hour still counts, but it costs 1.02, so the first pair at 0.01 is
    // indices 29 and 30, 14:30〜15:30.
    QTest::newRow("before tomorrow, today's rest only")
        << pricesOfDay(real, QDate(2026, 4, 19)) << tokyo << japan(2026, 4, 19, 14, 0) << 2
        << "今日 14:30〜15:30（平均 0.01円）"
        << QByteArray(R"({"start":"2026-04-19T14:30:00+09:00","end":"2026-04-19T15:30:00+09:00",)"
                      R"("mean_yen_per_kwh":0.01})")
        << QString();
    // At 23:10 only 23:30〜24:00 is left and tomorrow is not published, so one half hour cannot
    // fill two. The message names the length asked for.
    QTest::newRow("too few half hours left")
        << pricesOfDay(real, QDate(2026, 4, 19)) << tokyo << japan(2026, 4, 19, 23, 10) << 2 << ""
        << QByteArray()
        << "発表されている市場価格が足りません（1時間0分の連続した時間帯がありません）。";
    // At 22:40 two half hours are left, 23:00 and 23:30, one short of three.
    QTest::newRow("too few for 1h30m")
        << pricesOfDay(real, QDate(2026, 4, 19)) << tokyo << japan(2026, 4, 19, 22, 40) << 3 << ""
        << QByteArray()
        << "発表されている市場価格が足りません（1時間30分の連続した時間帯がありません）。";
    // At 23:50 today's last half hour has begun, so the only 24-hour run is tomorrow's whole day,
    // averaged over its 48 prices.
    QTest::newRow("24h from the evening, across midnight")
        << real << tokyo << japan(2026, 4, 18, 23, 50) << 48 << "明日 0:00〜24:00（平均 15.78円）"
        << QByteArray(R"({"start":"2026-04-19T00:00:00+09:00","end":"2026-04-20T00:00:00+09:00",)"
                      R"("mean_yen_per_kwh":15.78})")
        << QString();
    QTest::newRow("no market") << real << QStringLiteral("okinawa") << japan(2026, 4, 18, 10, 10)
                               << 6 << "" << QByteArray() << "この地域には市場価格がありません。";
    QTest::newRow("no prices") << std::optional<MarketPrices>() << tokyo
                               << japan(2026, 4, 18, 10, 10) << 6 << "" << QByteArray()
                               << "市場価格を取得できません。";

    // Equal means: the earliest; a run over midnight writes the next day's clock.
    MarketPrices flat;
    flat.today = QDate(2026, 4, 18);
    HalfHourPrices today, tomorrow;
    for (int i = 0; i < 48; ++i) {
        today[std::size_t(i)] = 10.0;
        tomorrow[std::size_t(i)] = 10.0;
    }
    today[47] = 1.0;
    tomorrow[0] = 1.0;
    tomorrow[1] = 1.0;
    tomorrow[2] = 1.0;
    flat.todayPrices.insert(QStringLiteral("東京"), today);
    flat.tomorrowPrices.insert(QStringLiteral("東京"), tomorrow);
    // From 20:00, 23:30 to 1:00 and 0:00 to 1:30 both average 1.00. The earlier run wins and is
    // written on the next day's clock as "23:30〜1:00".
    QTest::newRow("tie, the earliest, over midnight")
        << std::optional(flat) << tokyo << japan(2026, 4, 18, 20, 0) << 3
        << "今日 23:30〜1:00（平均 1.00円）"
        << QByteArray(R"({"start":"2026-04-18T23:30:00+09:00","end":"2026-04-19T01:00:00+09:00",)"
                      R"("mean_yen_per_kwh":1})")
        << QString();
}

void TestApi::cheapestAhead() {
    QFETCH(std::optional<MarketPrices>, prices);
    QFETCH(QString, area);
    QFETCH(QDateTime, now);
    QFETCH(int, halfHours);
    QFETCH(QString, text);
    QFETCH(QByteArray, json);
    QFETCH(QString, error);
    const CheapestAnswer answer = kapparo::cheapestAhead(prices, area, now, halfHours);
    if (text.isEmpty()) {
        QVERIFY(!answer.span);
        QCOMPARE(answer.error, error);
        return;
    }
    QVERIFY2(answer.span, qPrintable(answer.error));
    QCOMPARE(cheapestText(*answer.span), text);
    // Each answer is written as one JSON line ending in a newline, as the status document is.
    const QByteArray written = cheapestJson(*answer.span);
    QVERIFY(written.endsWith("}\n"));
    QCOMPARE(parsed(written), parsed(json));
}

// `--cheapest` ranks what the status document holds: the user's price where a plan is set,
// the area's with --market or without a plan; named where a plan is set.
void TestApi::cheapestByThePlan_data() {
    QTest::addColumn<StatusInput>("input");
    QTest::addColumn<bool>("market");
    QTest::addColumn<QString>("text"); // "" with no answer
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("error");

    // At 10:10 on 2026/04/18; the market's cheapest three hours are tomorrow's 9:30〜12:30.
    StatusInput night = tokyoInput();
    night.plan = nightPlan();
    // At 10:10 today's night band is over, so the plan's cheapest run is tomorrow's indices 2 to
    // 7, 1:00〜4:00, ranked by the plan and labelled あなたの単価.
    QTest::newRow("time of use: the night band, not the market's")
        << night << false << "明日 1:00〜4:00（平均 28.85円・あなたの単価）"
        << QByteArray(R"({"start":"2026-04-19T01:00:00+09:00","end":"2026-04-19T04:00:00+09:00",
                         "mean_yen_per_kwh":28.85,"ranked_by":"plan"})")
        << QString();
    // --market ranks by the area's prices even with a plan set, and the answer is labelled 市場価格.
    QTest::newRow("time of use, --market")
        << night << true << "明日 9:30〜12:30（平均 0.01円・市場価格）"
        << QByteArray(R"({"start":"2026-04-19T09:30:00+09:00","end":"2026-04-19T12:30:00+09:00",
                         "mean_yen_per_kwh":0.01,"ranked_by":"market"})")
        << QString();
    StatusInput market = tokyoInput();
    market.plan = marketPlan();
    // The run is the market's, 9:30〜12:30, with its mean converted by the plan: 0.01 becomes
    // 19.47.
    QTest::newRow("market-linked: the market's run at the user's price")
        << market << false << "明日 9:30〜12:30（平均 19.47円・あなたの単価）"
        << QByteArray(R"({"start":"2026-04-19T09:30:00+09:00","end":"2026-04-19T12:30:00+09:00",
                         "mean_yen_per_kwh":19.47,"ranked_by":"plan"})")
        << QString();
    // Every run costs 31, so the earliest one still ahead wins. The 10:00 half hour has begun at
    // 10:10, so it is today's 10:30〜13:30.
    QTest::newRow("flat: every run equal, the earliest")
        <<
        [] {
            StatusInput flat = tokyoInput();
            flat.plan = flatPlan(31);
            return flat;
        }()
        << false << "今日 10:30〜13:30（平均 31.00円・あなたの単価）"
        << QByteArray(R"({"start":"2026-04-18T10:30:00+09:00","end":"2026-04-18T13:30:00+09:00",
                         "mean_yen_per_kwh":31,"ranked_by":"plan"})")
        << QString();
    // Without a plan the answer carries no ranked_by key and no label in the text.
    QTest::newRow("no plan: as before")
        << tokyoInput() << false << "明日 9:30〜12:30（平均 0.01円）"
        << QByteArray(R"({"start":"2026-04-19T09:30:00+09:00","end":"2026-04-19T12:30:00+09:00",
                         "mean_yen_per_kwh":0.01})")
        << QString();
    QTest::newRow("no plan, --market: as before")
        << tokyoInput() << true << "明日 9:30〜12:30（平均 0.01円）"
        << QByteArray(R"({"start":"2026-04-19T09:30:00+09:00","end":"2026-04-19T12:30:00+09:00",
                         "mean_yen_per_kwh":0.01})")
        << QString();
    StatusInput noPrices = market;
    noPrices.prices.reset();
    QTest::newRow("market-linked without prices")
        << noPrices << false << "" << QByteArray() << "市場価格を取得できません。";
    // A time-of-use plan needs no market; --market still does.
    StatusInput okinawa = night;
    okinawa.areaKey = QStringLiteral("okinawa");
    okinawa.areaLabel = QStringLiteral("沖縄エリア");
    okinawa.prices.reset();
    QTest::newRow("time of use in Okinawa")
        << okinawa << false << "明日 1:00〜4:00（平均 28.85円・あなたの単価）"
        << QByteArray(R"({"start":"2026-04-19T01:00:00+09:00","end":"2026-04-19T04:00:00+09:00",
                         "mean_yen_per_kwh":28.85,"ranked_by":"plan"})")
        << QString();
    QTest::newRow("Okinawa, --market")
        << okinawa << true << "" << QByteArray() << "この地域には市場価格がありません。";
}

void TestApi::cheapestByThePlan() {
    QFETCH(StatusInput, input);
    QFETCH(bool, market);
    QFETCH(QString, text);
    QFETCH(QByteArray, json);
    QFETCH(QString, error);
    // As the query gets it: the document's line of JSON.
    const QJsonObject status = parsed(statusDocument(input).toJson()).toObject();
    // 6 half hours is the 3-hour length that every row ranks.
    const CheapestAnswer answer = cheapestOfStatus(status, input.japanNow, 6, market);
    if (text.isEmpty()) {
        QVERIFY(!answer.span);
        QCOMPARE(answer.error, error);
        return;
    }
    QVERIFY2(answer.span, qPrintable(answer.error));
    QCOMPARE(cheapestText(*answer.span), text);
    QCOMPARE(parsed(cheapestJson(*answer.span)), parsed(json));
}

// The interface on a private bus, read through a second connection so that every call crosses
// the bus.
void TestApi::busInterface() {
    test::PrivateBus bus;
    QVERIFY2(!bus.address().isEmpty(), "dbus-daemon did not start");
    // Two named connections to the private daemon, so that each call and signal goes out over the
    // bus and comes back.
    QDBusConnection server = QDBusConnection::connectToBus(bus.address(), QStringLiteral("server"));
    QDBusConnection client = QDBusConnection::connectToBus(bus.address(), QStringLiteral("client"));
    QVERIFY(server.isConnected() && client.isConnected());

    StatusInput input = tokyoInput();
    int refreshes = 0;
    // The first callback captures input by reference, so each change made to input below shows up
    // at the next update(). The second counts the refreshes the service asks for.
    StatusService service([&input] { return input; }, [&refreshes] { ++refreshes; });
    QVERIFY(service.registerOn(server));

    // The introspection is the checked-in contract.
    QFile contract(
        QStringLiteral(KAPPARO_FIXTURES_DIR "/../../api/com.brisklane.Kapparo.Status.xml"));
    QVERIFY(contract.open(QIODevice::ReadOnly));
    const QStringList contracted = members(QString::fromUtf8(contract.readAll()));
    // This checks that the contract file itself was read and parsed, so the comparison below
    // cannot pass on two empty lists.
    QCOMPARE(contracted.size(), 11);
    QCOMPARE(members(answer<QString>(callOn(client,
                                            QStringLiteral("org.freedesktop.DBus.Introspectable"),
                                            QStringLiteral("Introspect")))),
             contracted);

    // The properties say what the document says.
    const QString properties = QStringLiteral("org.freedesktop.DBus.Properties");
    const QVariantMap all = answer<QVariantMap>(
        callOn(client, properties, QStringLiteral("GetAll"), {kStatusInterface}));
    QCOMPARE(all.value("Area").toString(), QStringLiteral("tokyo"));
    QCOMPARE(all.value("UsagePercent").toDouble(), 84.49);
    QCOMPARE(all.value("Updated").toString(), QStringLiteral("2026-04-18T10:05:00+09:00"));
    QCOMPARE(all.value("AlertLevel").toString(), QStringLiteral("advisory"));
    QCOMPARE(all.value("AlertText").toString(), QStringLiteral("需給警告：注意報の水準（明日）"));
    QCOMPARE(all.value("PriceNow").toDouble(), 14.68);
    QCOMPARE(all.value("Co2Intensity").toInt(), -1);
    QVERIFY(std::isnan(all.value("PlanPriceNow").toDouble())); // no plan
    QCOMPARE(QJsonDocument::fromJson(all.value("StatusJson").toString().toUtf8()).object(),
             tokyoDocument());

    BusListener listener;
    QVERIFY(client.connect(kStatusService, kStatusPath,
                           QStringLiteral("org.freedesktop.DBus.Properties"),
                           QStringLiteral("PropertiesChanged"), &listener,
                           SLOT(propertiesChanged(QString, QVariantMap, QStringList))));
    QVERIFY(client.connect(kStatusService, kStatusPath, kStatusInterface,
                           QStringLiteral("AlertChanged"), &listener,
                           SLOT(alertChanged(QString, QString))));

    // A refresh with nothing new says nothing; one with a new figure and tomorrow's margin under
    // 3 % sends one PropertiesChanged with what changed, and the alert.
    service.update();
    input.usagePercent = 90.5;
    // Tomorrow's lowest margin falls from 4.2 to 2.81, under 3 %, which raises the level from
    // advisory to warning.
    input.reserve->tomorrow[35] = 2.81;
    service.update();
    QTRY_COMPARE(listener.changed.size(), 1);
    // The keys of a QVariantMap come out sorted, so the expected list is alphabetical.
    QCOMPARE(listener.changed[0].keys(),
             (QStringList{"AlertLevel", "AlertText", "StatusJson", "UsagePercent"}));
    QCOMPARE(listener.changed[0].value("UsagePercent").toDouble(), 90.5);
    QCOMPARE(listener.changed[0].value("AlertLevel").toString(), QStringLiteral("warning"));
    QTRY_COMPARE(listener.alerts.size(), 1);
    QCOMPARE(listener.alerts[0],
             (QStringList{"warning", QStringLiteral("需給警告：警報の水準（明日）")}));
    // Prices gone: the price now is NaN, the alert stays and is not repeated.
    input.prices.reset();
    service.update();
    QTRY_COMPARE(listener.changed.size(), 2);
    QVERIFY(std::isnan(listener.changed[1].value("PriceNow").toDouble()));
    QVERIFY(!listener.changed[1].contains("AlertLevel"));
    QCOMPARE(listener.alerts.size(), 1);
    // A price that stays unknown (NaN) is no change.
    input.usagePercent = 91.5;
    service.update();
    QTRY_COMPARE(listener.changed.size(), 3);
    QCOMPARE(listener.changed[2].keys(), (QStringList{"StatusJson", "UsagePercent"}));
    // A market-linked plan without prices: still NaN, no change.
    input.plan = marketPlan();
    input.usagePercent = 92.5;
    service.update();
    QTRY_COMPARE(listener.changed.size(), 4);
    QCOMPARE(listener.changed[3].keys(), (QStringList{"StatusJson", "UsagePercent"}));
    // Prices back: the user's price at 10:10 from the area's 14.68 円.
    input.prices = realPrices(QDate(2026, 4, 18));
    service.update();
    QTRY_COMPARE(listener.changed.size(), 5);
    QCOMPARE(listener.changed[4].keys(), (QStringList{"PlanPriceNow", "PriceNow", "StatusJson"}));
    QCOMPARE(listener.changed[4].value("PlanPriceNow").toDouble(), 36.80);
    QCOMPARE(answer<QDBusVariant>(callOn(client, properties, QStringLiteral("Get"),
                                         {kStatusInterface, QStringLiteral("PlanPriceNow")}))
                 .variant()
                 .toDouble(),
             36.80);
    // The plan taken away: NaN again.
    input.plan = {};
    service.update();
    QTRY_COMPARE(listener.changed.size(), 6);
    QCOMPARE(listener.changed[5].keys(), (QStringList{"PlanPriceNow", "StatusJson"}));
    QVERIFY(std::isnan(listener.changed[5].value("PlanPriceNow").toDouble()));

    // Refresh() in a loop: one refresh a minute, on the service's clock; the rest are ignored.
    qint64 clockMs = 1'000'000;
    // From here the one-minute limit is measured on this counter rather than on real time.
    service.setClock([&clockMs] { return clockMs; });
    const auto refreshOnBus = [&] {
        QCOMPARE(errorOf(callOn(client, kStatusInterface, QStringLiteral("Refresh"))), QString());
        QTest::qWait(20); // the refresh runs after the reply
    };
    // Five calls at one moment: the first refreshes and the other four are ignored.
    for (int i = 0; i < 5; ++i)
        refreshOnBus();
    QCOMPARE(refreshes, 1);
    // 59,999 ms after the refresh is still inside the minute; one more millisecond, exactly
    // 60,000, lets the next refresh through.
    clockMs += 59'999;
    refreshOnBus();
    QCOMPARE(refreshes, 1);
    clockMs += 1;
    refreshOnBus();
    QCOMPARE(refreshes, 2);
    refreshOnBus();
    QCOMPARE(refreshes, 2);

    // Wrong types and writes: error replies, nothing changed.
    QCOMPARE(errorOf(callOn(client, kStatusInterface, QStringLiteral("Refresh"), {42})),
             QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"));
    QString error = errorOf(callOn(client, properties, QStringLiteral("Set"),
                                   {kStatusInterface, QStringLiteral("Area"),
                                    QVariant::fromValue(QDBusVariant(QStringLiteral("kyushu")))}));
    QVERIFY2(!error.isEmpty() && error != u"no reply", "a property was written");
    answer<QDBusVariant>(
        callOn(client, properties, QStringLiteral("Get"), {7, QStringLiteral("Area")}), &error);
    QVERIFY2(!error.isEmpty(), "a Get with a number for the interface was answered");
    QCOMPARE(service.document().area(), QStringLiteral("tokyo"));
    QCOMPARE(answer<QDBusVariant>(callOn(client, properties, QStringLiteral("Get"),
                                         {kStatusInterface, QStringLiteral("Area")}))
                 .variant()
                 .toString(),
             QStringLiteral("tokyo"));
    // None of the refused calls asked for a refresh.
    QCOMPARE(refreshes, 2);
}

void TestApi::commandLine_data() {
    QTest::addColumn<QStringList>("arguments");
    // Exit code 2 marks refused arguments.
    QTest::addColumn<int>("exitCode"); // -1: a query, no exit code yet
    QTest::addColumn<int>("query");    // CommandLineAnswer::Query
    QTest::addColumn<bool>("json");
    QTest::addColumn<bool>("follow");
    QTest::addColumn<int>("halfHours");
    QTest::addColumn<QString>("message"); // standard error, where it matters

    const int none = int(CommandLineAnswer::Query::None);
    const int status = int(CommandLineAnswer::Query::Status);
    const int cheapest = int(CommandLineAnswer::Query::Cheapest);
    QTest::newRow("--status") << QStringList{"--status"} << -1 << status << false << false << 0
                              << QString();
    QTest::newRow("--status --json")
        << QStringList{"--status", "--json"} << -1 << status << true << false << 0 << QString();
    QTest::newRow("--follow --json --status") << QStringList{"--follow", "--json", "--status"} << -1
                                              << status << true << true << 0 << QString();
    QTest::newRow("--cheapest 3h")
        << QStringList{"--cheapest", "3h"} << -1 << cheapest << false << false << 6 << QString();
    QTest::newRow("--cheapest=2h30m --json") << QStringList{"--cheapest=2h30m", "--json"} << -1
                                             << cheapest << true << false << 5 << QString();
    // The same lengths parseDuration refuses: here each one refuses the whole command line.
    for (const char *wrong : {"0h", "25h", "abc", "-1h", "99999999999999999999h", "45m", ""})
        QTest::addRow("--cheapest %s", wrong)
            << QStringList{"--cheapest", QString::fromLatin1(wrong)} << 2 << none << false << false
            << 0 << QString();
    QTest::newRow("--cheapest without a length")
        << QStringList{"--cheapest"} << 2 << none << false << false << 0 << QString();
    // --follow: one rule, said alike by every refusal.
    const QString followRule = QStringLiteral(
        "kapparo: --follow は --status --json と共に使います（使い方は kapparo --help）\n");
    QTest::newRow("--follow without --json")
        << QStringList{"--status", "--follow"} << 2 << none << false << false << 0 << followRule;
    QTest::newRow("--cheapest --follow") << QStringList{"--cheapest", "3h", "--follow"} << 2 << none
                                         << false << false << 0 << followRule;
    QTest::newRow("--cheapest --json --follow")
        << QStringList{"--cheapest", "3h", "--json", "--follow"} << 2 << none << false << false << 0
        << followRule;
    QTest::newRow("--follow alone")
        << QStringList{"--follow"} << 2 << none << false << false << 0 << followRule;
    QTest::newRow("--json --follow")
        << QStringList{"--json", "--follow"} << 2 << none << false << false << 0 << followRule;
    QTest::newRow("--json alone") << QStringList{"--json"} << 2 << none << false << false << 0
                                  << QString();
    // Asking for both queries at once is refused.
    QTest::newRow("--status --cheapest") << QStringList{"--status", "--cheapest", "3h"} << 2 << none
                                         << false << false << 0 << QString();
    QTest::newRow("--cheapest 3h --market") << QStringList{"--cheapest", "3h", "--market"} << -1
                                            << cheapest << false << false << 6 << QString();
    QTest::newRow("--market --cheapest=90m --json")
        << QStringList{"--market", "--cheapest=90m", "--json"} << -1 << cheapest << true << false
        << 3 << QString();
    // --market is refused without --cheapest, even alongside --status.
    const QString marketRule = QStringLiteral(
        "kapparo: --market は --cheapest と共に使います（使い方は kapparo --help）\n");
    QTest::newRow("--market alone")
        << QStringList{"--market"} << 2 << none << false << false << 0 << marketRule;
    QTest::newRow("--status --market")
        << QStringList{"--status", "--market"} << 2 << none << false << false << 0 << marketRule;
    QTest::newRow("--status --json --market") << QStringList{"--status", "--json", "--market"} << 2
                                              << none << false << false << 0 << marketRule;
    QTest::newRow("unknown option")
        << QStringList{"--bogus"} << 2 << none << false << false << 0 << QString();
    QTest::newRow("a stray word") << QStringList{"--status", "stray"} << 2 << none << false << false
                                  << 0 << QString();
}

void TestApi::commandLine() {
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(int, query);
    QFETCH(bool, json);
    QFETCH(bool, follow);
    QFETCH(int, halfHours);
    QFETCH(QString, message);
    const CommandLineAnswer answer =
        answerCommandLine(QStringList{QStringLiteral("kapparo")} + arguments);
    QVERIFY(!answer.start);
    QCOMPARE(int(answer.query), query);
    if (exitCode >= 0) {
        QCOMPARE(answer.exitCode, exitCode);
        QVERIFY(answer.out.isEmpty());
        // One line on standard error.
        QVERIFY2(answer.err.startsWith(u"kapparo: ") && answer.err.count(u'\n') == 1 &&
                     answer.err.endsWith(u'\n'),
                 qPrintable(answer.err));
        if (!message.isEmpty())
            QCOMPARE(answer.err, message);
        return;
    }
    QVERIFY(answer.err.isEmpty());
    QCOMPARE(answer.json, json);
    QCOMPARE(answer.follow, follow);
    QCOMPARE(answer.halfHours, halfHours);
    // --market is accepted only with --cheapest, so for an accepted query the flag mirrors whether
    // it was given.
    QCOMPARE(answer.market, arguments.contains(QStringLiteral("--market")));
}

// No GUI application is created; the core event loop is enough to carry the D-Bus calls and the
// QTRY waits.
QTEST_GUILESS_MAIN(TestApi)
#include "tst_api.moc"
