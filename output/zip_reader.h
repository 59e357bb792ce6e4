// Reads the parts of a zip file (a workbook is one): its central directory, and one part at a
// time inflated with zlib and handed on in pieces, so a large sheet is never held whole.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace kestrova {

class ZipReader {
  public:
    // Nothing when `path` cannot be read or is not a zip file; `error` says why.
    static std::optional<ZipReader> Open(const std::filesystem::path& path, std::string& error);

    bool Has(const std::string& name) const { return parts_.contains(name); }
    // Hands the part's bytes to `take` in pieces; false with `error` when the part is missing,
    // damaged (its checksum does not match: what was handed on must then be dropped),
    // compressed in a way other than deflate, or larger than `limit` bytes.
    bool Read(const std::string& name, const std::function<void(std::string_view)>& take,
              std::string& error, std::uint64_t limit = kPartLimit);

    static constexpr std::uint64_t kPartLimit = std::uint64_t{1} << 30;

  private:
    struct Part {
        std::uint16_t method = 0;
        std::uint32_t crc = 0;
        std::uint32_t compressedSize = 0;
        std::uint32_t size = 0;
        std::uint32_t headerOffset = 0;
    };

    explicit ZipReader(std::ifstream file) : file_(std::move(file)) {}
    bool ReadDirectory(std::string& error);

    std::ifstream file_;
    std::unordered_map<std::string, Part> parts_;
};

}  // namespace kestrova
