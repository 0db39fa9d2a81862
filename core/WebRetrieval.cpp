#include "core/WebRetrieval.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>
#include <QTimer>

namespace kapparo {

void applyProxy(QNetworkAccessManager &manager, const ProxySettings &proxy) {
    // A proxy needs an address: a port alone leaves the client's default (no proxy) in place,
    // as an empty address would on a client whose proxy address and port are separate settings.
    if (!proxy.host)
        return;
    // A number outside the TCP range is no port, like a text without a number.
    int port = proxy.port.value_or(0);
    if (port < 0 || port > 65535)
        port = 0;
    manager.setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, *proxy.host, quint16(port)));
}

QNetworkReply *startDownload(QNetworkAccessManager &manager, const Download &download) {
    QNetworkRequest request(download.url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    for (const auto &[name, value] : download.headers)
        request.setRawHeader(name, value);
    if (download.headFirst) {
        // Fire and forget: the answer is never read.
        QNetworkReply *head = manager.head(request);
        QObject::connect(head, &QNetworkReply::finished, head, &QObject::deleteLater);
    }
    return manager.get(request);
}

// Calls tooLarge once the reply announces or has received more than the download takes.
template <typename Callback>
void watchSize(QNetworkReply *reply, const Download &download, QObject *context,
               Callback tooLarge) {
    if (download.maxBytes <= 0)
        return;
    QObject::connect(reply, &QNetworkReply::downloadProgress, context,
                     [max = download.maxBytes, tooLarge](qint64 received, qint64 total) {
                         if (received > max || total > max)
                             tooLarge();
                     });
}

QByteArray replyBody(QNetworkReply &reply, const Download &download) {
    if (!reply.isFinished())
        return {};
    const auto error = reply.error();
    // HTTP error statuses still carry a body worth passing on; transport failures do not,
    // including a connection that closed before the announced body was complete.
    const bool transportFailure =
        error != QNetworkReply::NoError &&
        (reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).isNull() ||
         error <= QNetworkReply::UnknownNetworkError);
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool refused = download.failOnHttpError && status >= 400;
    // The size is checked again here: a reply may finish before its progress is told.
    if (transportFailure || refused ||
        (download.maxBytes > 0 && reply.bytesAvailable() > download.maxBytes))
        return {};
    return reply.readAll();
}

QByteArray retrieve(const Download &download) {
    QNetworkAccessManager manager;
    applyProxy(manager, download.proxy);
    QNetworkReply *reply = startDownload(manager, download);
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    bool timedOut = false;
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    bool tooLarge = false;
    watchSize(reply, download, &loop, [&] {
        tooLarge = true;
        loop.quit();
    });
    deadline.start(download.deadlineMs);
    if (!reply->isFinished())
        loop.exec();

    const QByteArray body = timedOut || tooLarge ? QByteArray() : replyBody(*reply, download);
    reply->abort();
    delete reply;
    return body;
}

AsyncDownload::AsyncDownload(const Download &download, QObject *parent)
    : QObject(parent), m_download(download), m_manager(new QNetworkAccessManager(this)),
      m_deadline(new QTimer(this)) {
    applyProxy(*m_manager, download.proxy);
    m_reply = startDownload(*m_manager, download);
    m_deadline->setSingleShot(true);
    connect(m_deadline, &QTimer::timeout, this, [this] { finish({}); });
    connect(m_reply, &QNetworkReply::finished, this, [this] {
        finish({replyBody(*m_reply, m_download),
                m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                m_reply->rawHeader("ETag"), m_reply->rawHeader("Last-Modified")});
    });
    watchSize(m_reply, download, this, [this] { finish({}); });
    m_deadline->start(download.deadlineMs);
}

AsyncDownload::~AsyncDownload() {
    abort();
}

void AsyncDownload::abort() {
    m_deadline->stop();
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
        m_reply = nullptr;
    }
}

void AsyncDownload::finish(const DownloadReply &reply) {
    if (!m_reply)
        return;
    abort();
    emit finished(reply);
}

Download downloadFor(Resource resource, const Endpoints &endpoints, const QStringList &prefSet) {
    switch (resource) {
    case Resource::DemandFile:
        return demandDownload(endpoints.demandFile(), prefSet);
    case Resource::OutageSchedule:
        return {endpoints.outageSchedule(), proxyFromSlots(prefSet), false};
    case Resource::VersionFile:
        break;
    }
    return {endpoints.versionFile(), proxyFromSlots(prefSet), true};
}

Download demandDownload(const QUrl &url, const QStringList &prefSet) {
    Download download{url, proxyFromSlots(prefSet), true};
    download.failOnHttpError = true;
    return download;
}

QString decodeShiftJis(const QByteArray &bytes) {
    QStringDecoder decoder("Shift_JIS");
    if (!decoder.isValid())
        return QString::fromLatin1(bytes);
    return decoder.decode(bytes);
}

} // namespace kapparo
