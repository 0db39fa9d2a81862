/*
 * Builds the six base addresses from values fixed at build time, in the order of the struct's
 * fields.
 */
#include "core/Endpoints.h"

#include "kapparo/BuildEndpoints.h"

namespace kapparo {

Endpoints Endpoints::fromBuild() {
    return {QStringLiteral(KAPPARO_FORECAST_BASE_URL), QStringLiteral(KAPPARO_OUTAGE_BASE_URL),
            QStringLiteral(KAPPARO_UPDATE_BASE_URL),   QStringLiteral(KAPPARO_AREA_BASE_URL),
            QStringLiteral(KAPPARO_OCCTO_BASE_URL),    QStringLiteral(KAPPARO_JEPX_BASE_URL)};
}

} // namespace kapparo
