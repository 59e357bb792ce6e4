// Windows side: the C runtime's stderr cannot be set aside without the descriptor, which the
// run's own messages share, so the library's lines stay (kestrova.exe has no console to show
// them).
#include "output/library_messages.h"

namespace kestrova {

LibraryMessagesSilenced::LibraryMessagesSilenced() = default;
LibraryMessagesSilenced::~LibraryMessagesSilenced() = default;

}  // namespace kestrova
