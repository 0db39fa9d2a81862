/*
 * Builds the text of an update check from the version file's reply: an empty reply reports a
 * failed connection, a newer version always gets an update notice, and an equal one is confirmed
 * only on request.
 */
#include "update/VersionCheck.h"

#include "core/Extraction.h"
#include "core/Text.h"
#include "core/Version.h"

namespace kapparo {

std::optional<QString> versionMessage(const QString &reply, CheckMode mode) {
    const bool interactive = mode == CheckMode::Interactive;
    if (reply.isEmpty()) {
        if (interactive)
            return QStringLiteral("サーバーに接続できず、アップデートチェックできませんでした。");
        return std::nullopt;
    }
    const QString published = StandardExtraction(reply, QStringLiteral("version"));
    const double value = leadingNumber(published);
    // Tested before equality, so the update notice appears in both modes.
    if (value > kOwnVersion) {
        return QStringLiteral("最新 Ver.") + published + QStringLiteral(" (現在 Ver.") +
               ownVersionText() + QStringLiteral(")が公開されています。") + CR +
               QStringLiteral("最新バージョンに是非アップデートして下さい。") + CR + CR +
               QStringLiteral("Sorvendaからダウンロードするか、Googleで「Kapparo "
                              "Mac」で検索して下さい。");
    }
    if (value == kOwnVersion && interactive)
        return QStringLiteral("このソフトは現在の最新バージョンです。");
    // An older published version, or an equal one at start-up, shows nothing.
    return std::nullopt;
}

} // namespace kapparo
