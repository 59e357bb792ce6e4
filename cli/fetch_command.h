// kestrova-fetch as a function: arguments in, exit status out.
#pragma once

#include <cstdio>
#include <span>
#include <string_view>

namespace kestrova {

namespace exit_status {
inline constexpr int kRowsWritten = 0;
inline constexpr int kNothingFound = 1;
inline constexpr int kUsage = 2;
inline constexpr int kSiteUnreachable = 3;
inline constexpr int kOutputNotWritable = 4;
inline constexpr int kRunError = 5;
inline constexpr int kInterrupted = 130;
}  // namespace exit_status

// Runs the command for the arguments after the program name; messages go to `err`, help and
// version to `out`.
int RunFetchCommand(std::span<const std::string_view> arguments, std::FILE* out, std::FILE* err);

}  // namespace kestrova
