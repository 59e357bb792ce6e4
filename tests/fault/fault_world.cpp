/*
 * Builds what a fault test runs against and works out, from the default site model, the rows and
 * file that the run should leave. `host` ties the parts together: RunSettings, CommandArguments
 * and CleanRows read it when they are called, so UseHostile or a direct change to `host` has to
 * come first. The spot ids found at construction fix both the faulted path and the order of the
 * expected rows.
 */
#include "tests/fault/fault_world.h"

#include <stdexcept>

#include "common/cp932.h"
#include "output/csv_file.h"
#include "site/item_lists.h"
#include "site/spot_page.h"
#include "tests/support/child_process.h"
#include "testsite/request_match.h"

namespace kestrova::test {
namespace {

// The search's query as the site reads it, spelled out here rather than taken from the engine.
constexpr const char* kQuery = "&pref_code=13&category_code=01";

}  // namespace

// Members are set up in the order the header declares them, so `dir` and `site` exist before the
// paths and `host` taken from them.
World::World()
    : host(site.Host()),
      output(dir / "out.csv"),
      tempFile(dir / "tmp.dat"),
      commandTempDir(dir / "command-tmp"),
      spotIds_(testsite::ExpectedSpotIds(testsite::DefaultSiteModel(), kQuery)) {
    std::filesystem::create_directory(commandTempDir);
    // FaultedSpotPath takes index 1 and the resume tests take index 2; three ids also leave a spot
    // on each side of the faulted one.
    if (spotIds_.size() < 3)
        throw std::logic_error("the fault tests need a search with at least three spots");
}

EngineSettings World::RunSettings() const {
    EngineSettings settings;
    settings.siteHost = host;
    settings.tempFile = tempFile;
    settings.outputPath = output;
    settings.spotPause = std::chrono::milliseconds(0);
    settings.downloadLimits.connectTimeout = std::chrono::milliseconds(5'000);
    settings.downloadLimits.stallTimeout = std::chrono::milliseconds(300);
    settings.downloadLimits.maxBodyBytes = 64 * 1024;
    // Two waits allow three attempts: a page that keeps failing is asked for three times.
    settings.retryWaits = {std::chrono::milliseconds(10), std::chrono::milliseconds(10)};
    return settings;
}

void World::UseHostile(std::vector<testsite::HostileScript> answers) {
    host = hostile.Host();
    hostile.Script(FaultedSpotPath(), std::move(answers));
}

std::size_t World::RequestsFor(const std::string& target) const {
    std::size_t count = hostile.RequestsFor(target);
    for (const testsite::RecordedRequest& request : site.Requests()) {
        if (testsite::RequestMatches(request.target, target))
            ++count;
    }
    return count;
}

Selection World::RunSelection() const {
    return MakeSelection(std::vector<std::int32_t>{kCategory},
                         std::vector<std::int32_t>{kPrefecture});
}

std::vector<std::string> World::CommandArguments() const {
    // Callers edit this list by position: the delay is the last element but one and --quiet the
    // last, so new arguments belong before --delay-ms. The area counts from 1, so index 12 is
    // passed as 13, the pref_code in kQuery.
    return {"--area",     std::to_string(kPrefecture + 1),
            "--category", "01",
            "--output",   output.string(),
            "--host",     host,
            "--delay-ms", "0",
            "--quiet"};
}

std::vector<testsite::CsvFields> World::CleanRows() const {
    std::vector<testsite::CsvFields> rows;
    // The dereference relies on the ids coming from this same model. The host goes in because a
    // row holds the spot's URL.
    for (const std::string& id : spotIds_)
        rows.push_back(*testsite::ExpectedFields(testsite::DefaultSiteModel(), id, host));
    return rows;
}

std::string CsvWith(const std::vector<testsite::CsvFields>& rows) {
    std::string csv = testsite::ExpectedHeaderLine();
    for (const testsite::CsvFields& row : rows)
        csv += testsite::CsvLine(row);
    return csv;
}

int RunFetchCommand(const std::vector<std::string>& arguments, const std::filesystem::path& tempDir,
                    const std::filesystem::path& log) {
    return RunToEnd(KESTROVA_FETCH_PROGRAM, arguments, {{"TMPDIR=" + tempDir.string()}, log, log});
}

}  // namespace kestrova::test
