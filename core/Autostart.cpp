/*
 * Builds and keeps the XDG autostart entry that starts the program at login. autostartFolder picks
 * the folder, and autostartEntryText writes the desktop entry, whose Exec line quotes the program
 * path through desktopExecArgument. setAutostartEntry writes that text through writePrefFolderFile
 * or deletes the file, and autostartEntryExists lets the preferences show the current state. An
 * empty folder string makes the check report false and the change fail, without touching the disk.
 */
#include "core/Autostart.h"

#include "core/PrefFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kapparo {

QString autostartFolder(const QString &xdgConfigHome, const QString &home) {
    // An empty or relative XDG_CONFIG_HOME is ignored, so a value like "config" cannot put the
    // entry under the working directory.
    const QString config = QDir::isAbsolutePath(xdgConfigHome)
                               ? xdgConfigHome
                               : QDir(home).filePath(QStringLiteral(".config"));
    return QDir(config).filePath(QStringLiteral("autostart"));
}

// Two passes run in order. The first applies Exec quoting inside double quotes, and the second
// escapes the whole quoted text as a string value. For the path /a/b$c, the first pass gives
// "/a/b\$c" and the file gets "/a/b\\$c", because the backslash added for $ is itself doubled.
QString desktopExecArgument(const QString &argument) {
    QString quoted = QStringLiteral("\"");
    for (const QChar c : argument) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    quoted += u'"';
    QString value;
    for (const QChar c : quoted) {
        switch (c.unicode()) {
        case u'\\':
            value += QStringLiteral("\\\\");
            break;
        // A lone % would be read by the launcher as the start of a field code such as %f.
        case u'%':
            value += QStringLiteral("%%");
            break;
        // Control characters become escapes so the value stays on the Exec line and does not break
        // the entry's line structure.
        case u'\n':
            value += QStringLiteral("\\n");
            break;
        case u'\t':
            value += QStringLiteral("\\t");
            break;
        case u'\r':
            value += QStringLiteral("\\r");
            break;
        default:
            value += c;
        }
    }
    return value;
}

QString autostartEntryText(const QString &programPath) {
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Kapparo\n"
                          "Comment=Electricity supply monitor for Japan\n"
                          "Comment[ja]=日本の電力使用状況と需給の見通しを表示します\n"
                          "Exec=") +
           desktopExecArgument(programPath) +
           QStringLiteral(" --autostart\n"
                          "Icon=kapparo\n"
                          "Terminal=false\n"
                          "X-GNOME-Autostart-enabled=true\n");
}

bool autostartEntryExists(const QString &folder) {
    // isFile is used, so a directory that happens to have the entry's name counts as no entry.
    return !folder.isEmpty() && QFileInfo(QDir(folder).filePath(kAutostartFileName)).isFile();
}

bool setAutostartEntry(const QString &folder, bool on, const QString &programPath) {
    if (folder.isEmpty())
        return false;
    if (on)
        return writePrefFolderFile(folder, kAutostartFileName,
                                   autostartEntryText(programPath).toUtf8());
    // Turning the entry off succeeds when there is no file to remove, and fails only when an
    // existing file cannot be deleted.
    const QString path = QDir(folder).filePath(kAutostartFileName);
    return !QFileInfo::exists(path) || QFile::remove(path);
}

} // namespace kapparo
