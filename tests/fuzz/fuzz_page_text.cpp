// The page text operations on arbitrary bytes: each result keeps the shape the parsers rely on,
// and the searches agree with a plain reference scan.
// fuzz-sources: common/page_text.cpp common/cp932.cpp common/page_lines.cpp
// fuzz-sources: common/cp932_table.cpp common/cp932_encoder.cpp
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <string_view>

#include "common/cp932.h"
#include "common/page_lines.h"
#include "common/page_text.h"
#include "tests/fuzz/fuzz_require.h"

namespace kestrova {
namespace {

using fuzz::Require;

// The first byte of a two-byte CP932 character; 0xA0 to 0xDF lie between the ranges because
// half-width kana are single bytes. A second byte can fall in these ranges too, so one byte alone
// does not tell where a character starts.
bool IsLeadByte(char c) {
    const auto b = static_cast<unsigned char>(c);
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// The leftmost occurrence that starts on a character boundary, found the slow and obvious way.
std::int32_t ReferenceTextPos(std::string_view needle, std::string_view text) {
    // Positions count from 1, so 0 means not found, and an empty needle or text counts as that.
    if (needle.empty() || text.empty())
        return 0;
    for (std::size_t i = 0; i + needle.size() <= text.size(); ++i) {
        if (text.substr(i, needle.size()) != needle)
            continue;
        // Lead-range bytes just before i pair up into characters. An even run leaves i at a
        // character start; an odd one makes text[i] a second byte. For 0x5C in 83 5C the run is 1
        // and the hit is skipped; in 83 83 5C it is 2 and the result is 3.
        std::size_t leads = 0;
        for (std::size_t j = i; j > 0 && IsLeadByte(text[j - 1]); --j)
            ++leads;
        if (leads % 2 == 0)
            return static_cast<std::int32_t>(i + 1);
    }
    return 0;
}

void CheckConversion(std::string_view raw, const std::string& converted) {
    Require(converted.find('\0') == std::string::npos, "Utf8ToCp932 output holds a zero byte");
    Require(converted.size() <= 2 * raw.size(), "Utf8ToCp932 output longer than twice the input");
    // Text with a zero byte is left out here: the output may hold none, so it could not come back
    // unchanged.
    const bool plainAscii = std::all_of(raw.begin(), raw.end(), [](char c) {
        return c != '\0' && static_cast<unsigned char>(c) < 0x80;
    });
    Require(!plainAscii || converted == raw, "Utf8ToCp932 changed ASCII text");
}

void CheckStripTags(std::string_view text) {
    const std::string stripped = StripTags(text);
    Require(stripped.size() <= text.size(), "StripTags output longer than its input");
    // Looking from the first '<' is enough, since a '>' behind a later one is behind this one too.
    // An unclosed '<' may stay.
    const std::size_t open = stripped.find('<');
    Require(open == std::string::npos || stripped.find('>', open) == std::string::npos,
            "StripTags left a complete tag");
    if (text.size() <= 512) {  // the regex engine recurses per byte
        // The class [^>] also takes '<', so a tag runs from the first '<' to the next '>':
        // "a<b<c>d" must become "ad".
        static const std::regex kTag("<[^>]*>");
        Require(stripped == std::regex_replace(std::string(text), kTag, ""),
                "StripTags disagrees with the tag regex");
    }
}

void CheckSearches(std::string_view text, std::string_view fromInput) {
    const std::string_view needles[] = {"/spot/", "\x8C\x8F", "\"", "/", "TEL", fromInput};
    for (std::string_view needle : needles) {
        Require(TextPos(needle, text) == ReferenceTextPos(needle, text),
                "TextPos disagrees with the reference scan");
        // An empty needle is only searched for; its size would be a zero divisor below.
        if (needle.empty())
            continue;
        const std::string removed = ReplaceAllNoCase(text, needle, "");
        Require(removed.size() <= text.size(), "ReplaceAllNoCase with nothing grew the text");
        const std::size_t removedBytes = text.size() - removed.size();
        Require(removedBytes % needle.size() == 0, "ReplaceAllNoCase removed part of a match");
        // The bytes lost give the number of matches, which a second replacement must repeat. With
        // 10 bytes and two matches of 3, removal leaves 4 and the two-byte marks must give 8.
        const std::size_t matches = removedBytes / needle.size();
        const std::string marked = ReplaceAllNoCase(text, needle, "@@");
        Require(marked.size() == removed.size() + 2 * matches,
                "ReplaceAllNoCase replaced a different number of matches");
    }
}

void CheckTrimAndCopy(std::string_view text, std::int32_t index, std::int32_t count) {
    const std::string trimmed = TrimBlanks(text);
    Require(text.find(trimmed) != std::string_view::npos, "TrimBlanks made up bytes");
    Require(trimmed.empty() || (static_cast<unsigned char>(trimmed.front()) > 0x20 &&
                                static_cast<unsigned char>(trimmed.back()) > 0x20),
            "TrimBlanks left a blank at an end");

    const std::string copied = CopyText(text, index, count);
    Require(copied.size() <= static_cast<std::size_t>(std::max(count, 0)),
            "CopyText returned more than count bytes");
    if (!copied.empty()) {
        // The index counts from 1 and anything lower acts as 1, so -3 also starts at byte 0.
        // HeadIs gets the raw index and must treat it the same way.
        const std::size_t from = static_cast<std::size_t>(std::max(index, 1) - 1);
        Require(text.substr(from, copied.size()) == copied, "CopyText copied the wrong bytes");
        Require(HeadIs(text, index, copied), "HeadIs rejects what CopyText found there");
    }
}

void CheckNumbers(std::string_view text, std::int32_t number, std::int32_t minDigits) {
    const std::string digits = IntText(number, minDigits);
    Require(digits.size() >= static_cast<std::size_t>(std::max(minDigits, 0)),
            "IntText gave fewer digits than asked");
    // The fallback always differs from the number, so a failed parse cannot pass for a right one.
    Require(ParseIntOr(digits, number == 7 ? 8 : 7) == number,
            "ParseIntOr does not read back IntText");
    (void)ParseIntOr(text, 0);
}

// Owns a temp file that the page bytes are written to.
class TempPage {
  public:
    TempPage() {
        // mkstemp writes the real name over the X's, so the pattern must be a writable string and
        // holds the path afterwards.
        std::string pattern =
            (std::filesystem::temp_directory_path() / "fuzz-page-XXXXXX").string();
        const int fd = mkstemp(pattern.data());
        Require(fd >= 0, "cannot create a temp file");
        close(fd);
        path_ = pattern;
    }
    ~TempPage() { std::filesystem::remove(path_); }
    TempPage(const TempPage&) = delete;
    TempPage& operator=(const TempPage&) = delete;
    const std::filesystem::path& Path() const { return path_; }

  private:
    std::filesystem::path path_;
};

void CheckLoadPageLines(std::string_view bytes) {
    static TempPage page;
    // The stream is a temporary that closes at the end of this statement, so the bytes are in the
    // file before LoadPageLines reads it.
    std::ofstream(page.Path(), std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    PageLines lines;
    LoadPageLines(lines, page.Path());

    // A page ends at its first zero byte; without one, the whole input counts.
    const std::string_view data = bytes.substr(0, bytes.find('\0'));
    std::string withoutBreaks;
    std::int32_t expectedLines = 0;
    // CR, LF and CR LF each end one line, and a break at the very end opens no further one.
    // "a\r\n\nb" gives three lines with an empty one in the middle, "a\n" gives one and an empty
    // page none.
    for (std::size_t i = 0; i < data.size();) {
        const std::size_t end = std::min(data.find_first_of("\r\n", i), data.size());
        withoutBreaks.append(data.substr(i, end - i));
        ++expectedLines;
        i = end;
        if (i < data.size() && data[i] == '\r')
            ++i;
        if (i < data.size() && data[i] == '\n')
            ++i;
    }
    Require(lines.Count() == expectedLines, "LoadPageLines gave the wrong number of lines");
    std::string joined;
    for (std::int32_t i = 0; i < lines.Count(); ++i) {
        // The explicit length keeps the zero byte in the search set; a plain literal would end
        // there.
        Require(lines.Line(i).find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos,
                "a loaded line holds CR, LF or a zero byte");
        joined += lines.Line(i);
    }
    Require(joined == withoutBreaks, "LoadPageLines lost or changed bytes");
}

}  // namespace
}  // namespace kestrova

// Tag, search and copy checks run on both the raw bytes and their CP932 conversion, so they meet
// broken text as well as converted text.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    using namespace kestrova;
    const std::string_view input(reinterpret_cast<const char*>(bytes), size);
    const std::string converted = Utf8ToCp932(input);
    CheckConversion(input, converted);
    CheckStripTags(converted);
    CheckStripTags(input);

    // A few input bytes pick a needle, an index, a count and a number; short inputs give zeros.
    auto byteAt = [&](std::size_t i) { return i < size ? bytes[i] : std::uint8_t{0}; };
    // Takes 0 to 5 bytes from the middle of the input, so the needle often occurs in the raw text.
    // The start never passes the end, which substr would answer with an exception.
    const std::string_view needle = input.substr(size / 2, byteAt(0) % 6);
    CheckSearches(input, needle);
    CheckSearches(converted, needle);

    // Going through int8_t gives -128 to 127, so negative indexes and counts are tried too: 0xFF
    // becomes -1.
    const auto index = static_cast<std::int32_t>(static_cast<std::int8_t>(byteAt(1)));
    const auto count = static_cast<std::int32_t>(static_cast<std::int8_t>(byteAt(2)));
    CheckTrimAndCopy(input, index, count);
    CheckTrimAndCopy(converted, index, count);

    std::int32_t number = 0;
    // Inputs under four bytes fill only part of the number and the rest stays zero.
    if (size > 0)
        std::memcpy(&number, bytes, std::min<std::size_t>(size, sizeof number));
    // Asks for 0 to 13 digits, more than the ten an int32 can have, so padding is tried as well.
    CheckNumbers(input, number, byteAt(4) % 14);

    CheckLoadPageLines(input);
    return 0;
}
