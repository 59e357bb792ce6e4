#include "output/staged_file.h"

#include <charconv>
#include <string_view>
#include <system_error>

#include "common/process_state.h"

namespace kestrova {
namespace {

using NativeString = std::filesystem::path::string_type;

// The name's parts around the process id.
NativeString PrefixFor(const std::filesystem::path& target) {
    return std::filesystem::path(".~").native() + target.filename().native() +
           std::filesystem::path(".kestrova-").native();
}
const NativeString& Suffix() {
    static const NativeString suffix = std::filesystem::path(".tmp").native();
    return suffix;
}

// The process id of a staged file of `target`, or 0 for any other name.
std::uint32_t ProcessOfStagedFile(const NativeString& name, const NativeString& prefix) {
    if (name.size() <= prefix.size() + Suffix().size() || !name.starts_with(prefix) ||
        !name.ends_with(Suffix()))
        return 0;
    const std::string digits(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()),
                             name.end() - static_cast<std::ptrdiff_t>(Suffix().size()));
    std::uint32_t id = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
    return error == std::errc() && end == digits.data() + digits.size() ? id : 0;
}

}  // namespace

std::filesystem::path StagedPathFor(const std::filesystem::path& target, std::uint32_t processId) {
    const std::string id = std::to_string(processId);
    return target.parent_path() /
           (PrefixFor(target) + NativeString(id.begin(), id.end()) + Suffix());
}

void RemoveStagedFilesOfEndedRuns(const std::filesystem::path& target) {
    const NativeString prefix = PrefixFor(target);
    const std::filesystem::path folder =
        target.parent_path().empty() ? std::filesystem::path(".") : target.parent_path();
    const std::uint32_t self = CurrentProcessId();
    std::error_code error;
    std::filesystem::directory_iterator entries(folder, error);
    for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
        const std::filesystem::path& entry = entries->path();
        const std::uint32_t id = ProcessOfStagedFile(entry.filename().native(), prefix);
        if (id == 0 || !IsPlainFile(entry) || (id != self && !ProcessHasEnded(id)))
            continue;
        std::error_code ignored;
        std::filesystem::remove(entry, ignored);
    }
}

}  // namespace kestrova
