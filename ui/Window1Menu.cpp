// Window1's tray item: its image, title and menu.
#include "ui/Window1.h"

namespace kapparo {

void Window1::createStatusItem() {}

void Window1::SetUpMenu() { SetUpMenu2(); }

void Window1::SetUpMenu2() {}

void Window1::dispatchMenuTag(int) {}

} // namespace kapparo
