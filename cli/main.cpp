// kestrova-fetch: the Kestrova window's harvest, run from a terminal.
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_line.h"
#include "cli/console.h"
#include "cli/fetch_command.h"
#include "cli/stop_signal.h"
#include "common/standard_streams.h"
#include "settings/settings_place.h"

int main(int argc, char** argv) {
    // Before any file is opened: a closed standard stream must not become the CSV.
    kestrova::OpenClosedStandardStreams();
    // Japanese messages and progress read correctly in the console.
    const kestrova::CommandConsole console;
    // A reader that goes away (| head -1) must not end the run before its closing steps.
    kestrova::IgnoreBrokenPipes();
    const std::vector<std::string> texts = kestrova::CommandLineArguments(argc, argv);
    const std::vector<std::string_view> arguments(texts.begin(), texts.end());
    // Host and Proxy come from the tvr.ini the window beside this program would read.
    const std::filesystem::path programFolder =
        kestrova::ProgramFolder(argc > 0 ? argv[0] : "kestrova-fetch");
    return kestrova::RunFetchCommand(arguments, programFolder, stdout, stderr);
}
