#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace kapparo {

// The 18-line preference file in the preferences folder.
inline const QString kPrefFileName = QStringLiteral("com.brisklane.Kapparo.pref");

// The whole content of a file in the preferences folder; nothing when the folder is unknown or
// the file cannot be read.
std::optional<QByteArray> readPrefFolderFile(const QString &folder, const QString &fileName);

// Replaces a file in the preferences folder (made when missing) in one step: a failed write
// leaves the old file as it was.
bool writePrefFolderFile(const QString &folder, const QString &fileName, const QByteArray &bytes);

} // namespace kapparo
