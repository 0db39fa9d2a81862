#pragma once

#include "core/Proxy.h"
#include "core/WebRetrieval.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

namespace kapparo {

// What one download of a yearly price file gave.
struct PriceReply {
    QByteArray bytes;         // the file: the new one, or the cached one on 304; empty on failure
    bool notModified = false; // the server said the cached copy is current
    QByteArray etag, lastModified; // the validators of a new file, to keep with it
};

// The cached copy of a fiscal year's price file and its validators, in folder (the application's
// cache folder). Nothing when there is none.
struct CachedPriceFile {
    QByteArray bytes;
    QByteArray etag, lastModified;
};
std::optional<CachedPriceFile> readCachedPriceFile(const QString &folder, int fiscalYear);
// Replaces the cached copy atomically; false when it cannot be written.
bool storeCachedPriceFile(const QString &folder, int fiscalYear, const CachedPriceFile &file);

// Asks for one yearly price file without waiting: the exchange's Referer, conditional on the
// cached copy (If-None-Match / If-Modified-Since), the preferences' proxy, a hard deadline over the
// whole download and a size cap (a larger or endless body is a failure). It says finished once.
class PriceDownload : public QObject {
    Q_OBJECT
public:
    PriceDownload(const QUrl &url, const ProxySettings &proxy,
                  const std::optional<CachedPriceFile> &cached, int deadlineMs, qint64 maxBytes,
                  QObject *parent = nullptr);

signals:
    void finished(const kapparo::PriceReply &reply);

private:
    void onFinished(const DownloadReply &download);

    std::optional<CachedPriceFile> m_cached;
    AsyncDownload *m_download;
};

} // namespace kapparo
