// Test support for image-list code: image lists kept as pixels in memory, with every draw
// recorded, in place of the system's (install with plat::TImageListsOverride). Both builds.
#pragma once
#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "platform/imagelist.h"

namespace plat::test {

// Keeps each image list as a heap object whose address is its handle, and Lists owns it until
// Destroy. The methods that take a handle look it up through Of, so an unknown or destroyed one
// yields a failure value or zero instead of a stray access. Pixels enter through Masked, which
// turns the mask colour into ClrNone, and leave through GetImage, which puts a ground colour in
// its place.
class TFakeImageLists : public IImageLists {
public:
  struct TList {
    int32_t Width = 0, Height = 0;
    // Each image's pixels, transparent ones as ClrNone.
    std::vector<std::vector<uint32_t>> Images;
  };
  struct TDrawCall {
    TImageListHandle List;
    int32_t Index;
    TGdiDC DC;
    int32_t X, Y;
    uint32_t Bk, Style;
  };
  std::map<TImageListHandle, std::unique_ptr<TList>> Lists;
  std::vector<TDrawCall> Draws;
  int32_t Created = 0, Destroyed = 0;
  bool RefuseAdds = false; // AddMasked and ReplaceMasked fail

  TList* Of(TImageListHandle H) {
    auto l = Lists.find(H);
    return l == Lists.end() ? nullptr : l->second.get();
  }

  TImageListHandle Create(int32_t W, int32_t H) override {
    auto l = std::make_unique<TList>();
    l->Width = W;
    l->Height = H;
    // Taken before the move, which leaves l null; the object itself stays where it is, so the
    // handle remains good.
    TImageListHandle h = l.get();
    Lists[h] = std::move(l);
    ++Created;
    return h;
  }
  void Destroy(TImageListHandle H) override {
    // erase returns how many entries went, so destroying the same handle twice counts once.
    if (Lists.erase(H)) ++Destroyed;
  }
  int32_t Count(TImageListHandle H) override {
    TList* l = Of(H);
    return l ? static_cast<int32_t>(l->Images.size()) : 0;
  }
  bool ImageSize(TImageListHandle H, int32_t& W, int32_t& Ht) override {
    TList* l = Of(H);
    if (!l) return false;
    W = l->Width;
    Ht = l->Height;
    return true;
  }
  int32_t AddMasked(TImageListHandle H, const uint32_t* Pixels, uint32_t Mask) override {
    TList* l = Of(H);
    if (!l || RefuseAdds) return -1;
    l->Images.push_back(Masked(*l, Pixels, Mask));
    // The new image's index: 0 for the first, 2 for the third.
    return static_cast<int32_t>(l->Images.size()) - 1;
  }
  bool ReplaceMasked(TImageListHandle H, int32_t Index, const uint32_t* Pixels,
                     uint32_t Mask) override {
    TList* l = Of(H);
    if (!l || RefuseAdds || Index < 0 || Index >= Count(H)) return false;
    l->Images[static_cast<size_t>(Index)] = Masked(*l, Pixels, Mask);
    return true;
  }
  bool Remove(TImageListHandle H, int32_t Index) override {
    TList* l = Of(H);
    if (!l || Index < 0 || Index >= Count(H)) return false;
    // Later images move down one: after removing 1 of 0..2, the old 2 answers to 1.
    l->Images.erase(l->Images.begin() + Index);
    return true;
  }
  bool GetImage(TImageListHandle H, int32_t Index, uint32_t Ground, uint32_t* Pixels) override {
    TList* l = Of(H);
    if (!l || Index < 0 || Index >= Count(H)) return false;
    const auto& img = l->Images[static_cast<size_t>(Index)];
    // Pixels must have room for Width * Height values, the size Masked gave the image.
    for (size_t i = 0; i < img.size(); ++i) Pixels[i] = img[i] == ClrNone ? Ground : img[i];
    return true;
  }
  bool Draw(TImageListHandle H, int32_t Index, TGdiDC DC, int32_t X, int32_t Y, uint32_t Bk,
            uint32_t, uint32_t Style) override {
    // Only the handle is checked; Index is recorded as given, even when no such image exists.
    if (!Of(H)) return false;
    Draws.push_back({H, Index, DC, X, Y, Bk, Style});
    return true;
  }

private:
  static std::vector<uint32_t> Masked(const TList& L, const uint32_t* Pixels, uint32_t Mask) {
    // Reads Width * Height values, so a 16 by 16 list needs 256 behind Pixels.
    std::vector<uint32_t> img(Pixels, Pixels + static_cast<size_t>(L.Width) * static_cast<size_t>(L.Height));
    std::replace(img.begin(), img.end(), Mask, ClrNone);
    return img;
  }
};

} // namespace plat::test
