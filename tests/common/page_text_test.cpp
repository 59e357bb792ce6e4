/*
 * Checks the text helpers against tables of inputs and exact results; the table loops stream their
 * input so that a failed row names itself. Strings count as raw bytes, not characters: escapes
 * spell out UTF-8 and CP932 text, and positions start at 1, with 0 for not found. The tests share
 * no state, so each can run alone.
 */
#include "common/page_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace kestrova::test {
namespace {

TEST(TrimBlanks, RemovesControlBytesAndSpacesAtBothEndsOnly) {
    EXPECT_EQ(TrimBlanks(" \t\r a b \n\x01"), "a b");
    // The length of 5 keeps the NUL and the blank after it in the input; from the bare literal the
    // string would end after three bytes.
    EXPECT_EQ(TrimBlanks(std::string(" \t\r\0 ", 5)), "");
    EXPECT_EQ(TrimBlanks(""), "");
    // An ideographic space (UTF-8 and CP932) at either end stays.
    EXPECT_EQ(TrimBlanks(" x\xE3\x80\x80 "), "x\xE3\x80\x80");
    EXPECT_EQ(TrimBlanks("\x81\x40x\x81\x40"), "\x81\x40x\x81\x40");
}

TEST(CopyText, FollowsIndexAndCountRules) {
    struct Case {
        std::int32_t index, count;
        // An index below 1 counts as 1, so {-3, 2} gives "ab", and a count past the end stops
        // there, so {2, 5} gives "bc".
        const char* expected;
    } cases[] = {{4, 1, ""}, {2, 5, "bc"}, {0, 2, "ab"}, {-3, 2, "ab"},
                 {1, 0, ""}, {1, -1, ""},  {3, 1, "c"},  {1, 3, "abc"}};
    for (const Case& c : cases) {
        EXPECT_EQ(CopyText("abc", c.index, c.count), c.expected) << c.index << "," << c.count;
    }
}

TEST(HeadIs, ComparesExactBytesAtIndex) {
    EXPECT_TRUE(HeadIs("<a href=\"/spot/1\">", 1, "<a "));
    EXPECT_FALSE(HeadIs("<A HREF=x>", 1, "<a "));
    EXPECT_FALSE(HeadIs("<area>", 1, "<a "));
    EXPECT_TRUE(HeadIs("<h3>12件</h3>", 2, "h3>"));
    EXPECT_FALSE(HeadIs("<h3 class=\"x\">", 2, "h3>"));
    EXPECT_FALSE(HeadIs("<h", 2, "h3>"));  // too short to hold the literal
}

TEST(TextPos, SkipsHitsThatStartOnASecondByte) {
    const std::string kanTo = "\x93\x8C";      // 東
    const std::string deru = "\x8F\x6F";       // 出
    const std::string ken = "\x8C\x8F";        // 件
    const std::string utf8A = "\xE3\x81\x82";  // あ
    // In CP932 the bytes 93 8C 8F 6F are two characters, yet 8C 8F lies across them at byte 2; the
    // real hit comes at 5. In the UTF-8 row, 82 takes the slash after it as its second byte, so
    // the hit at 4 is passed over and the one at 12 counts.
    struct Case {
        std::string needle, text;
        std::int32_t expected;
    } cases[] = {
        {ken, kanTo + deru + ken, 5},
        {ken, kanTo + deru, 0},
        {"/spot/", utf8A + "/spot/1 /spot/2", 12},
        {"/", "a/b", 2},
        {"", "abc", 0},
        {"a", "", 0},
        {"x", "abc", 0},
        {"\"", "\x82\xA0\"", 3},  // a double quote after a whole character
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextPos(c.needle, c.text), c.expected) << c.text;

    // A long run of lead bytes where every hit but the last starts on a second byte.
    std::string falseHits = "\x89";
    for (int i = 0; i < 100'000; ++i)
        falseHits += ken;
    EXPECT_EQ(TextPos(ken, falseHits), 0);
    // The run's last 8F pairs with the x, so the next character starts at size + 2 = 200,003.
    EXPECT_EQ(TextPos(ken, falseHits + "x" + ken), static_cast<std::int32_t>(falseHits.size()) + 2);
}

TEST(ReplaceAllNoCase, DeletesEveryOccurrenceWhateverItsCase) {
    struct Case {
        const char *text, *pattern, *expected;
    } cases[] = {
        {"tel:03", "TEL", ":03"},         {"Tel TEL tEL", "TEL", "  "}, {"TELL", "TEL", "L"},
        {"1,234,567", ",", "1234567"},    {"TEL", "TEL", ""},           {"", "TEL", ""},
        {"FAX:06-000", "FAX", ":06-000"}, {"abc", "", "abc"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReplaceAllNoCase(c.text, c.pattern, ""), c.expected) << c.text;
    }
    EXPECT_EQ(ReplaceAllNoCase("aXbxc", "x", "--"), "a--b--c");
}

TEST(StripTags, RemovesExactlyTheLeftmostTags) {
    // A tag runs from the leftmost < to the next >, inner < included, so x<y<z>w leaves xw. A <
    // with no > after it stays as text.
    struct Case {
        const char *text, *expected;
    } cases[] = {
        {"a<b>c<d", "ac<d"},
        {"x<y<z>w", "xw"},
        {"<>", ""},
        {"3 < 5", "3 < 5"},
        {"a > b", "a > b"},
        {"<b>x</b", "x</b"},
        {"<<a>>", ">"},
        {"<td> a </td>", " a "},
        {"<p title=\"\x93\x8C\x8B\x9E\">z</p>", "z"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StripTags(c.text), c.expected) << c.text;
}

TEST(ParseIntOr, AcceptsDecimalAndHexFormsWithin32Bits) {
    // Decimal text must fit the signed range, while hex may fill all 32 bits and is read as a bit
    // pattern: $FFFFFFFF is -1, but $100000000 needs a 33rd bit and falls back. Blanks may lead
    // but not trail.
    struct Case {
        const char* text;
        std::int32_t expected;
    } cases[] = {
        {" 12", 12},
        {"12 ", 0},
        {"+7", 7},
        {"-0", 0},
        {"$1F", 31},
        {"x1F", 31},
        {"0x1F", 31},
        {"0X1f", 31},
        {"-$10", -16},
        {"$FFFFFFFF", -1},
        {"$80000000", INT32_MIN},
        {"$100000000", 0},
        {"2147483647", INT32_MAX},
        {"2147483648", 0},
        {"-2147483648", INT32_MIN},
        {"-2147483649", 0},
        {"1,234", 0},
        {"0012", 12},
        {"\xEF\xBC\x91", 0},
        {"", 0},
        {"   ", 0},
        {"\t5", 0},
        {"- 5", 0},
        {"+-5", 0},
        {"$", 0},
        {"0x", 0},
        {"99999999999999999999", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseIntOr(c.text, 0), c.expected) << c.text;
    // A fallback other than 0 tells a refused text from one that parsed as 0, which the rows above
    // cannot.
    EXPECT_EQ(ParseIntOr("oops", -7), -7);
}

TEST(IntText, PadsToMinimumDigits) {
    EXPECT_EQ(IntText(0, 1), "0");
    EXPECT_EQ(IntText(-5, 1), "-5");
    EXPECT_EQ(IntText(7, 2), "07");
    EXPECT_EQ(IntText(47, 2), "47");
    EXPECT_EQ(IntText(100, 2), "100");
    // INT32_MIN has no positive counterpart in 32 bits, so an IntText that negated it first would
    // overflow.
    EXPECT_EQ(IntText(INT32_MIN, 1), "-2147483648");
}

}  // namespace
}  // namespace kestrova::test
