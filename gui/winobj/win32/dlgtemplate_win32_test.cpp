/*
 * Checks the template reader against the real system: dialogs made from a compiled resource file,
 * bitmaps from that file or from the module, base units of installed fonts, and bitmaps scaled
 * with the icon size. A reader given a TResourceReader looks for bitmaps there, one without it
 * looks in the module. The file tests need winobj_fixture.res in the module's directory.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/zyxwinutils.h"
#include "gui/vcl/graphics.h"
#include "gui/vcl/testfixture.h"
#include "gui/winobj/dlgtemplate.h"
#include "gui/winobj/dlgunits.h"
#include "gui/winobj/resreader.h"
#include "gui/winobj/scaledbmp.h"
#include "platform/dlgres.h"
#include "platform/winctl.h"

namespace {

constexpr uint32_t IdbSearchDashboard = 102; // the add-on's command bitmap, 52 x 20

intptr_t TBX_STDCALL QuietTemplateProc(plat::TWndHandle, uint32_t Msg, uintptr_t, intptr_t) {
  return Msg == plat::wm::InitDialog; // let the system set the focus
}

class Templates : public TWindowTest {};

TEST_F(Templates, CreatesADialogFromACompiledTemplate) {
  TResourceReader res(GetThisModuleDir() + u"winobj_fixture.res");
  TResourceInfo* info = res.SearchResource(TWinID::FromInt(rtDialog), TWinID::FromInt(1));
  ASSERT_NE(info, nullptr);
  // The reader uses res again when it loads bitmaps, so res has to outlive it.
  TDialogResourceReader r(*info, &res);
  ASSERT_TRUE(r.Valid());
  plat::TWndHandle dlg = r.CreateDialog(nullptr, QuietTemplateProc);
  ASSERT_NE(dlg, nullptr);
  EXPECT_EQ(plat::GetWindowTextOf(dlg), u"Hi");
  plat::DestroyWindowHandle(dlg);

  // An empty span holds no template. CreateDialog then returns null before it asks the system for
  // anything.
  TDialogResourceReader invalid(std::span<const uint8_t>{});
  EXPECT_EQ(invalid.CreateDialog(nullptr, QuietTemplateProc), nullptr);
}

TEST_F(Templates, BitmapsFromTheModuleOrTheResourceFile) {
  TResourceReader res(GetThisModuleDir() + u"winobj_fixture.res");
  TResourceInfo* info = res.SearchResource(TWinID::FromInt(rtDialog), TWinID::FromInt(1));
  ASSERT_NE(info, nullptr);
  TDialogResourceReader fromFile(*info, &res);
  // Built from the file's packed DIB data. The handle belongs to the caller, who deletes it.
  void* x = fromFile.LoadBitmap(TWinID::FromName(u"X"));
  EXPECT_NE(x, nullptr);
  plat::DeleteBitmapHandle(x);
  EXPECT_EQ(fromFile.LoadBitmap(TWinID::FromName(u"NOPE")), nullptr);
  EXPECT_EQ(fromFile.LoadIcon(TWinID::FromName(u"X")), nullptr); // no agreed icon there

  // The template is invalid here, but loading from the module does not depend on it.
  TDialogResourceReader fromModule(std::span<const uint8_t>{});
  void* own = fromModule.LoadBitmap(TWinID::FromInt(IdbSearchDashboard));
  EXPECT_NE(own, nullptr);
  plat::DeleteBitmapHandle(own);
  EXPECT_EQ(fromModule.LoadBitmap(TWinID::FromName(u"NOPE")), nullptr);
  EXPECT_EQ(fromModule.LoadIcon(TWinID::FromName(u"NOPE")), nullptr);
}

TEST_F(Templates, BaseUnitsOfRealFonts) {
  const TDialogBaseUnits def = DefaultDialogBaseUnits();
  EXPECT_GT(BaseUnitX(def), 1);
  EXPECT_GT(BaseUnitY(def), 1);
  EXPECT_EQ(WindowDialogBaseUnits(nullptr), def);
  // Only the order of the sizes is compared, since exact units depend on the fonts and resolution
  // of the machine.
  const TDialogBaseUnits small = FaceDialogBaseUnits(u"Tahoma", 8, nullptr);
  const TDialogBaseUnits large = FaceDialogBaseUnits(u"Tahoma", 24, nullptr);
  EXPECT_GT(BaseUnitX(large), BaseUnitX(small));
  EXPECT_GT(BaseUnitY(large), BaseUnitY(small));
  TDialogResourceReader r(std::span<const uint8_t>{});
  // Without a template there is no font to measure, so the default units are used.
  EXPECT_EQ(r.GetDialogBaseUnits(), def);
}

TEST_F(Templates, ResourceBitmapsScaleWithTheIconSize) {
  struct TRow {
    int32_t Icon, Width, Height;
  } rows[] = {{32, 52, 20}, {48, 78, 30}, {40, 52, 20}};
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Icon);
    SetIconFactors(row.Icon, row.Icon == 40 ? 32 : row.Icon);
    std::unique_ptr<TBitmap> b = LoadResBitmap(TWinID::FromInt(IdbSearchDashboard));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Width(), row.Width);
    EXPECT_EQ(b->Height(), row.Height);
  }
  InitScaledBmp();
  EXPECT_EQ(LoadResBitmap(TWinID::FromName(u"NOT A BITMAP")), nullptr);
  EXPECT_EQ(LoadResBitmap(TWinID()), nullptr);
}

} // namespace
