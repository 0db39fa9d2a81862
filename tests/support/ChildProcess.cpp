/*
 * Forks to run a callable in a child process and reports its wait status to the parent, and clears
 * two file-permission capabilities from the calling process's effective set.
 */
#include "tests/support/ChildProcess.h"

#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kapparo::test {

int inChild(const std::function<bool()> &work) {
    const pid_t child = fork();
    if (child == 0) {
        const rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        // _exit skips exit handlers and static destructors, so the child cannot run teardown that
        // belongs to the parent's copy of the program.
        _exit(work() ? 0 : 1);
    }
    // If fork fails, no child is waited for and -1 comes back.
    int status = -1;
    if (child > 0)
        waitpid(child, &status, 0);
    return status;
}

bool dropPermissionOverride() {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (syscall(SYS_capget, &header, data) != 0)
        return false;
    // Both capability bits lie below 32, so only the first data word needs changing.
    data[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
    return syscall(SYS_capset, &header, data) == 0;
}

} // namespace kapparo::test
