// kestrova-fetch: the fetch job of the Kestrova window, run from a terminal.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>

#include "cli/console_win.h"
#endif

#include "cli/command_line.h"
#include "cli/fetch_command.h"
#include "cli/stop_signal.h"

int main(int argc, char** argv) {
#ifdef _WIN32
    // Japanese messages and progress read correctly in the console; a CSV on standard output
    // keeps its CR LF line ends as written.
    const kestrova::Utf8Console console;
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    // A reader that goes away (| head -1) must not end the run before its closing steps.
    kestrova::IgnoreBrokenPipes();
    const std::vector<std::string> texts = kestrova::CommandLineArguments(argc, argv);
    const std::vector<std::string_view> arguments(texts.begin(), texts.end());
    return kestrova::RunFetchCommand(arguments, stdout, stderr);
}
