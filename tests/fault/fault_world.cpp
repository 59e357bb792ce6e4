#include "tests/fault/fault_world.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "common/cp932.h"
#include "fetch/csv_file.h"
#include "fetch/item_lists.h"
#include "fetch/spot_page.h"

extern char** environ;

namespace kestrova::fault {
namespace {

// The search's query as the site reads it, spelled out here rather than taken from the engine.
constexpr const char* kQuery = "&pref_code=13&category_code=01";

}  // namespace

World::World()
    : host(site.Host()),
      output(dir / "out.csv"),
      tempFile(dir / "tmp.dat"),
      commandTempDir(dir / "command-tmp"),
      spotIds_(testsite::ExpectedSpotIds(testsite::DefaultSiteModel(), kQuery)) {
    std::filesystem::create_directory(commandTempDir);
    if (spotIds_.size() < 3)
        throw std::logic_error("the fault tests need a search with at least three spots");
}

EngineSettings World::JobSettings() const {
    EngineSettings settings;
    settings.siteHost = host;
    settings.tempFile = tempFile;
    settings.outputPath = output;
    settings.spotPause = std::chrono::milliseconds(0);
    settings.downloadLimits.connectTimeout = std::chrono::milliseconds(5'000);
    settings.downloadLimits.stallTimeout = std::chrono::milliseconds(300);
    settings.downloadLimits.maxBodyBytes = 64 * 1024;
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
        if (request.target == target ||
            request.target.substr(0, request.target.find('?')) == target)
            ++count;
    }
    return count;
}

Selection World::JobSelection() const {
    Selection selection;
    selection.areas.push_back({kArea, Utf8ToCp932(kAreaItems[kArea])});
    selection.categories.push_back({kCategory, Utf8ToCp932(kCategoryItems[kCategory])});
    return selection;
}

std::vector<std::string> World::CommandArguments() const {
    return {"--area",     std::to_string(kArea + 1),
            "--category", "01",
            "--output",   output.string(),
            "--host",     host,
            "--delay-ms", "0",
            "--quiet"};
}

std::vector<testsite::CsvFields> World::CleanRows() const {
    std::vector<testsite::CsvFields> rows;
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
    std::vector<std::string> argvText = {KESTROVA_FETCH_PROGRAM};
    argvText.insert(argvText.end(), arguments.begin(), arguments.end());
    std::vector<std::string> envText = {"TMPDIR=" + tempDir.string()};
    for (char** entry = environ; *entry != nullptr; ++entry) {
        if (std::strncmp(*entry, "TMPDIR=", 7) != 0)
            envText.emplace_back(*entry);
    }
    auto pointers = [](std::vector<std::string>& texts) {
        std::vector<char*> result;
        for (std::string& text : texts)
            result.push_back(text.data());
        result.push_back(nullptr);
        return result;
    };
    std::vector<char*> argv = pointers(argvText);
    std::vector<char*> envp = pointers(envText);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        throw std::runtime_error(std::string("cannot start kestrova-fetch: ") +
                                 std::strerror(spawned));
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            throw std::runtime_error("waitpid failed");
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace kestrova::fault
