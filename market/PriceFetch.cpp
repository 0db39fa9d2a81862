#include "market/PriceFetch.h"

namespace kapparo {

PriceFetch::PriceFetch(const Request &request, QObject *parent)
    : QObject(parent), m_request(request) {
    const QDate today = request.japanToday;
    m_years = {fiscalYear(today)};
    if (fiscalYear(today.addDays(1)) != fiscalYear(today))
        m_years << fiscalYear(today.addDays(1)); // March 31: tomorrow is in the next file
    fetchNext();
}

void PriceFetch::fetchNext() {
    const int year = m_years[m_replies.size()];
    const QDate tomorrow = m_request.japanToday.addDays(1);
    const QDate first = m_replies.isEmpty() ? m_request.japanToday : tomorrow;
    std::optional<CachedPriceFile> cached = readCachedPriceFile(m_request.cacheFolder, year);
    // A cached copy that does not read (cut, altered) or lacks its day is no condition: the
    // server would answer 304 to it for as long as the exchange's file stays the same.
    if (cached) {
        const std::optional<PriceFile> read = readPriceFile(cached->bytes, first, tomorrow);
        if (!read || !read->days.contains(first))
            cached->etag = cached->lastModified = QByteArray();
    }
    auto *download =
        new PriceDownload(priceFileUrl(m_request.address, year, m_request.endpoints),
                          m_request.proxy, cached, m_request.deadlineMs, kMaxPriceBytes, this);
    connect(download, &PriceDownload::finished, this, [this, download](const PriceReply &reply) {
        download->deleteLater();
        m_replies << reply;
        if (m_replies.size() < m_years.size())
            fetchNext();
        else
            arrived();
    });
}

void PriceFetch::arrived() {
    const QDate today = m_request.japanToday;
    std::optional<MarketPrices> read = readMarketPrices(
        m_replies[0].bytes, m_replies.size() > 1 ? m_replies[1].bytes : QByteArray(), today);
    if (read) {
        // Only a file that was read whole is kept as the last good one.
        for (qsizetype i = 0; i < m_replies.size(); ++i) {
            const PriceReply &reply = m_replies[i];
            const QDate first = i == 0 ? today : today.addDays(1);
            if (!reply.notModified && readPriceFile(reply.bytes, first, today.addDays(1)))
                storeCachedPriceFile(m_request.cacheFolder, m_years[i],
                                     {reply.bytes, reply.etag, reply.lastModified});
        }
    }
    emit finished(read);
}

std::optional<MarketPrices> cachedMarketPrices(const QString &cacheFolder, QDate japanToday) {
    const auto bytesOf = [&cacheFolder](int year) {
        const std::optional<CachedPriceFile> cached = readCachedPriceFile(cacheFolder, year);
        return cached ? cached->bytes : QByteArray();
    };
    const int year = fiscalYear(japanToday), next = fiscalYear(japanToday.addDays(1));
    return readMarketPrices(bytesOf(year), next != year ? bytesOf(next) : QByteArray(), japanToday);
}

} // namespace kapparo
