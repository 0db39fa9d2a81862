// Window1's steps of the refresh: demand figures, usage display and check time.
#include "ui/Window1.h"

#include "ui/Widgets.h"

namespace kapparo {

void Window1::clearUsageLabels() {
    for (TextLabel *label : {StaticTextPer, StaticText1, StaticText2, Message})
        label->setText(QString());
}

bool Window1::showDemand(const QString &) { return true; }

void Window1::showConnectionError() {}

void Window1::showCheckTime(const QDateTime &) {}

} // namespace kapparo
