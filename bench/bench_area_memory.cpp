// Memory of the running application for an area of today's layout while idle: Kyushu with its
// record of past days and the market prices, 25 s after start, read from /proc. The servers are
// the sample feed, run as a process of its own so that what it serves is not counted here.
//   xvfb-run -a build/bench/bench_area_memory [no-history] [no-prices]
// no-history runs without the record, no-prices without the price download: what each costs.
#include "bench/BenchReport.h"
#include "core/Areas.h"
#include "core/QtTranslations.h"
#include "tests/support/TestSeams.h"
#include "ui/Widgets.h"
#include "ui/Window1.h"

#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <cstdio>

using namespace kapparo;

namespace {

// A field of this process's /proc/self/status or smaps_rollup, in MB.
double procMb(const char *file, const char *field) {
    return bench::procFieldKb(QCoreApplication::applicationPid(), file, field) / 1024.0;
}

} // namespace

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    registerFontSubstitutions();
    installQtTranslations(); // as the program does at start-up
    const QStringList args = QCoreApplication::arguments();
    const bool history = !args.contains(QStringLiteral("no-history"));
    const bool prices = !args.contains(QStringLiteral("no-prices"));

    QProcess feed;
    feed.start(QStringLiteral(KAPPARO_FEED_EXECUTABLE),
               {QStringLiteral("--port"), QStringLiteral("0")});
    if (!feed.waitForReadyRead(10000)) {
        std::printf("the sample feed did not start\n");
        return 1;
    }
    const QString base = QString::fromLatin1(feed.readLine().trimmed());

    QTemporaryDir data;
    QTemporaryDir cache;
    test::TestEnvironment env;
    env.clock.at = QDateTime::currentDateTime().toTimeZone(QTimeZone("Asia/Tokyo"));
    env.services.endpoints = {base, base, base};
    env.services.endpoints.areaBase = base;
    env.services.endpoints.reserveBase = base;
    env.services.endpoints.priceBase = prices ? base : test::refusedBaseUrl();
    env.services.dataFolder = history ? data.path() : QString();
    env.services.cacheFolder = cache.path();
    env.services.trayAvailable = [] { return true; };
    saveAreaKey(env.prefDir.path(), QStringLiteral("kyushu"));
    Window1 window(env.services, QStringLiteral("<period>60</period><growlon>0</growlon>"));
    window.Event_Open();
    QTest::qWait(25000);

    const QString what = QStringLiteral("idle, 九州エリア%1%2, 25 s after start")
                             .arg(history ? QStringLiteral(" with its record") : QString(),
                                  prices ? QStringLiteral(" and the prices") : QString());
    std::printf("%s: RSS %.1f MB, PSS %.1f MB, own anonymous %.1f MB\n", qPrintable(what),
                procMb("status", "VmRSS"), procMb("smaps_rollup", "Pss"),
                procMb("smaps_rollup", "Anonymous"));
    bench::reportFigure(
        what + QStringLiteral(": own anonymous memory"), QStringLiteral("<= 8 MB"),
        QStringLiteral("%1 MB").arg(procMb("smaps_rollup", "Anonymous"), 0, 'f', 1));
    bench::reportFigure(what + QStringLiteral(": PSS"), QStringLiteral("<= 35 MB"),
                        QStringLiteral("%1 MB").arg(procMb("smaps_rollup", "Pss"), 0, 'f', 1));
    feed.kill();
    feed.waitForFinished();
    return 0;
}
