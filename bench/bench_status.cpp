// The scripts' query: `kapparo --status --json` beside a running instance (the real executable
// asking this process, which stands for the running program, over its socket), and the query's
// own refresh against local servers when none runs.
#include "BenchReport.h"

#include "api/StatusCommand.h"
#include "api/StatusDocument.h"
#include "core/Areas.h"
#include "core/SingleInstance.h"
#include "demand/ReserveMargin.h"
#include "market/MarketPrice.h"

#include "tests/support/Fixtures.h"
#include "tests/support/LocalServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>

using namespace kapparo;

namespace {

// Sorts its own copy and takes the upper middle: of 10 runs it returns the sixth smallest, index
// 5. An empty list gives -1.
double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? -1 : values[values.size() / 2];
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Kapparo"));
    // The path of the real executable comes in as a macro from the build, so the query timed below
    // is a separate process start.
    const QString executable = QStringLiteral(KAPPARO_EXECUTABLE);

    // Beside a running instance: this process answers on the socket of a scratch folder.
    QTemporaryDir config;
    const QString prefFolder = config.path();
    SingleInstance instance(prefFolder);
    // Without the claim there is no instance in this process to answer, so the benchmark exits
    // with status 1 and reports nothing.
    if (!instance.claim())
        return 1;
    StatusInput input;
    input.areaKey = QStringLiteral("tokyo");
    input.areaLabel = QStringLiteral("東京エリア");
    input.japanNow = japanTime(QDateTime::currentDateTime());
    // The prices come from the fixture as of 2026-04-18, while japanNow is the real current time.
    input.prices =
        readMarketPrices(test::fixtureBytes(QStringLiteral("jepx_spot_summary_2026_to-0419.csv")),
                         {}, QDate(2026, 4, 18));
    // The document is built once before the runs, so each timing covers the child's start, the
    // socket exchange and the printing, not the building of the document.
    const QByteArray json = statusDocument(input).toJson();
    // The source ignores the request's bytes and returns the same document every time.
    instance.setStatusSource([&json](const QByteArray &) { return json; });

    QList<double> beside;
    for (int run = 0; run < 10; ++run) {
        QProcess query;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The child looks for a running instance under this configuration folder, which is the
        // scratch folder this process claimed.
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), prefFolder);
        query.setProcessEnvironment(environment);
        QEventLoop loop;
        QObject::connect(&query, &QProcess::finished, &loop, &QEventLoop::quit);
        QElapsedTimer wall;
        wall.start();
        query.start(executable, {QStringLiteral("--status"), QStringLiteral("--json")});
        // The nested loop waits for the child and also runs this process's events, so the instance
        // can answer the child's request while the child is running.
        loop.exec();
        beside << wall.nsecsElapsed() / 1e6;
        // The output must match the document byte for byte; a mismatch is only printed, and its
        // time still counts in the median.
        if (query.readAllStandardOutput() != json)
            std::fprintf(stderr, "the query did not print the instance's document\n");
    }
    bench::reportFigure(QStringLiteral("`kapparo --status --json` beside a running instance, wall"),
                        QStringLiteral("<= 100 ms"),
                        QStringLiteral("%1 ms (median of 10)").arg(median(beside), 0, 'f', 1));

    // Alone: the query's own refresh against local servers (demand file, reserve, prices).
    QTemporaryDir aloneConfig, cache;
    QDir(aloneConfig.path()).mkpath(QStringLiteral("."));
    // Area "tokyo" makes the refresh fetch the today's-layout file, which is served below at the
    // juyo-d1-j path.
    saveAreaKey(aloneConfig.path(), QStringLiteral("tokyo"));
    test::LocalServer server;
    server.serve(QStringLiteral("/forecast/html/images/juyo-d1-j.csv"),
                 test::fixtureBytes(QStringLiteral("tokyo_juyo-d1-j_2026-02-05_1540.csv")));
    QueryPlaces places;
    places.prefFolder = aloneConfig.path();
    places.cacheFolder = cache.path();
    // All five bases point at the one local server, so no request of the refresh leaves the
    // machine.
    places.endpoints.forecastBase = places.endpoints.outageBase = places.endpoints.areaBase =
        places.endpoints.reserveBase = places.endpoints.priceBase = server.baseUrl();
    const QDate today = japanTime(QDateTime::currentDateTime()).date();
    const QUrl reserve =
        reserveDownloadUrl(loadReserveAddress(places.prefFolder), today, places.endpoints);
    // The reserve address is built the same way the refresh builds it, and it is served under its
    // path plus its encoded query, so the request matches that entry exactly.
    server.serve(reserve.path() + u'?' + reserve.query(QUrl::FullyEncoded), QByteArray("x"));
    // The price file's name carries fiscalYear(today), so it matches whatever today's date is.
    server.serve(QStringLiteral("/js/csv_read.php?dir=spot_summary&file=spot_summary_%1.csv")
                     .arg(fiscalYear(today)),
                 test::fixtureBytes(QStringLiteral("jepx_spot_summary_2026_to-0419.csv")));
    QList<double> alone;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer wall;
        wall.start();
        bool any = false;
        const QByteArray document = statusDocument(refreshOnce(places, &any)).toJson();
        alone << wall.nsecsElapsed() / 1e6;
        // Both checks only print a warning; the run's time is already recorded.
        if (!any || document.isEmpty())
            std::fprintf(stderr, "the query's own refresh had no figure\n");
    }
    bench::reportFigure(
        QStringLiteral("`kapparo --status --json` alone against local servers: its refresh, wall"),
        QStringLiteral("<= 1 s"),
        QStringLiteral("%1 ms (median of 5, without the process start measured above)")
            .arg(median(alone), 0, 'f', 1));
    return 0;
}
