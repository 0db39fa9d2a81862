#pragma once
// The cache folder's copies of the downloads asked for conditionally (the price file, the
// generation mix): a copy and the validators it came with, each a file of its own.

#include <QByteArray>
#include <QString>

#include <optional>

namespace kapparo {

// The whole file, or nothing where it is missing, unreadable or larger than maxBytes.
std::optional<QByteArray> readWholeFile(const QString &path, qint64 maxBytes);
// Written whole or not at all (an atomic replace).
bool writeWholeFile(const QString &path, const QByteArray &bytes);
// A validator goes back into a request header: nothing where it would break the header's line.
QByteArray headerValue(const QByteArray &value);

} // namespace kapparo
