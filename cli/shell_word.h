// One argument written so that a shell reads it back as it is: the command a message tells the
// user to run is pasted into a terminal or a crontab as shown.
#pragma once

#include <string>
#include <string_view>

namespace kestrova {

#ifdef _WIN32
inline constexpr std::string_view kFetchProgramName = "kestrova-fetch.exe";
#else
inline constexpr std::string_view kFetchProgramName = "kestrova-fetch";
#endif

// POSIX shells: the word as it is when it holds only characters no shell treats specially
// (letters, digits, non-ASCII text, and _ - . / : = , + @ %), else in single quotes. Windows:
// in double quotes when it holds a blank or a character cmd treats specially.
std::string ShellWord(const std::string& word);

}  // namespace kestrova
