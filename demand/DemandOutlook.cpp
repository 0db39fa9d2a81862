#include "demand/DemandOutlook.h"

namespace kapparo {

DemandOutlook readDemandOutlook(const QString &) {
    return {};
}

QString normalisedBand(const QString &) {
    return {};
}

} // namespace kapparo
