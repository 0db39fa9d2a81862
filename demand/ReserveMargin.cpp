#include "demand/ReserveMargin.h"

namespace kapparo {

std::optional<ReserveTable> readReserveDownload(const QByteArray &) {
    return std::nullopt;
}
std::optional<AreaReserve> areaReserve(const ReserveTable &, const QString &, QDate) {
    return std::nullopt;
}
QString reserveAreaName(const QString &) {
    return {};
}
std::optional<ReserveMinimum> lowestMargin(const HalfHourMargins &, int) {
    return std::nullopt;
}
QString halfHourBand(int) {
    return {};
}
int halfHourIndex(const QTime &) {
    return 0;
}
QString reserveAddressFromJson(const QByteArray &) {
    return kReserveAddress;
}
QString loadReserveAddress(const QString &) {
    return kReserveAddress;
}
QUrl reserveDownloadUrl(const QString &, QDate, const Endpoints &) {
    return {};
}

} // namespace kapparo
