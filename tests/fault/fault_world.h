// What the fault tests share: a private folder, the simulated site, the search they run
// (東京都 × 代理店, five spots), the rows a clean run gives, and a way to run kestrova-fetch.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "run/engine_settings.h"
#include "run/run_observer.h"
#include "site/selection.h"
#include "tests/support/observers.h"
#include "tests/support/temp_folder.h"
#include "testsite/expected_rows.h"
#include "testsite/hostile_server.h"
#include "testsite/site_server.h"

namespace kestrova::test {

inline constexpr std::int32_t kPrefecture = 12;  // 東京都
inline constexpr std::int32_t kCategory = 0;     // 代理店

class World {
  public:
    World();

    // CarryOutRun's settings: no pause, a 300 ms stall timeout, a 64 KiB body cap, 10 ms retry
    // waits.
    EngineSettings RunSettings() const;
    Selection RunSelection() const;
    // kestrova-fetch's arguments for the same run: the program's own limits, no pause.
    std::vector<std::string> CommandArguments() const;

    // The search's spot ids in page order, and the path of the one a fault hits.
    const std::vector<std::string>& SpotIds() const { return spotIds_; }
    std::string FaultedSpotPath() const { return "/spot/" + spotIds_.at(1); }
    // Points the run at the hostile server, which answers the faulted spot with `answers` in
    // turn (the site's pages everywhere else).
    void UseHostile(std::vector<testsite::HostileScript> answers);
    // Requests for `target` (a path, or a path and query) at either server.
    std::size_t RequestsFor(const std::string& target) const;
    // The rows a clean run writes for the search's spots (CP932 fields).
    std::vector<testsite::CsvFields> CleanRows() const;

    TempFolder dir;
    testsite::SiteServer site;
    testsite::HostileServer hostile;
    std::string host;                      // the site the run asks; tests may point it elsewhere
    std::filesystem::path output;          // the CSV file
    std::filesystem::path tempFile;        // CarryOutRun's tmp.dat
    std::filesystem::path commandTempDir;  // TMPDIR of kestrova-fetch

  private:
    std::vector<std::string> spotIds_;
};

// A front end that never asks to stop and counts the spots it is told are done.
class CountingObserver : public NullObserver {
  public:
    void Progressed(RunFact fact, const RunSnapshot&) override {
        spotsDone += fact == RunFact::SpotDone ? 1 : 0;
    }

    std::int32_t spotsDone = 0;
};

// The CSV file a run with these rows writes: the header line, then one line per row.
std::string CsvWith(const std::vector<testsite::CsvFields>& rows);

// Runs kestrova-fetch with `arguments` and TMPDIR set to `tempDir`; its output goes to `log`.
// Gives its exit status (128 + the signal's number when a signal ended it).
int RunFetchCommand(const std::vector<std::string>& arguments, const std::filesystem::path& tempDir,
                    const std::filesystem::path& log);

}  // namespace kestrova::test
