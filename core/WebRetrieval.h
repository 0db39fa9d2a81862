#pragma once

#include "core/Endpoints.h"
#include "core/Proxy.h"

#include <QList>
#include <QStringList>

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

#include <utility>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

namespace kapparo {

// One download: a fresh QNetworkAccessManager, the proxy from the preferences, an optional
// header-only request whose answer is ignored, then a GET with a hard deadline over the whole
// download. The body is the reply whatever the HTTP status, unless the download asks for an error
// status to count as a failure; every failure gives an empty array. The caller reads sequentially,
// but the event loop keeps running while the download waits.
struct Download {
    QUrl url;
    ProxySettings proxy;
    bool headFirst = false;
    int deadlineMs = 4000;
    // A reply with an HTTP status of 400 or above is a failed download, not the resource.
    bool failOnHttpError = false;
    // A reply larger than this many bytes is cut off and fails; 0 takes any size.
    qint64 maxBytes = 0;
    // Headers sent with the request (a Referer, a conditional request's validators).
    QList<std::pair<QByteArray, QByteArray>> headers;
};

QByteArray retrieve(const Download &download);

// The preferences' proxy on a network manager (none without an address).
void applyProxy(QNetworkAccessManager &manager, const ProxySettings &proxy);

// What a download without waiting gave: the body, empty on any failure as above; the HTTP status
// (0 without a reply in time: no answer, cut off, too large); the reply's validators as sent.
struct DownloadReply {
    QByteArray body;
    int status = 0;
    QByteArray etag, lastModified;
};

// The same download without waiting: it starts at once and says finished (once) when the reply or
// the deadline comes. Deleting it or abort() ends the download without a word.
class AsyncDownload : public QObject {
    Q_OBJECT
public:
    explicit AsyncDownload(const Download &download, QObject *parent = nullptr);
    ~AsyncDownload() override;
    void abort();
    bool isRunning() const { return m_reply != nullptr; }

signals:
    void finished(const kapparo::DownloadReply &reply);

private:
    void finish(const DownloadReply &reply);

    Download m_download;
    QNetworkAccessManager *m_manager;
    QTimer *m_deadline;
    QNetworkReply *m_reply = nullptr;
};

// The three downloads of the application. They differ only in the URL, in whether the
// header-only request goes first (demand and version files) and in what an error status means
// (a failure for the demand file; the outage and version readers judge the error page
// themselves); all use the proxy of the slots and the 4-second deadline.
enum class Resource { DemandFile, OutageSchedule, VersionFile };

Download downloadFor(Resource resource, const Endpoints &endpoints, const QStringList &prefSet);

// The demand file of an area at its address (core/Areas.h), as the demand download above.
Download demandDownload(const QUrl &url, const QStringList &prefSet);

// The demand file's Shift_JIS bytes decoded with CP932 semantics (0x81 0x60 -> U+FF5E).
// Invalid bytes become replacement characters; the rest of the text is kept.
QString decodeShiftJis(const QByteArray &bytes);

} // namespace kapparo
