// What styled painting needs below the styler: pens and brushes cached by colour, RGB to
// hue/saturation/lightness and back, the washed-out highlight colours and brushes of the
// plain (system-colour) look, and small frame routines. Colours are 0x00BBGGRR; a value
// with the top bit set names a system colour by its low bits.
#pragma once
#include <cstdint>

#include "core/coll.h"
#include "core/zyxsys.h"
#include "platform/gdicalls.h"
#include "platform/rect.h"

// The highlight state of a menu item.
enum TMenuHL : uint8_t { mhl_None = 0, mhl_Ordinary = 1, mhl_TopLevelSelected = 2, mhl_Caption = 3 };

// The system colour indexes the unit reads.
enum TSysColorIndex : int32_t { sciMenu = 4, sciHighlight = 13, sciBtnFace = 15,
                                sciBtnShadow = 16, sciBtnHighlight = 20 };

// The sixteen standard colours.
namespace stdcolor {
constexpr uint32_t Black = 0x000000, Maroon = 0x000080, Green = 0x008000, Olive = 0x008080,
                   Navy = 0x800000, Purple = 0x800080, Teal = 0x808000, Gray = 0x808080,
                   White = 0xFFFFFF, Red = 0x0000FF, Lime = 0x00FF00, Yellow = 0x00FFFF,
                   Blue = 0xFF0000, Fuchsia = 0xFF00FF, Aqua = 0xFFFF00, Silver = 0xC0C0C0;
} // namespace stdcolor

// Stock objects and the three pens made at start-up (0 before it and after shut-down).
// Only the white brush is used by the system itself.
inline plat::TGdiObject StockGrayBrush = nullptr, StockLtGrayBrush = nullptr,
                        StockBlackBrush = nullptr, StockWhiteBrush = nullptr,
                        StockWhitePen = nullptr, StockBlackPen = nullptr;
inline plat::TGdiObject GrayPen = nullptr, SilverPen = nullptr, GreenPen = nullptr;

enum TGrType : uint8_t { tgr_Pen = 0, tgr_Brush = 1 };

// A solid pen of width 1 or a solid brush of one colour; deletes it when freed.
class TColorObject : public TBaseObject {
  TBX_CLASS_NAME(TColorObject)
public:
  TColorObject(TGrType aType, uint32_t aColor);
  ~TColorObject() override;
  TColorObject(const TColorObject&) = delete;
  TColorObject& operator=(const TColorObject&) = delete;

  TGrType FgrType;
  plat::TGdiObject FHandle = nullptr;
  uint32_t FColor;
};

// Colour objects sorted by colour as unsigned numbers; owns its items.
class TColorObjects : public TCollOf<TColorObject, TSortedColl> {
  TBX_COLL_CLASS(TColorObjects)
public:
  using TCollOf::TCollOf;
  void* KeyOf(void* Item) const override;
  int32_t Compare(void* Key1, void* Key2) const override;
  // The handle of the colour's object; 0 when there is none.
  plat::TGdiObject SearchColor(uint32_t Color) const;
};

// The current styler's colours and tool-bar option. The styler's unit fills the slots;
// while one is empty the plain look's answer is used: the system's button face, button
// highlight and button shadow colours, and no coloured highlight.
struct TStyledColorsHook {
  uint32_t (*BkColor)() = nullptr;
  uint32_t (*LightColor)() = nullptr;
  uint32_t (*ShadowColor)() = nullptr;
  bool (*OldColoredHighlight)() = nullptr;
};
inline TStyledColorsHook StyledColorsHook;

// Cached pens and brushes: the caller never deletes them. 0 when the system cannot make
// one (a later request tries again) or before start-up.
plat::TGdiObject GetColorPen(uint32_t Color);
plat::TGdiObject GetColorBrush(uint32_t Color);

uint32_t StyledBkColor();
uint32_t StyledLightColor();
uint32_t StyledShadowColor();
plat::TGdiObject StyledBkBrush();
plat::TGdiObject StyledLightPen();
plat::TGdiObject StyledShadowPen();

// Hue, saturation and lightness in 0..1; an achromatic colour gets the hue of blue (2/3).
void RGBToHSL(uint32_t Color, double& H, double& S, double& L);
// Channels rounded to the nearest byte, halves to even.
uint32_t HSLToRGB(double H, double S, double L);

// The styler's shadow colour for its background colour; else each byte 0x40 darker (not
// below 0), a system colour taken by its value.
uint32_t DarkerColor(int32_t Color);
uint32_t HighlightFrameColor();
uint32_t MenuHighlightColor();
uint32_t PressedButtonColor();
uint32_t HighlightPressedButtonColor();
uint32_t ImageShadowColor();

// True when Brush was created and the caller must delete it; False when it is the system's
// button-face brush, which must not be deleted.
bool GetToolbarControlBrush(bool AEnabled, bool AHilighted, bool APressed,
                            plat::TGdiObject& Brush);
// A new brush the caller deletes.
plat::TGdiObject CreateMenuItemBrush(bool AEnabled, TMenuHL AHighlight, bool ATopLevel);

// Kind 0 raised, 1 sunken, others nothing. Right and bottom are drawn on: pass the area's
// rectangle shrunk by one there (ShiftPoint with -1). The DC's pen is put back.
void Draw3DFrame(plat::TGdiDC DC, const TRect& R, int32_t Kind);
void DrawRaisedFrame(plat::TGdiDC DC, const TRect& R);
void DrawSunkenFrame(plat::TGdiDC DC, const TRect& R);
void DrawTwoColorFrame(plat::TGdiDC DC, const TRect& R, uint32_t Color1, uint32_t Color2,
                       int32_t Width);
void ShiftPoint(TPoint& P, int32_t D);

// Start-up: stock objects, the three pens and both caches; shut-down frees them.
void InitColors();
void DoneColors();
