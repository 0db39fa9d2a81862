#pragma once

#include "core/Endpoints.h"
#include "core/Proxy.h"
#include "market/MarketPrice.h"

#include <QDate>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace kapparo {

class ConditionalDownload;
struct SourceReply;

// Where the last good copy of a fiscal year's price file is kept (CachedCopy): named by the fiscal
// year only, so that nothing from outside chooses the path.
QString priceCacheBase(const QString &cacheFolder, int fiscalYear);

// Fetches the price files a day needs, one after the other: its fiscal year's and, on March 31,
// the next year's for tomorrow. Each is a ConditionalDownload (with the exchange's Referer) on its
// cached copy where that copy reads and holds its day, and a new file that reads becomes the cached
// copy. It says finished once, with the prices the replies give (nothing when they hold no prices
// of the day). Deleting it ends the download without a word.
class PriceFetch : public QObject {
    Q_OBJECT
public:
    struct Request {
        QString address; // the yearly file's address, {FY} for the fiscal year
        Endpoints endpoints;
        ProxySettings proxy;
        QString cacheFolder;
        int deadlineMs = kPriceDeadlineMs;
        QDate japanToday;
    };
    explicit PriceFetch(const Request &request, QObject *parent = nullptr);

signals:
    void finished(const std::optional<kapparo::MarketPrices> &prices);

private:
    void fetchNext();
    void arrived();

    Request m_request;
    QList<int> m_years;
    QList<QByteArray> m_files;
    QList<bool> m_newFile;
    QList<ConditionalDownload *> m_downloads;
};

// Today's prices (and tomorrow's where known) out of the cached files: a start without network
// still shows them.
std::optional<MarketPrices> cachedMarketPrices(const QString &cacheFolder, QDate japanToday);

} // namespace kapparo
