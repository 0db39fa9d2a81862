// An area's generation results file as an operator (or anything in its place) sends it: read for a
// day of the file, the day after it and a day it lacks, then every text made of it.
#include "generation/GenerationMix.h"

#include <QDateTime>
#include <QTimeZone>

#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QTimeZone japan(9 * 3600);
    for (const QDate day : {QDate(2026, 4, 2), QDate(2026, 4, 15), QDate(2030, 1, 1)}) {
        const std::optional<kapparo::GenerationMix> mix = kapparo::readGenerationMix(bytes, day);
        if (mix && mix->today != day)
            std::abort();
        for (const QTime time : {QTime(0, 10), QTime(10, 40), QTime(23, 59)}) {
            const QDateTime at(day, time, japan);
            if (kapparo::mixLine(mix, at).isEmpty())
                std::abort();
            kapparo::curtailmentLine(mix, at);
            kapparo::cleanestHoursLine(mix, at);
            kapparo::mixToolTip(mix, at);
            kapparo::curtailmentTrayLine(mix, at);
            kapparo::curtailmentNotice(mix, at, QStringLiteral("九州エリア"));
            kapparo::co2Cell(mix, at);
            if (const auto status = kapparo::mixStatus(mix, at)) {
                int sum = 0;
                for (const int share : status->sharePercent)
                    sum += share;
                // Rounded shares add up to about 100, never beyond what rounding allows.
                if (sum < 94 || sum > 106 || status->co2GramsPerKwh < 11 ||
                    status->co2GramsPerKwh > 820)
                    std::abort();
            }
        }
    }
    return 0;
}
