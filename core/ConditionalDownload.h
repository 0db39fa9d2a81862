#pragma once

#include "core/CacheFile.h"
#include "core/Proxy.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>
#include <utility>

namespace kapparo {

class AsyncDownload;
struct DownloadReply;

// One source's file, asked for without waiting: the preferences' proxy, a hard deadline over the
// whole download, a size cap, an error status taken as a failure, and, where the source keeps a
// cached copy, conditional on that copy (If-None-Match / If-Modified-Since) when it came from the
// same address and still reads.
struct SourceRequest {
    QUrl url;
    ProxySettings proxy;
    int deadlineMs = 15000;
    qint64 maxBytes = 4 * 1024 * 1024;
    QList<std::pair<QByteArray, QByteArray>> headers; // sent as they are (a Referer)
    QString cacheBase;                                // the cached copy (CachedCopy), or none
    // Whether the cached copy may stand as the condition: one that no longer reads (cut, altered,
    // without its day) would be answered 304 for as long as the server's file stays the same.
    std::function<bool(const QByteArray &)> cachedStillReads;
};

// The same download waited for (the event loop runs meanwhile), without a cached copy: the body,
// empty on any failure.
QByteArray retrieveSource(const SourceRequest &request);

// What the server gave: the new file, or the cached copy on 304; empty on any failure.
struct SourceReply {
    QByteArray bytes;
    bool notModified = false;
    bool isNew() const { return !bytes.isEmpty() && !notModified; }
};

// It says finished once; the source reads the bytes and, when they read, keep()s a new file as
// the cached copy. Deleting it ends the download without a word.
class ConditionalDownload : public QObject {
    Q_OBJECT
public:
    explicit ConditionalDownload(const SourceRequest &request, QObject *parent = nullptr);
    // Keeps the new file of the reply as the cached copy, with its validators.
    bool keep() const;

signals:
    void finished(const kapparo::SourceReply &reply);

private:
    void arrived(const DownloadReply &download);

    SourceRequest m_request;
    std::optional<CachedCopy> m_cached;
    CachedCopy m_new;
};

} // namespace kapparo
