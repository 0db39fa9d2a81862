/*
 * Gathers whether the process runs as root and whether the sandbox is switched off, then decides
 * from these whether a web view may be created.
 */
#include "core/WebEngineStart.h"

#include <QCoreApplication>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace kapparo {

bool webEngineCanStart(const WebEngineStart &start) {
    const QString noSandbox = QStringLiteral("--no-sandbox");
    return !start.root || start.sandboxDisabled ||
           start.chromiumFlags.split(u' ', Qt::SkipEmptyParts).contains(noSandbox) ||
           start.arguments.contains(noSandbox);
}

WebEngineStart currentWebEngineStart() {
    WebEngineStart start;
#ifdef Q_OS_UNIX
    start.root = geteuid() == 0;
#endif
    start.sandboxDisabled = qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX");
    start.chromiumFlags = qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS");
    // Arguments are read only when an application object exists, since
    // QCoreApplication::arguments() needs one.
    if (QCoreApplication::instance())
        start.arguments = QCoreApplication::arguments();
    return start;
}

} // namespace kapparo
