// Colours, fonts, brushes, pens, the canvas and a minimal bitmap of the window framework.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/gdi.h"
#include "platform/gdicalls.h"
#include "platform/object.h"

// A colour reference (red in the low byte), or with the top bit set a system colour whose
// index is the low byte.
using TColor = int32_t;
constexpr TColor clBlack = 0x000000, clWhite = 0xFFFFFF, clRed = 0x0000FF, clNone = 0x1FFFFFFF;
constexpr TColor SysColor(int32_t Index) { return static_cast<TColor>(0x80000000u | Index); }
constexpr TColor clBtnFace = SysColor(15), clWindow = SysColor(5), clWindowText = SysColor(8),
                 clBtnText = SysColor(18), clBtnShadow = SysColor(16),
                 clBtnHighlight = SysColor(20), clGrayText = SysColor(17),
                 clWindowFrame = SysColor(6), clGray = 0x808080;
constexpr TColor clHighlight = SysColor(13), clHighlightText = SysColor(14),
                 clInfoText = SysColor(23), clInfoBk = SysColor(24);

// The RGB value of a colour; system colours go through SysColorToRGBHook when it is set.
uint32_t ColorToRGB(TColor Color);

enum TFontStyle : uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

class TFont : public TObject {
  TBX_CLASS_NAME(TFont)
public:
  TFont();
  ~TFont() override;
  TFont(const TFont&) = delete;
  TFont& operator=(const TFont&) = delete;
  void Assign(const TFont& Other);
  // The face, height and style of a system font record (a weight of 700 or more is bold;
  // a height of 0, the system's default, keeps the font's own).
  void AssignLogFont(const plat::TLogFontW& Log);

  std::u16string Name = u"MS Sans Serif";
  TColor Color = clWindowText;
  uint8_t Style = 0;
  // Pixel height; negative: character height as the system takes it.
  int32_t Height() const { return FHeight; }
  void SetHeight(int32_t Value);
  // Points, from and to the screen's pixels per inch.
  int32_t Size() const;
  void SetSize(int32_t Points);
  plat::TFontHandle Handle();

private:
  int32_t FHeight = -11;
  plat::TFontHandle FHandle = nullptr;
  plat::TFontSpec FMade;
};

class TBrush : public TObject {
  TBX_CLASS_NAME(TBrush)
public:
  TColor Color = clWhite;
};

class TPen : public TObject {
  TBX_CLASS_NAME(TPen)
public:
  TColor Color = clBlack;
};

class TCanvas : public TObject {
  TBX_CLASS_NAME(TCanvas)
public:
  plat::TDCHandle Handle() const { return FHandle; }
  void SetHandle(plat::TDCHandle DC);
  TFont& Font() { return FFont; }
  TBrush& Brush() { return FBrush; }
  TPen& Pen() { return FPen; }
  void FillRect(const TRect& R);
  void FrameRect(const TRect& R); // in the pen's colour
  void TextOut(int32_t X, int32_t Y, const std::u16string& Text);
  int32_t TextWidth(const std::u16string& Text);
  int32_t TextHeight(const std::u16string& Text);
  // Text in a rectangle by the system's drawing flags, on the brush's colour; with
  // DT_CALCRECT only R is widened to the text.
  void DrawText(const std::u16string& Text, TRect& R, uint32_t Flags);
  // A control's caption on one line as the system's controls show it: "&x" as an
  // underlined x, "&&" as "&". CaptionExtent is the room it takes; DrawCaption centres it
  // in R in the font's colour, over what is there.
  TPoint CaptionExtent(const std::u16string& Caption);
  void DrawCaption(const std::u16string& Caption, const TRect& R);
  // A frame Width pixels wide: top and left edges in TopLeft, bottom and right in
  // BottomRight.
  void Frame3D(const TRect& R, TColor TopLeft, TColor BottomRight, int32_t Width = 1);

private:
  void SelectFont();
  plat::TDCHandle FHandle = nullptr;
  plat::TFontHandle FOldFont = nullptr;
  TFont FFont;
  TBrush FBrush;
  TPen FPen;
};

// A 32-bit bitmap whose pixels can be read (0x00RRGGBB).
class TBitmap : public TObject {
  TBX_CLASS_NAME(TBitmap)
public:
  TBitmap() = default;
  ~TBitmap() override;
  TBitmap(const TBitmap&) = delete;
  TBitmap& operator=(const TBitmap&) = delete;
  bool SetSize(int32_t Width, int32_t Height);
  // Becomes a copy of Source's size and pixels (empty when Source is); false when no
  // bitmap could be made.
  bool Assign(const TBitmap& Source);
  int32_t Width() const { return FDib.Width; }
  int32_t Height() const { return FDib.Height; }
  bool Empty() const { return !FDib.Bits; }
  TCanvas& Canvas() { return FCanvas; }
  uint32_t Pixel(int32_t X, int32_t Y) const;
  // The colour that stands for "no pixel" in a glyph: its lower-left pixel, as a colour
  // reference (red in the low byte).
  uint32_t TransparentColor() const;
  // The client area of a window as the screen shows it, at the bitmap's corner.
  bool CopyFromWindow(plat::TWndHandle Wnd);

private:
  plat::TDibSection FDib;
  TCanvas FCanvas;
};
