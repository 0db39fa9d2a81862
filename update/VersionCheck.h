#pragma once

#include <QString>

#include <optional>

namespace kapparo {

// How a version check reports: at start-up only news is shown; on request every outcome is.
enum class CheckMode : int { Startup = 0, Interactive = 1 };

// The message a version check shows for the version file's text (already read as UTF-8; empty
// when the download failed), or nothing. The published version is the leading decimal number
// of the first "version" element, compared numerically with the own version.
std::optional<QString> versionMessage(const QString &reply, CheckMode mode);

} // namespace kapparo
