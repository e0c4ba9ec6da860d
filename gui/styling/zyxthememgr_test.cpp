/*
 * Tests the pseudo dialog registry and the client rectangle arithmetic as plain logic, without
 * creating a window. Each registry test starts from a null pointer and lets the first registration
 * create the collection, then checks counts, flags, matching by descent or key order. The
 * rectangle test runs one window through a table of styles and border widths.
 */
#include "gui/styling/zyxthememgr.h"

#include <gtest/gtest.h>

#include "platform/winctl.h"

namespace {

// The second class descends from the first and the third is unrelated, which gives one match by
// inheritance and one miss.
class TBaseDlg : public TObject {};
class TDerivedDlg : public TBaseDlg {};
class TOtherDlg : public TObject {};

TEST(PseudoDialogs, TwoRegistrationsNeedTwoUnregistrations) {
  std::unique_ptr<TPseudoDlgColl> reg;
  TBaseDlg dlg;
  AddPseudoDlg(reg, ClassRefOf<TBaseDlg>(), true);
  AddPseudoDlg(reg, ClassRefOf<TBaseDlg>(), false); // the first flag stays
  ASSERT_TRUE(reg);
  EXPECT_EQ(reg->Count(), 1);
  TPseudoDlgInfo* info = FindPseudoDlg(reg.get(), &dlg);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->RefCount, 2);
  EXPECT_TRUE(info->fUseParentBckgnd);
  RemovePseudoDlg(reg, ClassRefOf<TBaseDlg>());
  ASSERT_TRUE(reg);
  EXPECT_NE(FindPseudoDlg(reg.get(), &dlg), nullptr);
  RemovePseudoDlg(reg, ClassRefOf<TBaseDlg>());
  EXPECT_FALSE(reg); // the registry goes with its last entry
  EXPECT_EQ(FindPseudoDlg(reg.get(), &dlg), nullptr);
}

TEST(PseudoDialogs, DescendantsCountAndOthersDoNot) {
  std::unique_ptr<TPseudoDlgColl> reg;
  AddPseudoDlg(reg, ClassRefOf<TBaseDlg>(), false);
  TDerivedDlg derived;
  TOtherDlg other;
  TPseudoDlgInfo* info = FindPseudoDlg(reg.get(), &derived);
  ASSERT_NE(info, nullptr);
  // The entry carries the registered base class, not the object's own class.
  EXPECT_EQ(info->fClass.Key, &typeid(TBaseDlg));
  EXPECT_EQ(FindPseudoDlg(reg.get(), &other), nullptr);
  // Unregistering a class that is not there, or a descendant of one, changes nothing.
  RemovePseudoDlg(reg, ClassRefOf<TOtherDlg>());
  // The instance test accepts a TDerivedDlg object, but removal goes by exact key, so the count of
  // the base entry stays 1.
  RemovePseudoDlg(reg, ClassRefOf<TDerivedDlg>());
  ASSERT_TRUE(reg);
  EXPECT_EQ(reg->Count(), 1);
  EXPECT_EQ(reg->At(0)->RefCount, 1);
  // Removing from a null registry must not create one.
  std::unique_ptr<TPseudoDlgColl> none;
  RemovePseudoDlg(none, ClassRefOf<TBaseDlg>());
  EXPECT_FALSE(none);
}

TEST(PseudoDialogs, KeptInTheOrderOfTheirClassKeys) {
  std::unique_ptr<TPseudoDlgColl> reg;
  AddPseudoDlg(reg, ClassRefOf<TOtherDlg>(), false);
  AddPseudoDlg(reg, ClassRefOf<TBaseDlg>(), false);
  AddPseudoDlg(reg, ClassRefOf<TDerivedDlg>(), true);
  ASSERT_EQ(reg->Count(), 3);
  // The strict comparison of neighbours also rules out equal keys.
  for (int32_t i = 1; i < reg->Count(); ++i)
    EXPECT_LT(reinterpret_cast<uintptr_t>(reg->At(i - 1)->fClass.Key),
              reinterpret_cast<uintptr_t>(reg->At(i)->fClass.Key));
}

TEST(ClientRectInWindow, BordersCaptionAndToolWindows) {
  using namespace plat::ws;
  // The rows with a single frame bit show that either one brings the caption in. In the last row
  // the border width adds to both borders: 2 + 3 = 5 and 2 + 4 = 6, so the far edges are 300 - 5 =
  // 295 and 200 - 6 = 194.
  struct Row {
    const char* Name;
    uint32_t Style, ExStyle;
    int32_t Border;
    TRect Expected;
  } rows[] = {
      // Window 300 x 200 at (100, 50) with borders of 3 and 4; caption 19, small 15.
      {"child without frame", Child, 0, 0, {3, 4, 297, 196}},
      {"dialog with caption", Caption, 0, 0, {3, 4 + 19, 297, 196}},
      {"border only", Border, 0, 0, {3, 4 + 19, 297, 196}},
      {"dialog frame only", DlgFrame, 0, 0, {3, 4 + 19, 297, 196}},
      {"tool window", Caption, ExToolWindow, 0, {3, 4 + 15, 297, 196}},
      {"border width 2", Child, 0, 2, {5, 6, 295, 194}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Name);
    TWindowFrameInfo info{TRect{100, 50, 400, 250}, 3, 4, r.Style, r.ExStyle};
    EXPECT_EQ(ClientRectInWindow(info, r.Border, 19, 15), r.Expected);
  }
}

} // namespace
