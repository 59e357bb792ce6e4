// A page of the site that could not be fetched, as the run reports it.
#pragma once

#include <string>

namespace kestrova {

enum class PageKind { Search, Spot };

struct PageFailure {
    std::string url;
    PageKind kind = PageKind::Spot;
    std::string reason;  // in plain words, e.g. "HTTP 503"
    // No answer came: no connection, no such host, or a time bound ran out. A site that
    // answered, even with an error, was reached.
    bool unreachable = false;
};

}  // namespace kestrova
