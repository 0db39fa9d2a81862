// The record of every day: writing one refresh into the database (the day's file, today's and
// tomorrow's margins), drawing seven days from it in the chart window, and the size of a year of
// one area. With --yesterday-screenshot / --week-screenshot it saves the chart window showing
// 「昨日」 and 「7日間」 from the sample feed's days.
#include "bench/BenchReport.h"
#include "demand/DemandReading.h"
#include "demand/TodayDemandParser.h"
#include "history/HistoryStore.h"
#include "history/HistoryViews.h"
#include "tests/support/SampleDemand.h"
#include "tests/support/TestSeams.h"
#include "ui/WindowChart.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPushButton>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace kapparo;

namespace {

// A whole day of the sample feed's Tokyo file, with solar and wind in every five-minute row and
// a margin and a price in every half hour, as a fully recorded day holds them.
QList<HistoryDay> sampleDay(QDate day) {
    const QDateTime end(day.addDays(1), QTime(0, 30), QTimeZone("Asia/Tokyo"));
    const QString text =
        QStringDecoder("Shift_JIS")
            .decode(test::sampleTodayFile(day, end, 4900, (int(day.day() % 7) - 3) * 70));
    const DemandReading reading = readDemandText(text, QStringLiteral("hour"), false);
    std::optional<HistoryDay> record =
        historyDayOf(QStringLiteral("tokyo"), reading.parse, reading.outlook, end);
    if (!record)
        qFatal("the sample day %s is not recorded", qPrintable(day.toString(Qt::ISODate)));
    for (int slot = 0; slot < 288; ++slot) {
        const double hour = slot / 12.0;
        const double sun = std::max(0.0, std::sin((hour - 6) / 12 * M_PI));
        record->demand->fiveMinutes[slot].solar = std::round(1400 * sun);
        record->demand->fiveMinutes[slot].wind = 40 + slot % 17;
    }
    HistoryDay halfHours{record->area, day, std::nullopt, HalfHourValues{}, HalfHourValues{}};
    for (int slot = 0; slot < 48; ++slot) {
        (*halfHours.reserve)[slot] = 8 + (slot * 37 % 120) / 10.0;
        (*halfHours.price)[slot] = 9 + (slot * 53 % 900) / 100.0;
    }
    return {*record, halfHours};
}

double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QCommandLineParser options;
    options.addOption({QStringLiteral("yesterday-screenshot"),
                       QStringLiteral("Save the chart window showing 昨日."),
                       QStringLiteral("file")});
    options.addOption({QStringLiteral("week-screenshot"),
                       QStringLiteral("Save the chart window showing 7日間."),
                       QStringLiteral("file")});
    options.process(app);

    QTemporaryDir folder;
    test::TestEnvironment env;
    const QDate today = japanTime(QDateTime::currentDateTime()).date();
    env.clock.at = QDateTime(today, QTime(15, 10), QTimeZone("Asia/Tokyo"));

    // A year of one area, each day written by itself.
    {
        HistoryStore store(folder.path());
        if (store.open() != HistoryStore::Opened::Ready)
            return 1;
        for (int back = 365; back >= 1; --back)
            store.record(sampleDay(today.addDays(-back)));
    }
    // Closing the last connection moves the journal into the file.
    const double yearMb =
        QFileInfo(folder.filePath(QStringLiteral("history.sqlite"))).size() / (1024.0 * 1024.0);
    bench::reportFigure(
        QStringLiteral("history database, one area, one year (365 days: hours, five-minute rows "
                       "with solar and wind, margins and prices)"),
        QStringLiteral("<= 8 MB"), QStringLiteral("%1 MB").arg(yearMb, 0, 'f', 2));

    HistoryStore store(folder.path());
    if (store.open() != HistoryStore::Opened::Ready)
        return 1;
    // One refresh: today's file and the margins of today and tomorrow, replacing the last ones.
    QList<HistoryDay> refresh = sampleDay(today);
    refresh << HistoryDay{QStringLiteral("tokyo"), today.addDays(1), std::nullopt,
                          refresh[1].reserve, std::nullopt};
    QList<double> cpu;
    QList<double> wall;
    for (int round = 0; round < 60; ++round) {
        const double startCpu = bench::cpuMs();
        QElapsedTimer timer;
        timer.start();
        store.record(refresh);
        wall << timer.nsecsElapsed() / 1e6;
        cpu << bench::cpuMs() - startCpu;
    }
    bench::reportFigure(
        QStringLiteral("recording one refresh in the history database (the day's "
                       "file, two days' margins), CPU / wall, median of 60"),
        QStringLiteral("<= 5 ms"),
        QStringLiteral("%1 ms / %2 ms").arg(median(cpu), 0, 'f', 3).arg(median(wall), 0, 'f', 3));

    auto *window = new WindowChart(env.services, QStringLiteral("東京エリア"));
    window->setHistory(&store, QStringLiteral("tokyo"));
    window->show();
    if (!QTest::qWaitForWindowExposed(window))
        return 1;
    window->showWeek(); // loads the chart module's week view once
    QTest::qWait(100);
    cpu.clear();
    wall.clear();
    for (int round = 0; round < 20; ++round) {
        window->showToday();
        QApplication::processEvents();
        const double startCpu = bench::cpuMs();
        QElapsedTimer timer;
        timer.start();
        window->showWeek();
        window->repaint();
        QApplication::processEvents();
        wall << timer.nsecsElapsed() / 1e6;
        cpu << bench::cpuMs() - startCpu;
    }
    bench::reportFigure(
        QStringLiteral("drawing 7 days from the history database (read, series, "
                       "redraw, paint), CPU / wall, median of 20"),
        QStringLiteral("<= 20 ms"),
        QStringLiteral("%1 ms / %2 ms").arg(median(cpu), 0, 'f', 2).arg(median(wall), 0, 'f', 2));

    const auto save = [&](const QString &file) {
        QTest::qWait(300);
        if (!window->grab().save(file, "PNG")) {
            std::printf("cannot write %s\n", qPrintable(file));
            return false;
        }
        return true;
    };
    if (const QString file = options.value(QStringLiteral("week-screenshot")); !file.isEmpty()) {
        window->ButtonWeek->click();
        if (!save(file))
            return 1;
    }
    if (const QString file = options.value(QStringLiteral("yesterday-screenshot"));
        !file.isEmpty()) {
        // Today at 15:10 as a refresh gives it, with yesterday's line from the record.
        const QString text =
            QStringDecoder("Shift_JIS").decode(test::sampleTodayFile(today, env.clock.at, 4900));
        const DemandParse parse = parseAnyDemand(text, QStringLiteral("hour"), false);
        DemandChartSource source{parse, QStringLiteral("hour"), parse.capacity.value_or(0)};
        source.japanNow = env.clock.at;
        source.yesterday = yesterdayLine(store.day(QStringLiteral("tokyo"), today.addDays(-1)));
        window->setChart(demandChart(source));
        window->ButtonToday->click();
        if (!save(file))
            return 1;
    }
    window->close();
    return 0;
}
