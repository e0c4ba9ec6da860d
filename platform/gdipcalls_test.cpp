/*
 * Checks that a replacement of the GDI+ calls lasts only for its scope, then tries a real start,
 * which succeeds on Windows and fails elsewhere.
 */
#include "platform/gdipcalls.h"

#include <gtest/gtest.h>

#include "platform/testsupport/gdirecorder.h"

namespace {

TEST(GdiPlusCalls, OverrideAndStart) {
  plat::IGdiPlus* system = &plat::GdiPlus();
  {
    plat::TGdiPlusRecorder rec;
    plat::TGdiPlusOverride use(rec);
    EXPECT_EQ(&plat::GdiPlus(), &rec);
  }
  EXPECT_EQ(&plat::GdiPlus(), system);

  uintptr_t token = 0;
  bool started = plat::GdiplusStart(token);
#ifdef _WIN32
  ASSERT_TRUE(started); // Wine and Windows both have gdiplus.dll
  plat::TGpPen pen = nullptr;
  EXPECT_EQ(plat::GdiPlus().CreatePen1(0xFF000000, 2, plat::GpUnitWorld, &pen), plat::GpOk);
  EXPECT_NE(pen, nullptr);
  EXPECT_EQ(plat::GdiPlus().DeletePen(pen), plat::GpOk);
  plat::GdiplusStop(token);
#else
  EXPECT_FALSE(started);
  // The handle starts out non-null so that the null check below proves the failing call cleared
  // it.
  plat::TGpGraphics g = reinterpret_cast<plat::TGpGraphics>(1);
  EXPECT_EQ(plat::GdiPlus().CreateFromHDC(nullptr, &g), plat::GpNotImplemented);
  EXPECT_EQ(g, nullptr);
#endif
}

} // namespace
