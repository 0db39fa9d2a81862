#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QObject;

namespace kapparo {

// Loads one of the application's own modules (a shared library that links a heavy Qt module, so
// that a run that never needs it never loads it) from the first of the folders that holds it, and
// returns its root instance. The module stays loaded for the life of the process. beforeLoad runs
// just before the library is loaded. Null, with a warning that says why, when no folder has a
// module that loads.
QObject *loadModule(const QString &baseName, const QStringList &folders,
                    const std::function<void()> &beforeLoad = {});

} // namespace kapparo
