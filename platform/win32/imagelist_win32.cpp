/*
 * Keeps masked images in the common controls' image lists and converts pixels on the way in and
 * out. Callers pass 32-bit arrays, top row first; AddMasked turns them into a bitmap for the list,
 * and GetImage draws an entry into a DIB section to read it back. The list handle belongs to the
 * caller and goes back through Destroy.
 */
#include <windows.h>

#include <commctrl.h>

#include <vector>

#include "platform/imagelist.h"

namespace plat {

namespace {

HIMAGELIST L(TImageListHandle H) { return static_cast<HIMAGELIST>(H); }

// A 32-bit top-down DIB header.
BITMAPINFO Info32(int32_t W, int32_t H) {
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
  bi.bmiHeader.biWidth = W;
  bi.bmiHeader.biHeight = -H;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  return bi;
}

// A screen-compatible bitmap holding the pixels (0x00BBGGRR, top row first).
HBITMAP BitmapOfPixels(int32_t W, int32_t H, const uint32_t* Pixels) {
  BITMAPINFO bi = Info32(W, H);
  std::vector<uint32_t> dib(static_cast<size_t>(W) * static_cast<size_t>(H));
  // A DIB stores red in the third byte and the callers' format has it in the lowest, so red
  // 0x000000FF becomes 0x00FF0000.
  for (size_t i = 0; i < dib.size(); ++i) dib[i] = SwapRedBlue(Pixels[i]);
  HDC screen = ::GetDC(nullptr);
  HBITMAP b = ::CreateCompatibleBitmap(screen, W, H);
  if (b) ::SetDIBits(screen, b, 0, static_cast<UINT>(H), dib.data(), &bi, DIB_RGB_COLORS);
  ::ReleaseDC(nullptr, screen);
  return b;
}

class TWinImageLists final : public IImageLists {
public:
  TImageListHandle Create(int32_t W, int32_t H) override {
    // The static runs the common controls' initialization once, before the first list is created.
    static const bool ready = [] {
      INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_WIN95_CLASSES};
      return ::InitCommonControlsEx(&icc) != FALSE;
    }();
    (void)ready;
    return ::ImageList_Create(W, H, ILC_MASK | ILC_COLOR24, 4, 4);
  }
  void Destroy(TImageListHandle H) override {
    if (H) ::ImageList_Destroy(L(H));
  }
  int32_t Count(TImageListHandle H) override { return H ? ::ImageList_GetImageCount(L(H)) : 0; }
  bool ImageSize(TImageListHandle H, int32_t& W, int32_t& Ht) override {
    int cx = 0, cy = 0;
    if (!H || !::ImageList_GetIconSize(L(H), &cx, &cy)) return false;
    W = cx;
    Ht = cy;
    return true;
  }
  int32_t AddMasked(TImageListHandle H, const uint32_t* Pixels, uint32_t Mask) override {
    int32_t w, h;
    if (!ImageSize(H, w, h)) return -1;
    HBITMAP b = BitmapOfPixels(w, h, Pixels);
    if (!b) return -1;
    // The list copies the image, so the temporary bitmap can be deleted whatever the result.
    int i = ::ImageList_AddMasked(L(H), b, Mask);
    ::DeleteObject(b);
    return i;
  }
  // The system replaces with a separate mask only; the image goes in masked at the end and
  // is moved into place.
  bool ReplaceMasked(TImageListHandle H, int32_t Index, const uint32_t* Pixels,
                     uint32_t Mask) override {
    // Count is 0 for a null handle, so this also refuses a missing list.
    if (Index < 0 || Index >= Count(H)) return false;
    int32_t added = AddMasked(H, Pixels, Mask);
    if (added < 0) return false;
    // With five images and Index 2, the new image lands at 5, is copied over 2, and the extra
    // entry at 5 is then removed. Other indices don't shift, and the list returns to five images
    // even if the copy fails.
    bool moved = ::ImageList_Copy(L(H), Index, L(H), added, ILCF_MOVE) != FALSE;
    ::ImageList_Remove(L(H), added);
    return moved;
  }
  bool Remove(TImageListHandle H, int32_t Index) override {
    return H && ::ImageList_Remove(L(H), Index);
  }
  bool GetImage(TImageListHandle H, int32_t Index, uint32_t Ground, uint32_t* Pixels) override {
    int32_t w, h;
    // Pixels must have room for w * h values, 256 for a 16 by 16 image.
    if (!ImageSize(H, w, h) || Index < 0 || Index >= Count(H)) return false;
    BITMAPINFO bi = Info32(w, h);
    void* bits = nullptr;
    HBITMAP b = ::CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!b) return false;
    HDC dc = ::CreateCompatibleDC(nullptr);
    HGDIOBJ old = ::SelectObject(dc, b);
    HBRUSH ground = ::CreateSolidBrush(Ground);
    RECT r{0, 0, w, h};
    ::FillRect(dc, &r, ground);
    ::DeleteObject(ground);
    // Drawn transparently over the ground colour filled in above, so masked-out pixels come back
    // as Ground.
    bool ok = ::ImageList_DrawEx(L(H), Index, dc, 0, 0, w, h, CLR_NONE, 0, ILD_TRANSPARENT);
    ::GdiFlush();
    auto* p = static_cast<const uint32_t*>(bits);
    // If drawing failed, the loop doesn't run and Pixels stays as it was.
    for (size_t i = 0; ok && i < static_cast<size_t>(w) * static_cast<size_t>(h); ++i)
      Pixels[i] = SwapRedBlue(p[i]);
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    ::DeleteObject(b);
    return ok;
  }
  bool Draw(TImageListHandle H, int32_t Index, TGdiDC DC, int32_t X, int32_t Y, uint32_t Bk,
            uint32_t Fg, uint32_t Style) override {
    // Zero width and height draw the image at its full size.
    return H && ::ImageList_DrawEx(L(H), Index, static_cast<HDC>(DC), X, Y, 0, 0, Bk, Fg, Style);
  }
};

} // namespace

IImageLists& SystemImageLists() {
  static TWinImageLists l;
  return l;
}

} // namespace plat
