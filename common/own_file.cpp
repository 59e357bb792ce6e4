#include <string>
#include <system_error>

#include "common/own_file.h"

namespace kestrova {

std::filesystem::path SetAside(const std::filesystem::path& path, std::string& error) {
    for (int number = 1; number < 1000; ++number) {
        std::filesystem::path aside = path;
        aside += ".set-aside-" + std::to_string(number);
        std::error_code ec;
        if (std::filesystem::exists(std::filesystem::symlink_status(aside, ec)))
            continue;
        // rename moves a link itself, never the file it leads to.
        std::filesystem::rename(path, aside, ec);
        if (!ec)
            return aside;
        error = ec.message();
        return {};
    }
    error = "no free name beside it";
    return {};
}

}  // namespace kestrova
