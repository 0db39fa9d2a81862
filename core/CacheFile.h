#pragma once
// The cache folder's copies of the downloads asked for conditionally (the price file, the
// generation mix): a copy and the validators it came with, each a file of its own.

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

namespace kapparo {

// The whole file, or nothing where it is missing, unreadable or larger than maxBytes.
std::optional<QByteArray> readWholeFile(const QString &path, qint64 maxBytes);
// Written whole or not at all (an atomic replace).
bool writeWholeFile(const QString &path, const QByteArray &bytes);
// A validator goes back into a request header: nothing where it would break the header's line.
QByteArray headerValue(const QByteArray &value);

// A download's last good copy, the address it came from and its validators: `<base>.csv` and
// `<base>.validators` (the address, the ETag, the Last-Modified, a line each).
struct CachedCopy {
    QByteArray bytes;
    QUrl url;
    QByteArray etag, lastModified;
};
// Nothing where the copy is missing, empty or larger than maxBytes; validators that cannot be read
// leave the copy without a condition.
std::optional<CachedCopy> readCachedCopy(const QString &base, qint64 maxBytes);
// Replaces the copy atomically, the validators last; false when it cannot be written.
bool storeCachedCopy(const QString &base, const CachedCopy &copy);

} // namespace kapparo
