#include "platform/gdipcalls.h"

namespace plat {

IGdiPlus& SystemGdiPlus(); // the build's own half

namespace {
IGdiPlus* CurrentGdiPlus = nullptr;
} // namespace

IGdiPlus& GdiPlus() { return CurrentGdiPlus ? *CurrentGdiPlus : SystemGdiPlus(); }

TGdiPlusOverride::TGdiPlusOverride(IGdiPlus& With) : FSaved(CurrentGdiPlus) {
  CurrentGdiPlus = &With;
}
TGdiPlusOverride::~TGdiPlusOverride() { CurrentGdiPlus = FSaved; }

} // namespace plat
