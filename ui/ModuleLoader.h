#pragma once

#include <QString>

#include <functional>

class QObject;

namespace kapparo {

// Loads one of the application's own modules (a shared library that links a heavy Qt module, so
// that a run that never needs it never loads it) and returns its root instance: from beside the
// executable, then the build tree, then the installed library folder. The module stays loaded for
// the life of the process. beforeLoad runs just before the library is loaded. Null, with a warning
// that says why, when no folder has a module that loads.
QObject *loadModule(const QString &baseName, const std::function<void()> &beforeLoad = {});

} // namespace kapparo
