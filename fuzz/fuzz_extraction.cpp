// The tag and marker extraction pair over any source text. The first byte picks the start
// position; the rest is split at NUL bytes into the source, the opening and the closing marker.
#include "core/Extraction.h"

#include <QByteArray>
#include <QList>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0)
        return 0;
    const int start = int(int8_t(data[0]));
    const QList<QByteArray> parts =
        QByteArray(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1)).split('\0');
    const QString source = QString::fromUtf8(parts.value(0));
    const QString open = QString::fromUtf8(parts.value(1));
    const QString close = QString::fromUtf8(parts.value(2));
    kapparo::StandardExtraction(source, open);
    kapparo::StandardExtractionEXTENDED(source, start, open, close);
    return 0;
}
