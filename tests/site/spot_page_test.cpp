#include "site/spot_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>

#include "common/cp932.h"
#include "common/page_lines.h"
#include "tests/support/temp_folder.h"

namespace kestrova::test {
namespace {

const std::filesystem::path kDataDir = KESTROVA_SPOT_PAGES;

TEST(SpotPage, LabelsMapToTheirColumnsByWholeText) {
    struct Case {
        const char* labelUtf8;
        std::int32_t column;
    } cases[] = {
        {"保険会社名/分類", 4},
        {"住所", 5},
        {"電話番号", 6},
        {"FAX", 7},
        {"営業時間", 8},
        {"定休日", 9},
        {"アクセス、行き方", 10},
        {"駐車場", 11},
        {"その他のサービス", 12},
        {"特記事項", 13},
        {"コメント", 14},
        {"更新日", 15},
        {"FAX番号", -1},
        {"住所 ", -1},
        {"fax", -1},
        {"", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LabelColumn(Utf8ToCp932(c.labelUtf8)), c.column) << c.labelUtf8;
}

TEST(SpotPage, CodeIsThePathAfterItsFirstSlash) {
    EXPECT_EQ(SpotCode("spot/0012"), "0012");
    EXPECT_EQ(SpotCode("spot/a/b"), "a/b");
    EXPECT_EQ(SpotCode("spot12"), "");
    EXPECT_EQ(SpotCode("spot/"), "");
    EXPECT_EQ(SpotCode(""), "");
}

// The CSV field and the workbook's cell of one page text: the same line rules (tags stripped,
// blanks trimmed, "TEL"/"FAX" removed) decided once on the CP932 bytes, the cell keeping the
// site's characters where CP932 puts "?" or a look-alike. Written with the CSV's conversion, a
// cell gives its field byte for byte; a cell holds "?" only where the page does.
TEST(SpotPage, EachCellIsTheSitesTextOfItsCsvField) {
    struct Case {
        const char* what;
        const char* page;  // the page's lines
        std::int32_t column;
        const char* cell;      // UTF-8
        const char* csvShown;  // the CSV field, decoded from CP932 for reading
    } cases[] = {
        {"four-byte and BMP characters without a CP932 code",
         "<h1>有限会社森鷗外𠮷田保険事務所</h1>", 1, "有限会社森鷗外𠮷田保険事務所",
         "有限会社森?外?田保険事務所"},
        {"look-alikes and characters without a code",
         "<th>営業時間</th>\n<td>\n平日 9:00〜17:00 − ‖ ¢£¬ 剝 頰 𩸽\n", 8,
         "平日 9:00〜17:00 − ‖ ¢£¬ 剝 頰 𩸽", "平日 9:00～17:00 － ∥ ￠￡￢ ? ? ?"},
        {"the yen sign, which CP932 writes as a backslash", "<th>特記事項</th>\n<td>\n¥500\n", 13,
         "¥500", "\\500"},
        {"a question mark on the page", "<th>コメント</th>\n<td>\nご質問は?まで 鷗\n", 14,
         "ご質問は?まで 鷗", "ご質問は?まで ?"},
        {"a malformed line empties both", "<th>住所</th>\n<td>\n森鷗外\xE9 ビル\n", 5, "", ""},
        {"a line cut inside a character empties both", "<h1>𠮷\xE3\x81</h1>", 1, "", ""},
        {"TEL removed", "<th>電話番号</th>\n<td>\nTEL 03-1234-5678\n", 6, "03-1234-5678",
         "03-1234-5678"},
        {"tel removed whatever its case", "<th>電話番号</th>\n<td>\n<b>tel:</b>03 𠮷\n", 6,
         ":03 𠮷", ":03 ?"},
        // In UTF-8, あ's three bytes fall in CP932's lead-byte ranges, so a byte rule read there
        // would pass over this TEL; decided on CP932, both lose it.
        {"TEL after あ", "<th>電話番号</th>\n<td>\nあTEL03\n", 6, "あ03", "あ03"},
        // フ's second byte is "t" and サ's is "T": CP932's "TEL" there starts inside a character
        // and stays, in both; the real TEL after サ goes.
        {"TEL whose T is a second byte", "<th>電話番号</th>\n<td>\nフEL サTEL 鷗\n", 6,
         "フEL サ 鷗", "フEL サ ?"},
        {"FAX removed after a four-byte character", "<th>FAX</th>\n<td>\n𠮷FAX06-000\n", 7,
         "𠮷06-000", "?06-000"},
        {"a tag holding a four-byte character goes whole",
         "<th>駐車場</th>\n<td>\n<span title=\"𩸽\"> 剝 </span>\n", 11, "剝", "?"},
        {"an insurer line",
         "<th>保険会社名/分類</th>\n<ul>\n<p class=\"company-ja\">𠮷田損保</p>\n</ul>\n", 2,
         "𠮷田損保", "?田損保"},
        // Forms that are not UTF-8 read as the conversion reads them: a surrogate half cannot
        // stand in a text (U+FFFD, not "?"), an overlong "T" is a T and goes with its "EL".
        {"a surrogate half", "<th>定休日</th>\n<td>\n日\xED\xA0\x80\n", 9, "日\uFFFD", "日?"},
        {"an overlong T",
         "<th>電話番号</th>\n<td>\n\xC1\x94"
         "EL 011\n",
         6, "011", "011"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text = c.page;
        text += "\n<p>end</p>\n";  // the insurer block never reads the page's last line
        const TempFolder dir;
        WriteFileBytes(dir.Path() / "page.html", text);
        PageLines page;
        LoadPageLines(page, dir.Path() / "page.html");
        SpotRecord record;
        ParseSpotPage(page, record);
        const auto column = static_cast<std::size_t>(c.column);
        EXPECT_EQ(record.cells[column], c.cell);
        EXPECT_EQ(Cp932ToUtf8(record.fields[column]), c.csvShown);
        EXPECT_EQ(Utf8ToCp932(record.cells[column]), record.fields[column]);
        const std::string_view cell = record.cells[column];
        EXPECT_LE(std::count(cell.begin(), cell.end(), '?'),
                  std::count(text.begin(), text.end(), '?'));
        EXPECT_EQ(record.FieldsCp932Changed(),
                  std::string_view(c.cell) == std::string_view(c.csvShown) ? 0 : 1);
    }
}

}  // namespace
}  // namespace kestrova::test
