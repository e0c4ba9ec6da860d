/*
 * Checks the owner-drawn menus against real bitmaps, forms and menu handles. The fixture builds a
 * File menu with a checked item and a separator, and puts in a styler of plain colours so that
 * single pixels can be compared. The first tests paint an item directly and read back its frame
 * and check mark. The later ones pass hand-made measure and draw records to the hook and look at
 * its answer and at what it wrote. The last one checks which entries the menu handle marks as
 * owner-drawn. Styler, icon factors and the standard menu switch are shared by the whole process,
 * so the fixture sets them again after each test.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "gui/styling/zyxmenu.h"
#include "gui/vcl/testfixture.h"
#include "gui/winobj/scaledbmp.h"
#include "platform/gdi.h"

namespace {

constexpr uint32_t MenuFrame = 0x00FF00; // the same in colour references and pixels
constexpr uint32_t MenuWhite = 0xFFFFFF;

// Paints the item white and frames highlights in green.
class TTestStyler : public TMenuStylerSeam {
public:
  void DrawMenuItem(plat::TWndHandle, plat::TMenuHandle, plat::TGdiDC ADC, const TRect& R, bool,
                    bool, TMenuHL) override {
    plat::FillRectColor(ADC, R, MenuWhite);
  }
  // Black, and for a disabled item the system's classic grey, the check mark's own grey.
  uint32_t GetMenuTextColor(bool, bool Enabled, bool) override { return Enabled ? 0 : Grey; }
  static constexpr uint32_t Grey = 0x808080;
  uint32_t GetHighlightedFrameColor() override { return MenuFrame; }
  uint32_t GetMenuHighlightedFrameColor() override { return MenuFrame; }
};

class ZYXMenuWinTest : public TWindowTest {
protected:
  // Fixed icon factors keep the scaled sizes the same on every machine. File ends up with the
  // checked item at position 0 and the separator at position 1; their ids, 2 and 0, are what the
  // hook tests look up.
  void SetUp() override {
    TWindowTest::SetUp();
    InitZYXMenu();
    SetMenuStyler(std::make_unique<TTestStyler>());
    SetIconFactors(32, 32);
    file = new TZYXMenuItem(u"&File", 1, 0, nullptr);
    menu.Items()->Add(file);
    open = new TZYXMenuItem(u"&Open\tCtrl+O", 2, mf::Checked, nullptr);
    file->Add(open);
    line = new TZYXMenuItem(u"-", 0, mf::Separator, nullptr);
    file->Add(line);
  }
  void TearDown() override {
    SetStdMenuSwitch(false);
    SetMenuStyler(std::make_unique<TMenuStylerSeam>());
    SetIconFactors(plat::SystemMetric(plat::sm::CxIcon), plat::SystemMetric(plat::sm::CyIcon));
  }
  TMainMenu menu{nullptr};
  TZYXMenuItem* file = nullptr;
  TZYXMenuItem* open = nullptr;
  TZYXMenuItem* line = nullptr;
};

TEST_F(ZYXMenuWinTest, AHighlightedCheckedItemShowsItsFrameAndCheckMark) {
  TBitmap bmp;
  // The bitmap is exactly as large as the item, so the frame's far edges are at x = 119 and y =
  // 19.
  ASSERT_TRUE(bmp.SetSize(120, 20));
  DrawMenuItemOn(*open, bmp.Canvas().Handle(), TRect{0, 0, 120, 20}, odSelected);
  // The frame runs along all four edges.
  for (auto [x, y] : {std::pair{0, 10}, {119, 10}, {60, 0}, {60, 19}, {0, 0}, {119, 19}}) {
    SCOPED_TRACE(testing::Message() << x << "," << y);
    EXPECT_EQ(bmp.Pixel(x, y), MenuFrame);
  }
  // The check mark, 8 x 8 centred in (1, 0, 17, 20): its corner at (5, 6). Black where the
  // tick is, the item's white where its grey is.
  EXPECT_EQ(bmp.Pixel(5 + 6, 6 + 1), 0x000000u);
  // Offsets are counted from the mark's corner: the item's centre column is (1 + 17) / 2 = 9, less
  // half of 8 gives 5, and the row is 20 / 2 - 4 = 6. This point is therefore pixel (7, 11).
  EXPECT_EQ(bmp.Pixel(5 + 2, 6 + 5), 0x000000u);
  EXPECT_EQ(bmp.Pixel(5 + 0, 6 + 0), MenuWhite);
  EXPECT_EQ(bmp.Pixel(5 + 7, 6 + 7), MenuWhite);

  // Not highlighted: no frame.
  TBitmap plain;
  ASSERT_TRUE(plain.SetSize(120, 20));
  DrawMenuItemOn(*open, plain.Canvas().Handle(), TRect{0, 0, 120, 20}, 0);
  EXPECT_EQ(plain.Pixel(0, 10), MenuWhite);
  EXPECT_EQ(plain.Pixel(5 + 6, 6 + 1), 0x000000u);
}

// The mark is read at the same four points as in the highlighted test, so only its colour may
// differ: the styler's grey in place of black.
TEST_F(ZYXMenuWinTest, ADisabledItemsCheckMarkIsGreyAsItsText) {
  open->SetEnabled(false);
  TBitmap bmp;
  ASSERT_TRUE(bmp.SetSize(120, 20));
  DrawMenuItemOn(*open, bmp.Canvas().Handle(), TRect{0, 0, 120, 20}, 0);
  // The tick in the disabled text's grey, the item's white around it.
  EXPECT_EQ(bmp.Pixel(5 + 6, 6 + 1), TTestStyler::Grey);
  EXPECT_EQ(bmp.Pixel(5 + 2, 6 + 5), TTestStyler::Grey);
  EXPECT_EQ(bmp.Pixel(5 + 0, 6 + 0), MenuWhite);
  EXPECT_EQ(bmp.Pixel(5 + 7, 6 + 7), MenuWhite);
}

TEST_F(ZYXMenuWinTest, TheHookMeasuresItemsOfTheFormsMainMenu) {
  TForm form(nullptr);
  form.SetMenu(&menu);
  form.HandleNeeded();
  plat::TNonClientMetrics ncm{};
  ncm.cbSize = sizeof(ncm);
  ASSERT_TRUE(plat::ReadNonClientMetrics(ncm));
  // Id 0 finds the separator and 2 the checked item, whose height must be the system's menu
  // height. No item has id 55, so the hook refuses it and the record keeps its zero height.
  struct Row {
    uint32_t id;
    bool answered;
    uint32_t height;
  } rows[] = {{0, true, 9}, {2, true, uint32_t(ncm.iMenuHeight)}, {55, false, 0}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.id);
    plat::TMeasureItemRec m{plat::OdtMenu, 0, r.id, 0, 0, 0};
    TMessage msg{plat::wm::MeasureItem, 0, reinterpret_cast<intptr_t>(&m), 0};
    EXPECT_EQ(MenuOwnerDrawHook(&form, msg), r.answered);
    EXPECT_EQ(m.itemHeight, r.height);
    // Only a lower bound is given, since the width of the text depends on the menu font of the
    // machine.
    if (r.id == 2) {
      EXPECT_GT(m.itemWidth, uint32_t(ScaleToIconWidth(28) + ScaleToIconWidth(10)));
    }
  }
  // Other control types and messages are not the hook's.
  plat::TMeasureItemRec button{4, 0, 2, 0, 0, 0};
  TMessage other{plat::wm::MeasureItem, 0, reinterpret_cast<intptr_t>(&button), 0};
  EXPECT_FALSE(MenuOwnerDrawHook(&form, other));
  TMessage paint{0x000F, 0, 0, 0};
  EXPECT_FALSE(MenuOwnerDrawHook(&form, paint));
  // The menu belongs to the fixture and outlives this form, so the two are parted before the form
  // goes.
  form.SetMenu(nullptr);
}

TEST_F(ZYXMenuWinTest, TheHookSwallowsAnExceptionAndAnswersFalse) {
  TForm form(nullptr);
  form.SetMenu(&menu);
  open->OnAdvancedDrawItem = [](TObject*, TCanvas*, const TRect&, TOwnerDrawState) {
    throw std::runtime_error("broken painter");
  };
  TBitmap bmp;
  ASSERT_TRUE(bmp.SetSize(50, 20));
  plat::TDrawItemRec d{};
  d.CtlType = plat::OdtMenu;
  d.itemID = 2;
  d.hDC = bmp.Canvas().Handle();
  d.rcItem = TRect{0, 0, 50, 20};
  // One message serves all three calls; between them only the item's handler changes, from
  // throwing to none to the real one.
  TMessage msg{plat::wm::DrawItem, 0, reinterpret_cast<intptr_t>(&d), 0};
  EXPECT_FALSE(MenuOwnerDrawHook(&form, msg));
  // Without a handler the platform draws.
  open->OnAdvancedDrawItem = nullptr;
  EXPECT_FALSE(MenuOwnerDrawHook(&form, msg));
  // With it the hook draws and answers true.
  BindOwnerDrawHandlers(open);
  EXPECT_TRUE(MenuOwnerDrawHook(&form, msg));
  form.SetMenu(nullptr);
}

// The entry is owner-drawn to begin with, which shows that the switch makes the difference. After
// the switch and one more item, all three entries must be system-drawn, the two that SetUp added
// as well as the new one.
TEST_F(ZYXMenuWinTest, TheStdMenuSwitchMakesNewItemsSystemDrawn) {
  uint32_t type = 0;
  ASSERT_TRUE(plat::MenuEntryType(file->Handle(), 0, type));
  EXPECT_TRUE(type & mf::OwnerDraw);
  SetStdMenuSwitch(StdMenuRequested(std::vector<std::u16string>{u"/StdMenu"}));
  SetMenuStyler(std::make_unique<TTestStyler>()); // a styling change keeps it
  file->Add(new TZYXMenuItem(u"Close", 3, 0, nullptr));
  ASSERT_EQ(plat::MenuEntryCount(file->Handle()), 3);
  for (int32_t i = 0; i < 3; ++i) {
    ASSERT_TRUE(plat::MenuEntryType(file->Handle(), i, type));
    EXPECT_FALSE(type & mf::OwnerDraw) << i;
  }
}

} // namespace
