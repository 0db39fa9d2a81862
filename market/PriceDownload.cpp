#include "market/PriceDownload.h"

#include "core/WebRetrieval.h"
#include "market/MarketPrice.h"

#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QTimer>

namespace kapparo {

namespace {

// Named by the fiscal year only: nothing from outside chooses the path.
QString cachePath(const QString &folder, int fiscalYear, const char *suffix) {
    return QDir(folder).filePath(
        QStringLiteral("spot_summary_%1.%2").arg(fiscalYear).arg(QLatin1String(suffix)));
}

std::optional<QByteArray> readWhole(const QString &path, qint64 maxBytes) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > maxBytes)
        return std::nullopt;
    return file.readAll();
}

bool writeWhole(const QString &path, const QByteArray &bytes) {
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

// A validator goes back into a header: no line breaks.
QByteArray headerValue(const QByteArray &value) {
    return value.contains('\r') || value.contains('\n') ? QByteArray() : value.trimmed();
}

} // namespace

std::optional<CachedPriceFile> readCachedPriceFile(const QString &folder, int fiscalYear) {
    if (folder.isEmpty())
        return std::nullopt;
    const std::optional<QByteArray> bytes =
        readWhole(cachePath(folder, fiscalYear, "csv"), kMaxPriceBytes);
    if (!bytes || bytes->isEmpty())
        return std::nullopt;
    CachedPriceFile cached{*bytes, {}, {}};
    if (const auto validators = readWhole(cachePath(folder, fiscalYear, "validators"), 4096)) {
        const QList<QByteArray> lines = validators->split('\n');
        cached.etag = headerValue(lines.value(0));
        cached.lastModified = headerValue(lines.value(1));
    }
    return cached;
}

bool storeCachedPriceFile(const QString &folder, int fiscalYear, const CachedPriceFile &file) {
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return false;
    // The validators first: a file without them is only asked for whole again.
    QFile::remove(cachePath(folder, fiscalYear, "validators"));
    return writeWhole(cachePath(folder, fiscalYear, "csv"), file.bytes) &&
           writeWhole(cachePath(folder, fiscalYear, "validators"),
                      headerValue(file.etag) + '\n' + headerValue(file.lastModified) + '\n');
}

PriceDownload::PriceDownload(const QUrl &url, const ProxySettings &proxy,
                             const std::optional<CachedPriceFile> &cached, int deadlineMs,
                             qint64 maxBytes, QObject *parent)
    : QObject(parent), m_cached(cached), m_maxBytes(maxBytes),
      m_manager(new QNetworkAccessManager(this)), m_deadline(new QTimer(this)) {
    applyProxy(*m_manager, proxy);
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setRawHeader("Referer", kPriceReferer);
    if (m_cached) {
        if (!m_cached->etag.isEmpty())
            request.setRawHeader("If-None-Match", m_cached->etag);
        if (!m_cached->lastModified.isEmpty())
            request.setRawHeader("If-Modified-Since", m_cached->lastModified);
    }
    m_reply = m_manager->get(request);
    // A body past the cap ends the download at once, whatever the server announced.
    connect(m_reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
        if (received > m_maxBytes || total > m_maxBytes)
            finish({});
    });
    connect(m_reply, &QNetworkReply::finished, this, &PriceDownload::onFinished);
    m_deadline->setSingleShot(true);
    connect(m_deadline, &QTimer::timeout, this, [this] { finish({}); });
    m_deadline->start(deadlineMs);
}

PriceDownload::~PriceDownload() {
    stop();
}

void PriceDownload::stop() {
    m_deadline->stop();
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
        m_reply = nullptr;
    }
}

void PriceDownload::onFinished() {
    if (!m_reply)
        return;
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    PriceReply reply;
    if (status == 304 && m_cached) {
        reply.bytes = m_cached->bytes;
        reply.notModified = true;
    } else if (status == 200 && m_reply->error() == QNetworkReply::NoError) {
        reply.bytes = m_reply->read(m_maxBytes + 1);
        if (reply.bytes.size() > m_maxBytes)
            reply.bytes.clear();
        reply.etag = headerValue(m_reply->rawHeader("ETag"));
        reply.lastModified = headerValue(m_reply->rawHeader("Last-Modified"));
    }
    finish(reply);
}

void PriceDownload::finish(PriceReply reply) {
    if (!m_reply)
        return;
    stop();
    emit finished(reply);
}

} // namespace kapparo
