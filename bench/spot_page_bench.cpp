// Parse time of spot pages of the simulated site: one as the site renders it, and one padded
// to the size of a real directory page (about 30 KB: long navigation, related entries).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "bench/page_file.h"
#include "common/page_lines.h"
#include "site/spot_page.h"
#include "testsite/site_model.h"
#include "testsite/site_pages.h"

namespace kestrova {
namespace {

constexpr std::size_t kRealPageBytes = 30'000;

std::string SitePage() {
    return testsite::RenderSpotPage(testsite::DefaultSiteModel().Entries().front());
}

// The site's page with a block of related entries before </body>, as real pages carry.
std::string RealSizedPage() {
    std::string page = SitePage();
    std::string related = "  <section class=\"related\">\n    <ul>\n";
    for (int i = 0; page.size() + related.size() < kRealPageBytes; ++i)
        related += "      <li><a href=\"/spot/" + std::to_string(200000 + i) +
                   "\"><span class=\"name\">近隣の保険代理店 第" + std::to_string(i) +
                   "営業所</span><span class=\"addr\">北海道札幌市中央区</span></a></li>\n";
    related += "    </ul>\n  </section>\n";
    page.insert(page.rfind("</body>"), related);
    return page;
}

void BM_ParseSpotPage(benchmark::State& state, const std::string& html) {
    const PageFile file(html);
    PageLines page;
    LoadPageLines(page, file.Path());
    SpotRecord record;
    ParseSpotPage(page, record);  // builds the code table outside the timing
    for (auto _ : state) {
        SpotRecord fields;
        ParseSpotPage(page, fields);
        benchmark::DoNotOptimize(fields);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(html.size()));
    state.counters["page_bytes"] = static_cast<double>(html.size());
}
BENCHMARK_CAPTURE(BM_ParseSpotPage, site_page, SitePage());
BENCHMARK_CAPTURE(BM_ParseSpotPage, real_sized_page, RealSizedPage());

// Reading the temp file back as lines, then parsing: the engine's whole work per spot page
// besides the download.
void BM_LoadAndParseSpotPage(benchmark::State& state, const std::string& html) {
    const PageFile file(html);
    for (auto _ : state) {
        PageLines page;
        LoadPageLines(page, file.Path());
        SpotRecord fields;
        ParseSpotPage(page, fields);
        benchmark::DoNotOptimize(fields);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(html.size()));
}
BENCHMARK_CAPTURE(BM_LoadAndParseSpotPage, real_sized_page, RealSizedPage());

}  // namespace
}  // namespace kestrova
