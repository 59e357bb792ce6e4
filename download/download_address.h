// The addresses a download sends, a redirect's target as well: checked and put in one form
// before libcurl sees them, so every platform sends the same request for the same link.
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

}  // namespace kestrova
