// Window1's desktop notifications.
#include "ui/Window1.h"

namespace kapparo {

void Window1::LoadGrowl() {}

void Window1::PushGrowl(const QString &, const QString &) {}

} // namespace kapparo
