// Speed of the page text operations on lines shaped like the directory site's pages.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "common/cp932.h"
#include "common/page_text.h"

namespace kestrova {
namespace {

// Raw UTF-8 lines as the site serves them.
constexpr std::string_view kAddressLine =
    "                <td>〒060-0001 北海道札幌市中央区北一条西２丁目１番地　"
    "札幌時計台ビル５階（受付は２階）</td>";
constexpr std::string_view kInsurerLine =
    "<p class=\"company-ja\">東京海上日動火災保険株式会社、損害保険ジャパン株式会社、"
    "三井住友海上火災保険株式会社</p>";
constexpr std::string_view kNameLine =
    "<h1 class=\"spot-name\">株式会社サンプル保険サービス　札幌中央支店（Sample Insurance "
    "Service）</h1>";
constexpr std::string_view kLinkLine =
    "      <a class=\"spot-link\" href=\"/spot/1234567\">有限会社ほけんの窓口　"
    "函館駅前店</a>";
constexpr std::string_view kHitCountLine = "<h3>1,234件中 1-20件を表示</h3>";

void BM_Utf8ToCp932(benchmark::State& state, std::string_view line) {
    benchmark::DoNotOptimize(Utf8ToCp932(line));  // builds the code table outside the timing
    for (auto _ : state)
        benchmark::DoNotOptimize(Utf8ToCp932(line));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(line.size()));
}
BENCHMARK_CAPTURE(BM_Utf8ToCp932, address, kAddressLine);
BENCHMARK_CAPTURE(BM_Utf8ToCp932, insurers, kInsurerLine);
BENCHMARK_CAPTURE(BM_Utf8ToCp932, name, kNameLine);

void BM_StripTags(benchmark::State& state, std::string_view rawLine) {
    const std::string line = Utf8ToCp932(rawLine);
    for (auto _ : state)
        benchmark::DoNotOptimize(StripTags(line));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(line.size()));
}
BENCHMARK_CAPTURE(BM_StripTags, address, kAddressLine);
BENCHMARK_CAPTURE(BM_StripTags, insurers, kInsurerLine);

// The searches the parsers make: "/spot/" in a raw link line, "件" in a converted count line,
// and a needle that is absent from a line of double-byte text (the whole line is scanned).
void BM_TextPos(benchmark::State& state, std::string_view needle, std::string_view text) {
    for (auto _ : state)
        benchmark::DoNotOptimize(TextPos(needle, text));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
const std::string kConvertedHitCount = Utf8ToCp932(kHitCountLine);
const std::string kConvertedAddress = Utf8ToCp932(kAddressLine);
BENCHMARK_CAPTURE(BM_TextPos, spot_in_link, std::string_view("/spot/"), kLinkLine);
BENCHMARK_CAPTURE(BM_TextPos, ken_in_count, std::string_view("\x8C\x8F"), kConvertedHitCount);
BENCHMARK_CAPTURE(BM_TextPos, absent_in_address, std::string_view("\""), kConvertedAddress);

// A hostile hit-count line: 1.3 MB of lead-range bytes where "件" occurs at every odd offset,
// each time starting on a second byte, so no occurrence counts.
const std::string kLeadByteLine = [] {
    std::string line = "\x89";
    while (line.size() < 1'300'000)
        line += "\x8C\x8F";
    return line;
}();
BENCHMARK_CAPTURE(BM_TextPos, ken_in_lead_byte_line, std::string_view("\x8C\x8F"), kLeadByteLine)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kestrova
