#include "platform/gdicalls.h"

namespace plat {

IGdi& SystemGdi(); // the build's own half

IGdi& Gdi() { return CallsInUse(SystemGdi()); }

} // namespace plat
