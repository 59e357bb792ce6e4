#include "settings/profile_file.h"

#include <cstddef>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "common/own_file.h"
#include "common/path_text.h"

namespace kestrova {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// A line without its own line end: "\r\n", "\n" or a lone "\r".
std::string_view Content(std::string_view line) {
    if (line.ends_with('\n'))
        line.remove_suffix(1);
    if (line.ends_with('\r'))
        line.remove_suffix(1);
    return line;
}

std::string_view LineEndOf(std::string_view line) {
    return line.substr(Content(line).size());
}

std::string_view TrimBlanks(std::string_view text) {
    constexpr std::string_view kBlanks = " \t\r\v\f";
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (upper(a[i]) != upper(b[i]))
            return false;
    }
    return true;
}

// What one line of the file is: a section header, a key line, or anything else (a comment, a
// blank line, text without "=").
struct LineMeaning {
    enum class Kind { Other, Section, Key } kind = Kind::Other;
    std::string_view name;   // section or key name, blanks around it removed
    std::string_view value;  // key lines only, blanks around it removed
};

// A line's text: no line end, no blanks around it, no byte-order mark.
std::string_view LineText(const std::vector<std::string>& lines, std::size_t index) {
    std::string_view text = Content(lines[index]);
    if (index == 0 && text.starts_with(kUtf8Bom))
        text.remove_prefix(kUtf8Bom.size());
    return TrimBlanks(text);
}

LineMeaning Classify(const std::vector<std::string>& lines, std::size_t index) {
    const std::string_view text = LineText(lines, index);
    if (text.starts_with('[')) {
        const std::size_t close = text.find(']');
        if (close != std::string_view::npos)
            return {LineMeaning::Kind::Section, TrimBlanks(text.substr(1, close - 1)), {}};
        return {};
    }
    if (text.starts_with(';'))
        return {};
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos || equals == 0)
        return {};
    return {LineMeaning::Kind::Key, TrimBlanks(text.substr(0, equals)),
            TrimBlanks(text.substr(equals + 1))};
}

std::optional<std::size_t> FindSection(const std::vector<std::string>& lines,
                                       std::string_view section) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const LineMeaning m = Classify(lines, i);
        if (m.kind == LineMeaning::Kind::Section && EqualsNoCase(m.name, section))
            return i;
    }
    return std::nullopt;
}

// The first line of `key` in any section named `section`.
std::optional<std::size_t> FindKey(const std::vector<std::string>& lines, std::string_view section,
                                   std::string_view key) {
    bool inSection = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const LineMeaning m = Classify(lines, i);
        if (m.kind == LineMeaning::Kind::Section)
            inSection = EqualsNoCase(m.name, section);
        else if (inSection && m.kind == LineMeaning::Kind::Key && EqualsNoCase(m.name, key))
            return i;
    }
    return std::nullopt;
}

// Index just after the last non-blank line of the section whose header is at `header`, so a
// new key lands before the blank lines that separate it from the next section.
std::size_t EndOfSectionContent(const std::vector<std::string>& lines, std::size_t header) {
    std::size_t end = header + 1;
    for (std::size_t i = header + 1; i < lines.size(); ++i) {
        if (Classify(lines, i).kind == LineMeaning::Kind::Section)
            break;
        if (!TrimBlanks(Content(lines[i])).empty())
            end = i + 1;
    }
    return end;
}

// The file's own line end, taken from its first line; CR LF for a new file (or one with
// no line end yet).
std::string FileLineEnd(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        if (const std::string_view end = LineEndOf(line); !end.empty())
            return std::string(end);
    }
    return "\r\n";
}

void EnsureLineEnd(std::string& line, std::string_view lineEnd) {
    if (LineEndOf(line).empty())
        line.append(lineEnd);
}

// Lines end in "\r\n", "\n" or a lone "\r", as files saved by any editor may.
std::vector<std::string> SplitKeepingLineEnds(std::string_view text) {
    std::vector<std::string> lines;
    while (!text.empty()) {
        std::size_t end = text.find_first_of("\r\n");
        if (end == std::string_view::npos)
            end = text.size();
        else if (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n')
            end += 2;
        else
            end += 1;
        lines.emplace_back(text.substr(0, end));
        text.remove_prefix(end);
    }
    return lines;
}

// The file's bytes: empty when it is missing or not a regular file, nothing when it is there
// but cannot be read.
std::optional<std::string> ReadBytes(const fs::path& path) {
    std::error_code error;
    if (!fs::is_regular_file(path, error))
        return std::string();
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    try {
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!in.bad())
            return bytes;
    } catch (const std::exception&) {
        // some read errors surface as exceptions from the stream buffer
    }
    return std::nullopt;
}

void RequireOneLine(std::string_view text, std::string_view what) {
    if (text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos)
        throw std::invalid_argument(std::string(what) + " holds a line break or a zero byte");
}

// A name in the same folder that no other writer picks: the file name, a dot and 16 hex digits.
fs::path TempPathBeside(const fs::path& target) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::random_device random;
    std::string suffix = ".";
    for (int i = 0; i < 16; ++i)
        suffix.push_back(kHex[random() % 16]);
    fs::path temp = target;
    temp += suffix;
    return temp;
}

// Removes the temp file unless the rename has taken it over.
class TempFileGuard {
  public:
    explicit TempFileGuard(fs::path path) : path_(std::move(path)) {}
    ~TempFileGuard() {
        if (!path_.empty()) {
            std::error_code ignored;
            fs::remove(path_, ignored);
        }
    }
    TempFileGuard(const TempFileGuard&) = delete;
    TempFileGuard& operator=(const TempFileGuard&) = delete;
    void Release() { path_.clear(); }

  private:
    fs::path path_;
};

}  // namespace

ProfileFile::ProfileFile(std::filesystem::path path) : path_(std::move(path)) {
    const std::optional<std::string> bytes = ReadBytes(path_);
    if (!bytes) {
        problem_ = ProfileProblem::CannotRead;
        return;
    }
    if (std::optional<ProfileText> text = DecodeProfile(*bytes, problem_)) {
        encoding_ = text->encoding;
        lines_ = SplitKeepingLineEnds(text->utf8);
    }
}

std::string ProfileFile::ReadString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue) const {
    section = TrimBlanks(section);  // the file's names are read without their blanks too
    key = TrimBlanks(key);
    if (const auto at = FindKey(lines_, section, key))
        return std::string(Classify(lines_, *at).value);
    return std::string(defaultValue);
}

std::vector<std::string> ProfileFile::KeyLinesOutside(std::string_view section,
                                                      std::string_view key) const {
    section = TrimBlanks(section);
    key = TrimBlanks(key);
    std::vector<std::string> found;
    bool inSection = false;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const LineMeaning m = Classify(lines_, i);
        if (m.kind == LineMeaning::Kind::Section)
            inSection = EqualsNoCase(m.name, section);
        else if (!inSection && m.kind == LineMeaning::Kind::Key && EqualsNoCase(m.name, key))
            found.emplace_back(LineText(lines_, i));
    }
    return found;
}

void ProfileFile::WriteString(std::string_view section, std::string_view key,
                              std::string_view value) {
    RequireOneLine(section, "section name");
    RequireOneLine(key, "key name");
    RequireOneLine(value, "value");
    if (!EncodingHolds(encoding_, section) || !EncodingHolds(encoding_, key) ||
        !EncodingHolds(encoding_, value)) {
        throw std::invalid_argument("text that the file's encoding cannot hold");
    }
    section = TrimBlanks(section);
    key = TrimBlanks(key);
    // A key line must read back as one: not empty, no "=" in the name, not taken for a section
    // header or a comment.
    if (key.empty() || key.find('=') != std::string_view::npos || key.starts_with('[') ||
        key.starts_with(';') || section.find(']') != std::string_view::npos) {
        throw std::invalid_argument("unusable profile section or key name");
    }
    const std::string keyLine = std::string(key) + "=" + std::string(value);
    if (const auto at = FindKey(lines_, section, key)) {
        lines_[*at] = keyLine + std::string(LineEndOf(lines_[*at]));
        return;
    }
    const std::string lineEnd = FileLineEnd(lines_);
    if (const auto header = FindSection(lines_, section)) {
        const std::size_t insertAt = EndOfSectionContent(lines_, *header);
        EnsureLineEnd(lines_[insertAt - 1], lineEnd);
        lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insertAt), keyLine + lineEnd);
        return;
    }
    if (!lines_.empty())
        EnsureLineEnd(lines_.back(), lineEnd);
    std::string headerLine = "[";
    headerLine.append(section).append("]").append(lineEnd);
    lines_.push_back(std::move(headerLine));
    lines_.push_back(keyLine + lineEnd);
}

void ProfileFile::Save() const {
    const std::string failure = PathText(path_) + " に書き込めません";
    if (problem_ != ProfileProblem::None)
        throw ProfileWriteError(failure);  // what could not be read must not be replaced
    std::error_code error;
    // Write through a link to the file it names, and honour a file marked read-only: the
    // rename below would otherwise replace either without asking.
    fs::path target = path_;
    if (fs::is_symlink(target, error)) {
        if (fs::path resolved = fs::weakly_canonical(target, error); !error)
            target = std::move(resolved);
    }
    const fs::file_status existing = fs::status(target, error);
    if (fs::exists(existing) &&
        (existing.permissions() & fs::perms::owner_write) == fs::perms::none) {
        throw ProfileWriteError(failure);
    }

    const fs::path temp = TempPathBeside(target);
    TempFileGuard guard(temp);
    {
        ProfileText text{encoding_, {}};
        for (const std::string& line : lines_)
            text.utf8 += line;
        // A new file of our own, never one already there or a link planted at its name.
        OwnStream out = OpenOwnFile(temp, OwnFileMode::CreateNew).file;
        const std::string bytes = EncodeProfile(text);
        if (!out || std::fwrite(bytes.data(), 1, bytes.size(), out.get()) != bytes.size() ||
            std::fclose(out.release()) != 0)
            throw ProfileWriteError(failure);
    }
    if (fs::exists(existing))
        fs::permissions(temp, existing.permissions(), error);  // keep the file's mode
    fs::rename(temp, target, error);
    if (error)
        throw ProfileWriteError(failure);
    guard.Release();
}

}  // namespace kestrova
