// Time as the console and the key decoder count it.
#pragma once

#include <chrono>

namespace qolt {

// Monotonic time, in milliseconds from an arbitrary start.
using Millis = std::chrono::milliseconds;

}  // namespace qolt
