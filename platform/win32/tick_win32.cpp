/*
 * Milliseconds since system start, wrapping to 0 after about 49.7 days.
 */
#include <windows.h>

#include "platform/tick.h"

namespace plat {

uint32_t TickCount32() { return GetTickCount(); }

} // namespace plat
