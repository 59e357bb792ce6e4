// Windows side of the process state: a process that cannot be opened as "no such process", or
// whose handle is already signalled, has ended.
#include <windows.h>

#include "common/process_state.h"

namespace kestrova {

std::uint32_t CurrentProcessId() {
    return static_cast<std::uint32_t>(GetCurrentProcessId());
}

bool ProcessHasEnded(std::uint32_t processId) {
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, processId);
    if (process == nullptr)
        return GetLastError() == ERROR_INVALID_PARAMETER;  // no such process
    const bool ended = WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
    CloseHandle(process);
    return ended;
}

}  // namespace kestrova
