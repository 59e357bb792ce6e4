// How a parser asks whether the run should stop: polled between the lines of a page.
#pragma once

#include <functional>

namespace kestrova {

using StopCheck = std::function<bool()>;

}  // namespace kestrova
