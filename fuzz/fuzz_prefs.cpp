// A preference file's text, as anyone may have edited it, filled into the slots and written back.
#include "prefs/PrefSlots.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    QStringList prefSet = kapparo::emptyPrefSet();
    kapparo::fillSlots(prefSet,
                       QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (prefSet.size() != kapparo::kPrefSetSize)
        std::abort();
    kapparo::prefFileText(prefSet);
    return 0;
}
