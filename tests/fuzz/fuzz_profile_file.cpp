// The profile file on arbitrary file bytes: a written key reads back after a save, and keys
// the write did not name keep their values.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "settings/profile_file.h"
#include "tests/fuzz/fuzz_require.h"
#include "tests/support/temp_folder.h"

namespace kestrova::test {
namespace {

// Input bytes with the line breaks and zero bytes taken out, then trimmed the way values are.
std::string OneLine(std::string_view bytes) {
    std::string line;
    for (char c : bytes) {
        if (c != '\r' && c != '\n' && c != '\0')
            line.push_back(c);
    }
    const std::size_t first = line.find_first_not_of(" \t\v\f");
    if (first == std::string::npos)
        return {};
    return line.substr(first, line.find_last_not_of(" \t\v\f") - first + 1);
}

}  // namespace
}  // namespace kestrova::test

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    using namespace kestrova;
    using namespace kestrova::test;
    static TempFolder folder;
    const std::filesystem::path path = folder.Path() / "tvr.ini";
    const std::string_view input(reinterpret_cast<const char*>(bytes), size);
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(input.data(), static_cast<std::streamsize>(input.size()));

    // The first bytes pick the section and key (one of them made of input bytes); the last few
    // bytes give the value.
    auto byteAt = [&](std::size_t i) { return i < size ? bytes[i] : std::uint8_t{0}; };
    static constexpr std::string_view kSections[] = {"Config", "CONFIG", "Other"};
    static constexpr std::string_view kKeys[] = {"Area", "Category", "area", "New Key"};
    const std::string_view section = kSections[byteAt(0) % 3];
    const std::string inputKey = OneLine(input.substr(std::min<std::size_t>(2, size), 6));
    const std::string key = byteAt(1) % 5 == 4 ? inputKey : std::string(kKeys[byteAt(1) % 4]);
    const std::string value = OneLine(input.substr(size - std::min<std::size_t>(size, 12)));
    constexpr std::string_view kUnset = "\x01unset";

    ProfileFile before(path);
    if (before.Problem() != ProfileProblem::None) {
        // A file whose text is not understood is never saved over.
        bool refused = false;
        try {
            before.Save();
        } catch (const ProfileWriteError&) {
            refused = true;
        }
        Require(refused && ReadFileBytes(path) == input, "a file not understood was replaced");
        return 0;
    }
    const std::string probeBefore = before.ReadString(section, "Probe", kUnset);
    const std::string elsewhereBefore = before.ReadString("Elsewhere", key, kUnset);
    try {
        before.WriteString(section, key, value);
    } catch (const std::invalid_argument&) {
        return 0;  // a key no caller could use ("=" in it, or blanks only), or not UTF-8 for a
                   // UTF-16 file
    }
    before.Save();

    const ProfileFile after(path);
    Require(after.ReadString(section, key, kUnset) == value, "the written value did not come back");
    Require(after.ReadString("Elsewhere", key, kUnset) == elsewhereBefore,
            "a write changed the key in another section");
    auto isProbe = [](std::string_view name) {
        return name.size() == 5 && (name[0] | 0x20) == 'p' && (name[1] | 0x20) == 'r' &&
               (name[2] | 0x20) == 'o' && (name[3] | 0x20) == 'b' && (name[4] | 0x20) == 'e';
    };
    Require(isProbe(key) || after.ReadString(section, "Probe", kUnset) == probeBefore,
            "a write changed another key of its section");
    return 0;
}
