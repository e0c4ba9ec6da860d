/*
 * Answers the painting and region calls without drawing anything. Both region makers return null,
 * so a null TRegion is the ordinary result here.
 */
#include "platform/wndpaint.h"

namespace plat {

// No windows: nothing waits to be painted and regions are empty tokens.
bool UpdateRectOf(TWndHandle, TRect&) { return false; }
void IntersectClipRectOf(TDCHandle, const TRect&) {}
TPoint FocusBorderSize() { return {1, 1}; }
bool FocusRectsHidden(TWndHandle) { return false; }
TRegion CreateRectRegion(const TRect&) { return nullptr; }
TRegion CreateRoundRectRegion(const TRect&, int32_t, int32_t) { return nullptr; }
void DeleteRegion(TRegion) {}
bool CombineRegions(TRegion, TRegion, TRegion, TRegionOp) { return false; }
bool RegionBox(TRegion, TRect& Box) {
  // Cleared although the answer is false, so no old box is left; UpdateRectOf leaves its rectangle
  // untouched.
  Box = {};
  return false;
}
bool PointInRegion(TRegion, TPoint) { return false; }
bool UpdateRegionOf(TWndHandle, TRegion) { return false; }
void ValidateRegionOf(TWndHandle, TRegion) {}
void SelectClipRegion(TDCHandle, TRegion) {}

} // namespace plat
