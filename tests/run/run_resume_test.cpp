// Runs cut short at several points and resumed from their journal, against the simulated site:
// the finished file is byte for byte an uninterrupted run's, and no spot is asked for twice
// except one that failed.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "run/run.h"
#include "run/run_journal.h"
#include "site/site_urls.h"
#include "tests/support/observers.h"
#include "tests/support/run_settings.h"
#include "tests/support/temp_folder.h"
#include "tests/support/workbook_check.h"
#include "testsite/site_server.h"

namespace kestrova::test {
namespace {

using testsite::SiteServer;

// Two searches of the simulated site with several spots each.
Selection TwoSearches() {
    return MakeSelection(std::vector<std::int32_t>{0}, std::vector<std::int32_t>{0, 12});
}

class ResumeTest : public ::testing::Test {
  protected:
    EngineSettings Settings(const std::filesystem::path& output, bool resume) const {
        EngineSettings settings = FastRunSettings(site.Host(), dir.Path(), output);
        settings.journalFolder = dir / "state";
        settings.resume = resume;
        return settings;
    }

    // A run that raises its stop once `stopAfterSpots` rows are written (never when nothing).
    RunResult Run(const std::filesystem::path& output, bool resume,
                  std::optional<int> stopAfterSpots = std::nullopt,
                  const Selection& selection = TwoSearches()) {
        RecordingObserver observer;
        int spots = 0;
        observer.onCall = [&](const std::string& call) {
            spots += call.starts_with("spot ") ? 1 : 0;
            if (stopAfterSpots && spots >= *stopAfterSpots)
                observer.stop.Raise();
        };
        return CarryOutRun(Settings(output, resume), selection, observer, observer.stop);
    }

    std::vector<std::string> SpotsAsked() const {
        std::vector<std::string> spots;
        for (const auto& request : site.Requests()) {
            if (!request.target.starts_with("/search"))
                spots.push_back(request.target);
        }
        return spots;
    }

    std::string Uninterrupted() {
        const RunResult whole = Run(dir / "whole.csv", false);
        EXPECT_EQ(whole.Outcome(), RunOutcome::RowsWritten);
        EXPECT_GE(whole.rowsWritten, 8);
        EXPECT_GT(whole.fieldsCp932Changed, 0);  // 北海道 × 代理店 has characters CP932 lacks
        wholeFieldsCp932Changed = whole.fieldsCp932Changed;
        allSpots = SpotsAsked();
        site.ClearRequests();
        return ReadFileBytes(dir / "whole.csv");
    }

    bool JournalLeft() const {
        return std::filesystem::exists(dir / "state") && !std::filesystem::is_empty(dir / "state");
    }

    SiteServer site;
    TempFolder dir;
    std::vector<std::string> allSpots;
    std::int32_t wholeFieldsCp932Changed = 0;
};

// Each case stops the first run, and then each resumed run but the last, after so many rows in
// all; a torn tail cuts the journal's last record in two, as a kill during its write would.
TEST_F(ResumeTest, AResumedRunWritesTheUninterruptedBytesAndAsksForNoSpotTwice) {
    const struct {
        std::vector<int> stops;
        bool tornTail;
    } cases[] = {
        {{0}, false},     // stopped at the first results page, before any spot
        {{1}, false},     // after the first row
        {{5}, false},     // in the middle of the first search
        {{3, 7}, false},  // a resumed run that is itself stopped
        {{4}, true},
    };
    const std::string expected = Uninterrupted();
    const auto output = dir / "out.csv";
    for (const auto& c : cases) {
        std::filesystem::remove_all(dir / "state");
        std::filesystem::remove(output);
        std::map<std::string, int> asked;
        bool resume = false;
        for (const int stop : c.stops) {
            EXPECT_EQ(Run(output, resume, stop).Outcome(), RunOutcome::Stopped);
            EXPECT_EQ(std::filesystem::exists(output), stop > 0) << stop;
            resume = true;
        }
        for (const std::string& spot : SpotsAsked())
            ++asked[spot];
        if (c.tornTail) {
            const auto journal = *std::filesystem::directory_iterator(dir / "state");
            std::filesystem::resize_file(journal, std::filesystem::file_size(journal) - 5);
        }
        const std::size_t askedBefore = asked.size();
        site.ClearRequests();

        const RunResult result = Run(output, true);

        EXPECT_EQ(result.Outcome(), RunOutcome::RowsWritten) << c.stops[0];
        EXPECT_EQ(ReadFileBytes(output), expected) << c.stops[0];
        // Counted over every row, those the journal kept too.
        EXPECT_EQ(result.fieldsCp932Changed, wholeFieldsCp932Changed) << c.stops[0];
        EXPECT_EQ(result.rowsFromJournal,
                  static_cast<std::int32_t>(askedBefore) - (c.tornTail ? 1 : 0));
        for (const std::string& spot : SpotsAsked())
            ++asked[spot];
        // Every spot asked for once, except the one whose record the kill tore.
        std::vector<std::string> twice;
        for (const auto& [spot, times] : asked) {
            if (times > 1)
                twice.push_back(spot);
        }
        EXPECT_EQ(twice.size(), c.tornTail ? 1u : 0u) << c.stops[0];
        EXPECT_EQ(asked.size(), allSpots.size());
        EXPECT_FALSE(JournalLeft()) << "a run that ended with every row leaves no journal";
        site.ClearRequests();
    }
}

// A run that walked every search with a failed spot keeps its journal; resumed, only the
// failed spot is asked for again.
TEST_F(ResumeTest, AResumedRunFetchesOnlyTheFailedSpotsAgain) {
    const std::string expected = Uninterrupted();
    const std::string failing = allSpots[2];
    site.ServeBody(failing, "busy", 503);
    const auto output = dir / "out.csv";

    EXPECT_EQ(Run(output, false).Outcome(), RunOutcome::RowsWithFailures);
    const std::optional<JournalContent> journal = ReadJournal(dir / "state", output);
    ASSERT_TRUE(journal);
    EXPECT_TRUE(journal->finished);
    EXPECT_EQ(journal->SpotsFetched(), static_cast<std::int32_t>(allSpots.size()) - 1);
    EXPECT_EQ(journal->SpotsLeft(), 1);
    site.ClearSetups();
    site.ClearRequests();

    const RunResult result = Run(output, true);

    EXPECT_EQ(SpotsAsked(), std::vector<std::string>{failing});
    EXPECT_EQ(result.Outcome(), RunOutcome::RowsWritten);
    EXPECT_EQ(ReadFileBytes(output), expected);
    EXPECT_FALSE(JournalLeft());
}

// Cell for cell, the characters CP932 lacks included (the journal keeps the site's text).
TEST_F(ResumeTest, AResumedWorkbookHoldsTheUninterruptedRows) {
    Uninterrupted();
    ASSERT_EQ(Run(dir / "whole.xlsx", false).Outcome(), RunOutcome::RowsWritten);
    site.ClearRequests();
    const auto output = dir / "out.xlsx";
    EXPECT_EQ(Run(output, false, 3).Outcome(), RunOutcome::Stopped);
    site.ClearRequests();

    const RunResult result = Run(output, true);

    EXPECT_EQ(result.Outcome(), RunOutcome::RowsWritten);
    EXPECT_EQ(result.rowsFromJournal, 3);
    EXPECT_EQ(SpotsAsked().size(), allSpots.size() - 3);
    EXPECT_EQ(WorkbookProblemsAgainst(output, dir / "whole.xlsx"), "");
}

// A journal written before rows kept their cells: its spot records hold the 17 CSV fields only.
// Each line is re-sealed with its checksum (FNV-1a 32 of the line before its last tab).
std::string WithoutCells(const std::string& journal) {
    std::string older;
    std::size_t start = 0;
    for (std::size_t end = journal.find('\n'); end != std::string::npos;
         start = end + 1, end = journal.find('\n', start)) {
        std::string payload = journal.substr(start, journal.rfind('\t', end) - start);
        if (payload.starts_with("entry\t") || payload.starts_with("other\t")) {
            std::size_t cut = 0;
            for (int tab = 0; tab < 2 + kSpotColumnCount; ++tab)
                cut = payload.find('\t', cut) + 1;
            payload.resize(cut - 1);
        }
        std::uint32_t hash = 2166136261u;
        for (const char c : payload)
            hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
        char sum[9];
        std::snprintf(sum, sizeof sum, "%08x", hash);
        older += payload + "\t" + sum + "\n";
    }
    return older;
}

// Rows from such a journal are not taken (their cells would be the CSV's "?" and look-alikes):
// those spots are fetched again, and the workbook is the uninterrupted one.
TEST_F(ResumeTest, AnOlderJournalsRowsAreFetchedAgainForTheWorkbook) {
    Uninterrupted();
    ASSERT_EQ(Run(dir / "whole.xlsx", false).Outcome(), RunOutcome::RowsWritten);
    const auto output = dir / "out.xlsx";
    EXPECT_EQ(Run(output, false, 3).Outcome(), RunOutcome::Stopped);
    const auto journal = *std::filesystem::directory_iterator(dir / "state");
    WriteFileBytes(journal.path(), WithoutCells(ReadFileBytes(journal.path())));
    site.ClearRequests();

    const RunResult result = Run(output, true);

    EXPECT_EQ(result.Outcome(), RunOutcome::RowsWritten);
    EXPECT_EQ(result.rowsFromJournal, 0);
    EXPECT_EQ(SpotsAsked().size(), allSpots.size());
    EXPECT_EQ(WorkbookProblemsAgainst(output, dir / "whole.xlsx"), "");
}

// When not one spot page can be fetched, an existing file stays as it was and a new one is not
// made; the journal keeps the failed spots, and a resume once the site answers fills the file.
// A failed spot before the first fetched one still gets its row, in its place.
TEST_F(ResumeTest, NoFileIsReplacedByRowsWithoutDataAndTheResumeFillsIt) {
    const std::string expected = Uninterrupted();
    const std::string old = "an earlier harvest\r\n";
    const struct {
        const char* name;
        std::optional<std::string> before;  // the file's bytes before the run
        std::size_t failing;                // the spots that fail, from the first
        RunOutcome outcome;
    } cases[] = {
        {"existing file", old, allSpots.size(), RunOutcome::SpotsFailed},
        {"new file", std::nullopt, allSpots.size(), RunOutcome::SpotsFailed},
        {"first spot failed", old, 1, RunOutcome::RowsWithFailures},
    };
    const auto output = dir / "out.csv";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(output);
        if (c.before)
            WriteFileBytes(output, *c.before);
        for (std::size_t i = 0; i < c.failing; ++i)
            site.ServeBody(allSpots[i], "broken", 500);

        const RunResult result = Run(output, false);

        EXPECT_EQ(result.Outcome(), c.outcome);
        if (c.outcome == RunOutcome::SpotsFailed) {
            EXPECT_EQ(result.rowsWritten, 0);
            EXPECT_EQ(result.rowsHeldBack, static_cast<std::int32_t>(allSpots.size()));
            if (c.before)
                EXPECT_EQ(ReadFileBytes(output), *c.before);
            else
                EXPECT_FALSE(std::filesystem::exists(output));
        } else {
            std::string firstRow = expected.substr(expected.find("\r\n") + 2);
            firstRow = firstRow.substr(0, firstRow.find("\r\n"));
            const std::string csv = ReadFileBytes(output);
            const std::string written = csv.substr(csv.find("\r\n") + 2);
            // The first row holds only the code and the URL, in the first spot's place.
            EXPECT_EQ(written.substr(0, written.find(",")), firstRow.substr(0, firstRow.find(",")));
            EXPECT_NE(written.substr(0, written.find("\r\n")), firstRow);
        }
        site.ClearSetups();
        site.ClearRequests();

        EXPECT_EQ(Run(output, true).Outcome(), RunOutcome::RowsWritten);
        EXPECT_EQ(ReadFileBytes(output), expected);
        EXPECT_EQ(SpotsAsked().size(), c.failing);
    }
}

// A resume that does not match the journal fetches nothing and says what differs.
TEST_F(ResumeTest, AResumeWithoutAMatchingJournalIsRefused) {
    const auto output = dir / "out.csv";
    EXPECT_EQ(Run(output, false, 2).Outcome(), RunOutcome::Stopped);
    const std::string written = ReadFileBytes(output);
    const struct {
        std::filesystem::path output;
        Selection selection;
        std::string says;
    } cases[] = {
        {dir / "other.csv", TwoSearches(), "no interrupted run"},
        {output, MakeSelection(std::vector<std::int32_t>{0}, std::vector<std::int32_t>{0}),
         "other prefectures"},
        {output, MakeSelection(std::vector<std::int32_t>{1}, std::vector<std::int32_t>{0, 12}),
         "other categories"},
    };
    for (const auto& c : cases) {
        site.ClearRequests();
        RecordingObserver observer;
        const RunResult result =
            CarryOutRun(Settings(c.output, true), c.selection, observer, observer.stop);
        EXPECT_EQ(result.Outcome(), RunOutcome::OutputNotWritable);
        EXPECT_NE(result.problem.text.find(c.says), std::string::npos) << result.problem.text;
        EXPECT_EQ(result.problem.kind, RunError::ResumeMismatch);
        EXPECT_TRUE(site.Requests().empty());
    }
    EXPECT_EQ(ReadFileBytes(output), written);
    EXPECT_TRUE(ReadJournal(dir / "state", output));
}

// What PrepareRun tells a front end about a resume, from the same journal the run reads.
TEST_F(ResumeTest, ThePreparedRunSaysWhatAResumeWouldMean) {
    const auto output = dir / "out.csv";
    EXPECT_EQ(Run(output, false, 2).Outcome(), RunOutcome::Stopped);
    RunRequest request;
    request.siteHost = site.Host();
    request.outputPath = output;
    request.selection = TwoSearches();
    request.journalFolder = dir / "state";
    const auto prepared = [&](const RunRequest& asked) {
        Result<PageFile> pageFile = PreparePageFile(dir.Path(), "kestrova-test");
        EXPECT_TRUE(pageFile);
        return PrepareRun(asked, std::move(pageFile).Value());
    };

    const PreparedRun resumable = prepared(request);
    EXPECT_EQ(resumable.resume.state, ResumeCheck::State::Resumable);
    EXPECT_EQ(resumable.resume.spotsFetched, 2);
    EXPECT_GT(resumable.resume.spotsLeft, 0);
    EXPECT_EQ(resumable.earlierHarvest, std::optional<std::filesystem::path>(output));
    EXPECT_EQ(resumable.settings.tempFile, dir / "tmp.dat");
    EXPECT_EQ(resumable.pageFile.PrivateFolder(), std::filesystem::path());

    RunRequest otherSite = request;
    otherSite.siteHost = "other.example";
    const PreparedRun differs = prepared(otherSite);
    EXPECT_EQ(differs.resume.state, ResumeCheck::State::Differs);
    EXPECT_NE(differs.resume.reason.find("other.example"), std::string::npos);

    RunRequest otherFile = request;
    otherFile.outputPath = dir / "other.csv";
    const PreparedRun nothing = prepared(otherFile);
    EXPECT_EQ(nothing.resume.state, ResumeCheck::State::Nothing);
    EXPECT_FALSE(nothing.earlierHarvest);

    const Result<RunJournal> held = RunJournal::Lock(
        dir / "state", JournalKeyFor(output, site.Host(), OutputFormat::Csv, TwoSearches()));
    ASSERT_TRUE(held);
    EXPECT_EQ(prepared(request).resume.state, ResumeCheck::State::InUse);
}

// The journal is the run's lock: a second run on the same file is refused while one holds it.
TEST_F(ResumeTest, TheJournalKeepsASecondRunOffTheFile) {
    const auto output = dir / "out.csv";
    const JournalKey key = JournalKeyFor(output, site.Host(), OutputFormat::Csv, TwoSearches());
    const Result<RunJournal> held = RunJournal::Lock(dir / "state", key);
    ASSERT_TRUE(held);

    const RunResult result = Run(output, false);

    EXPECT_EQ(result.problem.kind, RunError::OutputBusy);
    EXPECT_EQ(result.problem.text, kOutputBusyError);
    EXPECT_TRUE(site.Requests().empty());
}

}  // namespace
}  // namespace kestrova::test
