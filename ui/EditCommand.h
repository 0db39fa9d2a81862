#pragma once

namespace kapparo {

// The standard editing commands of the application's Edit menu.
enum class EditCommand { Undo, Cut, Copy, Paste, Clear, SelectAll };

} // namespace kapparo
