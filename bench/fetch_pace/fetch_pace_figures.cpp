// kestrova-fetch's pace against a site that takes its time to answer: the simulated site, in this
// process, holds every answer for 0, 200 and 700 ms; kestrova-fetch (of this build, or --fetch
// PATH) harvests the search with the most 代理店 hits with the real 500 ms pause. Printed for each
// delay: the run's time against the floor of entries × 500 ms, and the shortest gap from one
// request's arrival to the next's. A site without a pager first, then the same with ten hits a
// page, whose later results pages each take a request's place.
//   fetch_pace_figures [--fetch PATH] [--delays 0,200,700] [--page-sizes 0,10]
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "testsite/site_model.h"
#include "testsite/site_server.h"

extern char** environ;

namespace {

using namespace std::chrono;
using kestrova::testsite::SiteModel;
using kestrova::testsite::SiteServer;

constexpr milliseconds kPause{500};

std::string Argument(int argc, char** argv, const char* name, std::string fallback) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], name) == 0)
            return argv[i + 1];
    }
    return fallback;
}

std::vector<int> Numbers(const std::string& list) {
    std::vector<int> numbers;
    std::stringstream items(list);
    for (std::string item; std::getline(items, item, ',');)
        numbers.push_back(std::stoi(item));
    return numbers;
}

// The prefecture whose 代理店 search lists the most spots.
int BusiestPrefecture(const SiteModel& model) {
    int busiest = 0;
    for (int prefecture = 1; prefecture < 47; ++prefecture) {
        if (model.SearchHits(prefecture, 0).size() > model.SearchHits(busiest, 0).size())
            busiest = prefecture;
    }
    return busiest;
}

// Runs the program to its end; its exit status, -1 when it could not start.
int RunToEnd(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct Figures {
    int exitStatus = -1;
    std::size_t entries = 0;
    std::size_t laterPages = 0;
    duration<double> run{0};
    milliseconds shortestGap{0};       // between any two requests in a row
    milliseconds shortestEntryGap{0};  // between two entry pages in a row
};

Figures Measure(const std::string& fetch, const SiteModel& model, int prefecture,
                milliseconds delay, const std::filesystem::path& folder) {
    SiteServer site(&model);
    site.DelayAnswers(delay);
    const std::filesystem::path output = folder / "out.csv";
    const auto start = steady_clock::now();
    Figures figures;
    figures.exitStatus = RunToEnd({fetch, "--area", std::to_string(prefecture + 1), "--category",
                                   "1", "--output", output.string(), "--host", site.Host(),
                                   "--delay-ms", std::to_string(kPause.count()), "--quiet"});
    figures.run = steady_clock::now() - start;
    const std::vector<kestrova::testsite::RecordedRequest> requests = site.Requests();
    figures.shortestGap = hours(1);
    figures.shortestEntryGap = hours(1);
    for (std::size_t i = 0; i < requests.size(); ++i) {
        const bool spot = requests[i].target.starts_with("/spot/");
        figures.entries += spot ? 1 : 0;
        figures.laterPages += !spot && i > 0 ? 1 : 0;
        if (i == 0)
            continue;
        const auto gap = duration_cast<milliseconds>(requests[i].arrived - requests[i - 1].arrived);
        figures.shortestGap = std::min(figures.shortestGap, gap);
        if (spot && requests[i - 1].target.starts_with("/spot/"))
            figures.shortestEntryGap = std::min(figures.shortestEntryGap, gap);
    }
    return figures;
}

}  // namespace

int main(int argc, char** argv) {
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
    const std::string fetch =
        Argument(argc, argv, "--fetch", (self.parent_path() / "../../cli/kestrova-fetch").string());
    const std::vector<int> delays = Numbers(Argument(argc, argv, "--delays", "0,200,700"));
    const std::vector<int> pageSizes = Numbers(Argument(argc, argv, "--page-sizes", "0,10"));
    char folderName[] = "/tmp/kestrova-pace-XXXXXX";
    if (mkdtemp(folderName) == nullptr)
        return 1;
    const std::filesystem::path folder = folderName;

    std::printf("%-8s %-6s %8s %6s %9s %9s %7s %13s %15s\n", "delay", "pager", "entries", "pages",
                "run", "floor", "over", "shortest gap", "entry to entry");
    for (const int pageSize : pageSizes) {
        const SiteModel model(kestrova::testsite::SiteOptions{.pageSize = pageSize});
        const int prefecture = BusiestPrefecture(model);
        for (const int delay : delays) {
            const Figures f = Measure(fetch, model, prefecture, milliseconds(delay), folder);
            if (f.exitStatus != 0) {
                std::fprintf(stderr, "fetch_pace_figures: %s ended with %d\n", fetch.c_str(),
                             f.exitStatus);
                return 1;
            }
            // The floor: two entry pages a second, and nothing else.
            const double floor = static_cast<double>(f.entries) * 0.5;
            std::printf("%5d ms %-6s %8zu %6zu %7.2f s %7.2f s %6.1f%% %10lld ms %12lld ms\n",
                        delay, pageSize == 0 ? "none" : std::to_string(pageSize).c_str(), f.entries,
                        f.laterPages + 1, f.run.count(), floor,
                        (f.run.count() / floor - 1.0) * 100.0,
                        static_cast<long long>(f.shortestGap.count()),
                        static_cast<long long>(f.shortestEntryGap.count()));
        }
    }
    std::filesystem::remove_all(folder);
    return 0;
}
