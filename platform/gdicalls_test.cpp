/*
 * Checks that replacing the GDI calls redirects Gdi() until the replacement's scope ends, and what
 * the build's own calls answer.
 */
#include "platform/gdicalls.h"

#include <gtest/gtest.h>

#include "platform/testsupport/gdirecorder.h"

namespace {

TEST(GdiCalls, OverridesNestAndRestore) {
  plat::IGdi* system = &plat::Gdi();
  plat::TGdiRecorder outer, inner;
  {
    // An override puts back whatever it found when made, so nested ones must end in reverse order,
    // as these scopes do.
    plat::TGdiOverride a(outer);
    EXPECT_EQ(&plat::Gdi(), &outer);
    {
      plat::TGdiOverride b(inner);
      EXPECT_EQ(&plat::Gdi(), &inner);
    }
    EXPECT_EQ(&plat::Gdi(), &outer);
  }
  EXPECT_EQ(&plat::Gdi(), system);
}

TEST(GdiCalls, TheSystemsScreen) {
  int32_t ppi = plat::Gdi().ScreenDeviceCaps(plat::CapLogPixelsY);
#ifdef _WIN32
  EXPECT_GT(ppi, 0);
#else
  EXPECT_EQ(ppi, 96); // the stand-in's screen; it draws nothing
  uint16_t glyph = 0;
  EXPECT_EQ(plat::Gdi().GetGlyphIndicesW(nullptr, u"a", 1, &glyph, 0), plat::GdiError);
  EXPECT_EQ(plat::Gdi().CreateSolidBrush(0), nullptr);
#endif
}

} // namespace
