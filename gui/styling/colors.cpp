/*
 * Supplies pens, brushes, derived colours and frame drawing for styled painting. InitColors must
 * run before the caches hand out handles, and DoneColors ends their life. Styled colours are asked
 * of the hook first and of the system otherwise, then turned into cached objects by colour. The
 * highlight tints go through hue, saturation and lightness: the system colour is split, its hue
 * kept, the other two replaced or scaled, and the result packed again.
 */
#include "gui/styling/colors.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/gdi.h"

namespace {

// Null before InitColors and after DoneColors, which CachedObject answers with a null handle. They
// own the objects whose handles are given out.
std::unique_ptr<TColorObjects> PenCache, BrushCache;

// Stock object indexes of the system.
enum : int32_t { WhiteBrushIdx = 0, LtGrayBrushIdx = 1, GrayBrushIdx = 2, BlackBrushIdx = 4,
                 WhitePenIdx = 6, BlackPenIdx = 7 };

// The result belongs to the caller and may be null. For a pen only the x part of the width counts.
plat::TGdiObject NewSolidPen(uint32_t Color, int32_t Width) {
  plat::TLogPen p;
  p.lopnStyle = plat::PsSolid;
  p.lopnWidth = {Width, 0};
  p.lopnColor = Color;
  return plat::Gdi().CreatePenIndirect(p);
}

plat::TGdiObject CachedObject(TColorObjects* Cache, TGrType Type, uint32_t Color) {
  if (!Cache) return nullptr;
  // Objects without a handle are never stored, so null here can only mean that the colour is
  // absent.
  if (plat::TGdiObject h = Cache->SearchColor(Color)) return h;
  auto obj = std::make_unique<TColorObject>(Type, Color);
  // The handle is copied first because ownership of obj passes to the cache on insertion. If
  // creation failed, obj is freed here instead.
  plat::TGdiObject h = obj->FHandle;
  // A failed creation is not kept, so the next request tries again.
  if (h) Cache->Insert(obj.release());
  return h;
}

uint32_t SystemRGB(int32_t Index) { return plat::SystemColor(Index); }

bool ColoredHighlight() {
  return StyledColorsHook.OldColoredHighlight && StyledColorsHook.OldColoredHighlight();
}

uint8_t RoundByte(double V) {
  double r = std::nearbyint(V * 255); // the default rounding: halves to even
  // Clamping comes before the cast, since converting a double outside the byte's range is
  // undefined.
  return static_cast<uint8_t>(std::clamp(r, 0.0, 255.0));
}

// One channel as a function of its hue T: it rises from P to Q over the first sixth, stays at Q
// until 1/2, falls back until 2/3 and is P for the rest. T = 1/12 gives the midpoint. A single
// wrap is enough because callers shift a hue of 0..1 by at most a third.
double Channel(double P, double Q, double T) {
  if (T < 0) T += 1;
  else if (T > 1) T -= 1;
  if (6 * T < 1) return P + (Q - P) * 6 * T;
  if (2 * T < 1) return Q;
  if (3 * T < 2) return P + (Q - P) * (2.0 / 3 - T) * 6;
  return P;
}

} // namespace

TColorObject::TColorObject(TGrType aType, uint32_t aColor) : FgrType(aType), FColor(aColor) {
  if (aType == tgr_Pen) FHandle = NewSolidPen(aColor, 1);
  else if (aType == tgr_Brush) FHandle = plat::Gdi().CreateSolidBrush(aColor);
}

TColorObject::~TColorObject() {
  if (FHandle) plat::Gdi().DeleteObject(FHandle);
}

// The colour itself travels in the pointer and is never dereferenced; SearchColor must build its
// key the same way.
void* TColorObjects::KeyOf(void* Item) const {
  return reinterpret_cast<void*>(static_cast<uintptr_t>(FromItem(Item)->FColor));
}

int32_t TColorObjects::Compare(void* Key1, void* Key2) const {
  auto a = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(Key1));
  auto b = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(Key2));
  // Compared rather than subtracted: 0x80000005 - 5 is 0x80000000, which as a signed result would
  // put the larger colour first.
  return a < b ? -1 : a > b ? 1 : 0;
}

plat::TGdiObject TColorObjects::SearchColor(uint32_t Color) const {
  int32_t i;
  if (!Search(reinterpret_cast<void*>(static_cast<uintptr_t>(Color)), i)) return nullptr;
  return FromItem(ItemList()[i])->FHandle;
}

plat::TGdiObject GetColorPen(uint32_t Color) { return CachedObject(PenCache.get(), tgr_Pen, Color); }
plat::TGdiObject GetColorBrush(uint32_t Color) {
  return CachedObject(BrushCache.get(), tgr_Brush, Color);
}

// The hook is read on every call, so a change of styler takes effect at once. Objects cached for
// the former colours stay until DoneColors.
uint32_t StyledBkColor() {
  return StyledColorsHook.BkColor ? StyledColorsHook.BkColor() : SystemRGB(sciBtnFace);
}
uint32_t StyledLightColor() {
  return StyledColorsHook.LightColor ? StyledColorsHook.LightColor()
                                     : SystemRGB(sciBtnHighlight);
}
uint32_t StyledShadowColor() {
  return StyledColorsHook.ShadowColor ? StyledColorsHook.ShadowColor()
                                      : SystemRGB(sciBtnShadow);
}
plat::TGdiObject StyledBkBrush() { return GetColorBrush(StyledBkColor()); }
plat::TGdiObject StyledLightPen() { return GetColorPen(StyledLightColor()); }
plat::TGdiObject StyledShadowPen() { return GetColorPen(StyledShadowColor()); }

void RGBToHSL(uint32_t Color, double& H, double& S, double& L) {
  double r = (Color & 0xFF) / 255.0, g = ((Color >> 8) & 0xFF) / 255.0,
         b = ((Color >> 16) & 0xFF) / 255.0;
  double mx = std::max({r, g, b}), mn = std::min({r, g, b});
  L = (mx + mn) / 2;
  // Grey is handled apart because d would be 0 and the hue a division by zero. Equal bytes give
  // equal doubles, so the exact comparison holds.
  if (mx == mn) {
    H = 2.0 / 3;
    S = 0;
    return;
  }
  double d = mx - mn;
  // Neither divisor can be 0 here: mx > mn makes the first positive, and mn < 1 the second.
  S = L < 0.5 ? d / (mx + mn) : d / (2 - mx - mn);
  if (r == mx) H = (g - b) / d;
  else if (g == mx) H = (b - r) / d + 2;
  else H = (r - g) / d + 4;
  H /= 6;
  // Only the red case can go negative: fuchsia gives (0 - 1) / 1 = -1, then -1/6, which wraps to
  // 5/6.
  if (H < 0) H += 1;
}

uint32_t HSLToRGB(double H, double S, double L) {
  if (S == 0) {
    uint32_t v = RoundByte(L);
    return v | v << 8 | v << 16;
  }
  // q is the largest channel value and p the smallest, with L halfway between. Pure red (0, 1,
  // 0.5) gives q = 1 and p = 0.
  double q = L <= 0.5 ? L * (1 + S) : L + S - L * S;
  double p = 2 * L - q;
  uint32_t r = RoundByte(Channel(p, q, H + 1.0 / 3)), g = RoundByte(Channel(p, q, H)),
           b = RoundByte(Channel(p, q, H - 1.0 / 3));
  return r | g << 8 | b << 16;
}

uint32_t DarkerColor(int32_t Color) {
  // The raw value is compared before a system colour is resolved, so a system colour index does
  // not match a background given as plain RGB.
  if (static_cast<uint32_t>(Color) == StyledBkColor()) return StyledShadowColor();
  uint32_t c = static_cast<uint32_t>(Color);
  if (Color < 0) c = SystemRGB(static_cast<int32_t>(c & 0xFFFFFF));
  uint32_t r = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    uint32_t byte = (c >> shift) & 0xFF;
    // Each byte stops at 0 by itself, so nothing is borrowed from its neighbour: 0x41C040 becomes
    // 0x018000.
    r |= (byte > 0x40 ? byte - 0x40 : 0) << shift;
  }
  return r;
}

uint32_t HighlightFrameColor() { return SystemRGB(sciHighlight); }

uint32_t MenuHighlightColor() {
  double h, s, l;
  RGBToHSL(SystemRGB(sciHighlight), h, s, l);
  // Squeezes the lightness into 0.75..1, so even a dark highlight gives a pale tint: 0.4 becomes
  // 0.85.
  return HSLToRGB(h, 0.5, l * 0.25 + 0.75);
}

uint32_t HighlightPressedButtonColor() {
  double h, s, l;
  RGBToHSL(SystemRGB(sciHighlight), h, s, l);
  return HSLToRGB(h, 0.3, l * 0.35 + 0.65);
}

uint32_t PressedButtonColor() {
  double h, s, l;
  RGBToHSL(SystemRGB(sciHighlight), h, s, l);
  // A strong highlight is washed out further than a weak one; a saturation of exactly 0.75 counts
  // as weak.
  return s > 0.75 ? HSLToRGB(h, 0.1, 0.85) : HSLToRGB(h, 0.4, 0.9);
}

uint32_t ImageShadowColor() {
  double h, s, l;
  if (ColoredHighlight()) {
    RGBToHSL(SystemRGB(sciHighlight), h, s, l);
    return HSLToRGB(h, 0.2, 0.7);
  }
  RGBToHSL(SystemRGB(sciBtnFace), h, s, l);
  return HSLToRGB(h, 0.1, l * 0.85);
}

bool GetToolbarControlBrush(bool AEnabled, bool AHilighted, bool APressed,
                            plat::TGdiObject& Brush) {
  uint32_t color = stdcolor::White;
  bool created = false;
  if (AEnabled) {
    if (ColoredHighlight()) {
      // Both flags together must be tested first, or the highlighted case would take them.
      if (AHilighted && APressed) color = HighlightPressedButtonColor(), created = true;
      else if (AHilighted) color = MenuHighlightColor(), created = true;
      else if (APressed) color = PressedButtonColor(), created = true;
    } else if (APressed && !AHilighted) {
      created = true;
    }
  }
  // The answer follows the choice made above, not whether creation worked, and decides who owns
  // the brush.
  Brush = created ? plat::Gdi().CreateSolidBrush(color) : plat::SystemColorBrush(sciBtnFace);
  return created;
}

plat::TGdiObject CreateMenuItemBrush(bool AEnabled, TMenuHL AHighlight, bool ATopLevel) {
  uint32_t color;
  if (AEnabled && AHighlight != mhl_None) color = MenuHighlightColor();
  else color = SystemRGB(ATopLevel ? sciBtnFace : sciMenu);
  return plat::Gdi().CreateSolidBrush(color);
}

void Draw3DFrame(plat::TGdiDC DC, const TRect& R, int32_t Kind) {
  if (Kind != 0 && Kind != 1) return;
  auto& gdi = plat::Gdi();
  plat::TGdiObject first = Kind == 0 ? StyledLightPen() : StyledShadowPen();
  plat::TGdiObject second = Kind == 0 ? StyledShadowPen() : StyledLightPen();
  plat::TGdiObject old = gdi.SelectObject(DC, first);
  // LineTo leaves out its end point; the pixel at the top right is drawn by the second pair of
  // lines, which starts there.
  gdi.MoveToEx(DC, R.Left, R.Bottom - 1, nullptr);
  gdi.LineTo(DC, R.Left, R.Top);
  gdi.LineTo(DC, R.Right, R.Top);
  gdi.SelectObject(DC, second);
  gdi.MoveToEx(DC, R.Right, R.Top, nullptr);
  gdi.LineTo(DC, R.Right, R.Bottom);
  gdi.LineTo(DC, R.Left, R.Bottom);
  gdi.SelectObject(DC, old);
}

void DrawRaisedFrame(plat::TGdiDC DC, const TRect& R) { Draw3DFrame(DC, R, 0); }
void DrawSunkenFrame(plat::TGdiDC DC, const TRect& R) { Draw3DFrame(DC, R, 1); }

void DrawTwoColorFrame(plat::TGdiDC DC, const TRect& R, uint32_t Color1, uint32_t Color2,
                       int32_t Width) {
  auto& gdi = plat::Gdi();
  gdi.MoveToEx(DC, R.Left, R.Bottom, nullptr);
  plat::TGdiObject pen = NewSolidPen(Color1, Width);
  plat::TGdiObject old = gdi.SelectObject(DC, pen);
  gdi.LineTo(DC, R.Left, R.Top);
  gdi.LineTo(DC, R.Right, R.Top);
  if (Color2 != Color1) {
    plat::TGdiObject second = NewSolidPen(Color2, Width);
    // The new pen must be selected before the first is deleted, as GDI does not delete a selected
    // pen. The current position is unaffected by the change, so the next line continues from the
    // top right.
    gdi.SelectObject(DC, second);
    gdi.DeleteObject(pen);
    pen = second;
  }
  gdi.LineTo(DC, R.Right, R.Bottom);
  gdi.LineTo(DC, R.Left, R.Bottom);
  gdi.SelectObject(DC, old);
  gdi.DeleteObject(pen);
}

void ShiftPoint(TPoint& P, int32_t D) {
  P.X += D;
  P.Y += D;
}

void InitColors() {
  auto& gdi = plat::Gdi();
  StockGrayBrush = gdi.GetStockObject(GrayBrushIdx);
  StockLtGrayBrush = gdi.GetStockObject(LtGrayBrushIdx);
  StockBlackBrush = gdi.GetStockObject(BlackBrushIdx);
  StockWhiteBrush = gdi.GetStockObject(WhiteBrushIdx);
  StockWhitePen = gdi.GetStockObject(WhitePenIdx);
  StockBlackPen = gdi.GetStockObject(BlackPenIdx);
  GrayPen = NewSolidPen(stdcolor::Gray, 1);
  SilverPen = NewSolidPen(stdcolor::Silver, 1);
  GreenPen = NewSolidPen(stdcolor::Green, 1);
  PenCache = std::make_unique<TColorObjects>(10, 10);
  BrushCache = std::make_unique<TColorObjects>(10, 10);
}

void DoneColors() {
  // The destructors delete through the current plat::Gdi(), so this must run while the GDI that
  // made the objects is still in force.
  PenCache.reset();
  BrushCache.reset();
  auto& gdi = plat::Gdi();
  for (plat::TGdiObject* p : {&GrayPen, &SilverPen, &GreenPen}) {
    if (*p) gdi.DeleteObject(*p);
    *p = nullptr;
  }
  // Stock objects belong to the system, so their handles are only forgotten, not deleted.
  StockGrayBrush = StockLtGrayBrush = StockBlackBrush = StockWhiteBrush = nullptr;
  StockWhitePen = StockBlackPen = nullptr;
}
