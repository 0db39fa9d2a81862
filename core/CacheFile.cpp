/*
 * Keeps the last good copy of a conditional download on disk as two files: the body in <base>.csv,
 * and the address, ETag and Last-Modified in <base>.validators. Each file is replaced atomically
 * through QSaveFile. storeCachedCopy deletes the old validators before the body changes and writes
 * the new ones last. readCachedCopy needs the body and adds validators only when their file can be
 * read.
 */
#include "core/CacheFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace kapparo {

std::optional<QByteArray> readWholeFile(const QString &path, qint64 maxBytes) {
    QFile file(path);
    // The size is checked after opening and before reading, so a file over maxBytes is refused
    // without reading any of it.
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly) || file.size() > maxBytes)
        return std::nullopt;
    return file.readAll();
}

bool writeWholeFile(const QString &path, const QByteArray &bytes) {
    QSaveFile file(path);
    // commit runs only when every byte was written; otherwise the temporary file is dropped and
    // the old file stays as it was.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

QByteArray headerValue(const QByteArray &value) {
    // A value holding CR or LF comes back empty, meaning no validator, so it cannot split a
    // request header line; any other value only loses surrounding whitespace.
    return value.contains('\r') || value.contains('\n') ? QByteArray() : value.trimmed();
}

std::optional<CachedCopy> readCachedCopy(const QString &base, qint64 maxBytes) {
    if (base.isEmpty())
        return std::nullopt;
    const std::optional<QByteArray> bytes = readWholeFile(base + QStringLiteral(".csv"), maxBytes);
    // An empty body is treated like a missing one, so no conditional request is built on an empty
    // copy.
    if (!bytes || bytes->isEmpty())
        return std::nullopt;
    CachedCopy copy{*bytes, {}, {}, {}};
    // Missing lines come out empty through value(); a validators file holding only the address
    // line leaves etag and lastModified empty.
    if (const auto validators = readWholeFile(base + QStringLiteral(".validators"), 8192)) {
        const QList<QByteArray> lines = validators->split('\n');
        copy.url = QUrl(QString::fromUtf8(headerValue(lines.value(0))));
        copy.etag = headerValue(lines.value(1));
        copy.lastModified = headerValue(lines.value(2));
    }
    return copy;
}

bool storeCachedCopy(const QString &base, const CachedCopy &copy) {
    if (base.isEmpty() || !QDir().mkpath(QFileInfo(base).path()))
        return false;
    // The validators go first: a copy without them is only asked for whole again.
    const QString validators = base + QStringLiteral(".validators");
    // If the body is written but the new validators are not, this leaves the new body without a
    // condition instead of paired with the old copy's ETag.
    QFile::remove(validators);
    return writeWholeFile(base + QStringLiteral(".csv"), copy.bytes) &&
           writeWholeFile(validators, headerValue(copy.url.toEncoded()) + '\n' +
                                          headerValue(copy.etag) + '\n' +
                                          headerValue(copy.lastModified) + '\n');
}

} // namespace kapparo
