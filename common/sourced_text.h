// A text cut from a page line in two forms at once: the CP932 bytes the CSV file holds, and the
// page's own characters (UTF-8) behind them, which the workbook holds. The line rules (trim,
// strip tags, remove a word) are decided once, on the CP932 bytes, by the page text operations
// themselves; the characters follow what they keep. So the CP932 form is exactly what those
// operations give, and the characters are the site's, never the "?" or the look-alike CP932 put
// in their place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/page_text.h"

namespace kestrova {

class SourcedText {
  public:
    SourcedText() = default;
    // A raw page line (UTF-8) as Utf8ToCp932 converts it: empty in both forms when malformed.
    static SourcedText Converted(std::string_view rawLine);

    const std::string& Cp932() const { return cp932_; }
    const std::string& Utf8() const { return utf8_; }

    // In place, as the operation named gives the CP932 form: each keeps what its parts keep.
    SourcedText& TrimBlanks();
    SourcedText& StripTags();
    SourcedText& RemoveNoCase(std::string_view pattern);  // ReplaceAllNoCase(…, pattern, "")

  private:
    SourcedText& Keep(const TextPart* parts, std::size_t count);

    std::string cp932_;
    std::string utf8_;
    // For each CP932 byte, where its character starts in utf8_; one more entry at the end.
    std::vector<std::uint32_t> utf8At_{0};
};

}  // namespace kestrova
