// Figures of the refresh: CPU and wall time of one whole refresh against local servers, the
// longest event-loop stall while the servers never answer, the time from start to the first
// complete refresh on screen, and resident memory.
#include "prefs/PrefSlots.h"
#include "tests/support/LocalServer.h"
#include "tests/support/SampleDemand.h"
#include "tests/support/SampleOutage.h"
#include "tests/support/TestSeams.h"
#include "ui/Widgets.h"
#include "ui/Window1.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <cstdio>
#include <ctime>

using namespace kapparo;

namespace {

double cpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

long residentKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

void serveFeed(test::LocalServer &server) {
    server.serve(QStringLiteral("/forecast/html/images/juyo-j.csv"),
                 test::sampleDemandFile(QDateTime::currentDateTime()));
    server.serve(QStringLiteral("/v1.01/TGL/"),
                 test::sampleOutageReply(QDateTime::currentSecsSinceEpoch()));
    server.serve(QStringLiteral("/apps/kapparo/attribute.text"), "<version>0.51</version>");
}

} // namespace

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    registerFontSubstitutions();
    const long rssAtStart = residentKb();

    test::LocalServer server;
    serveFeed(server);
    test::TestEnvironment env;
    env.services.endpoints = {server.baseUrl(), server.baseUrl(), server.baseUrl()};
    env.writePrefFile("<place1group>1A</place1group><place2group>3B</place2group>");

    // Start to first complete refresh on screen.
    QElapsedTimer wall;
    wall.start();
    Window1 window(env.services, readPrefText(env.services.prefFolder));
    window.show();
    window.StartABC();
    QApplication::processEvents();
    const double startMs = wall.nsecsElapsed() / 1e6;
    const long rssIdle = residentKb();

    // One whole refresh, averaged.
    const int rounds = 50;
    double cpu = cpuMs();
    wall.restart();
    for (int i = 0; i < rounds; ++i)
        window.LoadTOKYO();
    const double refreshWall = wall.nsecsElapsed() / 1e6 / rounds;
    const double refreshCpu = (cpuMs() - cpu) / rounds;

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

    std::printf("%-58s %12s %12s\n", "figure", "target", "measured");
    std::printf("%-58s %12s %9.2f ms\n", "start to first complete refresh on screen", "<= 500 ms",
                startMs);
    std::printf("%-58s %12s %9.3f ms\n", "one whole refresh against local servers, CPU time",
                "<= 10 ms", refreshCpu);
    std::printf("%-58s %12s %9.3f ms\n", "one whole refresh against local servers, wall time", "",
                refreshWall);
    std::printf("%-58s %12s %9.2f ms\n", "longest event-loop stall, servers never answer",
                "<= 50 ms", longestGapNs / 1e6);
    std::printf("%-58s %12s %9.1f MB\n", "resident memory after start-up (process)", "<= 35 MB",
                rssIdle / 1024.0);
    std::printf("%-58s %12s %9.1f MB\n", "resident memory before the window (process)", "",
                rssAtStart / 1024.0);
    return 0;
}
