// Paths as UTF-8 text on every platform. Messages and command lines are UTF-8; a path's plain
// narrow form on Windows is the ANSI code page, which cannot hold every Japanese name.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace kestrova {

// The path's name as UTF-8 (on Linux: its bytes as they are).
inline std::string PathText(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// The path a UTF-8 name gives. Read as UTF-8 on every platform: Windows makes UTF-16 of it,
// Linux keeps the bytes as they are, UTF-8 or not.
inline std::filesystem::path PathFromText(std::string_view text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

}  // namespace kestrova
