/*
 * Turns a SourceRequest into a Download for the retrieval layer, either waited for through
 * retrieveSource or run in the background by ConditionalDownload. The constructor drops a cached
 * copy that came from another address or no longer reads, makes the request conditional on the
 * rest, and starts an AsyncDownload owned by this object. arrived turns its reply into a
 * SourceReply, and keep() stores what a 200 left behind.
 */
#include "core/ConditionalDownload.h"

#include "core/WebRetrieval.h"

namespace kapparo {

namespace {

Download downloadOf(const SourceRequest &request) {
    Download download{request.url, request.proxy};
    download.deadlineMs = request.deadlineMs;
    download.maxBytes = request.maxBytes;
    download.failOnHttpError = true;
    download.headers = request.headers;
    return download;
}

} // namespace

QByteArray retrieveSource(const SourceRequest &request) {
    return retrieve(downloadOf(request));
}

ConditionalDownload::ConditionalDownload(const SourceRequest &request, QObject *parent)
    : QObject(parent), m_request(request),
      m_cached(readCachedCopy(request.cacheBase, request.maxBytes)) {
    // The validators count for the address they came with (a new month or year is a new file).
    if (m_cached && (m_cached->url != request.url ||
                     (request.cachedStillReads && !request.cachedStillReads(m_cached->bytes))))
        m_cached.reset();
    Download download = downloadOf(request);
    if (m_cached) {
        if (!m_cached->etag.isEmpty())
            download.headers.append({"If-None-Match", m_cached->etag});
        if (!m_cached->lastModified.isEmpty())
            download.headers.append({"If-Modified-Since", m_cached->lastModified});
    }
    auto *async = new AsyncDownload(download, this);
    connect(async, &AsyncDownload::finished, this, &ConditionalDownload::arrived);
}

void ConditionalDownload::arrived(const DownloadReply &download) {
    SourceReply reply;
    // A 304 stands for the cached copy only when one was kept; without one, or on any status but
    // 200, the reply stays empty.
    if (download.status == 304 && m_cached) {
        reply.bytes = m_cached->bytes;
        reply.notModified = true;
    } else if (download.status == 200) {
        reply.bytes = download.body;
        // The new file is only remembered here; keep() writes it once the caller has found the
        // bytes readable.
        m_new = {download.body, m_request.url, headerValue(download.etag),
                 headerValue(download.lastModified)};
    }
    emit finished(reply);
}

bool ConditionalDownload::keep() const {
    // Nothing is written when no 200 body was remembered, so keep() after a 304 or a failure
    // returns false.
    return !m_new.bytes.isEmpty() && storeCachedCopy(m_request.cacheBase, m_new);
}

} // namespace kapparo
