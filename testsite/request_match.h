// How the test servers match a request to what a test names: its whole target (path and
// query), or its path alone.
#pragma once

#include <string_view>

namespace kestrova::testsite {

inline bool RequestMatches(std::string_view received, std::string_view target) {
    return received == target || received.substr(0, received.find('?')) == target;
}

}  // namespace kestrova::testsite
