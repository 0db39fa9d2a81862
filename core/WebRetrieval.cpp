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
    if (download.proxy.host || download.proxy.port) {
        // Start from "no proxy" so an unset part keeps the client's default (empty host, port 0).
        QNetworkProxy proxy(QNetworkProxy::HttpProxy);
        if (download.proxy.host)
            proxy.setHostName(*download.proxy.host);
        if (download.proxy.port)
            proxy.setPort(quint16(qBound(0, *download.proxy.port, 65535)));
        manager.setProxy(proxy);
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
        // HTTP error statuses still carry a body worth passing on; transport failures do not.
        const bool transportFailure =
            error != QNetworkReply::NoError &&
            reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isNull();
        if (!transportFailure)
            body = reply->readAll();
    }
    reply->abort();
    delete reply;
    return body;
}

QString decodeShiftJis(const QByteArray &bytes) {
    QStringDecoder decoder("Shift_JIS");
    if (!decoder.isValid())
        return QString::fromLatin1(bytes);
    return decoder.decode(bytes);
}

} // namespace kapparo
