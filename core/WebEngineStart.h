#pragma once

#include <QString>
#include <QStringList>

namespace kapparo {

// What decides whether the web engine can start in this process. Chromium refuses to run as root
// with its sandbox and ends the whole process when asked to: the forecast window must know before
// it creates a web view.
struct WebEngineStart {
    bool root = false;            // the effective user is root
    bool sandboxDisabled = false; // QTWEBENGINE_DISABLE_SANDBOX is set
    QString chromiumFlags;        // QTWEBENGINE_CHROMIUM_FLAGS
    QStringList arguments;        // the application's command line
};

// Whether a web view may be created: not as root unless the sandbox is switched off (by the
// variable, or "--no-sandbox" in the flags or on the command line).
bool webEngineCanStart(const WebEngineStart &start);

// This process's values.
WebEngineStart currentWebEngineStart();

} // namespace kapparo
