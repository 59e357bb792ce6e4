// A request the simulated site received, as both platforms' tests read it.
#include <algorithm>
#include <cctype>
#include <string>

#include "testsite/site_server.h"

namespace kestrova::testsite {

std::string RecordedRequest::Header(const std::string& name) const {
    for (const auto& [key, value] : headers) {
        const bool same = std::equal(
            key.begin(), key.end(), name.begin(), name.end(),
            [](unsigned char a, unsigned char b) { return std::tolower(a) == std::tolower(b); });
        if (same)
            return value;
    }
    return {};
}

}  // namespace kestrova::testsite
