// Drawing on windows and bitmaps: device contexts, fonts, fills, frames and text, system
// colours, and 32-bit device-independent bitmaps whose pixels can be read. Only the
// Windows builds implement it, but for the system colours, which the native build answers
// with fixed values.
#pragma once
#include <cstdint>
#include <string>

#include "platform/rect.h"
#include "platform/wndsys.h"

namespace plat {

using TDCHandle = void*;
using TFontHandle = void*;
using TBitmapHandle = void*;

// A colour reference (0x00BBGGRR) as a 32-bit DIB pixel (0x00RRGGBB), and back.
constexpr uint32_t SwapRedBlue(uint32_t C) {
  return (C & 0xFF) << 16 | (C & 0xFF00) | (C >> 16 & 0xFF);
}

// The system's colour of an index (COLOR_BTNFACE is 15).
uint32_t SystemColor(int32_t Index);
// The system's shared brush of that colour; never deleted (natively a token, no object).
void* SystemColorBrush(int32_t Index);

// Painting of a window inside its paint message; Paint ends it.
struct TPaintSession {
  TWndHandle Wnd = nullptr;
  TDCHandle DC = nullptr;
  alignas(8) unsigned char Data[128]{}; // the system's paint record
};
TDCHandle BeginPaintOf(TWndHandle Wnd, TPaintSession& S);
void EndPaintOf(TPaintSession& S);
TDCHandle WindowDC(TWndHandle Wnd); // client area; released with ReleaseWindowDC
void ReleaseWindowDC(TWndHandle Wnd, TDCHandle DC);
// A memory context compatible with DC; deleted with DeleteMemoryDC.
TDCHandle CreateMemoryDCFor(TDCHandle DC);
void DeleteMemoryDC(TDCHandle DC);
// The whole window, frame and caption included; released with ReleaseWindowDC.
TDCHandle WindowFrameDC(TWndHandle Wnd);
// Takes R out of the context's clipping region.
void ExcludeClipRectOf(TDCHandle DC, const TRect& R);
// The system's drawing of a frame control (DrawFrameControl: DFC_* type, DFCS_* state).
bool DrawFrameControlOf(TDCHandle DC, const TRect& R, uint32_t Type, uint32_t State);
void InvalidateWindow(TWndHandle Wnd, bool Erase);
// Only R of the client area.
void InvalidateWindowRect(TWndHandle Wnd, const TRect& R, bool Erase);
void UpdateWindowNow(TWndHandle Wnd);

struct TFontSpec {
  std::u16string Name;
  int32_t Height = 0; // pixels; negative: character height
  bool Bold = false, Italic = false, Underline = false, StrikeOut = false;
  uint8_t CharSet = 1;
};
TFontHandle CreateFontOf(const TFontSpec& Spec);
void DeleteFontOf(TFontHandle Font);
// Selects the font into the context and answers the one it replaced.
TFontHandle SelectFontInto(TDCHandle DC, TFontHandle Font);
int32_t ScreenPixelsPerInch();
// The size of one of the system's own bitmaps (OBM_*); 0, 0 when it cannot be loaded.
TPoint SystemBitmapSize(uint32_t Id);

void FillRectColor(TDCHandle DC, const TRect& R, uint32_t RGB);
void FrameRectColor(TDCHandle DC, const TRect& R, uint32_t RGB);
// Text in the current font, transparent background.
void DrawTextAt(TDCHandle DC, int32_t X, int32_t Y, const std::u16string& Text, uint32_t RGB);
TPoint TextExtentOf(TDCHandle DC, const std::u16string& Text);
// Text in a rectangle by the system's drawing flags (the Dt* of gdicalls.h), on an opaque
// background of BkRGB. With DtCalcRect nothing is drawn and R is widened to the text.
void DrawTextIn(TDCHandle DC, const std::u16string& Text, TRect& R, uint32_t Flags,
                uint32_t TextRGB, uint32_t BkRGB);

// A top-down 32-bit bitmap with a memory context selected on it; Bits holds Width × Height
// pixels as 0x00RRGGBB.
struct TDibSection {
  TBitmapHandle Bitmap = nullptr;
  TDCHandle DC = nullptr;
  uint32_t* Bits = nullptr;
  int32_t Width = 0, Height = 0;
  void* OldBitmap = nullptr;
};
bool CreateDibSection(int32_t Width, int32_t Height, TDibSection& Dib);
void FreeDibSection(TDibSection& Dib);
// Copies the client area of a window from the screen, at Left/Top of the window's client.
bool CopyWindowPixels(TWndHandle Wnd, TDibSection& Dib);

} // namespace plat
