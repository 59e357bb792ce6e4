// console_event_run.exe TRIGGER LOG PROGRAM [ARGUMENT...]: starts PROGRAM on this program's
// console with its output in LOG, waits until the file TRIGGER exists, then sends Ctrl-C to
// every process on the console, as the key pressed in a console window does. Adds
// "stop_to_end_ms=N" to LOG once PROGRAM has ended and exits with PROGRAM's exit code (99 when
// it still runs 30 s after the event, 98 on a set-up failure).
//
// Wine delivers the event only on a console it runs on a terminal: start this under a pty.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <string>

namespace {

// This program stays: the event is for the program it started.
BOOL WINAPI IgnoreEvent(DWORD) {
    return TRUE;
}

std::wstring Quoted(const wchar_t* argument) {
    std::wstring quoted = L"\"";
    for (const wchar_t* c = argument; *c != L'\0'; ++c) {
        if (*c == L'"')
            quoted += L'\\';
        quoted += *c;
    }
    return quoted + L"\"";
}

int Fail(const char* what) {
    std::fprintf(stderr, "console_event_run: %s (error %lu)\n", what, GetLastError());
    return 98;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 4)
        return Fail("usage: TRIGGER LOG PROGRAM [ARGUMENT...]");
    if (GetConsoleCP() == 0 && !AllocConsole())
        return Fail("no console");
    SetConsoleCtrlHandler(&IgnoreEvent, TRUE);

    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE log = CreateFileW(argv[2], GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                             CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (log == INVALID_HANDLE_VALUE)
        return Fail("cannot create the log");
    std::wstring commandLine;
    for (int i = 3; i < argc; ++i)
        commandLine += (i > 3 ? L" " : L"") + Quoted(argv[i]);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = log;
    startup.hStdError = log;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(argv[3], commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startup, &process))
        return Fail("cannot start the program");
    CloseHandle(process.hThread);

    while (GetFileAttributesW(argv[1]) == INVALID_FILE_ATTRIBUTES) {
        if (WaitForSingleObject(process.hProcess, 20) == WAIT_OBJECT_0)
            break;  // ended before the trigger: its exit code tells the test
    }
    const auto sent = std::chrono::steady_clock::now();
    if (!GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0))
        return Fail("cannot send Ctrl-C");
    const bool ended = WaitForSingleObject(process.hProcess, 30'000) == WAIT_OBJECT_0;
    const auto tookMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now() - sent)
                            .count();
    DWORD code = 99;
    if (ended)
        GetExitCodeProcess(process.hProcess, &code);
    else
        TerminateProcess(process.hProcess, 99);
    const std::string line = "\nstop_to_end_ms=" + std::to_string(tookMs) + "\n";
    DWORD written = 0;
    WriteFile(log, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    CloseHandle(process.hProcess);
    CloseHandle(log);
    return static_cast<int>(code);
}
