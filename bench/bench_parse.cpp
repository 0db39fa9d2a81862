// Time per parse of the demand file: the real one-day file (Shift_JIS, decoded once outside the
// loop, and decode + parse together), a file of 10000 five-minute lines, and a real file of
// today's layout (layout detection, parse and evaluation, as a refresh does them).
#include "bench/BenchReport.h"
#include "core/WebRetrieval.h"
#include "demand/DemandParser.h"
#include "demand/TodayDemandParser.h"
#include "demand/UsageEvaluation.h"
#include "tests/support/Fixtures.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <ctime>
#include <functional>
#include <string_view>

using namespace kapparo;

namespace {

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

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QByteArray bytes = test::fixtureBytes(QStringLiteral("juyo-j_2013-12-12_2320.sjis.csv"));
    const QString real = decodeShiftJis(bytes);
    // Tokyo's file at 15:40: hours up to 14:00 and five-minute figures up to 15:40 published.
    const QString today =
        decodeShiftJis(test::fixtureBytes(QStringLiteral("tokyo_juyo-d1-j_2026-02-05_1540.csv")));

    QString large;
    for (int i = 1; i <= kMaxDemandLines; ++i)
        large += i <= 7 ? QStringLiteral("\r\n")
                        : QStringLiteral("2013/12/12,%1:%2,3524\r\n")
                              .arg(i / 12 % 24)
                              .arg(i % 12 * 5, 2, 10, QChar(u'0'));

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
    }
    return 0;
}
