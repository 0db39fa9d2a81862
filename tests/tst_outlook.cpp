// The supply outlook's readers: the outlook blocks of a demand file (every real file of
// tests/fixtures and one small file per variant the areas write) and the wide-area reserve
// download, with its address.
#include "core/Areas.h"
#include "core/DownloadSchedule.h"
#include "core/PrefFolder.h"
#include "core/WebRetrieval.h"
#include "demand/DemandOutlook.h"
#include "demand/DemandParser.h"
#include "demand/ReserveMargin.h"
#include "tests/support/Fixtures.h"
#include "tests/support/LocalServer.h"
#include "tests/support/TestSeams.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

using namespace kapparo;
using kapparo::test::realFile;

namespace {

template <typename T> QString figure(const std::optional<T> &value) {
    return value ? QString::number(*value) : QStringLiteral("-");
}

// "usage reserve band supply expected", "-" for what is unset; "-" alone for a peak that is not
// published and holds nothing.
QString describe(const PeakForecast &peak) {
    // Fields are joined with single spaces in a fixed order: usage, reserve, band, supply,
    // expected. An empty band becomes "-", so the text always has five fields. For example, usage
    // 90, reserve 11, band "5:00〜6:00", supply 3694 and expected 3330 give "90 11 5:00〜6:00 3694
    // 3330". Zero prints as "0" and unset prints as "-", so the two stay distinct.
    const QString text = QStringList{figure(peak.usagePercent), figure(peak.reservePercent),
                                     peak.band.isEmpty() ? QStringLiteral("-") : peak.band,
                                     figure(peak.supply), figure(peak.expected)}
                             .join(u' ');
    // A peak with every field unset would join to "- - - - -". It collapses to a single "-", so
    // the data rows can write an absent peak as "-", and compareOutlook can derive published()
    // from that same text.
    return text == u"- - - - -" ? QStringLiteral("-") : text;
}

QString describeHighest(const DemandOutlook &outlook) {
    // One space always separates the figure from the band, even when the band is empty. That is
    // why rows expect "91 " for a highest usage without a band, and "- " when neither is present.
    return figure(outlook.highestUsage) + u' ' + outlook.highestUsageBand;
}

// Compares an outlook with the current row's columns todayUsage ... tomorrowDemand.
void compareOutlook(const DemandOutlook &outlook) {
    // QFETCH reads the current data row, so this helper only works inside a test function whose
    // _data function declared these five QString columns. Both realFiles and variants declare
    // them.
    QFETCH(QString, todayUsage);
    QFETCH(QString, todayDemand);
    QFETCH(QString, highest);
    QFETCH(QString, tomorrowUsage);
    QFETCH(QString, tomorrowDemand);
    QCOMPARE(describe(outlook.today.usagePeak), todayUsage);
    QCOMPARE(describe(outlook.today.demandPeak), todayDemand);
    QCOMPARE(describeHighest(outlook), highest);
    QCOMPARE(describe(outlook.tomorrow.usagePeak), tomorrowUsage);
    QCOMPARE(describe(outlook.tomorrow.demandPeak), tomorrowDemand);
    // A day counts as published exactly when at least one of its two peaks is described by
    // something other than "-". So a row cannot expect peaks for a day the reader calls
    // unpublished, and it cannot expect the reverse either.
    QCOMPARE(outlook.today.published(), todayUsage != u"-" || todayDemand != u"-");
    QCOMPARE(outlook.tomorrow.published(), tomorrowUsage != u"-" || tomorrowDemand != u"-");
}

// A file written for the case, through the Shift_JIS bytes a server sends.
QString served(const QStringList &lines, const QString &eol = QStringLiteral("\r\n")) {
    // The text is encoded to Shift_JIS and read back through the reader's own decodeShiftJis. The
    // text handed to readDemandOutlook therefore went through the same decoding as a downloaded
    // file, not straight from a QString literal.
    QStringEncoder encoder("Shift_JIS");
    // Lines are joined with eol, and one more eol ends the last line as well.
    const QByteArray bytes = encoder.encode(lines.join(eol) + eol);
    // A character with no Shift_JIS form makes the encoder report an error. Stopping the run here
    // keeps a fixture from silently losing characters before the parser sees them.
    if (encoder.hasError())
        qFatal("fixture not representable in Shift_JIS");
    return decodeShiftJis(bytes);
}

// These heading lines are matched by the reader. tomorrowBlocks prefixes them, and several
// variants rewrite them with replace or replaceInStrings, so their exact text matters to those
// rows.
const QString kSupply = QStringLiteral(
    "ピーク時供給力(万kW),時間帯,供給力情報更新日,供給力情報更新時刻,ピーク時予備率(%),"
    "ピーク時使用率(%)");
const QString kExpected =
    QStringLiteral("予想最大電力(万kW),時間帯,予想最大電力情報更新日,予想最大電力情報更新時刻");
const QString kUsageSupply = QStringLiteral(
    "使用率ピーク時供給力(万kW),時間帯,供給力情報更新日,供給力情報更新時刻,使用率ピーク時予備率(%),"
    "使用率ピーク時使用率(%)");
const QString kUsageExpected =
    QStringLiteral("使用率ピーク時予想電力(万kW),時間帯,予想電力情報更新日,予想電力情報更新時刻");
const QString kHourly =
    QStringLiteral("DATE,TIME,当日実績(万kW),予測値(万kW),使用率(%),供給力(万kW)");

// Today's blocks of a plain file, the hourly table and then tomorrow's blocks as given.
QStringList todayFile(const QStringList &tomorrow) {
    // Later code edits lines by index: 0 is the stamp, 7 and 8 are the usage-peak supply heading
    // and its value line, and 16 and 17 are the highest-usage heading and its value line.
    // Inserting a line here shifts every one of those indices.
    QStringList lines{QStringLiteral("2026/2/5 20:55 UPDATE"),
                      kSupply,
                      QStringLiteral("4877,8:00～9:00,2/5,15:10,13,88"),
                      {},
                      kExpected,
                      QStringLiteral("4316,8:00～9:00,2/5,15:10"),
                      {},
                      kUsageSupply,
                      QStringLiteral("3694,5:00～6:00,2/5,15:10,11,90"),
                      {},
                      kUsageExpected,
                      QStringLiteral("3330,5:00～6:00,2/5,15:10"),
                      {},
                      kHourly,
                      QStringLiteral("2026/2/5,0:00,3300,3310,89,3700"),
                      {},
                      QStringLiteral("最大使用率(%),時間帯"),
                      QStringLiteral("89,5:00～6:00"),
                      {}};
    // Tomorrow's lines go after the trailing blank line, so todayFile({}) yields a file with no
    // tomorrow blocks at all.
    return lines << tomorrow;
}

// Tomorrow's four blocks with the given value lines.
QStringList tomorrowBlocks(const QString &supply, const QString &expected,
                           const QString &usageSupply, const QString &usageExpected,
                           const QString &prefix = QStringLiteral("翌日の")) {
    // Each block is a heading, a value line and a blank line. The prefix goes only on the
    // headings, which lets the Chubu row pass 翌日 without の and then rewrite the headings it needs.
    return {prefix + kSupply,      supply,      {}, prefix + kExpected,      expected,      {},
            prefix + kUsageSupply, usageSupply, {}, prefix + kUsageExpected, usageExpected, {}};
}

// The download in the shape the consumers describe: a stamp line, the headings, one row per
// area and half hour.
struct ReserveRow {
    // Every column is text, so rows can inject malformed dates, times or area names. An empty
    // margin writes a blank field.
    QString date, time, area, margin;
};

// Produces UTF-8 bytes: a stamp line, a heading line, and one line per row, with fixed filler in
// the other columns. bom prepends the three UTF-8 BOM bytes, and quoted wraps every field in
// double quotes. otherOrder uses another heading set with the date, time, area and margin in other
// positions. The tests expect the same margins either way, so the reader cannot take columns by
// position.
QByteArray reserveFile(const QList<ReserveRow> &rows, bool bom, bool quoted, const QString &eol,
                       bool otherOrder = false) {
    // In quoted mode the fields are joined with "," between closing and opening quotes, and one
    // quote is added at each end. An empty field thus becomes two adjacent quotes.
    const auto line = [quoted](const QStringList &fields) {
        if (!quoted)
            return fields.join(u',');
        return u'"' + fields.join(QStringLiteral("\",\"")) + u'"';
    };
    // The stamp line also goes through line(), so quoted files quote it too. reserveDownload still
    // expects the stamp without quotes and without " UPDATE".
    QStringList lines{line({QStringLiteral("2022/08/02 10:05 UPDATE")})};
    if (otherOrder) {
        lines << line(QStringLiteral("対象年月日,区分,時刻,エリア,広域予備率(%),広域使用率(%),"
                                     "ブロックNo.,広域ブロック需要(MW)")
                          .split(u','));
        for (const ReserveRow &r : rows)
            lines << line({r.date, QStringLiteral("実績"), r.time, r.area, r.margin,
                           QStringLiteral("85.75"), QStringLiteral("2"),
                           QStringLiteral("50433.828")});
    } else {
        lines << line(
            QStringLiteral("対象年月日,時刻,ブロックNo,エリア名,広域ブロック需要(MW),"
                           "広域ブロック供給力(MW),広域ブロック予備力(MW),広域予備率(%),"
                           "広域使用率(%),エリア需要(MW),エリア供給力(MW),エリア予備力(MW)")
                .split(u','));
        for (const ReserveRow &r : rows)
            lines << line({r.date, r.time, QStringLiteral("2"), r.area, QStringLiteral("50433.828"),
                           QStringLiteral("58811.602"), QStringLiteral("8377.774"), r.margin,
                           QStringLiteral("85.75"), QStringLiteral("34906"),
                           QStringLiteral("40360"), QStringLiteral("5454")});
    }
    // The BOM bytes precede the encoded text, and eol also follows the last line.
    return (bom ? QByteArray("\xEF\xBB\xBF") : QByteArray()) + (lines.join(eol) + eol).toUtf8();
}

// Each row hits one edge of the half-hour mapping: two areas in the first slot, a blank margin, an
// area written with a suffix, a mid-afternoon slot, "24:00" as the day's last slot, and one row on
// the following day. reserveDownload and areaReserveOfToday index straight into the slots these
// rows fill.
const QList<ReserveRow> kReserveRows{
    {QStringLiteral("2022/08/02"), QStringLiteral("00:30"), QStringLiteral("東京"),
     QStringLiteral("16.61")},
    {QStringLiteral("2022/08/02"), QStringLiteral("00:30"), QStringLiteral("北海道"),
     QStringLiteral("21.04")},
    // A blank margin leaves its half hour unset (never 0 %); an area may carry 「エリア」.
    {QStringLiteral("2022/08/02"), QStringLiteral("01:30"), QStringLiteral("東京"), QString()},
    {QStringLiteral("2022/08/02"), QStringLiteral("02:00"), QStringLiteral("東京エリア"),
     QStringLiteral("9.5")},
    {QStringLiteral("2022/08/02"), QStringLiteral("17:30"), QStringLiteral("東京"),
     QStringLiteral("4.2")},
    {QStringLiteral("2022/08/02"), QStringLiteral("24:00"), QStringLiteral("東京"),
     QStringLiteral("12.5")},
    {QStringLiteral("2022/08/03"), QStringLiteral("18:00"), QStringLiteral("東京"),
     QStringLiteral("2.81")},
};

QString marginText(const std::optional<double> &margin) {
    // With two decimals, 9.5 reads "9.50" and 4.2 reads "4.20", so comparisons do not depend on
    // shortest-form formatting. "-" marks an unset slot.
    return margin ? QString::number(*margin, 'f', 2) : QStringLiteral("-");
}

// The {FROM} and {TO} placeholders are what reserveAddressFromJson requires of any address it
// accepts. It falls back to this text otherwise, and downloadUrl shows the placeholders replaced
// by dates.
const QString kShippedReserve =
    QStringLiteral("https://web-kohyo.occto.or.jp/kks-web-public/download/downloadCsv"
                   "?jhSybt=02&tgtYmdFrom={FROM}&tgtYmdTo={TO}");

} // namespace

// QTest runs each private slot as a test, and a slot whose name ends in _data supplies the rows of
// the slot without that suffix.
class TestOutlook : public QObject {
    Q_OBJECT
private slots:
    void realFiles_data();
    void realFiles();
    void variants_data();
    void variants();
    void linesBeyondTheLimit();
    void bands_data();
    void bands();

    void reserveDownload_data();
    void reserveDownload();
    void notATable_data();
    void notATable();
    void areaReserveOfToday();
    void lowestAndBands();
    void areaNames();
    void reservePace_data();
    void reservePace();
    void reserveAddress_data();
    void reserveAddress();
    void reserveAddressFromFolder();
    void downloadUrl_data();
    void downloadUrl();
    void serverSeesEncodedSlashes();
};

// Each row names a fixture file and gives the five expected descriptions that compareOutlook
// fetches.
void TestOutlook::realFiles_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("todayUsage");
    QTest::addColumn<QString>("todayDemand");
    QTest::addColumn<QString>("highest");
    QTest::addColumn<QString>("tomorrowUsage");
    QTest::addColumn<QString>("tomorrowDemand");

    // Read off the files by hand (iconv -f CP932); bands as the reader writes them.
    QTest::newRow("tokyo 2026-02-05 15:40, tomorrow empty") << "tokyo_juyo-d1-j_2026-02-05_1540.csv"
                                                            << "90 11 5:00〜6:00 3694 3330"
                                                            << "88 13 8:00〜9:00 4877 4316"
                                                            << "89 5:00〜6:00"
                                                            << "-"
                                                            << "-";
    // Here tomorrow is filled, so the archive's tomorrow blocks give both peaks while today keeps
    // its own.
    QTest::newRow("tokyo 2023-10-06 archive, tomorrow filled") << "tokyo_power_usage_2023-10-06.csv"
                                                               << "87 15 2:00〜3:00 2522 2202"
                                                               << "82 22 13:00〜14:00 4178 3434"
                                                               << "87 0:00〜1:00"
                                                               << "83 20 0:00〜1:00 2795 2332"
                                                               << "80 24 18:00〜19:00 3494 2815";
    QTest::newRow("tokyo 2023-10-07, LF") << "juyo-d1-j_2023-10-07.sjis-lf.csv"
                                          << "83 20 0:00〜1:00 2795 2332"
                                          << "79 26 16:00〜17:00 3602 2856"
                                          << "82 4:00〜5:00"
                                          << "-"
                                          << "-";
    QTest::newRow("chubu, 需要ピーク時 headings, padded hours")
        << "chubu_juyo_cepco003_2026-02-05_1540.lf.csv"
        << "89 12 2:00〜3:00 1716 1534"
        << "86 15 9:00〜10:00 2385 2067"
        << "91 1:00〜2:00"
        << "-"
        << "-";
    // Tomorrow's blocks in this file hold zeros, and the rows treat zeros as unpublished rather
    // than as a 0 % peak.
    QTest::newRow("kansai, zeros for tomorrow, highest without band")
        << "kansai_juyo1_kansai_2025-12-25_1345.csv"
        << "92 8 3:00〜4:00 1471 1360"
        << "90 11 10:00〜11:00 2163 1950"
        << "91 "
        << "-"
        << "-";
    QTest::newRow("shikoku, tomorrow filled, 2月5日") << "shikoku_juyo_shikoku_2026-02-05_2055.csv"
                                                      << "83 20 7:00〜8:00 438 365"
                                                      << "83 20 8:00〜9:00 471 392"
                                                      << "86 8:00〜9:00"
                                                      << "82 21 18:00〜19:00 422 350"
                                                      << "82 21 8:00〜9:00 464 384";
    QTest::newRow("hokkaido, LF") << "hokkaido_juyo_01_2026-02-05.lf.csv"
                                  << "91 10 17:00〜18:00 489 445"
                                  << "84 18 9:00〜10:00 531 449"
                                  << "90 0:00〜1:00"
                                  << "92 8 0:00〜1:00 435 403"
                                  << "87 14 17:00〜18:00 535 470";
    // Tomorrow's usage peak and demand peak are the same block values, so both describe the same
    // hour.
    QTest::newRow("chugoku, 01月01日") << "chugoku_juyo_07_2023-01-01.csv"
                                       << "86 16 1:00〜2:00 721 621"
                                       << "85 17 3:00〜4:00 755 645"
                                       << "84 0:00〜1:00"
                                       << "88 14 18:00〜19:00 753 663"
                                       << "88 14 18:00〜19:00 753 663";
    // The 2011 layout writes no percentages: expected over supply, its one peak both peaks.
    QTest::newRow("2011 at 23:20, Shift_JIS") << "juyo-j_2013-12-12_2320.sjis.csv"
                                              << "87 - 17:00〜18:00 4849 4210"
                                              << "87 - 17:00〜18:00 4849 4210"
                                              << "- "
                                              << "86 - 17:00〜18:00 4698 4040"
                                              << "86 - 17:00〜18:00 4698 4040";
    // With no percentages written, usage is expected demand over supply rounded to a whole
    // percent: 4210 / 4849 ≈ 86.8 % gives 87, and 4040 / 4698 ≈ 86.0 % gives 86. The reserve stays
    // "-", and there is no highest-usage line, hence "- ".
    QTest::newRow("2011 at 23:20, UTF-8 with U+301C") << "juyo-j_2013-12-12_2320.utf8.csv"
                                                      << "87 - 17:00〜18:00 4849 4210"
                                                      << "87 - 17:00〜18:00 4849 4210"
                                                      << "- "
                                                      << "86 - 17:00〜18:00 4698 4040"
                                                      << "86 - 17:00〜18:00 4698 4040";
    // Here 4210 / 4926 ≈ 85.5 % gives 85, and since tomorrow has no values yet both of its peaks
    // are "-".
    QTest::newRow("2011 at 3:45, tomorrow empty") << "juyo-j_2013-12-12_0345.utf8.csv"
                                                  << "85 - 17:00〜18:00 4926 4210"
                                                  << "85 - 17:00〜18:00 4926 4210"
                                                  << "- "
                                                  << "-"
                                                  << "-";
}

void TestOutlook::realFiles() {
    QFETCH(QString, file);
    // The named fixture is read through realFile and parsed. The outlook is then checked against
    // the row's five columns.
    compareOutlook(readDemandOutlook(realFile(file)));
}

// Most rows keep todayFile's blocks and vary only tomorrow's, so today's three expectations stay
// the constants below.
void TestOutlook::variants_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("todayUsage");
    QTest::addColumn<QString>("todayDemand");
    QTest::addColumn<QString>("highest");
    QTest::addColumn<QString>("tomorrowUsage");
    QTest::addColumn<QString>("tomorrowDemand");

    // From todayFile, the usage peak comes from the 使用率ピーク時 blocks (supply 3694, expected 3330).
    // The demand peak comes from the plain blocks (4877, 4316), and the highest usage is the 89
    // line.
    const QString today = QStringLiteral("90 11 5:00〜6:00 3694 3330");
    const QString todayDemand = QStringLiteral("88 13 8:00〜9:00 4877 4316");
    const QString highest = QStringLiteral("89 5:00〜6:00");

    // Value lines made only of commas leave every field empty, so tomorrow counts as unpublished.
    QTest::newRow("tomorrow not yet published")
        << served(todayFile(tomorrowBlocks(",,,,,", ",,,", ",,,,,", ",,,"))) << today << todayDemand
        << highest << "-"
        << "-";
    // Zero supply and zero expected demand in every block yield no tomorrow, even with date and
    // time stamps present.
    QTest::newRow("Kansai's zeros with yesterday's stamp")
        << served(
               todayFile(tomorrowBlocks("0,0:00～1:00,12/24,16:29,", "0,0:00～1:00,12/24,16:29",
                                        "0,0:00～1:00,12/24,16:29,", "0,0:00～1:00,12/24,16:29")))
        << today << todayDemand << highest << "-"
        << "-";
    // The update date and time may be empty. The values alone carry the peaks, and both of
    // tomorrow's peaks come out.
    QTest::newRow("Kyushu's empty date and time")
        << served(todayFile(tomorrowBlocks("1532,17:00～18:00,,,12,88", "1345,17:00～18:00,,",
                                           "1126,19:00～20:00,,,9,91", "1025,19:00～20:00,,")))
        << today << todayDemand << highest << "91 9 19:00〜20:00 1126 1025"
        << "88 12 17:00〜18:00 1532 1345";
    // Zero supply stays unpublished even when a usage of 0 is written, so 0 % is never reported.
    QTest::newRow("zeros with a zero usage")
        << served(
               todayFile(tomorrowBlocks("0,0:00～1:00,12/24,16:29,0,0", "0,0:00～1:00,12/24,16:29",
                                        "0,0:00～1:00,12/24,16:29,0,0", "0,,,")))
        << today << todayDemand << highest << "-"
        << "-";
    // Expected over supply is 1 / 563 ≈ 0.18 %, which would round to 0 %. The row expects no peak
    // rather than a 0 % one.
    QTest::newRow("expected demand rounding to 0 %")
        << served(todayFile(
               tomorrowBlocks("563,17:00～18:00,,,12,", "1,17:00～18:00,,", ",,,,,", ",,,")))
        << today << todayDemand << highest << "-"
        << "-";
    // A supply below one unit (0.4) is not reported, even with usage and reserve present.
    QTest::newRow("supply below one unit")
        << served(todayFile(
               tomorrowBlocks("0.4,17:00～18:00,,,12,88", "0.3,17:00～18:00,,", ",,,,,", ",,,")))
        << today << todayDemand << highest << "-"
        << "-";
    // Supply and reserve alone, with neither a usage figure nor an expected demand, do not make a
    // peak.
    QTest::newRow("supply without usage or expected demand")
        << served(todayFile(tomorrowBlocks("1532,17:00～18:00,,,12,", ",,,", ",,,,,", ",,,")))
        << today << todayDemand << highest << "-"
        << "-";
    // Placeholders and letters in a number field make that block unreadable. The usage-peak
    // expected line (1025) is readable, but its supply "abc" is not, so no usage peak results.
    QTest::newRow("tomorrow's values unreadable")
        << served(todayFile(tomorrowBlocks("*,*,*,*,*,*", "-,-,,", "abc,8:00～9:00,,,9,91",
                                           "1025,19:00～20:00,,")))
        << today << todayDemand << highest << "-"
        << "-";
    // The usage column is empty, so usage is derived: 1345 / 1532 ≈ 87.8 % rounds to 88. The
    // reserve of 12 is taken as written, which gives "88 12 17:00〜18:00 1532 1345".
    QTest::newRow("usage column empty: expected over supply")
        << served(todayFile(
               tomorrowBlocks("1532,17:00～18:00,,,12,", "1345,17:00～18:00,,", ",,,,,", ",,,")))
        << today << todayDemand << highest << "-"
        << "88 12 17:00〜18:00 1532 1345";

    // The replacements run on the decoded text, swapping ASCII brackets and units in the headings
    // for full-width forms. The expectations equal the Kyushu row's, so headings are recognised in
    // either width.
    QTest::newRow("headings written full-width")
        << served(todayFile(tomorrowBlocks("1532,17:00～18:00,,,12,88", "1345,17:00～18:00,,",
                                           "1126,19:00～20:00,,,9,91", "1025,19:00～20:00,,")))
               .replace(QStringLiteral("(万kW)"), QStringLiteral("（万ｋＷ）"))
               .replace(QStringLiteral("(%)"), QStringLiteral("（％）"))
        << today << todayDemand << highest << "91 9 19:00〜20:00 1126 1025"
        << "88 12 17:00〜18:00 1532 1345";
    // An empty band on the supply line is filled from the expected-demand line, giving
    // 17:00〜18:00.
    QTest::newRow("supply block without a band: the expected demand's")
        << served(todayFile(tomorrowBlocks("1532,,,,12,", "1345,17:00～18:00,,", ",,,,,", ",,,")))
        << today << todayDemand << highest << "-"
        << "88 12 17:00〜18:00 1532 1345";
    // A second block of a name further down is not read: the first one counts.
    QTest::newRow("the first block of a name counts")
        << served(todayFile({kUsageSupply,
                             QStringLiteral("9999,1:00～2:00,2/5,15:10,1,99"),
                             {},
                             kSupply,
                             QStringLiteral("1111,2:00～3:00,2/5,15:10,2,98"),
                             {}}))
        << today << todayDemand << highest << "-"
        << "-";

    // Chubu writes 需要ピーク時… and 翌日… without の; Tohoku 使用率ピーク時予想最大電力. Where
    // a day has no usage-peak blocks at all, its demand peak stands for it.
    QStringList chubu{QStringLiteral("2026/02/05 15:40 UPDATE"),
                      QStringLiteral("需要ピーク時供給力(万kW),時間帯,供給力情報更新日,"
                                     "供給力情報更新時刻,需要ピーク時予備率(%),"
                                     "需要ピーク時使用率(%)"),
                      QStringLiteral("2385,09:00～10:00,02月05日,15:15,15,86"),
                      {},
                      QStringLiteral("需要ピーク時予想最大電力(万kW),時間帯,"
                                     "予想最大電力情報更新日,予想最大電力情報更新時刻"),
                      QStringLiteral("2067,09:00～10:00,02月05日,15:15"),
                      {}};
    // The prefix 翌日 (without の) is passed, and then the supply and expected headings are rewritten
    // to 翌日需要ピーク時…. The usage-peak headings keep 翌日使用率ピーク時…, so tomorrow has both kinds while
    // today has only demand-peak blocks.
    chubu << tomorrowBlocks("2400,18:00～19:00,02月05日,18:00,14,87",
                            "2080,18:00～19:00,02月05日,18:00",
                            "1800,19:00～20:00,02月05日,18:00,9,91",
                            "1640,19:00～20:00,02月05日,18:00", QStringLiteral("翌日"))
                 .replaceInStrings(QStringLiteral("翌日ピーク時"),
                                   QStringLiteral("翌日需要ピーク時"))
                 .replaceInStrings(QStringLiteral("翌日予想最大電力"),
                                   QStringLiteral("翌日需要ピーク時予想最大電力"));
    // LF line ends are used. Today's usage peak equals its demand peak, padded "09:00" comes out
    // "9:00", and with no highest-usage line the row expects "- ".
    QTest::newRow("Chubu's headings")
        << served(chubu, QStringLiteral("\n")) << "86 15 9:00〜10:00 2385 2067"
        << "86 15 9:00〜10:00 2385 2067"
        << "- "
        << "91 9 19:00〜20:00 1800 1640"
        << "87 14 18:00〜19:00 2400 2080";

    QStringList tohoku = todayFile({});
    tohoku.replaceInStrings(QStringLiteral("使用率ピーク時予想電力"),
                            QStringLiteral("使用率ピーク時予想最大電力"));
    // The usage field of the usage-peak supply line is emptied. The usage is then derived from
    // 3330 / 3694 ≈ 90.1 %, which still gives 90 and matches the constant.
    tohoku[8] = QStringLiteral("3694,5:00～6:00,2/5,15:10,11,");
    QTest::newRow("Tohoku's heading") << served(tohoku) << today << todayDemand << highest << "-"
                                      << "-";

    // Okinawa pads every line with commas to six fields.
    QStringList okinawa = todayFile(tomorrowBlocks(",,,,,", ",,,", ",,,,,", ",,,"));
    okinawa[0] = QStringLiteral("2023/01/02 00:13 UPDATE");
    // Commas are appended until a line has at least five, giving six fields; longer lines are left
    // as they are. qMax keeps the count from going negative. For example, the stamp line has no
    // commas and gains five.
    for (QString &line : okinawa)
        line += QString(qMax(0, 5 - int(line.count(u','))), u',');
    QTest::newRow("Okinawa's padding") << served(okinawa) << today << todayDemand << highest << "-"
                                       << "-";

    // Kansai's supply blocks may have no 予備率 column; its highest usage has no band.
    QStringList kansai = todayFile({});
    kansai[7] = QStringLiteral("使用率ピーク時供給力(万kW),時間帯,供給力情報更新日,"
                               "供給力情報更新時刻,使用率ピーク時使用率(%)");
    kansai[8] = QStringLiteral("1471,3:00～4:00,12/25,13:13,92");
    // The highest-usage block gains temperature columns and "*" placeholders but no band, so the
    // row expects "91 " with a trailing space.
    kansai[16] = QStringLiteral("最大使用率(%),予想気温(最低),予想気温(最高),気温実績(最低),"
                                "気温実績(最高)");
    kansai[17] = QStringLiteral("91,*,*,*,*");
    QTest::newRow("no reserve column")
        << served(kansai) << "92 - 3:00〜4:00 1471 3330" << todayDemand << "91 "
        << "-"
        << "-";

    // The 2011 layout: two blocks a day, no percentages; usage rounded to a whole percent.
    const QStringList legacy{
        QStringLiteral("2013/12/12 23:20 UPDATE"),
        QStringLiteral("ピーク時供給力(万kW),時間帯,供給力情報更新日,供給力情報更新時刻"),
        QStringLiteral("4849,17:00〜18:00,12/12,8:30"),
        {},
        kExpected,
        QStringLiteral("4210,17:00〜18:00,12/12,8:30"),
        {},
        QStringLiteral("DATE,TIME,当日実績(万kW),予測値（万kW)"),
        QStringLiteral("2013/12/12,0:00,3185,3250"),
        {},
        QStringLiteral("翌日のピーク時供給力(万kW),時間帯,供給力情報更新日,供給力情報更新時刻"),
        QStringLiteral("4000,17:00〜18:00,12/12,17:30"),
        {},
        QStringLiteral("翌日の予想最大電力(万kW),時間帯,予想最大電力情報更新日,"
                       "予想最大電力情報更新時刻"),
        QStringLiteral("3398,17:00〜18:00,12/12,17:30"),
    };
    // This text is joined with CR LF directly, not through served, so the wave dash reaches the
    // reader unchanged. 4210 / 4849 ≈ 86.8 % gives 87, and 3398 / 4000 = 84.95 % gives 85. Both of
    // a day's peaks come from its one pair of blocks.
    QTest::newRow("2011 blocks, 84.95 % rounds to 85")
        << legacy.join(QStringLiteral("\r\n")) << "87 - 17:00〜18:00 4849 4210"
        << "87 - 17:00〜18:00 4849 4210"
        << "- "
        << "85 - 17:00〜18:00 4000 3398"
        << "85 - 17:00〜18:00 4000 3398";

    // A cut file: a heading whose value line is the next heading; blocks only at the end.
    QTest::newRow("heading without its value line")
        << served({QStringLiteral("2026/2/5 20:55 UPDATE"), kSupply, kExpected,
                   QStringLiteral("4316,8:00～9:00,2/5,15:10"), kUsageSupply,
                   QStringLiteral("最大使用率(%),時間帯"), QStringLiteral("89,5:00～6:00")})
        << "-"
        << "-"
        << "89 5:00〜6:00"
        << "-"
        << "-";
}

void TestOutlook::variants() {
    QFETCH(QString, text);
    // The text arrives already decoded (through served, or raw for the 2011 row) and is parsed as
    // a whole file.
    compareOutlook(readDemandOutlook(text));
}

void TestOutlook::linesBeyondTheLimit() {
    // Blocks whose value line lies beyond kMaxDemandLines are not read.
    QStringList lines(kMaxDemandLines - 2, QStringLiteral("2026/2/5,0:00,3300,3310,89,3700"));
    // The supply heading and its value line take the last two places within kMaxDemandLines, so
    // the value line is exactly at the limit and is still read. The highest-usage value line falls
    // two lines beyond it and is not.
    lines << kSupply << QStringLiteral("4877,8:00～9:00,2/5,15:10,13,88")
          << QStringLiteral("最大使用率(%),時間帯") << QStringLiteral("89,5:00～6:00");
    const DemandOutlook outlook = readDemandOutlook(lines.join(u'\n'));
    // Usage 88 and reserve 13 come from the supply line. No expected-demand block exists here, so
    // the expected field prints "-".
    QCOMPARE(describe(outlook.today.demandPeak), QStringLiteral("88 13 8:00〜9:00 4877 -"));
    QVERIFY(!outlook.highestUsage);
}

void TestOutlook::bands_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("band");
    // Each band becomes "H:MM〜H:MM" with the wave dash, single-digit hours unpadded and
    // surrounding blanks removed. Anything malformed gives an empty string: an open end, one-digit
    // minutes, hour 25, or a placeholder. "24:00" is accepted as an end.
    QTest::newRow("full-width tilde") << "8:00～9:00"
                                      << "8:00〜9:00";
    QTest::newRow("padded hours") << "08:00～09:00"
                                  << "8:00〜9:00";
    QTest::newRow("wave dash") << "17:00〜18:00"
                               << "17:00〜18:00";
    QTest::newRow("ASCII tilde, blanks") << " 23:00 ~ 24:00 "
                                         << "23:00〜24:00";
    QTest::newRow("midnight") << "00:00～01:00"
                              << "0:00〜1:00";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("one time") << "8:00"
                              << "";
    QTest::newRow("open end") << "8:00～"
                              << "";
    QTest::newRow("hour 25") << "25:00～26:00"
                             << "";
    QTest::newRow("one-digit minutes") << "8:0～9:00"
                                       << "";
    QTest::newRow("placeholder") << "*"
                                 << "";
}

void TestOutlook::bands() {
    QFETCH(QString, text);
    QFETCH(QString, band);
    // normalisedBand is the same normalisation whose output appears in the outlook descriptions
    // above.
    QCOMPARE(normalisedBand(text), band);
}

// These rows encode the same rows in five ways. reserveDownload expects identical margins from
// every one.
void TestOutlook::reserveDownload_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("BOM, quoted, CR LF")
        << reserveFile(kReserveRows, true, true, QStringLiteral("\r\n"));
    QTest::newRow("no BOM, unquoted, LF")
        << reserveFile(kReserveRows, false, false, QStringLiteral("\n"));
    QTest::newRow("BOM, unquoted, CR LF")
        << reserveFile(kReserveRows, true, false, QStringLiteral("\r\n"));
    QTest::newRow("other column order, エリア and ブロックNo.")
        << reserveFile(kReserveRows, true, true, QStringLiteral("\r\n"), true);
    QList<ReserveRow> unpadded = kReserveRows;
    // Each "/0" becomes "/", dropping the leading zeros of the month and the day.
    for (ReserveRow &row : unpadded)
        row.date.replace(QStringLiteral("/0"), QStringLiteral("/"));
    QTest::newRow("dates without zeros")
        << reserveFile(unpadded, false, true, QStringLiteral("\r\n"));
}

void TestOutlook::reserveDownload() {
    QFETCH(QByteArray, bytes);
    const std::optional<ReserveTable> table = readReserveDownload(bytes);
    QVERIFY(table);
    // The stamp is the first line without quotes and without its trailing " UPDATE".
    QCOMPARE(table->stamp, QStringLiteral("2022/08/02 10:05"));
    // There are two areas: 東京エリア was folded into 東京 rather than becoming a third key.
    QCOMPARE(table->margins.size(), 2);
    // margins maps an area, then a date, to 48 half-hour slots. A row's time ends its slot, so
    // index = minutes / 30 − 1. For example, "17:30" is 1050 minutes, 1050 / 30 − 1 = 34, and
    // "24:00" gives 47.
    const HalfHourMargins tokyo =
        table->margins.value(QStringLiteral("東京")).value(QDate(2022, 8, 2));
    QCOMPARE(marginText(tokyo[0]), QStringLiteral("16.61"));  // "00:30" ends the first half hour
    QCOMPARE(marginText(tokyo[1]), QStringLiteral("-"));      // absent: unset
    QCOMPARE(marginText(tokyo[2]), QStringLiteral("-"));      // blank: unset
    QCOMPARE(marginText(tokyo[3]), QStringLiteral("9.50"));   // written 「東京エリア」
    QCOMPARE(marginText(tokyo[34]), QStringLiteral("4.20"));  // 17:00 to 17:30
    QCOMPARE(marginText(tokyo[47]), QStringLiteral("12.50")); // "24:00" ends the last
    // The following day's "18:00" row lands in slot 35 of that day, not of the first day.
    QCOMPARE(marginText(table->margins.value(QStringLiteral("東京")).value(QDate(2022, 8, 3))[35]),
             QStringLiteral("2.81"));
    QCOMPARE(marginText(table->margins.value(QStringLiteral("北海道")).value(QDate(2022, 8, 2))[0]),
             QStringLiteral("21.04"));
}

void TestOutlook::notATable_data() {
    QTest::addColumn<QByteArray>("bytes");
    // An empty reply gives no table.
    QTest::newRow("empty reply") << QByteArray();
    // The server's answer when it has no data, even one that quotes a table, is no table.
    QTest::newRow("HTML page for no data")
        << QByteArray("\xEF\xBB\xBF\r\n<!DOCTYPE html>\r\n<html><body><pre>\r\n"
                      "対象年月日,時刻,エリア名,広域予備率(%)\r\n"
                      "2022/08/02,00:30,東京,16.61\r\n</pre></body></html>\r\n");
    // A heading line with no data row is not a table.
    QTest::newRow("headings, no row") << reserveFile({}, true, true, QStringLiteral("\r\n"));
    // Renaming the date heading leaves the rows unmatched, so no table is found.
    QTest::newRow("rows without the headings")
        << reserveFile(kReserveRows, true, true, QStringLiteral("\r\n"))
               .replace("対象年月日", "日付");
    // Every row here is refused: "00:00" would end slot −1, "00:15" is no half-hour boundary,
    // "24:30" is past the day, month 13 is invalid, an area is empty or only a BOM character, and
    // one date is cut. With no row left, there is no table.
    QTest::newRow("rows that are no half hours")
        << reserveFile({{"2022/08/02", "00:00", "東京", "1"},
                        {"2022/08/02", "00:15", "東京", "1"},
                        {"2022/08/02", "24:30", "東京", "1"},
                        {"2022/13/02", "00:30", "東京", "1"},
                        {"2022/08/02", "00:30", "", "1"},
                        {"2022/08/", "00:30", "東京", "1"},
                        {"2022/08/02", "00:30", QStringLiteral("\uFEFF"), "1"}},
                       false, true, QStringLiteral("\n"));
}

void TestOutlook::notATable() {
    QFETCH(QByteArray, bytes);
    // readReserveDownload returns no value rather than an empty table for each of these inputs.
    QVERIFY(!readReserveDownload(bytes));
}

void TestOutlook::areaReserveOfToday() {
    const std::optional<ReserveTable> table =
        readReserveDownload(reserveFile(kReserveRows, true, true, QStringLiteral("\r\n")));
    QVERIFY(table);
    // The area's rows for the given day become today, and those of the next day become tomorrow.
    const std::optional<AreaReserve> tokyo =
        areaReserve(*table, QStringLiteral("東京"), QDate(2022, 8, 2));
    QVERIFY(tokyo);
    QCOMPARE(marginText(tokyo->today[34]), QStringLiteral("4.20"));
    // Slot 35 of the next day comes from the "18:00" row. Slot 0 of that day has no row, so it is
    // unset.
    QCOMPARE(marginText(tokyo->tomorrow[35]), QStringLiteral("2.81"));
    QCOMPARE(marginText(tokyo->tomorrow[0]), QStringLiteral("-"));
    // Hokkaido has no row of tomorrow: its tomorrow stays unset.
    const std::optional<AreaReserve> hokkaido =
        areaReserve(*table, QStringLiteral("北海道"), QDate(2022, 8, 2));
    QVERIFY(hokkaido);
    // lowestMargin finds nothing in a day whose slots are all unset.
    QVERIFY(!lowestMargin(hokkaido->tomorrow));
    // The day after, the same file's second day is its today; a file without a row of today
    // is stale; an area not listed is nothing.
    const std::optional<AreaReserve> dayAfter =
        areaReserve(*table, QStringLiteral("東京"), QDate(2022, 8, 3));
    QVERIFY(dayAfter);
    // Given the following day, that day's rows become today and there is no later day to fill
    // tomorrow.
    QCOMPARE(marginText(dayAfter->today[35]), QStringLiteral("2.81"));
    QVERIFY(!lowestMargin(dayAfter->tomorrow));
    // Any day without a row of its own gives nothing: before the first date, after the last, or a
    // day missing for that area. An unlisted area gives nothing as well.
    QVERIFY(!areaReserve(*table, QStringLiteral("東京"), QDate(2022, 8, 4)));
    QVERIFY(!areaReserve(*table, QStringLiteral("東京"), QDate(2022, 8, 1)));
    QVERIFY(!areaReserve(*table, QStringLiteral("北海道"), QDate(2022, 8, 3)));
    QVERIFY(!areaReserve(*table, QStringLiteral("九州"), QDate(2022, 8, 2)));
}

void TestOutlook::lowestAndBands() {
    HalfHourMargins margins;
    margins[3] = 7.8;
    margins[10] = 5.1;
    margins[20] = 5.1;
    margins[47] = 6.0;
    // Unset slots are skipped. 5.1 appears at 10 and at 20, and the earlier index wins.
    const std::optional<ReserveMinimum> all = lowestMargin(margins);
    QVERIFY(all);
    QCOMPARE(all->index, 10); // the first of a tie
    QCOMPARE(all->margin, 5.1);
    // The second argument is the first index scanned. Starting at 11 skips slot 10 and finds the
    // tied 20, and starting at 21 leaves only 6.0 at 47.
    QCOMPARE(lowestMargin(margins, 11)->index, 20);
    QCOMPARE(lowestMargin(margins, 21)->index, 47);
    // A negative start scans from 0, and a start of 48 is past the last slot, so it finds nothing.
    QCOMPARE(lowestMargin(margins, -5)->index, 10);
    QVERIFY(!lowestMargin(margins, 48));
    QVERIFY(!lowestMargin(HalfHourMargins{}));

    // Slot i spans i × 30 to (i + 1) × 30 minutes, so 35 gives 17:30〜18:00 and 47 ends at "24:00".
    // 48 is out of range and gives an empty string.
    QCOMPARE(halfHourBand(0), QStringLiteral("0:00〜0:30"));
    QCOMPARE(halfHourBand(35), QStringLiteral("17:30〜18:00"));
    QCOMPARE(halfHourBand(47), QStringLiteral("23:30〜24:00"));
    QCOMPARE(halfHourBand(48), QString());
    QCOMPARE(halfHourIndex(QTime(0, 0)), 0);
    // halfHourIndex gives the slot containing a clock time: 17:30 itself is slot 35. By contrast,
    // a download row stamped "17:30" fills slot 34, because that time ends its slot.
    QCOMPARE(halfHourIndex(QTime(17, 29, 59)), 34);
    QCOMPARE(halfHourIndex(QTime(17, 30)), 35);
    QCOMPARE(halfHourIndex(QTime(23, 59, 59)), 47);
}

void TestOutlook::areaNames() {
    // tokyo2011 maps to the same short name as tokyo. An unknown key gives an empty name, hence
    // the trailing comma.
    const QStringList keys{"hokkaido", "tohoku",  "tokyo",   "tokyo2011", "chubu",   "hokuriku",
                           "kansai",   "chugoku", "shikoku", "kyushu",    "okinawa", "nowhere"};
    QStringList names;
    for (const QString &key : keys)
        names << areaShortName(key);
    QCOMPARE(names.join(u','),
             QStringLiteral("北海道,東北,東京,東京,中部,北陸,関西,中国,四国,九州,沖縄,"));
}

// The rows put the boundary between 29:29 and 29:30 after the last ask. A schedule never started,
// a forced ask, a clock that went back, or a change of the calendar day in Japan's zone all make
// it due sooner.
void TestOutlook::reservePace_data() {
    QTest::addColumn<QDateTime>("lastAsked");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<bool>("forced");
    QTest::addColumn<bool>("due");
    // A named zone gives standard offsets, so the day boundary follows Japan's clock in every row.
    const QTimeZone japan("Asia/Tokyo");
    const QDateTime last(QDate(2026, 2, 5), QTime(15, 45), japan);
    QTest::newRow("never asked") << QDateTime() << last << false << true;
    QTest::newRow("29 minutes") << last << last.addSecs(29 * 60) << false << false;
    QTest::newRow("29:29") << last << last.addSecs(29 * 60 + 29) << false << false;
    QTest::newRow("a timer tick a little early")
        << last << last.addSecs(29 * 60 + 30) << false << true;
    QTest::newRow("30 minutes") << last << last.addSecs(30 * 60) << false << true;
    QTest::newRow("forced at once") << last << last.addSecs(60) << true << true;
    QTest::newRow("clock went back") << last << last.addSecs(-60) << false << true;
    const QDateTime lateEvening(QDate(2026, 2, 5), QTime(23, 50), japan);
    QTest::newRow("a new day in Japan")
        << lateEvening << QDateTime(QDate(2026, 2, 6), QTime(0, 0), japan) << false << true;
    // The day is Japan's whatever zone the clock is given in.
    QTest::newRow("a new day in Japan, the same in UTC")
        << QDateTime(QDate(2026, 2, 5), QTime(14, 50), QTimeZone::utc())
        << QDateTime(QDate(2026, 2, 5), QTime(15, 10), QTimeZone::utc()) << false << true;
    // In UTC, 23:50 and 0:10 are 8:50 and 9:10 in Japan, the same day there. Twenty minutes is
    // short of the interval, so it is not due.
    QTest::newRow("a new day in UTC, the same in Japan")
        << QDateTime(QDate(2026, 2, 5), QTime(23, 50), QTimeZone::utc())
        << QDateTime(QDate(2026, 2, 6), QTime(0, 10), QTimeZone::utc()) << false << false;
}

void TestOutlook::reservePace() {
    QFETCH(QDateTime, lastAsked);
    QFETCH(QDateTime, now);
    QFETCH(bool, forced);
    // The fixed clock starts at lastAsked. started() records that time only for a valid lastAsked,
    // and askNow then forces the next check. Only after that does the clock move to now, so isDue
    // compares the two times.
    test::FixedClock clock(lastAsked);
    DownloadSchedule schedule(clock, kReserveIntervalSecs);
    if (lastAsked.isValid())
        schedule.started();
    if (forced)
        schedule.askNow();
    clock.at = now;
    QTEST(schedule.isDue(), "due");
}

void TestOutlook::reserveAddress_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("address");
    // A usable address is http or https, has a host, and carries both {FROM} and {TO}. Every other
    // row expects the shipped address instead.
    QTest::newRow("own address") << QByteArray("{\"reserve\": \"http://x.test/r?f={FROM}&t={TO}\"}")
                                 << "http://x.test/r?f={FROM}&t={TO}";
    QTest::newRow("no reserve") << QByteArray("{\"areas\": []}") << kShippedReserve;
    QTest::newRow("one placeholder")
        << QByteArray("{\"reserve\": \"http://x.test/r?f={FROM}\"}") << kShippedReserve;
    QTest::newRow("not a web address")
        << QByteArray("{\"reserve\": \"ftp://x.test/r?f={FROM}&t={TO}\"}") << kShippedReserve;
    QTest::newRow("no host") << QByteArray("{\"reserve\": \"/r?f={FROM}&t={TO}\"}")
                             << kShippedReserve;
    QTest::newRow("not a text") << QByteArray("{\"reserve\": 2}") << kShippedReserve;
    // Text that is not JSON also falls back to the shipped address.
    QTest::newRow("no JSON") << QByteArray("reserve") << kShippedReserve;
}

void TestOutlook::reserveAddress() {
    QFETCH(QByteArray, json);
    QFETCH(QString, address);
    QCOMPARE(reserveAddressFromJson(json), address);
}

void TestOutlook::reserveAddressFromFolder() {
    // The shipped table carries the address and is still a table the area reader takes.
    QFile shipped(QStringLiteral(":/kapparo/areas.json"));
    // The resource comes built into the binary, so opening it needs no file on disk.
    QVERIFY(shipped.open(QIODevice::ReadOnly));
    const QByteArray json = shipped.readAll();
    const std::optional<AreaTable> table = parseAreaTable(json);
    QVERIFY(table);
    // The shipped file holds 11 areas, and it still parses as an area table with the reserve key
    // present.
    QCOMPARE(table->size(), 11);
    QCOMPARE(reserveAddressFromJson(json), kShippedReserve);

    QTemporaryDir folder;
    // An empty folder has no table of the user's, so the shipped address is used.
    QCOMPARE(loadReserveAddress(folder.path()), kShippedReserve);
    // A table of the user's with its own address replaces the shipped one.
    QByteArray own = json;
    // Only the scheme, host and port change, so the table stays one parseAreaTable accepts and its
    // address keeps both placeholders.
    own.replace("https://web-kohyo.occto.or.jp", "http://127.0.0.1:8080");
    QVERIFY(writePrefFolderFile(folder.path(), kAreaTableFileName, own));
    QCOMPARE(loadReserveAddress(folder.path()),
             QStringLiteral("http://127.0.0.1:8080/kks-web-public/download/downloadCsv"
                            "?jhSybt=02&tgtYmdFrom={FROM}&tgtYmdTo={TO}"));
    // One the area reader refuses counts for nothing.
    QVERIFY(writePrefFolderFile(folder.path(), kAreaTableFileName,
                                "{\"reserve\": \"http://127.0.0.1/r?f={FROM}&t={TO}\"}"));
    QCOMPARE(loadReserveAddress(folder.path()), kShippedReserve);
}

void TestOutlook::downloadUrl_data() {
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("reserveBase");
    QTest::addColumn<QByteArray>("url");
    // {FROM} is today and {TO} is the next day, both written as yyyy/MM/dd with each slash
    // percent-encoded as %2F in the encoded URL.
    QTest::newRow("shipped")
        << QDate(2026, 2, 5) << ""
        << QByteArray("https://web-kohyo.occto.or.jp/kks-web-public/download/downloadCsv"
                      "?jhSybt=02&tgtYmdFrom=2026%2F02%2F05&tgtYmdTo=2026%2F02%2F06");
    // The last day of a year rolls {TO} into January of the next year. A non-empty reserveBase
    // replaces the scheme, host and port but keeps the path and query.
    QTest::newRow("year's end, local server")
        << QDate(2026, 12, 31) << "http://127.0.0.1:8080"
        << QByteArray("http://127.0.0.1:8080/kks-web-public/download/downloadCsv"
                      "?jhSybt=02&tgtYmdFrom=2026%2F12%2F31&tgtYmdTo=2027%2F01%2F01");
}

void TestOutlook::downloadUrl() {
    QFETCH(QDate, today);
    QFETCH(QString, reserveBase);
    QFETCH(QByteArray, url);
    Endpoints endpoints;
    endpoints.reserveBase = reserveBase;
    // toEncoded gives the bytes actually sent, so the comparison sees %2F rather than a decoded
    // slash.
    QCOMPARE(reserveDownloadUrl(kShippedReserve, today, endpoints).toEncoded(), url);
}

void TestOutlook::serverSeesEncodedSlashes() {
    // The local server answers only the registered target and records each request it receives.
    test::LocalServer server;
    const QString target =
        QStringLiteral("/kks-web-public/download/downloadCsv"
                       "?jhSybt=02&tgtYmdFrom=2026%2F02%2F05&tgtYmdTo=2026%2F02%2F06");
    const QByteArray body = reserveFile(kReserveRows, true, true, QStringLiteral("\r\n"));
    server.serve(target, body);
    Endpoints endpoints;
    endpoints.reserveBase = server.baseUrl();
    Download download;
    download.url = reserveDownloadUrl(kShippedReserve, QDate(2026, 2, 5), endpoints);
    // The body comes back byte for byte, after exactly one request whose target kept the %2F
    // escapes. A request with literal slashes would not match the served target.
    QCOMPARE(retrieve(download), body);
    QCOMPARE(server.requests().size(), 1);
    QCOMPARE(server.requests().first().target, target);
}

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication. The moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestOutlook)
#include "tst_outlook.moc"
