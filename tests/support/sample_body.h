// A page body for download tests.
#pragma once

#include <cstddef>
#include <string>

namespace kestrova::test {

// Page-like bytes without NUL: ASCII, UTF-8 Japanese, CR LF and high bytes.
inline std::string SampleBody(std::size_t size) {
    static const std::string pattern = "<p>保険\r\n代理店</p>\n\xFF\x80\x01 abc";
    std::string body;
    while (body.size() < size)
        body += pattern;
    body.resize(size);
    return body;
}

}  // namespace kestrova::test
