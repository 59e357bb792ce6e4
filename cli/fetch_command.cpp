#include "cli/fetch_command.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "cli/command_site.h"
#include "cli/engine_settings_for.h"
#include "cli/fetch_args.h"
#include "cli/help_text.h"
#include "cli/stop_signal.h"
#include "cli/terminal.h"
#include "cli/terminal_observer.h"
#include "common/path_text.h"
#include "common/private_temp_dir.h"
#include "common/process_state.h"
#include "kestrova_config.h"
#include "output/staged_file.h"
#include "run/run.h"
#include "run/run_journal.h"
#include "settings/settings_place.h"

namespace kestrova {
namespace {

// "; its rows date from 2027-01-04 14:05 (3 h ago), when it began", or nothing for a journal
// that does not say. The command has one thread, so localtime's shared buffer is safe here.
std::string RowsAgeText(const JournalContent& journal) {
    if (!journal.started)
        return {};
    const std::time_t seconds = std::chrono::system_clock::to_time_t(*journal.started);
    char when[32] = {};
    if (const std::tm* local = std::localtime(&seconds))
        std::strftime(when, sizeof when, "%Y-%m-%d %H:%M", local);
    const auto minutes =
        std::max<long long>(0, std::chrono::duration_cast<std::chrono::minutes>(
                                   std::chrono::system_clock::now() - *journal.started)
                                   .count());
    const std::string ago = minutes < 60     ? std::to_string(minutes) + " min"
                            : minutes < 2880 ? std::to_string(minutes / 60) + " h"
                                             : std::to_string(minutes / 1440) + " days";
    return std::string("; its rows date from ") + when + " (" + ago + " ago), when it began";
}

// A resume needs the interrupted run's journal for the same file, selection, site and format;
// false (told on `err`) when there is none that matches.
bool CanResume(const FetchArgs& args, const std::string& host, std::FILE* err) {
    if (const std::string notOwn = JournalNotOwn(UserStateFolder(), args.output); !notOwn.empty()) {
        std::fprintf(err,
                     "kestrova-fetch: --resume: the run's journal %s is %s, not a journal file: "
                     "it was not read; a run without --resume moves it aside and starts afresh\n",
                     PathText(JournalPathFor(UserStateFolder(), args.output)).c_str(),
                     notOwn.c_str());
        return false;
    }
    const std::optional<JournalContent> journal = ReadJournal(UserStateFolder(), args.output);
    const JournalKey key = JournalKeyFor(args.output, host, args.format, SelectionOf(args));
    const std::string difference =
        journal ? JournalDifference(*journal, key)
                : "there is no interrupted run to resume for " + PathText(args.output);
    if (!difference.empty()) {
        std::fprintf(err, "kestrova-fetch: --resume: %s\n", difference.c_str());
        return false;
    }
    // Searches the run never read may list more spots: the count left is then a least.
    if (!args.quiet)
        std::fprintf(
            err, "kestrova-fetch: resuming: %d entries fetched before, %s%d not yet or failed%s\n",
            journal->SpotsFetched(), journal->SomeSearchesUnread() ? "at least " : "",
            journal->SpotsLeft(), RowsAgeText(*journal).c_str());
    return true;
}

int UsageError(const std::string& error, std::FILE* err) {
    std::fprintf(err, "kestrova-fetch: %s\nTry 'kestrova-fetch --help'.\n", error.c_str());
    return exit_status::kUsage;
}

// Tells what is wrong with the settings file; false when the run must not start, because the
// site or proxy it would use is not the one the file meant.
bool SettingsAllowTheRun(const CommandSite& site, bool quiet, std::FILE* err) {
    for (const std::string& note : site.blocking)
        std::fprintf(err, "kestrova-fetch: %s\n", note.c_str());
    if (!quiet || !site.blocking.empty()) {
        for (const std::string& note : site.overridden)
            std::fprintf(err, "kestrova-fetch: %s\n", note.c_str());
    }
    return site.blocking.empty();
}

int Run(const FetchArgs& args, const CommandSite& site, std::FILE* out, std::FILE* err) {
    if (args.resume && !CanResume(args, site.host, err))
        return exit_status::kUsage;
    const PrivateTempDir tempDir("kestrova-fetch");
    if (!tempDir.Path()) {
        std::fprintf(err, "kestrova-fetch: cannot create a private temp folder: %s\n",
                     tempDir.Error().c_str());
        return exit_status::kRunError;
    }
    const EngineSettings settings =
        EngineSettingsFor(args, site, *tempDir.Path() / kPageFileName, out);
    std::error_code ignored;
    const bool newOutput = !args.outputToStdout && !std::filesystem::exists(args.output, ignored);
    const std::filesystem::path staged =
        args.format == OutputFormat::Workbook
            ? StagedPathFor(std::filesystem::absolute(FileBehindLinks(args.output), ignored),
                            CurrentProcessId())
            : std::filesystem::path();
    const RunStop& stop = InstallStopSignals(
        *tempDir.Path(),
        newOutput ? std::filesystem::absolute(args.output, ignored) : std::filesystem::path(),
        staged);
    TerminalObserver observer(err, args.quiet, TerminalColumns(err));
    const RunResult result = CarryOutRun(settings, SelectionOf(args), observer, stop);
    observer.Finish();

    RunDescription run;
    run.outputName = args.outputToStdout ? "standard output" : PathText(args.output);
    run.host = site.host;
    run.proxy = site.proxy;
    run.quiet = args.quiet;
    run.stopCause = StopCauseOfRun();
    return ReportRunEnd(result, run, err);
}

}  // namespace

int RunFetchCommand(std::span<const std::string_view> arguments,
                    const std::filesystem::path& programFolder, std::FILE* out, std::FILE* err) {
    const ParsedArgs parsed = ParseFetchArgs(arguments);
    switch (parsed.action) {
        case ArgsAction::Help:
            std::fputs(HelpText().c_str(), out);
            return exit_status::kRowsWritten;
        case ArgsAction::List:
            std::fputs(ListText().c_str(), out);
            return exit_status::kRowsWritten;
        case ArgsAction::UsageError:
            return UsageError(parsed.error, err);
        case ArgsAction::Version:
        case ArgsAction::Run:
            break;
    }
    const CommandSite site = ResolveCommandSite(parsed.args, programFolder);
    if (!site.usageError.empty())
        return UsageError(site.usageError, err);
    if (parsed.action == ArgsAction::Version) {
        std::fprintf(out, "kestrova-fetch %s\ndefault site: %s\n%s", kVersion, kDefaultSiteHost,
                     CommandSiteText(site).c_str());
        return exit_status::kRowsWritten;
    }
    if (!SettingsAllowTheRun(site, parsed.args.quiet, err))
        return exit_status::kUsage;
    return Run(parsed.args, site, out, err);
}

}  // namespace kestrova
