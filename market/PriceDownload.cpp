/*
 * Keeps one fiscal year's price file in a cache folder as two sibling files: the body, and its
 * ETag and Last-Modified validators. It also makes one conditional download of that file.
 * readCachedPriceFile and storeCachedPriceFile share the naming in cachePath, and the validators
 * are written in the order the reader expects. PriceDownload sends the cached copy's validators.
 * On a 304 it hands back the cached bytes, and on a 200 the new body with its validators. Any
 * other outcome gives a PriceReply with empty bytes.
 */
#include "market/PriceDownload.h"

#include "core/CacheFile.h"
#include "core/WebRetrieval.h"
#include "market/MarketPrice.h"

#include <QDir>
#include <QFile>

namespace kapparo {

namespace {

// Named by the fiscal year only: nothing from outside chooses the path.
QString cachePath(const QString &folder, int fiscalYear, const char *suffix) {
    return QDir(folder).filePath(
        QStringLiteral("spot_summary_%1.%2").arg(fiscalYear).arg(QLatin1String(suffix)));
}

} // namespace

std::optional<CachedPriceFile> readCachedPriceFile(const QString &folder, int fiscalYear) {
    if (folder.isEmpty())
        return std::nullopt;
    const std::optional<QByteArray> bytes =
        readWholeFile(cachePath(folder, fiscalYear, "csv"), kMaxPriceBytes);
    // An empty body counts as no cache, so the request goes out without conditions and the file
    // comes back whole.
    if (!bytes || bytes->isEmpty())
        return std::nullopt;
    CachedPriceFile cached{*bytes, {}, {}};
    // The validators file may be missing; then etag and lastModified stay empty and no conditional
    // header is sent.
    if (const auto validators = readWholeFile(cachePath(folder, fiscalYear, "validators"), 4096)) {
        // Line one is the ETag and line two the Last-Modified, as storeCachedPriceFile writes
        // them; value() gives an empty array past the end.
        const QList<QByteArray> lines = validators->split('\n');
        cached.etag = headerValue(lines.value(0));
        cached.lastModified = headerValue(lines.value(1));
    }
    return cached;
}

bool storeCachedPriceFile(const QString &folder, int fiscalYear, const CachedPriceFile &file) {
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return false;
    // The validators first: a file without them is only asked for whole again.
    QFile::remove(cachePath(folder, fiscalYear, "validators"));
    // && skips the validators when the body fails to write, so no validators end up beside a body
    // they may not describe.
    return writeWholeFile(cachePath(folder, fiscalYear, "csv"), file.bytes) &&
           writeWholeFile(cachePath(folder, fiscalYear, "validators"),
                          headerValue(file.etag) + '\n' + headerValue(file.lastModified) + '\n');
}

PriceDownload::PriceDownload(const QUrl &url, const ProxySettings &proxy,
                             const std::optional<CachedPriceFile> &cached, int deadlineMs,
                             qint64 maxBytes, QObject *parent)
    : QObject(parent), m_cached(cached) {
    Download request{url, proxy};
    request.deadlineMs = deadlineMs;
    request.maxBytes = maxBytes;
    request.failOnHttpError = true;
    request.headers = {{"Referer", kPriceReferer}};
    // Each conditional header goes only when the cached copy has that validator.
    if (m_cached) {
        if (!m_cached->etag.isEmpty())
            request.headers.append({"If-None-Match", m_cached->etag});
        if (!m_cached->lastModified.isEmpty())
            request.headers.append({"If-Modified-Since", m_cached->lastModified});
    }
    // Parented to this, so deleting the PriceDownload deletes the download with it.
    m_download = new AsyncDownload(request, this);
    connect(m_download, &AsyncDownload::finished, this, &PriceDownload::onFinished);
}

void PriceDownload::onFinished(const DownloadReply &download) {
    PriceReply reply;
    // A 304 without a cached copy matches neither branch and gives the empty, failed reply.
    if (download.status == 304 && m_cached) {
        reply.bytes = m_cached->bytes;
        reply.notModified = true;
    } else if (download.status == 200) {
        reply.bytes = download.body;
        reply.etag = headerValue(download.etag);
        reply.lastModified = headerValue(download.lastModified);
    }
    emit finished(reply);
}

} // namespace kapparo
