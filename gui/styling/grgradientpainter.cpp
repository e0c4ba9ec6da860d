/*
 * Paints one-part and two-part colour gradients on a GDI device context. DrawGradient picks a back
 * end: the system's gradient fill when the parts are linear, bands of solid brushes for an
 * exponential part, or two halves with a back end each for a mix. The banded path builds a painter
 * over the whole layout, narrows it with SetDrawRect, then asks for the band count, each rectangle
 * and each colour, in that order, because narrowing changes the offset and count the other answers
 * rest on. Colours and positions are worked out from the full layout, so a partial repaint matches
 * a complete one.
 */
#include "gui/styling/grgradientpainter.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "gui/graphics/dcport.h"

namespace {

// The system's Round: halves to even (the default rounding mode), kept inside 32 bits.
int32_t Round(double X) {
  double r = std::nearbyint(X);
  // Clamped while still a double, because converting a value outside the target's range to an
  // integer is undefined.
  return static_cast<int32_t>(std::clamp(r, double(std::numeric_limits<int32_t>::min()),
                                         double(std::numeric_limits<int32_t>::max())));
}

// Trunc of a band index: toward zero, kept inside 16 bits.
uint16_t TruncIndex(double X) {
  if (!(X > 0)) return 0; // also NaN
  return static_cast<uint16_t>(std::min(X, 65535.0));
}

uint32_t Channel(uint32_t C, int I) { return (C >> (8 * I)) & 0xFF; }

} // namespace

// ---- brush cache ----

TGRBrushCache::TGRBrushCache() = default;

// The map holds the brushes as plain integers, so they must be deleted by hand. This goes through
// the GDI in force at destruction, which has to be the one that made them.
TGRBrushCache::~TGRBrushCache() {
  for (uintptr_t k : fC2Br.GetKeys())
    plat::Gdi().DeleteObject(reinterpret_cast<plat::TGdiObject>(fC2Br.GetValue(k)));
}

plat::TGdiObject TGRBrushCache::Get(uint32_t C) {
  uintptr_t brush = 0;
  if (!fC2Br.Search(C, brush)) {
    // Room is made before the new brush is created, so the cache does not exceed MaxBrushes even
    // for a moment.
    if (fC2Br.Count() >= MaxBrushes) {
      void* old = fAge.Old(); // the least used; the key 0 is black
      auto k = reinterpret_cast<uintptr_t>(old);
      fAge.Delete(old);
      // The handle is read through the map, so this must come before FreeKey drops the entry.
      plat::Gdi().DeleteObject(reinterpret_cast<plat::TGdiObject>(fC2Br.GetValue(k)));
      fC2Br.FreeKey(k);
    }
    plat::TGdiObject made = plat::Gdi().CreateSolidBrush(C);
    if (!made) return nullptr; // counts stay in step with the brushes held
    brush = reinterpret_cast<uintptr_t>(made);
    fC2Br.SetValue(C, brush);
  }
  // Hits and new colours both count as a use. The colour is only disguised as a pointer to serve
  // as a key and is not dereferenced. The returned brush stays valid until a later Get evicts it,
  // so callers use it at once.
  fAge.Use(reinterpret_cast<void*>(static_cast<uintptr_t>(C)));
  return reinterpret_cast<plat::TGdiObject>(brush);
}

// ---- banded painters ----

std::unique_ptr<TGradientPainter> TGradientPainter::CreateGradient(const TSimpleGradRec& ARec,
                                                                   uint16_t ASteps,
                                                                   const TRect& aRect) {
  switch (ARec.Method) {
  case gradLinear: return std::make_unique<TLinearGradient>(ARec, ASteps, aRect);
  case gradExp: return std::make_unique<TExpGradient>(ARec, ASteps, aRect);
  }
  return nullptr;
}

std::unique_ptr<TGradientPainter> TGradientPainter::CreateGradient(const TGradientParamRec& ARec,
                                                                   const TRect& aRect) {
  if (ARec.Count == 1) return CreateGradient(ARec.Params[0], ARec.StepsNumber, aRect);
  if (ARec.Count != 2) return nullptr;
  // An odd number loses a step: 11 gives 5 and 5. A single step gives 0 and 0, which each part
  // then takes as one band.
  uint16_t half = ARec.StepsNumber >> 1;
  TRect r1, r2;
  SplitRectAtMiddle(aRect, ARec.Params[0].Direction, r1, r2);
  auto g1 = CreateGradient(ARec.Params[0], half, r1);
  auto g2 = CreateGradient(ARec.Params[1], half, r2);
  // TDoubleGradient calls both painters without a null check, so one part that cannot be painted
  // rejects the whole entry.
  if (!g1 || !g2) return nullptr;
  return std::make_unique<TDoubleGradient>(std::move(g1), std::move(g2));
}

TSingleGradient::TSingleGradient(const TSimpleGradRec& ARec, uint16_t ASteps, const TRect& aRect,
                                 int32_t MinBands)
    : fRectP(aRect), fDrawRect(aRect), fDirection(ARec.Direction) {
  // Taken in 64 bits, since the difference of two 32-bit coordinates can overflow. A direction
  // that is neither horizontal nor vertical keeps extent 0 and so a span of one.
  int64_t extent = 0;
  if (fDirection == gdHorizontal) extent = int64_t(aRect.Right) - aRect.Left;
  else if (fDirection == gdVertical) extent = int64_t(aRect.Bottom) - aRect.Top;
  // The extra pixel keeps the right or bottom edge inside the last band: over 0 to 99 in 10 bands
  // the width is 10, and position 99 gives 9.9, band 9.
  fSpan = extent + 1;
  int64_t n = ASteps ? ASteps : 1;
  if (fSpan < n) n = fSpan;
  if (n <= 0) n = 0; // a reversed rectangle: no bands at all
  else if (n < MinBands) n = MinBands;
  fCount = static_cast<uint16_t>(n);
  for (int c = 0; c < 3; ++c) {
    fStartColor[c] = static_cast<int32_t>(Channel(ARec.Color[0], c));
    int32_t delta = static_cast<int32_t>(Channel(ARec.Color[1], c)) - fStartColor[c];
    // Divided by the number of bands, not by one less, so the last band stops a step short of the
    // end colour.
    fStepColor[c] = n ? double(delta) / double(n) : 0.0;
  }
}

uint32_t TSingleGradient::GetBandColor(uint16_t AnInd) const {
  // fOffset turns an index within the draw rectangle into one within the whole layout, which keeps
  // a band's colour the same however little is painted.
  double k = double(AnInd) + fOffset;
  uint32_t color = 0;
  for (int c = 0; c < 3; ++c) {
    // Only the product is rounded, before the start is added: start 1 and product 2.5 give 1 + 2 =
    // 3, while rounding the sum 3.5 would give 4.
    int32_t v = Round(k * fStepColor[c]) + fStartColor[c];
    color |= static_cast<uint32_t>(std::clamp(v, 0, 255)) << (8 * c);
  }
  return color;
}

bool TSingleGradient::GetRect(uint16_t AnInd, TRect& ARect) const {
  TRect r = fRectP;
  auto band = static_cast<uint16_t>(AnInd + fOffset);
  if (fDirection == gdHorizontal) GetBandBounds(band, fRectP.Left, r.Left, r.Right);
  else if (fDirection == gdVertical) GetBandBounds(band, fRectP.Top, r.Top, r.Bottom);
  // Grown by a pixel so that neighbouring bands overlap and rounding leaves no gaps.
  if (r.Right < std::numeric_limits<int32_t>::max()) ++r.Right;
  if (r.Bottom < std::numeric_limits<int32_t>::max()) ++r.Bottom;
  // Cuts off the pixel added above wherever it leaves the draw rectangle, across the direction as
  // well as along it.
  ARect = Intersection(r, fDrawRect);
  return !IsEmptyRect(ARect);
}

void TSingleGradient::SetDrawRect(const TRect& aRect) {
  // Starts from the layout rectangle and not from the previous draw rectangle, so a later call may
  // widen the area again.
  fDrawRect = Intersection(fRectP, aRect);
  if (IsEmptyRect(fDrawRect)) {
    fOffset = 0;
    fCount = 0;
    return;
  }
  bool vertical = fDirection == gdVertical;
  int32_t origin = vertical ? fRectP.Top : fRectP.Left;
  fOffset = GetBandIndex(vertical ? fDrawRect.Top : fDrawRect.Left, origin);
  // Taken at the exclusive edge, so the last band may only begin there and have nothing to paint:
  // with 10-pixel bands, 35 to 50 counts bands 3, 4 and 5, and GetRect answers false for band 5.
  uint16_t last = GetBandIndex(vertical ? fDrawRect.Bottom : fDrawRect.Right, origin);
  fCount = static_cast<uint16_t>(last - fOffset + 1);
}

TLinearGradient::TLinearGradient(const TSimpleGradRec& ARec, uint16_t ASteps, const TRect& aRect)
    : TSingleGradient(ARec, ASteps, aRect, 1) {
  bool directed = fDirection == gdHorizontal || fDirection == gdVertical;
  // Zero marks a painter without direction or bands, and GetBandIndex tests for it before
  // dividing.
  fStepP = directed && fCount ? double(Span()) / fCount : 0.0;
}

void TLinearGradient::GetBandBounds(uint16_t AnInd, int32_t Origin, int32_t& AStart,
                                    int32_t& AEnd) const {
  AStart = Round(AnInd * fStepP + Origin);
  // Measured from the rounded start, so it can fall a pixel short of the next band: with a width
  // of 3.33, band 1 runs 3 to 6 and band 2 starts at 7. The pixel added in GetRect closes that
  // gap.
  AEnd = Round(AStart + fStepP);
}

uint16_t TLinearGradient::GetBandIndex(int32_t Pos, int32_t Origin) const {
  if (fStepP == 0) return 0;
  return TruncIndex((double(Pos) - Origin) / fStepP);
}

TExpGradient::TExpGradient(const TSimpleGradRec& ARec, uint16_t ASteps, const TRect& aRect)
    : TSingleGradient(ARec, ASteps, aRect, 5) {
  bool directed = fDirection == gdHorizontal || fDirection == gdVertical;
  if (!directed || fCount == 0) return;
  double n = fCount;
  // The ratio (n - 4) / n needs n above 4, hence the minimum of five passed to the base. Five
  // bands give 1/5.
  fExpP = std::log((n - 4) / n);
  // Chosen so that the n shrinking widths add up to the span. The power is below 1, which makes
  // the scale negative: span 100 in five bands gives about -100.03.
  fStepQ = double(Span()) / (std::exp(n * fExpP) - 1);
  fStepP = std::exp(fExpP);
}

void TExpGradient::GetBandBounds(uint16_t AnInd, int32_t Origin, int32_t& AStart,
                                 int32_t& AEnd) const {
  // Band i starts at Q * (r^i - 1) and ends where the same formula puts band i + 1, so bands meet
  // exactly. With Q = -100.03 and r = 1/5 the starts are 0, 80, 96 and 99.
  double t = std::exp(AnInd * fExpP) * fStepQ;
  AStart = Round(t - fStepQ) + Origin;
  AEnd = Round(t * fStepP - fStepQ) + Origin;
}

uint16_t TExpGradient::GetBandIndex(int32_t Pos, int32_t Origin) const {
  if (fExpP == 0 || fStepQ == 0) return 0;
  // Inverts the start formula: the ratio is r^i, and its logarithm over ln r gives i. For position
  // 90 with Q = -100.03 the ratio is 0.1003 and i is 1.43, band 1.
  double ratio = (double(Pos) - Origin + fStepQ) / fStepQ;
  if (!(ratio > 0)) return static_cast<uint16_t>(fCount ? fCount - 1 : 0);
  return TruncIndex(std::log(ratio) / fExpP);
}

TDoubleGradient::TDoubleGradient(std::unique_ptr<TGradientPainter> AGrad1,
                                 std::unique_ptr<TGradientPainter> AGrad2)
    : fGrad1(std::move(AGrad1)), fGrad2(std::move(AGrad2)) {}

uint32_t TDoubleGradient::GetBandColor(uint16_t AnInd) const {
  // Read on each call, because SetDrawRect changes it. When the draw rectangle misses the first
  // half it is 0, and index 0 already means the second part.
  uint16_t first = fGrad1->GetBandCount();
  return AnInd < first ? fGrad1->GetBandColor(AnInd)
                       : fGrad2->GetBandColor(static_cast<uint16_t>(AnInd - first));
}

uint16_t TDoubleGradient::GetBandCount() const {
  return static_cast<uint16_t>(fGrad1->GetBandCount() + fGrad2->GetBandCount());
}

bool TDoubleGradient::GetRect(uint16_t AnInd, TRect& ARect) const {
  uint16_t first = fGrad1->GetBandCount();
  return AnInd < first ? fGrad1->GetRect(AnInd, ARect)
                       : fGrad2->GetRect(static_cast<uint16_t>(AnInd - first), ARect);
}

void TDoubleGradient::SetDrawRect(const TRect& aRect) {
  // Both get the same rectangle, as each part intersects it with its own half.
  fGrad1->SetDrawRect(aRect);
  fGrad2->SetDrawRect(aRect);
}

void SplitRectAtMiddle(const TRect& aRect, TGRGradientDirection ADirection, TRect& AFirst,
                       TRect& ASecond) {
  AFirst = ASecond = aRect;
  // Signed halving, rounded down: negative coordinates stay in place.
  if (ADirection == gdHorizontal) {
    auto m = static_cast<int32_t>((int64_t(aRect.Left) + aRect.Right) >> 1);
    AFirst.Right = ASecond.Left = m;
  } else if (ADirection == gdVertical) {
    auto m = static_cast<int32_t>((int64_t(aRect.Top) + aRect.Bottom) >> 1);
    AFirst.Bottom = ASecond.Top = m;
  }
}

// ---- back ends ----

std::unique_ptr<TConjugatedGradient> TConjugatedGradient::CreateGradient(
    const TGradientParamRec& ARec, TGRBrushCache& ABrCache) {
  if (ARec.Count == 1) {
    switch (ARec.Params[0].Method) {
    case gradLinear: return std::make_unique<TSysLinearGradient>(ARec);
    case gradExp: return std::make_unique<TOwnGradient>(ARec, ABrCache);
    }
    return nullptr;
  }
  if (ARec.Count == 2) {
    if (ARec.Params[0].Method == gradLinear && ARec.Params[1].Method == gradLinear)
      return std::make_unique<TSysLinearGradient>(ARec);
    return std::make_unique<TParaGradient>(ARec, ABrCache);
  }
  return nullptr;
}

namespace {

plat::TTriVertex Vertex(int32_t X, int32_t Y, uint32_t Color) {
  // The system's vertices take 16-bit channels, so the 8-bit value goes into the high byte: 0x12
  // becomes 0x1200.
  auto c16 = [&](int I) { return static_cast<uint16_t>(Channel(Color, I) << 8); };
  return {X, Y, c16(0), c16(1), c16(2), 0};
}

bool Contains(const TRect& Outer, const TRect& Inner) {
  return Outer.Left <= Inner.Left && Outer.Top <= Inner.Top && Outer.Right >= Inner.Right &&
         Outer.Bottom >= Inner.Bottom;
}

} // namespace

void TSysLinearGradient::Draw(plat::TGdiDC DC, const TRect& ARect, const TRect& aDrawRect) {
  if (IsEmptyRect(ARect) || (fParams.Count != 1 && fParams.Count != 2)) return;
  const auto& p1 = fParams.Params[0];
  const auto& p2 = fParams.Params[1];
  plat::TTriVertex v[4];
  // Each pair names the upper left and lower right vertex of one rectangle. With a single part
  // only the first pair is passed on.
  plat::TGradientRect mesh[2] = {{0, 1}, {2, 3}};
  uint32_t nv = 2, nmesh = 1;
  if (fParams.Count == 1) {
    v[0] = Vertex(ARect.Left, ARect.Top, p1.Color[0]);
    v[1] = Vertex(ARect.Right, ARect.Bottom, p1.Color[1]);
  } else {
    nv = 4, nmesh = 2;
    if (p1.Direction == gdHorizontal) {
      auto m = static_cast<int32_t>((int64_t(ARect.Left) + ARect.Right) / 2);
      v[0] = Vertex(ARect.Left, ARect.Top, p1.Color[0]);
      v[1] = Vertex(m, ARect.Bottom, p1.Color[1]);
      v[2] = Vertex(m, ARect.Top, p2.Color[0]);
      v[3] = Vertex(ARect.Right, ARect.Bottom, p2.Color[1]);
    } else {
      auto m = static_cast<int32_t>((int64_t(ARect.Top) + ARect.Bottom) / 2);
      v[0] = Vertex(ARect.Left, ARect.Top, p1.Color[0]);
      v[1] = Vertex(ARect.Right, m, p1.Color[1]);
      v[2] = Vertex(ARect.Left, m, p2.Color[0]);
      v[3] = Vertex(ARect.Right, ARect.Bottom, p2.Color[1]);
    }
  }
  // The second part's direction is not consulted.
  uint32_t mode = p1.Direction == gdHorizontal ? plat::GradientFillRectH : plat::GradientFillRectV;
  auto& gdi = plat::Gdi();
  if (Contains(aDrawRect, ARect)) {
    gdi.GradientFill(DC, v, nv, mesh, nmesh, mode);
    return;
  }
  // Only the draw rectangle may change: the fill runs clipped to it, with the DC's own clip
  // region (or none) put back afterwards.
  TRect part = Intersection(ARect, aDrawRect);
  if (IsEmptyRect(part)) return;
  int32_t saved = gdi.SaveDC(DC);
  // Without a saved state the clip could not be put back, so nothing is drawn.
  if (!saved) return;
  gdi.IntersectClipRect(DC, part.Left, part.Top, part.Right, part.Bottom);
  // The vertices still span the whole layout. Shrinking them to the part would squeeze the full
  // colour run into it.
  gdi.GradientFill(DC, v, nv, mesh, nmesh, mode);
  gdi.RestoreDC(DC, saved);
}

void TOwnGradient::Draw(plat::TGdiDC DC, const TRect& ARect, const TRect& aDrawRect) {
  if (IsEmptyRect(ARect)) return;
  auto painter = TGradientPainter::CreateGradient(fParams, ARect);
  if (!painter) return;
  auto& gdi = plat::Gdi();
  TRect visible = aDrawRect, box;
  // A result of 0 means the clip box could not be read, and the draw rectangle alone then sets the
  // limit.
  if (gdi.GetClipBox(DC, box) != 0) visible = Intersection(box, aDrawRect);
  painter->SetDrawRect(visible);
  TRect band;
  // Ascending order matters, because each band paints over the extra pixel of the one before.
  for (uint16_t i = 0, n = painter->GetBandCount(); i < n; ++i)
    if (painter->GetRect(i, band)) gdi.FillRect(DC, band, fBrCache.Get(painter->GetBandColor(i)));
}

TParaGradient::TParaGradient(const TGradientParamRec& AParams, TGRBrushCache& ABrCache)
    : TConjugatedGradient(AParams) {
  auto backEnd = [&](const TSimpleGradRec& Part) -> std::unique_ptr<TConjugatedGradient> {
    // The copy keeps the full StepsNumber, so each half gets all the steps here, while a banded
    // painter of two parts gives each half of them.
    TGradientParamRec one = AParams;
    one.Count = 1;
    one.Params[0] = Part;
    if (Part.Method == gradLinear) return std::make_unique<TSysLinearGradient>(one);
    return std::make_unique<TOwnGradient>(one, ABrCache);
  };
  fGrad1 = backEnd(AParams.Params[0]);
  fGrad2 = backEnd(AParams.Params[1]);
}

void TParaGradient::Draw(plat::TGdiDC DC, const TRect& ARect, const TRect& aDrawRect) {
  TRect halves[2];
  SplitRectAtMiddle(ARect, fParams.Params[0].Direction, halves[0], halves[1]);
  TConjugatedGradient* grads[2] = {fGrad1.get(), fGrad2.get()};
  for (int i = 0; i < 2; ++i) {
    TRect part = Intersection(halves[i], aDrawRect);
    // The back end gets the whole half as its layout, with only the visible part to paint, so its
    // colours still run from one end of the half to the other.
    if (!IsEmptyRect(part)) grads[i]->Draw(DC, halves[i], part);
  }
}

bool DrawGradient(plat::TGdiDC DC, const TRect& LayoutRect, const TRect& DrawRect,
                  const TGradientParamRec& Rec, TGRBrushCache& ABrCache) {
  auto backEnd = TConjugatedGradient::CreateGradient(Rec, ABrCache);
  if (!backEnd) return false;
  backEnd->Draw(DC, LayoutRect, DrawRect);
  // True says that a back end was found, not that pixels changed: an empty or disjoint rectangle
  // ends here too.
  return true;
}
