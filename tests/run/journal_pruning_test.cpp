// The journals a run clears away at its start, and the ones it must leave.
#include "run/journal_pruning.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "run/earlier_harvest.h"
#include "run/run_journal.h"
#include "tests/support/temp_folder.h"

namespace kestrova::test {
namespace {

namespace fs = std::filesystem;

struct JournalCase {
    const char* name;
    bool outputThere;  // the output file is on disk
    int daysOld;       // the journal's age
    bool held;         // a run holds it now
    bool own;          // it is the journal of the run that is starting
    bool kept;
};

TEST(JournalPruningTest, JournalsOfGoneFilesAndOldOnesGoTheRunsOwnAndHeldOnesStay) {
    const JournalCase cases[] = {
        {"file there, recent", true, 1, false, false, true},
        {"file gone", false, 1, false, false, false},
        {"file there, 91 days old", true, 91, false, false, false},
        {"file there, 89 days old", true, 89, false, false, true},
        {"file gone, but a run holds it", false, 1, true, false, true},
        {"old, but a run holds it", true, 200, true, false, true},
        {"the starting run's own, file gone and old", false, 200, false, true, true},
    };
    const TempFolder dir;
    const fs::path journals = dir.Path() / "state";
    const fs::file_time_type now = fs::file_time_type::clock::now();
    std::vector<fs::path> paths;
    std::vector<RunJournal> holding;
    fs::path ownOutput = dir.Path() / "elsewhere.csv";
    const Selection selection =
        MakeSelection(std::vector<std::int32_t>{0}, std::vector<std::int32_t>{0});
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const JournalCase& c = cases[i];
        const fs::path output = dir.Path() / ("out-" + std::to_string(i) + ".csv");
        if (c.outputThere)
            WriteFileBytes(output, "\"a\"\r\n");
        Result<RunJournal> journal = RunJournal::Lock(
            journals, JournalKeyFor(output, "127.0.0.1:8470", OutputFormat::Csv, selection));
        ASSERT_TRUE(journal) << journal.Error().text;
        journal->StartAfresh();
        journal->SearchListed(0, 3);
        paths.push_back(JournalPathFor(journals, output));
        fs::last_write_time(paths.back(), now - std::chrono::hours(24 * c.daysOld));
        WriteFileBytes(EarlierHarvestCopyFor(journals, output), "\"a\"\r\n");
        if (c.held)
            holding.push_back(std::move(journal).Value());
        if (c.own)
            ownOutput = output;
    }
    // What is not a journal of a known file is left alone unless it is old.
    WriteFileBytes(journals / "run-0000000000000000.journal", "not a journal\n");
    WriteFileBytes(journals / "notes.txt", "the user's\n");

    EXPECT_EQ(PruneJournals(journals, ownOutput, now), 2);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(fs::exists(paths[i]), cases[i].kept) << cases[i].name;
        // The earlier harvest's copy goes with its journal.
        fs::path copy = paths[i];
        EXPECT_EQ(fs::exists(copy.replace_extension(".earlier")), cases[i].kept) << cases[i].name;
    }
    EXPECT_TRUE(fs::exists(journals / "run-0000000000000000.journal"));
    EXPECT_TRUE(fs::exists(journals / "notes.txt"));
    EXPECT_EQ(PruneJournals(dir.Path() / "no such folder", ownOutput, now), 0);
}

}  // namespace
}  // namespace kestrova::test
