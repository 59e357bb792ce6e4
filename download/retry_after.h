// The wait a 429 or 503 answer asks for in its Retry-After header: a number of seconds, or an
// HTTP date (the three forms HTTP allows).
#pragma once

#include <chrono>
#include <optional>
#include <string_view>

namespace kestrova {

// The wait from `now`; zero for a date already past. Nothing when the value is neither form.
std::optional<std::chrono::seconds> RetryAfterDelay(std::string_view value,
                                                    std::chrono::system_clock::time_point now);

}  // namespace kestrova
