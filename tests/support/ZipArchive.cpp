/*
 * Creates a zip archive in an in-memory buffer and writes each member in the given order. The
 * archive's bytes are returned once it has been closed. If the archive cannot be created, or any
 * member cannot be opened, the result is an empty array.
 */
#include "tests/support/ZipArchive.h"

#include <QBuffer>

#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>

namespace kapparo::test {

QByteArray zipArchive(const QList<QPair<QString, QByteArray>> &members) {
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    {
        QuaZip zip(&buffer);
        if (!zip.open(QuaZip::mdCreate))
            return {};
        for (const auto &[name, bytes] : members) {
            QuaZipFile file(&zip);
            if (!file.open(QIODevice::WriteOnly, QuaZipNewInfo(name)))
                return {};
            file.write(bytes);
            file.close();
        }
        zip.close();
    }
    return buffer.data();
}

} // namespace kapparo::test
