// The planned-outage service's reply, as any text, and group labels taken from it.
#include "outage/OutageQuery.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QString reply = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const kapparo::OutageResult result = kapparo::parseOutageReply(reply);
    if (result.texts.size() != kapparo::kOutageGroupCount + 1)
        std::abort();
    kapparo::groupIDout(reply.left(4));
    return 0;
}
