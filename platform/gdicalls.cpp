#include "platform/gdicalls.h"

namespace plat {

IGdi& SystemGdi(); // the build's own half

IGdi& Gdi() {
  IGdi* replaced = CallsOverrideOf<IGdi>();
  return replaced ? *replaced : SystemGdi();
}

} // namespace plat
