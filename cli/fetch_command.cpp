#include "cli/fetch_command.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "cli/command_site.h"
#include "cli/ended_at_once.h"
#include "cli/fetch_args.h"
#include "cli/help_text.h"
#include "cli/run_report.h"
#include "cli/shell_word.h"
#include "cli/stop_signal.h"
#include "cli/terminal.h"
#include "cli/terminal_observer.h"
#include "common/path_text.h"
#include "kestrova_config.h"
#include "output/change_report.h"
#include "run/run.h"
#include "settings/settings_place.h"

namespace kestrova {
namespace {

// "; its rows date from 2027-01-04 14:05 (3 h ago), when it began", or nothing for a journal
// that does not say. The command has one thread, so localtime's shared buffer is safe here.
std::string RowsAgeText(const std::optional<std::chrono::system_clock::time_point>& started) {
    if (!started)
        return {};
    const std::time_t seconds = std::chrono::system_clock::to_time_t(*started);
    char when[32] = {};
    if (const std::tm* local = std::localtime(&seconds))
        std::strftime(when, sizeof when, "%Y-%m-%d %H:%M", local);
    const auto minutes = std::max<long long>(0, std::chrono::duration_cast<std::chrono::minutes>(
                                                    std::chrono::system_clock::now() - *started)
                                                    .count());
    const std::string ago = minutes < 60     ? std::to_string(minutes) + " min"
                            : minutes < 2880 ? std::to_string(minutes / 60) + " h"
                                             : std::to_string(minutes / 1440) + " days";
    return std::string("; its rows date from ") + when + " (" + ago + " ago), when it began";
}

// A resume needs the interrupted run's journal for the same file, selection, site and format.
// With none at all the run starts afresh, as `wget -c` does on a missing file, so a crontab can
// always say --resume; a journal of another run, or something else at the journal's path, is
// refused (told on `err`), and one that a run is writing now goes on to be refused as in use by
// the run itself.
enum class ResumeAnswer { Resume, Fresh, Refused };

ResumeAnswer CheckResume(const FetchArgs& args, const ResumeCheck& check, std::FILE* err) {
    // Something else at the journal's path: said as it is, never read.
    if (check.state == ResumeCheck::State::Nothing && !check.notOwn.empty()) {
        std::fprintf(err, "kestrova-fetch: --resume: %s\n", check.reason.c_str());
        return ResumeAnswer::Refused;
    }
    if (check.state == ResumeCheck::State::Nothing) {
        if (!args.quiet)
            std::fprintf(err,
                         "kestrova-fetch: --resume: there is no stopped run to continue for %s; "
                         "starting a fresh run\n",
                         PathText(args.output).c_str());
        return ResumeAnswer::Fresh;
    }
    if (check.state == ResumeCheck::State::Differs) {
        std::fprintf(err, "kestrova-fetch: --resume: %s\n", check.reason.c_str());
        return ResumeAnswer::Refused;
    }
    // Searches the run never read may list more spots: the count left is then a least.
    if (!args.quiet) {
        const std::int32_t unread = check.searchesUnread;
        const std::string searches = unread > 0 ? " (" + std::to_string(unread) +
                                                      (unread == 1 ? " search" : " searches") +
                                                      " not read yet)"
                                                : std::string();
        std::fprintf(err,
                     "kestrova-fetch: resuming: %d entries fetched before, %s%d not yet or "
                     "failed%s%s\n",
                     check.spotsFetched, check.someSearchesUnread ? "at least " : "",
                     check.spotsLeft, searches.c_str(), RowsAgeText(check.started).c_str());
    }
    return ResumeAnswer::Resume;
}

// The command that continues a run which left its journal: the same arguments, with --resume.
std::string ContinueCommand(std::span<const std::string_view> arguments,
                            const std::filesystem::path& programFolder) {
    std::string command = ShellWord(PathText(programFolder / kFetchProgramName));
    bool resume = false;
    for (const std::string_view argument : arguments) {
        command += " " + ShellWord(std::string(argument));
        resume = resume || argument == "--resume";
    }
    return resume ? command : command + " --resume";
}

RunRequest RequestOf(const FetchArgs& args, const CommandSite& site, std::FILE* standardOutput) {
    RunRequest request;
    request.siteHost = site.host;
    request.proxy = site.proxy;
    request.spotPause = args.delay;
    request.outputFormat = args.format;
    request.outage.limit = args.outageLimit;
    request.resume = args.resume;
    request.compare = args.compare;
    request.selection = SelectionOf(args);
    if (args.outputToStdout) {
        request.outputStream = standardOutput;
    } else {
        request.outputPath = args.output;
        request.journalFolder = UserStateFolder();
    }
    return request;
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
    // Blocking notes print even under quiet. The overridden ones are dropped under quiet unless
    // something blocks: with one note of each kind, quiet prints both and returns false; with an
    // overridden note alone it prints nothing and returns true.
    if (!quiet || !site.blocking.empty()) {
        for (const std::string& note : site.overridden)
            std::fprintf(err, "kestrova-fetch: %s\n", note.c_str());
    }
    return site.blocking.empty();
}

// --compare OLD NEW -o REPORT: no site, no run.
int Compare(const FetchArgs& args, std::FILE* err) {
    // The report must not replace a harvest it is made from.
    for (const std::filesystem::path& harvest : {args.compareEarlier, args.compareLater}) {
        std::error_code unknown;
        if (std::filesystem::equivalent(args.output, harvest, unknown))
            return UsageError("--compare: the report " + PathText(args.output) +
                                  " would replace the harvest it compares; name another file",
                              err);
    }
    const FilesCompared compared =
        CompareHarvestFiles(args.compareEarlier, args.compareLater, args.output);
    switch (compared.end) {
        case FilesCompared::End::Written:
            std::fprintf(err, "kestrova-fetch: %s\n", ChangesLine(compared.counts).c_str());
            if (!args.quiet)
                std::fprintf(err, "kestrova-fetch: the report is in %s\n",
                             PathText(args.output).c_str());
            return exit_status::kRowsWritten;
        case FilesCompared::End::NotAHarvest:
            std::fprintf(err, "kestrova-fetch: --compare: %s\n", compared.error.c_str());
            return exit_status::kUsage;
        case FilesCompared::End::NotWritten:
            break;
    }
    std::fprintf(err, "kestrova-fetch: %s\n", compared.error.c_str());
    return exit_status::kOutputNotWritable;
}

int Run(const FetchArgs& args, const CommandSite& site, std::span<const std::string_view> arguments,
        const std::filesystem::path& programFolder, std::FILE* out, std::FILE* err) {
    // The command has no folder of its own for the page file: always a private one.
    Result<PageFile> pageFile = PreparePageFile({}, "kestrova-fetch");
    if (!pageFile) {
        std::fprintf(err, "kestrova-fetch: %s\n", pageFile.Error().text.c_str());
        return exit_status::kRunError;
    }
    PreparedRun prepared = PrepareRun(RequestOf(args, site, out), std::move(pageFile).Value());
    if (args.resume) {
        const ResumeAnswer answer = CheckResume(args, prepared.resume, err);
        if (answer == ResumeAnswer::Refused)
            return exit_status::kUsage;
        prepared.settings.resume = answer == ResumeAnswer::Resume;
    }
    std::error_code ignored;
    const bool newOutput = !args.outputToStdout && !prepared.earlierHarvest;
    if (!args.outputToStdout)
        SetEndedAtOnceCommand(ContinueCommand(arguments, programFolder),
                              args.format == OutputFormat::Workbook);
    const RunStop& stop = InstallStopSignals(
        prepared.pageFile.PrivateFolder(),
        newOutput ? std::filesystem::absolute(args.output, ignored) : std::filesystem::path(),
        prepared.stagedFile);
    TerminalObserver observer(err, args.quiet, TerminalColumns(err));
    const RunResult result = CarryOutRun(prepared, observer, stop);
    observer.Finish();

    RunDescription run;
    run.outputName = args.outputToStdout ? "standard output" : PathText(args.output);
    run.host = site.host;
    run.proxy = site.proxy;
    run.defaultSite = site.hostSource == SettingSource::Default;
    run.quiet = args.quiet;
    run.workbook = args.format == OutputFormat::Workbook;
    run.stopCause = StopCauseOfRun();
    run.printedBefore = observer.Printed();
    if (result.journalKept)
        run.continueCommand = ContinueCommand(arguments, programFolder);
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
        case ArgsAction::Compare:
            return Compare(parsed.args, err);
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
    return Run(parsed.args, site, arguments, programFolder, out, err);
}

}  // namespace kestrova
