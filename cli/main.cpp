// kestrova-fetch: the fetch job of the Kestrova window, run from a terminal.
#include <cstdio>
#include <string_view>
#include <vector>

#include "cli/fetch_command.h"
#include "cli/stop_signal.h"

int main(int argc, char** argv) {
    // A reader that goes away (| head -1) must not end the run before its closing steps.
    kestrova::IgnoreBrokenPipes();
    const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    return kestrova::RunFetchCommand(arguments, stdout, stderr);
}
