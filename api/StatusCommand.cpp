#include "api/StatusCommand.h"

#include "api/CheapestHours.h"
#include "core/Areas.h"
#include "core/ConditionalDownload.h"
#include "core/PlatformSeams.h"
#include "core/Proxy.h"
#include "core/SingleInstance.h"
#include "demand/DemandDownload.h"
#include "demand/DemandReading.h"
#include "demand/UsageEvaluation.h"
#include "generation/MixFetch.h"
#include "market/PriceFetch.h"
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

#include <csignal>
#include <memory>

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

// Tomorrow's and today's prices of the area out of a status document, as seen on japanToday.
std::optional<MarketPrices> pricesOfStatus(const QJsonObject &status, QDate japanToday) {
    const QJsonObject price = status.value(QStringLiteral("price")).toObject();
    const QString name = priceAreaName(status.value(QStringLiteral("area")).toString());
    const auto halfHours = [](const QJsonValue &value) -> std::optional<HalfHourPrices> {
        const QJsonArray list = value.toArray();
        if (list.size() != 48)
            return std::nullopt;
        HalfHourPrices prices;
        for (int i = 0; i < 48; ++i)
            if (list.at(i).isDouble())
                prices[std::size_t(i)] = list.at(i).toDouble();
        return prices;
    };
    const std::optional<HalfHourPrices> today = halfHours(price.value(QStringLiteral("today")));
    if (name.isEmpty() || !today)
        return std::nullopt;
    MarketPrices prices;
    prices.today = japanToday;
    prices.todayPrices.insert(name, *today);
    if (const auto tomorrow = halfHours(price.value(QStringLiteral("tomorrow"))))
        prices.tomorrowPrices.insert(name, *tomorrow);
    return prices;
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
    if (!socket.waitForConnected(timeoutMs))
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

StatusInput refreshOnce(const QueryPlaces &places, bool *anyFigure) {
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
    if (reading.kind == DemandReading::Kind::Read) {
        const DemandParse &parse = reading.parse;
        input.stampDate = parse.stampDate.value_or(QString());
        input.stampTime = parse.stampTime.value_or(QString());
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
        known = known || input.mix.has_value();
    }
    if (anyFigure)
        *anyFigure = known;
    return input;
}

int runStatusQuery(const StatusQuery &query, const QueryPlaces &places, FILE *out, FILE *err) {
    // A closed pipe ends a follower through a failed write, not a signal.
    std::signal(SIGPIPE, SIG_IGN);
    const QDeadlineTimer deadline(places.instanceTimeoutMs);
    QLocalSocket socket;
    std::optional<QByteArray> line;
    const bool summary = query.kind == StatusQuery::Kind::Status && !query.json;
    const QByteArray request = query.follow ? QByteArrayLiteral("follow\n")
                               : summary    ? QByteArrayLiteral("summary\n")
                                            : QByteArrayLiteral("status\n");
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
        const StatusDocument document = statusDocument(refreshOnce(places, &anyFigure));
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
        const CheapestAnswer answer = cheapestAhead(pricesOfStatus(status, japanNow.date()),
                                                    status.value(QStringLiteral("area")).toString(),
                                                    japanNow, query.halfHours);
        if (!answer.span) {
            say(err, answer.error);
            return kExitNoWindow;
        }
        writeOut(out, query.json ? cheapestJson(*answer.span)
                                 : (cheapestText(*answer.span) + u'\n').toUtf8());
        return 0;
    }
    if (!query.json) {
        writeOut(out, text.toUtf8());
        return 0;
    }
    if (!writeOut(out, json) || !query.follow || !line)
        return 0;
    // One line each time the figures change, until the instance quits or the reader goes.
    QEventLoop loop;
    QObject::connect(&socket, &QLocalSocket::readyRead, &loop, [&] {
        while (socket.canReadLine())
            if (!writeOut(out, socket.readLine())) {
                loop.quit();
                return;
            }
    });
    QObject::connect(&socket, &QLocalSocket::disconnected, &loop, &QEventLoop::quit);
    if (socket.state() == QLocalSocket::ConnectedState)
        loop.exec();
    return 0;
}

} // namespace kapparo
