#pragma once

#include <QString>

namespace kapparo {

// Start at login: an XDG autostart entry, kapparo.desktop, in the user's autostart folder. The
// entry starts the program exactly as the menu does, so the window comes up as the preference
// "hide at start" says.
inline const QString kAutostartFileName = QStringLiteral("kapparo.desktop");

// $XDG_CONFIG_HOME/autostart, or home/.config/autostart when that variable is unset, empty or
// not an absolute path (as the base directory rules say).
QString autostartFolder(const QString &xdgConfigHome, const QString &home);

// One argument of an Exec line: quoted, with the characters that quoting reserves escaped, and
// then escaped again as a desktop entry's string value ("%" doubled, "\" written twice).
QString desktopExecArgument(const QString &argument);

// The whole entry that starts the program at programPath at login.
QString autostartEntryText(const QString &programPath);

// Whether the entry is there, so the preferences show what the desktop will do.
bool autostartEntryExists(const QString &folder);

// Writes the entry (replaced atomically, the folder made when missing) or removes it. True when
// the folder ends up as asked.
bool setAutostartEntry(const QString &folder, bool on, const QString &programPath);

} // namespace kapparo
