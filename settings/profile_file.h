// A small reader/writer of profile (INI) files that keeps every byte it does not change:
// comments, other sections and keys, blank lines, line ends (CR LF, LF or a lone CR) and the
// file's encoding (profile_text.h).
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "settings/profile_text.h"

namespace kestrova {

// Raised by Save(); what() reads "<file> に書き込めません" (UTF-8).
class ProfileWriteError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class ProfileFile {
  public:
    // Reads the file when it exists. A missing file, or anything but a regular file, reads as
    // empty; so does a file whose text is not understood (Problem()), which Save() then refuses
    // to replace.
    explicit ProfileFile(std::filesystem::path path);

    ProfileProblem Problem() const { return problem_; }

    // Section and key names match without regard to ASCII case.
    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view defaultValue) const;
    // The lines of `key` that stand outside every section named `section` (before the first
    // section header, or in another section), blanks around them removed.
    std::vector<std::string> KeyLinesOutside(std::string_view section, std::string_view key) const;
    // An existing key's line is replaced in place; a new key goes at the end of its section; a
    // new section at the end of the file. Throws std::invalid_argument for a text holding a line
    // break or a zero byte, a key with "=" or starting with "[" or ";", a section with "]", and
    // a text that is not UTF-8 for a UTF-16 file.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    // Writes the file back through a temp file and a rename, so a failed save leaves the old file
    // whole; throws ProfileWriteError when it cannot, when the file is marked read-only, or when
    // the file read was not understood (it is kept as it is).
    void Save() const;
    // Later saves write `path` instead (the content read so far goes with them).
    void SetPath(std::filesystem::path path) { path_ = std::move(path); }

  private:
    std::filesystem::path path_;
    ProfileProblem problem_ = ProfileProblem::None;
    ProfileEncoding encoding_ = ProfileEncoding::Bytes;
    std::vector<std::string> lines_;  // UTF-8, each with its own line end
};

}  // namespace kestrova
