#include "cli/display_width.h"

namespace kestrova {

int DisplayWidth(std::string_view text) {
    int width = 0;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80)
            width += 1;
        else if (byte >= 0xC0)  // the first byte of a character; the bytes after it add nothing
            width += 2;
    }
    return width;
}

}  // namespace kestrova
