#include "core/Areas.h"
#include "core/Endpoints.h"
#include "core/Text.h"
#include "generation/GenerationMix.h"
#include "generation/MixPlot.h"
#include "tests/support/Fixtures.h"

#include <QStringEncoder>
#include <QTest>
#include <QTimeZone>

using namespace kapparo;
using kapparo::test::fixtureBytes;

namespace {

QDateTime japanAt(QDate day, QTime time) {
    return QDateTime(day, time, QTimeZone(9 * 3600));
}

const QByteArray kHeader20 =
    "DATE,TIME,エリア需要,原子力,火力(LNG),火力(石炭),火力(石油),火力(その他),水力,地熱,"
    "バイオマス,太陽光発電実績,太陽光出力制御量,風力発電実績,風力出力制御量,揚水,蓄電池,連系線,"
    "その他,合計";

// A row of the 20 columns: nuclear and coal output, solar and its curtailment, the rest 0.
QByteArray row(const QByteArray &date, const QByteArray &time, int nuclear, int coal, int solar = 0,
               int curtailed = 0) {
    return date + ',' + time + ",0," + QByteArray::number(nuclear) + ",0," +
           QByteArray::number(coal) + ",0,0,0,0,0," + QByteArray::number(solar) + ',' +
           QByteArray::number(curtailed) + ",0,0,0,0,0,0,0\n";
}

// A row of the 20 columns with the named cells filled ("原子力" → "451"), every other one 0.
QByteArray rowOf(const QByteArray &date, const QByteArray &time,
                 const QList<std::pair<QByteArray, QByteArray>> &cells) {
    QList<QByteArray> fields = kHeader20.split(',');
    for (qsizetype i = 0; i < fields.size(); ++i) {
        QByteArray value = i == 0 ? date : i == 1 ? time : QByteArray("0");
        for (const auto &[name, cell] : cells)
            if (fields[i] == name)
                value = cell;
        fields[i] = value;
    }
    return fields.join(',') + '\n';
}

} // namespace

class TestGenerationMix : public QObject {
    Q_OBJECT
private slots:
    void realFiles_data();
    void realFiles();
    void keepsTodayAndYesterday();
    void quirks();
    void noMix_data();
    void noMix();
    void smallFiles_data();
    void smallFiles();
    void notYetPublished_data();
    void notYetPublished();
    void afterADownload();
    void otherDays();
    void cleanestHours();
    void oneSource_data();
    void oneSource();
    void curtailmentAnnounced_data();
    void curtailmentAnnounced();
    void tenThousandKw_data();
    void tenThousandKw();
    void areaAddresses();
};

// Read off the files by hand; the CO2 figures worked out by hand from the row's outputs and the
// factors (Kyushu: 2,099,620 g / 12,072 MW = 173.9).
void TestGenerationMix::realFiles_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("curtailment");
    QTest::addColumn<bool>("trayLine"); // the tray's tooltip says that power is thrown away
    QTest::addColumn<int>("solarMw");
    QTest::addColumn<int>("publishedToday");

    // The row labelled 10:30 is the half hour 10:00〜10:30: 1,142 MW of solar thrown away.
    QTest::newRow("kyushu, end-labelled, quoted, full-width")
        << "kyushu_eria_jukyu_202604_09_first100.csv" << japanAt({2026, 4, 2}, {10, 40})
        << "CO2 174g/kWh（10:00〜10:30）太陽光 39%・原子力 32%・石炭 12%"
        << "再エネ出力制御：太陽光 114万kW（10:00〜10:30）" << true << 4716 << 48;
    // That evening's day file: 21:30 onwards not yet published; night solar -1 counts as 0.
    QTest::newRow("tohoku, 22 columns, partial day")
        << "tohoku_realtime_jukyu_20260415_02_partial.csv" << japanAt({2026, 4, 15}, {22, 40})
        << "CO2 489g/kWh（21:00〜21:30）石炭 39%・LNG 25%・水力 20%"
        << "" << false << 0 << 43;
    QTest::newRow("tohoku, late") << "tohoku_realtime_jukyu_20260415_02_partial.csv"
                                  << japanAt({2026, 4, 16}, {0, 31})
                                  << "CO2 489g/kWh（4月15日 21:00時点）石炭 39%・LNG 25%・水力 20%"
                                  << "" << false << 0 << 0;
    QTest::newRow("tokyo, UTF-8") << "tokyo_eria_jukyu_202601_03_to-0116.utf8.csv"
                                  << japanAt({2026, 1, 16}, {1, 5})
                                  << "CO2 556g/kWh（0:30〜1:00）LNG 63%・石炭 22%・その他火力 6%"
                                  << "" << false << 0 << 2;
    QTest::newRow("tokyo, a sunny noon")
        << "tokyo_eria_jukyu_202601_03_to-0116.utf8.csv" << japanAt({2026, 1, 1}, {12, 40})
        << "CO2 335g/kWh（12:00〜12:30）太陽光 44%・LNG 29%・石炭 13%"
        << "" << false << 11893 << 48;
    QTest::newRow("kansai, full-width names")
        << "kansai_eria_jukyu_202510_06.csv" << japanAt({2025, 10, 31}, {23, 50})
        << "CO2 303g/kWh（23:00〜23:30）原子力 42%・LNG 30%・石炭 14%"
        << "" << false << 0 << 48;
    QTest::newRow("hokkaido, 22 columns, zero-padded")
        << "hokkaido_eria_jukyu_202510_01.csv" << japanAt({2025, 10, 31}, {23, 50})
        << "CO2 562g/kWh（23:00〜23:30）石炭 46%・LNG 16%・水力 11%"
        << "" << false << 0 << 48;
}

void TestGenerationMix::realFiles() {
    QFETCH(QString, file);
    QFETCH(QDateTime, now);
    const std::optional<GenerationMix> mix = readGenerationMix(fixtureBytes(file), now.date());
    QFETCH(QString, line);
    QFETCH(QString, curtailment);
    QFETCH(int, solarMw);
    QFETCH(int, publishedToday);
    QVERIFY(mix);
    QCOMPARE(mixLine(mix, now), line);
    QCOMPARE(curtailmentLine(mix, now), curtailment);
    QFETCH(bool, trayLine);
    QCOMPARE(curtailmentTrayLine(mix, now),
             trayLine ? "再エネ出力制御中：余った電気を捨てています。今は電気を使うのに良い時間です"
                      : "");
    const std::optional<MixStatus> status = mixStatus(mix, now);
    QVERIFY(status);
    QCOMPARE(status->outputMw[std::size_t(MixSource::Solar)], solarMw);
    int published = 0;
    for (const HalfHourMix &half : mix->todayMix)
        published += half.published ? 1 : 0;
    QCOMPARE(published, publishedToday);
}

void TestGenerationMix::keepsTodayAndYesterday() {
    // Kyushu's 2026-04-03 0:40: the first half hour of the 3rd, the whole 2nd as yesterday.
    const QDateTime now = japanAt({2026, 4, 3}, {0, 40});
    const std::optional<GenerationMix> mix = readGenerationMix(
        fixtureBytes(QStringLiteral("kyushu_eria_jukyu_202604_09_first100.csv")), now.date());
    QVERIFY(mix);
    // Row "20260402","24:00" is yesterday's 23:30〜24:00; "20260403","0:30" today's 0:00〜0:30.
    QCOMPARE(mix->yesterdayMix[47].output(MixSource::Coal), 3174.0);
    QCOMPARE(mix->yesterdayMix[20].solarCurtailedMw, 1142.0);
    QCOMPARE(mix->yesterdayMix[19].solarCurtailedMw, 243.0);
    QCOMPARE(mix->todayMix[0].output(MixSource::Coal), 3060.0);
    QVERIFY(mix->todayMix[3].published);
    QVERIFY(!mix->todayMix[4].published);
    // The latest that has ended by now.
    QCOMPARE(mixStatus(mix, now)->halfHour, 0);
    QCOMPARE(mixStatus(mix, now)->day, QDate(2026, 4, 3));

    // Kyushu's tooltip at 10:40 on the 2nd: every source with share and MW, what it means.
    const QDateTime noon = japanAt({2026, 4, 2}, {10, 40});
    const QStringList tip =
        displayText(mixToolTip(readGenerationMix(fixtureBytes(QStringLiteral(
                                                     "kyushu_eria_jukyu_202604_09_first100.csv")),
                                                 noon.date()),
                               noon))
            .split(u'\n');
    QCOMPARE(
        tip.mid(0, 13),
        QStringList({"発電の内訳（10:00〜10:30）", "原子力 32%（3,878MW）", "石炭 12%（1,446MW）",
                     "LNG 3%（364MW）", "石油 1%（70MW）", "その他火力 2%（200MW）",
                     "水力 2%（282MW）", "地熱 1%（166MW）", "バイオマス 5%（606MW）",
                     "太陽光 39%（4,716MW）", "風力 1%（148MW）", "その他 2%（196MW）",
                     "CO2 174g/kWh：エリア内の発電ベース、ライフサイクル排出係数による推計"}));
    QCOMPARE(tip.last(), "再エネ出力制御中：使いきれない太陽光 114万kWを捨てています。"
                         "今は電気を使うのに良い時間です。");
    const std::optional<CurtailmentNotice> notice = curtailmentNotice(
        readGenerationMix(fixtureBytes(QStringLiteral("kyushu_eria_jukyu_202604_09_first100.csv")),
                          noon.date()),
        noon, QStringLiteral("九州エリア"));
    QVERIFY(notice);
    QCOMPARE(notice->day, QDate(2026, 4, 2));
    QCOMPARE(notice->summary, "再エネ出力制御（九州エリア）");
    QCOMPARE(
        displayText(notice->body),
        "太陽光 114万kW（10:00〜10:30）の出力を捨てています。\n今は電気を使うのに良い時間です。");
}

void TestGenerationMix::quirks() {
    // Okinawa's H:MM:SS and decimals, every cell quoted, a trailing space, full-width names, an
    // empty cell for a source the area has not, night solar below 0, rows of commas only, a row
    // of 「－」 (published, 0), CP932,
    // CR LF and no final line end.
    const QByteArray text =
        QByteArray("\"単位[MW平均]\"\r\n") +
        "\"DATE\",\"TIME\",\"エリア需要\",\"原子力\",\"火力（ＬＮＧ）\",\"火力（石炭）\","
        "\"火力（石油）\","
        "\"火力（その他）\",\"火力出力制御量\",\"水力\",\"地熱\",\"バイオマス\","
        "\"バイオマス出力制御量\","
        "\"太陽光発電実績\",\"太陽光出力制御量\",\"風力発電実績\",\"風力出力制御量\",\"揚水\","
        "\"蓄電池\",\"連系線\",\"その他\",\"合計\"\r\n"
        "\"2026/5/8\",\"0:00:00\",\"900\",\"\",\"300.5 \",\"499.5\",\"\",\"\",\"0\",\"\",\"\","
        "\"\",\"0\",\"-3\",\"0\",\"100\",\"3\",\"\",\"-20\",\"\",\"\",\"900\"\r\n"
        ",,,,,,,,,,,,,,,,,,,,,\r\n"
        "\"2026/5/8\",\"0:30:00\"" +
        QByteArray(20, ',') + "\r\n\"2026/5/8\",\"1:00:00\"" + QByteArray(",\"－\"").repeated(20);
    const QByteArray cp932 = QStringEncoder("Shift_JIS").encode(QString::fromUtf8(text));
    const QDateTime now = japanAt({2026, 5, 8}, {1, 20});
    const std::optional<GenerationMix> mix = readGenerationMix(cp932, now.date());
    QVERIFY(mix);
    QVERIFY(mix->todayMix[0].published);
    QVERIFY(!mix->todayMix[1].published);
    // A half hour of 「－」 was published, with nothing generated.
    QVERIFY(mix->todayMix[2].published);
    QCOMPARE(mix->todayMix[2].total(), 0.0);
    QCOMPARE(mix->todayMix[0].output(MixSource::Lng), 300.5);
    QCOMPARE(mix->todayMix[0].output(MixSource::Solar), 0.0);
    // (300.5 × 490 + 499.5 × 820 + 100 × 11) / 900 = 619.9
    QCOMPARE(mixLine(mix, now), "CO2 620g/kWh（0:00〜0:30）石炭 56%・LNG 33%・風力 11%");
    // The same bytes in UTF-8 read the same.
    QCOMPARE(mixLine(readGenerationMix(text, now.date()), now), mixLine(mix, now));
}

void TestGenerationMix::noMix_data() {
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray good = kHeader20 + '\n' + row("2026/4/2", "10:00", 100, 100);
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("html") << QByteArray("<!DOCTYPE html><html><body>DATE,TIME</body></html>");
    QTest::newRow("cut row") << good + "2026/4/2,10:30,0,100,0,1";
    QTest::newRow("another month") << kHeader20 + '\n' + row("2026/3/2", "10:00", 100, 100);
    QTest::newRow("no coal column") << QByteArray(good).replace("火力(石炭)", "火力(褐炭)");
    QTest::newRow("no time column") << QByteArray(good).replace("TIME", "HOUR");
}

void TestGenerationMix::noMix() {
    QFETCH(QByteArray, bytes);
    const QDateTime now = japanAt({2026, 4, 2}, {12, 0});
    const std::optional<GenerationMix> mix = readGenerationMix(bytes, now.date());
    QVERIFY(!mix);
    QCOMPARE(mixLine(mix, now), "発電の内訳：取得できません");
    QCOMPARE(curtailmentLine(mix, now), "");
    QCOMPARE(co2Cell(mix, now), "");
    QVERIFY(!mixStatus(mix, now));
}

void TestGenerationMix::smallFiles_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("curtailment");
    QTest::addColumn<QString>("range"); // the tooltip's line of the day's range

    // Labelled by their end (0:30 … 10:30) like Kyushu's, the 24:00 row not in yet: coal until
    // 10:00, nuclear in the half hour that ends 10:30.
    QByteArray endLabelled = kHeader20 + '\n';
    for (int i = 1; i <= 21; ++i)
        endLabelled += rowOf("2026/4/2", QByteArray::number(i / 2) + (i % 2 ? ":30" : ":00"),
                             {{i < 21 ? "火力(石炭)" : "原子力", "100"}});
    QTest::newRow("end-labelled, no 24:00 row yet")
        << endLabelled << japanAt({2026, 4, 2}, {10, 40})
        << "CO2 12g/kWh（10:00〜10:30）原子力 100%"
        << ""
        << "今日の範囲：12〜820g/kWh";
    // Hokkaido and Tohoku curtail wind: 46 MW thrown away (5万kW), no solar curtailed.
    QTest::newRow("wind curtailed")
        << kHeader20 + '\n' +
               rowOf("2026/4/2", "10:00",
                     {{"火力(LNG)", "300"}, {"風力発電実績", "100"}, {"風力出力制御量", "46"}})
        << japanAt({2026, 4, 2}, {10, 40}) << "CO2 370g/kWh（10:00〜10:30）LNG 75%・風力 25%"
        << "再エネ出力制御：風力 5万kW（10:00〜10:30）"
        << "今日の範囲：370g/kWh";
    // Two sources: the line names no third at 0 %.
    // (357 × 820 + 451 × 12) / 808 = 369.0: the one half hour so far gives the range one figure.
    QTest::newRow("two sources, one half hour")
        << kHeader20 + '\n' + rowOf("2026/4/2", "0:00", {{"火力(石炭)", "357"}, {"原子力", "451"}})
        << japanAt({2026, 4, 2}, {0, 40}) << "CO2 369g/kWh（0:00〜0:30）原子力 56%・石炭 44%"
        << ""
        << "今日の範囲：369g/kWh";
}

void TestGenerationMix::smallFiles() {
    QFETCH(QByteArray, bytes);
    QFETCH(QDateTime, now);
    const std::optional<GenerationMix> mix = readGenerationMix(bytes, now.date());
    QVERIFY(mix);
    QTEST(mixLine(mix, now), "line");
    QTEST(curtailmentLine(mix, now), "curtailment");
    QFETCH(QString, range);
    const QStringList tip = displayText(mixToolTip(mix, now)).split(u'\n');
    QVERIFY2(tip.contains(range), qPrintable(tip.join(u'|')));
}

void TestGenerationMix::notYetPublished_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("chartNote"); // the chart's mix row for today

    const QString notYet = QStringLiteral("発電の内訳：今日の分はまだ発表されていません");
    // A new month's file before its first row, and one whose rows wait for their figures.
    QTest::newRow("header only") << kHeader20 + '\n' << notYet << notYet;
    QTest::newRow("today's rows empty")
        << kHeader20 + "\n2026/5/1,0:00" + QByteArray(18, ',') + '\n'
        << notYet << notYet;
    // Just after midnight: yesterday's last half hour is the latest; today's plot has none yet.
    QTest::newRow("yesterday's rows only")
        << kHeader20 + '\n' + rowOf("2026/4/30", "23:30", {{"火力(LNG)", "100"}})
        << "CO2 490g/kWh（23:30〜24:00）LNG 100%" << notYet;
}

void TestGenerationMix::notYetPublished() {
    QFETCH(QByteArray, bytes);
    const QDateTime now = japanAt({2026, 5, 1}, {0, 10});
    const std::optional<GenerationMix> mix = readGenerationMix(bytes, now.date());
    QVERIFY(mix);
    QTEST(mixLine(mix, now), "line");
    const QString tip = mixToolTip(mix, now);
    if (!mixStatus(mix, now))
        QCOMPARE(tip, "送配電事業者のエリア需給実績は、今日の分がまだ発表されていません。");
    QTEST(mixPlot(QStringLiteral("九州"), now.date(), mix->todayMix).note, "chartNote");
}

void TestGenerationMix::afterADownload() {
    // April's last half hour known from April's file; at 0:10 on May 1st May's file has no row.
    const QDateTime now = japanAt({2026, 5, 1}, {0, 10});
    const std::optional<GenerationMix> april = readGenerationMix(
        kHeader20 + '\n' + rowOf("2026/4/30", "23:30", {{"火力(LNG)", "100"}}), QDate(2026, 4, 30));
    const std::optional<GenerationMix> may = readGenerationMix(kHeader20 + '\n', now.date());
    const QString yesterday = QStringLiteral("CO2 490g/kWh（23:30〜24:00）LNG 100%");
    QCOMPARE(mixLine(mixAfterDownload(may, april, now.date()), now), yesterday);
    // A failed download keeps what was known; a file with yesterday's rows gives its own.
    QCOMPARE(mixLine(mixAfterDownload(std::nullopt, april, now.date()), now), yesterday);
    const std::optional<GenerationMix> withYesterday = readGenerationMix(
        kHeader20 + '\n' + rowOf("2026/4/30", "23:30", {{"原子力", "100"}}), now.date());
    QCOMPARE(mixLine(mixAfterDownload(withYesterday, april, now.date()), now),
             "CO2 12g/kWh（23:30〜24:00）原子力 100%");
    // Two days on, nothing of April passes for current.
    QCOMPARE(mixLine(mixAfterDownload(std::nullopt, april, QDate(2026, 5, 2)),
                     japanAt({2026, 5, 2}, {0, 10})),
             "発電の内訳：取得できません");
}

void TestGenerationMix::otherDays() {
    const std::optional<GenerationMix> mix =
        readGenerationMix(fixtureBytes(QStringLiteral("kyushu_eria_jukyu_202604_09_first100.csv")),
                          QDate(2026, 4, 2));
    // The next day, the 2nd is yesterday; two days on, nothing of it passes for current.
    const QDateTime nextDay = japanAt({2026, 4, 3}, {0, 20});
    QCOMPARE(mixLine(mix, nextDay),
             "CO2 357g/kWh（23:30〜24:00）原子力 43%・石炭 34%・バイオマス 9%");
    QCOMPARE(mixLine(mix, japanAt({2026, 4, 4}, {0, 20})), "発電の内訳：取得できません");
    // On the first of a month the previous month's file gives nothing for today.
    QVERIFY(!readGenerationMix(fixtureBytes(QStringLiteral("kansai_eria_jukyu_202510_06.csv")),
                               QDate(2025, 11, 2)));
    // The overview leaves out a late figure; curtailment of a late half hour is not current.
    QCOMPARE(co2Cell(mix, japanAt({2026, 4, 2}, {10, 40})), "174g");
    QCOMPARE(curtailmentCell(mix, japanAt({2026, 4, 2}, {10, 40})), "制御中");
    QCOMPARE(curtailmentCell(mix, japanAt({2026, 4, 2}, {11, 10})), "制御中");
    const std::optional<GenerationMix> morning = readGenerationMix(
        kHeader20 + '\n' + row("2026/4/2", "10:00", 0, 0, 500, 300), QDate(2026, 4, 2));
    QCOMPARE(co2Cell(morning, japanAt({2026, 4, 2}, {13, 31})), "");
    QCOMPARE(curtailmentLine(morning, japanAt({2026, 4, 2}, {13, 31})), "");
    QCOMPARE(curtailmentLine(morning, japanAt({2026, 4, 2}, {13, 29})),
             "再エネ出力制御：太陽光 30万kW（10:00〜10:30）");
}

void TestGenerationMix::cleanestHours() {
    // Coal (820 g) from 0:00, nuclear (12 g) from 5:00 to 8:30, half and half (416 g) at 8:30.
    QByteArray text = kHeader20 + '\n';
    for (int i = 0; i < 18; ++i) {
        const QByteArray time = QByteArray::number(i / 2) + (i % 2 ? ":30" : ":00");
        text += i < 10   ? row("2026/4/2", time, 0, 100)
                : i < 17 ? row("2026/4/2", time, 100, 0)
                         : row("2026/4/2", time, 50, 50);
    }
    const QDateTime now = japanAt({2026, 4, 2}, {9, 5});
    const std::optional<GenerationMix> mix = readGenerationMix(text, now.date());
    // Two windows at 12 g: the earlier is named.
    QCOMPARE(cleanestHoursLine(mix, now),
             "今日いちばんクリーンな3時間：5:00〜8:00（平均 12g/kWh）");
    const QStringList tip = displayText(mixToolTip(mix, now)).split(u'\n');
    QVERIFY(tip.contains("今日の範囲：12〜820g/kWh"));
    // The cleanest window ends with the last half hour that has ended.
    QCOMPARE(cleanestHoursLine(mix, japanAt({2026, 4, 2}, {8, 5})),
             "今日いちばんクリーンな3時間：5:00〜8:00（平均 12g/kWh）");
    // Before six contiguous half hours are in there is no such line.
    QCOMPARE(cleanestHoursLine(mix, japanAt({2026, 4, 2}, {2, 50})), "");
    // An hour's gap breaks the windows.
    QCOMPARE(
        cleanestHoursLine(readGenerationMix(kHeader20 + '\n' + row("2026/4/2", "0:00", 100, 0) +
                                                row("2026/4/2", "3:00", 100, 0),
                                            now.date()),
                          now),
        "");
}

void TestGenerationMix::oneSource_data() {
    QTest::addColumn<QByteArray>("column");
    QTest::addColumn<QString>("line");
    // A half hour of one source is that source's life-cycle factor.
    QTest::newRow("coal") << QByteArray("火力(石炭)") << "CO2 820g/kWh（10:00〜10:30）石炭 100%";
    QTest::newRow("lng") << QByteArray("火力(LNG)") << "CO2 490g/kWh（10:00〜10:30）LNG 100%";
    QTest::newRow("oil") << QByteArray("火力(石油)") << "CO2 650g/kWh（10:00〜10:30）石油 100%";
    QTest::newRow("other thermal")
        << QByteArray("火力(その他)") << "CO2 700g/kWh（10:00〜10:30）その他火力 100%";
    QTest::newRow("other") << QByteArray("その他") << "CO2 700g/kWh（10:00〜10:30）その他 100%";
    QTest::newRow("biomass") << QByteArray("バイオマス")
                             << "CO2 230g/kWh（10:00〜10:30）バイオマス 100%";
    QTest::newRow("geothermal") << QByteArray("地熱") << "CO2 38g/kWh（10:00〜10:30）地熱 100%";
    QTest::newRow("solar") << QByteArray("太陽光発電実績")
                           << "CO2 45g/kWh（10:00〜10:30）太陽光 100%";
    QTest::newRow("hydro") << QByteArray("水力") << "CO2 24g/kWh（10:00〜10:30）水力 100%";
    QTest::newRow("nuclear") << QByteArray("原子力") << "CO2 12g/kWh（10:00〜10:30）原子力 100%";
    QTest::newRow("wind") << QByteArray("風力発電実績") << "CO2 11g/kWh（10:00〜10:30）風力 100%";
}

void TestGenerationMix::oneSource() {
    QFETCH(QByteArray, column);
    const QDateTime now = japanAt({2026, 4, 2}, {10, 40});
    QTEST(
        mixLine(readGenerationMix(kHeader20 + '\n' + rowOf("2026/4/2", "10:00", {{column, "1000"}}),
                                  now.date()),
                now),
        "line");
}

void TestGenerationMix::curtailmentAnnounced_data() {
    QTest::addColumn<QString>("kept");
    QTest::addColumn<QString>("area");
    QTest::addColumn<QString>("after"); // "-": said already, nothing to keep anew

    QTest::newRow("first of the day") << ""
                                      << "kyushu"
                                      << "kyushu 2026-04-02";
    QTest::newRow("an older single entry, said already") << "kyushu 2026-04-02"
                                                         << "kyushu"
                                                         << "-";
    QTest::newRow("another area the same day") << "kyushu 2026-04-02"
                                               << "chugoku"
                                               << "kyushu 2026-04-02;chugoku 2026-04-02";
    QTest::newRow("back to the first area") << "kyushu 2026-04-02;chugoku 2026-04-02"
                                            << "kyushu"
                                            << "-";
    QTest::newRow("other days dropped") << "kyushu 2026-04-01;chugoku 2026-04-02;tohoku 2026-03-30"
                                        << "kyushu"
                                        << "chugoku 2026-04-02;kyushu 2026-04-02";
}

void TestGenerationMix::curtailmentAnnounced() {
    QFETCH(QString, kept);
    QFETCH(QString, area);
    QFETCH(QString, after);
    QCOMPARE(curtailmentAnnouncedAfter(kept, area, QDate(2026, 4, 2)).value_or(QStringLiteral("-")),
             after);
}

void TestGenerationMix::tenThousandKw_data() {
    QTest::addColumn<double>("mw");
    QTest::addColumn<int>("manKw");
    QTest::newRow("1,142 MW") << 1142.0 << 114;
    QTest::newRow("rounds up at 5") << 1145.0 << 115;
    QTest::newRow("4 MW is none") << 4.0 << 0;
}

void TestGenerationMix::tenThousandKw() {
    QFETCH(double, mw);
    QFETCH(int, manKw);
    QCOMPARE(kapparo::tenThousandKw(mw), manKw);
}

void TestGenerationMix::areaAddresses() {
    Endpoints endpoints;
    const auto url = [&](const char *key, QDate day) {
        return mixFileUrl(loadMixAddress(QString(), QLatin1String(key)), day, endpoints);
    };
    QCOMPARE(url("kyushu", {2026, 4, 2}),
             QUrl("https://www.kyuden.co.jp/td_area_jukyu/csv/eria_jukyu_202604_09.csv"));
    QCOMPARE(url("tohoku", {2026, 4, 15}),
             QUrl("https://setsuden.nw.tohoku-epco.co.jp/common/demand/realtime_jukyu/"
                  "realtime_jukyu_20260415_02.csv"));
    QCOMPARE(url("tokyo2011", {2026, 4, 2}), QUrl());
    endpoints.areaBase = QStringLiteral("http://127.0.0.1:8080");
    QCOMPARE(url("okinawa", {2026, 1, 31}),
             QUrl("http://127.0.0.1:8080/business-support/service/supply-and-demand/csv/"
                  "eria_jukyu_202601_10.csv"));
    // Every area of today's layout has one; an address that is no web address counts as none.
    for (const Area &area : shippedAreaTable())
        QCOMPARE(loadMixAddress(QString(), area.key).isEmpty(), area.isLegacy());
    QCOMPARE(mixAddressFromJson(R"({"areas":[{"key":"tokyo","mix":"ftp://x/e_{YYYYMM}.csv"}]})",
                                QStringLiteral("tokyo")),
             QString());
}

QTEST_GUILESS_MAIN(TestGenerationMix)
#include "tst_generation_mix.moc"
