/*
 * Drives the themed button and check list procedures through messages to real controls on a form,
 * and judges them by the theme calls recorded and by the pixels left in a bitmap. Controls wrapped
 * in TSeen note the messages that reach the control itself, so a message not seen there was
 * consumed by the procedure. Recorded paints and messages pile up, so table tests clear them after
 * setting a row's state and before sending its message. The cursor is replaced by a hook, which
 * keeps the real mouse out of the hot looks.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>

#include "gui/styling/win32/themedprocs_testutil.h"
#include "gui/styling/win32/themedprocs_win32.h"
#include "gui/vcl/comctrls.h"
#include "platform/menucalls.h"
#include "platform/testsupport/gdirecorder.h"
#include "platform/testsupport/scopedset.h"
#include "platform/winctl.h"
#include "platform/wndpaint.h"

namespace {

using plat::TThemedElement;
using TPaintKind = TThemeRecorder::TPaintKind;

constexpr uint32_t OdsSelectedBit = 0x1, OdsDisabledBit = 0x4, OdsFocusBit = 0x10;
// The same number as a colour reference and as a DIB pixel, whose red and blue bytes are swapped,
// so it serves both filling and comparing.
constexpr uint32_t White = 0xFFFFFF;

// The cursor where a test puts it.
TPoint Cursor{-30000, -30000};
TPoint TestCursor() { return Cursor; }
// The hook is set when the member is made and put back when the object goes, so a test must keep
// the object in scope while it draws.
struct TCursorAt {
  explicit TCursorAt(TPoint P) { Cursor = P; }
  plat::test::TScopedSet<TPoint (*)()> Hook{plat::CursorPosHook, TestCursor};
};
const TPoint Nowhere{-30000, -30000};

// An Index of -1 becomes an itemID of all ones, the mark of an empty list; fields not set here
// stay zero.
plat::TDrawItemRec ItemRec(void* DC, const TRect& R, uint32_t State, int32_t Index = 0) {
  plat::TDrawItemRec r{};
  r.itemID = static_cast<uint32_t>(Index);
  r.itemState = State;
  r.hDC = DC;
  r.rcItem = R;
  return r;
}

// Rec is a copy that lives until Perform returns, so a temporary record can be passed and its
// address sent in the message.
intptr_t SendDrawItem(TControl* C, plat::TDrawItemRec Rec) {
  return C->Perform(CN_DRAWITEM, 0, reinterpret_cast<intptr_t>(&Rec));
}

// Leaves out parent backgrounds and content rectangle queries, so a test can compare the parts
// drawn without counting the rest.
std::vector<TThemedElement> ElementsDrawn(const TThemeRecorder& T) {
  std::vector<TThemedElement> r;
  for (const auto& p : T.PaintsOf(TPaintKind::Element)) r.push_back(p.Element);
  return r;
}

// Rgb is a colour reference with red in the low byte: 0x0000FF fills red, which Pixel reads back
// as 0xFF0000.
void Fill(TBitmap& B, const TRect& R, uint32_t Rgb) {
  plat::FillRectColor(B.Canvas().Handle(), R, Rgb);
}

// The bounds of the pixels of B inside R that are not Background.
TRect InkBounds(const TBitmap& B, const TRect& R, uint32_t Background) {
  // Starts inside out so that the first pixel found sets all four sides. With no ink it comes back
  // that way, {120, 64, 0, 0} for an area of 120 by 64.
  TRect r{R.Right, R.Bottom, R.Left, R.Top};
  for (int32_t y = R.Top; y < R.Bottom; ++y)
    for (int32_t x = R.Left; x < R.Right; ++x)
      if (B.Pixel(x, y) != Background) {
        r.Left = std::min(r.Left, x);
        r.Top = std::min(r.Top, y);
        r.Right = std::max(r.Right, x + 1);
        r.Bottom = std::max(r.Bottom, y + 1);
      }
  return r;
}

// The darkest channel of the pixels inside R that are not Background (255: none).
int32_t DarkestChannel(const TBitmap& B, const TRect& R, uint32_t Background) {
  // A pure colour such as red counts as 0 here, not only black, so callers must leave coloured
  // glyphs out of R.
  int32_t d = 255;
  for (int32_t y = R.Top; y < R.Bottom; ++y)
    for (int32_t x = R.Left; x < R.Right; ++x)
      if (uint32_t p = B.Pixel(x, y); p != Background)
        d = std::min({d, int32_t(p & 0xFF), int32_t((p >> 8) & 0xFF), int32_t(p >> 16)});
  return d;
}

// A glyph of two 8 by 8 cells on magenta (its transparent colour, lower left): a red square
// in the first cell, a blue one in the second.
void MakeGlyph(TBitmap& G, int32_t Cells = 2) {
  // A failed assertion in a helper leaves only the helper; the calling test runs on.
  ASSERT_TRUE(G.SetSize(8 * Cells, 8));
  Fill(G, {0, 0, 8 * Cells, 8}, 0xFF00FF);
  const uint32_t colours[] = {0x0000FF, 0xFF0000, 0x00FF00, 0x00FFFF}; // colour references
  // Each square sits 2 pixels inside its cell, so the corner pixels stay magenta and the ink of a
  // cell is 4 by 4; in cell 1 it runs from x = 10 to 14.
  for (int32_t i = 0; i < Cells; ++i) Fill(G, {8 * i + 2, 2, 8 * i + 6, 6}, colours[i % 4]);
}
// The same colours as DIB pixels (0x00RRGGBB).
constexpr uint32_t RedPixel = 0xFF0000, BluePixel = 0x0000FF;

using ThemedButtons = class ThemedWndProcs;

TEST_F(ThemedButtons, BitButtonPartByStateThroughTheProcedure) {
  auto* b = Add(new TSeen<TBitBtn>(Form, nullptr));
  b->SetBounds(10, 10, 80, 30);
  TBitmap dib;
  ASSERT_TRUE(dib.SetSize(80, 30));
  // Form coordinates (50, 25) fall inside the button, which covers 10 to 90 across and 10 to 40
  // down.
  const TPoint over = plat::ClientToScreenOf(Form->Handle(), {50, 25});
  // The upper rows set several states at once to fix which one wins: disabled before pressed,
  // pressed before hot, hot before the default look.
  struct Row {
    const char* Name;
    bool Enabled, Default, CursorOver;
    uint32_t State;
    TThemedElement Part;
  } rows[] = {
      {"disabled, even pressed and focused", false, true, true, OdsSelectedBit | OdsFocusBit,
       TThemedElement::tbPushButtonDisabled},
      {"pressed", true, true, true, OdsSelectedBit, TThemedElement::tbPushButtonPressed},
      {"hot under the cursor", true, true, true, OdsFocusBit, TThemedElement::tbPushButtonHot},
      {"the default button", true, true, false, 0, TThemedElement::tbPushButtonDefaulted},
      {"focused", true, false, false, OdsFocusBit, TThemedElement::tbPushButtonDefaulted},
      {"normal", true, false, false, 0, TThemedElement::tbPushButtonNormal},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Name);
    TCursorAt cursor(r.CursorOver ? over : Nowhere);
    b->SetEnabled(r.Enabled);
    b->Default = r.Default;
    // Drops what changing the state recorded, so index 0 below is the first paint of this draw
    // message.
    b->Messages.clear();
    Themes.Paints.clear();
    const TRect item{0, 0, 80, 30};
    SendDrawItem(b, ItemRec(dib.Canvas().Handle(), item, r.State));
    ASSERT_GE(Themes.Paints.size(), 3u);
    // The parent's background first, where the push button is transparent.
    const auto& bg = Themes.Paints[0];
    EXPECT_EQ(bg.Kind, TPaintKind::ParentBackground);
    EXPECT_EQ(bg.Element, TThemedElement::tbPushButtonNormal);
    EXPECT_EQ(bg.Flags, 1u);
    EXPECT_EQ(bg.Rect, item);
    EXPECT_EQ(Themes.Paints[1].Kind, TPaintKind::Element);
    EXPECT_EQ(Themes.Paints[1].Element, r.Part);
    EXPECT_EQ(Themes.Paints[1].Rect, item);
    EXPECT_EQ(Themes.Paints[2].Kind, TPaintKind::ContentRect);
    EXPECT_EQ(Themes.Paints[2].Element, r.Part);
    EXPECT_FALSE(b->Saw(CN_DRAWITEM)) << "a themed bit button is not passed on";
  }
}

// The procedure paints under the button and still passes the message on; with no element recorded,
// the face is left to the button.
TEST_F(ThemedButtons, OtherButtonsGetTheBackgroundAndDrawThemselves) {
  auto* b = Add(new TSeen<TButton>(Form, nullptr));
  TBitmap dib;
  ASSERT_TRUE(dib.SetSize(75, 25));
  SendDrawItem(b, ItemRec(dib.Canvas().Handle(), {0, 0, 75, 25}, 0));
  EXPECT_TRUE(b->Saw(CN_DRAWITEM));
  EXPECT_EQ(Themes.PaintsOf(TPaintKind::ParentBackground).size(), 1u);
  EXPECT_TRUE(Themes.PaintsOf(TPaintKind::Element).empty());
}

TEST_F(ThemedButtons, ButtonColourMessagesAnswerTheNullBrush) {
  auto* b = Add(new TSeen<TButton>(Form, nullptr));
  b->SetBounds(0, 0, 60, 20);
  TBitmap dib;
  ASSERT_TRUE(dib.SetSize(60, 20));
  // Both messages carry the device context in wParam, and a plain TButton is enough since the
  // procedure asks for no particular class here.
  for (const uint32_t msg : {CN_CTLCOLORBTN, CN_CTLCOLORSTATIC}) {
    SCOPED_TRACE(msg);
    Themes.Paints.clear();
    b->Messages.clear();
    const intptr_t r = b->Perform(msg, reinterpret_cast<uintptr_t>(dib.Canvas().Handle()), 0);
    EXPECT_EQ(r, reinterpret_cast<intptr_t>(plat::Gdi().GetStockObject(plat::StockNullBrush)));
    ASSERT_EQ(Themes.Paints.size(), 1u);
    EXPECT_EQ(Themes.Paints[0].Kind, TPaintKind::ParentBackground);
    EXPECT_EQ(Themes.Paints[0].Element, TThemedElement::teNone);
    EXPECT_EQ(Themes.Paints[0].Rect, (TRect{0, 0, 60, 20}));
    EXPECT_FALSE(b->Saw(msg));
  }
  // Erasing is only claimed: the answer 1 tells the system that nothing is left to erase.
  EXPECT_EQ(b->Perform(plat::wm::EraseBkgnd, reinterpret_cast<uintptr_t>(dib.Canvas().Handle()), 0),
            1);
  EXPECT_FALSE(b->Saw(plat::wm::EraseBkgnd));
}

TEST_F(ThemedButtons, ADrawItemMessageWithoutItsRecordGoesToTheControl) {
  auto* bit = Add(new TSeen<TBitBtn>(Form, nullptr));
  auto* list = Add(new TSeen<TCheckListBox>(Form, nullptr));
  list->AddItem(u"Item");
  bit->Perform(CN_DRAWITEM, 0, 0);
  list->Perform(CN_DRAWITEM, 0, 0);
  EXPECT_TRUE(bit->Saw(CN_DRAWITEM));
  EXPECT_TRUE(list->Saw(CN_DRAWITEM));
  // The missing record is noticed before the parent's background is painted, which would need its
  // device context, hence no paints at all.
  EXPECT_TRUE(Themes.Paints.empty());
}

TEST_F(ThemedButtons, WithoutStylesABitButtonDrawsItself) {
  auto* b = Add(new TSeen<TBitBtn>(Form, nullptr));
  Themes.Enabled = false;
  TBitmap dib;
  ASSERT_TRUE(dib.SetSize(75, 25));
  SendDrawItem(b, ItemRec(dib.Canvas().Handle(), {0, 0, 75, 25}, 0));
  EXPECT_TRUE(b->Saw(CN_DRAWITEM));
  // With the themes off the message reaches the button and not even the parent's background is
  // painted.
  EXPECT_TRUE(Themes.Paints.empty());
}

// The face of a bit button of 80 by 30; the recorder's content rectangle is 3 pixels in.
class BitButtonFace : public ThemedButtons {
protected:
  // The base part runs first, before the form is used. NumGlyphs must match the two cells of the
  // glyph, or its 16 pixels would count as one cell, and the white fill is what ink is measured
  // against.
  void SetUp() override {
    ThemedButtons::SetUp();
    Button = Add(new TBitBtn(Form));
    Button->SetBounds(0, 0, 80, 30);
    MakeGlyph(Button->Glyph());
    Button->NumGlyphs = 2;
    ASSERT_TRUE(Dib.SetSize(80, 30));
    Fill(Dib, Item, 0xFFFFFF);
  }
  void Draw(uint32_t State = 0) { SendDrawItem(Button, ItemRec(Dib.Canvas().Handle(), Item, State)); }
  TBitBtn* Button = nullptr;
  TBitmap Dib;
  const TRect Item{0, 0, 80, 30};
  const TRect Content{3, 3, 77, 27};
  // Covers the whole test, so the bit button is never hot from the real mouse.
  TCursorAt NoCursor{Nowhere};
};

TEST_F(ThemedButtons, ABitButtonOnAFormPaintsThroughTheTheme) {
  auto* b = Add(new TBitBtn(Form));
  b->SetBounds(10, 10, 80, 30);
  MakeGlyph(b->Glyph());
  b->NumGlyphs = 2;
  Themes.ElementColor = 0x00FF00; // green
  TCursorAt cursor(Nowhere);
  Form->Show();
  TBitmap shot;
  ASSERT_TRUE(Capture(*Form, shot));
  // The button starts at (10, 10) and its content at (13, 13), so this pixel lies on the face and
  // clear of the glyph.
  EXPECT_EQ(shot.Pixel(12, 12), 0x00FF00u) << "the face";
  // The first cell's red square in the middle of the content rectangle.
  EXPECT_EQ(shot.Pixel(10 + 3 + 33 + 4, 10 + 3 + 8 + 4), RedPixel);
  ASSERT_FALSE(Themes.PaintsOf(TPaintKind::Element).empty());
  // The form's one tab stop has the focus, which a button shows as its defaulted look.
  EXPECT_TRUE(b->Focused());
  // The last element counts, since showing and capturing may paint the button more than once.
  EXPECT_EQ(Themes.PaintsOf(TPaintKind::Element).back().Element,
            TThemedElement::tbPushButtonDefaulted);
}

TEST_F(BitButtonFace, RecordsTheElementAndItsContentRectangle) {
  Draw();
  const auto elements = Themes.PaintsOf(TPaintKind::Element);
  ASSERT_EQ(elements.size(), 1u);
  EXPECT_EQ(elements[0].Rect, Item);
  const auto content = Themes.PaintsOf(TPaintKind::ContentRect);
  ASSERT_EQ(content.size(), 1u);
  EXPECT_EQ(content[0].Rect, Item);
}

TEST_F(BitButtonFace, AGlyphAloneIsCentredAndItsTransparentColourLeftOut) {
  // 74 by 24 of content less an 8 by 8 cell: 33 and 8 free on each side.
  for (const bool Enabled : {true, false}) {
    SCOPED_TRACE(Enabled ? "enabled: first cell" : "disabled: second cell");
    Fill(Dib, Item, 0xFFFFFF);
    Button->SetEnabled(Enabled);
    Draw();
    const TRect glyph{3 + 33, 3 + 8, 3 + 33 + 8, 3 + 8 + 8};
    // The cell covers 36 to 44 across and 11 to 19 down, its square 38 to 42 and 13 to 17. Magenta
    // that was copied would widen the ink to the whole cell.
    EXPECT_EQ(InkBounds(Dib, Item, White), (TRect{glyph.Left + 2, glyph.Top + 2, glyph.Left + 6,
                                                  glyph.Top + 6}));
    EXPECT_EQ(Dib.Pixel(glyph.Left + 3, glyph.Top + 3), Enabled ? RedPixel : BluePixel);
    EXPECT_EQ(Dib.Pixel(glyph.Left, glyph.Top), White);
  }
}

TEST_F(BitButtonFace, CaptionBesideTheGlyphGreyWhenDisabled) {
  Button->SetCaption(u"Wide");
  Button->Spacing = 4;
  int32_t inkEnabled = 0;
  // Enabled goes first, because its darkest value is what the grey is compared with.
  for (const bool Enabled : {true, false}) {
    SCOPED_TRACE(Enabled ? "enabled" : "disabled");
    Fill(Dib, Item, 0xFFFFFF);
    Button->SetEnabled(Enabled);
    Draw();
    // Measured once within the content and once over the whole bitmap; equal bounds show that
    // nothing was drawn outside the content.
    const TRect ink = InkBounds(Dib, Content, White);
    const TRect glyph = InkBounds(Dib, {0, 0, 80, 30}, White);
    // Glyph (its square 2 pixels in) and caption centred together in the content.
    EXPECT_NEAR(ink.Left - 2 - Content.Left, Content.Right - ink.Right, 3);
    EXPECT_EQ(glyph, ink);
    // Right of the glyph's cell and its spacing: the caption.
    const TRect caption{ink.Left - 2 + 8 + 4, Content.Top, Content.Right, Content.Bottom};
    // The glyph must stay outside this area, as its pure red or blue would count as 0 and pass for
    // dark text.
    const int32_t darkest = DarkestChannel(Dib, caption, White);
    EXPECT_LT(darkest, 255) << "the caption is drawn";
    if (Enabled) {
      inkEnabled = darkest;
      EXPECT_LT(darkest, 0x40) << "in the font's colour";
    } else {
      EXPECT_GT(darkest, inkEnabled + 0x30) << "in the grey of disabled text";
    }
  }
}

TEST_F(BitButtonFace, GlyphCellsAndFocusAsDrawingCalls) {
  MakeGlyph(Button->Glyph(), 3);
  Button->NumGlyphs = 3;
  plat::TGdiRecorder gdi;
  // From here drawing calls are recorded, so the checks are on their arguments and not on pixels.
  plat::TGdiOverride useGdi(gdi);
  Draw(OdsSelectedBit | OdsFocusBit);
  auto blts = gdi.Of("TransparentBlt");
  ASSERT_EQ(blts.size(), 1u);
  // The third cell (pressed), 8 wide and 8 high, masked by magenta (a colour reference).
  const auto& a = blts[0].Args;
  EXPECT_EQ(a[2], 8);
  EXPECT_EQ(a[3], 8);
  EXPECT_EQ(a[4], 16);
  EXPECT_EQ(a[5], 0);
  EXPECT_EQ(a[6], 8);
  EXPECT_EQ(a[7], 8);
  EXPECT_EQ(static_cast<uint32_t>(a[8]), 0xFF00FFu);
  auto focus = gdi.Of("DrawFocusRect");
  ASSERT_EQ(focus.size(), 1u);
  // The frame follows the content rectangle, not the 80 by 30 of the face.
  EXPECT_EQ(focus[0].Args, (std::vector<int64_t>{3, 3, 77, 27}));
}

TEST_F(ThemedButtons, SpeedButtonPartsFlatOnToolBarParts) {
  auto* b = Add(new TSeen<TSpeedButton>(Form, nullptr));
  b->SetBounds(10, 50, 40, 30);
  TBitmap dib;
  ASSERT_TRUE(dib.SetSize(40, 30));
  const TPoint over = plat::ClientToScreenOf(Form->Handle(), {30, 60});
  // CursorOver moves the hooked cursor and MouseIn sends the enter message. The plain rows follow
  // the first and the flat rows the second, which the two flat rows with only one of them set tell
  // apart.
  struct Row {
    const char* Name;
    bool Flat, Enabled, CursorOver, MouseIn;
    TButtonState State;
    TThemedElement Part;
  } rows[] = {
      {"normal", false, true, false, false, TButtonState::bsUp, TThemedElement::tbPushButtonNormal},
      {"under the cursor", false, true, true, false, TButtonState::bsUp, TThemedElement::tbPushButtonHot},
      {"down", false, true, true, false, TButtonState::bsDown, TThemedElement::tbPushButtonPressed},
      {"exclusive", false, true, false, false, TButtonState::bsExclusive,
       TThemedElement::tbPushButtonPressed},
      {"disabled", false, false, true, false, TButtonState::bsDown, TThemedElement::tbPushButtonDisabled},
      {"flat", true, true, false, false, TButtonState::bsUp, TThemedElement::ttbButtonNormal},
      {"flat under the cursor, mouse not entered", true, true, true, false, TButtonState::bsUp,
       TThemedElement::ttbButtonNormal},
      {"flat with the mouse in", true, true, false, true, TButtonState::bsUp, TThemedElement::ttbButtonHot},
      {"flat down", true, true, false, false, TButtonState::bsDown, TThemedElement::ttbButtonPressed},
      {"flat disabled", true, false, false, true, TButtonState::bsUp, TThemedElement::ttbButtonDisabled},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Name);
    TCursorAt cursor(r.CursorOver ? over : Nowhere);
    b->Flat = r.Flat;
    b->SetEnabled(r.Enabled);
    b->State = r.State;
    // Sent after the enabled state is set and before the logs are cleared, so the button's own
    // tracking is up to date and leaves no trace in the record.
    b->Perform(r.MouseIn ? CM_MOUSEENTER : CM_MOUSELEAVE);
    b->Messages.clear();
    Form->Messages.clear();
    Themes.Paints.clear();
    EXPECT_EQ(b->Perform(plat::wm::Paint, reinterpret_cast<uintptr_t>(dib.Canvas().Handle())), 0);
    EXPECT_EQ(ElementsDrawn(Themes), std::vector<TThemedElement>{r.Part});
    // In the button's own coordinates, although it stands at (10, 50) on the form.
    EXPECT_EQ(Themes.PaintsOf(TPaintKind::Element)[0].Rect, (TRect{0, 0, 40, 30}));
    EXPECT_TRUE(Form->Saw(plat::wm::EraseBkgnd)) << "the parent erases under the button first";
    EXPECT_FALSE(b->Saw(plat::wm::Paint));
  }
}

TEST_F(ThemedButtons, ASpeedButtonOnAFormPaintsInItsPlace) {
  auto* b = Add(new TSpeedButton(Form));
  b->SetBounds(10, 50, 40, 30);
  Themes.ElementColor = 0x0000FF; // red
  TCursorAt cursor(Nowhere);
  Form->Show();
  TBitmap shot;
  ASSERT_TRUE(Capture(*Form, shot));
  // Pixel (5, 5) is bare form, so the bounds cover whatever differs from it: the button's 40 by 30
  // at its place and nothing beyond.
  EXPECT_EQ(InkBounds(shot, {0, 0, 200, 150}, shot.Pixel(5, 5)), (TRect{10, 50, 50, 80}));
  EXPECT_EQ(shot.Pixel(30, 65), RedPixel);
}

TEST_F(ThemedButtons, SpeedButtonsOfASpinButtonUseSpinParts) {
  auto* spin = Add(new TSpinButton(Form));
  spin->SetBounds(100, 10, 20, 30);
  // The arrows are made by the spin button and not handed to Add, so they are put under the
  // manager here.
  for (TSpeedButton* s : {spin->UpButton(), spin->DownButton()}) {
    ASSERT_TRUE(Mgr->SubclassControl(s, true));
  }
  TBitmap dib;
  ASSERT_TRUE(dib.SetSize(20, 15));
  // The arrows share the 30 pixels of height, 15 each, so y = 5 lies on the upper one.
  const TPoint overUp = plat::ClientToScreenOf(spin->Handle(), {10, 5});
  struct Row {
    const char* Name;
    bool Down;
    bool Enabled, CursorOver;
    TButtonState State;
    TThemedElement Part;
  } rows[] = {
      {"up", false, true, false, TButtonState::bsUp, TThemedElement::tsUpNormal},
      {"up under the cursor", false, true, true, TButtonState::bsUp, TThemedElement::tsUpHot},
      {"up held down", false, true, true, TButtonState::bsDown, TThemedElement::tsUpPressed},
      {"down", true, true, false, TButtonState::bsUp, TThemedElement::tsDownNormal},
      {"down held down", true, true, false, TButtonState::bsDown, TThemedElement::tsDownPressed},
      {"down disabled", true, false, false, TButtonState::bsDown, TThemedElement::tsDownDisabled},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Name);
    TCursorAt cursor(r.CursorOver ? overUp : Nowhere);
    TSpeedButton* b = r.Down ? spin->DownButton() : spin->UpButton();
    b->SetEnabled(r.Enabled);
    b->State = r.State;
    Themes.Paints.clear();
    b->Perform(plat::wm::Paint, reinterpret_cast<uintptr_t>(dib.Canvas().Handle()));
    EXPECT_EQ(ElementsDrawn(Themes), std::vector<TThemedElement>{r.Part});
    EXPECT_EQ(Themes.PaintsOf(TPaintKind::Element)[0].Rect, (TRect{0, 0, 20, 15}));
  }
}

TEST_F(ThemedButtons, MouseEnterAndLeaveInvalidate) {
  auto* speed = Add(new TSpeedButton(Form));
  speed->SetBounds(10, 50, 40, 30);
  auto* bit = Add(new TBitBtn(Form));
  bit->SetBounds(100, 50, 60, 25);
  Form->Show();
  Pump();
  struct Row {
    const char* Name;
    TControl* Control;
    bool Flat, Enabled;
    // A speed button has no window, so its invalidation shows in the form's update region; the bit
    // button has its own.
    TWndHandle Wnd;
    bool Invalidated;
  } rows[] = {
      {"speed button", speed, false, true, Form->Handle(), true},
      {"flat speed button: it redraws itself", speed, true, true, Form->Handle(), true},
      {"disabled flat speed button", speed, true, false, Form->Handle(), false},
      {"disabled speed button", speed, false, false, Form->Handle(), false},
      {"bit button", bit, false, true, bit->Handle(), true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Name);
    speed->Flat = r.Flat;
    r.Control->SetEnabled(r.Enabled);
    for (const uint32_t msg : {CM_MOUSEENTER, CM_MOUSELEAVE}) {
      // The update region must be empty before each message, or a leftover from setting the row,
      // or from the message before, would be taken for this one.
      plat::UpdateWindowNow(Form->Handle());
      plat::UpdateWindowNow(bit->Handle());
      TRect update;
      ASSERT_FALSE(plat::UpdateRectOf(r.Wnd, update));
      r.Control->Perform(msg);
      EXPECT_EQ(plat::UpdateRectOf(r.Wnd, update), r.Invalidated);
    }
  }
}

// Mouse moves as the system sends them: the client position in lParam.
intptr_t SendMouseMove(TWinControl* C, int16_t X, int16_t Y) {
  // The casts to unsigned keep a negative X from spreading into the upper half, where Y goes: -1
  // takes up 0xFFFF and no more.
  return plat::SendWindowMsg(C->Handle(), plat::wm::MouseMove, 0,
                             static_cast<uint16_t>(X) | (static_cast<intptr_t>(static_cast<uint16_t>(Y)) << 16));
}
// Claims success without asking the system for leave messages, so the leave steps below are the
// ones the test sends.
bool NoLeaveTracking(TWndHandle) { return true; }

TEST_F(ThemedButtons, TheMouseMovingOverButtonsShowsTheirHotLook) {
  auto* speed = Add(new TSpeedButton(Form));
  speed->SetBounds(10, 50, 40, 30);
  speed->Flat = true;
  auto* bit = Add(new TBitBtn(Form));
  bit->SetBounds(100, 50, 60, 25);
  Form->Show();
  Pump();
  // The system's own leave messages would come from where the real cursor is.
  plat::test::TScopedSet tracking(plat::TrackMouseLeaveHook, NoLeaveTracking);
  // The cursor stays away throughout, so the flat speed button can turn hot only from the
  // messages.
  TCursorAt cursor(Nowhere);
  TBitmap dib;
  ASSERT_TRUE(dib.SetSize(40, 30));
  // The steps run in order and build on each other: leaving a button means something only after
  // the step that entered it.
  struct Step {
    const char* Name;
    std::function<void()> Act;
    TThemedElement SpeedPart;
    bool BitInvalidated;
  } steps[] = {
      {"onto the speed button", [&] { SendMouseMove(Form, 20, 60); }, TThemedElement::ttbButtonHot, false},
      {"onto the bit button", [&] { SendMouseMove(bit, 5, 5); }, TThemedElement::ttbButtonNormal, true},
      {"out of the bit button",
       [&] { plat::SendWindowMsg(bit->Handle(), plat::wm::MouseLeave, 0, 0); },
       TThemedElement::ttbButtonNormal, true},
      {"back onto the speed button", [&] { SendMouseMove(Form, 45, 75); }, TThemedElement::ttbButtonHot, false},
      {"out of the form", [&] { plat::SendWindowMsg(Form->Handle(), plat::wm::MouseLeave, 0, 0); },
       TThemedElement::ttbButtonNormal, false},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.Name);
    // Clears what the step before left to be painted, so the update region tells of this step
    // alone.
    plat::UpdateWindowNow(bit->Handle());
    s.Act();
    TRect update;
    EXPECT_EQ(plat::UpdateRectOf(bit->Handle(), update), s.BitInvalidated);
    Themes.Paints.clear();
    speed->Perform(plat::wm::Paint, reinterpret_cast<uintptr_t>(dib.Canvas().Handle()));
    EXPECT_EQ(ElementsDrawn(Themes), std::vector<TThemedElement>{s.SpeedPart});
  }
}

TEST_F(ThemedButtons, CheckListItemHeightRaisedToTheCell) {
  auto* list = Add(new TCheckListBox(Form));
  const int32_t cell = CheckBoxCellSize().Y;
  ASSERT_GT(cell, 0);
  struct Row {
    const char* Name;
    bool Styles;
    TListBoxStyle Style;
    int32_t Asked, Got;
  } rows[] = {
      {"too low: the cell and 2", true, TListBoxStyle::lbStandard, 1, cell + 2},
      {"high enough", true, TListBoxStyle::lbStandard, 40, 40},
      {"owner-drawn list", true, TListBoxStyle::lbOwnerDrawFixed, 1, 1},
      {"without styles", false, TListBoxStyle::lbStandard, 1, 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Name);
    Themes.Enabled = r.Styles;
    list->Style = r.Style;
    list->Perform(plat::lb::SetItemHeight, 0, r.Asked);
    // Read back from the list's window, which shows that the changed height really got there.
    EXPECT_EQ(plat::SendWindowMsg(list->Handle(), plat::lb::GetItemHeight, 0, 0), r.Got);
  }
}

// A check list of 120 by 64 with four items of 16 pixels, drawn into a DIB.
class CheckListItems : public ThemedButtons {
protected:
  void SetUp() override {
    ThemedButtons::SetUp();
    List = Add(new TSeen<TCheckListBox>(Form, nullptr));
    List->SetBounds(0, 0, 120, 64);
    // Without the parent's colour, items are filled with the list's own, which the pixel tests
    // look for; yellow as a colour reference reads back as 0xFFFF00.
    List->SetParentColor(false);
    List->SetColor(0x00FFFF); // yellow
    for (const char16_t* s : {u"Unchecked", u"Checked", u"Grayed", u"Header"}) List->AddItem(s);
    List->SetState(1, TCheckBoxState::cbChecked);
    List->SetState(2, TCheckBoxState::cbGrayed);
    // Grayed state and disabled item are separate things; this item has both, and so shows the
    // mixed box in its disabled look whether or not the list is enabled.
    List->SetItemEnabled(2, false);
    List->SetHeader(3, true);
    List->HeaderColor = 0xFFFFFF;
    List->HeaderBackgroundColor = 0x00FF00; // green
    ASSERT_TRUE(Dib.SetSize(120, 64));
    Fill(Dib, {0, 0, 120, 64}, 0xFFFFFF);
    Cell = CheckBoxCellSize();
    // Must agree with the strip width of the procedure, the cell and 2 pixels, as the expected
    // rectangles start from it.
    Strip = Cell.X + 2;
  }
  TRect ItemRect(int32_t I) const { return {0, 16 * I, 120, 16 * I + 16}; }
  void Draw(int32_t I, uint32_t State = 0) {
    SendDrawItem(List, ItemRec(Dib.Canvas().Handle(), ItemRect(I), State, I));
  }
  TSeen<TCheckListBox>* List = nullptr;
  TBitmap Dib;
  TPoint Cell;
  int32_t Strip = 0;
};

TEST_F(CheckListItems, CheckBoxPartsByStateAndEnabled) {
  for (const bool ListEnabled : {true, false}) {
    SCOPED_TRACE(ListEnabled ? "list enabled" : "list disabled");
    List->SetEnabled(ListEnabled);
    Themes.Paints.clear();
    for (int32_t i = 0; i < 4; ++i) Draw(i);
    const std::vector<TThemedElement> expected =
        ListEnabled ? std::vector{TThemedElement::tbCheckBoxUncheckedNormal,
                                  TThemedElement::tbCheckBoxCheckedNormal,
                                  TThemedElement::tbCheckBoxMixedDisabled}
                    : std::vector{TThemedElement::tbCheckBoxUncheckedDisabled,
                                  TThemedElement::tbCheckBoxCheckedDisabled,
                                  TThemedElement::tbCheckBoxMixedDisabled};
    EXPECT_EQ(ElementsDrawn(Themes), expected) << "the header has no check box";
    // The cell centred in the strip left of the text.
    const auto boxes = Themes.PaintsOf(TPaintKind::Element);
    // With a strip 2 wider than the cell, left is 1. A cell 13 high would start 1 below the row's
    // top, at 17, since the spare 3 pixels are halved downwards.
    const int32_t left = (Strip - Cell.X) / 2, top = 16 + (16 - Cell.Y) / 2;
    EXPECT_EQ(boxes[1].Rect, (TRect{left, top, left + Cell.X, top + Cell.Y}));
  }
  EXPECT_FALSE(List->Saw(CN_DRAWITEM));
}

TEST_F(CheckListItems, BackgroundsTextAndHeaderColours) {
  for (int32_t i = 0; i < 4; ++i) Draw(i);
  // Items: the strip left alone, the rest in the list's colour (yellow) with the text.
  EXPECT_EQ(Dib.Pixel(0, 1), White) << "the check strip is not filled";
  EXPECT_EQ(Dib.Pixel(118, 1), 0xFFFF00u);
  EXPECT_LT(DarkestChannel(Dib, {Strip, 0, 120, 16}, 0xFFFF00), 0x40) << "black text";
  // A disabled item's text is grey.
  EXPECT_GT(DarkestChannel(Dib, {Strip, 32, 120, 48}, 0xFFFF00), 0x40);
  // The header: the whole row in its background, its text in its colour (white).
  EXPECT_EQ(Dib.Pixel(1, 49), 0x00FF00u);
  EXPECT_EQ(Dib.Pixel(118, 49), 0x00FF00u);
  // The green fill covers the whole row, so whatever is not green is text; without text Left would
  // be 120 and Right 0.
  const TRect headerInk = InkBounds(Dib, ItemRect(3), 0x00FF00);
  EXPECT_LT(headerInk.Left, headerInk.Right) << "the header's text";
}

TEST_F(CheckListItems, SelectedItemInTheHighlightAndFocusFramed) {
  Draw(0, OdsSelectedBit | OdsFocusBit);
  const uint32_t highlight = ColorToRGB(clHighlight);
  // System colours are colour references; a DIB pixel has red and blue the other way round.
  const uint32_t pixel = plat::SwapRedBlue(highlight);
  EXPECT_EQ(Dib.Pixel(118, 8), pixel);
  // The dotted focus frame along the item's top edge.
  int32_t dots = 0;
  // Counted from the strip's edge, as the frame goes round the text and leaves out the check box;
  // only some pixels differ because the frame is dotted.
  for (int32_t x = Strip; x < 120; ++x) dots += Dib.Pixel(x, 0) != pixel;
  EXPECT_GT(dots, 10);
  EXPECT_EQ(Dib.Pixel(118, 1), pixel) << "inside the frame";
}

TEST_F(CheckListItems, HandlersDrawInsteadOfTheList) {
  struct Row {
    const char* Name;
    TListBoxStyle Style;
    bool DrawItemHandler, CheckListHandler, HandlerAnswer;
    bool DrawItemCalled, TextDrawn;
  } rows[] = {
      {"owner-drawn with a handler", TListBoxStyle::lbOwnerDrawFixed, true, false, true, true, false},
      {"standard: the handler is not asked", TListBoxStyle::lbStandard, true, false, true, false, true},
      {"item handler answering false", TListBoxStyle::lbStandard, false, true, false, false, false},
      {"item handler answering true", TListBoxStyle::lbStandard, false, true, true, false, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Name);
    List->Style = r.Style;
    int32_t drawn = -1;
    TRect drawnRect;
    // Both handlers are cleared first, since those of the last round refer to variables that are
    // gone.
    List->OnDrawItem = nullptr;
    List->OnDrawCheckListItem = nullptr;
    if (r.DrawItemHandler)
      List->OnDrawItem = [&](TWinControl*, int32_t Index, const TRect& R, uint32_t) {
        drawn = Index;
        drawnRect = R;
      };
    if (r.CheckListHandler)
      List->OnDrawCheckListItem = [&](TCheckListBox*, int32_t, const TRect&, uint32_t) {
        return r.HandlerAnswer;
      };
    Fill(Dib, {0, 0, 120, 64}, 0xFFFFFF);
    Draw(1);
    EXPECT_EQ(drawn == 1, r.DrawItemCalled);
    if (r.DrawItemCalled) {
      EXPECT_EQ(drawnRect, (TRect{Strip, 16, 120, 32}));
    }
    // 255 comes out in both cases without text: a row the list filled is all yellow, and one left
    // to the handler is still white, as the handler paints nothing.
    const int32_t darkest = DarkestChannel(Dib, {Strip, 16, 120, 32}, 0xFFFF00);
    EXPECT_EQ(darkest < 0x40, r.TextDrawn);
  }
}

TEST_F(CheckListItems, WithParentColourTheParentShowsThrough) {
  List->SetParentColor(true);
  Themes.ParentColor = 0x0000FF; // red
  for (const bool Selected : {false, true}) {
    SCOPED_TRACE(Selected ? "selected: the highlight" : "the parent's background");
    Themes.Paints.clear();
    Draw(0, Selected ? OdsSelectedBit : 0);
    const auto backgrounds = Themes.PaintsOf(TPaintKind::ParentBackground);
    if (Selected) {
      EXPECT_TRUE(backgrounds.empty());
      // The highlight differs between systems, so only the parent's red is ruled out.
      EXPECT_NE(Dib.Pixel(118, 8), 0xFF0000u);
      continue;
    }
    ASSERT_EQ(backgrounds.size(), 1u);
    EXPECT_EQ(backgrounds[0].Element, TThemedElement::tbGroupBoxNormal);
    EXPECT_EQ(backgrounds[0].Flags, 1u) << "only where the group box is transparent";
    EXPECT_EQ(backgrounds[0].Rect, (TRect{Strip, 0, 120, 16}));
    EXPECT_EQ(Dib.Pixel(118, 8), 0xFF0000u);
    EXPECT_EQ(Dib.Pixel(118, 17), White) << "clipped to the item";
  }
  // Erasing the list: the parent's background where the group box is transparent.
  Themes.Paints.clear();
  EXPECT_EQ(List->Perform(plat::wm::EraseBkgnd, reinterpret_cast<uintptr_t>(Dib.Canvas().Handle())),
            1);
  ASSERT_EQ(Themes.PaintsOf(TPaintKind::ParentBackground).size(), 1u);
  EXPECT_EQ(Themes.Paints[0].Element, TThemedElement::tbGroupBoxNormal);
  EXPECT_FALSE(List->Saw(plat::wm::EraseBkgnd));
}

TEST_F(CheckListItems, AnEmptyListDrawsNothing) {
  auto* empty = Add(new TCheckListBox(Form));
  SendDrawItem(empty, ItemRec(Dib.Canvas().Handle(), ItemRect(0), 0, -1));
  EXPECT_TRUE(Themes.Paints.empty());
  // These are the bounds of no ink at all: the bitmap is as white as it was filled.
  EXPECT_EQ(InkBounds(Dib, {0, 0, 120, 64}, White), (TRect{120, 64, 0, 0}));
}

} // namespace
