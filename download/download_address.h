// The addresses a download sends: checked and put in one form before any backend sees them, and
// a redirect's target resolved here, so every platform sends the same request for the same link.
#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "download/download.h"

namespace kestrova {

// The URL as it goes out: its fragment dropped (it names a place in the page, which the site
// never sees) and every byte above 0x7F of its path and query percent-encoded. Or why it cannot
// go out: a scheme other than http or https ("not an http or https address"), no host, a host
// that is not plain ASCII, or a byte no request line can carry, such as a TAB or a blank ("not
// a valid address").
std::variant<std::string, DownloadResult> AddressToSend(std::string_view url);

// The absolute URL a redirect's Location names: `reference` resolved against the absolute URL
// `base` of the page that answered, the standard way (relative paths, "..", "//host/...").
std::string ResolveReference(std::string_view base, std::string_view reference);

}  // namespace kestrova
