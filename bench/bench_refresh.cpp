// Figures of the refresh: CPU and wall time of one whole refresh against local servers, the
// same for an area of today's layout, the longest event-loop stall while the servers never answer,
// the time from start to the first complete refresh on screen, and resident memory.
#include "api/StatusDocument.h"
#include "bench/BenchReport.h"
#include "market/PricePlan.h"
#include "prefs/PrefSlots.h"
#include "tests/support/Fixtures.h"
#include "tests/support/LocalServer.h"
#include "tests/support/SampleDemand.h"
#include "tests/support/SampleOutage.h"
#include "tests/support/TestSeams.h"
#include "ui/Widgets.h"
#include "ui/Window1.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimeZone>
#include <QTimer>

#include <cstdio>
#include <ctime>

using namespace kapparo;

namespace {

void serveFeed(test::LocalServer &server) {
    server.serve(QStringLiteral("/forecast/html/images/juyo-j.csv"),
                 test::sampleDemandFile(QDateTime::currentDateTime()));
    server.serve(QStringLiteral("/v1.01/TGL/"),
                 test::sampleOutageReply(QDateTime::currentSecsSinceEpoch()));
    server.serve(QStringLiteral("/apps/kapparo/attribute.text"), "<version>0.51</version>");
    // Tokyo's file of today's layout, for the area "tokyo" on this server.
    const QDateTime japanNow = japanTime(QDateTime::currentDateTime());
    server.serve(QStringLiteral("/forecast/html/images/juyo-d1-j.csv"),
                 test::sampleTodayFile(japanNow.date(), japanNow, 4900));
}

} // namespace

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    registerFontSubstitutions();
    const double rssAtStart = bench::residentMb();

    test::LocalServer server;
    serveFeed(server);
    test::TestEnvironment env;
    env.services.endpoints = {server.baseUrl(), server.baseUrl(), server.baseUrl(),
                              server.baseUrl()};
    env.services.endpoints.reserveBase = server.baseUrl();
    env.writePrefFile("<place1group>1A</place1group><place2group>3B</place2group>");

    // Start to first complete refresh on screen.
    QElapsedTimer wall;
    wall.start();
    Window1 window(env.services, readPrefText(env.services.prefFolder));
    window.show();
    window.StartABC();
    QApplication::processEvents();
    const double startMs = wall.nsecsElapsed() / 1e6;
    const double rssIdle = bench::residentMb();

    // One whole refresh, averaged.
    const int rounds = 50;
    double cpu = bench::cpuMs();
    wall.restart();
    for (int i = 0; i < rounds; ++i)
        window.LoadTOKYO();
    const double refreshWall = wall.nsecsElapsed() / 1e6 / rounds;
    const double refreshCpu = (bench::cpuMs() - cpu) / rounds;

    // The same for an area of today's layout.
    window.setArea(QStringLiteral("tokyo"));
    cpu = bench::cpuMs();
    for (int i = 0; i < rounds; ++i)
        window.LoadTOKYO();
    const double todayCpu = (bench::cpuMs() - cpu) / rounds;
    window.setArea(kLegacyAreaKey);

    // What a plan set adds to a refresh: the status document with the user's prices beside the
    // area's, the panel's line and its tooltip, at 16:40 on the real file's 2026-04-18.
    StatusInput input;
    input.areaKey = QStringLiteral("tokyo");
    input.areaLabel = QStringLiteral("東京エリア");
    input.japanNow = japanTime(QDateTime(QDate(2026, 4, 18), QTime(16, 40), QTimeZone(9 * 3600)));
    input.prices =
        readMarketPrices(test::fixtureBytes(QStringLiteral("jepx_spot_summary_2026_to-0419.csv")),
                         {}, QDate(2026, 4, 18));
    const auto planWork = [&input](int rounds) {
        qsizetype sink = 0;
        const double start = bench::cpuMs();
        for (int i = 0; i < rounds; ++i) {
            sink += statusDocument(input).toJson().size();
            sink +=
                planLine(input.plan, input.prices, input.areaKey, input.areaLabel, input.japanNow)
                    .size();
            sink += planToolTip(input.plan, input.prices, input.areaKey, input.japanNow).size();
        }
        if (sink == 42)
            std::puts("");
        return (bench::cpuMs() - start) / rounds;
    };
    const int planRounds = 2000;
    planWork(planRounds / 10);
    const double withoutPlanCpu = planWork(planRounds);
    input.plan.kind = PricePlan::Kind::Market;
    input.plan.lossPercent = 6.9;
    input.plan.otherYen = 15.28;
    input.plan.surchargeYen = 4.18;
    const double withPlanCpu = planWork(planRounds);

    // Longest stall of the event loop while both servers never answer.
    server.neverAnswer(QStringLiteral("/forecast/html/images/juyo-j.csv"));
    server.neverAnswer(QStringLiteral("/v1.01/TGL/"));
    QElapsedTimer gap;
    qint64 longestGapNs = 0;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        longestGapNs = std::max(longestGapNs, gap.nsecsElapsed());
        gap.restart();
    });
    probe.start(1);
    gap.start();
    window.LoadTOKYO();
    probe.stop();

    const auto ms = [](double value, int decimals) {
        return QStringLiteral("%1 ms").arg(value, 0, 'f', decimals);
    };
    const auto mb = [](double value) { return QStringLiteral("%1 MB").arg(value, 0, 'f', 1); };
    bench::reportFigure(QStringLiteral("start to first complete refresh on screen"),
                        QStringLiteral("<= 500 ms"), ms(startMs, 2));
    bench::reportFigure(QStringLiteral("one whole refresh against local servers, CPU time"),
                        QStringLiteral("<= 10 ms"), ms(refreshCpu, 3));
    bench::reportFigure(QStringLiteral("one whole refresh against local servers, wall time"), {},
                        ms(refreshWall, 3));
    bench::reportFigure(
        QStringLiteral("one whole refresh of today's layout (東京エリア), CPU time"),
        QStringLiteral("<= 10 ms"), ms(todayCpu, 3));
    bench::reportFigure(
        QStringLiteral("a plan set (market-linked), added to a refresh: status document, line, "
                       "tooltip, CPU"),
        QStringLiteral("<= 0.2 ms"),
        QStringLiteral("%1 ms (%2 ms with, %3 ms without)")
            .arg(withPlanCpu - withoutPlanCpu, 0, 'f', 4)
            .arg(withPlanCpu, 0, 'f', 4)
            .arg(withoutPlanCpu, 0, 'f', 4));
    bench::reportFigure(QStringLiteral("longest event-loop stall, servers never answer"),
                        QStringLiteral("<= 50 ms"), ms(longestGapNs / 1e6, 2));
    // Resident memory counts the shared Qt, ICU and font pages whole: the memory budget is
    // bench_memory's PSS and own anonymous memory.
    bench::reportFigure(QStringLiteral("resident memory after start-up (process)"), {},
                        mb(rssIdle));
    bench::reportFigure(QStringLiteral("resident memory before the window (process)"), {},
                        mb(rssAtStart));
    return 0;
}
