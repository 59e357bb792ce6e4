// Windows side: nothing to do. The C runtime marks descriptors 0, 1 and 2 as open at start even
// when the process has no standard handle for them, so no file opened later can take their
// place; writes to a missing one fail and are dropped.
#include "common/standard_streams.h"

namespace kestrova {

void OpenClosedStandardStreams() {}

}  // namespace kestrova
