#include <chrono>
#include <cstdio>
#include <ctime>
#include <system_error>

#include "output/harvest_reader.h"

namespace kestrova {

// The platform's local time of `time` (harvest_time_posix.cpp, harvest_time_win.cpp).
bool LocalTime(std::time_t time, std::tm& local);

std::string FileChangeTime(const std::filesystem::path& path) {
    std::error_code error;
    const auto changed = std::filesystem::last_write_time(path, error);
    if (error)
        return {};
    const std::time_t time =
        std::chrono::system_clock::to_time_t(std::chrono::file_clock::to_sys(changed));
    std::tm local{};
    if (!LocalTime(time, local))
        return {};
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min);
    return text;
}

}  // namespace kestrova
