#include "platform/gdipcalls.h"

namespace plat {

IGdiPlus& SystemGdiPlus(); // the build's own half

IGdiPlus& GdiPlus() {
  IGdiPlus* replaced = CallsOverrideOf<IGdiPlus>();
  return replaced ? *replaced : SystemGdiPlus();
}

} // namespace plat
