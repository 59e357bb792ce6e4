// The search-page scan on arbitrary page bytes: the hit count always ends its scan, a raised
// stop flag ends it at once, every spot path taken from a link line is a clean piece of that
// line, after its first slash and before a double quote, and a next-page link is always a
// results page of the run's own site.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/cp932.h"
#include "site/next_page_link.h"
#include "site/search_page.h"
#include "site/spot_page.h"
#include "site/trimmed_view.h"
#include "tests/fuzz/fuzz_page_file.h"

namespace kestrova::test {
namespace {

void CheckSpotPath(std::string_view rawLine, const std::string& path) {
    Require(IsCleanField(path), "a spot path holds a zero byte or a line break");
    Require(path.find('"') == std::string::npos, "a spot path runs past its double quote");
    const std::string_view line = TrimmedView(rawLine);
    Require(line.starts_with("<a "), "a spot path from a line that is no link");
    Require(rawLine.find("/spot/") != std::string_view::npos,
            "a spot path from a link that does not lead to /spot/");
    // The path is the converted line's text between its first slash and the next quote.
    const std::string converted = Utf8ToCp932(line);
    const std::size_t slash = converted.find('/');
    Require(slash != std::string::npos &&
                converted.compare(slash + 1, path.size() + 1, path + "\"") == 0,
            "a spot path is not the text after the line's first slash");
    const std::string code = SpotCode(path);
    Require(IsCleanField(code) && path.ends_with(code), "a spot code is not the path's tail");
}

}  // namespace
}  // namespace kestrova::test

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    using namespace kestrova;
    using namespace kestrova::test;
    const std::string_view input(reinterpret_cast<const char*>(bytes), size);
    const PageLines page = LoadFuzzPage(input);

    const std::optional<std::int32_t> counted = ParseHitCount(page, [] { return false; });
    const std::int32_t hits = counted.value_or(0);
    const unsigned raisedAt = 1 + (size > 0 ? bytes[0] % 64 : 0);
    StopAfter stop(raisedAt);
    const std::optional<std::int32_t> countedWhenStopped =
        ParseHitCount(page, [&stop] { return stop.Poll(); });
    Require(stop.Polls() <= raisedAt, "the count scan went on after the stop flag was raised");
    Require(!countedWhenStopped || countedWhenStopped == counted,
            "a stopped count scan found another count");
    Require(CountSpotLinks(page, hits) <= std::max(hits, 0), "more links counted than hits");

    // The links a search follows: page order, at most `hits` of them.
    std::int32_t followed = 0;
    for (std::int32_t i = 0; i < page.Count() && followed < hits; ++i) {
        if (const std::optional<std::string> path = SpotPathOfLink(page.Line(i))) {
            CheckSpotPath(page.Line(i), *path);
            ++followed;
        }
    }

    if (const std::optional<std::string> next = NextPageTarget(page, "127.0.0.1:8470")) {
        Require(next->starts_with("/search/spots?"), "a next page outside the site's search");
        Require(IsCleanField(*next), "a next page holds a zero byte or a line break");
    }
    return 0;
}
