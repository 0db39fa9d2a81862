// Resident memory of the running application while idle: first with the forecast and chart windows
// never opened, then with the chart window open and closed again, then with the forecast window
// open, then after closing it. Run it under a display for a user's figures:
//   xvfb-run -a build/bench/bench_memory [--screenshots DIR]
// With --screenshots it also saves the About window and the forecast window as about.png and
// forecast.png in DIR. Servers are local: the real demand file, a sample outage reply and a
// sample forecast page.
#include "bench/BenchReport.h"
#include "core/QtTranslations.h"
#include "tests/support/Fixtures.h"
#include "tests/support/LocalServer.h"
#include "tests/support/SampleOutage.h"
#include "tests/support/TestSeams.h"
#include "tests/support/TopLevels.h"
#include "ui/Widgets.h"
#include "ui/Window1.h"
#include "ui/Window2.h"
#include "ui/WindowAbout.h"
#include "ui/WindowChart.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScreen>
#include <QTest>

#include <cstdio>

using namespace kapparo;

namespace {

// The process and its descendants (the web engine's helper processes).
QList<qint64> processTree(qint64 pid) {
    QList<qint64> tree{pid};
    for (int i = 0; i < tree.size(); ++i) {
        const QDir tasks(QStringLiteral("/proc/%1/task").arg(tree[i]));
        for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile children(tasks.filePath(task + QStringLiteral("/children")));
            if (children.open(QIODevice::ReadOnly))
                for (const QByteArray &child : children.readAll().split(' '))
                    if (!child.trimmed().isEmpty())
                        tree << child.trimmed().toLongLong();
        }
    }
    return tree;
}

void report(const char *when) {
    const qint64 self = QCoreApplication::applicationPid();
    const QList<qint64> tree = processTree(self);
    qint64 treePss = 0;
    for (qint64 pid : tree)
        treePss += bench::procFieldKb(pid, "smaps_rollup", "Pss");
    std::printf("%-36s RSS %6.1f MB; own anonymous %5.1f MB; PSS with %lld helper processes "
                "%6.1f MB\n",
                when, bench::procFieldKb(self, "status", "VmRSS") / 1024.0,
                bench::procFieldKb(self, "smaps_rollup", "Anonymous") / 1024.0,
                qint64(tree.size() - 1), treePss / 1024.0);
    std::fflush(stdout);
}

const char kForecastPage[] = R"(<!DOCTYPE html>
<html lang="ja"><head><meta charset="utf-8"><title>でんき予報</title>
<style>
body { font-family: sans-serif; margin: 0; color: #222; }
header { background: #c8102e; color: white; padding: 14px 24px; font-size: 22px; }
main { padding: 20px 24px; }
.gauge { height: 28px; background: #eee; border-radius: 4px; overflow: hidden; width: 520px; }
.gauge div { height: 100%; width: 78%; background: #2e9b3e; }
table { border-collapse: collapse; margin-top: 18px; }
td, th { border: 1px solid #bbb; padding: 6px 14px; text-align: right; }
th { background: #f3f3f3; }
</style></head><body>
<header>でんき予報 (ローカルの見本ページ)</header>
<main>
<p>本日のピーク時供給力 4849万kW ／ 予想最大電力 3800万kW</p>
<div class="gauge"><div></div></div><p>現在の使用率 78%</p>
<table><tr><th>時刻</th><th>当日実績 (万kW)</th><th>予測値 (万kW)</th></tr>
<tr><td>17時</td><td>3781</td><td>3800</td></tr>
<tr><td>18時</td><td>3760</td><td>3790</td></tr>
<tr><td>19時</td><td>3642</td><td>3700</td></tr></table>
</main></body></html>)";

} // namespace

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    registerFontSubstitutions();
    installQtTranslations(); // as the program does at start-up
    const QStringList args = QCoreApplication::arguments();
    const int shotsAt = args.indexOf(QStringLiteral("--screenshots"));
    const QString shots = shotsAt > 0 ? args.value(shotsAt + 1) : QString();
    constexpr int kSettleMs = 4000;

    test::LocalServer feed;
    feed.serve(QStringLiteral("/forecast/html/images/juyo-j.csv"),
               test::fixtureBytes(QStringLiteral("juyo-j_2013-12-12_2320.sjis.csv")));
    feed.serve(QStringLiteral("/v1.01/TGL/"), test::sampleOutageReply(1386857400));
    feed.serve(QStringLiteral("/apps/kapparo/attribute.text"), "<version>0.51</version>");
    feed.serve(QStringLiteral("/forecast/index-j.html"), kForecastPage, 200,
               {{"Content-Type", "text/html; charset=utf-8"}});

    test::TestEnvironment env;
    env.services.endpoints = {feed.baseUrl(), feed.baseUrl(), feed.baseUrl()};
    // The reserve download on the local feed too (plain HTTP, as the 2011 file): the operators'
    // https addresses load OpenSSL, which this figure leaves out.
    env.services.endpoints.reserveBase = feed.baseUrl();
    Window1 window(env.services, QStringLiteral("<place1group>1A</place1group>"));
    window.Event_Open();
    if (!QTest::qWaitFor([&] { return window.Systemmode == u"Mac" && !window.isRefreshing(); },
                         10000))
        std::printf("the first refresh did not end\n");
    QTest::qWait(kSettleMs);
    const auto megabytes = [](const char *file, const char *field) {
        return QStringLiteral("%1 MB").arg(
            bench::procFieldKb(QCoreApplication::applicationPid(), file, field) / 1024.0, 0, 'f',
            1);
    };
    const auto residentText = [&] { return megabytes("status", "VmRSS"); };
    report("idle, forecast and chart never opened");
    // The budget: PSS (shared library pages counted by their share) and the process's own
    // anonymous memory; resident memory counts the shared Qt, ICU and font pages whole.
    bench::reportFigure(QStringLiteral("idle, forecast and chart windows never opened: PSS"),
                        QStringLiteral("<= 35 MB"), megabytes("smaps_rollup", "Pss"));
    bench::reportFigure(
        QStringLiteral("idle, forecast and chart windows never opened: own anonymous memory"),
        QStringLiteral("<= 8 MB"), megabytes("smaps_rollup", "Anonymous"));
    bench::reportFigure(
        QStringLiteral("idle, forecast and chart windows never opened: resident memory"), {},
        residentText());

    window.showChart();
    QTest::qWait(kSettleMs);
    report("idle, chart window open");
    bench::reportFigure(QStringLiteral("resident memory, chart window open"), QString(),
                        residentText());
    if (auto *chart = test::topLevels<WindowChart>().value(0))
        chart->close();
    QTest::qWait(kSettleMs);
    report("idle, chart window closed again");

    if (!shots.isEmpty()) {
        QDir().mkpath(shots);
        window.showAbout();
        QTest::qWait(500);
        auto *about = test::topLevels<WindowAbout>().value(0);
        if (about) {
            about->grab().save(QDir(shots).filePath(QStringLiteral("about.png")));
            about->close();
        }
    }

    window.showForecast();
    auto *forecast = test::topLevels<Window2>().value(0);
    QTest::qWait(kSettleMs);
    report("idle, forecast window open");
    if (!shots.isEmpty() && forecast) {
        QScreen *screen = forecast->screen();
        screen->grabWindow(forecast->winId())
            .save(QDir(shots).filePath(QStringLiteral("forecast.png")));
    }
    if (forecast)
        forecast->close();
    QTest::qWait(kSettleMs);
    report("idle, forecast window closed again");
    return 0;
}
