// What the command line asks of the program kestrova: the window (no argument), its help, its
// version, or nothing but a usage error for an argument it does not know. Qt's own options
// (-platform, -style, -session, ...) are left for Qt and open the window.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kestrova {

enum class StartRequest { Window, Help, Version, UsageError };

struct Arguments {
    StartRequest request = StartRequest::Window;
    std::string stray;  // the argument not understood, for a usage error
};

// `arguments` without the program's name.
Arguments ReadArguments(const std::vector<std::string_view>& arguments);

}  // namespace kestrova
