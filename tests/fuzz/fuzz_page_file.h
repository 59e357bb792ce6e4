// Shared by the page-scan fuzz targets: the fuzzer's bytes become a page the way a run reads a
// downloaded one (a file read back as lines), and a failed property aborts with its name.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "common/page_lines.h"
#include "tests/fuzz/fuzz_require.h"

namespace kestrova::test {

// One temp file for the whole fuzzing process, rewritten for every input.
class PageFile {
  public:
    PageFile() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "fuzz-scan-XXXXXX").string();
        const int fd = ::mkstemp(pattern.data());
        Require(fd >= 0, "cannot create a temp file");
        ::close(fd);
        path_ = pattern;
    }
    ~PageFile() {
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }
    PageFile(const PageFile&) = delete;
    PageFile& operator=(const PageFile&) = delete;

    PageLines Load(std::string_view bytes) const {
        std::ofstream(path_, std::ios::binary | std::ios::trunc)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        PageLines lines;
        LoadPageLines(lines, path_);
        return lines;
    }

  private:
    std::filesystem::path path_;
};

inline PageLines LoadFuzzPage(std::string_view bytes) {
    static const PageFile file;
    return file.Load(bytes);
}

// A field as a CSV cell may hold it: no zero byte, and no line break (each comes from one line).
inline bool IsCleanField(std::string_view field) {
    return field.find_first_of(std::string_view("\0\r\n", 3)) == std::string_view::npos;
}

// A stop flag raised on the `after`-th poll (never when `after` is 0) that counts the polls.
class StopAfter {
  public:
    explicit StopAfter(unsigned after) : after_(after) {}
    bool Poll() { return after_ != 0 && ++polls_ >= after_; }
    unsigned Polls() const { return polls_; }

  private:
    unsigned after_;
    unsigned polls_ = 0;
};

}  // namespace kestrova::test
