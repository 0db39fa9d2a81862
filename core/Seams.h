#pragma once

#include "core/Endpoints.h"

#include <QDateTime>
#include <QString>

#include <functional>

class QWidget;

namespace kapparo {

class TrayHostWatch;
class WakeWatch;

// Modal message with a single OK button. Returns when the user has dismissed it.
class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    virtual void showMessage(const QString &text) = 0;
    // The same message, shown without waiting for the user.
    virtual void postMessage(const QString &text) { showMessage(text); }
    // A message about something that goes on without the user (the record, a settings file):
    // shown without waiting, and holding no other window (not modal).
    virtual void noteMessage(const QString &text) { postMessage(text); }
};

// "Now" as local calendar time.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
};

// Ends the application with an exit code.
class Quitter {
public:
    virtual ~Quitter() = default;
    virtual void quit(int exitCode) = 0;
};

// Everything the controller needs from the outside world, built in main() or by a test.
struct Services {
    MessageBoxes *messages = nullptr;
    Clock *clock = nullptr;
    Quitter *quitter = nullptr;
    QString prefFolder;      // user's preferences folder; empty when it cannot be located
    QString dataFolder;      // where the history database lives; empty keeps no history
    QString resourcesDir;    // folder holding the PNG pictures
    QString autostartFolder; // where the login-start entry goes; empty when it cannot be located
    QString cacheFolder;     // where downloads are kept between runs; empty: nothing is kept
    Endpoints endpoints;
    // Address of the message bus that carries the desktop notification service; empty means
    // the user's session bus.
    QString notificationBus;
    int downloadDeadlineMs = 4000; // hard deadline of every download
    // Deadline of the demand file of an area of today's layout: larger files from slower servers
    // over https; the 2011 file keeps downloadDeadlineMs.
    int todayAreaDeadlineMs = 15000;
    int reserveDeadlineMs = 15000; // the wide-area reserve download's
    int priceDeadlineMs = 15000;   // the market price file's
    // Whether the desktop can show a tray item; empty means ask the platform. Asked only
    // without trayHosts.
    std::function<bool()> trayAvailable;
    // The desktop's tray as it comes and goes. When there is none at start-up, the item waits
    // for one: trayWaitMs before the window stands in for it, and for the rest of the run.
    TrayHostWatch *trayHosts = nullptr;
    int trayWaitMs = 2000;
    // Tells of a wake from sleep, a clock that jumped and the network's return; null: the refresh
    // keeps to its timer alone.
    WakeWatch *wake = nullptr;
    // Whether a web view can be created in this process; empty means ask the process
    // (webEngineCanStart). Without one the forecast page opens in the desktop's browser.
    std::function<bool()> webEngineUsable;
    // The file a picture is saved to, asked of the user over parent starting from suggested; ""
    // when the user cancels. Empty means the platform's file dialog.
    std::function<QString(QWidget *parent, const QString &suggested)> saveFileName;
};

} // namespace kapparo
