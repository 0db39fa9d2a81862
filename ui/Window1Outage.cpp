// Window1's outage query and display.
#include "ui/Window1.h"

namespace kapparo {

void Window1::LoadTeidenAPI() {}

void Window1::showOutage() {}

int Window1::groupIDout(const QString &) { return 0; }

} // namespace kapparo
