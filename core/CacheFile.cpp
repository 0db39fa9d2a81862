#include "core/CacheFile.h"

#include <QFile>
#include <QSaveFile>

namespace kapparo {

std::optional<QByteArray> readWholeFile(const QString &path, qint64 maxBytes) {
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly) || file.size() > maxBytes)
        return std::nullopt;
    return file.readAll();
}

bool writeWholeFile(const QString &path, const QByteArray &bytes) {
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

QByteArray headerValue(const QByteArray &value) {
    return value.contains('\r') || value.contains('\n') ? QByteArray() : value.trimmed();
}

} // namespace kapparo
