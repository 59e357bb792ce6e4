// POSIX side: open() always takes the lowest free descriptor, so a closed 0, 1 or 2 would be
// the next file's.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "common/standard_streams.h"

namespace kestrova {

void OpenClosedStandardStreams() {
    for (int descriptor = 0; descriptor <= 2; ++descriptor) {
        if (::fcntl(descriptor, F_GETFD) != -1 || errno != EBADF)
            continue;
        const int nullDevice = ::open("/dev/null", O_RDWR);
        if (nullDevice >= 0 && nullDevice != descriptor) {
            ::dup2(nullDevice, descriptor);
            ::close(nullDevice);
        }
    }
}

}  // namespace kestrova
