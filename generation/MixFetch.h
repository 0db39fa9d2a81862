#pragma once

#include "core/Proxy.h"
#include "generation/GenerationMix.h"

#include <QByteArray>
#include <QDate>
#include <QObject>
#include <QString>
#include <QUrl>

#include <optional>

namespace kapparo {

class AsyncDownload;
struct DownloadReply;

// A month file is 100 to 200 KB: a larger body is taken as a failed download.
inline constexpr qint64 kMaxMixBytes = 4 * 1024 * 1024;
inline constexpr int kMixDeadlineMs = 15000;

// The last good copy of an area's generation results file, with the address it came from and its
// validators, in the cache folder. Nothing when there is none or the area key is no plain name.
struct CachedMixFile {
    QByteArray bytes;
    QUrl url;
    QByteArray etag, lastModified;
};
std::optional<CachedMixFile> readCachedMixFile(const QString &folder, const QString &areaKey);
// Replaces the cached copy atomically; false when it cannot be written.
bool storeCachedMixFile(const QString &folder, const QString &areaKey, const CachedMixFile &file);

// Fetches an area's generation results file once without waiting: conditional on the cached copy
// of the same address (If-None-Match / If-Modified-Since; a 304 reads the cached copy), the
// preferences' proxy, a hard deadline over the whole download and a size cap. A file that reads
// becomes the cached copy. It says finished once, with today's and yesterday's half hours
// (nothing when the reply holds none). Deleting it ends the download without a word.
class MixFetch : public QObject {
    Q_OBJECT
public:
    struct Request {
        QUrl url;
        QString areaKey;
        ProxySettings proxy;
        QString cacheFolder;
        int deadlineMs = kMixDeadlineMs;
        QDate japanToday;
    };
    explicit MixFetch(const Request &request, QObject *parent = nullptr);

signals:
    void finished(const std::optional<kapparo::GenerationMix> &mix);

private:
    void arrived(const DownloadReply &reply);

    Request m_request;
    std::optional<CachedMixFile> m_cached;
};

// Today's half hours out of the cached copy: a start without network still shows them.
std::optional<GenerationMix> cachedGenerationMix(const QString &cacheFolder, const QString &areaKey,
                                                 QDate japanToday);

} // namespace kapparo
