// Gradient entries turned into pixels. Banded painters cut a layout rectangle into bands
// along one direction and answer each band's rectangle and colour (equal bands for linear
// parts, geometrically shrinking ones for exponential parts); back ends draw an entry through
// the system's gradient fill, by filling bands with cached solid brushes, or in two halves.
// Every drawing call takes the layout rectangle over which the gradient runs and the draw
// rectangle, the part of it painted now; nothing outside the draw rectangle changes.
#pragma once
#include <cstdint>
#include <memory>

#include "core/cacheage.h"
#include "containers/rbmaps.h"
#include "gui/styling/grstylerparams.h"
#include "platform/gdicalls.h"
#include "platform/rect.h"

// Solid brushes by colour, at most MaxBrushes at a time. When full, the colour asked for
// least often goes (among equal counts the lowest colour, unsigned); use counts are never
// reset, so colours a repaint asks for again and again stay. Owns its brushes.
class TGRBrushCache : public TBaseObject {
  TBX_CLASS_NAME(TGRBrushCache)
public:
  static constexpr int32_t MaxBrushes = 21;
  TGRBrushCache();
  ~TGRBrushCache() override;
  TGRBrushCache(const TGRBrushCache&) = delete;
  TGRBrushCache& operator=(const TGRBrushCache&) = delete;

  // A solid brush of C owned by the cache; 0 when the system cannot make one (nothing is
  // kept or counted then, and a later call tries again).
  plat::TGdiObject Get(uint32_t C);
  int32_t Count() const { return fC2Br.Count(); }

private:
  TUseCountAge fAge{MaxBrushes, 1};
  TPtrUI2PtrUIRBMap fC2Br;
};

// A banded painter. Band indexes count from the first band that touches the draw rectangle.
class TGradientPainter : public TBaseObject {
  TBX_CLASS_NAME(TGradientPainter)
public:
  virtual uint32_t GetBandColor(uint16_t AnInd) const = 0;
  // The bands that touch the draw rectangle.
  virtual uint16_t GetBandCount() const = 0;
  // The band's rectangle clipped to the draw rectangle; false when that is empty.
  virtual bool GetRect(uint16_t AnInd, TRect& ARect) const = 0;
  // The part of the layout rectangle to paint (initially all of it).
  virtual void SetDrawRect(const TRect& aRect) = 0;

  // A linear or exponential painter of one part in ASteps bands (0 counts as 1) over aRect;
  // nil for another method.
  static std::unique_ptr<TGradientPainter> CreateGradient(const TSimpleGradRec& ARec,
                                                          uint16_t ASteps, const TRect& aRect);
  // Count 1: the first part over aRect; Count 2: the two parts over the two halves of aRect
  // in StepsNumber / 2 bands each; nil for any other count or a part it cannot paint.
  static std::unique_ptr<TGradientPainter> CreateGradient(const TGradientParamRec& ARec,
                                                          const TRect& aRect);
};

// One part of a gradient. The bands together cover the extent along the direction plus
// one pixel (the right or bottom edge included); neighbouring band rectangles overlap by a
// pixel so that rounding leaves no gaps. A layout rectangle of negative extent has no bands.
class TSingleGradient : public TGradientPainter {
  TBX_CLASS_NAME(TSingleGradient)
public:
  uint32_t GetBandColor(uint16_t AnInd) const override;
  uint16_t GetBandCount() const override { return fCount; }
  bool GetRect(uint16_t AnInd, TRect& ARect) const override;
  void SetDrawRect(const TRect& aRect) override;

  // Start and end coordinate of band AnInd along the direction, measured from Origin.
  virtual void GetBandBounds(uint16_t AnInd, int32_t Origin, int32_t& AStart,
                             int32_t& AEnd) const = 0;
  // The band at coordinate Pos.
  virtual uint16_t GetBandIndex(int32_t Pos, int32_t Origin) const = 0;

protected:
  // N: the bands asked for (0 counts as 1), at most the extent plus one; MinBands raises it.
  TSingleGradient(const TSimpleGradRec& ARec, uint16_t ASteps, const TRect& aRect,
                  int32_t MinBands);
  // The extent along the direction plus one: the pixels the bands cover.
  int64_t Span() const { return fSpan; }

  int32_t fStartColor[3]{};
  double fStepColor[3]{};
  TRect fRectP, fDrawRect;
  TGRGradientDirection fDirection;
  uint16_t fCount = 0;
  uint16_t fOffset = 0;

private:
  int64_t fSpan = 0;
};

// Equally wide bands.
class TLinearGradient : public TSingleGradient {
  TBX_CLASS_NAME(TLinearGradient)
public:
  TLinearGradient(const TSimpleGradRec& ARec, uint16_t ASteps, const TRect& aRect);
  void GetBandBounds(uint16_t AnInd, int32_t Origin, int32_t& AStart,
                     int32_t& AEnd) const override;
  uint16_t GetBandIndex(int32_t Pos, int32_t Origin) const override;

private:
  double fStepP = 0; // the band width
};

// At least five bands; the first is the widest, each next one (N - 4) / N times as wide.
class TExpGradient : public TSingleGradient {
  TBX_CLASS_NAME(TExpGradient)
public:
  TExpGradient(const TSimpleGradRec& ARec, uint16_t ASteps, const TRect& aRect);
  void GetBandBounds(uint16_t AnInd, int32_t Origin, int32_t& AStart,
                     int32_t& AEnd) const override;
  uint16_t GetBandIndex(int32_t Pos, int32_t Origin) const override;

private:
  double fExpP = 0;  // ln of the ratio of neighbouring band widths
  double fStepP = 0; // that ratio
  double fStepQ = 0; // the scale (negative)
};

// Two parts over the two halves of the layout rectangle; the bands of the first come first.
class TDoubleGradient : public TGradientPainter {
  TBX_CLASS_NAME(TDoubleGradient)
public:
  TDoubleGradient(std::unique_ptr<TGradientPainter> AGrad1,
                  std::unique_ptr<TGradientPainter> AGrad2);
  uint32_t GetBandColor(uint16_t AnInd) const override;
  uint16_t GetBandCount() const override;
  bool GetRect(uint16_t AnInd, TRect& ARect) const override;
  void SetDrawRect(const TRect& aRect) override;

private:
  std::unique_ptr<TGradientPainter> fGrad1, fGrad2;
};

// The two halves of aRect cut across the direction at the middle (rounded down): the first
// ends where the second begins. For another direction both halves are aRect.
void SplitRectAtMiddle(const TRect& aRect, TGRGradientDirection ADirection, TRect& AFirst,
                       TRect& ASecond);

// A drawing back end of one entry, made for one drawing call.
class TConjugatedGradient : public TBaseObject {
  TBX_CLASS_NAME(TConjugatedGradient)
public:
  explicit TConjugatedGradient(const TGradientParamRec& AParams) : fParams(AParams) {}
  // Paints the part aDrawRect of the gradient laid out over ARect; an empty ARect paints
  // nothing.
  virtual void Draw(plat::TGdiDC DC, const TRect& ARect, const TRect& aDrawRect) = 0;

  // Count 1: the system fill for a linear part, bands of cached brushes for an exponential
  // one; Count 2: the system fill when both parts are linear, else two halves. Nil for any
  // other count or method (the built-in entry with Count 0 paints nothing).
  static std::unique_ptr<TConjugatedGradient> CreateGradient(const TGradientParamRec& ARec,
                                                              TGRBrushCache& ABrCache);

  const TGradientParamRec& Params() const { return fParams; }

protected:
  TGradientParamRec fParams;
};

// The system's rectangle gradient fill; kept inside the draw rectangle by clipping.
class TSysLinearGradient : public TConjugatedGradient {
  TBX_CLASS_NAME(TSysLinearGradient)
public:
  using TConjugatedGradient::TConjugatedGradient;
  void Draw(plat::TGdiDC DC, const TRect& ARect, const TRect& aDrawRect) override;
};

// The bands of a banded painter that touch the DC's clip box and the draw rectangle, each
// filled with a brush of the cache.
class TOwnGradient : public TConjugatedGradient {
  TBX_CLASS_NAME(TOwnGradient)
public:
  TOwnGradient(const TGradientParamRec& AParams, TGRBrushCache& ABrCache)
      : TConjugatedGradient(AParams), fBrCache(ABrCache) {}
  void Draw(plat::TGdiDC DC, const TRect& ARect, const TRect& aDrawRect) override;

private:
  TGRBrushCache& fBrCache;
};

// Each half of the layout rectangle drawn by its own back end (one part each).
class TParaGradient : public TConjugatedGradient {
  TBX_CLASS_NAME(TParaGradient)
public:
  TParaGradient(const TGradientParamRec& AParams, TGRBrushCache& ABrCache);
  void Draw(plat::TGdiDC DC, const TRect& ARect, const TRect& aDrawRect) override;

private:
  std::unique_ptr<TConjugatedGradient> fGrad1, fGrad2;
};

// The styler's way to paint an entry: a back end for Rec draws the part DrawRect of the
// gradient over LayoutRect and is freed. False when Rec has no back end (nothing painted).
bool DrawGradient(plat::TGdiDC DC, const TRect& LayoutRect, const TRect& DrawRect,
                  const TGradientParamRec& Rec, TGRBrushCache& ABrCache);
