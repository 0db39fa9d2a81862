// Figures of the chart window: wall time of its first show (loading the chart module, building
// the window, drawing the day and painting it) and of one update after a refresh (the series from
// the tables and the reserve margins, the redraw of both plots and the repaint), on the sample
// feed's day at mid-afternoon; and one update of an area's window, whose day has its solar output,
// whose margins have the market price beside them and the generation mix under them.
//   xvfb-run -a build/bench/bench_chart [--screenshot FILE] [--reserve-screenshot FILE
//                                        [--size WxH]]
// With --screenshot it saves the chart window, as the README shows it, into FILE; with
// --reserve-screenshot the window of 東京エリア on the sample feed's file of today's layout at
// 17:40, the day before a tight day, with the sample feed's prices and generation results.
#include "bench/BenchReport.h"
#include "demand/DemandParser.h"
#include "demand/TodayDemandParser.h"
#include "generation/GenerationMix.h"
#include "market/MarketPrice.h"
#include "tests/support/LocalServer.h"
#include "tests/support/SampleDemand.h"
#include "tests/support/SampleMix.h"
#include "tests/support/SampleOutage.h"
#include "tests/support/TestSeams.h"
#include "tests/support/TopLevels.h"
#include "ui/Widgets.h"
#include "ui/Window1.h"
#include "ui/WindowChart.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QStringDecoder>
#include <QTest>
#include <QTimeZone>

#include <algorithm>
#include <cstdio>

using namespace kapparo;

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    registerFontSubstitutions();
    const QStringList args = QCoreApplication::arguments();
    const int shotAt = args.indexOf(QStringLiteral("--screenshot"));
    const QString shot = shotAt > 0 ? args.value(shotAt + 1) : QString();
    const int reserveShotAt = args.indexOf(QStringLiteral("--reserve-screenshot"));
    const QString reserveShot = reserveShotAt > 0 ? args.value(reserveShotAt + 1) : QString();
    const int sizeAt = args.indexOf(QStringLiteral("--size"));
    const QStringList size = sizeAt > 0 ? args.value(sizeAt + 1).split(u'x') : QStringList();

    // The sample feed's file at 15:10 of a summer day in Japan.
    const QDateTime now(QDate(2011, 7, 15), QTime(15, 10, 12), QTimeZone("Asia/Tokyo"));
    const QByteArray file = test::sampleDemandFile(now);
    test::LocalServer server;
    server.serve(QStringLiteral("/forecast/html/images/juyo-j.csv"), file);
    server.serve(QStringLiteral("/v1.01/TGL/"), test::sampleOutageReply(now.toSecsSinceEpoch()));
    server.serve(QStringLiteral("/apps/kapparo/attribute.text"), "<version>0.51</version>");
    test::TestEnvironment env;
    env.clock.at = now;
    env.services.endpoints = {server.baseUrl(), server.baseUrl(), server.baseUrl()};
    env.services.endpoints.reserveBase = server.baseUrl();
    Window1 window(env.services, QStringLiteral("<place1group>1A</place1group>"));
    window.show();
    window.StartABC();
    // What the refresh gives the chart besides the file: the outlook of the sample file (its
    // expected peak over its supply) and the sample margins of 東京.
    DemandOutlook outlook;
    outlook.today.usagePeak = {86, std::nullopt, QStringLiteral("14:00〜15:00"), 5200, 4461};
    window.keepOutlookForChart(outlook, test::sampleAreaReserve(QStringLiteral("東京")),
                               QStringLiteral("東京"));
    QApplication::processEvents();

    QElapsedTimer wall;
    wall.start();
    window.showChart();
    auto *chart = test::topLevels<WindowChart>().value(0);
    if (!chart || !QTest::qWaitForWindowExposed(chart)) {
        std::printf("the chart window did not show\n");
        return 1;
    }
    QApplication::processEvents();
    chart->repaint();
    const double firstShowMs = wall.nsecsElapsed() / 1e6;
    if (!chart->Chart1)
        std::printf("the chart module was not loaded: the figures are those of the note\n");

    // One update: what a refresh with the window open adds to it, between the day at 15:10 and
    // the same day an hour earlier.
    const auto sourceAt = [&](const QDateTime &at) {
        const QString text = QStringDecoder("Shift_JIS").decode(test::sampleDemandFile(at));
        return DemandChartSource{
            parseDemand(text, QStringLiteral("hour")),       QStringLiteral("hour"), 5200, outlook,
            test::sampleAreaReserve(QStringLiteral("東京")), QStringLiteral("東京"), at};
    };
    const DemandChartSource sources[] = {sourceAt(now.addSecs(-3600)), sourceAt(now)};
    const DemandChartSource &source = sources[1];
    QList<double> updates;
    for (int i = 0; i < 30; ++i) {
        wall.restart();
        chart->setChart(demandChart(sources[i % 2]));
        // The chart lays itself out from posted events.
        QApplication::processEvents();
        chart->repaint();
        updates << wall.nsecsElapsed() / 1e6;
    }
    std::sort(updates.begin(), updates.end());

    bench::reportFigure(QStringLiteral("chart window, first show (module, window, drawing, paint)"),
                        QString(), QStringLiteral("%1 ms").arg(firstShowMs, 0, 'f', 1));
    bench::reportFigure(QStringLiteral("chart window, one update (series, redraw, paint), median"),
                        QString(),
                        QStringLiteral("%1 ms").arg(updates[updates.size() / 2], 0, 'f', 2));

    if (!shot.isEmpty()) {
        chart->setChart(demandChart(source));
        QTest::qWait(300);
        if (!chart->grab().save(shot, "PNG")) {
            std::printf("cannot write %s\n", qPrintable(shot));
            return 1;
        }
    }
    // 東京エリア on the sample feed's file of today's layout, with its solar output, the sample
    // margins and the sample feed's prices of today and tomorrow.
    const auto areaSourceAt = [](const QDateTime &japanNow) {
        const QString text = QStringDecoder("Shift_JIS")
                                 .decode(test::sampleTodayFile(japanNow.date(), japanNow, 4900));
        DemandOutlook today;
        today.today.usagePeak = {91, 10, QStringLiteral("17:00〜18:00"), 4573, 4165};
        const DemandParse parse = parseAnyDemand(text, QStringLiteral("5min"), true);
        DemandChartSource tokyo{parse,
                                QStringLiteral("5min"),
                                parse.capacity.value_or(0),
                                today,
                                test::sampleAreaReserve(QStringLiteral("東京"), true),
                                QStringLiteral("東京"),
                                japanNow};
        const std::optional<MarketPrices> prices =
            readMarketPrices(test::samplePriceFile(japanNow.date()), {}, japanNow.date());
        tokyo.priceArea = QStringLiteral("東京");
        tokyo.mixArea = QStringLiteral("東京");
        if (const std::optional<GenerationMix> mix = readGenerationMix(
                test::sampleMixFile(QStringLiteral("tokyo"), japanNow.date(), japanNow),
                japanNow.date()))
            tokyo.mix = mix->todayMix;
        if (prices) {
            tokyo.prices = prices->todayPrices.value(tokyo.priceArea);
            tokyo.tomorrowPrices = prices->tomorrowPrices.value(tokyo.priceArea);
        }
        return tokyo;
    };
    {
        // One update of an area's window: the day with its solar output, the margins and the
        // price plot beside them, between 16:40 and 17:40.
        const DemandChartSource areaSources[] = {
            areaSourceAt(QDateTime(QDate(2026, 7, 16), QTime(16, 40), QTimeZone("Asia/Tokyo"))),
            areaSourceAt(QDateTime(QDate(2026, 7, 16), QTime(17, 40), QTimeZone("Asia/Tokyo")))};
        WindowChart area(env.services, QStringLiteral("東京エリア"));
        area.setChart(demandChart(areaSources[0]));
        area.show();
        if (!QTest::qWaitForWindowExposed(&area))
            return 1;
        QApplication::processEvents();
        QList<double> areaUpdates;
        for (int i = 0; i < 30; ++i) {
            wall.restart();
            area.setChart(demandChart(areaSources[i % 2]));
            QApplication::processEvents();
            area.repaint();
            areaUpdates << wall.nsecsElapsed() / 1e6;
        }
        std::sort(areaUpdates.begin(), areaUpdates.end());
        bench::reportFigure(
            QStringLiteral("chart window of an area (solar output, margins, prices and the "
                           "generation mix), one update, median"),
            QString(), QStringLiteral("%1 ms").arg(areaUpdates[areaUpdates.size() / 2], 0, 'f', 2));
    }

    if (!reserveShot.isEmpty()) {
        const QDateTime japanNow(QDate(2026, 7, 16), QTime(17, 40), QTimeZone("Asia/Tokyo"));
        const DemandChartSource tokyo = areaSourceAt(japanNow);
        auto *area = new WindowChart(env.services, QStringLiteral("東京エリア"));
        area->setChart(demandChart(tokyo));
        if (size.size() == 2)
            area->resize(size[0].toInt(), size[1].toInt());
        area->show();
        if (!QTest::qWaitForWindowExposed(area))
            return 1;
        QTest::qWait(300);
        if (!area->grab().save(reserveShot, "PNG")) {
            std::printf("cannot write %s\n", qPrintable(reserveShot));
            return 1;
        }
        area->close();
    }
    return 0;
}
