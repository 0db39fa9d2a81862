/*
 * Installs Japanese translators for Qt's qtbase and qtwebengine catalogues, keeping only those
 * that both load and install.
 */
#include "core/QtTranslations.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTranslator>

namespace kapparo {

QList<QTranslator *> installQtTranslations(const QString &folder) {
    const QLocale japanese(QLocale::Japanese, QLocale::Japan);
    QList<QTranslator *> installed;
    for (const char *catalogue : {"qtbase", "qtwebengine"}) {
        auto *translator = new QTranslator(QCoreApplication::instance());
        if (translator->load(japanese, QLatin1String(catalogue), QStringLiteral("_"), folder) &&
            QCoreApplication::installTranslator(translator)) {
            installed << translator;
        } else {
            // A translator that failed is deleted at once rather than left as a child of the
            // application object.
            delete translator;
        }
    }
    return installed;
}

} // namespace kapparo
