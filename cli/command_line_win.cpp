// Windows side of the command line: the wide arguments, turned into UTF-8.
#include <windows.h>

#include <shellapi.h>

#include <memory>

#include "cli/command_line.h"

namespace kestrova {
namespace {

struct LocalFreer {
    // CommandLineToArgvW puts the pointer array and all the strings in one block, so a single
    // LocalFree releases everything.
    void operator()(wchar_t** block) const { LocalFree(block); }
};

std::string Utf8Of(const wchar_t* wide) {
    // The length -1 makes the size count the closing NUL too: 0 means the conversion failed and 1
    // an empty argument, and both come back as an empty string.
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1)
        return {};
    std::string text(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), size, nullptr, nullptr);
    text.pop_back();  // the terminating NUL
    return text;
}

}  // namespace

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
    int count = 0;
    const std::unique_ptr<wchar_t*, LocalFreer> wide(CommandLineToArgvW(GetCommandLineW(), &count));
    // When the split fails, `argv` stands in; with argc 0 both iterators are equal and the list is
    // empty.
    if (!wide)
        return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
    std::vector<std::string> arguments;
    for (int i = 1; i < count; ++i)
        arguments.push_back(Utf8Of(wide.get()[i]));
    return arguments;
}

}  // namespace kestrova
