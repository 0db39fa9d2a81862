/*
 * Builds proxy settings from the preference slots.
 */
#include "core/Proxy.h"

#include "core/Text.h"

namespace kapparo {

ProxySettings proxyFromSlots(const QStringList &prefSet) {
    ProxySettings proxy;
    // Slots past the end of the list read as empty, so a short list gives no proxy instead of an
    // out-of-range access.
    const auto slot = [&](int i) { return i < prefSet.size() ? prefSet[i] : QString(); };
    if (slot(4) != u"1")
        return proxy;
    if (!slot(5).isEmpty())
        proxy.host = slot(5);
    if (!slot(6).isEmpty())
        proxy.port = leadingInt(slot(6));
    return proxy;
}

} // namespace kapparo
