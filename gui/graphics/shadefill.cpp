/*
 * Fills a polygon with a colour gradient by drawing the gradient twice in XOR mode. Bands over the
 * polygon's bounding rectangle are XORed onto the surface, the polygon is painted black, and the
 * same bands are XORed again: outside the polygon the two passes cancel, inside it the bands'
 * colours remain. The ShadeFill table is indexed by shade number; an entry runs one TShadeFill,
 * which works out colours and bands and restores the device context at the end.
 */
#include "gui/graphics/shadefill.h"

#include <algorithm>
#include <cmath>
#include <vector>

// Level 128 turns a colour white and -128 black; channel 55 at level 64 becomes 155. The result is
// the largest channel change, capped at 64, and serves as an upper limit for the number of bands.
int32_t ShiftColor(uint8_t& R, uint8_t& G, uint8_t& B, int32_t Level) {
  constexpr int32_t MaxSteps = 64;
  Level = std::clamp(Level, -128, 128);
  int32_t steps = 0;
  for (uint8_t* c : {&R, &G, &B}) {
    int32_t old = *c, now;
    if (Level < 0)
      now = TrueRound(old * ((Level + 128) / 128.0));
    else
      now = old + TrueRound((255 - old) * Level / 128.0);
    *c = static_cast<uint8_t>(now);
    steps = std::max(steps, std::abs(now - old));
  }
  return std::min(steps, MaxSteps);
}

namespace {

enum class TBands { Vertical, Horizontal, Diagonal };

bool MeetsRect(const TRect& A, const TRect& B) {
  return std::max(A.Left, B.Left) < std::min(A.Right, B.Right) &&
         std::max(A.Top, B.Top) < std::min(A.Bottom, B.Bottom);
}

// One fill: the DC prepared for device units, the bands and their colours.
class TShadeFill {
public:
  TShadeFill(plat::TGdiDC DC, uint8_t Shade) : FGdi(plat::Gdi()), FDC(DC), FShade(Shade) {}

  void Run(const TGrBrushInfo& Brush, const TPoint* Points, int32_t Count) {
    if (Count <= 0) return;
    PointsBound(Points, Count, FBound);
    std::vector<TPoint> pts(Points, Points + Count);
    TPoint corners[2] = {{FBound.Left, FBound.Top}, {FBound.Right, FBound.Bottom}};
    // Points and corners are converted while the caller's mapping still applies. The corners may
    // come out swapped if an axis is flipped, so the bound is normalised.
    FGdi.LPtoDP(FDC, pts.data(), Count);
    FGdi.LPtoDP(FDC, corners, 2);
    FBound = TRect{corners[0].X, corners[0].Y, corners[1].X, corners[1].Y};
    NormalizeRect(FBound);

    int32_t saved = FGdi.SaveDC(FDC);
    FGdi.SetMapMode(FDC, plat::MmText);
    FGdi.SetWindowOrgEx(FDC, 0, 0, nullptr);
    FGdi.SetViewportOrgEx(FDC, 0, 0, nullptr);
    FGdi.GetClipBox(FDC, FClip);
    if (!MeetsRect(FBound, FClip)) {
      FGdi.RestoreDC(FDC, saved);
      return;
    }
    // With a visible pen the outlines would be XORed too. The new brush gives SelectNewBrush one
    // of ours to delete, while oldBrush keeps the caller's.
    plat::TGdiObject oldPen = FGdi.SelectObject(FDC, FGdi.GetStockObject(plat::StockNullPen));
    plat::TGdiObject oldBrush = FGdi.SelectObject(FDC, FGdi.CreateSolidBrush(0));
    int32_t oldRop = FGdi.SetROP2(FDC, plat::R2XorPen);

    SetUpColours(Brush);
    DrawBands();
    FGdi.SetROP2(FDC, plat::R2CopyPen);
    SelectNewBrush(0);
    FGdi.Polygon(FDC, pts.data(), Count);
    FGdi.SetROP2(FDC, plat::R2XorPen);
    DrawBands();

    FGdi.SelectObject(FDC, oldPen);
    FGdi.DeleteObject(FGdi.SelectObject(FDC, oldBrush));
    FGdi.SetROP2(FDC, oldRop);
    FGdi.RestoreDC(FDC, saved);
  }

private:
  TBands Kind() const {
    return FShade <= 1 ? TBands::Vertical : FShade <= 3 ? TBands::Horizontal : TBands::Diagonal;
  }

  void SetUpColours(const TGrBrushInfo& Brush) {
    uint8_t c[3] = {static_cast<uint8_t>(Brush.Color), static_cast<uint8_t>(Brush.Color >> 8),
                    static_cast<uint8_t>(Brush.Color >> 16)};
    FHigh = Brush.Color & 0xFF000000u;
    uint8_t s[3] = {c[0], c[1], c[2]};
    int32_t steps = ShiftColor(s[0], s[1], s[2], Brush.Level);
    // Odd shades start with the shifted colour, even ones with the plain colour.
    bool shiftedFirst = FShade & 1;
    for (int i = 0; i < 3; ++i) {
      FStart[i] = shiftedFirst ? s[i] : c[i];
      FEnd[i] = shiftedFirst ? c[i] : s[i];
    }
    int32_t w = FBound.Width(), h = FBound.Height();
    switch (Kind()) {
    // No more bands than pixels across: 64 steps over a width of 10 make 10 bands.
    case TBands::Vertical: FCount = std::min(steps, w); break;
    case TBands::Horizontal: FCount = std::min(steps, h); break;
    case TBands::Diagonal:
      FCount = std::min(steps, TrueRound(std::sqrt(static_cast<double>(w) * w +
                                                   static_cast<double>(h) * h)));
      break;
    }
    // A diagonal needs at least two bands, one step for each direction. For strips a minimum of
    // one keeps the divisions by FCount valid.
    if (Kind() == TBands::Diagonal) {
      if (FCount <= 1) FCount = 2;
    } else if (FCount <= 0) {
      FCount = 1;
    }
    for (int i = 0; i < 3; ++i) FInc[i] = static_cast<float>(FEnd[i] - FStart[i]) / FCount;
    FSize = static_cast<float>(Kind() == TBands::Vertical ? w : h) / FCount;
  }

  void SelectNewBrush(uint32_t Color) {
    FGdi.DeleteObject(FGdi.SelectObject(FDC, FGdi.CreateSolidBrush(Color)));
  }

  uint32_t CurrentColour() const {
    uint32_t rgb = 0;
    for (int i = 0; i < 3; ++i)
      rgb |= static_cast<uint32_t>(std::clamp(TrueRound(FValue[i]), 0, 255)) << (8 * i);
    return rgb;
  }

  void DrawBands() {
    // Both passes must use identical colours to cancel, so the sequence restarts here.
    for (int i = 0; i < 3; ++i) FValue[i] = FStart[i];
    if (Kind() == TBands::Diagonal)
      DrawDiagonal();
    else
      DrawStrips();
  }

  void NextColour() {
    for (int i = 0; i < 3; ++i) FValue[i] += FInc[i];
  }

  void DrawStrips() {
    float offset = 0;
    int32_t from = Kind() == TBands::Vertical ? FBound.Left : FBound.Top;
    // One strip more than FCount starts at the far edge; outside the polygon the second pass
    // removes it again.
    for (int32_t i = 0; i <= FCount; ++i) {
      // Both edges are rounded from the running offset, so neighbours meet without gap or overlap:
      // 3 strips over 10 pixels have edges 0, 3, 7 and 10.
      int32_t a = from + TrueRound(offset), b = from + TrueRound(offset + FSize);
      TRect band = Kind() == TBands::Vertical ? TRect{a, FBound.Top, b, FBound.Bottom}
                                              : TRect{FBound.Left, a, FBound.Right, b};
      if (MeetsRect(band, FClip)) {
        SelectNewBrush(CurrentColour());
        // PatBlt takes its own raster operation and ignores the one set by SetROP2.
        FGdi.PatBlt(FDC, band.Left, band.Top, band.Width(), band.Height(), plat::RopPatInvert);
      }
      offset += FSize;
      NextColour();
    }
  }

  void DrawDiagonal() {
    const TRect& b = FBound;
    int32_t w = std::max(b.Width(), 1), h = std::max(b.Height(), 1);
    // Steps along the vertical sides; nQ counts those along the horizontal ones. A bound of 30 by
    // 10 with 8 bands gives nP 6 and nQ 2.
    int32_t nP = TrueRound(static_cast<double>(w) * FCount / (w + h));
    if (nP == 0) nP = 1;
    int32_t nQ = FCount - nP;
    if (nQ == 0) nQ = 1;
    float sx = static_cast<float>(w) / nQ, sy = static_cast<float>(h) / nP;
    // From the bottom-left corner (5, 6) the vertical steps go up, else down.
    bool fromBottom = FShade == 5 || FShade == 6;
    int32_t startY = fromBottom ? b.Bottom : b.Top, endY = fromBottom ? b.Top : b.Bottom;
    int32_t dir = fromBottom ? -1 : 1;
    // Both paths start at the corner (Left, startY) and lead to the opposite one. This one takes
    // the vertical side first, pathB the horizontal; band i lies between steps i and i + 1 of the
    // two.
    auto pathA = [&](int32_t i) {
      return i < nP ? TPoint{b.Left, startY + dir * TrueRound(i * sy)}
                    : TPoint{b.Left + TrueRound((i - nP) * sx), endY};
    };
    auto pathB = [&](int32_t i) {
      return i < nQ ? TPoint{b.Left + TrueRound(i * sx), startY}
                    : TPoint{b.Right, startY + dir * TrueRound((i - nQ) * sy)};
    };
    for (int32_t i = 0; i < FCount; ++i) {
      TPoint quad[4] = {pathA(i), pathB(i), pathB(i + 1), pathA(i + 1)};
      TRect box;
      PointsBound(quad, 4, box);
      if (MeetsRect(box, FClip)) {
        SelectNewBrush(CurrentColour() | FHigh);
        FGdi.Polygon(FDC, quad, 4);
      }
      NextColour();
    }
  }

  plat::IGdi& FGdi;
  plat::TGdiDC FDC;
  uint8_t FShade;
  TRect FBound, FClip;
  uint32_t FHigh = 0;
  int32_t FStart[3]{}, FEnd[3]{};
  float FInc[3]{}, FValue[3]{};
  int32_t FCount = 1;
  float FSize = 0;
};

// Binds the shade number at compile time, as the procedure's parameters have no place for it.
template <uint8_t Shade>
void Fill(plat::TGdiDC DC, const TGrBrushInfo& Brush, TPoint* Points, int32_t Count) {
  TShadeFill(DC, Shade).Run(Brush, Points, Count);
}

} // namespace

// Entries 0 and 1 run left to right, 2 and 3 top to bottom, 4 and 7 from the top-left corner, 5
// and 6 from the bottom-left.
const TPolygonProc ShadeFill[8] = {Fill<0>, Fill<1>, Fill<2>, Fill<3>,
                                   Fill<4>, Fill<5>, Fill<6>, Fill<7>};
