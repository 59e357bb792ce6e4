// Linux side: glibc's stderr is a plain variable, so the library's lines go to the null device
// for the time of the save, while the run's own messages go to the streams and the descriptor
// taken before.
#include "output/library_messages.h"

namespace kestrova {

LibraryMessagesSilenced::LibraryMessagesSilenced() : sink_(std::fopen("/dev/null", "w")) {
    if (sink_ != nullptr) {
        saved_ = stderr;
        stderr = sink_;
    }
}

LibraryMessagesSilenced::~LibraryMessagesSilenced() {
    if (sink_ != nullptr) {
        stderr = saved_;
        std::fclose(sink_);
    }
}

}  // namespace kestrova
