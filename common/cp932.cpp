#include "common/cp932.h"

#include <iconv.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kestrova {
namespace {

// Owns one iconv conversion descriptor.
class IconvHandle {
  public:
    IconvHandle(const char* to, const char* from) : cd_(iconv_open(to, from)) {
        if (cd_ == reinterpret_cast<iconv_t>(-1)) {
            throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
        }
    }
    ~IconvHandle() { iconv_close(cd_); }
    IconvHandle(const IconvHandle&) = delete;
    IconvHandle& operator=(const IconvHandle&) = delete;

    // Converts as much of `in` as it can into `out`; returns false on a byte it cannot take.
    bool Convert(std::string_view& in, char*& out, std::size_t& outLeft) {
        char* inPtr = const_cast<char*>(in.data());  // iconv's prototype is not const-correct
        std::size_t inLeft = in.size();
        const std::size_t rc = iconv(cd_, &inPtr, &inLeft, &out, &outLeft);
        in = in.substr(in.size() - inLeft);
        return rc != static_cast<std::size_t>(-1);
    }
    void Reset() { iconv(cd_, nullptr, nullptr, nullptr, nullptr); }

  private:
    iconv_t cd_;
};

// CP932 code of every UTF-16 code unit: 0 when it has none, below 0x100 for one byte.
using Cp932Table = std::array<std::uint16_t, 0x10000>;

std::unique_ptr<Cp932Table> BuildCp932Table() {
    auto table = std::make_unique<Cp932Table>();
    IconvHandle toCp932("CP932", "UTF-16LE");
    for (std::uint32_t unit = 1; unit < 0x10000; ++unit) {
        (*table)[unit] = 0;
        if (unit >= 0xD800 && unit <= 0xDFFF)
            continue;  // a lone surrogate has no code
        const char utf16[2] = {static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)};
        std::string_view in(utf16, 2);
        char bytes[4];
        char* out = bytes;
        std::size_t outLeft = sizeof bytes;
        toCp932.Reset();
        if (!toCp932.Convert(in, out, outLeft) || !in.empty())
            continue;
        const auto written = static_cast<std::size_t>(out - bytes);
        const auto b0 = static_cast<unsigned char>(bytes[0]);
        if (written == 1)
            (*table)[unit] = b0;
        if (written == 2)
            (*table)[unit] =
                static_cast<std::uint16_t>(b0 << 8 | static_cast<unsigned char>(bytes[1]));
    }
    (*table)[0] = 0;
    return table;
}

const Cp932Table& TheCp932Table() {
    static const std::unique_ptr<Cp932Table> table = BuildCp932Table();  // thread-safe once
    return *table;
}

bool IsContinuation(unsigned char b) {
    return b >= 0x80 && b <= 0xBF;
}

// A well-formed UTF-8 character from U+10000 to U+10FFFF: no overlong form, nothing beyond.
bool IsFourByteCharacter(const unsigned char* p, std::size_t left) {
    if (left < 4 || p[0] < 0xF0 || p[0] > 0xF4)
        return false;
    const unsigned char low = p[0] == 0xF0 ? 0x90 : 0x80;
    const unsigned char high = p[0] == 0xF4 ? 0x8F : 0xBF;
    return p[1] >= low && p[1] <= high && IsContinuation(p[2]) && IsContinuation(p[3]);
}

}  // namespace

std::string Utf8ToCp932(std::string_view text) {
    if (text.empty())
        return {};
    const Cp932Table& table = TheCp932Table();
    std::string out;
    out.reserve(text.size());
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char b = p[i];
        std::uint32_t unit = 0;
        if (b < 0x80) {
            if (b != 0) {
                out.push_back(static_cast<char>(b));
                ++i;
                continue;
            }
            ++i;  // unit 0 becomes "?" below
        } else if (IsFourByteCharacter(p + i, n - i)) {
            // A character beyond U+FFFF (an emoji) has no CP932 code.
            out.push_back('?');
            i += 4;
            continue;
        } else if ((b & 0x20) == 0) {
            if (i + 1 >= n || !IsContinuation(p[i + 1]))
                return {};
            unit = (b & 0x1Fu) * 64u + (p[i + 1] & 0x3Fu);
            i += 2;
        } else {
            if (i + 2 >= n || !IsContinuation(p[i + 1]) || !IsContinuation(p[i + 2]))
                return {};
            unit = (b & 0x0Fu) * 4096u + (p[i + 1] & 0x3Fu) * 64u + (p[i + 2] & 0x3Fu);
            i += 3;
        }
        const std::uint16_t code = table[unit];
        if (code == 0) {
            out.push_back('?');
        } else if (code < 0x100) {
            out.push_back(static_cast<char>(code));
        } else {
            out.push_back(static_cast<char>(code >> 8));
            out.push_back(static_cast<char>(code & 0xFF));
        }
    }
    return out;
}

std::string Cp932ToUtf8(std::string_view text) {
    static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
    IconvHandle toUtf8("UTF-8", "CP932");
    std::string out;
    std::string_view rest = text;
    while (!rest.empty()) {
        char buffer[1024];
        char* write = buffer;
        std::size_t left = sizeof buffer;
        const bool ok = toUtf8.Convert(rest, write, left);
        out.append(buffer, static_cast<std::size_t>(write - buffer));
        if (!ok && errno != E2BIG) {
            out.append(kReplacement);  // an undecodable or cut-off byte
            rest.remove_prefix(1);
            toUtf8.Reset();
        }
    }
    return out;
}

}  // namespace kestrova
