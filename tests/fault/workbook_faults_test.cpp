// A workbook run meets the faults of its last step, the save: a disk that is full when the
// workbook is written (the old workbook stays and the rows wait in the journal), a stop during the
// save (the save finishes first), a name as long as the folder takes, and a text longer than a
// cell holds (cut and told).
#include <csignal>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "cli/fetch_command.h"
#include "cli/stop_signal.h"
#include "run/run.h"
#include "run/run_journal.h"
#include "tests/fault/fault_world.h"
#include "tests/fault/small_disk.h"
#include "tests/support/child_process.h"
#include "testsite/site_pages.h"

namespace kestrova::test {
namespace {

using namespace std::chrono_literals;

constexpr const char* kOldWorkbook = "the old workbook";

bool IsWorkbookFile(const std::filesystem::path& path) {
    return ReadFileBytes(path).starts_with("PK\x03\x04");
}

std::vector<std::string> WorkbookArguments(const World& world) {
    std::vector<std::string> arguments = world.CommandArguments();
    arguments.push_back("--format");
    arguments.push_back("xlsx");
    return arguments;
}

ChildOptions WithState(const World& world, const std::filesystem::path& log) {
    return {{"TMPDIR=" + world.commandTempDir.string(),
             "XDG_STATE_HOME=" + (world.dir / "xdg").string()},
            log,
            log};
}

// Fills what is left of the disk at `folder`.
void FillUp(const std::filesystem::path& folder) {
    std::ofstream filler(folder / "filler", std::ios::binary);
    const std::string block(4096, 'x');
    while (filler.write(block.data(), static_cast<std::streamsize>(block.size())))
        filler.flush();
}

class FullDiskAtTheSave : public ::testing::Test {
  protected:
    void SetUp() override {
        disk_.emplace(world_.dir / "disk", "256k");
        if (!disk_->Error().empty())
            GTEST_SKIP() << "cannot mount a tmpfs here (" << disk_->Error() << ")";
        world_.output = world_.dir / "disk" / "out.xlsx";
        WriteFileBytes(world_.output, kOldWorkbook);
        FillUp(world_.dir / "disk");
    }

    World world_;
    std::optional<SmallDisk> disk_;
};

TEST_F(FullDiskAtTheSave, RunKeepsTheOldWorkbookAndTheRowsInTheJournal) {
    EngineSettings settings = world_.RunSettings();
    settings.outputPath = world_.output;
    settings.outputFormat = OutputFormat::Workbook;
    settings.journalFolder = world_.dir / "state";
    CountingObserver observer;
    const RunResult result = CarryOutRun(settings, world_.RunSelection(), observer, NoStop());

    EXPECT_EQ(result.Outcome(), RunOutcome::Failed);
    EXPECT_EQ(result.problem.kind, RunError::OutputNotKept) << result.problem.text;
    EXPECT_EQ(ReadFileBytes(world_.output), kOldWorkbook);
    const std::optional<JournalContent> journal =
        ReadJournal(settings.journalFolder, world_.output);
    ASSERT_TRUE(journal) << "the rows were lost with the workbook";
    EXPECT_EQ(journal->SpotsFetched(), static_cast<std::int32_t>(world_.SpotIds().size()));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(world_.dir / "disk"),
                            std::filesystem::directory_iterator()),
              2)
        << "a staged workbook was left";
}

TEST_F(FullDiskAtTheSave, CommandSaysTheOldWorkbookIsKeptAndResumeSavesTheRows) {
    const std::filesystem::path log = world_.dir / "command.log";
    const int status =
        RunToEnd(KESTROVA_FETCH_PROGRAM, WorkbookArguments(world_), WithState(world_, log));

    std::string told = ReadFileBytes(log);
    EXPECT_EQ(status, exit_status::kRunError) << told;
    EXPECT_NE(told.find("the new workbook could not be saved ("), std::string::npos) << told;
    EXPECT_NE(told.find(world_.output.string() + " is unchanged, and its 5 rows are kept in the "
                                                 "run's journal: --resume saves them"),
              std::string::npos)
        << told;
    EXPECT_EQ(told.find("[ERROR]"), std::string::npos) << "the library's own lines: " << told;
    EXPECT_EQ(told.find("rows written to"), std::string::npos) << told;
    EXPECT_EQ(ReadFileBytes(world_.output), kOldWorkbook);

    std::filesystem::remove(world_.dir / "disk" / "filler");
    const std::size_t spotsAsked = world_.RequestsFor(world_.FaultedSpotPath());
    std::vector<std::string> arguments = WorkbookArguments(world_);
    arguments.push_back("--resume");
    EXPECT_EQ(RunToEnd(KESTROVA_FETCH_PROGRAM, arguments, WithState(world_, log)),
              exit_status::kRowsWritten)
        << ReadFileBytes(log);
    EXPECT_TRUE(IsWorkbookFile(world_.output));
    EXPECT_EQ(world_.RequestsFor(world_.FaultedSpotPath()), spotsAsked)
        << "a row the journal kept was fetched again";
}

// A stop that comes while the workbook is being saved does not cut it off: the rows are kept, and
// the run, whose every page was fetched, is a whole one.
TEST(WorkbookSave, AStopDuringTheSaveKeepsTheWorkbook) {
    World world;
    world.output = world.dir / "out.xlsx";
    WriteFileBytes(world.output, kOldWorkbook);
    EngineSettings settings = world.RunSettings();
    settings.outputPath = world.output;
    settings.outputFormat = OutputFormat::Workbook;
    RecordingObserver observer;
    observer.onCall = [&observer](const std::string& call) {
        if (call == "workbook saving")
            observer.stop.Raise();
    };
    const RunResult result = CarryOutRun(settings, world.RunSelection(), observer, observer.stop);

    EXPECT_EQ(result.Outcome(), RunOutcome::RowsWritten) << result.problem.text;
    EXPECT_EQ(result.rowsWritten, 5);
    EXPECT_TRUE(IsWorkbookFile(world.output));
    EXPECT_EQ(observer.calls.back(), "workbook saving");
}

// A stop during the walk of a workbook run: the command says at once that the rows so far are
// being saved.
TEST(WorkbookSave, CommandTellsThatAStopWaitsForTheSave) {
    World world;
    world.output = world.dir / "out.xlsx";
    WriteFileBytes(world.output, kOldWorkbook);
    world.site.ServeStalling(world.FaultedSpotPath(), {"", ""}, 20s);
    const std::filesystem::path log = world.dir / "command.log";
    ChildProcess command(KESTROVA_FETCH_PROGRAM, WorkbookArguments(world), WithState(world, log));
    ASSERT_TRUE(world.site.WaitForRequest(world.FaultedSpotPath(), 10s));
    command.Signal(SIGINT);
    const std::optional<int> status = command.WaitFor(30s);
    ASSERT_TRUE(status);
    const std::string told = ReadFileBytes(log);
    EXPECT_EQ(*status, 130) << told;
    EXPECT_NE(told.find(kStopAfterTheSaveLine.substr(0, kStopAfterTheSaveLine.size() - 1)),
              std::string::npos)
        << told;
    EXPECT_NE(told.find("interrupted; 1 row kept in " + world.output.string()), std::string::npos)
        << told;
    EXPECT_TRUE(IsWorkbookFile(world.output));
}

// A name as long as the folder takes (250 bytes with its suffix): the staged file beside it has a
// short name of its own.
TEST(WorkbookSave, ANameAsLongAsTheFolderTakesWorks) {
    World world;
    world.output = world.dir / (std::string(245, 'w') + ".xlsx");
    EngineSettings settings = world.RunSettings();
    settings.outputPath = world.output;
    settings.outputFormat = OutputFormat::Workbook;
    CountingObserver observer;
    EXPECT_EQ(CarryOutRun(settings, world.RunSelection(), observer, NoStop()).Outcome(),
              RunOutcome::RowsWritten);
    EXPECT_TRUE(IsWorkbookFile(world.output));
    std::filesystem::remove(world.output);

    const std::filesystem::path log = world.dir / "command.log";
    EXPECT_EQ(RunToEnd(KESTROVA_FETCH_PROGRAM, WorkbookArguments(world), WithState(world, log)),
              exit_status::kRowsWritten)
        << ReadFileBytes(log);
    EXPECT_TRUE(IsWorkbookFile(world.output));
}

// The faulted spot's name 40,000 characters long: its cell keeps 32,767, and the cut is told.
TEST(WorkbookSave, ATextLongerThanACellHoldsIsCountedAndTold) {
    World world;
    world.output = world.dir / "out.xlsx";
    std::string page =
        testsite::AnswerSiteRequest(testsite::DefaultSiteModel(), world.FaultedSpotPath()).body;
    const std::size_t open = page.find("<h1 class=\"spot-name\">") + 22;
    page.replace(open, page.find("</h1>", open) - open, std::string(40'000, 'n'));
    world.site.ServeBody(world.FaultedSpotPath(), page);
    EngineSettings settings = world.RunSettings();
    settings.outputPath = world.output;
    settings.outputFormat = OutputFormat::Workbook;
    CountingObserver observer;
    const RunResult result = CarryOutRun(settings, world.RunSelection(), observer, NoStop());
    EXPECT_EQ(result.Outcome(), RunOutcome::RowsWritten) << result.problem.text;
    EXPECT_EQ(result.textsCut, 1);

    const std::filesystem::path log = world.dir / "command.log";
    EXPECT_EQ(RunToEnd(KESTROVA_FETCH_PROGRAM, WorkbookArguments(world), WithState(world, log)),
              exit_status::kRowsWritten);
    EXPECT_NE(ReadFileBytes(log).find(
                  "1 text was longer than a workbook cell holds and cut to 32,767 characters"),
              std::string::npos)
        << ReadFileBytes(log);
}

}  // namespace
}  // namespace kestrova::test
