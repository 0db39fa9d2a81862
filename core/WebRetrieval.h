#pragma once

#include "core/Endpoints.h"
#include "core/Proxy.h"

#include <QStringList>

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace kapparo {

// One download: a fresh QNetworkAccessManager, the proxy from the preferences, an optional
// header-only request whose answer is ignored, then a GET with a hard deadline over the whole
// download. The body is the reply whatever the HTTP status; every failure gives an empty array.
// The caller reads sequentially, but the event loop keeps running while the download waits.
struct Download {
    QUrl url;
    ProxySettings proxy;
    bool headFirst = false;
    int deadlineMs = 4000;
};

QByteArray retrieve(const Download &download);

// The three downloads of the application. They differ only in the URL and in whether the
// header-only request goes first (demand and version files); all use the proxy of the slots
// and the 4-second deadline.
enum class Resource { DemandFile, OutageSchedule, VersionFile };

Download downloadFor(Resource resource, const Endpoints &endpoints, const QStringList &prefSet);

// The demand file's Shift_JIS bytes decoded with CP932 semantics (0x81 0x60 -> U+FF5E).
// Invalid bytes become replacement characters; the rest of the text is kept.
QString decodeShiftJis(const QByteArray &bytes);

} // namespace kapparo
