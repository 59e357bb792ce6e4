// A run's journal: what a run on one output file has done so far, kept in the user's state
// folder so that an interrupted run can be resumed. One journal per output path, named by a hash
// of the path (which is also written inside). It is append-only: one record per line, each line
// with a checksum, so a kill or a power cut at any moment leaves a journal that reads back as
// what was done (a torn or damaged last record is ignored, and everything before it is kept).
// The journal is also the run's lock: one run at a time per output path, in any process.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "output/locked_file.h"
#include "output/output_format.h"
#include "site/selection.h"
#include "site/spot_page.h"

namespace kestrova {

// What a journal belongs to: a resumed run must match it.
struct JournalKey {
    std::string outputPath;  // absolute, UTF-8
    std::string host;
    OutputFormat format = OutputFormat::Csv;
    std::vector<std::int32_t> categories;   // positions in kCategoryItems
    std::vector<std::int32_t> prefectures;  // positions in kPrefectureItems

    bool operator==(const JournalKey&) const = default;
};

JournalKey JournalKeyFor(const std::filesystem::path& outputPath, const std::string& host,
                         OutputFormat format, const Selection& selection);

// A spot the journal knows: its row when its page was read, or only that it failed.
enum class SpotState { Entry, NotEntry, Failed };
struct JournalSpot {
    SpotState state = SpotState::Failed;
    SpotRecord record{};  // the row as written (Entry, NotEntry)
};

// A journal read back.
struct JournalContent {
    JournalKey key;
    std::unordered_map<std::string, JournalSpot> spots;  // by spot URL; the latest record wins
    std::unordered_map<std::int32_t, std::int32_t> searchSpots;  // spot links per search seen
    // Searches whose later results pages were not all read: they may list more spots.
    std::unordered_set<std::int32_t> searchesPartlyRead;
    bool finished = false;  // the run walked every search (some pages may have failed)
    // The spot URLs each search's results pages listed, in page order.
    std::unordered_map<std::int32_t, std::vector<std::string>> searchLists;
    // When the run that began the journal started: its rows are that old. Nothing in a journal
    // from before this was kept.
    std::optional<std::chrono::system_clock::time_point> started;

    // Spots with a row from their page (the site answered them).
    std::int32_t SpotsFetched() const;
    // Spots the searches seen list that have no such row: not fetched yet, or failed.
    std::int32_t SpotsLeft() const;
    // The run ended before it read every search's results pages: more spots may be left than
    // SpotsLeft() knows of.
    bool SomeSearchesUnread() const;
    // How many searches' results pages the run never read (0 once it walked them all).
    std::int32_t SearchesUnread() const;
    bool HasFailures() const;
};

// Something at a journal's path that is not a journal file of the program's own (a link, a named
// pipe, a folder, another user's file, a file with a second name): never followed or read, but
// moved aside, and the run goes on as if there were no journal.
struct JournalSetAside {
    NotOwn kind = NotOwn::Unknown;
    std::string what;               // "a symbolic link"
    std::filesystem::path journal;  // where it was
    std::filesystem::path movedTo;  // where it is now
};

// The journal's file for `outputPath` in `folder`.
std::filesystem::path JournalPathFor(const std::filesystem::path& folder,
                                     const std::filesystem::path& outputPath);

// The journal for `outputPath`, or nothing when there is none (or it belongs to another path,
// or cannot be read, or is not a file of ours: JournalNotOwn). Never throws, never blocks.
std::optional<JournalContent> ReadJournal(const std::filesystem::path& folder,
                                          const std::filesystem::path& outputPath);

// The output path (UTF-8, absolute) a journal file belongs to; nothing when it cannot be read.
std::optional<std::string> JournalOutputPath(const std::filesystem::path& journalFile);
// What is at the journal's path for `outputPath` instead of a journal file of ours ("a
// symbolic link", "a folder"...); empty when there is a file of ours there or nothing at all.
std::string JournalNotOwn(const std::filesystem::path& folder,
                          const std::filesystem::path& outputPath);

// Whether a run, in this process or another, is writing the journal for `outputPath` now (and
// so the output file too): a start on that file will be refused, and nothing is to be resumed.
bool JournalInUse(const std::filesystem::path& folder, const std::filesystem::path& outputPath);

// How the results pages a resumed run reads again differ from what the journal's run read: the
// site changed its lists in between.
struct ListChanges {
    std::int32_t added = 0;  // spots listed now that the journal's run did not see listed
    std::int32_t gone = 0;   // spots the journal's run saw listed that are listed no more
    bool Any() const { return added > 0 || gone > 0; }
};

// What makes `content` another run's than `key`, in a few words; empty when they match.
std::string JournalDifference(const JournalContent& content, const JournalKey& key);

// The journal a run writes, locked while this object lives.
class RunJournal {
  public:
    // Locks the journal for `key`'s output in `folder` (made when missing, private to the user).
    // Whatever else is at its path is moved aside first (SetAsideAtStart). The problem when
    // another run holds it (kOutputBusyError, OutputBusy) or it cannot be made.
    static Result<RunJournal> Lock(const std::filesystem::path& folder, const JournalKey& key);

    // What the journal held when it was locked; nothing when it was empty or unreadable.
    std::optional<JournalContent> Previous() const;
    // What was at the journal's path instead of a journal, moved aside by Lock.
    const std::optional<JournalSetAside>& SetAsideAtStart() const { return setAside_; }
    // Starts the journal afresh for this run: the old records go.
    void StartAfresh();

    // The search's results pages read so far hold `spotLinks` links; `morePages`: its pager
    // leads on to a page not read yet.
    void SearchListed(std::int32_t search, std::int32_t spotLinks, bool morePages = false);
    // The spot URLs one results page of the search lists, `before` spots listed by its earlier
    // pages.
    void PageListed(std::int32_t search, std::int32_t before, const std::vector<std::string>& urls);
    void SpotRead(const std::string& url, SpotState state, const SpotRecord& record);
    void Finished();
    // Removes the journal: the run left nothing to resume.
    void Remove();

  private:
    RunJournal(LockedFile file, JournalKey key);
    void Append(const std::vector<std::string>& fields, bool sync);

    std::optional<LockedFile> file_;
    JournalKey key_;
    std::optional<JournalSetAside> setAside_;
    std::chrono::steady_clock::time_point lastSync_{};
};

}  // namespace kestrova
