#pragma once

#include <QStringList>

#include <optional>

namespace kapparo {

// The proxy a download sets on its client. Host and port are set independently; with neither
// set the client keeps its defaults.
struct ProxySettings {
    std::optional<QString> host;
    std::optional<int> port;

    bool operator==(const ProxySettings &) const = default;
};

// Reads slots 4 (proxyon), 5 (proxyserver) and 6 (proxyport): nothing unless slot 4 is "1";
// the host unchanged when slot 5 is not empty; the port as the leading number of slot 6 when
// slot 6 is not empty (0 for a text without a number).
ProxySettings proxyFromSlots(const QStringList &prefSet);

} // namespace kapparo
