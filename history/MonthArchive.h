#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

namespace kapparo {

// The members of a zip archive (an operator's month of files) that are named, as bytes; a member
// that is missing or cannot be read is left out, and so is every one of a text that is no zip.
// A member is read up to maxBytes.
QHash<QString, QByteArray> zipMembers(const QByteArray &archive, const QStringList &names,
                                      qint64 maxBytes = 4 * 1024 * 1024);

} // namespace kapparo
