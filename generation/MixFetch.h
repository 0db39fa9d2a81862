#pragma once

#include "core/Proxy.h"
#include "generation/GenerationMix.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <QUrl>

#include <optional>

namespace kapparo {

class ConditionalDownload;
struct SourceReply;

// A month file is 100 to 200 KB: a larger body is taken as a failed download.
inline constexpr qint64 kMaxMixBytes = 4 * 1024 * 1024;
inline constexpr int kMixDeadlineMs = 15000;

// Where the last good copy of an area's generation results file is kept (CachedCopy): named by
// the area key only, and only a plain one; nothing otherwise.
QString mixCacheBase(const QString &folder, const QString &areaKey);

// Fetches an area's generation results file once, as a ConditionalDownload on the cached copy of
// the same address (a 304 reads the cached copy). A file that reads becomes the cached copy. It
// says finished once, with today's and yesterday's half hours (nothing when the reply holds none).
// Deleting it ends the download without a word.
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
    void arrived(const SourceReply &reply);

    Request m_request;
    ConditionalDownload *m_download;
};

// Today's half hours out of the cached copy: a start without network still shows them.
std::optional<GenerationMix> cachedGenerationMix(const QString &cacheFolder, const QString &areaKey,
                                                 QDate japanToday);

} // namespace kapparo
