#include "platform/muldiv.h"

namespace plat {

int32_t MulDiv(int32_t A, int32_t B, int32_t C) {
  if (C == 0) return -1;
  // Rounded on the magnitudes, so that halves go away from zero whatever the signs.
  const int64_t p = static_cast<int64_t>(A) * B, c = C;
  const int64_t m = ((p < 0 ? -p : p) + (c < 0 ? -c : c) / 2) / (c < 0 ? -c : c);
  const int64_t q = (p < 0) != (c < 0) ? -m : m;
  if (q > INT32_MAX || q < INT32_MIN) return -1;
  return static_cast<int32_t>(q);
}

} // namespace plat
