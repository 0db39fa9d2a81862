#include "ui/ModuleLoader.h"

#include <QDir>
#include <QFileInfo>
#include <QPluginLoader>

namespace kapparo {

QObject *loadModule(const QString &baseName, const QStringList &folders,
                    const std::function<void()> &beforeLoad) {
    QStringList problems;
    for (const QString &folder : folders) {
        if (folder.isEmpty())
            continue;
        QPluginLoader loader(QDir(folder).filePath(baseName));
        if (!QFileInfo::exists(loader.fileName())) {
            problems << QStringLiteral("no %1 in %2").arg(baseName, folder);
            continue;
        }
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
