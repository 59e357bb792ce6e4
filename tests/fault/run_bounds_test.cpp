// Runs against a site that never finishes an answer, a search refused for one prefecture, and
// an output file that is already there or already being written: a stop ends a run at once,
// small bounds end an attempt on their own, and no run loses or mixes another's rows.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "cli/fetch_command.h"
#include "output/csv_file.h"
#include "run/run.h"
#include "site/item_lists.h"
#include "site/site_urls.h"
#include "tests/fault/fault_world.h"
#include "testsite/site_pages.h"

namespace kestrova::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A front end whose run's stop another thread raises; it remembers when.
class StoppableObserver : public CountingObserver {
  public:
    void PageFailed(const PageFailure& failure) override { failures.push_back(failure); }
    void Stop() {
        stoppedAt = Clock::now();
        stop.Raise();
    }

    RunStop stop;
    Clock::time_point stoppedAt;
    std::vector<PageFailure> failures;
};

// Raises the observer's stop once the faulted spot has been asked for: its answer has begun.
std::thread StopOnceAsked(const World& world, StoppableObserver& observer) {
    return std::thread([&world, &observer] {
        EXPECT_TRUE(world.hostile.WaitForRequest(world.FaultedSpotPath(), 30s));
        observer.Stop();
    });
}

std::string FaultedSpotPage(const World& world) {
    return testsite::AnswerSiteRequest(testsite::DefaultSiteModel(), world.FaultedSpotPath()).body;
}

// The first spot's row: the one a run stopped while the second was downloading keeps.
std::string FirstRowOnly(const World& world) {
    return CsvWith({world.CleanRows().at(0)});
}

struct EndlessCase {
    const char* name;
    testsite::HostileScript (*answer)(const World&);
};

const EndlessCase kEndless[] = {
    {"BodyOneBytePerSecond",
     [](const World& w) { return testsite::Trickle(FaultedSpotPage(w), 1s); }},
    {"HeaderLineEvery20Seconds", [](const World&) { return testsite::EndlessHeaders(20s); }},
};

// With the program's own bounds, nothing ends these answers for minutes: only the stop can.
TEST(RunBounds, AStopEndsARunCaughtInAnEndlessAnswer) {
    for (const EndlessCase& c : kEndless) {
        SCOPED_TRACE(c.name);
        World world;
        world.UseHostile({c.answer(world)});
        EngineSettings settings = world.RunSettings();
        settings.downloadLimits = {};
        StoppableObserver observer;
        std::thread stopper = StopOnceAsked(world, observer);

        const RunResult result =
            CarryOutRun(settings, world.RunSelection(), observer, observer.stop);
        const Clock::duration afterStop = Clock::now() - observer.stoppedAt;
        stopper.join();

        EXPECT_LT(afterStop, 5s) << "the run went on long after the stop";
        EXPECT_EQ(result.Outcome(), RunOutcome::Stopped);
        EXPECT_TRUE(result.failures.empty());
        EXPECT_EQ(ReadFileBytes(world.output), FirstRowOnly(world))
            << "the spot being downloaded when the stop came got a row";
        EXPECT_FALSE(std::filesystem::exists(world.tempFile));
    }
}

// Small bounds stand in for the program's 100 bytes/s over 60 s: the attempt fails on its own,
// three times, and the spot keeps its row with code and URL only.
TEST(RunBounds, ASlowAnswerFailsOnItsOwn) {
    const EndlessCase slow[] = {
        {"BodyOneBytePer100ms",
         [](const World& w) { return testsite::Trickle(FaultedSpotPage(w), 100ms); }},
        {"HeaderLineEvery200ms", [](const World&) { return testsite::EndlessHeaders(200ms); }},
    };
    for (const EndlessCase& c : slow) {
        SCOPED_TRACE(c.name);
        World world;
        world.UseHostile({c.answer(world)});
        EngineSettings settings = world.RunSettings();
        settings.downloadLimits.stallTimeout = 5s;
        settings.downloadLimits.lowSpeedWindow = 1s;
        settings.downloadLimits.lowSpeedBytesPerSecond = 1000;
        StoppableObserver observer;

        const RunResult result =
            CarryOutRun(settings, world.RunSelection(), observer, observer.stop);

        EXPECT_EQ(result.Outcome(), RunOutcome::RowsWithFailures);
        ASSERT_EQ(result.failures.size(), 1u);
        EXPECT_EQ(result.failures[0].reason, "slower than 1,000 bytes/s for 1 s");
        EXPECT_EQ(result.failures[0].url, "http://" + world.host + world.FaultedSpotPath());
        EXPECT_EQ(world.RequestsFor(world.FaultedSpotPath()), 3u);
        std::vector<testsite::CsvFields> rows = world.CleanRows();
        const testsite::CsvFields clean = rows.at(1);
        rows.at(1) = {};
        rows.at(1)[0] = clean[0];
        rows.at(1)[16] = clean[16];
        EXPECT_EQ(ReadFileBytes(world.output), CsvWith(rows));
    }
}

// Three prefectures, one of whose searches is refused every time: the other two give their
// rows, and the refused search is told.
TEST(RunBounds, ARefusedSearchGivesNoSpotsAndIsTold) {
    World world;
    Selection selection;
    for (std::int32_t prefecture : {0, 1, 2})
        selection.prefectures.push_back(
            {prefecture, std::string(kPrefectureItems[static_cast<std::size_t>(prefecture)])});
    selection.categories.push_back({0, std::string(kCategoryItems[0])});
    const std::string refused = SearchUrl(world.host, BuildQuery(1, 0));
    const std::string refusedTarget = refused.substr(refused.find('/', 7));
    world.site.CloseWithoutResponse(refusedTarget);
    StoppableObserver observer;

    const RunResult result = CarryOutRun(world.RunSettings(), selection, observer, observer.stop);

    std::vector<testsite::CsvFields> expected;
    for (std::int32_t prefecture : {0, 2}) {
        for (const std::string& id :
             testsite::ExpectedSpotIds(testsite::DefaultSiteModel(), BuildQuery(prefecture, 0)))
            expected.push_back(
                *testsite::ExpectedFields(testsite::DefaultSiteModel(), id, world.host));
    }
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(ReadFileBytes(world.output), CsvWith(expected));
    EXPECT_EQ(result.Outcome(), RunOutcome::RowsWithFailures);
    ASSERT_EQ(result.failures.size(), 1u);
    EXPECT_EQ(result.failures[0].url, refused);
    EXPECT_EQ(result.failures[0].kind, PageKind::Search);
    EXPECT_EQ(result.FailedSearches(), 1);
    EXPECT_EQ(observer.failures.size(), 1u);
    EXPECT_EQ(world.RequestsFor(refusedTarget), 3u);
}

// Nothing could be fetched: the file from an earlier run stays as it was, through both fronts.
TEST(RunBounds, AnUnreachableSiteLeavesAnExistingOutputUntouched) {
    static const testsite::ClosedPort closed;
    World world;
    world.host = closed.Host();
    const std::string earlier = CsvWith(world.CleanRows());
    WriteFileBytes(world.output, earlier);

    CountingObserver observer;
    const RunResult result =
        CarryOutRun(world.RunSettings(), world.RunSelection(), observer, NoStop());
    EXPECT_EQ(result.Outcome(), RunOutcome::SiteUnreachable);
    EXPECT_EQ(ReadFileBytes(world.output), earlier);

    const std::filesystem::path log = world.dir / "command.log";
    EXPECT_EQ(RunFetchCommand(world.CommandArguments(), world.commandTempDir, log),
              exit_status::kSiteUnreachable)
        << ReadFileBytes(log);
    EXPECT_EQ(ReadFileBytes(world.output), earlier);
}

// A second run on a file a first run is writing is refused before it fetches anything, in
// this process and in another; the first run's file stays whole.
TEST(RunBounds, ASecondRunOnTheSameFileIsRefused) {
    World world;
    world.UseHostile({testsite::Trickle(FaultedSpotPage(world), 1s)});
    StoppableObserver first;
    RunResult firstResult;
    std::thread firstRun([&] {
        firstResult = CarryOutRun(world.RunSettings(), world.RunSelection(), first, first.stop);
    });
    ASSERT_TRUE(world.hostile.WaitForRequest(world.FaultedSpotPath(), 30s));
    const std::size_t searchesBefore = world.RequestsFor("/search/spots");

    CountingObserver second;
    EngineSettings secondSettings = world.RunSettings();
    secondSettings.tempFile = world.dir / "second.dat";
    const RunResult secondResult =
        CarryOutRun(secondSettings, world.RunSelection(), second, NoStop());
    const std::filesystem::path log = world.dir / "command.log";
    const int commandStatus = RunFetchCommand(world.CommandArguments(), world.commandTempDir, log);
    const std::size_t searchesAfter = world.RequestsFor("/search/spots");

    first.Stop();
    firstRun.join();

    EXPECT_EQ(secondResult.Outcome(), RunOutcome::OutputNotWritable);
    EXPECT_EQ(secondResult.problem.text, kOutputBusyError);
    EXPECT_EQ(commandStatus, exit_status::kOutputNotWritable) << ReadFileBytes(log);
    EXPECT_EQ(searchesAfter, searchesBefore) << "a refused run fetched pages";
    EXPECT_EQ(firstResult.Outcome(), RunOutcome::Stopped);
    EXPECT_EQ(ReadFileBytes(world.output), FirstRowOnly(world));
}

}  // namespace
}  // namespace kestrova::test
