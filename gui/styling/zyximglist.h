// Small images of menus and buttons in shared image strips: images of one size and
// background colour share a platform image list (a strip takes images while it holds fewer
// than 20), freed positions are reused, and a strip goes with its last image. An item draws
// itself plain, pressed, hot (lifted with a shadow) or disabled (a grey copy made once).
// Beside it: the bitmap routines of those looks and the spin-button glyphs and painter that
// both stylers use. Bitmaps travel as pixels, so the bookkeeping and the colour maths are
// the same in every build; only drawing needs the system's image lists.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "core/coll.h"
#include "core/zyxsys.h"
#include "platform/component.h"
#include "platform/gdicalls.h"
#include "platform/globalmem.h"
#include "platform/imagelist.h"
#include "platform/rect.h"

class TDCPort;
class TZYXReferencedImageList;

// A bitmap as colour values 0x00BBGGRR, top row first.
struct TPixelBitmap {
  int32_t Width = 0, Height = 0;
  std::vector<uint32_t> Pixels;
  TPixelBitmap() = default;
  TPixelBitmap(int32_t AWidth, int32_t AHeight, uint32_t Fill = 0);
  bool Empty() const { return Pixels.empty(); }
  uint32_t& At(int32_t X, int32_t Y) { return Pixels[Index(X, Y)]; }
  uint32_t At(int32_t X, int32_t Y) const { return Pixels[Index(X, Y)]; }

private:
  size_t Index(int32_t X, int32_t Y) const {
    return static_cast<size_t>(Y) * static_cast<size_t>(Width) + static_cast<size_t>(X);
  }
};

// The answer of TakeRange when no free range is long enough.
constexpr uint16_t NoFreeRange = 0xFFFF;
// A strip holding this many images (free positions included) takes no new ones.
constexpr int32_t ImagesPerStrip = 20;

// Free positions of a strip: each item a 32-bit value, the first position in the low 16
// bits and the number of positions in the high 16 bits.
class TEmptyRanges : public TNotOwnerColl {
  TBX_COLL_CLASS(TEmptyRanges)
public:
  TEmptyRanges() : TNotOwnerColl(5, 5) {}
  static void* Pack(uint16_t AStart, uint16_t ACount);
  static uint16_t StartOf(void* Item);
  static uint16_t CountOf(void* Item);
  uint16_t StartAt(int32_t Index) { return StartOf(At(Index)); }
  uint16_t CountAt(int32_t Index) { return CountOf(At(Index)); }

  // Widens the range at Index to cover (AStart, ACount) when the two touch or overlap.
  bool TryMerge(int32_t Index, uint16_t AStart, uint16_t ACount);
  void AddRange(uint16_t AStart, uint16_t ACount);
  // The first position of ACount free ones, taken out of the first range long enough;
  // NoFreeRange when there is none.
  uint16_t TakeRange(uint16_t ACount);
};

// One image of a strip; the strip or its holder frees it.
class TZYXImageListItem : public TComponent {
  TBX_CLASS_NAME(TZYXImageListItem)
public:
  // ImageListContainer's item for the bitmaps; nil when Bmp is nil or the strip refuses it.
  static TZYXImageListItem* Create(const TPixelBitmap* Bmp, const TPixelBitmap* PressedBmp);
  static TZYXImageListItem* CreateInList(TZYXReferencedImageList* AList, int32_t N,
                                         int32_t AIndex);
  // Forgets the links of items whose disabled copy this is, frees its own disabled copy and
  // leaves its strip (which may free the strip).
  ~TZYXImageListItem() override;

  void Draw(plat::TGdiDC DC, int32_t X, int32_t Y, bool APressed, bool AEnabled,
            bool AHilighted);
  // Centred in R (halves truncated toward zero).
  void Draw(plat::TGdiDC DC, const TRect& R, bool APressed, bool AEnabled, bool AHilighted);
  // Dark pixels move toward aColorOuter, light ones toward aColorInner.
  void ChangeColor(uint32_t aColorInner, uint32_t aColorOuter);
  void ReplaceColor(uint32_t aSourceColor, uint32_t aDestColor);
  void EnsureDisabledItem();

  int32_t ImageWidth() const;
  int32_t ImageHeight() const;
  plat::TImageListHandle ListHandle() const;
  uint32_t MaskColor() const;

  TZYXReferencedImageList* FList = nullptr;
  int32_t fIndex = 0;
  bool fPressedExists = false;
  TZYXImageListItem* fDisabledItem = nullptr; // owned

private:
  TZYXImageListItem() = default;
  void DrawPlain(plat::TGdiDC DC, int32_t I, int32_t X, int32_t Y);
  void DrawHot(plat::TGdiDC DC, int32_t I, int32_t X, int32_t Y);
  bool ReadImage(int32_t I, TPixelBitmap& Bmp) const;
};

// One strip: a masked platform image list and the items drawn from it.
class TZYXReferencedImageList : public TCollOf<TZYXImageListItem, TColl> {
  TBX_COLL_CLASS(TZYXReferencedImageList)
public:
  // A new image list of that image size and background colour, owned.
  TZYXReferencedImageList(TColl* AParent, int32_t AWidth, int32_t AHeight, uint32_t ABkColor);
  // A strip over an existing image list (not owned), one item per image it holds.
  static std::unique_ptr<TZYXReferencedImageList> CreateFromVCLImageList(
      plat::TImageListHandle AImageList, uint32_t ABkColor);
  // Takes its items out before freeing them; frees the image list when it owns it.
  ~TZYXReferencedImageList() override;

  // An item for Bmp (and PressedBmp at the next position), reusing free positions; nil when
  // the image list refuses an image (the strip is then unchanged).
  TZYXImageListItem* AddImage(const TPixelBitmap& Bmp, const TPixelBitmap* PressedBmp,
                              uint32_t AMaskColor);
  // Frees the item's positions and takes it out; an emptied strip frees itself.
  void RemoveItem(TZYXImageListItem* Item);

  int32_t Width() const { return fWidth; }
  int32_t Height() const { return fHeight; }
  uint32_t BkColor() const { return fBkColor; }
  plat::TImageListHandle Handle() const { return fImageList; }
  int32_t ImageCount() const;
  TEmptyRanges& EmptyRanges() { return fEmptyRanges; }

  TColl* fParentColl = nullptr;

private:
  TZYXReferencedImageList(plat::TImageListHandle AImageList, uint32_t ABkColor);
  plat::TImageListHandle fImageList = nullptr;
  TEmptyRanges fEmptyRanges;
  bool fOwnImageList = false;
  bool fDestroying = false;
  int32_t fWidth = 0, fHeight = 0;
  uint32_t fBkColor = 0;
};

class TZYXImageListContainer : public TBaseObject {
  TBX_CLASS_NAME(TZYXImageListContainer)
public:
  TZYXImageListContainer();
  ~TZYXImageListContainer() override;
  // With the colour of Bmp's top-left pixel as background.
  TZYXImageListItem* CreateItem(const TPixelBitmap* Bmp, const TPixelBitmap* PressedBmp);
  TZYXImageListItem* CreateItem(const TPixelBitmap* Bmp, const TPixelBitmap* PressedBmp,
                                uint32_t BkColor);
  // From a bitmap resource of this module, stretched to the icon size (Windows builds; nil
  // when it is absent and always in the native build).
  TZYXImageListItem* CreateItem(const char16_t* AResId);
  TZYXImageListItem* CreateItem(const char16_t* AResId, uint32_t ABkColor);
  // The first strip of that image size and background with room left; nil when none.
  TZYXReferencedImageList* FindList(const TPixelBitmap& Bmp, uint32_t BkColor);
  void FreeAll();
  TColl& ImageLists() { return fImageLists; }

private:
  TCollOf<TZYXReferencedImageList, TColl> fImageLists{10, 10};
};

// The process-wide container, made on first use; freed at shut-down.
TZYXImageListContainer* ImageListContainer();
TZYXImageListItem* CreateImageItemFromRes(const char16_t* AResId);
void DoneZyxImgList();

// Bitmap routines.
// R of DC as pixels; empty when it cannot be read (always in the native build).
TPixelBitmap CopyDCRectToBitmap(plat::TGdiDC DC, const TRect& R);
// The pixels as a 24-bit bottom-up DIB (rows of RowBytes (width, 24) bytes, blue first) in
// a new movable, zero-filled global block; none for an empty bitmap or when memory fails.
plat::TGlobalHandle BitmapToDIB24(const TPixelBitmap& Bitmap);
// Writes such pixels back into a bitmap of the same size; false when the block is none.
bool DIB24ToBitmap(TPixelBitmap& Bitmap, plat::TGlobalHandle Block);
// Every pixel other than Spared becomes grey from Base (black) to 255 (white).
void GrayWashBitmap(TPixelBitmap* Bitmap, uint8_t Base, uint32_t Spared);
// Draws the image at (X, Y) (Spared as the background, plat::ClrNone for none), then
// answers the washed copy of the Width x Height area there.
TPixelBitmap DrawImageGrayed(plat::TImageListHandle ImageList, int32_t Index,
                             plat::TGdiDC DC, int32_t X, int32_t Y, uint32_t Spared,
                             int32_t Width, int32_t Height, uint8_t Base);
// The colour ChangeColor gives pixel P.
uint32_t RecolorPixel(uint32_t P, uint32_t aColorInner, uint32_t aColorOuter);
// Copies the pixels onto DC at (X, Y).
void PutPixels(plat::TGdiDC DC, int32_t X, int32_t Y, const TPixelBitmap& Bmp);

// The spin-button glyphs (resources "_UpSpin" and "_DownSpin"), made on first use; nil when
// the resource is missing. The container frees them.
TZYXImageListItem* UpSpinGlyph();
TZYXImageListItem* DownSpinGlyph();
inline constexpr char16_t UpSpinResName[] = u"_UpSpin";
inline constexpr char16_t DownSpinResName[] = u"_DownSpin";
// A spin button of the system colours with its arrow (grey when disabled).
void DrawStdSpinButton(TDCPort* APort, const TRect& ARect, bool AUp, bool AEnabled,
                       bool APressed);
