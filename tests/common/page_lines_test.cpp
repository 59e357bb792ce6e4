#include "common/page_lines.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace kestrova::test {
namespace {

class PageLinesTest : public ::testing::Test {
  protected:
    std::vector<std::string> Load(const std::string& bytes) {
        const auto path = dir_ / "page.dat";
        // The unnamed stream closes at the end of this statement, so the bytes are on file before
        // they are read.
        std::ofstream(path, std::ios::binary) << bytes;
        PageLines lines;
        LoadPageLines(lines, path);
        std::vector<std::string> out;
        for (int i = 0; i < lines.Count(); ++i)
            out.emplace_back(lines.Line(i));
        return out;
    }

    TempFolder dir_;
};

TEST_F(PageLinesTest, SplitsOnEveryKindOfLineEnd) {
    using V = std::vector<std::string>;
    // CR LF is one end, but LF CR is two, giving an empty line between. An end at the very end
    // adds no extra line. A NUL ends the page, and a byte order mark stays.
    struct Case {
        std::string bytes;
        V expected;
    } cases[] = {
        {"a\r\nb", {"a", "b"}},
        {"a\n\rb", {"a", "", "b"}},
        {"a\r\r\nb", {"a", "", "b"}},
        {"a\rb\nc", {"a", "b", "c"}},
        {"a\r\n", {"a"}},
        {"\r\n", {""}},
        {"", {}},
        {std::string("a\0b\r\nc", 6), {"a"}},
        {"\xEF\xBB\xBFx\ny", {"\xEF\xBB\xBFx", "y"}},
        {"\n\n", {"", ""}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Load(c.bytes), c.expected);
}

// Long lines are found with memchr, short ones byte by byte: the same rules either way.
TEST_F(PageLinesTest, LongLinesSplitByTheSameRules) {
    const std::string a(100, 'a');
    const std::string b(5000, 'b');
    EXPECT_EQ(Load(a + "\r\n" + b + "\n\r" + a + "\r\r\n" + b + "\r" + a + "\n" + b),
              (std::vector<std::string>{a, b, "", a, "", b, a, b}));
    EXPECT_EQ(Load(b + std::string("\0", 1) + "\n" + a), (std::vector<std::string>{b}));
}

TEST_F(PageLinesTest, UnreadableFileRaisesAndKeepsTheList) {
    const auto path = dir_ / "page.dat";
    std::ofstream(path) << "first\nsecond\n";
    PageLines lines;
    LoadPageLines(lines, path);
    ASSERT_EQ(lines.Count(), 2);
    for (const std::filesystem::path& unreadable : {dir_ / "missing.dat", dir_.Path()}) {
        try {  // a missing file, and a folder, which is no page
            LoadPageLines(lines, unreadable);
            ADD_FAILURE() << "read " << unreadable;
        } catch (const RunFailure& failure) {
            EXPECT_EQ(failure.Kind(), RunError::PageNotRead);
        }
    }
    EXPECT_EQ(lines.Count(), 2);
}

}  // namespace
}  // namespace kestrova::test
