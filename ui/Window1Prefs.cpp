// Window1's preferences window.
#include "ui/Window1.h"

namespace kapparo {

void Window1::showPreferences() {}

} // namespace kapparo
