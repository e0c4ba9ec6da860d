// What a window procedure that paints in place of a control asks of the window system
// beyond the drawing calls: the pending update, clipping to a rectangle, regions (for
// shapes like a row of rounded tabs), the focus border and whether the window hides its
// focus rectangles. The native build has no windows: nothing to update, empty regions.
#pragma once
#include <cstdint>

#include "platform/gdi.h"
#include "platform/rect.h"

namespace plat {

using TRegion = void*; // HRGN, freed with DeleteRegion

// The window's update rectangle; false when nothing waits to be painted.
bool UpdateRectOf(TWndHandle Wnd, TRect& R);
void IntersectClipRectOf(TDCHandle DC, const TRect& R);
// The width and height of the system's focus rectangle lines (1 by 1 before XP).
TPoint FocusBorderSize();
// The window's UI state hides focus rectangles (WM_QUERYUISTATE, UISF_HIDEFOCUS).
bool FocusRectsHidden(TWndHandle Wnd);

TRegion CreateRectRegion(const TRect& R);
// A rectangle with rounded corners of CornerW by CornerH (CreateRoundRectRgn).
TRegion CreateRoundRectRegion(const TRect& R, int32_t CornerW, int32_t CornerH);
void DeleteRegion(TRegion Rgn);
// Frees its region when it goes.
struct TRegionGuard {
  TRegion R;
  explicit TRegionGuard(TRegion Rgn) : R(Rgn) {}
  TRegionGuard(const TRegionGuard&) = delete;
  TRegionGuard& operator=(const TRegionGuard&) = delete;
  ~TRegionGuard() {
    if (R) DeleteRegion(R);
  }
};
// Dest = A op B (RGN_AND, RGN_OR, RGN_DIFF); false on failure.
enum class TRegionOp : int32_t { And = 1, Or = 2, Diff = 4 };
bool CombineRegions(TRegion Dest, TRegion A, TRegion B, TRegionOp Op);
// The bounding box; false for an empty region.
bool RegionBox(TRegion Rgn, TRect& Box);
bool PointInRegion(TRegion Rgn, TPoint P);
// Copies the window's update region into Into; false when there is none.
bool UpdateRegionOf(TWndHandle Wnd, TRegion Into);
void ValidateRegionOf(TWndHandle Wnd, TRegion Rgn);
// Clips the DC to the region (a copy is taken); null: no clipping.
void SelectClipRegion(TDCHandle DC, TRegion Rgn);

} // namespace plat
