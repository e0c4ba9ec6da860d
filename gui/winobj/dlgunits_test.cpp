#include "gui/winobj/dlgunits.h"

#include <gtest/gtest.h>

namespace {

TEST(DialogUnits, BaseUnitsFromTheLettersAndTheHeight) {
  // 338 div 26 = 13, 13 + 1 = 14, 14 div 2 = 7, 7 + 1 = 8.
  const TDialogBaseUnits u = BaseUnitsFromMetrics(338, 16);
  EXPECT_EQ(BaseUnitX(u), 8);
  EXPECT_EQ(BaseUnitY(u), 16);
  EXPECT_EQ(u, 0x00100008);
  EXPECT_EQ(BaseUnitX(BaseUnitsFromMetrics(0, 0)), 1);
  EXPECT_EQ(BaseUnitY(MakeDialogBaseUnits(6, -3)), -3); // read back signed
}

TEST(DialogUnits, ConversionsTruncateTowardZero) {
  const TDialogBaseUnits u = MakeDialogBaseUnits(8, 16);
  EXPECT_EQ(DlgToPix(TRect{10, 20, 110, 70}, u), (TRect{20, 40, 220, 140}));
  const TRect px = DlgToPix(TRect{10, 20, 110, 70}, u);
  EXPECT_EQ(px.Width(), 200);
  EXPECT_EQ(px.Height(), 100);
  EXPECT_EQ(PixToDlg(px, u), (TRect{10, 20, 110, 70}));
  const TDialogBaseUnits odd = MakeDialogBaseUnits(7, 13);
  struct TRow {
    int32_t Dlg, PixX, PixY;
  } rows[] = {{1, 1, 1}, {3, 5, 4}, {-3, -5, -4}, {10, 17, 16}, {0, 0, 0}};
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.Dlg);
    EXPECT_EQ(DlgToPixX(r.Dlg, odd), r.PixX);
    EXPECT_EQ(DlgToPixY(r.Dlg, odd), r.PixY);
  }
  EXPECT_EQ(PixToDlgX(17, odd), 9);   // 68 div 7
  EXPECT_EQ(PixToDlgY(-16, odd), -9); // -128 div 13
  // Width and height convert on their own: an odd corner does not shift the far side.
  const TRect r = DlgToPix(TRect{3, 3, 6, 6}, odd);
  EXPECT_EQ(r, (TRect{5, 4, 10, 8})); // the point (6, 6) alone would give (10, 9)
}

TEST(DialogUnits, NoUnitsLeaveValuesAlone) {
  EXPECT_EQ(PixToDlgX(40, 0), 40);
  EXPECT_EQ(PixToDlgY(40, 0), 40);
}

} // namespace
