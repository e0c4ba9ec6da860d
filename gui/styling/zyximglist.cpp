/*
 * Packs small bitmaps of equal size and background colour into shared image lists, and draws,
 * greys and recolours them. The container picks a strip or opens one, the strip finds positions,
 * and the item handed back holds the strip and an index. Drawing it disabled adds a grey copy to
 * the same strip on first need. Deleting an item frees its positions for reuse, and a strip goes
 * when its last item does. Pixels keep red in the low byte and are swapped for the GDI calls that
 * want blue there.
 */
#include "gui/styling/zyximglist.h"

#include <algorithm>

#include "gui/graphics/dcport.h"
#include "gui/graphics/grdib.h"
#include "gui/styling/colors.h"
#include "gui/styling/grstyler.h"
#include "platform/gdi.h"
#ifdef _WIN32
#include "gui/vcl/graphics.h"
#include "gui/winobj/scaledbmp.h"
#endif

namespace {

std::unique_ptr<TZYXImageListContainer> Container;
TZYXImageListItem* UpGlyph = nullptr;
TZYXImageListItem* DownGlyph = nullptr;

// DSPDxax: the brush where the source is white, the destination elsewhere.
constexpr uint32_t RopShadowThroughMask = 0x00E20746;
constexpr uint32_t White = 0xFFFFFF, Black = 0x000000;
constexpr uint8_t IdleGreyBase = 32, DisabledGreyBase = 128;

TBitmapInfoHeader Header32(int32_t W, int32_t H) {
  TBitmapInfoHeader h;
  h.biWidth = W;
  h.biHeight = -H; // top row first
  h.biBitCount = 32;
  return h;
}

// Owns a GDI bitmap selected into a memory DC for a scope.
class TMemBitmap {
public:
  // Takes over Bitmap even if no DC can be made: DC() is then null, and the destructor still
  // deletes the bitmap.
  TMemBitmap(plat::TGdiDC Ref, plat::TGdiObject Bitmap) : FBitmap(Bitmap) {
    if (!FBitmap) return;
    FDC = plat::Gdi().CreateCompatibleDC(Ref);
    if (FDC) FOld = plat::Gdi().SelectObject(FDC, FBitmap);
  }
  ~TMemBitmap() {
    auto& gdi = plat::Gdi();
    if (FDC) {
      gdi.SelectObject(FDC, FOld);
      gdi.DeleteDC(FDC);
    }
    if (FBitmap) gdi.DeleteObject(FBitmap);
  }
  TMemBitmap(const TMemBitmap&) = delete;
  TMemBitmap& operator=(const TMemBitmap&) = delete;
  plat::TGdiDC DC() const { return FDC; }

private:
  plat::TGdiObject FBitmap;
  plat::TGdiDC FDC = nullptr;
  plat::TGdiObject FOld = nullptr;
};

} // namespace

// Negative sizes become 0 and give an empty bitmap. Pixels is sized from the members, which must
// therefore be declared before it.
TPixelBitmap::TPixelBitmap(int32_t AWidth, int32_t AHeight, uint32_t Fill)
    : Width(std::max(AWidth, 0)), Height(std::max(AHeight, 0)),
      Pixels(static_cast<size_t>(Width) * static_cast<size_t>(Height), Fill) {}

// ---- Free ranges ----

void* TEmptyRanges::Pack(uint16_t AStart, uint16_t ACount) {
  // A range is stored as a number in the pointer slot of the collection: start 3 with count 2
  // becomes 0x00020003. Such an item must never be followed as a pointer.
  return reinterpret_cast<void*>(static_cast<uintptr_t>(uint32_t{ACount} << 16 | AStart));
}
uint16_t TEmptyRanges::StartOf(void* Item) {
  return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(Item) & 0xFFFF);
}
uint16_t TEmptyRanges::CountOf(void* Item) {
  return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(Item) >> 16 & 0xFFFF);
}

// Ranges that overlap or merely touch are joined: start 4 count 2 with start 6 count 1 becomes
// start 4 count 3, while start 7 leaves a gap and answers false. The sums are made in 32 bits so
// that they cannot wrap.
bool TEmptyRanges::TryMerge(int32_t Index, uint16_t AStart, uint16_t ACount) {
  if (Index < 0 || Index >= Count()) return false;
  int32_t s = StartAt(Index), c = CountAt(Index);
  if (s + c < AStart || AStart + ACount < s) return false;
  int32_t first = std::min<int32_t>(s, AStart), end = std::max<int32_t>(s + c, AStart + ACount);
  AtPut(Index, Pack(static_cast<uint16_t>(first), static_cast<uint16_t>(end - first)));
  return true;
}

void TEmptyRanges::AddRange(uint16_t AStart, uint16_t ACount) {
  for (int32_t i = 0; i < Count(); ++i) {
    if (!TryMerge(i, AStart, ACount)) continue;
    uint16_t s = StartAt(i), c = CountAt(i);
    // The grown range may now touch a later one. With 2..3 and 5..6 free, adding 4 makes 2..4,
    // which the second entry absorbs as 2..6, and entry i is dropped. Earlier entries need no
    // look, as they touch neither the added range nor entry i.
    for (int32_t j = i + 1; j < Count(); ++j)
      if (TryMerge(j, s, c)) {
        AtDelete(i);
        break;
      }
    return;
  }
  Insert(Pack(AStart, ACount));
}

// First fit, taken from the front: start 4 count 3 asked for 2 answers 4 and keeps start 6 count
// 1. Two positions are found only side by side, as a pressed pair needs.
uint16_t TEmptyRanges::TakeRange(uint16_t ACount) {
  for (int32_t i = 0; i < Count(); ++i) {
    uint16_t s = StartAt(i), c = CountAt(i);
    if (c < ACount) continue;
    if (c == ACount) AtDelete(i);
    else AtPut(i, Pack(static_cast<uint16_t>(s + ACount), static_cast<uint16_t>(c - ACount)));
    return s;
  }
  return NoFreeRange;
}

// ---- Strips ----

TZYXReferencedImageList::TZYXReferencedImageList(TColl* AParent, int32_t AWidth,
                                                 int32_t AHeight, uint32_t ABkColor)
    : TCollOf(10, 10), fParentColl(AParent), fImageList(plat::ImageLists().Create(AWidth, AHeight)),
      fOwnImageList(true), fWidth(AWidth), fHeight(AHeight), fBkColor(ABkColor) {}

TZYXReferencedImageList::TZYXReferencedImageList(plat::TImageListHandle AImageList,
                                                 uint32_t ABkColor)
    : TCollOf(10, 10), fImageList(AImageList), fBkColor(ABkColor) {
  plat::ImageLists().ImageSize(AImageList, fWidth, fHeight);
}

std::unique_ptr<TZYXReferencedImageList> TZYXReferencedImageList::CreateFromVCLImageList(
    plat::TImageListHandle AImageList, uint32_t ABkColor) {
  std::unique_ptr<TZYXReferencedImageList> strip(
      new TZYXReferencedImageList(AImageList, ABkColor));
  int32_t n = plat::ImageLists().Count(AImageList);
  for (int32_t i = 0; i < n; ++i) strip->Insert(TZYXImageListItem::CreateInList(strip.get(), 1, i));
  return strip;
}

TZYXReferencedImageList::~TZYXReferencedImageList() {
  // Stops RemoveItem from deleting this strip again when the items' destructors empty it.
  fDestroying = true;
  while (Count() > 0) {
    TZYXImageListItem* item = Last();
    // Out of the collection before the delete, so that the item's own RemoveItem finds nothing. A
    // grey copy clears itself from its item when it is destroyed and so is not deleted twice.
    AtDelete(Count() - 1);
    delete item;
  }
  if (fOwnImageList) plat::ImageLists().Destroy(fImageList);
}

int32_t TZYXReferencedImageList::ImageCount() const { return plat::ImageLists().Count(fImageList); }

TZYXImageListItem* TZYXReferencedImageList::AddImage(const TPixelBitmap& Bmp,
                                                     const TPixelBitmap* PressedBmp,
                                                     uint32_t AMaskColor) {
  auto& lists = plat::ImageLists();
  auto fits = [this](const TPixelBitmap& B) {
    return B.Width == fWidth && B.Height == fHeight && !B.Empty();
  };
  if (!fits(Bmp) || (PressedBmp && !fits(*PressedBmp))) return nullptr;
  uint16_t n = PressedBmp ? 2 : 1;
  uint16_t p = fEmptyRanges.TakeRange(n);
  int32_t at;
  if (p == NoFreeRange) {
    // Both pictures are added at the end, which puts the pressed one directly after the normal
    // one, where Draw looks for it.
    at = lists.AddMasked(fImageList, Bmp.Pixels.data(), AMaskColor);
    if (at < 0) return nullptr;
    if (PressedBmp && lists.AddMasked(fImageList, PressedBmp->Pixels.data(), AMaskColor) < 0) {
      // The picture is the last one, so its removal shifts no other item's index.
      lists.Remove(fImageList, at);
      return nullptr;
    }
  } else {
    at = p;
    bool ok = lists.ReplaceMasked(fImageList, at, Bmp.Pixels.data(), AMaskColor) &&
              (!PressedBmp ||
               lists.ReplaceMasked(fImageList, at + 1, PressedBmp->Pixels.data(), AMaskColor));
    if (!ok) { // the positions stay free
      fEmptyRanges.AddRange(p, n);
      return nullptr;
    }
  }
  TZYXImageListItem* item = TZYXImageListItem::CreateInList(this, n, at);
  Insert(item);
  return item;
}

void TZYXReferencedImageList::RemoveItem(TZYXImageListItem* Item) {
  int32_t i = IndexOf(Item);
  if (i < 0) return;
  // The pictures stay in the image list and only their positions are noted as free; removing them
  // would shift the images that later items reach by fIndex.
  fEmptyRanges.AddRange(static_cast<uint16_t>(Item->fIndex), Item->fPressedExists ? 2 : 1);
  AtDelete(i);
  if (Count() > 0 || fDestroying) return;
  // With its last item gone the strip ends itself, through the parent when it is listed there, so
  // that no stale pointer remains. No member may be touched after either way.
  if (fParentColl) {
    int32_t own = fParentColl->IndexOf(static_cast<TObject*>(this));
    if (own >= 0) {
      fParentColl->AtFree(own);
      return;
    }
  }
  delete this;
}

// ---- Items ----

TZYXImageListItem* TZYXImageListItem::Create(const TPixelBitmap* Bmp,
                                             const TPixelBitmap* PressedBmp) {
  return ImageListContainer()->CreateItem(Bmp, PressedBmp);
}

// Makes the record only: the caller puts the item into the strip. N is 1, or 2 when a pressed
// picture follows at AIndex + 1.
TZYXImageListItem* TZYXImageListItem::CreateInList(TZYXReferencedImageList* AList, int32_t N,
                                                   int32_t AIndex) {
  auto* item = new TZYXImageListItem;
  item->FList = AList;
  item->fIndex = AIndex;
  item->fPressedExists = N == 2;
  return item;
}

TZYXImageListItem::~TZYXImageListItem() {
  if (FList) {
    // This may be another item's grey copy; that item forgets it and can make a new one on its
    // next disabled draw.
    for (int32_t i = 0; i < FList->Count(); ++i)
      if (FList->At(i)->fDisabledItem == this) FList->At(i)->fDisabledItem = nullptr;
  }
  // Done while this item still counts in the strip, so that the copy's removal cannot empty the
  // strip and end it too early.
  delete std::exchange(fDisabledItem, nullptr);
  // Last, because it may delete the strip FList points to.
  if (FList) FList->RemoveItem(this);
}

int32_t TZYXImageListItem::ImageWidth() const { return FList ? FList->Width() : 0; }
int32_t TZYXImageListItem::ImageHeight() const { return FList ? FList->Height() : 0; }
plat::TImageListHandle TZYXImageListItem::ListHandle() const {
  return FList ? FList->Handle() : nullptr;
}
uint32_t TZYXImageListItem::MaskColor() const { return FList ? FList->BkColor() : 0; }

bool TZYXImageListItem::ReadImage(int32_t I, TPixelBitmap& Bmp) const {
  // Transparent parts read back as MaskColor, which lets callers leave them out and lets
  // ReplaceMasked make them transparent again.
  Bmp = TPixelBitmap(ImageWidth(), ImageHeight(), MaskColor());
  return !Bmp.Empty() && plat::ImageLists().GetImage(ListHandle(), I, MaskColor(), Bmp.Pixels.data());
}

void TZYXImageListItem::DrawPlain(plat::TGdiDC DC, int32_t I, int32_t X, int32_t Y) {
  plat::ImageLists().Draw(ListHandle(), I, DC, X, Y, plat::ClrNone, 0, plat::IldTransparent);
}

void TZYXImageListItem::DrawHot(plat::TGdiDC DC, int32_t I, int32_t X, int32_t Y) {
  auto& gdi = plat::Gdi();
  int32_t w = ImageWidth(), h = ImageHeight();
  // The silhouette: what the image draws on white, other than white, turns black.
  TPixelBitmap img(w, h, White);
  if (plat::ImageLists().GetImage(ListHandle(), I, White, img.Pixels.data())) {
    int32_t rowBytes = (w + 15) / 16 * 2; // monochrome rows end on a 16-bit boundary
    // All bits start as 1; a pixel of the image clears its own, the leftmost being the high bit. x
    // = 10 clears 0x20 in byte 1. White pixels of the image itself stay 1 and cast no shadow.
    std::vector<uint8_t> bits(static_cast<size_t>(rowBytes) * static_cast<size_t>(h), 0xFF);
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x)
        if (img.At(x, y) != White) bits[static_cast<size_t>(y * rowBytes + x / 8)] &= ~(0x80 >> (x % 8));
    TMemBitmap mono(DC, gdi.CreateBitmap(w, h, 1, 1, bits.data()));
    // GDI turns the 0 bits of a monochrome source into the text colour and the 1 bits into the
    // background colour. The silhouette thus arrives white, where the raster operation lays the
    // brush, and the rest black, which leaves DC as it was.
    uint32_t oldText = gdi.SetTextColor(DC, White), oldBk = gdi.SetBkColor(DC, Black);
    plat::TGdiObject brush = gdi.CreateSolidBrush(ImageShadowColor());
    plat::TGdiObject oldBrush = gdi.SelectObject(DC, brush);
    if (mono.DC()) gdi.BitBlt(DC, X + 1, Y + 1, w, h, mono.DC(), 0, 0, RopShadowThroughMask);
    gdi.SelectObject(DC, oldBrush);
    if (brush) gdi.DeleteObject(brush);
    gdi.SetTextColor(DC, oldText);
    gdi.SetBkColor(DC, oldBk);
  }
  // The image moves up and left as the shadow moves down and right: with X = 10 they start at 9
  // and 11. The drawing needs one spare pixel on every side.
  DrawPlain(DC, I, X - 1, Y - 1);
}

// Disabled wins over pressed, and pressed over highlighted; the grey idle style applies only when
// none of them holds.
void TZYXImageListItem::Draw(plat::TGdiDC DC, int32_t X, int32_t Y, bool APressed,
                             bool AEnabled, bool AHilighted) {
  if (!ListHandle()) return;
  int32_t i = APressed && fPressedExists ? fIndex + 1 : fIndex;
  if (!AEnabled) {
    EnsureDisabledItem();
    if (fDisabledItem) fDisabledItem->DrawPlain(DC, fDisabledItem->fIndex, X, Y);
  } else if (APressed) {
    DrawPlain(DC, i, X, Y);
  } else if (AHilighted) {
    DrawHot(DC, i, X, Y);
  } else if (TConcreteStyler::GetOldTBParams().oldGrayScaleStyle) {
    // The image is first drawn on DC in colour, read back together with its background, greyed and
    // put over itself.
    TPixelBitmap b = DrawImageGrayed(ListHandle(), i, DC, X, Y, plat::ClrNone, ImageWidth(),
                                     ImageHeight(), IdleGreyBase);
    PutPixels(DC, X, Y, b);
  } else {
    DrawPlain(DC, i, X, Y);
  }
}

void TZYXImageListItem::Draw(plat::TGdiDC DC, const TRect& R, bool APressed, bool AEnabled,
                             bool AHilighted) {
  Draw(DC, (R.Left + R.Right - ImageWidth()) / 2, (R.Top + R.Bottom - ImageHeight()) / 2,
       APressed, AEnabled, AHilighted);
}

void TZYXImageListItem::EnsureDisabledItem() {
  if (fDisabledItem || !FList) return;
  TPixelBitmap b;
  if (!ReadImage(fIndex, b)) return;
  // Mask-coloured pixels are spared so that they stay transparent in the copy.
  GrayWashBitmap(&b, DisabledGreyBase, MaskColor());
  // The strip owns the copy like any other item. On failure the pointer stays null and the next
  // disabled draw tries again.
  fDisabledItem = FList->AddImage(b, nullptr, MaskColor());
}

void TZYXImageListItem::ChangeColor(uint32_t aColorInner, uint32_t aColorOuter) {
  TPixelBitmap b;
  if (!ListHandle() || !ReadImage(fIndex, b)) return;
  for (uint32_t& p : b.Pixels)
    if (p != MaskColor()) p = RecolorPixel(p, aColorInner, aColorOuter);
  plat::ImageLists().ReplaceMasked(ListHandle(), fIndex, b.Pixels.data(), MaskColor());
}

void TZYXImageListItem::ReplaceColor(uint32_t aSourceColor, uint32_t aDestColor) {
  TPixelBitmap b;
  if (!ListHandle() || aSourceColor == aDestColor || !ReadImage(fIndex, b)) return;
  // Transparent parts take part as MaskColor: given as the source they become opaque, and pixels
  // changed to it become transparent.
  std::replace(b.Pixels.begin(), b.Pixels.end(), aSourceColor, aDestColor);
  plat::ImageLists().ReplaceMasked(ListHandle(), fIndex, b.Pixels.data(), MaskColor());
}

// ---- Container ----

TZYXImageListContainer::TZYXImageListContainer() = default;
TZYXImageListContainer::~TZYXImageListContainer() { FreeAll(); }

TZYXImageListItem* TZYXImageListContainer::CreateItem(const TPixelBitmap* Bmp,
                                                      const TPixelBitmap* PressedBmp) {
  if (!Bmp || Bmp->Empty()) return nullptr;
  // The top left pixel sets the transparent colour, and so also which strips can match.
  return CreateItem(Bmp, PressedBmp, Bmp->At(0, 0));
}

TZYXImageListItem* TZYXImageListContainer::CreateItem(const TPixelBitmap* Bmp,
                                                      const TPixelBitmap* PressedBmp,
                                                      uint32_t BkColor) {
  if (!Bmp || Bmp->Empty()) return nullptr;
  TZYXReferencedImageList* strip = FindList(*Bmp, BkColor);
  if (!strip) {
    strip = new TZYXReferencedImageList(&fImageLists, Bmp->Width, Bmp->Height, BkColor);
    fImageLists.Insert(strip);
  }
  TZYXImageListItem* item = strip->AddImage(*Bmp, PressedBmp, BkColor);
  // A new strip that took nothing goes again.
  if (!item && strip->Count() == 0 && strip->ImageCount() == 0) fImageLists.Free(strip);
  return item;
}

namespace {

// A resource bitmap as pixels; empty when absent (always in the native build).
TPixelBitmap ResourcePixels(const char16_t* AResId) {
  TPixelBitmap b;
#ifdef _WIN32
  std::unique_ptr<TBitmap> bmp = LoadResBitmap(TWinID::FromName(AResId));
  if (!bmp) return b;
  b = TPixelBitmap(bmp->Width(), bmp->Height());
  for (int32_t y = 0; y < b.Height; ++y)
    for (int32_t x = 0; x < b.Width; ++x) b.At(x, y) = plat::SwapRedBlue(bmp->Pixel(x, y));
#else
  (void)AResId;
#endif
  return b;
}

} // namespace

TZYXImageListItem* TZYXImageListContainer::CreateItem(const char16_t* AResId) {
  TPixelBitmap b = ResourcePixels(AResId);
  return CreateItem(&b, nullptr);
}

TZYXImageListItem* TZYXImageListContainer::CreateItem(const char16_t* AResId,
                                                      uint32_t ABkColor) {
  TPixelBitmap b = ResourcePixels(AResId);
  return CreateItem(&b, nullptr, ABkColor);
}

TZYXReferencedImageList* TZYXImageListContainer::FindList(const TPixelBitmap& Bmp,
                                                          uint32_t BkColor) {
  // ImageCount counts freed positions too. The limit is tested only here, so a pressed pair or a
  // grey copy can carry a strip past it.
  for (int32_t i = 0; i < fImageLists.Count(); ++i) {
    TZYXReferencedImageList* s = fImageLists.At(i);
    if (s->Height() == Bmp.Height && s->Width() == Bmp.Width && s->BkColor() == BkColor &&
        s->ImageCount() < ImagesPerStrip)
      return s;
  }
  return nullptr;
}

void TZYXImageListContainer::FreeAll() {
  UpGlyph = DownGlyph = nullptr; // items of the strips freed here
  fImageLists.FreeAll();
}

TZYXImageListContainer* ImageListContainer() {
  if (!Container) Container = std::make_unique<TZYXImageListContainer>();
  return Container.get();
}

TZYXImageListItem* CreateImageItemFromRes(const char16_t* AResId) {
  return ImageListContainer()->CreateItem(AResId);
}

// Every item still in a strip is deleted here, so pointers kept elsewhere must not be used
// afterwards.
void DoneZyxImgList() {
  UpGlyph = DownGlyph = nullptr;
  Container.reset();
}

// ---- Bitmap routines ----

TPixelBitmap CopyDCRectToBitmap(plat::TGdiDC DC, const TRect& R) {
  auto& gdi = plat::Gdi();
  int32_t w = R.Right - R.Left, h = R.Bottom - R.Top;
  if (w <= 0 || h <= 0) return {};
  plat::TGdiObject bmp = gdi.CreateCompatibleBitmap(DC, w, h);
  plat::TGdiDC mem = bmp ? gdi.CreateCompatibleDC(DC) : nullptr;
  TPixelBitmap b(w, h);
  bool ok = false;
  if (mem) {
    plat::TGdiObject old = gdi.SelectObject(mem, bmp);
    ok = gdi.BitBlt(mem, 0, 0, w, h, DC, R.Left, R.Top, plat::RopSrcCopy);
    gdi.SelectObject(mem, old); // the bits are read from a bitmap selected nowhere
    TBitmapInfoHeader info = Header32(w, h);
    // GetDIBits answers the number of rows read; fewer than h counts as failure and yields an
    // empty bitmap.
    ok = ok && gdi.GetDIBits(mem, bmp, 0, static_cast<uint32_t>(h), b.Pixels.data(), &info) == h;
    gdi.DeleteDC(mem);
  }
  if (bmp) gdi.DeleteObject(bmp);
  if (!ok) return {};
  // The fourth byte is cleared so that the pixels compare equal to plain 24-bit colours.
  for (uint32_t& p : b.Pixels) p = plat::SwapRedBlue(p) & 0xFFFFFF;
  return b;
}

// Answers pixel rows without a header, in a block the caller must free with GMFree.
plat::TGlobalHandle BitmapToDIB24(const TPixelBitmap& Bitmap) {
  if (Bitmap.Empty()) return nullptr;
  size_t row = static_cast<size_t>(RowBytes(Bitmap.Width, 24));
  plat::TGlobalHandle block = plat::GMAllocate(row * static_cast<size_t>(Bitmap.Height));
  auto* p = block ? static_cast<uint8_t*>(plat::GMLock(block)) : nullptr;
  if (!p) {
    if (block) plat::GMFree(block);
    return nullptr;
  }
  for (int32_t y = 0; y < Bitmap.Height; ++y) {
    uint8_t* line = p + row * static_cast<size_t>(Bitmap.Height - 1 - y); // bottom-up
    for (int32_t x = 0; x < Bitmap.Width; ++x) {
      uint32_t c = Bitmap.At(x, y);
      // Blue goes first in a DIB: 0x332211 is stored as 33 22 11.
      line[3 * x] = static_cast<uint8_t>(c >> 16);
      line[3 * x + 1] = static_cast<uint8_t>(c >> 8);
      line[3 * x + 2] = static_cast<uint8_t>(c);
    }
  }
  plat::GMUnlock(block);
  return block;
}

// Bitmap must already have its size, as the block carries none. A missing or too small block
// answers false and leaves the pixels alone.
bool DIB24ToBitmap(TPixelBitmap& Bitmap, plat::TGlobalHandle Block) {
  size_t row = static_cast<size_t>(RowBytes(Bitmap.Width, 24));
  if (!Block || plat::GMSize(Block) < row * static_cast<size_t>(Bitmap.Height)) return false;
  auto* p = static_cast<const uint8_t*>(plat::GMLock(Block));
  if (!p) return false;
  for (int32_t y = 0; y < Bitmap.Height; ++y) {
    const uint8_t* line = p + row * static_cast<size_t>(Bitmap.Height - 1 - y);
    for (int32_t x = 0; x < Bitmap.Width; ++x)
      Bitmap.At(x, y) = uint32_t{line[3 * x]} << 16 | uint32_t{line[3 * x + 1]} << 8 |
                        line[3 * x + 2];
  }
  plat::GMUnlock(Block);
  return true;
}

void GrayWashBitmap(TPixelBitmap* Bitmap, uint8_t Base, uint32_t Spared) {
  if (!Bitmap) return;
  plat::TGlobalHandle block = BitmapToDIB24(*Bitmap);
  if (!block) return;
  size_t row = static_cast<size_t>(RowBytes(Bitmap->Width, 24));
  auto* p = static_cast<uint8_t*>(plat::GMLock(block));
  uint8_t sr = Spared & 0xFF, sg = Spared >> 8 & 0xFF, sb = Spared >> 16 & 0xFF;
  for (int32_t y = 0; p && y < Bitmap->Height; ++y) {
    uint8_t* line = p + row * static_cast<size_t>(y);
    for (int32_t x = 0; x < Bitmap->Width; ++x) {
      uint8_t* px = line + 3 * x; // blue, green, red
      if (px[2] == sr && px[1] == sg && px[0] == sb) continue;
      // Whole numbers: a single-precision factor could truncate white to 254.
      int32_t sum = px[0] + px[1] + px[2];
      // Black becomes Base and white stays 255. With Base 128 a sum of 383 gives 63 + 128 = 191.
      auto grey = static_cast<uint8_t>(sum * (255 - Base) / 765 + Base);
      px[0] = px[1] = px[2] = grey;
    }
  }
  if (p) plat::GMUnlock(block);
  DIB24ToBitmap(*Bitmap, block);
  plat::GMFree(block);
}

TPixelBitmap DrawImageGrayed(plat::TImageListHandle ImageList, int32_t Index,
                             plat::TGdiDC DC, int32_t X, int32_t Y, uint32_t Spared,
                             int32_t Width, int32_t Height, uint8_t Base) {
  plat::ImageLists().Draw(ImageList, Index, DC, X, Y, Spared, 0, plat::IldTransparent);
  TPixelBitmap b = CopyDCRectToBitmap(DC, TRect{X, Y, X + Width, Y + Height});
  GrayWashBitmap(&b, Base, Spared);
  return b;
}

uint32_t RecolorPixel(uint32_t P, uint32_t aColorInner, uint32_t aColorOuter) {
  float r = P & 0xFF, g = P >> 8 & 0xFF, b = P >> 16 & 0xFF;
  // The brightness of the pixel, about 0.06 for black to 0.92 for white, blends from aColorOuter
  // to aColorInner. With inner white and outer black, black becomes 16 and white 235 in each
  // channel.
  float l = (0.257f * r + 0.504f * g + 0.098f * b + 16) / 255;
  uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    int32_t inner = aColorInner >> shift & 0xFF, outer = aColorOuter >> shift & 0xFF;
    auto c = static_cast<int32_t>(static_cast<float>(inner - outer) * l + static_cast<float>(outer));
    out |= static_cast<uint32_t>(std::clamp(c, 0, 255)) << shift;
  }
  return out;
}

void PutPixels(plat::TGdiDC DC, int32_t X, int32_t Y, const TPixelBitmap& Bmp) {
  if (Bmp.Empty()) return;
  std::vector<uint32_t> dib(Bmp.Pixels.size());
  std::transform(Bmp.Pixels.begin(), Bmp.Pixels.end(), dib.begin(), plat::SwapRedBlue);
  TBitmapInfoHeader info = Header32(Bmp.Width, Bmp.Height);
  plat::Gdi().StretchDIBits(DC, X, Y, Bmp.Width, Bmp.Height, 0, 0, Bmp.Width, Bmp.Height,
                            dib.data(), &info, plat::RopSrcCopy);
}

// ---- Spin buttons ----

TZYXImageListItem* UpSpinGlyph() {
  // A missing resource leaves the pointer null, so every call tries again.
  if (!UpGlyph) UpGlyph = CreateImageItemFromRes(UpSpinResName);
  return UpGlyph;
}

TZYXImageListItem* DownSpinGlyph() {
  if (!DownGlyph) DownGlyph = CreateImageItemFromRes(DownSpinResName);
  return DownGlyph;
}

void DrawStdSpinButton(TDCPort* APort, const TRect& ARect, bool AUp, bool AEnabled,
                       bool APressed) {
  if (!APort) return;
  // Without a pen GDI's Rectangle has no border and fills one pixel less at the right and bottom.
  APort->Pen->SetNullPen();
  APort->Brush->SetSolidBrush(plat::SystemColor(sciBtnFace));
  TRect r{ARect.Left, ARect.Top, ARect.Right - 1, ARect.Bottom - 1};
  APort->Rectangle(ARect.Left, r.Top, r.Right, r.Bottom);
  if (APressed) DrawSunkenFrame(APort->DC, r);
  else DrawRaisedFrame(APort->DC, r);
  // The pressed state shows in the frame only, and the glyph is drawn unpressed. Growing the
  // rectangle by 1 on every side leaves the centre where it was. Without a glyph the frame stands
  // alone.
  if (TZYXImageListItem* g = AUp ? UpSpinGlyph() : DownSpinGlyph())
    g->Draw(APort->DC, TRect{ARect.Left - 1, ARect.Top - 1, ARect.Right + 1, ARect.Bottom + 1},
            false, AEnabled, false);
}
