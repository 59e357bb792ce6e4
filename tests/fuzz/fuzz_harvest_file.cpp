// An earlier harvest read back from arbitrary file bytes (a file a user named, or one left at the
// output path): the reader always ends, and a harvest it finds has rows of 17 texts with the URL
// last, whether the bytes are a CSV file or a damaged workbook.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "output/harvest_reader.h"
#include "tests/fuzz/fuzz_require.h"

namespace {

// The harvest file for the whole fuzzing process, rewritten for every input.
class HarvestFile {
  public:
    HarvestFile() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "fuzz-harvest-XXXXXX").string();
        const int fd = ::mkstemp(pattern.data());
        kestrova::test::Require(fd >= 0, "cannot create a temp file");
        ::close(fd);
        path_ = pattern;
    }
    ~HarvestFile() {
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }
    HarvestFile(const HarvestFile&) = delete;
    HarvestFile& operator=(const HarvestFile&) = delete;
    const std::filesystem::path& Path() const { return path_; }

  private:
    std::filesystem::path path_;
};

const std::filesystem::path& HarvestPath() {
    static const HarvestFile file;
    return file.Path();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kestrova;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::ofstream(HarvestPath(), std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    const HarvestRead read = ReadHarvest(HarvestPath());
    test::Require(read.look != HarvestLook::Missing, "an existing file read as missing");
    test::Require(read.harvest.has_value() == (read.look == HarvestLook::Harvest),
                  "a harvest without its rows, or rows without a harvest");
    if (read.harvest) {
        for (const PackedRow& row : read.harvest->rows)
            test::Require(row.Fields().size() == kSpotColumnCount, "a row without 17 texts");
    }
    return 0;
}
