/*
 * Repeats the platform's wait until the stop or the deadline is seen, stop first.
 */
#include "common/run_stop.h"

namespace kestrova {

bool RunStop::WaitUntil(Clock::time_point deadline) const {
    for (;;) {
        if (IsRaised())
            return false;
        if (Clock::now() >= deadline)
            return true;
        WaitForWake(deadline);
    }
}

}  // namespace kestrova
