#include "cli/fetch_command.h"

#include <stdlib.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "cli/fetch_args.h"
#include "cli/stop_signal.h"
#include "cli/terminal_observer.h"
#include "fetch/fetch_job.h"
#include "kestrova_config.h"

namespace kestrova {
namespace {

// A folder only this user can enter, for the temp file: nobody can plant a link at its path.
class PrivateTempDir {
  public:
    PrivateTempDir() {
        std::error_code error;
        std::string pattern =
            (std::filesystem::temp_directory_path(error) / "kestrova-fetch-XXXXXX").string();
        if (!error && ::mkdtemp(pattern.data()) != nullptr)
            path_ = pattern;
    }
    ~PrivateTempDir() {
        std::error_code ignored;
        if (path_)
            std::filesystem::remove_all(*path_, ignored);
    }
    PrivateTempDir(const PrivateTempDir&) = delete;
    PrivateTempDir& operator=(const PrivateTempDir&) = delete;

    const std::optional<std::filesystem::path>& Path() const { return path_; }

  private:
    std::optional<std::filesystem::path> path_;
};

// The width of the terminal `stream` writes to, or 0 when it is not a terminal.
int TerminalColumns(std::FILE* stream) {
    const int fd = ::fileno(stream);
    if (::isatty(fd) != 1)
        return 0;
    winsize size{};
    if (::ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return 80;
}

int ExitStatusOf(const JobResult& result, bool interrupted, const FetchArgs& args, std::FILE* err) {
    if (result.outcome == JobOutcome::OutputNotWritable) {
        std::fprintf(err, "kestrova-fetch: cannot open %s for writing\n",
                     args.output.string().c_str());
        return exit_status::kOutputNotWritable;
    }
    if (!result.error.empty()) {
        std::fprintf(err, "kestrova-fetch: the run ended on an error: %s\n", result.error.c_str());
        return exit_status::kRunError;
    }
    if (interrupted) {
        std::fprintf(err, "kestrova-fetch: interrupted; %d rows kept in %s\n", result.rowsWritten,
                     args.output.string().c_str());
        return exit_status::kInterrupted;
    }
    switch (result.outcome) {
        case JobOutcome::RowsWritten:
            if (!args.quiet)
                std::fprintf(err, "kestrova-fetch: %d rows written to %s\n", result.rowsWritten,
                             args.output.string().c_str());
            return exit_status::kRowsWritten;
        case JobOutcome::SiteUnreachable:
            std::fprintf(err, "kestrova-fetch: the site %s could not be reached\n",
                         args.host.c_str());
            return exit_status::kSiteUnreachable;
        default:
            if (!args.quiet)
                std::fprintf(err, "kestrova-fetch: nothing found\n");
            return exit_status::kNothingFound;
    }
}

int Run(const FetchArgs& args, std::FILE* err) {
    const PrivateTempDir tempDir;
    if (!tempDir.Path()) {
        std::fprintf(err, "kestrova-fetch: cannot create a temp folder\n");
        return exit_status::kRunError;
    }
    EngineSettings settings;
    settings.siteHost = args.host;
    settings.tempFile = *tempDir.Path() / "tmp.dat";
    settings.outputPath = args.output;
    settings.spotPause = args.delay;

    const volatile std::sig_atomic_t& stopFlag =
        InstallStopSignals(settings.tempFile, *tempDir.Path());
    TerminalObserver observer(stopFlag, err, args.quiet, TerminalColumns(err));
    const JobResult result = RunJob(settings, SelectionOf(args), observer);
    observer.Finish();
    return ExitStatusOf(result, stopFlag != 0, args, err);
}

}  // namespace

int RunFetchCommand(std::span<const std::string_view> arguments, std::FILE* out, std::FILE* err) {
    const ParsedArgs parsed = ParseFetchArgs(arguments);
    switch (parsed.action) {
        case ArgsAction::Help:
            std::fputs(UsageText().c_str(), out);
            return exit_status::kRowsWritten;
        case ArgsAction::Version:
            std::fprintf(out, "kestrova-fetch %s\n", kVersion);
            return exit_status::kRowsWritten;
        case ArgsAction::UsageError:
            std::fprintf(err, "kestrova-fetch: %s\n\n%s", parsed.error.c_str(),
                         UsageText().c_str());
            return exit_status::kUsage;
        case ArgsAction::Run:
            break;
    }
    return Run(parsed.args, err);
}

}  // namespace kestrova
