/*
 * Builds GrowlNotification values from a title, a description and a mode flag. It gives the
 * messages shown when notifications cannot work, and turns a GrowlNotification into the fields of
 * a desktop notification service's Notify call.
 */
#include "notify/GrowlNotification.h"

#include "core/Text.h"

namespace kapparo {

namespace {

// Urgency levels of the desktop service: 0 low, 1 normal, 2 critical.
uchar urgencyFor(int priority) {
    // A negative priority gives 0, zero gives 1 and any positive value gives 2; priority 2, for
    // example, gives critical.
    return priority < 0 ? 0 : priority == 0 ? 1 : 2;
}

} // namespace

GrowlNotification growlNotification(const QString &title, const QString &description,
                                    const QString &growlmode) {
    GrowlNotification notification;
    notification.Description = description;
    // Only the exact string "1" makes the notification sticky.
    notification.IsSticky = growlmode == u"1";
    notification.Name = kDefaultNotification;
    notification.Priority = 0;
    notification.Title = title;
    return notification;
}

GrowlSetup growlSetup(bool busReachable, bool serviceInstalled) {
    // The bus is checked first, so an unreachable bus gives this message even when
    // serviceInstalled is true.
    if (!busReachable) {
        return {QStringLiteral(
                    "「Growl.framework」が見つかりませんでしたので、Growl通知は作動しません。"),
                true};
    }
    if (!serviceInstalled) {
        return {QStringLiteral("Growl (") + kNotificationServiceLink +
                    QStringLiteral(")がインストールされていないため、Growlは無効です。"),
                true};
    }
    // When both are present the setup is empty.
    return {};
}

DesktopNotification desktopNotification(const QString &applicationName,
                                        const GrowlNotification &notification, bool bodyMarkup) {
    DesktopNotification desktop;
    desktop.appName = applicationName;
    desktop.summary = displayText(notification.Title);
    desktop.body = displayText(notification.Description);
    // Escaping after displayText makes a service that reads markup show characters such as <
    // literally.
    if (bodyMarkup)
        desktop.body = desktop.body.toHtmlEscaped();
    desktop.hints.insert(QStringLiteral("urgency"),
                         QVariant::fromValue(urgencyFor(notification.Priority)));
    desktop.hints.insert(QStringLiteral("x-kapparo-notification-name"), notification.Name);
    // 0 asks the service never to expire the notification; -1 leaves the timeout to the service.
    desktop.expireTimeout = notification.IsSticky ? 0 : -1;
    return desktop;
}

} // namespace kapparo
