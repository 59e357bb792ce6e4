// Something else than a journal at the run's journal path: a link to another file (as it would be
// to /etc/passwd), a link to nothing, a named pipe, a folder, a second name of another file. The
// run must never write through it, read from it or wait on it: it is moved aside, told, and the
// run goes on as if there were no journal; --resume refuses it in a sentence of its own.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli/fetch_command.h"
#include "run/run.h"
#include "run/run_journal.h"
#include "tests/fault/fault_world.h"
#include "tests/support/child_process.h"

namespace kestrova::test {
namespace {

using namespace std::chrono_literals;

constexpr const char* kVictimText = "root:x:0:0:root:/root:/bin/bash\n";

struct JournalPlaceCase {
    const char* name;
    NotOwn kind;
    const char* told;  // the command's words for it
    // A plain function pointer, so the lambdas below can't capture; all they need comes in as the
    // two paths. The journal's folder must exist before the call.
    void (*arrange)(const std::filesystem::path& journal, const std::filesystem::path& victim);
};

const JournalPlaceCase kPlaces[] = {
    {"LinkToAnotherFile", NotOwn::Link, "a symbolic link",
     [](const std::filesystem::path& journal, const std::filesystem::path& victim) {
         std::filesystem::create_symlink(victim, journal);
     }},
    {"LinkToNothing", NotOwn::Link, "a symbolic link",
     [](const std::filesystem::path& journal, const std::filesystem::path& victim) {
         // The target is never created. Opening the journal's path for writing could create it
         // through the link, which is why ExpectUntouched looks for "absent".
         std::filesystem::create_symlink(victim.parent_path() / "absent", journal);
     }},
    {"NamedPipe", NotOwn::Pipe, "a named pipe",
     [](const std::filesystem::path& journal, const std::filesystem::path&) {
         // Opening a pipe to read normally blocks until a writer comes, so this case shows up a
         // run that opens the path before checking what it is. A failed ASSERT leaves only this
         // lambda, not the test.
         ASSERT_EQ(::mkfifo(journal.c_str(), 0600), 0);
     }},
    {"Folder", NotOwn::Folder, "a folder",
     [](const std::filesystem::path& journal, const std::filesystem::path&) {
         std::filesystem::create_directory(journal);
         // With a file inside, the test can tell a folder that was moved whole from one that was
         // emptied or made anew.
         WriteFileBytes(journal / "inside", "kept");
     }},
    {"SecondNameOfAnotherFile", NotOwn::SecondName, "a file with 2 names",
     [](const std::filesystem::path& journal, const std::filesystem::path& victim) {
         // Both names lead to the same file, so a write to the journal would show in the victim.
         // The link count of 2 is the number in the expected words.
         std::filesystem::create_hard_link(victim, journal);
     }},
};

// GoogleTest finds this by its name and prints the case's name in place of the struct's bytes.
void PrintTo(const JournalPlaceCase& place, std::ostream* out) {
    *out << place.name;
}

class JournalPlace : public ::testing::TestWithParam<JournalPlaceCase> {
  protected:
    // The journal's path for the run's output in `stateFolder`, with the case's thing there.
    std::filesystem::path Arrange(const std::filesystem::path& stateFolder) {
        // The folder has to be there before a case can put its thing in it. The journal's path
        // depends on the output path too, so the run must write to `world_.output` for the two to
        // meet.
        std::filesystem::create_directories(stateFolder);
        victim_ = world_.dir / "passwd-copy";
        WriteFileBytes(victim_, kVictimText);
        const std::filesystem::path journal = JournalPathFor(stateFolder, world_.output);
        GetParam().arrange(journal, victim_);
        return journal;
    }

    // Nothing was written through the thing, and it is still whole, beside its old place.
    void ExpectUntouched(const std::filesystem::path& journal) {
        EXPECT_EQ(ReadFileBytes(victim_), kVictimText)
            << "the run wrote through the journal's path";
        EXPECT_FALSE(std::filesystem::exists(victim_.parent_path() / "absent"));
        std::filesystem::path aside = journal;
        // Each test has a fresh folder, so the first number is free and the name is known
        // beforehand.
        aside += ".set-aside-1";
        // symlink_status looks at the link itself; a plain exists() follows it and would report
        // the LinkToNothing case as missing.
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(aside)))
            << "it was not moved aside";
        if (GetParam().kind == NotOwn::Folder) {
            EXPECT_EQ(ReadFileBytes(aside / "inside"), "kept");
        }
    }

    World world_;
    std::filesystem::path victim_;
};

TEST_P(JournalPlace, RunMovesItAsideAndGoesOn) {
    const std::filesystem::path state = world_.dir / "state";
    const std::filesystem::path journal = Arrange(state);
    EngineSettings settings = world_.RunSettings();
    settings.journalFolder = state;
    CountingObserver observer;
    const RunResult result = CarryOutRun(settings, world_.RunSelection(), observer, NoStop());

    EXPECT_EQ(result.Outcome(), RunOutcome::RowsWritten) << result.problem.text;
    EXPECT_EQ(ReadFileBytes(world_.output), CsvWith(world_.CleanRows()));
    // Stops here when nothing was set aside, since the next lines dereference the optional.
    ASSERT_TRUE(result.journalSetAside);
    EXPECT_EQ(result.journalSetAside->kind, GetParam().kind);
    EXPECT_EQ(result.journalSetAside->journal, journal);
    ExpectUntouched(journal);
}

TEST_P(JournalPlace, CommandMovesItAsideAndTellsIt) {
    // The command is given only XDG_STATE_HOME and adds "kestrova" itself, so the thing must lie
    // in that subfolder to be met.
    const std::filesystem::path journal = Arrange(world_.dir / "xdg" / "kestrova");
    const std::filesystem::path log = world_.dir / "command.log";
    ChildProcess command(KESTROVA_FETCH_PROGRAM, world_.CommandArguments(),
                         {{"TMPDIR=" + world_.commandTempDir.string(),
                           "XDG_STATE_HOME=" + (world_.dir / "xdg").string()},
                          log,
                          log});
    // A bounded wait turns a command stuck on the pipe into a failure after 30 s; an empty result
    // means it had not ended by then.
    const std::optional<int> status = command.WaitFor(30s);
    ASSERT_TRUE(status) << "the command hangs";
    const std::string told = ReadFileBytes(log);
    EXPECT_EQ(*status, exit_status::kRowsWritten) << told;
    // The verb is part of the check: a thing moved aside "was a named pipe", while a refused
    // resume says "is a named pipe".
    EXPECT_NE(told.find(std::string("was ") + GetParam().told), std::string::npos) << told;
    EXPECT_NE(told.find("moved aside"), std::string::npos) << told;
    EXPECT_EQ(ReadFileBytes(world_.output), CsvWith(world_.CleanRows()));
    ExpectUntouched(journal);
}

TEST_P(JournalPlace, ResumeRefusesItWithoutReadingIt) {
    const std::filesystem::path journal = Arrange(world_.dir / "xdg" / "kestrova");
    std::vector<std::string> arguments = world_.CommandArguments();
    arguments.push_back("--resume");
    const std::filesystem::path log = world_.dir / "command.log";
    ChildProcess command(KESTROVA_FETCH_PROGRAM, arguments,
                         {{"XDG_STATE_HOME=" + (world_.dir / "xdg").string()}, log, log});
    const std::optional<int> status = command.WaitFor(30s);
    ASSERT_TRUE(status) << "the command hangs";
    const std::string told = ReadFileBytes(log);
    EXPECT_EQ(*status, exit_status::kUsage) << told;
    EXPECT_NE(told.find(std::string("is ") + GetParam().told), std::string::npos) << told;
    EXPECT_NE(told.find("not a journal file: it was not read"), std::string::npos) << told;
    // The C++ runtime commonly prints this word when an exception goes uncaught, so its absence
    // helps tell a refusal from a crash.
    EXPECT_EQ(told.find("terminate"), std::string::npos) << told;
    EXPECT_EQ(ReadFileBytes(victim_), kVictimText);
    // Unlike a plain run, a refused resume leaves the thing in its old place. The link is again
    // not followed, so the dangling one counts as present.
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(journal)));
    EXPECT_TRUE(world_.site.Requests().empty()) << "a refused resume fetched pages";
}

// The window's resume question reads the journal first: it must neither block nor throw.
TEST_P(JournalPlace, ReadingItGivesNothingAtOnce) {
    const std::filesystem::path state = world_.dir / "state";
    Arrange(state);
    // These calls run in the test's own process with no time limit, so one that blocked on the
    // pipe would hang the test instead of failing it.
    EXPECT_FALSE(ReadJournal(state, world_.output));
    EXPECT_FALSE(JournalInUse(state, world_.output));
    // rfind with position 0 can match only at the start, so 0 means the text begins with the
    // expected words; whatever follows them is left open.
    EXPECT_EQ(JournalNotOwn(state, world_.output).rfind(GetParam().told, 0), 0u);
    EXPECT_EQ(ReadFileBytes(victim_), kVictimText);
}

// Four tests over five places give twenty, named like
// Things/JournalPlace.RunMovesItAsideAndGoesOn/NamedPipe. A new place's name must therefore be
// unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Things, JournalPlace, ::testing::ValuesIn(kPlaces),
                         [](const ::testing::TestParamInfo<JournalPlaceCase>& param) {
                             return std::string(param.param.name);
                         });

}  // namespace
}  // namespace kestrova::test
