// A small reader/writer of profile (INI) files that keeps every byte it does not change:
// comments, other sections and keys, blank lines and line ends.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kestrova {

// Raised by Save(); what() reads "<file> に書き込めません" (UTF-8).
class ProfileWriteError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class ProfileFile {
  public:
    // Reads the file when it exists; a missing, unreadable or garbage (binary) file reads as empty.
    explicit ProfileFile(std::filesystem::path path);

    // Section and key names match without regard to ASCII case.
    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view defaultValue) const;
    // An existing key's line is replaced in place; a new key goes at the end of its section; a
    // new section at the end of the file. Throws std::invalid_argument for a text holding a line
    // break or a zero byte, a key with "=" or starting with "[" or ";", and a section with "]".
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    // Writes the file back through a temp file and a rename, so a failed save leaves the old file
    // whole; throws ProfileWriteError when it cannot, or when the file is marked read-only.
    void Save() const;
    // Later saves write `path` instead (the content read so far goes with them).
    void SetPath(std::filesystem::path path) { path_ = std::move(path); }

  private:
    std::filesystem::path path_;
    std::vector<std::string> lines_;  // each with its own line end
};

}  // namespace kestrova
