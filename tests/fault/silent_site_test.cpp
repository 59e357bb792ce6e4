// A site that accepts every request and never sends a byte: each request waits until its own
// bound, so the outage must be counted in time as well as in pages. The run must end as
// unreachable within the outage limit plus one request's bound, and tell the user early that the
// site is not answering, and since when.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/fetch_command.h"
#include "run/run.h"
#include "tests/fault/fault_world.h"
#include "tests/support/child_process.h"

namespace kestrova::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Every spot page of the search silent; the results page answers.
void SilentSpots(World& world) {
    world.host = world.hostile.Host();
    for (const std::string& id : world.SpotIds())
        world.hostile.Script("/spot/" + id, {testsite::Silence()});
}

std::size_t SpotRequests(const World& world) {
    std::size_t requests = 0;
    for (const std::string& id : world.SpotIds())
        requests += world.hostile.RequestsFor("/spot/" + id);
    return requests;
}

TEST(SilentSite, RunEndsAsUnreachableWithinTheOutageLimit) {
    World world;
    SilentSpots(world);
    EngineSettings settings = world.RunSettings();
    settings.downloadLimits.stallTimeout = 1s;  // one request's bound
    settings.downloadLimits.silenceNotice = 300ms;
    settings.outage.limit = 2500ms;
    settings.outage.waits = {500ms};
    RecordingObserver observer;
    const auto systemStart = std::chrono::system_clock::now();
    const Clock::time_point start = Clock::now();
    const RunResult result = CarryOutRun(settings, world.RunSelection(), observer, NoStop());
    const Clock::duration took = Clock::now() - start;

    EXPECT_EQ(result.Outcome(), RunOutcome::SiteUnreachable) << result.problem.text;
    ASSERT_EQ(result.end, RunEnd::GaveUp);
    EXPECT_NE(result.problem.text.find("no data for"), std::string::npos) << result.problem.text;
    // Three attempts at the first spot (at 0, 1 and 2 s) reach the limit; three more pages
    // tried three times each would have taken nine seconds.
    EXPECT_EQ(SpotRequests(world), 3u);
    EXPECT_LT(took, settings.outage.limit + settings.downloadLimits.stallTimeout + 1500ms);
    EXPECT_EQ(result.rowsWritten, 0);
    EXPECT_FALSE(std::filesystem::exists(world.output)) << "a run with no row made a file";
    // Each silent request is told, all with the time the first one was sent.
    ASSERT_EQ(observer.silences.size(), 3u);
    for (const auto since : observer.silences) {
        EXPECT_EQ(since, observer.silences.front());
        EXPECT_LT(since - systemStart, 500ms);
        EXPECT_GE(since - systemStart, -50ms);
    }
}

// The command's own bound is 60 s without a byte: the run tells the silence after 10 s, also
// under --quiet, and ends at the first bound, as the outage limit is already past.
TEST(SilentSite, CommandTellsTheSilenceAndEndsAtTheLimit) {
    World world;
    SilentSpots(world);
    std::vector<std::string> arguments = world.CommandArguments();
    arguments.insert(arguments.end(), {"--outage-limit", "5s"});
    const std::filesystem::path log = world.dir / "command.log";
    const Clock::time_point start = Clock::now();
    ChildProcess command(KESTROVA_FETCH_PROGRAM, arguments,
                         {{"TMPDIR=" + world.commandTempDir.string()}, log, log});
    const std::optional<int> status = command.WaitFor(100s);
    const Clock::duration took = Clock::now() - start;
    ASSERT_TRUE(status) << "the command is still waiting on a silent site";
    const std::string told = ReadFileBytes(log);
    EXPECT_EQ(*status, exit_status::kSiteUnreachable) << told;
    EXPECT_LT(took, 75s) << told;
    EXPECT_EQ(SpotRequests(world), 1u) << told;
    EXPECT_NE(told.find("the site is not answering (no answer since "), std::string::npos) << told;
    EXPECT_NE(told.find("could not be reached within the outage limit: no data for 1 min"),
              std::string::npos)
        << told;
}

}  // namespace
}  // namespace kestrova::test
