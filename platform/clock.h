#pragma once

#include <cstdint>

namespace tarnlok {

// Milliseconds since the system started, as a wrapping 32-bit count.
uint32_t TickCountMs();

}  // namespace tarnlok
