#include "platform/gdipcalls.h"

namespace plat {

IGdiPlus& SystemGdiPlus(); // the build's own half

IGdiPlus& GdiPlus() { return CallsInUse(SystemGdiPlus()); }

} // namespace plat
