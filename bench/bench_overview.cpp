// The overview of every area: one refresh of all ten areas (each area's file downloaded in
// parallel from a local server, read and drawn in its row), CPU and wall time; and what the
// overview costs a run that never opens it. The server runs in this process, so its own work is
// counted in the CPU time too.
#include "bench/BenchReport.h"
#include "core/Areas.h"
#include "tests/support/Fixtures.h"
#include "tests/support/LocalServer.h"
#include "tests/support/TestSeams.h"
#include "tests/support/TopLevels.h"
#include "ui/Widgets.h"
#include "ui/Window1.h"
#include "ui/WindowOverview.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTest>
#include <QTimeZone>

#include <algorithm>
#include <ctime>

using namespace kapparo;

namespace {

// The operators' real files where there are some, Tokyo's file for the other areas.
void serveAreas(test::LocalServer &server) {
    const QList<QPair<QString, QString>> files = {
        {"/area/data/juyo_01_20260205.csv", "hokkaido_juyo_01_2026-02-05.lf.csv"},
        {"/common/demand/juyo_02_20260205.csv", "tokyo_juyo-d1-j_2026-02-05_1540.csv"},
        {"/forecast/html/images/juyo-d1-j.csv", "tokyo_juyo-d1-j_2026-02-05_1540.csv"},
        {"/denki_yoho_content_data/juyo_cepco003.csv",
         "chubu_juyo_cepco003_2026-02-05_1540.lf.csv"},
        {"/nw/denki-yoho/csv/juyo_05_20260205.csv", "tokyo_juyo-d1-j_2026-02-05_1540.csv"},
        {"/yamasou/juyo_06_20260205.csv", "kansai_juyo1_kansai_2025-12-25_1345.csv"},
        {"/nw/jukyuu/sys/juyo_07_20260205.csv", "chugoku_juyo_07_2023-01-01.csv"},
        {"/nw/denkiyoho/juyo_08_20260205.csv", "shikoku_juyo_shikoku_2026-02-05_2055.csv"},
        {"/td_power_usages/csv/juyo-hourly-20260205.csv", "tokyo_juyo-d1-j_2026-02-05_1540.csv"},
        {"/denki2/juyo_10_20260205.csv", "tokyo_juyo-d1-j_2026-02-05_1540.csv"},
    };
    for (const auto &[path, file] : files)
        server.serve(path, test::fixtureBytes(file));
}

} // namespace

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    test::LocalServer server;
    serveAreas(server);
    test::TestEnvironment env;
    env.services.endpoints.forecastBase = server.baseUrl();
    env.services.endpoints.areaBase = server.baseUrl();
    env.services.endpoints.reserveBase = test::refusedBaseUrl();
    env.clock.at = QDateTime(QDate(2026, 2, 5), QTime(15, 45), QTimeZone("Asia/Tokyo"));
    saveAreaKey(env.prefDir.path(), QStringLiteral("tokyo"));

    // A run that never opens the overview: a few refreshes, then what exists of it.
    Window1 window(env.services, QStringLiteral("<tepcomode>hour</tepcomode>"));
    window.StartABC();
    for (int i = 0; i < 5; ++i)
        window.LoadTOKYO();
    const qsizetype objects =
        test::topLevels<WindowOverview>().size() + window.findChildren<WindowOverview *>().size();
    // Nothing of the overview is made; the main window holds one guarded pointer to it.
    const double neverOpenedMb =
        objects == 0 ? double(sizeof(QPointer<WindowOverview>)) / (1024.0 * 1024.0) : -1;

    // One refresh of all ten areas, from the start of the downloads to the last row drawn.
    WindowOverview overview(env.clock, {});
    WindowOverview::Refresh refresh;
    refresh.areas = window.areas();
    refresh.japanNow = japanTime(env.clock.at);
    refresh.endpoints = env.services.endpoints;
    refresh.prefSet = window.PrefSet;
    refresh.todayAreaDeadlineMs = env.services.todayAreaDeadlineMs;
    QList<double> cpus, walls;
    for (int round = 0; round < 21; ++round) {
        QElapsedTimer wall;
        const double cpu = bench::cpuMs();
        wall.start();
        overview.refresh(refresh);
        while (overview.runningDownloads() > 0)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCoreApplication::processEvents(); // the table's last fit
        const double wallMs = wall.nsecsElapsed() / 1e6;
        const double cpuSpent = bench::cpuMs() - cpu;
        if (round == 0)
            continue; // the first one loads the network stack
        cpus << cpuSpent;
        walls << wallMs;
    }
    std::sort(cpus.begin(), cpus.end());
    std::sort(walls.begin(), walls.end());
    int answered = 0;
    for (const OverviewRow &row : overview.rows())
        answered += row.figure.text.endsWith(u'）');

    bench::reportFigure(QStringLiteral("overview: one refresh of all ten areas, CPU (median)"),
                        QStringLiteral("<= 50 ms"),
                        QStringLiteral("%1 ms").arg(cpus[cpus.size() / 2], 0, 'f', 1));
    bench::reportFigure(QStringLiteral("overview: one refresh of all ten areas, wall (median)"),
                        QStringLiteral("<= 1 s"),
                        QStringLiteral("%1 ms (%2 of 10 rows with a figure)")
                            .arg(walls[walls.size() / 2], 0, 'f', 1)
                            .arg(answered));
    bench::reportFigure(QStringLiteral("overview never opened: idle memory cost"),
                        QStringLiteral("<= 1 MB"),
                        neverOpenedMb < 0 ? QStringLiteral("overview made without opening")
                                          : QStringLiteral("%1 B (no window, no download)")
                                                .arg(sizeof(QPointer<WindowOverview>)));
    return 0;
}
