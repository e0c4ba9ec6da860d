/*
 * Wraps dialog, icon, bitmap and device context calls behind portable handle types. Named
 * resources and dialog templates are tied to the module holding this code. The packed DIB
 * functions all begin with ParseDib, which checks the header and finds the pixels, so they reach
 * the picture only after its declared size has been compared with the bytes given. Null handles
 * are passed over by the copy, delete and draw functions.
 */
#include <windows.h>

#include <cstring>

#include "platform/dlgres.h"
#include "platform/win32/handles_win32.h"

namespace plat {

namespace {
HINSTANCE Instance() { return static_cast<HINSTANCE>(ThisModuleInstance()); }

// The header and the offset of the pixels of a packed DIB; false when the bytes do not
// hold the whole picture they declare.
bool ParseDib(std::span<const uint8_t> Dib, BITMAPINFOHEADER& H, size_t& BitsOffset) {
  if (Dib.size() < sizeof(BITMAPINFOHEADER)) return false;
  std::memcpy(&H, Dib.data(), sizeof(H));
  // Later, longer headers are accepted too, though only the common first part is copied. A
  // negative height is valid and means the rows run from top to bottom.
  if (H.biSize < sizeof(BITMAPINFOHEADER) || H.biSize > Dib.size() || H.biWidth <= 0 ||
      H.biHeight == 0 || H.biPlanes != 1)
    return false;
  size_t colours = H.biClrUsed;
  // Zero stands for a full table at 8 bits or fewer: 4 bits per pixel gives 16 colours.
  if (colours == 0 && H.biBitCount <= 8) colours = size_t(1) << H.biBitCount;
  // With the short header, three colour masks of four bytes each follow it where the table would
  // be.
  if (H.biCompression == BI_BITFIELDS && H.biSize == sizeof(BITMAPINFOHEADER)) colours = 3;
  if (colours > 256) return false;
  BitsOffset = H.biSize + colours * sizeof(RGBQUAD);
  // Rows are padded to four bytes: 10 pixels of 24 bits are 240 bits, (240 + 31) / 32 = 8, so 32
  // bytes.
  const uint64_t stride = ((uint64_t(H.biWidth) * H.biBitCount + 31) / 32) * 4;
  // Widened before the sign change, because the lowest 32-bit value has no positive counterpart.
  const uint64_t rows = H.biHeight < 0 ? uint64_t(-int64_t(H.biHeight)) : uint64_t(H.biHeight);
  const uint64_t need = H.biCompression == BI_RGB || H.biCompression == BI_BITFIELDS
                            ? stride * rows
                            : H.biSizeImage;
  // The offset is compared first; otherwise the subtraction could wrap around to a huge size.
  return BitsOffset <= Dib.size() && need <= Dib.size() - BitsOffset;
}
} // namespace

TWndHandle CreateDialogFromTemplate(const void* Template, TWndHandle Parent, TDlgProcPtr Proc,
                                    intptr_t Param) {
  return CreateDialogIndirectParamW(Instance(), static_cast<LPCDLGTEMPLATEW>(Template),
                                    static_cast<HWND>(Parent), reinterpret_cast<DLGPROC>(Proc),
                                    Param);
}

TBitmapHandle LoadModuleBitmap(const TResName& Name) {
  return LoadBitmapW(Instance(), AsResName(Name));
}

TIconHandle LoadModuleIcon(const TResName& Name) { return LoadIconW(Instance(), AsResName(Name)); }

TIconHandle LoadSystemIcon(int32_t Id) {
  // The system's icons are shared: a copy can be freed like any other.
  HICON shared = LoadIconW(nullptr, MAKEINTRESOURCEW(Id));
  return shared ? CopyIcon(shared) : nullptr;
}

TIconHandle CopyIconHandle(TIconHandle Icon) {
  return Icon ? CopyIcon(static_cast<HICON>(Icon)) : nullptr;
}

TBitmapHandle BitmapFromPackedDib(std::span<const uint8_t> Dib) {
  BITMAPINFOHEADER h;
  size_t bits;
  if (!ParseDib(Dib, h, bits)) return nullptr;
  HDC dc = GetDC(nullptr);
  // The screen's DC gives the bitmap the display's format, and CBM_INIT fills it with the pixels
  // that follow the colour table.
  HBITMAP b = CreateDIBitmap(dc, &h, CBM_INIT, Dib.data() + bits,
                             reinterpret_cast<const BITMAPINFO*>(Dib.data()), DIB_RGB_COLORS);
  ReleaseDC(nullptr, dc);
  return b;
}

void DeleteBitmapHandle(TBitmapHandle Bitmap) {
  if (Bitmap) DeleteObject(static_cast<HGDIOBJ>(Bitmap));
}

void DestroyIconHandle(TIconHandle Icon) {
  if (Icon) DestroyIcon(static_cast<HICON>(Icon));
}

bool SystemCheckBoxesSize(int32_t& Width, int32_t& Height) {
  constexpr uintptr_t obmCheckBoxes = 32759;
  HBITMAP bmp = LoadBitmapW(nullptr, reinterpret_cast<LPCWSTR>(obmCheckBoxes));
  if (!bmp) return false;
  BITMAP bm{};
  const bool ok = GetObjectW(bmp, sizeof bm, &bm) != 0;
  // Only the measurements are wanted, so the bitmap goes before ok is tested and is freed on both
  // paths.
  DeleteObject(bmp);
  if (!ok) return false;
  Width = bm.bmWidth;
  Height = bm.bmHeight;
  return true;
}

void DrawIconHandle(TDCHandle DC, int32_t X, int32_t Y, TIconHandle Icon) {
  // Zero width and height without DI_DEFAULTSIZE draw the icon at its own size.
  if (DC && Icon) DrawIconEx(static_cast<HDC>(DC), X, Y, static_cast<HICON>(Icon), 0, 0, 0, nullptr, DI_NORMAL);
}

void DrawBitmapHandle(TDCHandle DC, int32_t X, int32_t Y, TBitmapHandle Bitmap) {
  BITMAP bm{};
  if (!DC || !Bitmap || !GetObjectW(static_cast<HBITMAP>(Bitmap), sizeof bm, &bm)) return;
  HDC mem = CreateCompatibleDC(static_cast<HDC>(DC));
  if (!mem) return;
  HGDIOBJ old = SelectObject(mem, static_cast<HBITMAP>(Bitmap));
  BitBlt(static_cast<HDC>(DC), X, Y, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
  // The former bitmap goes back in before the DC is deleted, which leaves Bitmap free to be
  // selected elsewhere; GDI allows a bitmap in one DC at a time.
  SelectObject(mem, old);
  DeleteDC(mem);
}

bool PackedDibSize(std::span<const uint8_t> Dib, int32_t& Width, int32_t& Height) {
  BITMAPINFOHEADER h;
  size_t bits;
  if (!ParseDib(Dib, h, bits)) return false;
  Width = h.biWidth;
  // Callers get a positive height whichever way the rows run.
  Height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  return true;
}

bool StretchPackedDib(TDCHandle DC, const TRect& Dest, std::span<const uint8_t> Dib) {
  BITMAPINFOHEADER h;
  size_t bits;
  if (!ParseDib(Dib, h, bits)) return false;
  const int srcH = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  // This mode drops surplus rows and columns when shrinking, without blending them into their
  // neighbours.
  SetStretchBltMode(static_cast<HDC>(DC), COLORONCOLOR);
  return StretchDIBits(static_cast<HDC>(DC), Dest.Left, Dest.Top, Dest.Width(), Dest.Height(), 0,
                       0, h.biWidth, srcH, Dib.data() + bits,
                       reinterpret_cast<const BITMAPINFO*>(Dib.data()), DIB_RGB_COLORS,
                       SRCCOPY) != 0;
}

int32_t FontCharHeight(TDCHandle DC) {
  TEXTMETRICW tm;
  return GetTextMetricsW(static_cast<HDC>(DC), &tm) ? tm.tmHeight : 0;
}

int32_t DCPixelsPerInchY(TDCHandle DC) { return GetDeviceCaps(static_cast<HDC>(DC), LOGPIXELSY); }

} // namespace plat
