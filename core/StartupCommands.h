#pragma once

namespace kapparo {

// A command of the user that reads or writes the preference slots.
enum class SlotCommand {
    Refresh,      // 「手動更新」, the tray's refresh entry
    Preferences,  // 「環境設定」 of the menu bar or the tray
    VersionCheck, // 「バージョンチェック」
};

enum class CommandTiming {
    Now,
    WhenSlotsFilled, // held, and carried out once the start-up has filled the slots
    Dropped,
};

// What becomes of a command given while the start-up sequence has not yet filled the slots
// (its version check waits for the server meanwhile): acting on the empty slots would show and
// save the defaults over the user's file. The preferences window waits and then shows the
// loaded file; a refresh or version check is dropped, since the start-up runs its own.
CommandTiming commandTiming(SlotCommand command, bool slotsFilled);

} // namespace kapparo
