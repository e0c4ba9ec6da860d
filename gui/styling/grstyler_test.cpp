/*
 * The tests drive the styler from the outside: they put bytes and options into the registry, let
 * TConcreteStyler build its object on demand, then compare class, colours or recorded GDI calls.
 * The current styler object, the per-user registry keys, the custom colour list and the notify
 * hook outlive a single call, so a test has to set or clear what it depends on before it looks.
 * Stored bytes take effect when a styler is created or when ParamsChanged runs, which is why
 * StoreStylerBytes comes ahead of Instance, and why a switch in mid-test also needs FreeStyler or
 * ParamsChanged.
 */
#include "gui/styling/grstyler.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/zyxreg.h"
#include "core/zyxrootdir.h"
#include "core/zyxstr.h"
#include "gui/graphics/dcport.h"
#include "gui/styling/grofficestyler.h"
#include "gui/styling/regmapper.h"
#include "gui/styling/styler_testutil.h"
#include "platform/gdi.h"
#include "platform/testsupport/gdirecorder.h"
#include "platform/testsupport/scopedset.h"

namespace {

using styler_test::TStylerFixture;

// Deleting this tree resets both the folder numbering and the stored styler choice, since the
// Styling key lies below it.
constexpr char16_t PackagesKey[] = u"Software\\Zyxcorp (ZYX)\\Common Settings\\Packages";

TEST(StylerRegKey, NumbersRootFoldersUnderPackages) {
  plat::KeyDeleteTree(KeyCurrentUser, PackagesKey);
  EXPECT_EQ(GetStylerRegKey(),
            u"Software\\Zyxcorp (ZYX)\\Common Settings\\Packages\\001\\Styling");
  EXPECT_EQ(GetStylerRegKey(), // the same root keeps its number
            u"Software\\Zyxcorp (ZYX)\\Common Settings\\Packages\\001\\Styling");
  // Another installation met first keeps 001; this one gets the next number.
  plat::KeyDeleteTree(KeyCurrentUser, PackagesKey);
  // The value name is the number and its data the root folder, so a foreign folder planted as 001
  // makes the next lookup move on to 002.
  RegWriteStr(KeyCurrentUser, PackagesKey, u"001", u"C:\\OTHER\\");
  EXPECT_EQ(GetStylerRegKey(),
            u"Software\\Zyxcorp (ZYX)\\Common Settings\\Packages\\002\\Styling");
  // The returned path alone would not show that the number was recorded; the value 002 must also
  // hold this root in ASCII upper case.
  std::u16string root;
  ASSERT_TRUE(RegReadStr(KeyCurrentUser, PackagesKey, u"002", root));
  EXPECT_EQ(root, AsciiUpperCase(GetRootDir()));
  plat::KeyDeleteTree(KeyCurrentUser, PackagesKey);
}

// An absent value and a second byte with no matching styler both end at the Office styler; of
// these rows, just the single byte 00 selects the other one.
TEST_F(TStylerFixture, StoredChoiceSelectsTheStyler) {
  struct TRow {
    const char* Name;
    std::vector<uint8_t> Stored; // empty: no value
    bool Office;
  };
  const std::vector<TRow> rows = {
      {"missing", {}, true},
      {"00: the system's colours", {0x00}, false},
      {"01 01: Office style", {0x01, 0x01}, true},
      {"05: no such styler", {0x01, 0x05}, true},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Name);
    // Without this, Instance would hand back the object made for the previous row and the new
    // bytes would not be looked at.
    TConcreteStyler::FreeStyler();
    plat::KeyDeleteTree(KeyCurrentUser, PackagesKey);
    if (!row.Stored.empty()) StoreStylerBytes(row.Stored);
    TAppStyler* s = TConcreteStyler::Instance();
    // A null pointer would pass the class check of the row that expects no Office styler, so it is
    // ruled out first.
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(dynamic_cast<TGROffice2007Styler*>(s) != nullptr, row.Office);
    EXPECT_EQ(TConcreteStyler::Instance(), s); // made once
  }
}

TEST_F(TStylerFixture, WriteStoresTheEnumerationBytes) {
  TStylerParams p;
  p.StylerType = stSystem;
  p.Write();
  EXPECT_EQ(StoredStylerBytes(), (std::vector<uint8_t>{0x00}));
  p.StylerType = stOffice2007;
  p.Write();
  EXPECT_EQ(StoredStylerBytes(), (std::vector<uint8_t>{0x01, 0x01}));
  // p is stOffice2007 at this point, and default-constructed parameters compare equal to it.
  EXPECT_TRUE(TStylerParams().IsEqual(&p));
  EXPECT_FALSE(p.IsEqual(nullptr));
}

// ParamsChanged has three outcomes here: false with the object kept, true with the object kept
// because just its options differ, and true with Current() null because the stored choice now asks
// for another class.
TEST_F(TStylerFixture, ParamsChangedRecreatesOnlyForTheOtherClass) {
  StoreStylerBytes({0x00});
  TAppStyler* plain = TConcreteStyler::Instance();
  ASSERT_NE(dynamic_cast<TUsualStyler*>(plain), nullptr);
  // Same class, same tool-bar options: nothing changed, the object stays.
  EXPECT_FALSE(TConcreteStyler::ParamsChanged(true));
  EXPECT_EQ(TConcreteStyler::Current(), plain);
  // The tool-bar options of the plain styler changed.
  MakerRegWriteBool(u"Common Settings\\ToolBars", u"GrayScale", true);
  EXPECT_TRUE(TConcreteStyler::ParamsChanged(false));
  EXPECT_EQ(TConcreteStyler::Current(), plain);
  EXPECT_TRUE(TConcreteStyler::GetOldTBParams().oldGrayScaleStyle);
  MakerRegWriteBool(u"Common Settings\\ToolBars", u"GrayScale", false);
  // The styler takes the restored option in here, so the true expected below can come from the
  // change of class alone.
  TConcreteStyler::ParamsChanged(false);

  StoreStylerBytes({0x01, 0x01});
  EXPECT_TRUE(TConcreteStyler::ParamsChanged(false));
  // The old object is given up but no new one is made yet; the next Instance call does that. The
  // pointer plain must not be used from here on.
  EXPECT_EQ(TConcreteStyler::Current(), nullptr);
  EXPECT_NE(dynamic_cast<TGROffice2007Styler*>(TConcreteStyler::Instance()), nullptr);
  // The Office styler's own parameters are unchanged: false, the same parameter object.
  auto* office = static_cast<TGROffice2007Styler*>(TConcreteStyler::Current());
  // The address is kept, not a copy, so the last check would notice parameters that were rebuilt
  // with equal contents.
  const TOffice2007StyleParams* params = &office->Params();
  EXPECT_FALSE(TConcreteStyler::ParamsChanged(false));
  EXPECT_EQ(TConcreteStyler::Current(), office);
  EXPECT_EQ(&office->Params(), params);
}

TEST_F(TStylerFixture, PlainStylerIgnoresShowInMenuAndWritesItsOptions) {
  StoreStylerBytes({0x00});
  TAppStyler* s = TConcreteStyler::Instance();
  TOldTBPaintParams p = s->GetOldTBParams();
  EXPECT_TRUE(p.oldShowInTbMenu);
  p.oldShowInTbMenu = false;
  s->SetOldTBParams(p);
  EXPECT_FALSE(s->ParamsChanged()); // show-in-menu is always True when read
  // p still carries oldShowInTbMenu = false; the point now is that SetOldTBParams writes the
  // highlight option through to the registry.
  p.oldColoredHighlight = true;
  s->SetOldTBParams(p);
  EXPECT_TRUE(MakerRegReadBoolDef(u"Common Settings\\ToolBars", u"ColoredHilight", false));
  // The option lives in the registry and outlasts the styler object, so it is switched off again
  // for whatever runs next.
  MakerRegWriteBool(u"Common Settings\\ToolBars", u"ColoredHilight", false);
}

TEST_F(TStylerFixture, PlainStylerColoursAreTheSystemsAndFixedOnes) {
  StoreStylerBytes({0x00});
  struct TRow {
    TColorKind Kind;
    uint32_t Color;
  };
  const TRow rows[] = {
      {ckBackground, plat::SystemColor(15)},      {ckLight, plat::SystemColor(20)},
      {ckDarkShadow, plat::SystemColor(21)},      {ckTabSeparator, plat::SystemColor(16)},
      {ckHighlightedItemText, plat::SystemColor(14)}, {ckTabInGroupColor, 0xFF0000},
      {ckSpecToolTipBackGround, 0xFFE9D3},        {ckWinTableOdd, 0xF6F2EE},
      {ckMainMenuFrameBorder, 0x000000},
  };
  for (const TRow& row : rows) {
    // ColorKindNames is indexed by kind, so a failing row reports its style sheet name, such as
    // "tabs" for ckTabSeparator.
    SCOPED_TRACE(ColorKindNames[row.Kind]);
    EXPECT_EQ(TConcreteStyler::GetColor(row.Kind), row.Color);
  }
  EXPECT_EQ(TConcreteStyler::GetMenuTextColor(true, false, true), plat::SystemColor(17));
  TGradientParamRec g = TConcreteStyler::GetGradientRec(gkMenu);
  EXPECT_EQ(g.Count, 2);
  EXPECT_EQ(g.Params[1].Direction, gdVertical);
}

TEST_F(TStylerFixture, SystemColoursGoThroughTheStyler) {
  StoreStylerBytes({0x00});
  TConcreteStyler::ClearCustomColors();
  // The button face becomes the style's background only while themes are on.
  EXPECT_EQ(StylerColorToRGB(15), plat::SystemColor(15));
  styler_test::TThemes themes(true);
  EXPECT_EQ(StylerColorToRGB(15), TConcreteStyler::GetBkColor());
  StoreStylerBytes({0x01, 0x01});
  // The styler for the bytes 00 still exists; freeing it lets the next colour query build the
  // Office one.
  TConcreteStyler::FreeStyler();
  EXPECT_EQ(StylerColorToRGB(15), TConcreteStyler::GetColor(ckBackground));
  EXPECT_NE(StylerColorToRGB(15), plat::SystemColor(15));

  // Static, so that the lambda can reach it without a capture. It keeps its contents if the test
  // is repeated in one process, hence the clear.
  static std::vector<bool> asked;
  asked.clear();
  TGetCustomColor first = [](bool Themes) -> uint32_t {
    asked.push_back(Themes);
    return 0x010203;
  };
  TGetCustomColor other = [](bool) -> uint32_t { return 0x0A0B0C; };
  // The result is 0x80000000 plus the colour index, and indexes start at 100: 0x64 is 100 for the
  // first getter, 0x65 is 101 for the second.
  EXPECT_EQ(TConcreteStyler::RegisterCustomColor(first), 0x80000064u);
  EXPECT_EQ(TConcreteStyler::CustomColorCapacity(), 10u);
  EXPECT_EQ(TConcreteStyler::RegisterCustomColor(other), 0x80000065u);
  // Growth at the first, eleventh and twenty-first registration.
  std::vector<size_t> capacity{10, 10}; // after registrations 1 and 2
  // Entry i belongs to registration i + 1: i = 9 is the tenth and still fits in 10, i = 10 forces
  // 20, and i = 20 forces 30.
  for (int i = 3; i <= 21; ++i) {
    TConcreteStyler::RegisterCustomColor(other);
    capacity.push_back(TConcreteStyler::CustomColorCapacity());
  }
  for (size_t i = 0; i < capacity.size(); ++i)
    EXPECT_EQ(capacity[i], i < 10 ? 10u : i < 20 ? 20u : 30u) << "registration " << i + 1;
  EXPECT_EQ(TConcreteStyler::CustomColorCapacity(), 30u);
  EXPECT_EQ(StylerColorToRGB(100), 0x010203u);
  // One entry shows that registering does not call the getter; resolving index 100 did, passing
  // true because themes are on.
  EXPECT_EQ(asked, std::vector<bool>{true});
  EXPECT_EQ(StylerColorToRGB(101), 0x0A0B0Cu);
  EXPECT_EQ(StylerColorToRGB(120), 0x0A0B0Cu); // the counter: 21 registrations
  // With 21 registrations the custom range is 100 to 120. The neighbours 99 and 121 fall through
  // to the system colours.
  EXPECT_EQ(StylerColorToRGB(99), plat::SystemColor(99));
  EXPECT_EQ(StylerColorToRGB(121), plat::SystemColor(121));
  TConcreteStyler::ClearCustomColors();
  EXPECT_EQ(TConcreteStyler::RegisterCustomColor(other), 0x80000064u);
  TConcreteStyler::ClearCustomColors();
}

TEST_F(TStylerFixture, SeparatorLinesHalveSignedAndStayInside) {
  StoreStylerBytes({0x00});
  plat::TGdiRecorder gdi;
  plat::TGdiOverride use(gdi);
  TDCPort port;
  port.BeginDraw(reinterpret_cast<plat::TGdiDC>(0x100));
  // The negative top is what tells flooring from C++ division, which truncates -5 / 2 to -2 and
  // would put both lines one pixel too low.
  TConcreteStyler::DrawMenuSeparator(&port, TRect{0, -5, 20, 0});
  port.EndDraw();
  auto lines = gdi.Of("Polyline");
  ASSERT_EQ(lines.size(), 2u);
  // y = floor(-5 / 2) = -3; the lines run from 2 to 18, the second one pixel lower.
  EXPECT_EQ(lines[0].Points, (std::vector<TPoint>{{2, -3}, {18, -3}}));
  EXPECT_EQ(lines[1].Points, (std::vector<TPoint>{{2, -2}, {18, -2}}));
}

TEST_F(TStylerFixture, RulerOnANilPortPaintsNothingAndSplitterLinesUseTheShadow) {
  StoreStylerBytes({0x00});
  plat::TGdiRecorder gdi;
  plat::TGdiOverride use(gdi);
  TConcreteStyler::DrawRulerBackground(static_cast<TGraphPort*>(nullptr), TRect{0, 0, 5, 5});
  EXPECT_TRUE(gdi.Calls.empty());
  TConcreteStyler::DrawSplitter(reinterpret_cast<plat::TGdiDC>(0x100), TRect{0, 0, 10, 4}, false);
  auto lines = gdi.Of("LineTo");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].Points, (std::vector<TPoint>{{0, 0}, {10, 0}}));
  // The bottom edge 4 is exclusive, so the second line lies on row 3, the last one inside the
  // rectangle.
  EXPECT_EQ(lines[1].Points, (std::vector<TPoint>{{0, 3}, {10, 3}}));
  EXPECT_TRUE(gdi.Live.empty()); // brush and both pens deleted
}

TEST_F(TStylerFixture, ChangedToolBarOptionsAreAnnounced) {
  StoreStylerBytes({0x00});
  static std::vector<bool> posted;
  posted.clear();
  plat::test::TScopedSet notify(StylingChangeNotifyHook,
                                [](bool Recreate) { posted.push_back(Recreate); });
  TOldTBPaintParams p = TConcreteStyler::GetOldTBParams();
  // The options go back exactly as they were read, and one notification is still expected,
  // carrying false.
  TConcreteStyler::SetOldTBParams(p);
  // The hook has to be back in its former state before the final call, which checks the case
  // without a receiver.
  notify.Restore();
  EXPECT_EQ(posted, std::vector<bool>{false});
  TConcreteStyler::NotifyChangedParams(true); // no slot: nothing happens
}

TEST_F(TStylerFixture, StartUpRoutesTheStyledColoursThroughTheStyler) {
  StoreStylerBytes({0x01, 0x01});
  InitGrStyler();
  EXPECT_EQ(StyledBkColor(), TConcreteStyler::GetColor(ckBackground));
  EXPECT_EQ(StyledShadowColor(), TConcreteStyler::GetColor(ckShadow));
  // After this the styled colours no longer pass through a styler: the background is the plain
  // system colour again.
  DoneGrStyler();
  EXPECT_EQ(TConcreteStyler::Current(), nullptr);
  EXPECT_EQ(StyledBkColor(), plat::SystemColor(15));
}

} // namespace
