#pragma once

#include "core/Areas.h"
#include "core/Endpoints.h"
#include "demand/DemandReading.h"

#include <QDate>
#include <QStringList>

namespace kapparo {

// The area's demand file of a day of Japan's calendar: downloaded with the preferences' proxy and
// the area's deadline (demandDeadlineMs), decoded and read (readDemandText; a failed download
// reads as one). The refresh and the scripts' own refresh read it the same way.
DemandReading downloadDemand(const Area &area, QDate day, const Endpoints &endpoints,
                             const QStringList &prefSet, int legacyDeadlineMs, int todayDeadlineMs);

} // namespace kapparo
