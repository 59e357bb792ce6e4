#include "output/staged_file.h"

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>

#include "common/process_state.h"

namespace kestrova {
namespace {

using NativeString = std::filesystem::path::string_type;

constexpr std::string_view kPrefix = ".~kv";
constexpr std::string_view kSuffix = ".tmp";
constexpr std::size_t kNameHashDigits = 8;

// The target's name as 8 hex digits (FNV-1a 32 of its native bytes): the staged name stays short
// whatever the target's, and still tells whose it is.
std::string NameHash(const std::filesystem::path& target) {
    std::uint32_t hash = 2166136261u;
    const std::filesystem::path name = target.filename();
    for (const auto unit : name.native()) {
        hash ^= static_cast<std::uint32_t>(unit);
        hash *= 16777619u;
    }
    std::string text(kNameHashDigits, '0');
    for (std::size_t i = kNameHashDigits; i-- > 0; hash >>= 4)
        text[i] = "0123456789abcdef"[hash & 0xF];
    return text;
}

NativeString Native(std::string_view ascii) {
    return NativeString(ascii.begin(), ascii.end());
}

// The process id of a staged file of the target whose name hash is `hash`, or 0 for any other
// name: ".~kv<pid>-<hash>.tmp". Compared in the platform's own characters: other names in the
// folder need not convert.
std::uint32_t ProcessOfStagedFile(const NativeString& name, const std::string& hash) {
    const NativeString prefix = Native(kPrefix);
    const NativeString tail = Native("-" + hash + std::string(kSuffix));
    if (name.size() <= prefix.size() + tail.size() || !name.starts_with(prefix) ||
        !name.ends_with(tail))
        return 0;
    const std::string digits(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()),
                             name.end() - static_cast<std::ptrdiff_t>(tail.size()));
    std::uint32_t id = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
    return error == std::errc() && end == digits.data() + digits.size() ? id : 0;
}

}  // namespace

std::filesystem::path StagedPathFor(const std::filesystem::path& target, std::uint32_t processId) {
    return target.parent_path() / (std::string(kPrefix) + std::to_string(processId) + "-" +
                                   NameHash(target) + std::string(kSuffix));
}

void RemoveStagedFilesOfEndedRuns(const std::filesystem::path& target) {
    const std::string hash = NameHash(target);
    const std::filesystem::path folder =
        target.parent_path().empty() ? std::filesystem::path(".") : target.parent_path();
    const std::uint32_t self = CurrentProcessId();
    std::error_code error;
    std::filesystem::directory_iterator entries(folder, error);
    for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
        const std::filesystem::path& entry = entries->path();
        const std::uint32_t id = ProcessOfStagedFile(entry.filename().native(), hash);
        if (id == 0 || !IsPlainFile(entry) || (id != self && !ProcessHasEnded(id)))
            continue;
        std::error_code ignored;
        std::filesystem::remove(entry, ignored);
    }
}

}  // namespace kestrova
