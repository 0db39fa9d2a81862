#pragma once

#include <QLibraryInfo>
#include <QList>
#include <QString>

class QTranslator;

namespace kapparo {

// Installs Qt's own Japanese texts (the standard context menus and dialogs) from the folder,
// whatever the user's locale, since everything else the application shows is Japanese: the
// catalogue of Qt's widgets and that of the web engine, each where the folder holds one. A
// missing catalogue leaves Qt's English texts. The translators belong to the application
// object; the ones installed are returned.
QList<QTranslator *>
installQtTranslations(const QString &folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath));

} // namespace kapparo
