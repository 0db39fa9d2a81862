/*
 * Reads the named members out of a zip archive held in memory, through a QBuffer so QuaZip needs
 * no file on disk, and keeps each member only if it was read whole within the size limit.
 */
#include "history/MonthArchive.h"

#include <QBuffer>

#include <quazip.h>
#include <quazipfile.h>

namespace kapparo {

QHash<QString, QByteArray> zipMembers(const QByteArray &archive, const QStringList &names,
                                      qint64 maxBytes) {
    QHash<QString, QByteArray> members;
    QBuffer buffer;
    buffer.setData(archive);
    QuaZip zip(&buffer);
    if (!zip.open(QuaZip::mdUnzip))
        return members;
    for (const QString &name : names) {
        if (!zip.setCurrentFile(name))
            continue;
        QuaZipFile file(&zip);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // Asking for one byte beyond maxBytes tells a too-large member from one of exactly
        // maxBytes: with the default limit, 4 MiB + 1 bytes read drops the member.
        const QByteArray bytes = file.read(maxBytes + 1);
        // A member cut short (a damaged archive) fails its check at the end.
        const bool whole = bytes.size() <= maxBytes && file.atEnd();
        file.close();
        // The error is read after close, which is where a fully read member's checksum is
        // compared.
        if (whole && file.getZipError() == UNZ_OK)
            members.insert(name, bytes);
    }
    zip.close();
    return members;
}

} // namespace kapparo
