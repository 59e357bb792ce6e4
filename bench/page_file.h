// A page in a file of a private temp folder, as a run reads its pages back; removed with it.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace kestrova {

class PageFile {
  public:
    explicit PageFile(const std::string& bytes) {
        std::string dir =
            (std::filesystem::temp_directory_path() / "kestrova-bench-XXXXXX").string();
        if (::mkdtemp(dir.data()) != nullptr)
            dir_ = dir;
        std::ofstream(Path(), std::ios::binary) << bytes;
    }
    ~PageFile() {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    PageFile(const PageFile&) = delete;
    PageFile& operator=(const PageFile&) = delete;
    std::filesystem::path Path() const { return dir_ / "tmp.dat"; }

  private:
    std::filesystem::path dir_;
};

}  // namespace kestrova
