#include "platform/gdicalls.h"

namespace plat {

IGdi& SystemGdi(); // the build's own half

namespace {
IGdi* CurrentGdi = nullptr;
} // namespace

IGdi& Gdi() { return CurrentGdi ? *CurrentGdi : SystemGdi(); }

TGdiOverride::TGdiOverride(IGdi& With) : FSaved(CurrentGdi) { CurrentGdi = &With; }
TGdiOverride::~TGdiOverride() { CurrentGdi = FSaved; }

} // namespace plat
