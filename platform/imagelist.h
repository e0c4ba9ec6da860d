// The system's image lists (comctl32) as one replaceable interface: strips of equal-sized
// images with a transparency mask, drawn onto device contexts. Images go in and come out as
// pixels (colour values 0x00BBGGRR, top row first), so that callers never hold a bitmap
// that a list might change. The native build has none: every call fails or answers zero.
#pragma once
#include <cstdint>

#include "platform/gdi.h"
#include "platform/gdicalls.h"

namespace plat {

using TImageListHandle = void*;

// Colours and styles of Draw with the system's values.
constexpr uint32_t ClrNone = 0xFFFFFFFF, ClrDefault = 0xFF000000;
constexpr uint32_t IldNormal = 0, IldTransparent = 1;

class IImageLists {
public:
  virtual ~IImageLists() = default;
  // A new masked list of images of that size; none on failure.
  virtual TImageListHandle Create(int32_t, int32_t) { return nullptr; }
  virtual void Destroy(TImageListHandle) {}
  // The number of images, free positions included.
  virtual int32_t Count(TImageListHandle) { return 0; }
  virtual bool ImageSize(TImageListHandle, int32_t&, int32_t&) { return false; }
  // Appends Width x Height pixels of the list's size; pixels of MaskColor become
  // transparent. Answers the new position, -1 on failure.
  virtual int32_t AddMasked(TImageListHandle, const uint32_t*, uint32_t) { return -1; }
  virtual bool ReplaceMasked(TImageListHandle, int32_t, const uint32_t*, uint32_t) {
    return false;
  }
  virtual bool Remove(TImageListHandle, int32_t) { return false; }
  // The image laid on a ground of Ground (its transparent pixels take that colour).
  virtual bool GetImage(TImageListHandle, int32_t, uint32_t, uint32_t*) { return false; }
  // ImageList_DrawEx at the image's own size.
  virtual bool Draw(TImageListHandle, int32_t, TGdiDC, int32_t, int32_t, uint32_t, uint32_t,
                    uint32_t) {
    return false;
  }
};

// The calls in use: the system's image lists, or a test's replacement.
IImageLists& ImageLists();
using TImageListsOverride = TCallsOverride<IImageLists>;

} // namespace plat
