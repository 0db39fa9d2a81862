// Bytes as the reserve download, the areas' table with its address, or Kapparo's own stored alert
// state might hold them: the reserve reader and what is made of its table, the address reader and
// the download address, and the alert state's text.
#include "demand/ReserveMargin.h"
#include "demand/SupplyAlert.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));

    if (const std::optional<kapparo::ReserveTable> table = kapparo::readReserveDownload(bytes)) {
        if (table->margins.isEmpty())
            std::abort(); // a table is never empty
        for (auto area = table->margins.cbegin(); area != table->margins.cend(); ++area) {
            if (area.key().isEmpty() || area->isEmpty())
                std::abort();
            for (auto day = area->cbegin(); day != area->cend(); ++day) {
                const std::optional<kapparo::AreaReserve> reserve =
                    kapparo::areaReserve(*table, area.key(), day.key());
                if (!reserve)
                    std::abort();
                const auto lowest = kapparo::lowestMargin(reserve->today, 20);
                if (lowest && (lowest->index < 20 || lowest->index > 47 ||
                               kapparo::halfHourBand(lowest->index).isEmpty()))
                    std::abort();
            }
        }
    }

    const QString address = kapparo::reserveAddressFromJson(bytes);
    if (!address.contains(u"{FROM}") || !address.contains(u"{TO}"))
        std::abort();
    const QUrl url = kapparo::reserveDownloadUrl(address, QDate(2026, 2, 5), kapparo::Endpoints{});
    if (!url.isValid())
        std::abort();

    const kapparo::AlertState state = kapparo::alertStateFromText(QString::fromUtf8(bytes));
    const kapparo::AlertState back = kapparo::alertStateFromText(kapparo::alertStateText(state));
    if (state.day.isValid() && (back.day != state.day || back.announced != state.announced ||
                                back.threshold != state.threshold || back.area != state.area))
        std::abort();
    return 0;
}
