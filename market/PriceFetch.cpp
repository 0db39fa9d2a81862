/*
 * Fetches, one at a time, the yearly price file for Japan's today and, when tomorrow falls in the
 * next fiscal year, that year's file too, each through a ConditionalDownload over its cached copy.
 * Replies are appended in the order of m_years, so index 0 always holds today's year. After the
 * last reply, arrived reads the files into MarketPrices, tells the downloads of new files that
 * read to keep them, and emits finished. cachedMarketPrices reads the same cached copies without
 * the network.
 */
#include "market/PriceFetch.h"

#include "core/ConditionalDownload.h"

#include <QDir>

namespace kapparo {

PriceFetch::PriceFetch(const Request &request, QObject *parent)
    : QObject(parent), m_request(request) {
    const QDate today = request.japanToday;
    m_years = {fiscalYear(today)};
    if (fiscalYear(today.addDays(1)) != fiscalYear(today))
        m_years << fiscalYear(today.addDays(1)); // March 31: tomorrow is in the next file
    fetchNext();
}

QString priceCacheBase(const QString &cacheFolder, int fiscalYear) {
    if (cacheFolder.isEmpty())
        return {};
    // For year 2024 this gives <folder>/spot_summary_2024.
    return QDir(cacheFolder).filePath(QStringLiteral("spot_summary_%1").arg(fiscalYear));
}

void PriceFetch::fetchNext() {
    // The count of replies so far picks the year, so each call needs fewer replies than years.
    const qsizetype index = m_files.size();
    const int year = m_years[index];
    const QDate tomorrow = m_request.japanToday.addDays(1);
    // The day the file must hold: today for the first file, tomorrow for the next fiscal year's.
    const QDate first = index == 0 ? m_request.japanToday : tomorrow;
    SourceRequest source{priceFileUrl(m_request.address, year, m_request.endpoints),
                         m_request.proxy,
                         m_request.deadlineMs,
                         kMaxPriceBytes,
                         {{"Referer", kPriceReferer}},
                         priceCacheBase(m_request.cacheFolder, year),
                         [first, tomorrow](const QByteArray &bytes) {
                             // A copy passes only if it reads as a price file over first..tomorrow
                             // and holds the first day.
                             const std::optional<PriceFile> read =
                                 readPriceFile(bytes, first, tomorrow);
                             return read && read->days.contains(first);
                         }};
    auto *download = new ConditionalDownload(source, this);
    // Kept at the same index as its reply in m_files, so arrived can call keep on the right
    // download.
    m_downloads << download;
    connect(download, &ConditionalDownload::finished, this, [this](const SourceReply &reply) {
        m_files << reply.bytes;
        m_newFile << reply.isNew();
        // The next request starts only after this reply, which keeps the replies in year order.
        if (m_files.size() < m_years.size())
            fetchNext();
        else
            arrived();
    });
}

void PriceFetch::arrived() {
    const QDate today = m_request.japanToday;
    std::optional<MarketPrices> read =
        readMarketPrices(m_files[0], m_files.size() > 1 ? m_files[1] : QByteArray(), today);
    if (read) {
        // Only a new file that reads is kept as the last good one.
        for (qsizetype i = 0; i < m_files.size(); ++i) {
            const QDate first = i == 0 ? today : today.addDays(1);
            // A file is kept only when the prices as a whole read and the file itself reads, and
            // only if it is new.
            if (m_newFile[i] && readPriceFile(m_files[i], first, today.addDays(1)))
                m_downloads[i]->keep();
        }
    }
    emit finished(read);
}

std::optional<MarketPrices> cachedMarketPrices(const QString &cacheFolder, QDate japanToday) {
    // A missing or unreadable cached copy gives empty bytes, which are passed on as they are.
    const auto bytesOf = [&cacheFolder](int year) {
        const std::optional<CachedCopy> cached =
            readCachedCopy(priceCacheBase(cacheFolder, year), kMaxPriceBytes);
        return cached ? cached->bytes : QByteArray();
    };
    const int year = fiscalYear(japanToday), next = fiscalYear(japanToday.addDays(1));
    // The next year's file is read only when tomorrow is in another fiscal year.
    return readMarketPrices(bytesOf(year), next != year ? bytesOf(next) : QByteArray(), japanToday);
}

} // namespace kapparo
