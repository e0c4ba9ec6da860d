/*
 * Wraps Win32 region, clipping and update-area calls in the plat types, converting handles and
 * rectangles on the way. Regions created here belong to the caller, who passes them to the
 * combine, query or clip functions and finally to DeleteRegion. No state is kept between calls.
 */
#include <windows.h>

#include "platform/win32/handles_win32.h"
#include "platform/wndpaint.h"

namespace plat {

namespace {
HRGN R(TRegion Rgn) { return static_cast<HRGN>(Rgn); }
} // namespace

bool UpdateRectOf(TWndHandle Wnd, TRect& Rect) {
  RECT r{};
  // FALSE avoids erasing the background; with nothing to repaint, Rect keeps its old value.
  if (!GetUpdateRect(H(Wnd), &r, FALSE)) return false;
  Rect = {r.left, r.top, r.right, r.bottom};
  return true;
}

void IntersectClipRectOf(TDCHandle DC, const TRect& Rect) {
  IntersectClipRect(D(DC), Rect.Left, Rect.Top, Rect.Right, Rect.Bottom);
}

TPoint FocusBorderSize() {
  // SPI_GETFOCUSBORDERWIDTH and HEIGHT exist from XP on.
  constexpr UINT SpiGetFocusBorderWidth = 0x200E, SpiGetFocusBorderHeight = 0x2010;
  UINT w = 1, h = 1;
  // Each metric falls back to 1 separately if its query fails.
  if (!SystemParametersInfoW(SpiGetFocusBorderWidth, 0, &w, 0)) w = 1;
  if (!SystemParametersInfoW(SpiGetFocusBorderHeight, 0, &h, 0)) h = 1;
  return {static_cast<int32_t>(w), static_cast<int32_t>(h)};
}

bool FocusRectsHidden(TWndHandle Wnd) {
  constexpr UINT WmQueryUiState = 0x129, UisfHideFocus = 1;
  return (SendMessageW(H(Wnd), WmQueryUiState, 0, 0) & UisfHideFocus) != 0;
}

TRegion CreateRectRegion(const TRect& Rect) {
  return CreateRectRgn(Rect.Left, Rect.Top, Rect.Right, Rect.Bottom);
}

TRegion CreateRoundRectRegion(const TRect& Rect, int32_t CornerW, int32_t CornerH) {
  return CreateRoundRectRgn(Rect.Left, Rect.Top, Rect.Right, Rect.Bottom, CornerW, CornerH);
}

void DeleteRegion(TRegion Rgn) {
  if (Rgn) DeleteObject(R(Rgn));
}

bool CombineRegions(TRegion Dest, TRegion A, TRegion B, TRegionOp Op) {
  // Dest must already exist as a region. An empty result still counts as success.
  return CombineRgn(R(Dest), R(A), R(B), static_cast<int>(Op)) != ERROR;
}

bool RegionBox(TRegion Rgn, TRect& Box) {
  RECT r{};
  const int kind = GetRgnBox(R(Rgn), &r);
  // Box is overwritten even when the function returns false.
  Box = {r.left, r.top, r.right, r.bottom};
  return kind != ERROR && kind != NULLREGION;
}

bool PointInRegion(TRegion Rgn, TPoint P) { return PtInRegion(R(Rgn), P.X, P.Y) != FALSE; }

bool UpdateRegionOf(TWndHandle Wnd, TRegion Into) {
  // Into must already exist; its old shape is replaced.
  const int kind = GetUpdateRgn(H(Wnd), R(Into), FALSE);
  return kind != ERROR && kind != NULLREGION;
}

void ValidateRegionOf(TWndHandle Wnd, TRegion Rgn) { ValidateRgn(H(Wnd), R(Rgn)); }

// GDI clips with a copy, so the caller still owns Rgn; null removes the clip region.
void SelectClipRegion(TDCHandle DC, TRegion Rgn) { SelectClipRgn(D(DC), R(Rgn)); }

} // namespace plat
