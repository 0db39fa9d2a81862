#pragma once

#include <QString>

namespace kapparo {

// The application's one version number, compared with the published one and shown to the user.
inline constexpr double kOwnVersion = 0.51;

// The version written in its shortest decimal form: "0.51".
inline QString ownVersionText() {
    return QString::number(kOwnVersion, 'g', 15);
}

} // namespace kapparo
