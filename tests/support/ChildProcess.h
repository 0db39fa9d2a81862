#pragma once

#include <functional>

namespace kapparo::test {

// Runs work in a child process and returns the child's wait status: exit 0 when work returned
// true, exit 1 when it returned false, or the signal that ended it (no core file is written).
int inChild(const std::function<bool()> &work);

// Takes from this process the power to pass over file permissions that root has, so that a
// folder without write permission is one for root too.
bool dropPermissionOverride();

} // namespace kapparo::test
