// Time per parse of the demand file: the real one-day file (Shift_JIS, decoded once outside the
// loop, and decode + parse together), a file of 10000 five-minute lines, and a real file of
// today's layout (layout detection, parse and evaluation, as a refresh does them); the outlook
// blocks read from that file; a two-day wide-area reserve download; today's and tomorrow's
// market prices out of a full year's file; and today's and yesterday's generation mix out of a
// real month's results file.
#include "bench/BenchReport.h"
#include "core/WebRetrieval.h"
#include "demand/DemandOutlook.h"
#include "demand/DemandParser.h"
#include "demand/ReserveMargin.h"
#include "demand/TodayDemandParser.h"
#include "demand/UsageEvaluation.h"
#include "generation/GenerationMix.h"
#include "market/MarketPrice.h"
#include "market/PricePlan.h"
#include "tests/support/Fixtures.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <ctime>
#include <functional>
#include <malloc.h>
#include <string_view>

using namespace kapparo;

namespace {

// Bytes of the heap in use (the main arena and its own mappings): the benchmark runs on one thread.
std::size_t heapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// CPU time of this thread: the machine is shared, and wall time counts the others' work too.
double threadMicroseconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e6 + double(t.tv_nsec) / 1e3;
}

struct Figures {
    double cpu;
    double wall;
};

Figures microsecondsPer(int rounds, const std::function<int()> &work) {
    int sink = 0;
    for (int i = 0; i < rounds / 10 + 1; ++i) // warm-up
        sink += work();
    QElapsedTimer timer;
    timer.start();
    const double cpuStart = threadMicroseconds();
    for (int i = 0; i < rounds; ++i)
        sink += work();
    const Figures figures{(threadMicroseconds() - cpuStart) / rounds,
                          double(timer.nsecsElapsed()) / 1000.0 / rounds};
    if (sink == 42)
        std::puts("");
    return figures;
}

int parseAndEvaluate(const QString &text, const QString &mode, bool today) {
    const DemandParse parse = today ? parseAnyDemand(text, mode, false) : parseDemand(text, mode);
    return int(evaluateUsage(mode, parse.rowDemand, parse.rowTime, parse.rowDateTime,
                             parse.capacity.value_or(0), 0)
                   .barWidth);
}

// A download of two days as the consumers describe it: a byte-order mark, quoted fields, CR LF,
// one row per half hour and area, each half hour's ten areas together.
QByteArray reserveDownload() {
    const char *const areas[] = {"北海道", "東北", "東京", "中部", "北陸",
                                 "関西",   "中国", "四国", "九州", "沖縄"};
    QByteArray out =
        "\xEF\xBB\xBF\"2026/02/05 10:05 UPDATE\"\r\n"
        "\"対象年月日\",\"時刻\",\"ブロックNo\",\"エリア名\",\"広域ブロック需要(MW)\","
        "\"広域ブロック供給力(MW)\",\"広域ブロック予備力(MW)\",\"広域予備率(%)\","
        "\"広域使用率(%)\",\"エリア需要(MW)\",\"エリア供給力(MW)\",\"エリア予備力(MW)\"\r\n";
    for (const char *day : {"2026/02/05", "2026/02/06"}) {
        for (int end = 30; end <= 24 * 60; end += 30) {
            for (int a = 0; a < 10; ++a) {
                const double margin = 8 + (end % 300) / 30.0 + a * 0.37;
                out +=
                    QStringLiteral("\"%1\",\"%2:%3\",\"%4\",\"%5\",\"50433.828\",\"58811.602\","
                                   "\"8377.774\",\"%6\",\"85.75\",\"34906\",\"40360\",\"5454\"\r\n")
                        .arg(QLatin1String(day))
                        .arg(end / 60, 2, 10, QChar(u'0'))
                        .arg(end % 60, 2, 10, QChar(u'0'))
                        .arg(a + 1)
                        .arg(QString::fromUtf8(areas[a]))
                        .arg(margin, 0, 'f', 2)
                        .toUtf8();
            }
        }
    }
    return out;
}

// A full fiscal year's price file (365 days, 17,520 half hours) made of the real file's lines:
// its days repeated under the year's dates.
QByteArray yearOfPrices() {
    const QByteArray real =
        test::fixtureBytes(QStringLiteral("jepx_spot_summary_2026_to-0419.csv"));
    const qsizetype headerEnd = real.indexOf('\n') + 1;
    const QList<QByteArray> lines = real.sliced(headerEnd).split('\n');
    QByteArray out = real.first(headerEnd);
    const QDate first(2026, 4, 1);
    for (int day = 0; day < 365; ++day) {
        const QByteArray date =
            first.addDays(day).toString(QStringLiteral("yyyy/MM/dd")).toLatin1();
        for (int half = 0; half < 48; ++half) {
            const QByteArray &line = lines[(day % 19) * 48 + half];
            out += date + line.sliced(line.indexOf(',')) + '\n';
        }
    }
    return out;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QByteArray bytes = test::fixtureBytes(QStringLiteral("juyo-j_2013-12-12_2320.sjis.csv"));
    const QString real = decodeShiftJis(bytes);
    // Tokyo's file at 15:40: hours up to 14:00 and five-minute figures up to 15:40 published.
    const QString today =
        decodeShiftJis(test::fixtureBytes(QStringLiteral("tokyo_juyo-d1-j_2026-02-05_1540.csv")));

    // What a reading keeps: the heap in use while its result lives, less the heap in use before
    // it (the reading's own temporaries are gone by then).
    const QByteArray reserve = reserveDownload();
    const std::size_t beforeReserve = heapInUse();
    const std::optional<ReserveTable> reserveTable = readReserveDownload(reserve);
    const qint64 reserveKept = qint64(heapInUse() - beforeReserve);
    if (!reserveTable || reserveTable->margins.size() != 10)
        qFatal("the generated reserve download was not read");

    const QByteArray year = yearOfPrices();
    const QDate lastButOne(2027, 3, 30);
    const std::size_t beforePrices = heapInUse();
    const std::optional<MarketPrices> yearPrices = readMarketPrices(year, {}, lastButOne);
    const qint64 kept = qint64(heapInUse() - beforePrices);
    if (!yearPrices || !yearPrices->hasTomorrow())
        qFatal("the generated year of prices was not read");

    // Kansai's results of 2025-10: the whole month, 1,488 half hours, CP932.
    const QByteArray month = test::fixtureBytes(QStringLiteral("kansai_eria_jukyu_202510_06.csv"));
    const QDate monthEnd(2025, 10, 31);
    const std::optional<GenerationMix> monthMix = readGenerationMix(month, monthEnd);
    if (!monthMix || !monthMix->todayMix[47].published || !monthMix->yesterdayMix[0].published)
        qFatal("the month's results file was not read");

    QString large;
    for (int i = 1; i <= kMaxDemandLines; ++i)
        large += i <= 7 ? QStringLiteral("\r\n")
                        : QStringLiteral("2013/12/12,%1:%2,3524\r\n")
                              .arg(i / 12 % 24)
                              .arg(i % 12 * 5, 2, 10, QChar(u'0'));

    // A market-linked plan on the real file as of 2026-04-18: tomorrow's 48 paid prices and their
    // cheapest three hours, as the window, the notices and the status document make them.
    const std::optional<MarketPrices> realPrices =
        readMarketPrices(test::fixtureBytes(QStringLiteral("jepx_spot_summary_2026_to-0419.csv")),
                         {}, QDate(2026, 4, 18));
    PricePlan plan;
    plan.kind = PricePlan::Kind::Market;
    plan.lossPercent = 6.9;
    plan.otherYen = 15.28;
    plan.surchargeYen = 4.18;
    if (!paidPrices(plan, realPrices, QStringLiteral("tokyo"), QDate(2026, 4, 18))->tomorrow)
        qFatal("tomorrow's paid prices were not made");

    struct Case {
        const char *name;
        int rounds;
        std::function<int()> work;
    };
    const Case cases[] = {
        {"real one-day file, hour", 20000, [&] { return parseDemand(real, "hour").row; }},
        {"real one-day file, 5min", 20000, [&] { return parseDemand(real, "5min").row; }},
        {"real one-day file, decode + parse", 20000,
         [&] { return parseDemand(decodeShiftJis(bytes), "5min").row; }},
        {"10000-line file, 5min", 200, [&] { return parseDemand(large, "5min").row; }},
        {"real one-day file, parse + evaluate", 20000,
         [&] { return parseAndEvaluate(real, "hour", false); }},
        {"today's file, parse, hour", 20000, [&] { return parseTodayDemand(today, "hour").row; }},
        {"today's file, parse + evaluate, hour", 20000,
         [&] { return parseAndEvaluate(today, "hour", true); }},
        {"today's file, parse + evaluate, 5min", 20000,
         [&] { return parseAndEvaluate(today, "5min", true); }},
        {"today's file, outlook blocks", 20000,
         [&] { return readDemandOutlook(today).today.usagePeak.usagePercent.value_or(0); }},
        {"today's file, parse + evaluate + outlook", 20000,
         [&] {
             return parseAndEvaluate(today, "hour", true) +
                    readDemandOutlook(today).tomorrow.published();
         }},
        {"reserve download, 2 days (960 rows)", 2000,
         [&] { return int(readReserveDownload(reserve)->margins.size()); }},
        {"price file, a year: today + tomorrow", 2000,
         [&] { return int(readMarketPrices(year, {}, lastButOne)->todayPrices.size()); }},
        {"paid prices, tomorrow + cheapest 3h", 20000,
         [&] {
             const std::optional<PaidPrices> paid =
                 paidPrices(plan, realPrices, QStringLiteral("tokyo"), QDate(2026, 4, 18));
             return cheapestThreeHours(*paid->tomorrow)->first;
         }},
        {"mix file, a month (1,488 rows)", 2000,
         [&] { return int(readGenerationMix(month, monthEnd)->todayMix[47].published); }},
    };
    std::printf("%-40s %14s %14s\n", "demand parse", "CPU µs/parse", "wall µs/parse");
    for (const Case &c : cases) {
        const Figures f = microsecondsPer(c.rounds, c.work);
        std::printf("%-40s %14.1f %14.1f\n", c.name, f.cpu, f.wall);
        if (c.name == std::string_view("real one-day file, parse + evaluate"))
            bench::reportFigure(
                QStringLiteral("parse + evaluate the real one-day demand file, CPU"),
                QStringLiteral("<= 100 µs"), QStringLiteral("%1 µs").arg(f.cpu, 0, 'f', 1));
        if (c.name == std::string_view("today's file, parse + evaluate, hour"))
            bench::reportFigure(
                QStringLiteral("parse + evaluate a real file of today's layout, CPU"),
                QStringLiteral("<= 100 µs"), QStringLiteral("%1 µs").arg(f.cpu, 0, 'f', 1));
        if (c.name == std::string_view("today's file, outlook blocks"))
            bench::reportFigure(
                QStringLiteral(
                    "reading the outlook blocks, added to the parse of a real file, CPU"),
                QStringLiteral("<= 20 µs"), QStringLiteral("%1 µs").arg(f.cpu, 0, 'f', 1));
        if (c.name == std::string_view("reserve download, 2 days (960 rows)"))
            bench::reportFigure(
                QStringLiteral("reading a two-day wide-area reserve download (960 rows), CPU"),
                QStringLiteral("<= 1 ms"), QStringLiteral("%1 µs").arg(f.cpu, 0, 'f', 1));
        if (c.name == std::string_view("reserve download, 2 days (960 rows)"))
            bench::reportFigure(
                QStringLiteral("margins kept of a two-day wide-area reserve download (10 areas)"),
                QString(), QStringLiteral("%1 KB").arg(double(reserveKept) / 1024, 0, 'f', 1));
        if (c.name == std::string_view("price file, a year: today + tomorrow")) {
            bench::reportFigure(
                QStringLiteral("today's and tomorrow's prices out of a year's price file "
                               "(17,520 half hours, %1 MB), CPU")
                    .arg(double(year.size()) / 1e6, 0, 'f', 1),
                QStringLiteral("<= 5 ms"), QStringLiteral("%1 µs").arg(f.cpu, 0, 'f', 1));
            bench::reportFigure(QStringLiteral("prices kept of a year's file"),
                                QStringLiteral("<= 1 MB"),
                                QStringLiteral("%1 KB").arg(double(kept) / 1024, 0, 'f', 1));
        }
        if (c.name == std::string_view("paid prices, tomorrow + cheapest 3h"))
            bench::reportFigure(
                QStringLiteral("the user's prices of today and tomorrow (market-linked plan) and "
                               "tomorrow's cheapest three hours by them, CPU"),
                QStringLiteral("<= 50 µs"), QStringLiteral("%1 µs").arg(f.cpu, 0, 'f', 2));
        if (c.name == std::string_view("mix file, a month (1,488 rows)")) {
            bench::reportFigure(QStringLiteral("reading a whole month's generation results file "
                                               "(1,488 rows, %1 KB), CPU")
                                    .arg(double(month.size()) / 1024, 0, 'f', 0),
                                QStringLiteral("<= 2 ms"),
                                QStringLiteral("%1 µs").arg(f.cpu, 0, 'f', 1));
            // The reading holds nothing on the heap: two days of half hours in one value.
            bench::reportFigure(
                QStringLiteral("generation mix kept of a month's file"),
                QStringLiteral("<= 100 KB"),
                QStringLiteral("%1 KB").arg(double(sizeof(GenerationMix)) / 1024, 0, 'f', 1));
        }
    }
    return 0;
}
