#pragma once
#include <cstdint>

namespace plat {
// Milliseconds since an arbitrary start, wrapping at 32 bits (about 49.7 days).
uint32_t TickCount32();
} // namespace plat
