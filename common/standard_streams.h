// Standard input, output and error made safe at start. A program started with one of them
// closed (`2>&-`) would otherwise hand that descriptor to the next file it opens, and its
// messages would land in that file (a CSV would get the progress line).
#pragma once

namespace kestrova {

// Opens the null device onto each of descriptors 0, 1 and 2 that is closed. Call it first in
// main(), before anything opens a file.
void OpenClosedStandardStreams();

}  // namespace kestrova
