#include "common/cp932.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace kestrova::test {
namespace {

TEST(Utf8ToCp932, ConvertsWellFormedText) {
    struct Case {
        std::string utf8, cp932;
    } cases[] = {
        {"plain ASCII <a href=\"/spot/1\">", "plain ASCII <a href=\"/spot/1\">"},
        {"\xE6\x9D\xB1\xE4\xBA\xAC", "\x93\x8C\x8B\x9E"},  // 東京
        {"\xE3\x80\x80", "\x81\x40"},                      // ideographic space
        {"\xEF\xBD\xB1", "\xB1"},                          // half-width katakana ｱ
        {"\xE3\x80\x9C", "\x81\x60"},                      // wave dash 〜 (JIS reading)
        {"\xEF\xBD\x9E", "\x81\x60"},                      // full-width tilde ～
        {"\xC2\xA5", "\x5C"},                              // yen sign
        {"\xEA\xB0\x80", "?"},                             // Hangul syllable 가
        {"\xED\xA0\x80", "?"},                             // an encoded lone surrogate
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utf8ToCp932(c.utf8), c.cp932) << c.utf8;
}

TEST(Utf8ToCp932, MalformedTextGivesEmptyText) {
    const std::string cases[] = {
        "abc\xE6\x9D",  // ends inside a three-byte form
        "\xE3"
        "a",                 // lone lead byte before ASCII
        "x\xC3",             // ends inside a two-byte form
        "\xE6\x9D\x41",      // bad second continuation byte
        "\xF0\x9F",          // a four-byte form cut short inside its three-byte reading
        "\xF5\x80\x80\x80",  // F5 is no four-byte lead: a three-byte form, then a lone byte
        "a\xF0\x80\x80\x80"
        "b",  // an overlong four-byte form is no character
        "a\xF4\x90\x80\x80"
        "b",  // nor is a value beyond U+10FFFF
    };
    for (const std::string& c : cases)
        EXPECT_EQ(Utf8ToCp932(c), "") << c;
}

TEST(Utf8ToCp932, FourByteCharacterBecomesOneQuestionMark) {
    // 😀 between two kanji: the rest of the line survives.
    EXPECT_EQ(Utf8ToCp932("\xE6\x9D\xB1\xF0\x9F\x98\x80\xE4\xBA\xAC"), "\x93\x8C?\x8B\x9E");
    EXPECT_EQ(Utf8ToCp932("\xF0\x9F\x98\x80\xF0\x9F\x98\x80"), "??");
    EXPECT_EQ(Utf8ToCp932("\xF0\x90\x80\x80\xF4\x8F\xBF\xBF"), "??");  // U+10000, U+10FFFF
}

TEST(Utf8ToCp932, NoZeroByteOrLineBreakComesOutOfALenientForm) {
    // Overlong forms of U+0000, a stray-continuation form worth 0, and a literal NUL; then
    // forms worth CR or LF, which would split a field that comes from one page line.
    const std::string cases[] = {"\xC0\x80", "\xE0\x80\x80", "\x80\x80",     std::string("\0", 1),
                                 "\xC0\x8A", "\x80\x8D",     "\xE0\x80\x8D", "\xA0\x80\x8A"};
    for (const std::string& c : cases)
        EXPECT_EQ(Utf8ToCp932("a" + c + "b"), "a?b");
}

TEST(Utf8ToCp932, LenientFormsDecodeByTheirFormula) {
    EXPECT_EQ(Utf8ToCp932("\xC1\x81"), "A");         // overlong "A"
    EXPECT_EQ(Utf8ToCp932("\x81\x81"), "A");         // stray continuation + one byte
    EXPECT_EQ(Utf8ToCp932("\xA0\x80\x81"), "\x01");  // stray 0xA0 starts a three-byte form
}

TEST(Utf8ToCp932, TableIsBuiltOnceAcrossThreads) {
    std::vector<std::thread> threads;
    std::vector<std::string> results(4);
    for (int i = 0; i < 4; ++i) {
        threads.emplace_back([&results, i] { results[i] = Utf8ToCp932("\xE4\xBB\xB6"); });
    }
    for (auto& t : threads)
        t.join();
    for (const auto& r : results)
        EXPECT_EQ(r, "\x8C\x8F");  // 件
}

TEST(Cp932ToUtf8, RoundTripsAndMarksBadBytes) {
    EXPECT_EQ(Cp932ToUtf8("\x93\x8C\x8B\x9E abc"), "\xE6\x9D\xB1\xE4\xBA\xAC abc");
    EXPECT_EQ(Cp932ToUtf8("a\x93"), "a\xEF\xBF\xBD");  // cut-off double-byte character
    // An unassigned pair marks its lead byte only: the second byte is read again on its own.
    EXPECT_EQ(Cp932ToUtf8("\x85\x40"), "\xEF\xBF\xBD@");
    EXPECT_EQ(Cp932ToUtf8("\xB1\x81\x40"), "\xEF\xBD\xB1\xE3\x80\x80");  // ｱ and 　
}

// The spot code and the URL are CP932 texts of the run's own, shown in the workbook decoded:
// written again with the conversion, every converted character comes back as the same bytes.
// And no character beyond ASCII becomes one byte that the line rules act on (a blank, an angle
// bracket, a letter), so the rules decide alike on CP932 and on the site's characters.
TEST(Cp932ToUtf8, AConvertedCharacterDecodesToOneThatConvertsBack) {
    const auto ruleByte = [](unsigned char b) {
        return b <= 0x20 || b == '<' || b == '>' || (b >= 'A' && b <= 'Z') ||
               (b >= 'a' && b <= 'z');
    };
    for (std::uint32_t unit = 1; unit < 0x10000; ++unit) {
        std::string utf8;
        AppendUtf8(utf8, unit);
        const std::string converted = Utf8ToCp932(utf8);
        EXPECT_EQ(Utf8ToCp932(Cp932ToUtf8(converted)), converted) << std::hex << unit;
        if (unit >= 0x80 && converted.size() == 1) {
            EXPECT_FALSE(ruleByte(static_cast<unsigned char>(converted[0]))) << std::hex << unit;
        }
    }
}

// One character at a time, the conversion gives its bytes and the character it read.
TEST(NextConvertedCharacter, GivesEachCharactersBytesBesideIt) {
    std::string joined;
    std::vector<char32_t> read;
    const std::string text = "a鷗\xF0\xA0\xAE\xB7〜\xC1\x81\xED\xA0\x80";  // a 鷗 𠮷 〜 A, a half
    ConvertedCharacter next;
    for (std::size_t at = 0; at < text.size();) {
        ASSERT_TRUE(NextConvertedCharacter(text, at, next));
        joined += next.cp932;
        read.push_back(next.character);
    }
    EXPECT_EQ(joined, Utf8ToCp932(text));
    EXPECT_EQ(joined,
              "a??\x81"
              "\x60"
              "A?");
    EXPECT_EQ(read, (std::vector<char32_t>{U'a', U'鷗', U'𠮷', U'〜', U'A', U'\uFFFD'}));
    std::size_t at = 1;
    EXPECT_FALSE(NextConvertedCharacter("a\xE3\x81", at, next));
}

}  // namespace
}  // namespace kestrova::test
