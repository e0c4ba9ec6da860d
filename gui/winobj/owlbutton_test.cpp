#ifdef _WIN32
#include "gui/winobj/owlbutton.h"

#include <gtest/gtest.h>

#include "gui/winobj/owltestutil.h"

namespace {
namespace ws = plat::ws;

// A framework parent that takes help topics, as the dialog does.
class TTopicForm : public TRecordingForm {
public:
  using TRecordingForm::TRecordingForm;
  int32_t Topic = -1;
  bool TakeHelpTopicFromButton(uint16_t T) override {
    Topic = T;
    return true;
  }
};

// Keys and mouse buttons played through the key-state seam. The thread's state of a key
// is the one of the last key message read, so it stays as it was while nobody reads
// messages; the asynchronous state follows the keyboard.
struct TKeyPlay {
  static inline uint32_t HeldKey = 0;
  static inline bool ThreadDown = false; // the held key as the thread's state says
  static inline int LooksLeft = 0;       // asynchronous looks at the held key before its release
  static inline bool MouseNow = false, MouseAsync = false;
  static inline int Sleeps = 0;
  static constexpr int MaxSleeps = 100;
  static bool IsMouse(uint32_t K) { return K <= plat::vk::MButton && K != 3; }
  static bool KeyDown(uint32_t K) {
    if (K == HeldKey) return ThreadDown;
    return IsMouse(K) ? MouseNow : false;
  }
  static bool AsyncDown(uint32_t K) {
    if (K == HeldKey) return LooksLeft-- > 0;
    return IsMouse(K) && MouseAsync;
  }
  static void Sleep(uint32_t Ms) {
    EXPECT_EQ(Ms, AccelPollMs);
    // A wait that never sees the key's release: fail, and end it with a mouse press.
    if (++Sleeps == MaxSleeps) {
      ADD_FAILURE() << "the wait does not see the key released";
      MouseAsync = true;
    }
  }
};

// Pixels of bitmap 1022 of the test program (72 x 16: a black frame round white, a grey
// block at 30..41 x 4..11).
struct TPixel {
  int32_t X, Y;
  uint32_t Rgb;
};
constexpr TPixel GlyphPixels[] = {{0, 0, 0},          {71, 15, 0},        {1, 1, 0xFFFFFF},
                                  {29, 8, 0xFFFFFF},  {30, 4, 0x808080},  {41, 11, 0x808080},
                                  {42, 11, 0xFFFFFF}};

// The glyph of a "BorBtn" with ID 22: bitmap 1022 at the corner of a bitmap of the
// button's size (72 x 40).
void ExpectGlyph1022(const TBitmap& G) {
  EXPECT_EQ(G.Width(), 72);
  EXPECT_EQ(G.Height(), 40);
  for (const TPixel& p : GlyphPixels) {
    SCOPED_TRACE(testing::Message() << p.X << "," << p.Y);
    EXPECT_EQ(G.Pixel(p.X, p.Y), p.Rgb);
  }
}

class Button : public TOwlTest {
protected:
  void SetUp() override {
    TOwlTest::SetUp();
    savedKey = plat::KeyStateHook;
    savedAsync = plat::AsyncKeyStateHook;
    savedSleep = plat::SleepHook;
    plat::KeyStateHook = TKeyPlay::KeyDown;
    plat::AsyncKeyStateHook = TKeyPlay::AsyncDown;
    plat::SleepHook = TKeyPlay::Sleep;
    TKeyPlay::Sleeps = 0;
    TKeyPlay::MouseNow = TKeyPlay::MouseAsync = false;
    TKeyPlay::ThreadDown = false;
  }
  void TearDown() override {
    plat::KeyStateHook = savedKey;
    plat::AsyncKeyStateHook = savedAsync;
    plat::SleepHook = savedSleep;
    TOwlTest::TearDown();
  }
  bool (*savedKey)(uint32_t) = nullptr;
  bool (*savedAsync)(uint32_t) = nullptr;
  void (*savedSleep)(uint32_t) = nullptr;
};

TEST_F(Button, TemplateItemsByStandardId) {
  struct TRow {
    uint16_t Id;
    int32_t IdAfter;
    TBitBtnKind Kind;
    const char16_t* Caption;
    bool Default;
  } rows[] = {{1, 1, TBitBtnKind::bkOK, u"OK", true},
              {2, 2, TBitBtnKind::bkCancel, u"Cancel", false},
              {998, 9, TBitBtnKind::bkHelp, u"Help", false},
              {20, 20, TBitBtnKind::bkCustom, u"Go", false}};
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.Id);
    auto* b = FromTemplate(new TOWLButton(Form.get()), r.Id);
    EXPECT_EQ(b->Attr().Id, r.IdAfter);
    EXPECT_EQ(b->Kind(), r.Kind);
    EXPECT_EQ(b->Caption(), r.Caption);
    EXPECT_EQ(b->Default, r.Default);
    EXPECT_FALSE(b->Cancel);
  }
}

TEST_F(Button, ANumericHelpCaptionIsOfferedToTheParentElseBecomesTheHelpContext) {
  Form.reset(new TTopicForm(nullptr));
  auto* taken = FromTemplate(new TOWLButton(Form.get()), 9);
  EXPECT_EQ(static_cast<TTopicForm&>(*Form).Topic, 1000);
  EXPECT_EQ(taken->HelpContext, 0);
  EXPECT_EQ(taken->Caption(), u"Help");
  Form.reset(new TRecordingForm(nullptr));
  auto* kept = FromTemplate(new TOWLButton(Form.get()), 9);
  EXPECT_EQ(kept->HelpContext, 1000);
  EXPECT_EQ(Form->HelpContext, 1000);
  auto* word = FromTemplate(new TOWLButton(Form.get()), 998); // "Help": no topic
  EXPECT_EQ(word->HelpContext, 0);
}

TEST_F(Button, BorBtnHasAMinimumSize) {
  auto* small = FromTemplate(new TOWLButton(Form.get()), 20);
  EXPECT_EQ(small->Width(), 65);
  EXPECT_EQ(small->Height(), 40);
  EXPECT_EQ(small->WindowStyle(), ws::Child | ws::Visible | ws::TabStop); // 0xB000 dropped
  auto* big = FromTemplate(new TOWLButton(Form.get()), 21);
  EXPECT_EQ(big->Width(), 80);
  EXPECT_EQ(big->Height(), 50);
}

TEST_F(Button, BorBtnTakesItsGlyphFromBitmapIdPlus1000) {
  // The button grows to the width of bitmap 1022 and keeps the minimum height.
  auto* wide = FromTemplate(new TOWLButton(Form.get()), 22);
  EXPECT_EQ(wide->Width(), 72);
  EXPECT_EQ(wide->Height(), 40);
  EXPECT_EQ(wide->Margin, 0);
  ExpectGlyph1022(wide->Glyph());
  // Shown: the glyph fills the face from the corner (margin 0, as high as the button); its
  // lower-left colour, black, is the transparent one: there the button's own frame shows.
  Form->Show();
  TBitmap shot;
  ASSERT_TRUE(Capture(*wide, shot));
  const uint32_t frame = ColorToRGB(clBtnShadow);
  const uint32_t framePixel = plat::SwapRedBlue(frame);
  for (const TPixel& p : GlyphPixels) {
    SCOPED_TRACE(testing::Message() << "shown " << p.X << "," << p.Y);
    EXPECT_EQ(shot.Pixel(p.X, p.Y), p.Rgb == 0 ? framePixel : p.Rgb);
  }
  // No bitmaps 1020 and 1021: no glyph, the margin as the kind left it, the size rules only.
  for (uint16_t id : {20, 21}) {
    SCOPED_TRACE(id);
    auto* plain = FromTemplate(new TOWLButton(Form.get()), id);
    EXPECT_TRUE(plain->Glyph().Empty());
    EXPECT_EQ(plain->Margin, -1);
  }
}

TEST_F(Button, TakingOverAButtonCopiesItsGlyphAndButtonProperties) {
  auto* old = FromTemplate(new TOWLButton(Form.get()), 22);
  old->Layout = TButtonLayout::blGlyphTop;
  old->NumGlyphs = 2;
  old->Spacing = 7;
  old->ModalResult = mrRetry;
  old->Cancel = true;
  const std::u16string caption = old->Caption();
  auto* b = TOWLButton::CreateResource(Form.get(), 22);
  EXPECT_EQ(Form->ChildWithID(22), b);
  EXPECT_EQ(b->Caption(), caption);
  EXPECT_EQ(b->Layout, TButtonLayout::blGlyphTop);
  EXPECT_EQ(b->NumGlyphs, 2);
  EXPECT_EQ(b->Spacing, 7);
  EXPECT_EQ(b->Margin, 0);
  EXPECT_EQ(b->ModalResult, mrRetry);
  EXPECT_TRUE(b->Cancel);
  ExpectGlyph1022(b->Glyph());
}

TEST_F(Button, CreateByDataTakesTheStandardCaptionAndTheDefaultBit) {
  auto* yes = TOWLButton::CreateByData(Form.get(), 6, u"Sure", 0, 0, 75, 25, false);
  EXPECT_EQ(yes->Caption(), u"&Yes");
  EXPECT_EQ(yes->Kind(), TBitBtnKind::bkYes);
  EXPECT_FALSE(yes->Default);
  EXPECT_EQ(yes->WindowStyle() & 0xF, 0u);
  auto* def = TOWLButton::CreateByData(Form.get(), 50, u"Go", 0, 0, 75, 25, true);
  EXPECT_TRUE(def->Default);
  EXPECT_EQ(def->WindowStyle() & 0xF, 1u);
  EXPECT_EQ(def->Caption(), u"Go");
  EXPECT_EQ(def->Transfer(&def, tdGetData), 0);
}

TEST_F(Button, AKeyboardClickSendsOneCommandAndAMouseCancelsIt) {
  auto* b = TOWLButton::CreateByData(Form.get(), 50, u"&Go", 10, 10, 75, 25, false);
  int clicks = 0;
  b->OnClick = [&](TObject*) { ++clicks; };
  Form->Show();
  TKeyPlay::HeldKey = u'G';
  TKeyPlay::ThreadDown = true; // down when asked, and so it stays: no message is read
  TKeyPlay::LooksLeft = 2;     // released after two looks of the wait
  EXPECT_EQ(b->Perform(CM_DIALOGCHAR, u'g', 0), 1);
  ASSERT_EQ(Form->Commands.size(), 1u);
  EXPECT_EQ(Form->Commands[0].WParam, 50u);
  EXPECT_EQ(Form->Commands[0].LParam, reinterpret_cast<intptr_t>(b->Handle()));
  EXPECT_EQ(TKeyPlay::Sleeps, 2);
  EXPECT_TRUE(b->Focused());
  EXPECT_EQ(clicks, 1); // the form's handling of the command clicked the button
  // A mouse button pressed while the key is held cancels the click.
  Form->Commands.clear();
  TKeyPlay::LooksLeft = 5;
  TKeyPlay::MouseAsync = true;
  EXPECT_EQ(b->Perform(CM_DIALOGCHAR, u'g', 0), 1);
  EXPECT_TRUE(Form->Commands.empty());
  // A key already released clicks nothing either, and the message still counts as handled.
  TKeyPlay::MouseAsync = false;
  TKeyPlay::ThreadDown = false;
  TKeyPlay::LooksLeft = 0;
  EXPECT_EQ(b->Perform(CM_DIALOGCHAR, u'g', 0), 1);
  EXPECT_TRUE(Form->Commands.empty());
}

TEST_F(Button, AClickNeverEndsTheModalFormAndHelpButtonsDoNothing) {
  auto* ok = TOWLButton::CreateByData(Form.get(), 1, u"", 0, 0, 75, 25, true);
  int clicks = 0;
  ok->OnClick = [&](TObject*) { ++clicks; };
  EXPECT_EQ(ok->ModalResult, mrOk);
  ok->Click();
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(Form->ModalResult(), mrNone);
  auto* help = TOWLButton::CreateByData(Form.get(), 9, u"", 0, 0, 75, 25, false);
  help->OnClick = [&](TObject*) { ++clicks; };
  help->Click();
  EXPECT_EQ(clicks, 1);
  // A click of the mouse comes the window's way: a command to the form, then the click.
  Form->Show();
  plat::SendWindowMsg(ok->Handle(), plat::bm::Click, 0, 0);
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(Form->ModalResult(), mrNone);
}

} // namespace
#endif
