/*
 * Reports a stream's terminal width: 0 when it is no terminal, 80 when the size query gives none.
 */
#include <sys/ioctl.h>
#include <unistd.h>

#include "cli/terminal.h"

namespace kestrova {

int TerminalColumns(std::FILE* stream) {
    const int fd = ::fileno(stream);
    if (::isatty(fd) != 1)
        return 0;
    winsize size{};
    if (::ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return 80;
}

}  // namespace kestrova
