// The system's MulDiv, computed alike in every build: layout code scales sizes with it and
// must come out the same everywhere.
#pragma once
#include <cstdint>

namespace plat {

// A * B / C with a 64-bit product, rounded half away from zero; -1 when C is 0 or the
// result does not fit 32 bits.
int32_t MulDiv(int32_t A, int32_t B, int32_t C);

} // namespace plat
