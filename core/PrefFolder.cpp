/*
 * Reads and replaces files of the preferences folder; an empty folder name makes both fail.
 */
#include "core/PrefFolder.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace kapparo {

std::optional<QByteArray> readPrefFolderFile(const QString &folder, const QString &fileName) {
    if (folder.isEmpty())
        return std::nullopt;
    QFile file(QDir(folder).filePath(fileName));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

bool writePrefFolderFile(const QString &folder, const QString &fileName, const QByteArray &bytes) {
    if (folder.isEmpty())
        return false;
    // Its result is ignored: if the folder is still missing, the open below fails.
    QDir().mkpath(folder);
    QSaveFile file(QDir(folder).filePath(fileName));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        // A short write discards the temporary file, leaving the old file untouched.
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace kapparo
