#pragma once

#include "core/Endpoints.h"
#include "core/Proxy.h"
#include "market/MarketPrice.h"
#include "market/PriceDownload.h"

#include <QDate>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace kapparo {

// Fetches the price files a day needs, one after the other: its fiscal year's and, on March 31,
// the next year's for tomorrow. Each is asked on condition of its cached copy when that copy
// reads and holds its day (else whole), and a file read whole becomes the new cached copy. It says finished once, with the prices the replies give
// (nothing when they hold no prices of the day). Deleting it ends the download without a word.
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
    QList<PriceReply> m_replies;
};

// Today's prices (and tomorrow's where known) out of the cached files: a start without network
// still shows them.
std::optional<MarketPrices> cachedMarketPrices(const QString &cacheFolder, QDate japanToday);

} // namespace kapparo
