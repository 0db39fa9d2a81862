/*
 * Builds the cache name for an area's generation results, runs one conditional download for each
 * MixFetch and turns its reply into a GenerationMix, and reads the same cache back without
 * network. The constructor creates the download, and the download's finished signal drives
 * arrived. arrived parses the body, keeps the copy only when it parsed and is new, then emits
 * finished.
 */
#include "generation/MixFetch.h"

#include "core/ConditionalDownload.h"

#include <QDir>
#include <QRegularExpression>

namespace kapparo {

QString mixCacheBase(const QString &folder, const QString &areaKey) {
    // Only lower-case letters, digits and underscores, 1 to 40 of them, so the key can add no path
    // separator or dot to the file name: "kyushu" passes, while "../x" gives an empty name.
    static const QRegularExpression plain(QStringLiteral("^[a-z0-9_]{1,40}$"));
    if (folder.isEmpty() || !plain.match(areaKey).hasMatch())
        return {};
    // A fixed prefix followed by the key, inside the folder.
    return QDir(folder).filePath(QStringLiteral("eria_jukyu_") + areaKey);
}

MixFetch::MixFetch(const Request &request, QObject *parent)
    : QObject(parent), m_request(request),
      m_download(new ConditionalDownload({request.url,
                                          request.proxy,
                                          request.deadlineMs,
                                          kMaxMixBytes,
                                          {},
                                          mixCacheBase(request.cacheFolder, request.areaKey),
                                          {}},
                                         this)) {
    // The download runs as soon as it is built, so no other call is needed before finished
    // arrives.
    connect(m_download, &ConditionalDownload::finished, this, &MixFetch::arrived);
}

void MixFetch::arrived(const SourceReply &reply) {
    std::optional<GenerationMix> mix;
    // An empty body gives no mix, and finished then carries nothing.
    if (!reply.bytes.isEmpty())
        mix = readGenerationMix(reply.bytes, m_request.japanToday);
    // Only a file that reads is kept as the last good one.
    if (mix && reply.isNew())
        m_download->keep();
    emit finished(mix);
}

std::optional<GenerationMix> cachedGenerationMix(const QString &cacheFolder, const QString &areaKey,
                                                 QDate japanToday) {
    const std::optional<CachedCopy> cached =
        readCachedCopy(mixCacheBase(cacheFolder, areaKey), kMaxMixBytes);
    // No cached copy, or a copy that does not read, gives nothing.
    return cached ? readGenerationMix(cached->bytes, japanToday) : std::nullopt;
}

} // namespace kapparo
