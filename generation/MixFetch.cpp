#include "generation/MixFetch.h"

#include "core/CacheFile.h"
#include "core/WebRetrieval.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace kapparo {

namespace {

// Named by the area key only, and only a plain one: nothing else from outside chooses the path.
QString cachePath(const QString &folder, const QString &areaKey, const char *suffix) {
    static const QRegularExpression plain(QStringLiteral("^[a-z0-9_]{1,40}$"));
    if (folder.isEmpty() || !plain.match(areaKey).hasMatch())
        return {};
    return QDir(folder).filePath(
        QStringLiteral("eria_jukyu_%1.%2").arg(areaKey, QLatin1String(suffix)));
}

} // namespace

std::optional<CachedMixFile> readCachedMixFile(const QString &folder, const QString &areaKey) {
    const std::optional<QByteArray> bytes =
        readWholeFile(cachePath(folder, areaKey, "csv"), kMaxMixBytes);
    if (!bytes || bytes->isEmpty())
        return std::nullopt;
    CachedMixFile cached{*bytes, {}, {}, {}};
    if (const auto validators = readWholeFile(cachePath(folder, areaKey, "validators"), 8192)) {
        const QList<QByteArray> lines = validators->split('\n');
        cached.url = QUrl(QString::fromUtf8(headerValue(lines.value(0))));
        cached.etag = headerValue(lines.value(1));
        cached.lastModified = headerValue(lines.value(2));
    }
    return cached;
}

bool storeCachedMixFile(const QString &folder, const QString &areaKey, const CachedMixFile &file) {
    const QString csv = cachePath(folder, areaKey, "csv");
    if (csv.isEmpty() || !QDir().mkpath(folder))
        return false;
    // The validators first: a file without them is only asked for whole again.
    QFile::remove(cachePath(folder, areaKey, "validators"));
    return writeWholeFile(csv, file.bytes) &&
           writeWholeFile(cachePath(folder, areaKey, "validators"),
                          headerValue(file.url.toEncoded()) + '\n' + headerValue(file.etag) + '\n' +
                              headerValue(file.lastModified) + '\n');
}

MixFetch::MixFetch(const Request &request, QObject *parent)
    : QObject(parent), m_request(request),
      m_cached(readCachedMixFile(request.cacheFolder, request.areaKey)) {
    Download download{request.url, request.proxy};
    download.deadlineMs = request.deadlineMs;
    download.maxBytes = kMaxMixBytes;
    download.failOnHttpError = true;
    // The validators count for the address they came with (a new month is a new file).
    if (m_cached && m_cached->url == request.url) {
        if (!m_cached->etag.isEmpty())
            download.headers.append({"If-None-Match", m_cached->etag});
        if (!m_cached->lastModified.isEmpty())
            download.headers.append({"If-Modified-Since", m_cached->lastModified});
    }
    auto *async = new AsyncDownload(download, this);
    connect(async, &AsyncDownload::finished, this, &MixFetch::arrived);
}

void MixFetch::arrived(const DownloadReply &reply) {
    std::optional<GenerationMix> mix;
    if (reply.status == 304 && m_cached && m_cached->url == m_request.url) {
        mix = readGenerationMix(m_cached->bytes, m_request.japanToday);
    } else if (reply.status == 200) {
        mix = readGenerationMix(reply.body, m_request.japanToday);
        // Only a file that reads is kept as the last good one.
        if (mix)
            storeCachedMixFile(m_request.cacheFolder, m_request.areaKey,
                               {reply.body, m_request.url, headerValue(reply.etag),
                                headerValue(reply.lastModified)});
    }
    emit finished(mix);
}

std::optional<GenerationMix> cachedGenerationMix(const QString &cacheFolder, const QString &areaKey,
                                                 QDate japanToday) {
    const std::optional<CachedMixFile> cached = readCachedMixFile(cacheFolder, areaKey);
    return cached ? readGenerationMix(cached->bytes, japanToday) : std::nullopt;
}

} // namespace kapparo
