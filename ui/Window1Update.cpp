// Window1's version check, secondary windows and application menu bar.
#include "ui/Window1.h"

namespace kapparo {

void Window1::CheckUpdate(int) {}

void Window1::buildMenuBar() {}

void Window1::showAbout() {}

void Window1::showForecast() {}

} // namespace kapparo
