// kestrova-fetch: the fetch job of the Kestrova window, run from a terminal.
#include <cstdio>
#include <string_view>
#include <vector>

#include "cli/fetch_command.h"

int main(int argc, char** argv) {
    const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    return kestrova::RunFetchCommand(arguments, stdout, stderr);
}
