/*
 * Searches up to three folders in turn for a module library and returns the first root instance
 * that loads. Each folder that lacks the file or fails to load adds a reason, and all the reasons
 * are joined into a single warning when every folder fails.
 */
#include "ui/ModuleLoader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPluginLoader>

#ifndef KAPPARO_MODULE_BUILD_DIR
// Left empty, this folder is skipped, so such a build searches only beside the executable.
#define KAPPARO_MODULE_BUILD_DIR ""
#endif
#ifndef KAPPARO_MODULE_INSTALL_DIR
#define KAPPARO_MODULE_INSTALL_DIR ""
#endif

namespace kapparo {

QObject *loadModule(const QString &baseName, const std::function<void()> &beforeLoad) {
    const QStringList folders = {QCoreApplication::applicationDirPath(),
                                 QStringLiteral(KAPPARO_MODULE_BUILD_DIR),
                                 QStringLiteral(KAPPARO_MODULE_INSTALL_DIR)};
    QStringList problems;
    for (const QString &folder : folders) {
        if (folder.isEmpty())
            continue;
        QPluginLoader loader(QDir(folder).filePath(baseName));
        if (!QFileInfo::exists(loader.fileName())) {
            problems << QStringLiteral("no %1 in %2").arg(baseName, folder);
            continue;
        }
        // Runs only where the file exists, once per folder tried, so it can run again after a
        // failed load.
        if (beforeLoad)
            beforeLoad();
        if (QObject *instance = loader.instance())
            return instance;
        problems << loader.errorString();
    }
    qWarning("Kapparo: cannot load %s: %s", qPrintable(baseName),
             qPrintable(problems.join(QStringLiteral("; "))));
    return nullptr;
}

} // namespace kapparo
