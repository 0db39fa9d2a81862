#pragma once

#include "core/Seams.h"

class QWidget;

namespace kapparo {

// QMessageBox with one OK button; CR line breaks are shown as line breaks.
class WidgetMessageBoxes : public MessageBoxes {
public:
    void showMessage(const QString &text) override;
    void postMessage(const QString &text) override;
    void noteMessage(const QString &text) override;
};

class SystemClock : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

// Leaves every running event loop and ends the application with the code.
class ApplicationQuitter : public Quitter {
public:
    void quit(int exitCode) override;
};

// The platform's preferences folder (Linux: the config folder; macOS: Library/Preferences).
QString defaultPrefFolder();

// The pictures folder: beside an installed executable first, then the build tree's copy.
QString defaultResourcesDir();

// The XDG autostart folder of the user: $XDG_CONFIG_HOME/autostart or ~/.config/autostart.
QString defaultAutostartFolder();

} // namespace kapparo
