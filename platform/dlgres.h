// What dialog templates and resource bitmaps need of the window system: dialogs created
// from a template in memory, bitmaps and icons of this module or of packed DIB bytes,
// stretched DIB output and font metrics. Only the Windows builds implement it.
#pragma once
#include <cstdint>
#include <span>

#include "platform/export.h"
#include "platform/gdi.h"
#include "platform/resources.h"

namespace plat {

using TIconHandle = void*;
using TDlgProcPtr = intptr_t(TBX_STDCALL*)(TWndHandle, uint32_t, uintptr_t, intptr_t);

// A modeless dialog of this module's instance from a DLGTEMPLATE in memory; none on failure.
TWndHandle CreateDialogFromTemplate(const void* Template, TWndHandle Parent, TDlgProcPtr Proc,
                                    intptr_t Param);

// Bitmap and icon resources of this module; none when absent. The caller frees them.
TBitmapHandle LoadModuleBitmap(const TResName& Name);
TIconHandle LoadModuleIcon(const TResName& Name);
// A device-dependent bitmap of the screen from packed DIB bytes (a BITMAPINFOHEADER, its
// colour table and the pixels); none when the bytes are not a whole DIB.
// A copy of one of the system's standard icons (32513 IDI_HAND .. 32516 IDI_ASTERISK), or
// of any icon, that the caller owns and frees; none on failure.
TIconHandle LoadSystemIcon(int32_t Id);
TIconHandle CopyIconHandle(TIconHandle Icon);
TBitmapHandle BitmapFromPackedDib(std::span<const uint8_t> Dib);
void DeleteBitmapHandle(TBitmapHandle Bitmap);
void DestroyIconHandle(TIconHandle Icon);
// Draws an icon or a bitmap at its own size with its top left corner at (X, Y).
void DrawIconHandle(TDCHandle DC, int32_t X, int32_t Y, TIconHandle Icon);
void DrawBitmapHandle(TDCHandle DC, int32_t X, int32_t Y, TBitmapHandle Bitmap);

// The size of the system bitmap OBM_CHECKBOXES (four columns, three rows of glyphs); false
// when it cannot be loaded.
bool SystemCheckBoxesSize(int32_t& Width, int32_t& Height);

// The width and height a packed DIB declares; false when the header is cut short.
bool PackedDibSize(std::span<const uint8_t> Dib, int32_t& Width, int32_t& Height);
// Draws a packed DIB stretched over Dest of the context; false on failure.
bool StretchPackedDib(TDCHandle DC, const TRect& Dest, std::span<const uint8_t> Dib);

// The character height (tmHeight) of the context's current font.
int32_t FontCharHeight(TDCHandle DC);
// The context's vertical pixels per inch.
int32_t DCPixelsPerInchY(TDCHandle DC);

} // namespace plat
