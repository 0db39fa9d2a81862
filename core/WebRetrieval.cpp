#include "core/WebRetrieval.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>
#include <QTimer>

namespace kapparo {

QByteArray retrieve(const Download &download) {
    QNetworkAccessManager manager;
    // A proxy needs an address: a port alone leaves the client's default (no proxy) in place,
    // as an empty address would on a client whose proxy address and port are separate settings.
    if (download.proxy.host) {
        // A number outside the TCP range is no port, like a text without a number.
        int port = download.proxy.port.value_or(0);
        if (port < 0 || port > 65535)
            port = 0;
        manager.setProxy(
            QNetworkProxy(QNetworkProxy::HttpProxy, *download.proxy.host, quint16(port)));
    }

    QNetworkRequest request(download.url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);

    if (download.headFirst) {
        // Fire and forget: the answer is never read.
        QNetworkReply *head = manager.head(request);
        QObject::connect(head, &QNetworkReply::finished, head, &QObject::deleteLater);
    }

    QNetworkReply *reply = manager.get(request);
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    bool timedOut = false;
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    deadline.start(download.deadlineMs);
    if (!reply->isFinished())
        loop.exec();

    QByteArray body;
    if (!timedOut && reply->isFinished()) {
        const auto error = reply->error();
        // HTTP error statuses still carry a body worth passing on; transport failures do not,
        // including a connection that closed before the announced body was complete.
        const bool transportFailure =
            error != QNetworkReply::NoError &&
            (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isNull() ||
             error <= QNetworkReply::UnknownNetworkError);
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const bool refused = download.failOnHttpError && status >= 400;
        if (!transportFailure && !refused)
            body = reply->readAll();
    }
    reply->abort();
    delete reply;
    return body;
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
