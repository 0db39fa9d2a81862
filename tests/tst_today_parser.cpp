/*
 * Exercises the reader of the current demand CSV layout and the helpers around it under Qt Test.
 * Real files and hand-built texts go through detectDemandLayout, parseTodayDemand or
 * parseAnyDemand. Hand-built texts are first encoded to Shift_JIS and decoded back. The resulting
 * DemandParse is checked row by row, then passed to evaluateUsage, the solar-share helpers, and
 * the stamp and message notes. Each slot with a _data twin runs once per row added there, reading
 * its columns through QFETCH or QTEST. In the anonymous namespace, day lays out a whole synthetic
 * file, padded and served reproduce how some areas and servers deliver it, and textOf writes a
 * parsed five-minute row back as fields for comparison.
 */
#include "core/Areas.h"
#include "core/Seams.h"
#include "core/Text.h"
#include "core/WebRetrieval.h"
#include "demand/DemandReading.h"
#include "demand/SolarShare.h"
#include "demand/TodayDemandParser.h"
#include "demand/UsageEvaluation.h"
#include "tests/support/Fixtures.h"

#include <QStringEncoder>
#include <QTest>
#include <QTimeZone>

#include <cmath>

using namespace kapparo;
using kapparo::test::realFile;

namespace {

// Normalises every CR LF to LF first, so the result holds only the requested ending. Without that
// step, asking for CR LF on a CR LF text would turn each pair into CR CR LF.
QString withLineEnds(QString text, const QString &eol) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Once the CR LF pairs are gone, LF needs no second pass.
    if (eol != u"\n")
        text.replace(u'\n', eol);
    return text;
}

// A file written for the case, through the Shift_JIS bytes a server sends.
QString served(const QStringList &lines, const QString &eol = QStringLiteral("\r\n")) {
    // hasError reports any character Shift_JIS cannot hold. Such a fixture stops the run instead
    // of quietly testing a damaged text.
    QStringEncoder encoder("Shift_JIS");
    // The last line gets its line end too. lineEnds covers texts without one.
    const QByteArray bytes = encoder.encode(lines.join(eol) + eol);
    if (encoder.hasError())
        qFatal("fixture not representable in Shift_JIS");
    // Round-tripping through decodeShiftJis makes every fixture pass the decoder as well as the
    // parser.
    return decodeShiftJis(bytes);
}

// Okinawa pads every line with commas to six fields.
QStringList padded(QStringList lines) {
    // Five commas make six fields, and qMax gives nothing to a line that already has five or more.
    // A four-field five-minute row has three commas and gains two; an empty line gains five, so
    // the blank separators become a row of commas.
    for (QString &line : lines)
        line += QString(qMax(0, 5 - int(line.count(u','))), u',');
    return lines;
}

// The peak block heading. day puts it on the second line; every day-built file expects the peak
// supply 1200 read from the line below it.
const QString kPeakHeading = QStringLiteral(
    "ピーク時供給力(万kW),時間帯,供給力情報更新日,供給力情報更新時刻,ピーク時予備率(%),"
    "ピーク時使用率(%)");
// Six columns, in the same order as the normalised hourly rows: date, time, actual, forecast,
// usage, supply.
const QString kHourlyHeading =
    QStringLiteral("DATE,TIME,当日実績(万kW),予測値(万kW),使用率(%),供給力(万kW)");
// Carries only actual and solar, so share and wind stay unset in rows parsed under it.
const QString kFiveMinuteHeading =
    QStringLiteral("DATE,TIME,当日実績(５分間隔値)(万kW),太陽光発電実績(５分間隔値)(万kW)");

// A short day in today's layout: the stamp, the peak supply, the two tables.
QStringList day(const QString &hourlyHeading, const QStringList &hourlyRows,
                const QString &fiveMinuteHeading, const QStringList &fiveMinuteRows,
                const QString &stamp = QStringLiteral("2026/2/5 2:10 UPDATE"),
                const QString &peakHeading = kPeakHeading) {
    // The peak line gives 1200. The tests expect that figure as capacity wherever the hour's own
    // supply is missing or 0, and when no row is chosen.
    QStringList lines{stamp, peakHeading, QStringLiteral("1200,17:00～18:00,2/5,1:40,10,90"), {}};
    // The usage-peak and maximum-usage blocks sit between the two tables. The parser must step
    // over them; ownFiles checks that none of their lines becomes a row.
    lines << QStringLiteral("使用率ピーク時供給力(万kW),時間帯,供給力情報更新日,供給力情報更新時刻")
          << QStringLiteral("1100,9:00～10:00,2/5,1:40") << QString() << hourlyHeading << hourlyRows
          << QString() << QStringLiteral("最大使用率(%),時間帯") << QStringLiteral("91,1:00～2:00")
          << QString() << fiveMinuteHeading << fiveMinuteRows;
    return lines;
}

// 1:00 is the last hour with a nonzero actual. 2:00 has actual 0 and an empty usage field, the
// shape of an unpublished hour. Its supply of 1140 is what 5min mode uses for the 2:00 figure.
const QStringList kHourlyRows{
    QStringLiteral("2026/2/5,0:00,1000,990,90,1100"),
    QStringLiteral("2026/2/5,1:00,1030,1000,91,1120"),
    QStringLiteral("2026/2/5,2:00,0,1010,,1140"),
};
// The 2:05 row is blank, so 2:00 is the last published figure; it falls in the 2:00 hour of
// kHourlyRows.
const QStringList kFiveMinuteRows{
    QStringLiteral("2026/2/5,1:55,1040,0"),
    QStringLiteral("2026/2/5,2:00,1050,0"),
    QStringLiteral("2026/2/5,2:05,,"),
};

// A five-minute row as the file would write it: date, time, actual, solar, share, wind; "" for
// what is unset.
QStringList textOf(const FiveMinuteRow &row) {
    // An unset optional becomes an empty string. A missing field and one the parser treated as
    // unpublished, such as actual 0, compare alike.
    const auto figure = [](const std::optional<double> &value) {
        return value ? QString::number(*value) : QString();
    };
    // The date is rewritten without zero padding. timeText keeps the time as the file wrote it, as
    // fiveMinuteFields shows.
    return {row.date.toString(QStringLiteral("yyyy/M/d")),
            row.timeText(),
            figure(row.actual),
            figure(row.solar),
            figure(row.solarShare),
            figure(row.wind)};
}

} // namespace

// Qt Test runs the private slots in declaration order. Each slot ending in _data fills the table
// for the slot of the same name without that suffix.
class TestTodayParser : public QObject {
    Q_OBJECT
private slots:
    void realFiles_data();
    void realFiles();
    void lineEnds_data();
    void lineEnds();
    void ownFiles_data();
    void ownFiles();
    void detection_data();
    void detection();
    void anyLayout();
    void published_data();
    void published();
    void frozenStamp_data();
    void frozenStamp();
    void wholeFiles_data();
    void wholeFiles();
    void companyMessages_data();
    void companyMessages();
    void deadlineOfTheArea();
    void hostileInput_data();
    void hostileInput();
    void solarShareOfRealFiles_data();
    void solarShareOfRealFiles();
    void solarShareOfOwnFiles_data();
    void solarShareOfOwnFiles();
    void highestOfAnotherDay_data();
    void highestOfAnotherDay();
    void fiveMinuteFields_data();
    void fiveMinuteFields();
};

// Each real file appears twice, once per mode, so the same tables are checked for both the hourly
// pick and the five-minute pick.
void TestTodayParser::realFiles_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("rowTime");
    QTest::addColumn<QString>("rowDemand");
    QTest::addColumn<int>("capacity");
    QTest::addColumn<int>("peak");
    QTest::addColumn<QString>("interval"); // what the usage line shows in brackets
    QTest::addColumn<QString>("percent");
    QTest::addColumn<QString>("stamp");

    // C strings keep the table compact. Streaming them into the QString columns converts them.
    struct Case {
        const char *file;
        const char *mode, *rowTime, *rowDemand;
        int capacity, peak;
        const char *interval, *percent, *stamp;
    };
    // Expected figures worked out by hand from each file's tables: in "hour" mode the hour's own
    // supply, in "5min" mode the supply of the hour the figure falls in.
    const Case cases[] = {
        {"tokyo_juyo-d1-j_2026-02-05_1540.csv", "hour", "14:00", "3758", 4320, 4877, "14:00〜15:00",
         "86.99", "2026/2/5 15:40"},
        {"tokyo_juyo-d1-j_2026-02-05_1540.csv", "5min", "15:40", "3759", 4296, 4877,
         "15:40の速報値", "87.50", "2026/2/5 15:40"},
        {"juyo-d1-j_2023-10-07.sjis-lf.csv", "hour", "13:00", "2765", 3588, 3602, "13:00〜14:00",
         "77.06", "2023/10/7 14:55"},
        {"juyo-d1-j_2023-10-07.sjis-lf.csv", "5min", "14:55", "2747", 3662, 3602, "14:55の速報値",
         "75.01", "2023/10/7 14:55"},
        {"hokkaido_juyo_01_2026-02-05.lf.csv", "hour", "23:00", "399", 459, 531, "23:00〜0:00",
         "86.93", "2026/2/6 17:05"},
        {"hokkaido_juyo_01_2026-02-05.lf.csv", "5min", "23:55", "396", 459, 531, "23:55の速報値",
         "86.27", "2026/2/6 17:05"},
        {"chubu_juyo_cepco003_2026-02-05_1540.lf.csv", "hour", "14:00", "1753", 2039, 2385,
         "14:00〜15:00", "85.97", "2026/02/05 15:40"},
        {"chubu_juyo_cepco003_2026-02-05_1540.lf.csv", "5min", "15:35", "1765", 2063, 2385,
         "15:35の速報値", "85.56", "2026/02/05 15:40"},
        {"kansai_juyo1_kansai_2025-12-25_1345.csv", "hour", "12:00", "1817", 2083, 2163,
         "12:00〜13:00", "87.23", "2025/12/25 13:45"},
        {"kansai_juyo1_kansai_2025-12-25_1345.csv", "5min", "13:25", "1870", 2126, 2163,
         "13:25の速報値", "87.96", "2025/12/25 13:45"},
        {"shikoku_juyo_shikoku_2026-02-05_2055.csv", "hour", "19:00", "351", 462, 471,
         "19:00〜20:00", "75.97", "2026/02/05 20:55"},
        {"shikoku_juyo_shikoku_2026-02-05_2055.csv", "5min", "20:55", "337", 460, 471,
         "20:55の速報値", "73.26", "2026/02/05 20:55"},
        {"chugoku_juyo_07_2023-01-01.csv", "hour", "23:00", "557", 831, 755, "23:00〜0:00", "67.03",
         "2023/01/02 00:04"},
        {"chugoku_juyo_07_2023-01-01.csv", "5min", "23:55", "544", 831, 755, "23:55の速報値",
         "65.46", "2023/01/02 00:04"},
    };
    // The tag joins file and mode, which keeps the two rows of one file apart.
    for (const Case &c : cases)
        QTest::addRow("%s %s", c.file, c.mode)
            << c.file << c.mode << c.rowTime << c.rowDemand << c.capacity << c.peak << c.interval
            << c.percent << c.stamp;
}

void TestTodayParser::realFiles() {
    QFETCH(QString, file);
    QFETCH(QString, mode);
    QFETCH(int, capacity);
    const QString text = realFile(file);
    QCOMPARE(detectDemandLayout(text), DemandLayout::Today);
    // With the fallback flag false, a text detected as Today is still read by the today reader.
    const DemandParse parse = parseAnyDemand(text, mode, false);
    QCOMPARE(parse.layout, DemandLayout::Today);
    QVERIFY(!parse.fatal);
    QVERIFY(parse.rowChosen);
    QTEST(parse.rowTime, "rowTime");
    QTEST(parse.rowDemand, "rowDemand");
    // capacity is the supply the percentage uses: the hour's own in hour mode, the containing
    // hour's in 5min mode. It need not be the peak supply; in the Chugoku rows 831 exceeds the
    // peak of 755. value_or(-1) turns a missing figure into a mismatch.
    QCOMPARE(parse.capacity.value_or(-1), capacity);
    QTEST(parse.peakSupply.value_or(-1), "peak");
    QCOMPARE(parse.message, QString());

    // Every row kept, in file order, normalised.
    QCOMPARE(parse.hourly.size(), 24);
    QCOMPARE(parse.fiveMinute.size(), 288);
    // Hourly rows are normalised to six fields whatever columns the file has.
    for (const QStringList &row : parse.hourly)
        QCOMPARE(row.size(), 6);
    // right(4) accepts either 0:00 or 00:00 as the first hour.
    QCOMPARE(parse.hourly.first()[1].right(4), "0:00");
    QCOMPARE(parse.hourly.last()[1], "23:00");
    QCOMPARE(parse.fiveMinute.last().timeText(), "23:55");
    // parse.row is one-based, hence the - 1. In 5min mode it indexes the five-minute rows; textOf
    // turns them back into fields, so column 1 is the time in both modes.
    const QStringList chosen =
        mode == u"hour" ? parse.hourly[parse.row - 1] : textOf(parse.fiveMinute[parse.row - 1]);
    QCOMPARE(chosen[1], parse.rowTime);

    // evaluateUsage gets the parse's own figures, so the display lines are checked against the
    // same capacity as above.
    const UsageView view = evaluateUsage(mode, parse.rowDemand, parse.rowTime, parse.rowDateTime,
                                         parse.capacity.value_or(0), 0);
    QFETCH(QString, interval);
    // The bracket shows an hour range in hour mode and the figure's time with 速報値 in 5min mode.
    // The Hokkaido and Chugoku rows check the wrap from 23:00 to 0:00.
    QCOMPARE(view.usageLine,
             QStringLiteral("　使用電気量：") + parse.rowDemand + "万kW [" + interval + "]");
    QCOMPARE(view.supplyLine, QStringLiteral("最大供給見込：%1万kW").arg(capacity));
    QFETCH(QString, percent);
    // Two decimals. 3758 / 4320 is 0.86990…, shown as 86.99; 3759 / 4296 is exactly 0.875, shown
    // as 87.50.
    QCOMPARE(view.percentText, percent + QStringLiteral("% 使用"));
    QFETCH(QString, stamp);
    // stampText adds :00 seconds to the stamp. value_or("-") keeps the call valid if a part is
    // missing.
    QCOMPARE(stampText(parse.stampDate.value_or("-"), parse.stampTime.value_or("-")),
             stamp + QStringLiteral(":00 公式情報"));
    // The operator's own usage column is the same figure rounded down.
    if (mode == u"hour")
        QCOMPARE(int(std::floor(view.wariai)), leadingInt(chosen[4]));
}

void TestTodayParser::lineEnds_data() {
    QTest::addColumn<QString>("file");
    // These four include files stored with LF and with CR LF; withLineEnds rewrites each both ways
    // anyway.
    for (const char *file :
         {"tokyo_juyo-d1-j_2026-02-05_1540.csv", "hokkaido_juyo_01_2026-02-05.lf.csv",
          "chubu_juyo_cepco003_2026-02-05_1540.lf.csv", "kansai_juyo1_kansai_2025-12-25_1345.csv"})
        QTest::newRow(file) << file;
}

// LF and CR LF read alike, and a file without a line end after its last line loses nothing.
void TestTodayParser::lineEnds() {
    QFETCH(QString, file);
    const QString text = realFile(file);
    // Both variants come from one text, so any difference between a and b comes from the line ends
    // alone.
    const QString lf = withLineEnds(text, QStringLiteral("\n"));
    const QString crlf = withLineEnds(text, QStringLiteral("\r\n"));
    for (const QString mode : {QStringLiteral("hour"), QStringLiteral("5min")}) {
        const DemandParse a = parseTodayDemand(lf, mode);
        // chopped(1) drops the final LF and chopped(2) the final CR LF. This assumes each file
        // ends with a line end.
        for (const QString &other : {crlf, lf.chopped(1), crlf.chopped(2)}) {
            QCOMPARE(detectDemandLayout(other), DemandLayout::Today);
            const DemandParse b = parseTodayDemand(other, mode);
            QCOMPARE(b.hourly, a.hourly);
            QCOMPARE(b.fiveMinute, a.fiveMinute);
            QCOMPARE(b.row, a.row);
            QCOMPARE(b.capacity, a.capacity);
            QCOMPARE(b.stampTime, a.stampTime);
            QCOMPARE(b.rowDateTime, a.rowDateTime);
        }
    }
}

// One hand-built day per variation the areas use. Each row gives the normalised row expected to be
// chosen, the capacity, the stamp text, and the chosen row's date and time.
void TestTodayParser::ownFiles_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QStringList>("chosen"); // the normalised row; empty: none
    QTest::addColumn<int>("capacity");       // -1: none
    QTest::addColumn<QString>("stamp");
    QTest::addColumn<QDateTime>("rowDateTime");

    // Expected rowDateTime values carry the row's wall-clock time in UTC.
    const auto at = [](int h, int m, int d = 5) {
        return QDateTime(QDate(2026, 2, d), QTime(h, m), Qt::UTC);
    };
    const QStringList plain = day(kHourlyHeading, kHourlyRows, kFiveMinuteHeading, kFiveMinuteRows);
    // 2:00 has actual 0, so 1:00 is chosen with its own supply of 1120. Its rowDateTime is 2:00,
    // the end of the hour shown.
    QTest::newRow("hour: last published hour, its own supply")
        << served(plain) << "hour" << QStringList{"2026/2/5", "1:00", "1030", "1000", "91", "1120"}
        << 1120 << "2026/2/5 2:10" << at(2, 0);
    // 2:05 is blank, so 2:00 is chosen. It takes the 2:00 hour's supply of 1140 even though that
    // hour's actual is unpublished. A five-minute figure's rowDateTime is its own time.
    QTest::newRow("5min: last published figure, the supply of its hour")
        << served(plain) << "5min" << QStringList{"2026/2/5", "2:00", "1050", "0", "", ""} << 1140
        << "2026/2/5 2:10" << at(2, 0);

    // Kyushu: a reserve column before the supply; its usage column is rounded to nearest.
    const QString kyushu =
        QStringLiteral("DATE,TIME,当日実績(万kW),予測値(万kW),使用率(%),予備率(%),供給力(万kW)");
    // The reserve column sits between usage and supply. The normalised row drops it, leaving six
    // fields with 1150 last; the usage field stays 88 as written.
    QTest::newRow("seven columns")
        << served(day(kyushu,
                      {"2026/2/5,0:00,1000,990,87,13,1150", "2026/2/5,1:00,1010,1000,88,12,1150",
                       "2026/2/5,2:00,0,1000,0,12,1150"},
                      kFiveMinuteHeading, kFiveMinuteRows))
        << "hour" << QStringList{"2026/2/5", "1:00", "1010", "1000", "88", "1150"} << 1150
        << "2026/2/5 2:10" << at(2, 0);

    // Okinawa: every line padded to six fields, blank lines written as commas.
    QTest::newRow("comma padding, hour")
        << served(padded(day(kHourlyHeading, kHourlyRows, kFiveMinuteHeading, kFiveMinuteRows,
                             "2026/02/05 02:13 UPDATE")))
        << "hour" << QStringList{"2026/2/5", "1:00", "1030", "1000", "91", "1120"} << 1120
        << "2026/02/05 02:13" << at(2, 0);
    // The zero-padded stamp comes back exactly as written.
    QTest::newRow("comma padding, 5min")
        << served(padded(day(kHourlyHeading, kHourlyRows, kFiveMinuteHeading, kFiveMinuteRows,
                             "2026/02/05 02:13 UPDATE")))
        << "5min" << QStringList{"2026/2/5", "2:00", "1050", "0", "", ""} << 1140
        << "2026/02/05 02:13" << at(2, 0);

    // Tohoku: a wind column; put first, it shows the columns go by name.
    QTest::newRow("wind column before the actual")
        << served(day(kHourlyHeading, kHourlyRows,
                      "DATE,TIME,風力発電実績(５分間隔値)(万kW),当日実績(５分間隔値)(万kW),"
                      "太陽光発電実績(５分間隔値)(万kW)",
                      {"2026/2/5,1:55,80,1040,0", "2026/2/5,2:00,81,1050,0", "2026/2/5,2:05,,,"}))
        << "5min" << QStringList{"2026/2/5", "2:00", "1050", "0", "", "81"} << 1140
        << "2026/2/5 2:10" << at(2, 0);

    // Full-width brackets, digits and "%" in every heading; the columns in another order.
    QTest::newRow("full-width headings")
        << served(day(
               "DATE,TIME,供給力想定値（万ｋＷ）,使用率（％）,予想値（万ｋＷ）,当日実績（万ｋＷ）",
               {"2026/02/05,00:00,1100,90,990,1000", "2026/02/05,01:00,1120,91,1000,1030"},
               "DATE,TIME,当日実績（５分間隔値）（万ｋＷ）",
               {"2026/02/05,01:55,1040", "2026/02/05,02:00,1050"}, "2026/02/05 02:10 UPDATE",
               "ピーク時供給力（万ｋＷ）,時間帯"))
        << "hour" << QStringList{"2026/02/05", "01:00", "1030", "1000", "91", "1120"} << 1120
        << "2026/02/05 02:10" << at(2, 0);
    // With no supply column, the sixth field is empty and capacity falls back to the peak supply,
    // 1200. The peak line is found under a differently worded heading.
    QTest::newRow("Chubu's peak heading, no supply column: the peak supply")
        << served(day("DATE,TIME,当日実績(万kW),予測値(万kW),使用率(%)",
                      {"2026/2/5,0:00,1000,990,83"}, kFiveMinuteHeading, {}, "2026/2/5 1:10 UPDATE",
                      "需要ピーク時供給力(万kW),時間帯"))
        << "hour" << QStringList{"2026/2/5", "0:00", "1000", "990", "83", ""} << 1200
        << "2026/2/5 1:10" << at(1, 0);
    // 0:55 falls in the 0:00 hour, whose supply is 0, so capacity falls back to 1200. Its
    // rowDateTime is 0:55 itself.
    QTest::newRow("supply 0 for the hour: the peak supply")
        << served(day(kHourlyHeading, {"2026/2/5,0:00,1000,990,,0"}, kFiveMinuteHeading,
                      {"2026/2/5,0:50,1010,0", "2026/2/5,0:55,1020,0"}))
        << "5min" << QStringList{"2026/2/5", "0:55", "1020", "0", "", ""} << 1200 << "2026/2/5 2:10"
        << at(0, 55);
    // 22:00 is unpublished but 23:00 is published, so the pick is the last published row, not the
    // row before the gap. Hour mode dates it at the end of 23:00, which is midnight of the next
    // day.
    QTest::newRow("a gap in the actuals: the last published row still counts")
        << served(day(kHourlyHeading,
                      {"2026/2/5,21:00,1000,990,90,1100", "2026/2/5,22:00,0,990,,1100",
                       "2026/2/5,23:00,1010,990,91,1100"},
                      kFiveMinuteHeading, {}))
        << "hour" << QStringList{"2026/2/5", "23:00", "1010", "990", "91", "1100"} << 1100
        << "2026/2/5 2:10" << at(0, 0, 6);
    // Neither table has a published actual: no row is chosen, capacity is the peak supply, and an
    // invalid rowDateTime tells ownFiles to skip that comparison.
    QTest::newRow("midnight: nothing published yet")
        << served(day(kHourlyHeading, {"2026/2/6,0:00,0,990,,1100", "2026/2/6,1:00,0,980,,1090"},
                      kFiveMinuteHeading, {"2026/2/6,0:00,,", "2026/2/6,0:05,,"},
                      "2026/2/6 0:03 UPDATE"))
        << "hour" << QStringList() << 1200 << "2026/2/6 0:03" << QDateTime();
}

void TestTodayParser::ownFiles() {
    QFETCH(QString, text);
    QFETCH(QString, mode);
    QFETCH(QStringList, chosen);
    QFETCH(int, capacity);
    QCOMPARE(detectDemandLayout(text), DemandLayout::Today);
    const DemandParse parse = parseTodayDemand(text, mode);
    QCOMPARE(parse.peakSupply, std::optional<qint32>(1200));
    QCOMPARE(parse.capacity.value_or(-1), capacity);
    QTEST(parse.stampDate.value_or("-") + u' ' + parse.stampTime.value_or("-"), "stamp");
    // row <= 0 means nothing was chosen. Otherwise it is one-based into the table of the mode.
    const QStringList row = parse.row <= 0    ? QStringList()
                            : mode == u"hour" ? parse.hourly[parse.row - 1]
                                              : textOf(parse.fiveMinute[parse.row - 1]);
    QCOMPARE(row, chosen);
    // value returns an empty string past the end, so an empty expected row also requires an empty
    // rowTime and rowDemand.
    QCOMPARE(parse.rowTime, chosen.value(1));
    QCOMPARE(parse.rowDemand, chosen.value(2));
    QFETCH(QDateTime, rowDateTime);
    if (rowDateTime.isValid())
        QCOMPARE(parse.rowDateTime, rowDateTime);
    // Padding and the blocks between the tables are no rows.
    for (const QStringList &row : parse.hourly)
        QVERIFY2(row[0].startsWith(u"2026/"), qPrintable(row.join(u',')));
    for (const FiveMinuteRow &row : parse.fiveMinute)
        QVERIFY2(row.date.year() == 2026, qPrintable(textOf(row).join(u',')));

    // Only the Kyushu row checks rounding. 1010 / 1150 is 0.87826…, shown as 87.83. lround gives
    // 88, the file's usage figure, where floor would give 87.
    if (QTest::currentDataTag() == QByteArrayLiteral("seven columns")) {
        // Kyushu's usage column is the figure rounded to the nearest whole number.
        const UsageView view = evaluateUsage(mode, parse.rowDemand, parse.rowTime,
                                             parse.rowDateTime, parse.capacity.value_or(0), 0);
        QCOMPARE(view.percentText, QStringLiteral("87.83% 使用"));
        QCOMPARE(int(std::lround(view.wariai)), leadingInt(chosen[4]));
    }
}

// Texts of both layouts and of neither. The 2011 layout is rejected once its CR LF line ends or
// its stamp line are gone. Today's layout is accepted with either line end and without its peak
// block.
void TestTodayParser::detection_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<DemandLayout>("layout");

    // The UTF-8 copy is read with test::readFile and decoded here, so the same 2011 content is
    // detected in both encodings.
    const QString y2011 = QString::fromUtf8(
        test::readFile(QStringLiteral(KAPPARO_FIXTURES_DIR "/juyo-j_2013-12-12_2320.utf8.csv")));
    const QString y2011Sjis = realFile(QStringLiteral("juyo-j_2013-12-12_2320.sjis.csv"));
    const QString afternoon =
        QString::fromUtf8(test::testData(QStringLiteral("demand_afternoon.csv")));
    // This error page contains a date, a time and commas, so a line that merely looks like a stamp
    // or a CSV row must not be enough.
    const QString page404 = QStringLiteral(
        "<!DOCTYPE html>\n<html lang=\"ja\">\n<head>\n<meta charset=\"Shift_JIS\">\n"
        "<title>404 Not Found</title>\n<style>body { font: 14px/1.5 sans-serif; margin: 0 auto; "
        "}</style>\n</head>\n<body>\n<h1>ページが見つかりません</h1>\n<p>2026/2/5 15:40, a, b, "
        "c</p>\n</body>\n</html>\n");

    QTest::newRow("2011 file, Shift_JIS") << y2011Sjis << DemandLayout::Y2011;
    QTest::newRow("2011 file, UTF-8 copy") << y2011 << DemandLayout::Y2011;
    QTest::newRow("2011 afternoon file") << afternoon << DemandLayout::Y2011;
    // The 2011 layout is recognised only with CR LF.
    QTest::newRow("2011 file with LF line ends")
        << withLineEnds(y2011, "\n") << DemandLayout::Unknown;
    QTest::newRow("2011 file without its stamp")
        << y2011.sliced(y2011.indexOf(u'\n') + 1) << DemandLayout::Unknown;
    QTest::newRow("today's file, CR LF")
        << realFile("tokyo_juyo-d1-j_2026-02-05_1540.csv") << DemandLayout::Today;
    QTest::newRow("today's file, LF")
        << realFile("chubu_juyo_cepco003_2026-02-05_1540.lf.csv") << DemandLayout::Today;
    // The stamp followed directly by the hourly heading and one row is enough for Today.
    QTest::newRow("today's file without its peak block")
        << served({"2026/2/5 1:10 UPDATE", kHourlyHeading, kHourlyRows[0]}) << DemandLayout::Today;
    QTest::newRow("HTML error page, LF") << page404 << DemandLayout::Unknown;
    QTest::newRow("HTML error page, CR LF")
        << withLineEnds(page404, "\r\n") << DemandLayout::Unknown;
    QTest::newRow("empty") << QString() << DemandLayout::Unknown;
    QTest::newRow("stamp only") << "2026/2/5 15:40 UPDATE\r\n" << DemandLayout::Unknown;
    // Without an hourly heading naming the actual and the supply, a peak block and a five-minute
    // table do not make the text Today.
    QTest::newRow("today's heading without usage or supply")
        << served({"2026/2/5 1:10 UPDATE", kPeakHeading, "1200,17:00～18:00", kFiveMinuteHeading,
                   kFiveMinuteRows[0]},
                  "\n")
        << DemandLayout::Unknown;
}

void TestTodayParser::detection() {
    QFETCH(QString, text);
    QTEST(detectDemandLayout(text), "layout");
}

// Which reader runs, and what a text in neither layout gives.
void TestTodayParser::anyLayout() {
    const QString today = realFile("tokyo_juyo-d1-j_2026-02-05_1540.csv");
    // The fallback flag does not change how a Today text is read.
    for (const bool fallback : {false, true})
        QCOMPARE(parseAnyDemand(today, "hour", fallback).rowTime, "14:00");

    // Read as 2011, the peak supply doubles as capacity, and the message line is kept raw with its
    // leading number.
    const DemandParse y2011 =
        parseAnyDemand(realFile("juyo-j_2013-12-12_2320.sjis.csv"), "hour", false);
    QCOMPARE(y2011.layout, DemandLayout::Y2011);
    QCOMPARE(y2011.rowTime, "22:00");
    QCOMPARE(y2011.message, "0, [東京電力より]");
    QCOMPARE(y2011.peakSupply, std::optional<qint32>(4849));
    QCOMPARE(y2011.capacity, std::optional<qint32>(4849));

    const QString page = QStringLiteral("<html><body>404 Not Found</body></html>\n");
    // A text in neither layout gives an Unknown parse with nothing set. With fallback false it is
    // not fatal.
    const DemandParse failed = parseAnyDemand(page, "hour", false);
    QCOMPARE(failed.layout, DemandLayout::Unknown);
    QVERIFY(!failed.fatal);
    QVERIFY(!failed.capacity && !failed.stampDate && !failed.rowChosen);
    // The 2011 address keeps the 2011 rules: no CR LF is the fatal format change.
    QVERIFY(parseAnyDemand(page, "hour", true).fatal);
}

void TestTodayParser::published_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("published");

    // At midnight no hour has an actual yet, so for the modes other than hour the five-minute
    // table decides. "day" stands for any such mode.
    const QStringList hourlyAtMidnight{"2026/2/6,0:00,0,990,,1100", "2026/2/6,1:00,0,980,,1090"};
    // Two figures published, at 0:00 and 0:05; the 0:10 row is still blank.
    const QString tenPastMidnight =
        served(day(kHourlyHeading, hourlyAtMidnight, kFiveMinuteHeading,
                   {"2026/2/6,0:00,1010,0", "2026/2/6,0:05,1000,0", "2026/2/6,0:10,,"}));
    // A lone blank 0:00 row: nothing published in either table.
    const QString justAfterMidnight =
        served(day(kHourlyHeading, hourlyAtMidnight, kFiveMinuteHeading, {"2026/2/6,0:00,,"}));
    QTest::newRow("0:10, hour: no hour yet") << tenPastMidnight << "hour" << false;
    QTest::newRow("0:10, 5min: two figures") << tenPastMidnight << "5min" << true;
    QTest::newRow("0:10, other mode: any figure") << tenPastMidnight << "day" << true;
    QTest::newRow("0:03, 5min: nothing yet") << justAfterMidnight << "5min" << false;
    QTest::newRow("0:03, other mode: nothing yet") << justAfterMidnight << "day" << false;
    QTest::newRow("a whole day") << realFile("chugoku_juyo_07_2023-01-01.csv") << "hour" << true;
}

void TestTodayParser::published() {
    QFETCH(QString, text);
    QFETCH(QString, mode);
    const DemandParse parse = parseTodayDemand(text, mode);
    QTEST(hasPublishedRow(parse), "published");
    // hasPublishedRow is evaluated again only to gate the extra checks; a parse with no row chosen
    // skips them.
    if (!hasPublishedRow(parse) && parse.rowChosen) {
        // Nothing to show: the peak supply, no figure, as the 2011 reader's row 0.
        QCOMPARE(parse.row, 0);
        QCOMPARE(parse.rowDemand, QString());
        QCOMPARE(parse.capacity, std::optional<qint32>(1200));
    }
}

// The note appears once the stamp is more than two hours older than now in Japan time. Exactly two
// hours still counts as current.
void TestTodayParser::frozenStamp_data() {
    QTest::addColumn<QStringList>("stamp"); // date, time
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("note");

    const QTimeZone tokyo("Asia/Tokyo");
    // Builds times in the Asia/Tokyo zone, the zone the stamps are measured in.
    const auto japan = [&](int h, int m, int d = 5) {
        return QDateTime(QDate(2026, 2, d), QTime(h, m), tokyo);
    };
    const QString frozen = QStringLiteral("データは2026/2/5 15:40から更新されていません。");
    QTest::newRow("current") << QStringList{"2026/2/5", "15:40"} << japan(15, 45) << "";
    QTest::newRow("exactly two hours") << QStringList{"2026/2/5", "15:40"} << japan(17, 40) << "";
    QTest::newRow("two hours and a minute")
        << QStringList{"2026/2/5", "15:40"} << japan(17, 41) << frozen;
    // 8:41 UTC is 17:41 in Tokyo at UTC+9, two hours and one minute after 15:40, so the note
    // appears.
    QTest::newRow("the same moment in UTC")
        << QStringList{"2026/2/5", "15:40"}
        << QDateTime(QDate(2026, 2, 5), QTime(8, 41), QTimeZone::utc()) << frozen;
    // New York is five hours behind UTC on this day, so 3:41 there is 8:41 UTC and 17:41 in Tokyo.
    QTest::newRow("New York's 3:41 is 17:41 in Japan")
        << QStringList{"2026/2/5", "15:40"}
        << QDateTime(QDate(2026, 2, 5), QTime(3, 41), QTimeZone("America/New_York")) << frozen;
    // At 8:00 the previous day's 23:55 is 8 h 5 min old. The note quotes the stamp as written,
    // zero padding included.
    QTest::newRow("yesterday's file in the morning")
        << QStringList{"2026/02/04", "23:55"} << japan(8, 0)
        << "データは2026/02/04 23:55から更新されていません。";
    // A stamp later than now gives no note.
    QTest::newRow("stamp ahead of the clock")
        << QStringList{"2026/2/5", "15:40"} << japan(9, 0) << "";
    // A stamp that is not a date and time gives no note.
    QTest::newRow("unreadable stamp") << QStringList{"UPDATE", ""} << japan(23, 0) << "";
}

void TestTodayParser::frozenStamp() {
    QFETCH(QStringList, stamp);
    QFETCH(QDateTime, now);
    // A default DemandParse with only the layout and stamp set is enough, so frozenStampNote reads
    // nothing else.
    DemandParse parse;
    parse.layout = DemandLayout::Today;
    parse.stampDate = stamp[0];
    parse.stampTime = stamp[1];
    QTEST(frozenStampNote(parse, now), "note");
    // A frozen 2011 file is as stale as one of today's layout; a file without a stamp says nothing.
    parse.layout = DemandLayout::Y2011;
    QTEST(frozenStampNote(parse, now), "note");
    // With the date gone, the time alone gives no note.
    parse.stampDate.reset();
    QCOMPARE(frozenStampNote(parse, now), QString());
}

// readDemandText judges whether a downloaded text is whole. It returns Read, Failed for a
// truncated text, or Fatal. legacyArea selects the 2011 rules.
void TestTodayParser::wholeFiles_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("legacyArea");
    QTest::addColumn<DemandReading::Kind>("kind");
    QTest::addColumn<QString>("rowTime"); // the hourly row shown, for a file read

    using Kind = DemandReading::Kind;
    const QString y2011 = realFile("juyo-j_2013-12-12_2320.sjis.csv");
    const QString today = realFile("tokyo_juyo-d1-j_2026-02-05_1540.csv");
    // Keeps the text up to the first occurrence of at, plus more characters. With the 17 used
    // below, the cut falls inside that row. An absent marker stops the run, so a changed fixture
    // cannot turn the case into a no-op.
    const auto cutAt = [](const QString &text, const QString &at, int more = 0) {
        const qsizetype i = text.indexOf(at);
        if (i < 0)
            qFatal("no %s in the file", qPrintable(at));
        return text.left(i + more);
    };
    QTest::newRow("2011, whole") << y2011 << true << Kind::Read << "22:00";
    QTest::newRow("2011, cut in the 11:00 row")
        << cutAt(y2011, "2013/12/12,11:00,", 17) << true << Kind::Failed << "";
    // lastIndexOf picks the later 12:00 row, the one in the five-minute table. left cuts just
    // before it, at a line end.
    QTest::newRow("2011, cut at a line end in the five-minute table")
        << y2011.left(y2011.lastIndexOf(u"2013/12/12,12:00,")) << true << Kind::Failed << "";
    // chopped(4) drops the line end and the tail of the last line.
    QTest::newRow("2011, last line without its end")
        << y2011.chopped(4) << true << Kind::Failed << "";
    // A text without any CR LF still ends the application.
    QTest::newRow("2011, no CR LF at all")
        << QString(y2011).replace(u'\r', u' ') << true << Kind::Fatal << "";
    QTest::newRow("today's, whole") << today << false << Kind::Read << "14:00";
    QTest::newRow("today's, cut in the hourly table")
        << cutAt(today, "2026/2/5,16:00,") << false << Kind::Failed << "";
    // A cut today's file is still Failed, not Fatal, under the 2011 address.
    QTest::newRow("today's, cut in the hourly table, 2011 address")
        << cutAt(today, "2026/2/5,16:00,") << true << Kind::Failed << "";
    QTest::newRow("today's, cut at a line end in the five-minute table")
        << today.left(today.lastIndexOf(u"2026/2/5,20:00,")) << false << Kind::Failed << "";
    // The cut lands just after the line end of the last DATE,TIME heading, leaving a five-minute
    // table without rows.
    QTest::newRow("today's, cut just after the five-minute heading")
        << today.left(today.indexOf(u'\n', today.lastIndexOf(u"DATE,TIME,")) + 1) << false
        << Kind::Failed << "";
    QTest::newRow("today's, last line without its end")
        << today.chopped(4) << false << Kind::Failed << "";
    // Without the 23:55 row, 287 five-minute rows remain, one short of 288. That alone makes the
    // file Failed.
    QTest::newRow("today's, the five-minute table one row short (287)")
        << today.left(today.lastIndexOf(u"2026/2/5,23:55,")) << false << Kind::Failed << "";

    // An area whose file has no five-minute table: the 24 hours make the file whole.
    QStringList hours;
    // Only 0:00 and 1:00 have an actual, so hour mode picks 1:00.
    for (int h = 0; h < 24; ++h)
        hours << QStringLiteral("2026/2/5,%1:00,%2,990,80,1100").arg(h).arg(h < 2 ? 1000 : 0);
    // With an empty five-minute heading and no rows, day ends with an empty line for that heading.
    // removeLast drops it, so the text ends after the maximum-usage block.
    QStringList lines = day(kHourlyHeading, hours, {}, {});
    lines.removeLast(); // the empty heading
    QTest::newRow("hours only") << served(lines, "\n") << false << Kind::Read << "1:00";
    // Without 23:00 only 23 hours remain, and the file is no longer whole.
    hours.removeLast();
    lines = day(kHourlyHeading, hours, {}, {});
    lines.removeLast();
    QTest::newRow("hours only, 23 of them") << served(lines, "\n") << false << Kind::Failed << "";
}

void TestTodayParser::wholeFiles() {
    QFETCH(QString, text);
    QFETCH(bool, legacyArea);
    QFETCH(DemandReading::Kind, kind);
    const DemandReading reading = readDemandText(text, QStringLiteral("hour"), legacyArea);
    QCOMPARE(reading.kind, kind);
    // Only a Read result has a parse whose chosen row is checked.
    if (kind == DemandReading::Kind::Read)
        QTEST(reading.parse.rowTime, "rowTime");
}

// A message is shown only when it carries text. A stamp more than two hours older than now (23:22
// Tokyo time) adds the frozen note, joined by a CR when a message is shown.
void TestTodayParser::companyMessages_data() {
    QTest::addColumn<DemandLayout>("layout");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("stamp"); // date and time
    QTest::addColumn<QString>("shown");

    const QString current = QStringLiteral("2013/12/12 23:20");
    const QString stale = QStringLiteral("2013/12/9 23:20");
    const QString note = QStringLiteral("データは2013/12/9 23:20から更新されていません。");
    const auto y2011 = DemandLayout::Y2011;
    // A message numbered 0 with no text counts as none.
    QTest::newRow("message 0 without text") << y2011 << "0, [東京電力より]" << current << "";
    QTest::newRow("empty message line") << y2011 << " [東京電力より]" << current << "";
    QTest::newRow("no message block") << y2011 << "" << current << "";
    QTest::newRow("a message") << y2011 << "節電をお願いします。 [東京電力より]" << current
                               << "節電をお願いします。 [東京電力より]";
    // A nonzero number keeps the message whole, number included.
    QTest::newRow("a numbered message")
        << y2011 << "2,夜も節電を [東京電力より]" << current << "2,夜も節電を [東京電力より]";
    QTest::newRow("frozen 2011 file, with a message")
        << y2011 << "節電をお願いします。 [東京電力より]" << stale
        << "節電をお願いします。 [東京電力より]\r" + note;
    QTest::newRow("frozen 2011 file, message 0") << y2011 << "0, [東京電力より]" << stale << note;
    // A today-layout parse has no message but still gets the frozen note.
    QTest::newRow("frozen file of today's layout") << DemandLayout::Today << "" << stale << note;
}

void TestTodayParser::companyMessages() {
    QFETCH(DemandLayout, layout);
    QFETCH(QString, message);
    QFETCH(QString, stamp);
    DemandParse parse;
    parse.layout = layout;
    parse.message = message;
    // The stamp splits at its single space into date and time.
    parse.stampDate = stamp.section(u' ', 0, 0);
    parse.stampTime = stamp.section(u' ', 1, 1);
    const QDateTime now(QDate(2013, 12, 12), QTime(23, 22), QTimeZone("Asia/Tokyo"));
    QTEST(companyMessage(parse, now), "shown");
}

void TestTodayParser::deadlineOfTheArea() {
    const Area legacy = areaFor(shippedAreaTable(), "tokyo2011");
    const Area tokyo = areaFor(shippedAreaTable(), "tokyo");
    // A default Services supplies both deadlines. The legacy area must come out at 4000 ms and the
    // current area at 15000 ms.
    const Services services;
    QCOMPARE(demandDeadlineMs(legacy, services.downloadDeadlineMs, services.todayAreaDeadlineMs),
             4000);
    QCOMPARE(demandDeadlineMs(tokyo, services.downloadDeadlineMs, services.todayAreaDeadlineMs),
             15000);
}

// Malformed texts the reader must survive without a fatal result, each with the number of hourly
// rows it should keep.
void TestTodayParser::hostileInput_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("hourlyRows");

    const QString table = kHourlyHeading + "\n";
    // Short rows still count and are padded to six fields.
    QTest::newRow("rows shorter than the heading")
        << table + "2026/2/5\n2026/2/5,1:00\n2026/2/5,2:00,5" << 3;
    // The actual is named in the eleventh column, beyond the five fields the row has; the row is
    // still kept.
    QTest::newRow("actual column beyond every row")
        << "DATE,TIME,a,b,c,d,e,f,g,使用率(%),当日実績(万kW)\n2026/2/5,0:00,1,2,3" << 1;
    // A second copy of the heading ends the first table, so the row after it is not added.
    QTest::newRow("heading repeated: only the first table")
        << table + "2026/2/5,0:00,1,1,1,1\n" + table + "2026/2/5,1:00,2,2,2,2" << 1;
    // trimmed removes the final LF, so the heading is the last line and has no rows after it.
    QTest::newRow("heading on the last line") << "x\n" + table.trimmed() << 0;
    // CRs inside a field and NULs must not lose the row: exactly one is kept.
    QTest::newRow("lone CRs and NULs")
        << table + "2026/2/5,0:00,\r\r\r1" + QChar(0) + ",,,\n" + QString(3, QChar(0)) << 1;
    // With 3 × kMaxDemandLines rows, reading stops at the line limit. The heading takes one line,
    // so the table keeps kMaxDemandLines - 1 rows.
    QString many = table;
    for (int i = 0; i < 3 * kMaxDemandLines; ++i)
        many += "2026/2/5,0:00,1,,,\n";
    QTest::newRow("beyond the line limit") << many << kMaxDemandLines - 1;
}

void TestTodayParser::hostileInput() {
    QFETCH(QString, text);
    for (const QString mode : {QStringLiteral("hour"), QStringLiteral("5min")}) {
        const DemandParse parse = parseTodayDemand(text, mode);
        QVERIFY(!parse.fatal);
        // Whatever the input length, linesRead must stay within the limit.
        QVERIFY(parse.linesRead <= kMaxDemandLines);
        QTEST(int(parse.hourly.size()), "hourlyRows");
        for (const QStringList &row : parse.hourly)
            QCOMPARE(row.size(), 6);
        // Whatever the text, evaluating the result is safe.
        evaluateUsage(mode, parse.rowDemand, parse.rowTime, parse.rowDateTime,
                      parse.capacity.value_or(0), 0);
    }
}

void TestTodayParser::solarShareOfRealFiles_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("highest");
    // Read off the five-minute tables by hand: the latest row with solar and actual published,
    // floor(solar / actual * 100) or Tokyo's own percentage; the earliest row of the day's highest.
    QTest::newRow("tokyo, own percentage 405/3759") << "tokyo_juyo-d1-j_2026-02-05_1540.csv"
                                                    << "太陽光 10%（15:40・需要に対する割合）"
                                                    << "今日の太陽光の最高 34%（12:10）";
    QTest::newRow("tokyo 2023") << "juyo-d1-j_2023-10-07.sjis-lf.csv"
                                << "太陽光 25%（14:55・需要に対する割合）"
                                << "今日の太陽光の最高 51%（10:50）";
    QTest::newRow("tokyo, whole day: night") << "tokyo_power_usage_2023-10-06.csv"
                                             << "太陽光 0%（23:55・需要に対する割合）"
                                             << "今日の太陽光の最高 42%（10:45）";
    QTest::newRow("hokkaido") << "hokkaido_juyo_01_2026-02-05.lf.csv"
                              << "太陽光 0%（23:55・需要に対する割合）"
                              << "今日の太陽光の最高 38%（11:30）";
    // 289 / 1765 is 16.37 %, floored to 16.
    QTest::newRow("chubu 289/1765") << "chubu_juyo_cepco003_2026-02-05_1540.lf.csv"
                                    << "太陽光 16%（15:35・需要に対する割合）"
                                    << "今日の太陽光の最高 35%（12:05）";
    // 63 / 1870 is 3.37 %, floored to 3; the day's highest is also 3 %.
    QTest::newRow("kansai, frozen 63/1870") << "kansai_juyo1_kansai_2025-12-25_1345.csv"
                                            << "太陽光 3%（13:25・需要に対する割合）"
                                            << "今日の太陽光の最高 3%（10:40）";
    QTest::newRow("shikoku, half-width heading") << "shikoku_juyo_shikoku_2026-02-05_2055.csv"
                                                 << "太陽光 0%（20:55・需要に対する割合）"
                                                 << "今日の太陽光の最高 51%（14:05）";
    // 295/479 at 11:30, 294/477 at 11:45: 61 % both times, the earlier one is named.
    QTest::newRow("chugoku") << "chugoku_juyo_07_2023-01-01.csv"
                             << "太陽光 0%（23:55・需要に対する割合）"
                             << "今日の太陽光の最高 61%（11:30）";
    // A 2011 file has no solar column, so both lines are empty.
    QTest::newRow("2011 layout: no column") << "juyo-j_2013-12-12_2320.sjis.csv"
                                            << ""
                                            << "";
}

void TestTodayParser::solarShareOfRealFiles() {
    QFETCH(QString, file);
    // 5min mode with fallback true. Passing the first five-minute row's date as today keeps the
    // highest line reading 今日, whatever day the file is from.
    const DemandParse parse = parseAnyDemand(realFile(file), QStringLiteral("5min"), true);
    QTEST(solarShareLine(latestSolarShare(parse)), "line");
    QTEST(highestSolarShareLine(highestSolarShare(parse), parse.fiveMinute.value(0).date),
          "highest");
    QCOMPARE(parse.windColumn, false);
}

void TestTodayParser::solarShareOfOwnFiles_data() {
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("highest");
    QTest::addColumn<QStringList>("firstRow"); // the first five-minute row as kept

    // These headings use a half-width 5, unlike kFiveMinuteHeading. The wind column makes the
    // share count both solar and wind.
    const QString tohoku =
        QStringLiteral("DATE,TIME,当日実績(5分間隔値)(万kW),太陽光発電実績(5分間隔値)(万kW),"
                       "風力発電実績(5分間隔値)(万kW)");
    // (300 + 59) / 1000 is 35.9 %, floored to 35. (250 + 60) / 800 is 38.75 %, floored to 38. So
    // 11:30 is both the latest and the highest; the kept first row holds wind 59 in its sixth
    // field.
    QTest::newRow("tohoku adds wind: (300+59)/1000, (250+60)/800")
        << day(kHourlyHeading, kHourlyRows, tohoku,
               {QStringLiteral("2026/2/5,11:25,1000,300,59"),
                QStringLiteral("2026/2/5,11:30,800,250,60"), QStringLiteral("2026/2/5,11:35,,,")})
        << "太陽光・風力 38%（11:30・需要に対する割合）"
        << "今日の太陽光・風力の最高 38%（11:30）"
        << QStringList{"2026/2/5", "11:25", "1000", "300", "", "59"};
    // 11:30 lacks wind, so the latest share falls back to 11:25: 359 / 1000 floors to 35.
    QTest::newRow("tohoku: wind not yet published, the row before counts")
        << day(kHourlyHeading, kHourlyRows, tohoku,
               {QStringLiteral("2026/2/5,11:25,1000,300,59"),
                QStringLiteral("2026/2/5,11:30,800,250,")})
        << "太陽光・風力 35%（11:25・需要に対する割合）"
        << "今日の太陽光・風力の最高 35%（11:25）"
        << QStringList{"2026/2/5", "11:25", "1000", "300", "", "59"};
    // Okinawa pads every line to six fields and writes "(5分間値)".
    QTest::newRow("okinawa padding")
        << padded(day(
               kHourlyHeading, kHourlyRows,
               QStringLiteral("DATE,TIME,当日実績(5分間値)(万kW),太陽光発電実績(5分間値)(万kW)"),
               {QStringLiteral("2026/2/5,12:00,90,31"), QStringLiteral("2026/2/5,12:05,,")}))
        << "太陽光 34%（12:00・需要に対する割合）"
        << "今日の太陽光の最高 34%（12:00）"
        << QStringList{"2026/2/5", "12:00", "90", "31", "", ""};
    // Tokyo's own percentage stands where it differs from solar / actual (30 % and 28 % here).
    QTest::newRow("tokyo's own percentage over the computed one")
        << day(kHourlyHeading, kHourlyRows,
               kFiveMinuteHeading + QStringLiteral(",太陽光発電量(電力使用量に対する割合)(%)"),
               {QStringLiteral("2026/2/5,11:25,1000,300,25"),
                QStringLiteral("2026/2/5,11:30,1000,280,29")})
        << "太陽光 29%（11:30・需要に対する割合）"
        << "今日の太陽光の最高 29%（11:30）"
        << QStringList{"2026/2/5", "11:25", "1000", "300", "25", ""};
    // An empty solar field is not published: never taken for 0 %.
    QTest::newRow("empty solar field")
        << day(kHourlyHeading, kHourlyRows, kFiveMinuteHeading,
               {QStringLiteral("2026/2/5,1:55,1040,13"), QStringLiteral("2026/2/5,2:00,1050,")})
        << "太陽光 1%（1:55・需要に対する割合）"
        << "今日の太陽光の最高 1%（1:55）" << QStringList{"2026/2/5", "1:55", "1040", "13", "", ""};
    // The only row is blank, giving no share and no highest, yet it is still kept with its time.
    QTest::newRow("no row published yet")
        << day(kHourlyHeading, kHourlyRows, kFiveMinuteHeading, {QStringLiteral("2026/2/5,0:00,,")})
        << ""
        << "" << QStringList{"2026/2/5", "0:00", "", "", "", ""};
    // Without a solar column there is no share, even with an actual published.
    QTest::newRow("no solar column")
        << day(kHourlyHeading, kHourlyRows, QStringLiteral("DATE,TIME,当日実績(５分間隔値)(万kW)"),
               {QStringLiteral("2026/2/5,12:00,1000")})
        << ""
        << "" << QStringList{"2026/2/5", "12:00", "1000", "", "", ""};
}

void TestTodayParser::solarShareOfOwnFiles() {
    QFETCH(QStringList, lines);
    // served sends the lines through Shift_JIS and back before the parse, as ownFiles does.
    const DemandParse parse = parseTodayDemand(served(lines), QStringLiteral("5min"));
    QTEST(solarShareLine(latestSolarShare(parse)), "line");
    QTEST(highestSolarShareLine(highestSolarShare(parse), parse.fiveMinute.value(0).date),
          "highest");
    // firstRow pins how the first row is kept, share and wind included, not only the computed
    // lines.
    QTEST(textOf(parse.fiveMinute.first()), "firstRow");
}

// Each case gives six raw fields and the row textOf writes back from fiveMinuteRowOf's result.
void TestTodayParser::fiveMinuteFields_data() {
    QTest::addColumn<QStringList>("fields"); // date, time, actual, solar, share, wind
    QTest::addColumn<QStringList>("row");    // as textOf writes it back
    const auto both = [](const char *name, const QStringList &fields, const QStringList &row) {
        QTest::newRow(name) << fields << row;
    };
    both("plain", {"2026/2/5", "9:35", "1040", "13", "1.5", "0"},
         {"2026/2/5", "9:35", "1040", "13", "1.5", "0"});
    // The date is reparsed and written without padding, while the time keeps its leading zero.
    both("two-digit hour and month kept as written", {"2026/02/05", "09:35", "1040", "", "", ""},
         {"2026/2/5", "09:35", "1040", "", "", ""});
    both("blanks around the figures", {" 2026/2/5 ", " 0:00 ", " 1040 ", " 13 ", "", " 7 "},
         {"2026/2/5", "0:00", "1040", "13", "", "7"});
    // The actual keeps the leading number of a field with a trailing unit. The outputs below need
    // the whole field to be a number.
    both("actual: its leading number, 0 and dates unpublished",
         {"2026/2/5", "12:00", "1040.5万", "", "", ""},
         {"2026/2/5", "12:00", "1040.5", "", "", ""});
    // An actual of 0 counts as unpublished and becomes unset; a 0 solar, share or wind stays 0.
    both("actual 0", {"2026/2/5", "12:00", "0", "0", "0", "0"},
         {"2026/2/5", "12:00", "", "0", "0", "0"});
    both("actual a date", {"2026/2/5", "12:00", "2026/2/5", "", "", ""},
         {"2026/2/5", "12:00", "", "", "", ""});
    // A negative actual is dropped; the negative solar is kept.
    both("negative actual", {"2026/2/5", "12:00", "-5", "-1", "", ""},
         {"2026/2/5", "12:00", "", "-1", "", ""});
    // 12x is not wholly a number and inf is not finite, so both are rejected. 1e2 is accepted and
    // written back as 100.
    both("outputs: the whole field a number", {"2026/2/5", "12:00", "1000", "12x", "1e2", "inf"},
         {"2026/2/5", "12:00", "1000", "", "100", ""});
    // Four hundred and more nines overflow a double, so neither field is kept.
    both("a figure too long to be finite",
         {"2026/2/5", "12:00", "9" + QString(400, u'9'), QString(400, u'9'), "", ""},
         {"2026/2/5", "12:00", "", "", "", ""});
    // 24:00 lies outside the day, so the time is dropped while the actual is kept.
    both("times outside the day or not H:MM", {"2026/2/5", "24:00", "1000", "", "", ""},
         {"2026/2/5", "", "1000", "", "", ""});
    // A single-digit minute is not H:MM.
    both("minutes of one digit", {"2026/2/5", "9:5", "1000", "", "", ""},
         {"2026/2/5", "", "1000", "", "", ""});
    // Seconds make the time invalid.
    both("seconds", {"2026/2/5", "09:05:00", "1000", "", "", ""},
         {"2026/2/5", "", "1000", "", "", ""});
    // A date needs exactly three parts; two or four leave it invalid, and textOf writes it empty.
    both("no date", {"2026/2", "9:05", "1000", "", "", ""}, {"", "9:05", "1000", "", "", ""});
    both("a date with a fourth part", {"2026/2/5/1", "9:05", "", "", "", ""},
         {"", "9:05", "", "", "", ""});
}

// The figures of a five-minute row are read where the row is split, by the rules the chart, the
// solar share and the history read them by.
void TestTodayParser::fiveMinuteFields() {
    QFETCH(QStringList, fields);
    // The fields go in the order date, time, actual, solar, share, wind.
    const FiveMinuteRow row =
        fiveMinuteRowOf(fields[0], fields[1], fields[2], fields[3], fields[4], fields[5]);
    QTEST(textOf(row), "row");
}

// The day's highest names its day when it is not Japan's today: a file left behind, or
// yesterday's read just after midnight, is never passed off as today's.
void TestTodayParser::highestOfAnotherDay_data() {
    QTest::addColumn<QDate>("shareDay");
    QTest::addColumn<bool>("withWind");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("line");
    // When the share's day equals today, the line says 今日. Otherwise it names month and day
    // without zero padding, and wind switches the label to 太陽光・風力.
    QTest::newRow("today") << QDate(2026, 2, 5) << false << QDate(2026, 2, 5)
                           << "今日の太陽光の最高 34%（12:10）";
    QTest::newRow("yesterday") << QDate(2026, 2, 5) << false << QDate(2026, 2, 6)
                               << "2月5日の太陽光の最高 34%（12:10）";
    QTest::newRow("last year, with wind") << QDate(2025, 12, 31) << true << QDate(2026, 2, 6)
                                          << "12月31日の太陽光・風力の最高 34%（12:10）";
    // An invalid share day is treated as today.
    QTest::newRow("day not read") << QDate() << false << QDate(2026, 2, 6)
                                  << "今日の太陽光の最高 34%（12:10）";
}

void TestTodayParser::highestOfAnotherDay() {
    QFETCH(QDate, shareDay);
    QFETCH(bool, withWind);
    QFETCH(QDate, today);
    // The SolarShare is built directly from the percentage 34, the time, the wind flag and the
    // share's day.
    QTEST(highestSolarShareLine(SolarShare{34, QStringLiteral("12:10"), withWind, shareDay}, today),
          "line");
}

// QTEST_GUILESS_MAIN supplies a main with a QCoreApplication. The moc include is needed because
// the Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(TestTodayParser)
#include "tst_today_parser.moc"
