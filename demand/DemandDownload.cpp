/*
 * Fetches an area's demand file for a day, using the preferences and the area's deadline, then
 * decodes and reads the reply.
 */
#include "demand/DemandDownload.h"

#include "core/WebRetrieval.h"

namespace kapparo {

DemandReading downloadDemand(const Area &area, QDate day, const Endpoints &endpoints,
                             const QStringList &prefSet, int legacyDeadlineMs,
                             int todayDeadlineMs) {
    Download request = demandDownload(areaFileUrl(area, day, endpoints), prefSet);
    request.deadlineMs = demandDeadlineMs(area, legacyDeadlineMs, todayDeadlineMs);
    const QByteArray reply = retrieve(request);
    // An empty reply is read as empty text instead of being decoded.
    return readDemandText(reply.isEmpty() ? QString() : decodeShiftJis(reply), prefSet.value(17),
                          area.isLegacy());
}

} // namespace kapparo
