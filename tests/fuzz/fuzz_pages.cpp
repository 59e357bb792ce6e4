// The search-page and spot-page scans on arbitrary pages: nothing crashes, and the row written
// for any page is one CSV line of exactly 17 quoted fields.
// fuzz-sources: fetch/spot_page.cpp fetch/search_page.cpp fetch/csv_file.cpp common/page_text.cpp
// fuzz-sources: common/cp932.cpp common/page_lines.cpp
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "common/page_lines.h"
#include "fetch/csv_file.h"
#include "fetch/search_page.h"
#include "fetch/spot_page.h"

namespace kestrova {
namespace {

void Require(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "property broken: %s\n", what);
        std::abort();
    }
}

// The number of fields of one CSV line whose fields are all quoted, or -1 when it is not one.
int QuotedFieldCount(std::string_view line) {
    if (line.size() < 2 || line.substr(line.size() - 2) != "\r\n")
        return -1;
    line.remove_suffix(2);
    int fields = 0;
    std::size_t i = 0;
    for (;;) {
        if (i >= line.size() || line[i] != '"')
            return -1;
        ++i;
        for (;;) {
            if (i >= line.size())
                return -1;
            const char c = line[i++];
            if (c == '\r' || c == '\n')
                return -1;
            if (c != '"')
                continue;
            if (i < line.size() && line[i] == '"') {
                ++i;  // a doubled quote inside the field
                continue;
            }
            break;
        }
        ++fields;
        if (i == line.size())
            return fields;
        if (line[i++] != ',')
            return -1;
    }
}

// The page file in a folder of its own, removed when the fuzzer exits.
class PageDir {
  public:
    PageDir() {
        std::string dir =
            (std::filesystem::temp_directory_path() / "kestrova-fuzz-XXXXXX").string();
        Require(::mkdtemp(dir.data()) != nullptr, "no temp folder");
        dir_ = dir;
    }
    ~PageDir() {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    PageDir(const PageDir&) = delete;
    PageDir& operator=(const PageDir&) = delete;
    std::filesystem::path File() const { return dir_ / "page.html"; }

  private:
    std::filesystem::path dir_;
};

const std::filesystem::path& PageFile() {
    static const PageDir dir;
    static const std::filesystem::path file = dir.File();
    return file;
}

}  // namespace
}  // namespace kestrova

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kestrova;
    {
        std::ofstream out(PageFile(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    PageLines page;
    LoadPageLines(page, PageFile());
    const StopCheck neverStop = [] { return false; };

    (void)ParseHitCount(page, neverStop);
    SpotRecord record;
    for (std::int32_t i = 0; i < page.Count(); ++i) {
        if (const auto path = SpotPathOfLink(page.Line(i))) {
            Require(path->find('"') == std::string::npos, "a spot path holds a double quote");
            record[spot_column::kCode] = SpotCode(*path);
        }
    }
    ParseSpotPage(page, neverStop, record);
    Require(QuotedFieldCount(CsvLine(record)) == kSpotColumnCount, "a row is not 17 fields");
    return 0;
}
