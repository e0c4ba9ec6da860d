// Dialog base units and the conversion between dialog units and pixels. Base units are one
// 32-bit value: the horizontal unit bx in the low 16 bits, the vertical unit by in the high
// 16 bits, both read back as signed 16-bit values.
#pragma once
#include <cstdint>
#include <string>

#include "platform/rect.h"
#include "platform/wndsys.h"

using TDialogBaseUnits = int32_t;

constexpr TDialogBaseUnits MakeDialogBaseUnits(int32_t Bx, int32_t By) {
  return static_cast<int32_t>((static_cast<uint32_t>(By & 0xFFFF) << 16) |
                              static_cast<uint32_t>(Bx & 0xFFFF));
}
constexpr int32_t BaseUnitX(TDialogBaseUnits U) { return static_cast<int16_t>(U & 0xFFFF); }
constexpr int32_t BaseUnitY(TDialogBaseUnits U) {
  return static_cast<int16_t>(static_cast<uint32_t>(U) >> 16);
}

// The 52 letters whose width gives the horizontal unit.
inline constexpr char16_t BaseUnitLetters[] =
    u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
// bx = ((width of the letters div 26) + 1) div 2 + 1 and by = the character height.
TDialogBaseUnits BaseUnitsFromMetrics(int32_t LettersWidth, int32_t CharHeight);

// x' = x * bx div 4, y' = y * by div 8, and back; truncating toward zero. A rectangle
// converts its corner as a point and its width and height on their own.
int32_t DlgToPixX(int32_t X, TDialogBaseUnits U);
int32_t DlgToPixY(int32_t Y, TDialogBaseUnits U);
int32_t PixToDlgX(int32_t X, TDialogBaseUnits U);
int32_t PixToDlgY(int32_t Y, TDialogBaseUnits U);
TPoint DlgToPix(TPoint P, TDialogBaseUnits U);
TPoint PixToDlg(TPoint P, TDialogBaseUnits U);
TRect DlgToPix(const TRect& R, TDialogBaseUnits U);
TRect PixToDlg(const TRect& R, TDialogBaseUnits U);

// Measured base units. The native build has no fonts: its default units are 4 and 8, so
// that dialog units and pixels coincide.
// Of the platform's default font on the screen, measured once.
TDialogBaseUnits DefaultDialogBaseUnits();
// Of the font a window answers to WM_GETFONT, on that window; the default without one.
TDialogBaseUnits WindowDialogBaseUnits(plat::TWndHandle Wnd);
// Of a face (cut to 31 characters) and point size on a window (the screen for none).
TDialogBaseUnits FaceDialogBaseUnits(const std::u16string& Face, int32_t PointSize,
                                     plat::TWndHandle Wnd);
