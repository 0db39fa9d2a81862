#include "api/StatusCommand.h"

#include "api/CheapestHours.h"
#include "api/StatusService.h"
#include "core/Areas.h"
#include "core/ConditionalDownload.h"
#include "core/PlatformSeams.h"
#include "core/Proxy.h"
#include "core/SingleInstance.h"
#include "demand/DemandDownload.h"
#include "demand/DemandReading.h"
#include "demand/TodayDemandParser.h"
#include "demand/UsageEvaluation.h"
#include "generation/MixFetch.h"
#include "market/PriceFetch.h"
#include "market/PricePlan.h"
#include "prefs/PrefSlots.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QScopeGuard>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace kapparo {

namespace {

// Writes the whole text; false once the reader has gone (a closed pipe).
bool writeOut(FILE *file, const QByteArray &bytes) {
    if (std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), file) !=
        std::size_t(bytes.size()))
        return false;
    return std::fflush(file) == 0;
}

void say(FILE *err, const QString &message) {
    writeOut(err, (QStringLiteral("kapparo: ") + message + u'\n').toUtf8());
}

// Starts a source's fetch beside the others: what it brings replaces `value` where it reads, and
// the loop ends when the last of them has finished.
template <typename Fetch, typename Value>
std::unique_ptr<Fetch> fetchBeside(const typename Fetch::Request &request,
                                   std::optional<Value> &value, QEventLoop &loop, int &waiting) {
    auto fetch = std::make_unique<Fetch>(request);
    ++waiting;
    QObject::connect(fetch.get(), &Fetch::finished, &loop,
                     [&value, &loop, &waiting](const std::optional<Value> &read) {
                         if (read)
                             value = read;
                         if (--waiting == 0)
                             loop.quit();
                     });
    return fetch;
}

// Connects to the instance of the folder and sends a request; nothing when none listens.
bool connectInstance(QLocalSocket &socket, const QString &prefFolder, const QByteArray &request,
                     int timeoutMs) {
    if (prefFolder.isEmpty())
        return false;
    socket.connectToServer(SingleInstance::serverName(prefFolder));
    // A socket with no one listening (left by a killed instance) or none at all is refused at
    // once: nothing to wait for.
    if (socket.state() == QLocalSocket::UnconnectedState || !socket.waitForConnected(timeoutMs))
        return false;
    socket.write(request);
    return socket.waitForBytesWritten(timeoutMs);
}

std::optional<QByteArray> readLine(QLocalSocket &socket, QDeadlineTimer deadline) {
    while (!socket.canReadLine()) {
        if (deadline.hasExpired() || socket.state() != QLocalSocket::ConnectedState)
            return std::nullopt;
        socket.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
    }
    QByteArray line = socket.readLine(16 * 1024 * 1024);
    if (!line.endsWith('\n') || !QJsonDocument::fromJson(line).isObject())
        return std::nullopt;
    return line;
}

} // namespace

QueryPlaces defaultQueryPlaces() {
    QueryPlaces places;
    places.prefFolder = defaultPrefFolder();
    places.cacheFolder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    places.endpoints = Endpoints::fromBuild();
    return places;
}

std::optional<QByteArray> askRunningInstance(const QString &prefFolder, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    if (!connectInstance(socket, prefFolder, QByteArrayLiteral("status\n"), timeoutMs))
        return std::nullopt;
    return readLine(socket, deadline);
}

StatusInput refreshOnce(const QueryPlaces &places, bool *anyFigure, QString *planError) {
    QStringList prefSet = emptyPrefSet();
    const QString preftext = readPrefText(places.prefFolder);
    fillSlots(prefSet, preftext);
    // The area as the program would start with it; nothing is written for a first start.
    const QString firstKey = firstStartAreaKey(
        !preftext.isEmpty() || QFileInfo::exists(QDir(places.prefFolder).filePath(kPrefFileName)),
        readAreaKey(places.prefFolder));
    const AreaTable areas = loadAreaTable(places.prefFolder);
    const Area area =
        areaFor(areas, firstKey.isEmpty() ? readAreaKey(places.prefFolder) : firstKey);
    const Services defaults;

    StatusInput input;
    input.areaKey = area.key;
    input.areaLabel = area.label;
    input.japanNow = japanTime(QDateTime::currentDateTime());
    const QDate today = input.japanNow.date();
    bool known = false;

    const auto read = [&](QDate day) {
        return downloadDemand(area, day, places.endpoints, prefSet, defaults.downloadDeadlineMs,
                              defaults.todayAreaDeadlineMs);
    };
    DemandReading reading = read(today);
    if (wantsPreviousDay(reading, area, input.japanNow))
        reading = preferredReading(reading, read(today.addDays(-1)));
    input.demandFailed = reading.kind != DemandReading::Kind::Read;
    input.outlook.unavailable = input.demandFailed;
    if (reading.kind == DemandReading::Kind::Read) {
        const DemandParse &parse = reading.parse;
        input.stampDate = parse.stampDate.value_or(QString());
        input.stampTime = parse.stampTime.value_or(QString());
        // The window's note on a file more than two hours old.
        input.stale = !frozenStampNote(parse, input.japanNow).isEmpty();
        if (showsRow(parse) && !awaitsFigure(parse) && parse.capacity) {
            const UsageView view = evaluateUsage(prefSet[17], parse.rowDemand, parse.rowTime,
                                                 parse.rowDateTime, *parse.capacity, 0);
            input.usagePercent = view.wariai;
            input.usageTime = usageTimeText(prefSet[17], parse.rowTime, parse.rowDateTime);
            bool isNumber = false;
            if (const int demand = parse.rowDemand.trimmed().toInt(&isNumber); isNumber)
                input.demand = demand;
            if (*parse.capacity > 0)
                input.supply = *parse.capacity;
            known = true;
        }
        input.outlook = outlookOfDay(reading, today);
        if (!area.isLegacy()) {
            input.solar = latestSolarShare(parse);
            input.solarDay = fileDay(reading);
        }
    }

    if (!area.isLegacy()) {
        if (const std::optional<ReserveTable> table = readReserveDownload(retrieveSource(
                {reserveDownloadUrl(loadReserveAddress(places.prefFolder), today, places.endpoints),
                 proxyFromSlots(prefSet), defaults.reserveDeadlineMs, kReserveMaxBytes}))) {
            input.reserve = areaReserve(*table, areaShortName(area.key), today);
            known = known || input.reserve.has_value();
        }
    }

    // The price file and the generation results come in side by side, each from its cached copy
    // until its download brings a file that reads.
    QEventLoop loop;
    int waiting = 0;
    std::optional<MarketPrices> prices;
    std::unique_ptr<PriceFetch> priceFetch;
    if (!area.isLegacy() && !priceAreaName(area.key).isEmpty()) {
        prices = cachedMarketPrices(places.cacheFolder, today);
        priceFetch = fetchBeside<PriceFetch>({loadPriceAddress(places.prefFolder), places.endpoints,
                                              proxyFromSlots(prefSet), places.cacheFolder,
                                              defaults.priceDeadlineMs, today},
                                             prices, loop, waiting);
    }
    std::optional<GenerationMix> mix;
    std::unique_ptr<MixFetch> mixFetch;
    const QString mixAddress =
        area.isLegacy() ? QString() : loadMixAddress(places.prefFolder, area.key);
    if (!mixAddress.isEmpty()) {
        mix = cachedGenerationMix(places.cacheFolder, area.key, today);
        mixFetch = fetchBeside<MixFetch>({mixFileUrl(mixAddress, today, places.endpoints), area.key,
                                          proxyFromSlots(prefSet), places.cacheFolder,
                                          kMixDeadlineMs, today},
                                         mix, loop, waiting);
    }
    if (waiting > 0)
        loop.exec();
    if (priceFetch) {
        input.prices = pricesOfDay(prices, today);
        known = known || input.prices.has_value();
    }
    if (mixFetch) {
        input.mix = mixStatus(mix, input.japanNow);
        input.mixLine = mixLine(mix, input.japanNow);
        input.curtailmentLine = curtailmentLine(mix, input.japanNow);
        known = known || input.mix.has_value();
    }
    // The plan as the window reads it: a bad hand-edited value leaves none.
    if (!area.isLegacy()) {
        const PlanReading plan = readPlan(places.prefFolder);
        input.plan = plan.plan;
        if (planError)
            *planError = plan.error;
    }
    if (anyFigure)
        *anyFigure = known;
    return input;
}

namespace {

// Whether the reader of the pipe on fd has gone: its write end then polls as an error or hang-up.
bool readerGone(int fd) {
    pollfd entry{fd, POLLOUT, 0};
    return ::poll(&entry, 1, 0) == 1 && (entry.revents & (POLLERR | POLLHUP | POLLNVAL));
}

// How often a follower without a session bus tries the socket, and how often it tries again
// when a new instance's bus name came before its socket answered.
constexpr int kFollowRetryMs = 2000;

// SIGINT and SIGTERM, turned into a byte on a pipe that the event loop reads.
int g_signalPipe[2] = {-1, -1};
void onEndSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[1], &byte, 1);
}

// One line each time the figures change: the running instance's lines, and where none runs, one
// refresh of its own and then a wait for an instance to start. Ends only when the reader goes or
// on SIGINT or SIGTERM, with 0.
int followStatus(const QueryPlaces &places, FILE *out) {
    QEventLoop loop;
    bool ended = false;
    const auto end = [&] {
        ended = true;
        loop.quit();
    };
    const auto print = [&](const QByteArray &line) {
        if (!ended && !writeOut(out, line))
            end();
    };

    // A reader that closes the pipe is noticed at once, not at the next line written.
    std::unique_ptr<QSocketNotifier> hangUp;
    const int outFd = fileno(out);
    struct stat outInfo {};
    if (outFd >= 0 && ::fstat(outFd, &outInfo) == 0 && S_ISFIFO(outInfo.st_mode)) {
        // A pipe's write end never polls readable: the notifier wakes on its error or hang-up.
        hangUp = std::make_unique<QSocketNotifier>(outFd, QSocketNotifier::Read);
        QObject::connect(hangUp.get(), &QSocketNotifier::activated, &loop, [&] {
            if (readerGone(outFd))
                end();
            else
                hangUp->setEnabled(false);
        });
    }
    std::unique_ptr<QSocketNotifier> signalled;
    struct sigaction previous[2]{};
    if (::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) == 0) {
        struct sigaction action {};
        action.sa_handler = onEndSignal;
        ::sigemptyset(&action.sa_mask);
        ::sigaction(SIGINT, &action, &previous[0]);
        ::sigaction(SIGTERM, &action, &previous[1]);
        signalled = std::make_unique<QSocketNotifier>(g_signalPipe[0], QSocketNotifier::Read);
        QObject::connect(signalled.get(), &QSocketNotifier::activated, &loop, end);
    }
    const auto cleanUp = qScopeGuard([&] {
        if (!signalled)
            return;
        signalled.reset();
        ::sigaction(SIGINT, &previous[0], nullptr);
        ::sigaction(SIGTERM, &previous[1], nullptr);
        ::close(g_signalPipe[0]);
        ::close(g_signalPipe[1]);
        g_signalPipe[0] = g_signalPipe[1] = -1;
    });

    // The instance followed, or none. An instance announces itself on the session bus once its
    // socket listens; without a bus, the socket is tried now and then.
    QLocalSocket *instance = nullptr;
    std::vector<std::unique_ptr<QLocalSocket>> sockets; // followed, and those that have quit
    QDBusConnection bus = QDBusConnection::sessionBus();
    QDBusServiceWatcher watcher;
    QTimer retry;
    retry.setInterval(kFollowRetryMs);
    const auto attach = [&]() -> bool {
        if (instance || ended)
            return instance != nullptr;
        auto socket = std::make_unique<QLocalSocket>();
        if (!connectInstance(*socket, places.prefFolder, QByteArrayLiteral("follow\n"),
                             places.instanceTimeoutMs))
            return false;
        const std::optional<QByteArray> first =
            readLine(*socket, QDeadlineTimer(places.instanceTimeoutMs));
        if (!first)
            return false;
        print(*first);
        QLocalSocket *const followed = socket.get();
        sockets.push_back(std::move(socket));
        instance = followed;
        const auto drain = [&, followed] {
            while (followed->canReadLine())
                print(followed->readLine());
        };
        // The instance quit: its lines are all printed, and the next one to start is followed.
        const auto lost = [&, followed, drain] {
            drain();
            if (instance != followed)
                return;
            instance = nullptr;
            if (!bus.isConnected())
                retry.start();
        };
        QObject::connect(followed, &QLocalSocket::readyRead, &loop, drain);
        QObject::connect(followed, &QLocalSocket::disconnected, &loop, lost);
        // What came with the first line, and a close that came with it, signal nothing more.
        drain();
        if (followed->state() != QLocalSocket::ConnectedState)
            lost();
        return true;
    };

    QObject::connect(&retry, &QTimer::timeout, &loop, [&] {
        if (attach() && bus.isConnected())
            retry.stop();
    });
    if (bus.isConnected()) {
        watcher.setConnection(bus);
        watcher.setWatchMode(QDBusServiceWatcher::WatchForRegistration);
        watcher.addWatchedService(kStatusService);
        // The name can come a moment before the socket answers: tried again until it does.
        QObject::connect(&watcher, &QDBusServiceWatcher::serviceRegistered, &loop, [&] {
            if (!attach())
                retry.start();
        });
    } else {
        retry.start();
    }

    if (!attach())
        print(statusDocument(refreshOnce(places, nullptr)).toJson());
    if (!ended)
        loop.exec();
    // Closed quietly: a socket's close must not call back into what is being torn down.
    for (const std::unique_ptr<QLocalSocket> &socket : sockets)
        QObject::disconnect(socket.get(), nullptr, nullptr, nullptr);
    sockets.clear();
    return 0;
}

} // namespace

int runStatusQuery(const StatusQuery &query, const QueryPlaces &places, FILE *out, FILE *err) {
    // A closed pipe ends a follower through a failed write or its hang-up, not a signal.
    std::signal(SIGPIPE, SIG_IGN);
    if (query.follow && query.json && query.kind == StatusQuery::Kind::Status)
        return followStatus(places, out);
    const QDeadlineTimer deadline(places.instanceTimeoutMs);
    QLocalSocket socket;
    std::optional<QByteArray> line;
    const bool summary = query.kind == StatusQuery::Kind::Status && !query.json;
    const QByteArray request =
        summary ? QByteArrayLiteral("summary\n") : QByteArrayLiteral("status\n");
    if (connectInstance(socket, places.prefFolder, request, places.instanceTimeoutMs)) {
        if (summary) {
            // The summary ends where the instance closes the socket.
            while (socket.state() == QLocalSocket::ConnectedState && !deadline.hasExpired())
                socket.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
            const QByteArray text = socket.readAll();
            if (socket.state() != QLocalSocket::ConnectedState && !text.isEmpty()) {
                writeOut(out, text);
                return 0;
            }
        } else {
            line = readLine(socket, deadline);
        }
    }

    QJsonObject status;
    QByteArray json;
    QString text;
    if (line) {
        json = *line;
        status = QJsonDocument::fromJson(json).object();
    } else {
        socket.abort();
        bool anyFigure = false;
        QString planError;
        const StatusDocument document = statusDocument(refreshOnce(places, &anyFigure, &planError));
        if (!planError.isEmpty())
            say(err, planError);
        if (!anyFigure) {
            say(err, QStringLiteral(
                         "数値を取得できませんでした。インターネット接続や設定を確認して下さい。"));
            return kExitNoFigures;
        }
        json = document.toJson();
        text = document.toText();
        status = document.json();
    }

    if (query.kind == StatusQuery::Kind::Cheapest) {
        const QDateTime japanNow = japanTime(QDateTime::currentDateTime());
        const CheapestAnswer answer =
            cheapestOfStatus(status, japanNow, query.halfHours, query.market);
        if (!answer.span) {
            say(err, answer.error);
            return kExitNoWindow;
        }
        writeOut(out, query.json ? cheapestJson(*answer.span)
                                 : (cheapestText(*answer.span) + u'\n').toUtf8());
        return 0;
    }
    writeOut(out, query.json ? json : text.toUtf8());
    return 0;
}

} // namespace kapparo
