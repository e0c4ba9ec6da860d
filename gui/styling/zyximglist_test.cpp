/*
 * Checks the strips of small images, their free positions and the pixel maths without a real
 * screen. Bitmaps go through the container into image lists kept in memory, and the tests read
 * back stored pixels, recorded draws and counts of lists made and destroyed. A second recorder
 * catches the GDI calls, so positions and leftover objects can be compared as plain numbers. Items
 * belong to the container's strips: a test may delete one itself, and the fixture frees the rest.
 * The range and colour tests need no fixture, since they work on plain values.
 */
#include "gui/styling/zyximglist.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/zyxreg.h"
#include "gui/graphics/dcport.h"
#include "gui/graphics/grdib.h"
#include "gui/styling/grstyler.h"
#include "platform/testsupport/gdirecorder.h"
#include "platform/testsupport/imagelistfake.h"

namespace {

using Ranges = std::vector<std::pair<int, int>>;

// Keeps the collection's own order, so the comparisons also fail when the right ranges stand in
// another order.
Ranges RangesOf(TEmptyRanges& R) {
  Ranges r;
  for (int32_t i = 0; i < R.Count(); ++i) r.push_back({R.StartAt(i), R.CountAt(i)});
  return r;
}

TEST(EmptyRanges, MergesTouchingAndBridgedRanges) {
  struct TRow {
    const char* Name;
    Ranges Before;
    std::pair<int, int> Add;
    Ranges After;
  };
  // Ranges are start and count, not start and end. In the overlapping row, {2, 4} covers 2 to 5
  // and {4, 5} covers 4 to 8; together they are 2 to 8, which is {2, 7}.
  const TRow rows[] = {
      {"touching from the left", {{5, 1}}, {3, 2}, {{3, 3}}},
      {"touching from the right", {{3, 2}}, {5, 1}, {{3, 3}}},
      {"bridging two ranges", {{0, 1}, {3, 1}}, {1, 2}, {{0, 4}}},
      {"overlapping", {{2, 4}}, {4, 5}, {{2, 7}}},
      {"apart", {{0, 1}}, {5, 2}, {{0, 1}, {5, 2}}},
      {"inside", {{0, 10}}, {3, 2}, {{0, 10}}},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Name);
    TEmptyRanges r;
    // The starting state is built with AddRange itself, so the Before ranges of a row must not
    // touch one another, or they would merge before the range under test arrives.
    for (auto [s, c] : row.Before) r.AddRange(uint16_t(s), uint16_t(c));
    r.AddRange(uint16_t(row.Add.first), uint16_t(row.Add.second));
    EXPECT_EQ(RangesOf(r), row.After);
  }
}

TEST(EmptyRanges, TakeRangeSplitsOrRemovesExactly) {
  TEmptyRanges r;
  r.AddRange(2, 1);
  r.AddRange(6, 3);
  // {2, 1} is too short for two, so {6, 3} gives up 6 and 7 and shrinks from the front to {8, 1}.
  EXPECT_EQ(r.TakeRange(2), 6); // the first range long enough
  EXPECT_EQ(RangesOf(r), (Ranges{{2, 1}, {8, 1}}));
  EXPECT_EQ(r.TakeRange(1), 2); // exactly as long: removed
  EXPECT_EQ(RangesOf(r), (Ranges{{8, 1}}));
  EXPECT_EQ(r.TakeRange(2), NoFreeRange);
  EXPECT_EQ(RangesOf(r), (Ranges{{8, 1}}));
  EXPECT_EQ(r.TakeRange(1), 8);
  EXPECT_EQ(r.Count(), 0);
  // The collection is empty by now, so index 0 is out of range; the answer must be false rather
  // than a read of an item.
  EXPECT_EQ(r.TryMerge(0, 1, 1), false); // no range there
}

// Strips over image lists kept in memory, with the plain styler (no grey idle look).
struct ImageListTest : testing::Test {
  // The fakes are declared before the overrides that refer to them, so they outlive them. Both are
  // still in place during TearDown, when the strips give back their image lists.
  plat::test::TFakeImageLists Lists;
  plat::TImageListsOverride UseLists{Lists};
  plat::TGdiRecorder Gdi;
  plat::TGdiOverride UseGdi{Gdi};
  void SetUp() override {
    uint8_t plain = stSystem;
    RegWriteEnum(KeyCurrentUser, GetStylerRegKey(), u"Styler", 1, &plain);
    // Drops a styler left from earlier, so that the next one is made after the registry value
    // above is written.
    TConcreteStyler::FreeStyler();
  }
  void TearDown() override {
    // Frees the items the tests leave undeleted. Without it, strips would stay in the process-wide
    // container and upset the counts and positions the next test expects.
    DoneZyxImgList();
    TConcreteStyler::FreeStyler();
  }
  TZYXImageListContainer& C() { return *ImageListContainer(); }
  // The ink goes to the middle, so the top-left pixel, from which the container takes the
  // background, keeps Ground. In an 8 x 8 bitmap the ink is at (4, 4), item 4 * 8 + 4 of the
  // pixels.
  static TPixelBitmap Bmp(int32_t W, int32_t H, uint32_t Ground, uint32_t Ink = 0x0000FF) {
    TPixelBitmap b(W, H, Ground);
    b.At(W / 2, H / 2) = Ink;
    return b;
  }
};

TEST_F(ImageListTest, SameSizeAndGroundShareAStripAndFreedPositionsAreReused) {
  TPixelBitmap a = Bmp(8, 8, 0xFFFFFF), b = Bmp(8, 8, 0xFFFFFF);
  TZYXImageListItem* i0 = TZYXImageListItem::Create(&a, nullptr);
  TZYXImageListItem* i1 = TZYXImageListItem::Create(&b, nullptr);
  ASSERT_TRUE(i0 && i1);
  EXPECT_EQ(i0->FList, i1->FList);
  EXPECT_EQ(i0->fIndex, 0);
  EXPECT_EQ(i1->fIndex, 1);
  EXPECT_EQ(C().ImageLists().Count(), 1);

  // Another ground or size starts its own strip.
  TPixelBitmap grey = Bmp(8, 8, 0xC0C0C0), wide = Bmp(9, 8, 0xFFFFFF);
  TZYXImageListItem* g = TZYXImageListItem::Create(&grey, nullptr);
  TZYXImageListItem* w = TZYXImageListItem::Create(&wide, nullptr);
  EXPECT_NE(g->FList, i0->FList);
  EXPECT_NE(w->FList, i0->FList);
  EXPECT_EQ(C().ImageLists().Count(), 3);

  // Read before the delete, as the item is gone afterwards. The strip itself lives on because i1
  // is still in it.
  TZYXReferencedImageList* strip = i0->FList;
  delete i0;
  TZYXImageListItem* again = TZYXImageListItem::Create(&a, nullptr);
  EXPECT_EQ(again->FList, strip);
  EXPECT_EQ(again->fIndex, 0);
  EXPECT_EQ(strip->ImageCount(), 2); // nothing appended
}

TEST_F(ImageListTest, PressedImagesTakeTwoNeighbouringPositions) {
  TPixelBitmap a = Bmp(8, 8, 0xFFFFFF), p = Bmp(8, 8, 0xFFFFFF, 0x00FF00);
  TZYXImageListItem* single = TZYXImageListItem::Create(&a, nullptr);
  TZYXImageListItem* pair = TZYXImageListItem::Create(&a, &p);
  EXPECT_EQ(pair->fIndex, 1);
  EXPECT_TRUE(pair->fPressedExists);
  TZYXReferencedImageList* strip = single->FList;
  EXPECT_EQ(strip->ImageCount(), 3);
  EXPECT_EQ(Lists.Of(strip->Handle())->Images[2][4 * 8 + 4], 0x00FF00u);

  // A single free position is too short for a pair: it goes to the end.
  delete single;
  // Position 0 is free but 1 and 2 are still taken, so the two images are appended at 3 and 4.
  TZYXImageListItem* pair2 = TZYXImageListItem::Create(&a, &p);
  EXPECT_EQ(pair2->fIndex, 3);
  // Freeing the first pair leaves 0..2 free: the next pair takes 0 and 1.
  delete pair;
  // Positions 1 and 2 join the free position 0, giving one range of three instead of two
  // neighbouring ones.
  EXPECT_EQ(RangesOf(strip->EmptyRanges()), (Ranges{{0, 3}}));
  TZYXImageListItem* pair3 = TZYXImageListItem::Create(&a, &p);
  EXPECT_EQ(pair3->fIndex, 0);
  EXPECT_EQ(RangesOf(strip->EmptyRanges()), (Ranges{{2, 1}}));
  // Drawing pressed takes the second image.
  pair3->Draw(nullptr, 5, 6, true, true, false);
  ASSERT_EQ(Lists.Draws.size(), 1u);
  EXPECT_EQ(Lists.Draws[0].Index, 1);
  EXPECT_EQ(Lists.Draws[0].Bk, plat::ClrNone);
  EXPECT_EQ(Lists.Draws[0].Style, plat::IldTransparent);
}

TEST_F(ImageListTest, AFullStripIsPassedOverAndTheLastItemFreesItsStrip) {
  TPixelBitmap a = Bmp(4, 4, 0xFFFFFF);
  std::vector<TZYXImageListItem*> items;
  for (int i = 0; i < ImagesPerStrip + 1; ++i) items.push_back(TZYXImageListItem::Create(&a, nullptr));
  TZYXReferencedImageList* first = items[0]->FList;
  EXPECT_EQ(first->ImageCount(), ImagesPerStrip);
  EXPECT_NE(items.back()->FList, first); // the 21st image starts a strip
  EXPECT_EQ(items.back()->fIndex, 0);
  EXPECT_EQ(C().ImageLists().Count(), 2);

  // This was the one item of the second strip, so the strip and its image list go with it.
  delete items.back();
  EXPECT_EQ(C().ImageLists().Count(), 1);
  EXPECT_EQ(Lists.Destroyed, 1);
  // Free positions count toward the 20: a full strip with a hole stays passed over.
  delete items[3];
  TZYXImageListItem* next = TZYXImageListItem::Create(&a, nullptr);
  EXPECT_NE(next->FList, first);
  // The first strip, the one destroyed above and the one just started for the new item.
  EXPECT_EQ(Lists.Created, 3);
}

TEST_F(ImageListTest, RefusedImagesLeaveTheStripUnchanged) {
  TPixelBitmap a = Bmp(8, 8, 0xFFFFFF), p = Bmp(8, 8, 0xFFFFFF, 0x00FF00);
  TZYXImageListItem* first = TZYXImageListItem::Create(&a, nullptr);
  Lists.RefuseAdds = true;
  EXPECT_EQ(TZYXImageListItem::Create(&a, &p), nullptr);
  EXPECT_EQ(first->FList->ImageCount(), 1);
  EXPECT_EQ(first->FList->Count(), 1);
  EXPECT_EQ(TZYXImageListItem::Create(nullptr, nullptr), nullptr);
  // A new strip that took nothing is not kept.
  TPixelBitmap other = Bmp(5, 5, 0);
  // No strip has this size and ground, so one has to be started before the image is refused; the
  // count below shows that it was dropped again.
  EXPECT_EQ(TZYXImageListItem::Create(&other, nullptr), nullptr);
  EXPECT_EQ(C().ImageLists().Count(), 1);
}

TEST_F(ImageListTest, DrawInRectCentresTruncatingTowardZero) {
  TPixelBitmap a = Bmp(8, 8, 0xFFFFFF);
  TZYXImageListItem* i = TZYXImageListItem::Create(&a, nullptr);
  i->Draw(nullptr, TRect{0, 0, 20, 12}, false, true, false);
  i->Draw(nullptr, TRect{-11, -9, 0, 0}, false, true, false);
  ASSERT_EQ(Lists.Draws.size(), 2u);
  EXPECT_EQ(Lists.Draws[0].X, 6);
  EXPECT_EQ(Lists.Draws[0].Y, 2);
  // The edges are added before halving: -19 / 2 gives -9, and -17 / 2 gives -8 below. Halving the
  // spare room first, as in -11 + (11 - 8) / 2, would give -10 here.
  EXPECT_EQ(Lists.Draws[1].X, -9); // (-11 - 8) / 2
  EXPECT_EQ(Lists.Draws[1].Y, -8);
}

TEST_F(ImageListTest, DisabledCopyIsMadeOnceGreyAndFreedWithItsItem) {
  TPixelBitmap a = Bmp(8, 8, 0xFFFFFF, 0x000000); // a black dot on white
  TZYXImageListItem* i = TZYXImageListItem::Create(&a, nullptr);
  TZYXReferencedImageList* strip = i->FList;
  i->Draw(nullptr, 1, 2, false, false, false);
  i->Draw(nullptr, 1, 2, false, false, false);
  ASSERT_NE(i->fDisabledItem, nullptr);
  EXPECT_EQ(strip->ImageCount(), 2); // one copy for both draws
  EXPECT_EQ(strip->Count(), 2);
  // Taken after the draws, because the second image exists only once a disabled draw has made the
  // copy.
  const auto& grey = Lists.Of(strip->Handle())->Images[1];
  EXPECT_EQ(grey[4 * 8 + 4], 0x808080u); // black washed to 128
  EXPECT_EQ(grey[0], plat::ClrNone);    // the ground stays transparent
  ASSERT_EQ(Lists.Draws.size(), 2u);
  EXPECT_EQ(Lists.Draws[1].Index, 1);

  // Both items leave the strip here, so neither strip nor grey may be used after this line.
  delete i; // with its copy, the strip's last items
  EXPECT_EQ(C().ImageLists().Count(), 0);
}

TEST_F(ImageListTest, FreeingTheCopyFirstClearsTheLink) {
  TPixelBitmap a = Bmp(8, 8, 0xFFFFFF, 0x000000);
  TZYXImageListItem* i = TZYXImageListItem::Create(&a, nullptr);
  i->EnsureDisabledItem();
  delete i->fDisabledItem;
  // If the link stayed, deleting the item below would free the copy a second time.
  EXPECT_EQ(i->fDisabledItem, nullptr);
  delete i;
  EXPECT_EQ(C().ImageLists().Count(), 0);
}

TEST_F(ImageListTest, HotLookShadowsTheSilhouetteThenLiftsTheImage) {
  TPixelBitmap a = Bmp(8, 8, 0xFFFFFF);
  TZYXImageListItem* i = TZYXImageListItem::Create(&a, nullptr);
  i->Draw(nullptr, 10, 20, false, true, true);
  auto blits = Gdi.Of("BitBlt");
  ASSERT_EQ(blits.size(), 1u);
  EXPECT_EQ(blits[0].Args, (std::vector<int64_t>{11, 21, 8, 8, 0, 0, 0x00E20746}));
  auto mono = Gdi.Of("CreateBitmap");
  ASSERT_EQ(mono.size(), 1u);
  // 8 x 8 at one bit, rows of 16 bits: white (1) but for the image's one red pixel.
  std::vector<int64_t> expect{8, 8, 1, 1};
  // The leftmost pixel is the highest bit, so column 4 is bit 3, and clearing it turns 0xFF into
  // 0xF7. The second byte of a row is padding, also set to ones.
  for (int row = 0; row < 8; ++row) expect.insert(expect.end(), {row == 4 ? 0xF7 : 0xFF, 0xFF});
  EXPECT_EQ(mono[0].Args, expect);
  ASSERT_EQ(Lists.Draws.size(), 1u);
  // The image moves one pixel up and left of (10, 20) and the shadow one pixel down and right, so
  // they lie two pixels apart.
  EXPECT_EQ(Lists.Draws[0].X, 9);
  EXPECT_EQ(Lists.Draws[0].Y, 19);
  EXPECT_TRUE(Gdi.Live.empty()); // the work bitmap, its DC and the brush are gone
}

TEST_F(ImageListTest, RecolouringChangesOnlyTheNormalImage) {
  TPixelBitmap a = Bmp(2, 1, 0xFFFFFF, 0x000000), p = Bmp(2, 1, 0xFFFFFF);
  TZYXImageListItem* i = TZYXImageListItem::Create(&a, &p);
  // Refers to the list's own pixels, so it shows each recolouring without being fetched again. The
  // ink of these 2 x 1 bitmaps is at index 1, the ground at index 0.
  const auto& imgs = Lists.Of(i->ListHandle())->Images;
  i->ReplaceColor(0x000000, 0x123456);
  EXPECT_EQ(imgs[0][1], 0x123456u);
  i->ChangeColor(0xFFFFFF, 0x000000);
  EXPECT_EQ(imgs[0][1], RecolorPixel(0x123456, 0xFFFFFF, 0x000000));
  EXPECT_EQ(imgs[0][0], plat::ClrNone); // the ground is not recoloured
  EXPECT_EQ(imgs[1][1], 0x0000FFu);     // the pressed image is untouched
}

TEST(ImageListMaths, RecolourFollowsTheLuminance) {
  // Luminance 0.257 R + 0.504 G + 0.098 B + 16: white 235.0, mid grey 125.95, of 255.
  EXPECT_EQ(RecolorPixel(0xFFFFFF, 0xFFFFFF, 0x000000), 0xEBEBEBu);
  EXPECT_EQ(RecolorPixel(0x808080, 0xFFFFFF, 0x000000), 0x7D7D7Du);
  // With the colours swapped the outer one weighs 255 - 125.95 = 129.05, cut to 129 (0x81). Both
  // directions drop the fraction, so 0x7D and 0x81 add up to 254, not 255.
  EXPECT_EQ(RecolorPixel(0x808080, 0x000000, 0xFFFFFF), 0x818181u); // dark toward the outer
  EXPECT_EQ(RecolorPixel(0x808080, 0x0000FF, 0x000000), 0x00007Du); // per channel
}

TEST(ImageListMaths, GrayWashRunsFromBaseToWhiteAndSparesOneColour) {
  struct TRow {
    uint8_t Base;
    uint32_t In, Out;
  };
  // The results follow Base + mean * (255 - Base) / 255, with the three channels counting alike.
  // Pure red has a mean of 85: 128 + 85 * 127 / 255 is 170 (0xAA). Pure green from 32 gives 32 +
  // 85 * 223 / 255, which is 106 (0x6A).
  const TRow rows[] = {{128, 0x000000, 0x808080}, {128, 0xFFFFFF, 0xFFFFFF},
                       {32, 0x000000, 0x202020},  {32, 0xFFFFFF, 0xFFFFFF},
                       {128, 0x0000FF, 0xAAAAAA}, {32, 0x00FF00, 0x6A6A6A}};
  for (const TRow& row : rows) {
    SCOPED_TRACE(testing::Message() << int(row.Base) << " " << std::hex << row.In);
    TPixelBitmap b(3, 2, row.In);
    b.At(2, 1) = 0x123456;
    GrayWashBitmap(&b, row.Base, 0x123456);
    EXPECT_EQ(b.At(0, 0), row.Out);
    EXPECT_EQ(b.At(1, 1), row.Out);
    EXPECT_EQ(b.At(2, 1), 0x123456u);
  }
  GrayWashBitmap(nullptr, 128, 0); // nothing to do
  TPixelBitmap empty;
  GrayWashBitmap(&empty, 128, 0);
  EXPECT_TRUE(empty.Empty());
}

TEST(ImageListMaths, Dib24IsBottomUpBlueFirstWithPaddedRows) {
  TPixelBitmap b(2, 2);
  b.At(0, 0) = 0x030201; // red 1, green 2, blue 3
  b.At(1, 1) = 0x0C0B0A;
  plat::TGlobalHandle block = BitmapToDIB24(b);
  ASSERT_NE(block, nullptr);
  // At least, not exactly, because a global block may be larger than the size asked for.
  ASSERT_EQ(plat::GMSize(block) >= 16, true); // rows of 6 bytes padded to 8
  auto* p = static_cast<const uint8_t*>(plat::GMLock(block));
  // The first eight bytes are the bottom row: a black pixel, then 0x0C0B0A as blue, green, red,
  // then two bytes of padding. The top row follows in the same form.
  const uint8_t expect[16] = {0, 0, 0, 0x0C, 0x0B, 0x0A, 0, 0, 3, 2, 1, 0, 0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(p, expect, 16), 0);
  plat::GMUnlock(block);
  // Starts white, so that the black pixels too must really be written for the comparison to hold.
  TPixelBitmap back(2, 2, 0xFFFFFF);
  EXPECT_TRUE(DIB24ToBitmap(back, block));
  EXPECT_EQ(back.Pixels, b.Pixels);
  // DIB24ToBitmap leaves the block to its caller, so it is freed here.
  plat::GMFree(block);
  EXPECT_EQ(BitmapToDIB24(TPixelBitmap()), nullptr);
  EXPECT_FALSE(DIB24ToBitmap(back, nullptr));
}

TEST_F(ImageListTest, SpinButtonWithoutGlyphDrawsItsFace) {
  // Without resource bitmaps (the native build) the button has no arrow; its face and
  // frame are drawn all the same.
  TDCPort port;
  port.BeginDraw(reinterpret_cast<plat::TGdiDC>(0x100));
  DrawStdSpinButton(&port, TRect{10, 20, 25, 30}, true, true, false);
  port.EndDraw();
  auto rects = Gdi.Of("Rectangle");
  ASSERT_EQ(rects.size(), 1u);
  // The port's rectangles include their right and bottom edges: one pixel in.
  EXPECT_EQ(rects[0].Args[0], 10);
  EXPECT_EQ(rects[0].Args[1], 20);
  EXPECT_GE(Gdi.Count("LineTo"), 4u);
}

} // namespace

namespace {

TEST_F(ImageListTest, AStripOverAnExistingListHasOneItemPerImageAndKeepsTheList) {
  plat::TImageListHandle list = Lists.Create(4, 4);
  TPixelBitmap a(4, 4, 0xFFFFFF);
  Lists.AddMasked(list, a.Pixels.data(), 0xFFFFFF);
  Lists.AddMasked(list, a.Pixels.data(), 0xFFFFFF);
  {
    // The inner scope frees the strip and its items before the checks on the list that follow.
    auto strip = TZYXReferencedImageList::CreateFromVCLImageList(list, 0xFFFFFF);
    ASSERT_EQ(strip->Count(), 2);
    EXPECT_EQ(strip->At(1)->fIndex, 1);
    // An existing list does not tell which images belong together, so two neighbours become two
    // single items, not a normal and pressed pair.
    EXPECT_FALSE(strip->At(1)->fPressedExists);
    EXPECT_EQ(strip->At(0)->ImageWidth(), 4);
  }
  EXPECT_EQ(Lists.Destroyed, 0); // not owned
  EXPECT_NE(Lists.Of(list), nullptr);
}

TEST_F(ImageListTest, IdleImagesAreWashedGreyWhenTheToolBarsSaySo) {
  TPixelBitmap a = Bmp(8, 8, 0xFFFFFF);
  TZYXImageListItem* i = TZYXImageListItem::Create(&a, nullptr);
  MakerRegWriteBool(u"Common Settings\\ToolBars", u"GrayScale", true);
  // The item already exists at this point; the look is chosen when it is drawn, by a styler made
  // after the setting changed.
  TConcreteStyler::FreeStyler();
  i->Draw(reinterpret_cast<plat::TGdiDC>(0x100), 3, 4, false, true, false);
  // Put back before the checks, since a failing ASSERT leaves the test at once and SetUp resets
  // only the styler kind.
  MakerRegWriteBool(u"Common Settings\\ToolBars", u"GrayScale", false);
  // Drawn with no background, then the area at (3, 4) copied out for washing.
  ASSERT_EQ(Lists.Draws.size(), 1u);
  EXPECT_EQ(Lists.Draws[0].Bk, plat::ClrNone);
  auto blits = Gdi.Of("BitBlt");
  ASSERT_EQ(blits.size(), 1u);
  EXPECT_EQ(blits[0].Args, (std::vector<int64_t>{0, 0, 8, 8, 3, 4, 0x00CC0020}));
  EXPECT_TRUE(Gdi.Live.empty());
}

} // namespace
