// POSIX side of the process state: kill(pid, 0) tells a running process from an ended one.
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <limits>

#include "common/process_state.h"

namespace kestrova {

std::uint32_t CurrentProcessId() {
    return static_cast<std::uint32_t>(::getpid());
}

bool ProcessHasEnded(std::uint32_t processId) {
    // An id no process can have (kill would read a larger one as a process group).
    if (processId == 0 || processId > static_cast<std::uint32_t>(std::numeric_limits<pid_t>::max()))
        return true;
    return ::kill(static_cast<pid_t>(processId), 0) == -1 && errno == ESRCH;
}

}  // namespace kestrova
