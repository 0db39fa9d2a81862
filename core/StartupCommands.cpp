/*
 * Decides whether a slot command runs now, waits until the slots are filled, or is dropped.
 */
#include "core/StartupCommands.h"

namespace kapparo {

CommandTiming commandTiming(SlotCommand command, bool slotsFilled) {
    if (slotsFilled)
        return CommandTiming::Now;
    return command == SlotCommand::Preferences ? CommandTiming::WhenSlotsFilled
                                               : CommandTiming::Dropped;
}

} // namespace kapparo
