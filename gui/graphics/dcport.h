// The device-context port: the one concrete graphics port. It takes a device context for a
// drawing round, mirrors the state it set there to skip redundant calls, realises pen, brush
// and font lazily, chooses the outline and fill procedures, keeps a four-font cache, clips,
// collects bounds and draws shapes, bitmaps and DIBs. After EndDraw (or destruction) the DC
// holds exactly what it held before, and every object the port made for it is deleted.
#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "gui/graphics/gdiprocs.h"
#include "gui/graphics/portfont.h"

class TFormText;
class TDib;

struct TDCSaveRec {
  plat::TGdiObject sPen = nullptr;
  plat::TGdiObject sBrush = nullptr;
  plat::TGdiObject sFont = nullptr;
};

struct TDCState {
  TRect ClipRect;          // logical units: the DC's clip box
  uint32_t TextColor = 0;  // last set on the DC
  int32_t BkMode = 0;
  int32_t Rop2 = 0;
};

// One entry of the font cache; owns its platform font. The colour is not part of the key.
class TDCFontStyle : public TBaseObject {
  TBX_CLASS_NAME(TDCFontStyle)
public:
  explicit TDCFontStyle(const TPortFont& Font);
  // Superscript and subscript select the same platform font.
  bool IsEqual(const TDCFontStyle& Other) const;

  plat::TGdiObject DCFont = nullptr;
  std::u16string Name;
  uint16_t Style = 0;
  int32_t Height = 0;
  int32_t CustWidth = 0;
  int32_t Escape = 0;
  bool OnlyTT = true;
  int32_t Charset = 0;
};

// Alignment nibbles of bitmaps and text: low nibble horizontal, high nibble vertical.
enum : uint8_t { alLeft = 0x01, alRight = 0x02, alHCenter = 0x03, alTop = 0x10,
                 alBottom = 0x20, alVCenter = 0x30 };
// TransparentStretchDIB: per-pixel alpha instead of a transparent colour.
constexpr uint32_t TranspAlphaChannel = 0xF0000000;

class TDCPort : public TGraphPort {
  TBX_CLASS_NAME(TDCPort)
public:
  TDCPort();
  // Ends a drawing round still open, so the DC is restored and nothing leaks.
  ~TDCPort() override;

  TDCSaveRec SaveInfo;
  TPoint CurrPos;
  std::unique_ptr<TFormText> FormText; // nil when its creation failed
  bool TypingMode = false;
  std::vector<std::unique_ptr<TDCFontStyle>> DCFontList; // oldest first, at most 4
  TGrFontInfo OldGrFont;
  TDCFontStyle* SelDCFont = nullptr; // not owned
  TRect BoundRect;                   // device units
  plat::TGdiObject CurPalette = nullptr;
  bool UsePreciseClipRect = false;
  bool UseAntialiasing = false; // read through GetUseAntialiasing
  TPolylineProc DrawPolyLine = PolylineNone;
  TPolygonProc DrawPolygon = PolygonNone;
  bool UseDefDCFunc = true;
  plat::TGdiDC DC = nullptr;
  plat::TGdiDC MemDC = nullptr; // owned
  TDCState DCInfo;
  int32_t DPI = 0;
  plat::TGdiObject SelectedFont = nullptr;
  float SinEsc = 0, CosEsc = 1;
  bool CollectBounds = false;
  plat::TGdiObject StandardPal = nullptr; // owned
  int32_t ColorBitsPerPixel = 0;

  virtual bool GetUseAntialiasing() { return UseAntialiasing; }
  virtual void SelectLogPen(const plat::TLogPen& LogPen);
  virtual void InitMetrics();
  virtual void CreateMemDC();
  virtual void DeleteMemDC();
  virtual void BeginDraw(plat::TGdiDC ADC);
  virtual void EndDraw();
  virtual void SetClipRect(const TRect* ARect);
  virtual bool CanChangeClipRect();
  virtual void PatBlt(const TRect& ARect);
  virtual void SetPixel(int32_t X, int32_t Y);
  virtual int32_t CalcTextWidth(const std::u16string& AText);
  virtual void PutBitMap(int32_t X, int32_t Y, plat::TGdiObject ABitmap, int32_t AWidth,
                         int32_t AHeight);
  virtual void TransparentStretchDIB(const TRect& DestRect, const void* Bits, void* BitsInfo,
                                     void* Pal, uint32_t TranspColor);
  virtual bool SupportTransparency() { return false; }
  virtual void TransparentLine(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, uint8_t aAlpha);
  virtual void TransparentRectangle(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2,
                                    uint8_t aAlpha);
  virtual void TextOutInside(plat::TGdiDC ADC, int32_t X, int32_t Y, const char16_t* AText,
                             int32_t Count, const int32_t* CharW);

  // Text (dcporttext.cpp).
  void TextOut(int32_t X, int32_t Y, const std::u16string& AText) override;
  // Draws nothing when CharW holds fewer than Count advances.
  void ExtTextOut(int32_t X, int32_t Y, const char16_t* AText, int32_t Count,
                  std::span<const int32_t> CharW) override;
  void ExtTextOutS(int32_t X, int32_t Y, const std::u16string& AText, int32_t Count,
                   std::span<const int32_t> CharW);
  void DrawText(const TRect& ARect, const std::u16string& AText, uint8_t Align) override;
  void BeginTyping() override;
  void EndTyping() override;
  void ClearTyping() override;
  void TypingOut(int32_t X, int32_t Y) override;
  void GetTypingBound(TRect& ABound) override;
  void DrawTyping(TRect& ARect, uint8_t Align) override;
  void TypeText(const std::u16string& AText) override;
  void TextHorFit(uint8_t AJust, int32_t AWidth, const char16_t* BreakChars) override;
  void NewTextLine() override;
  void TypeBitmap(const TDib& ADib);
  void TypeSimpleText(int32_t X, int32_t Y, const std::u16string& AText, bool ABordered,
                      bool AFilled);
  void TypeWrappedText(const std::u16string& AText, TRect ARect, bool ABordered, bool AFilled,
                       bool AAllowExpand);
  void TypeFitText(const std::u16string& AText, TRect ARect, bool ABordered, bool AFilled,
                   bool AAllowExpand);
  void DrawXorText(TRect& ARect, plat::TGdiObject AFont, uint32_t AColor,
                   const std::u16string& AText);
  // One entry per unit: the font selected in ADC has a glyph for it. Empty on failure.
  static std::vector<bool> GetFontSupportedChars(plat::TGdiDC ADC, const std::u16string& AText);
  static bool HasUnsupportedChars(plat::TGdiDC ADC, const std::u16string& AText);

  int32_t PixelsPerInch() override { return DPI; }
  void GetClipRect(TRect& AClipRect) override { AClipRect = DCInfo.ClipRect; }
  void Line(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) override;
  void PolyLine(TPoint* Points, int32_t Count) override;
  void Rectangle(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) override;
  void RoundRect(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t Rx,
                 int32_t Ry) override;
  void Polygon(TPoint* Points, int32_t Count) override;
  void Ellipse(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) override;
  void Arc(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t X3, int32_t Y3, int32_t X4,
           int32_t Y4) override;
  void DrawRegion(void* aRgn) override;
  void EnablePaletteOp() override;
  bool PrivatePalettesEnabled() override;
  void StretchDIB(const TRect& DestRect, const void* Bits, void* BitsInfo, void* Pal) override;
  int32_t SetRop2(int32_t ARop) override;
  void PenChanged() override;
  void BrushChanged() override;
  void FontChanged() override;
  void FontColorChanged() override;
  int32_t GetCurrFontTextWidth(const std::u16string& AText) override {
    return CalcTextWidth(AText);
  }
  void SetCurrentPos(int32_t X, int32_t Y) override { CurrPos = {X, Y}; }
  void GetCurrentPos(int32_t& X, int32_t& Y) override { X = CurrPos.X, Y = CurrPos.Y; }

  using TGraphPort::Line;
  using TGraphPort::PolyLine;
  using TGraphPort::Polygon;
  using TGraphPort::Rectangle;

  bool IsMetafileDC();
  void FillRect(const TRect& ARect);
  // Rectangle in logical units; nothing without a DC.
  void UnionBoundRect(const TRect& ARect);
  void GetSavedBound(TRect& ARect);
  void ClearSavedBound();
  // Answers the palette replaced, nil without a DC or palette.
  plat::TGdiObject SetPalette(plat::TGdiObject APalette);
  void SelectDCFont();
  void ClearFontList();
  void FreeFontList() { ClearFontList(); }
  // ARect receives the rectangle drawn at.
  void DrawBitMap(TRect& ARect, plat::TGdiObject ABitmap, uint8_t Align);
  void DrawBitMap(TRect& ARect, TRect& ABMPRect, plat::TGdiObject ABitmap, uint8_t Align);
  void PutBitMap(int32_t X, int32_t Y, plat::TGdiObject ABitmap);

private:
  int32_t FSavedDC = 0;
  TPolylineProc SolidPolylineProc() const;
  void SetUseDefDCFunc();
  // The common steps before a shape: realise, bound, clip, collect. False: draw nothing.
  bool PrepareShape(TRect Bound, bool NeedPen, bool NeedBrush);
  TRect InclusiveRect(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2);
  void DrawGdiArc(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t X3, int32_t Y3,
                  int32_t X4, int32_t Y4);
  bool ClipAndCollect(TRect& R);
  void BlitBitmap(const TRect& Dest, plat::TGdiObject ABitmap, TPoint Src);
  void RefreshFont();
  void EnsureTransparentBk();
  // The bound turned by the font's escapement when it has one.
  void TurnBound(TRect& R);
  // Draws at (X, Y), or by exclusive-or over Bound with that mix.
  void DrawTextAt(int32_t X, int32_t Y, TRect Bound, const std::u16string& AText);
  void TypeTextInRect(const std::u16string& AText, TRect R, int32_t Mode, bool ABordered,
                      bool AFilled, bool AAllowExpand);
  void DrawSubStrings(int32_t Line, TPoint Origin, int32_t MaxAsc);
};

// The common part of two rectangles; empty (right <= left or bottom <= top) when none.
TRect Intersection(const TRect& A, const TRect& B);
bool IsEmptyRect(const TRect& R);

// Left edge of a span of Size placed in [Lo, Hi) by an alignment nibble (1 low, 2 high,
// 3 centred); any other value keeps Lo.
int32_t AlignedStart(int32_t Lo, int32_t Hi, int32_t Size, uint8_t Nibble);
