// A run interrupted and resumed while things change under it: killed during the pause after an
// entry page (its row must already be in the journal), and resumed against a site whose lists
// changed meanwhile (told, with the age of the rows taken from the journal).
#include <csignal>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "cli/fetch_command.h"
#include "run/run.h"
#include "tests/fault/fault_world.h"
#include "tests/support/child_process.h"
#include "testsite/site_pages.h"

namespace kestrova::test {
namespace {

using namespace std::chrono_literals;

constexpr const char* kSearchTarget =
    "/search/spots?utf8=%E2%9C%93&pref_code=13&category_code=01&commit=%E6%A4%9C%E7%B4%A2";

std::vector<std::string> WithState(const World& world) {
    return {"TMPDIR=" + world.commandTempDir.string(),
            "XDG_STATE_HOME=" + (world.dir / "xdg").string()};
}

// The results page with its third spot replaced by one of another search: one entry gone from
// the list, one new.
void ChangeTheList(World& world) {
    std::string page =
        testsite::AnswerSiteRequest(testsite::DefaultSiteModel(), kSearchTarget).body;
    const std::string other =
        testsite::ExpectedSpotIds(testsite::DefaultSiteModel(), "&pref_code=27&category_code=01")
            .at(0);
    const std::string gone = "/spot/" + world.SpotIds().at(2) + "\"";
    for (std::size_t at = page.find(gone); at != std::string::npos; at = page.find(gone))
        page.replace(at, gone.size(), "/spot/" + other + "\"");
    world.site.ServeBody("/search/spots", page);
}

TEST(ResumeFaults, AKillDuringThePauseAfterAnEntryPageKeepsItsRow) {
    World world;
    std::vector<std::string> arguments = world.CommandArguments();
    arguments.at(arguments.size() - 2) = "3000";  // --delay-ms: a long pause after each page
    const std::filesystem::path log = world.dir / "command.log";
    {
        ChildProcess command(KESTROVA_FETCH_PROGRAM, arguments, {WithState(world), log, log});
        ASSERT_TRUE(world.site.WaitForRequest("/spot/" + world.SpotIds().at(0), 10s));
        // Well inside the pause: the page arrived long ago.
        std::this_thread::sleep_for(1s);
        command.Kill(SIGKILL);
    }
    arguments.at(arguments.size() - 2) = "0";
    arguments.push_back("--resume");
    EXPECT_EQ(RunToEnd(KESTROVA_FETCH_PROGRAM, arguments, {WithState(world), log, log}),
              exit_status::kRowsWritten)
        << ReadFileBytes(log);
    EXPECT_EQ(ReadFileBytes(world.output), CsvWith(world.CleanRows()));
    EXPECT_EQ(world.RequestsFor("/spot/" + world.SpotIds().at(0)), 1u)
        << "the page before the pause was fetched again";
}

TEST(ResumeFaults, ARunResumedAfterTheSiteChangedItsListsTellsIt) {
    World world;
    EngineSettings settings = world.RunSettings();
    settings.journalFolder = world.dir / "state";
    const auto started = std::chrono::system_clock::now();
    RecordingObserver first;
    first.onCall = [&first](const std::string& call) {
        if (call == "spot 2")
            first.stop.Raise();
    };
    ASSERT_EQ(CarryOutRun(settings, world.RunSelection(), first, first.stop).Outcome(),
              RunOutcome::Stopped);
    ChangeTheList(world);

    settings.resume = true;
    RecordingObserver second;
    const RunResult result = CarryOutRun(settings, world.RunSelection(), second, NoStop());

    EXPECT_EQ(result.Outcome(), RunOutcome::RowsWritten) << result.problem.text;
    EXPECT_EQ(result.rowsFromJournal, 2);
    EXPECT_EQ(result.listChanges.added, 1);
    EXPECT_EQ(result.listChanges.gone, 1);
    ASSERT_TRUE(result.resumedFrom);
    EXPECT_LT(std::chrono::abs(*result.resumedFrom - started), 2s);
}

TEST(ResumeFaults, TheCommandTellsTheRowsAgeAndTheChangedLists) {
    World world;
    world.site.ServeStalling("/spot/" + world.SpotIds().at(2), {"", ""}, 20s);
    const std::filesystem::path log = world.dir / "command.log";
    {
        ChildProcess command(KESTROVA_FETCH_PROGRAM, world.CommandArguments(),
                             {WithState(world), log, log});
        ASSERT_TRUE(world.site.WaitForRequest("/spot/" + world.SpotIds().at(2), 10s));
        command.Kill(SIGKILL);
    }
    world.site.ClearSetups();
    ChangeTheList(world);
    std::vector<std::string> arguments = world.CommandArguments();
    arguments.erase(arguments.end() - 1);  // not --quiet: the resuming line is wanted
    arguments.push_back("--resume");
    const int status = RunToEnd(KESTROVA_FETCH_PROGRAM, arguments, {WithState(world), log, log});

    const std::string told = ReadFileBytes(log);
    EXPECT_EQ(status, exit_status::kRowsWritten) << told;
    EXPECT_NE(told.find("resuming: 2 entries fetched before"), std::string::npos) << told;
    EXPECT_NE(told.find("; its rows date from "), std::string::npos) << told;
    EXPECT_NE(told.find(" min ago), when it began"), std::string::npos) << told;
    EXPECT_NE(told.find("the site's lists changed since the interrupted run: 1 entry newly "
                        "listed, 1 no longer listed"),
              std::string::npos)
        << told;
}

}  // namespace
}  // namespace kestrova::test
