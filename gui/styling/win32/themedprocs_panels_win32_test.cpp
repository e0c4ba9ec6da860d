/*
 * Sends messages to real controls on a form and checks what the themed window procedures do with
 * them: group boxes, panels, labels, static texts and track bars. Painting is mostly observed
 * through a recorder that keeps the theme calls, backed up by pixels of a bitmap whose context
 * travels in wParam. Other tests let the window update itself or look at its update rectangle. The
 * form, recorder and bitmap are shared through a fixture, so tests clear the recorder before the
 * step they measure and flush pending updates before they look for new ones.
 */
#include <gtest/gtest.h>

#include "gui/controls/zyxstdcontrols.h"
#include "gui/styling/themedprocs.h"
#include "gui/styling/thememgr.h"
#include "gui/styling/win32/themedprocs_testutil.h"
#include "gui/styling/win32/themedprocs_win32.h"
#include "gui/vcl/comctrls.h"
#include "gui/winobj/owlgroupbox.h"
#include "platform/gdi.h"
#include "platform/gdicalls.h"
#include "platform/testsupport/gdirecorder.h"
#include "platform/winctl.h"
#include "platform/wndpaint.h"

namespace {

using plat::TThemedElement;
using TPaintKind = TThemeRecorder::TPaintKind;

// Colours alike as colour references and as pixels (red and blue equal).
constexpr uint32_t Background = 0x00405040, ParentFill = 0x0000FF00, ElementFill = 0x00FF00FF;

// The reflected custom-draw notification as the track bar sends it.
struct TNmHdr {
  // Must match field for field the header that the track bar's procedure reads through a cast of
  // LParam. The defaults let a test set only the fields that matter to it.
  void* From = nullptr;
  uintptr_t Id = 0;
  int32_t Code = 0;
};
struct TNmCustomDraw {
  // Has to stay first, since the address of the whole record is passed as LParam and read as a
  // header.
  TNmHdr Hdr;
  uint32_t Stage = 0;
  void* DC = nullptr;
  TRect Rect{};
  uintptr_t ItemSpec = 0;
  uint32_t ItemState = 0;
  intptr_t ItemParam = 0;
};

// A track bar whose window answers the thumb's rectangle.
class TThumbTrackBar : public TSeen<TTrackBar> {
public:
  using TSeen<TTrackBar>::TSeen;
  // A known answer makes the expected channel exact: 5 and 25 bound it on a horizontal bar, 10 and
  // 20 on a vertical one.
  TRect Thumb{10, 5, 20, 25};
  void Dispatch(TMessage& M) override {
    if (M.Msg == plat::tbm::GetThumbRect) {
      *reinterpret_cast<TRect*>(M.LParam) = Thumb;
      // The real window is not asked, so its own thumb can't replace the one just written.
      return;
    }
    TSeen<TTrackBar>::Dispatch(M);
  }
};

class TFramelessGroupBox : public TGroupBox {
  TBX_CLASS_NAME(TFramelessGroupBox)
public:
  using TGroupBox::TGroupBox;
  // Takes the early way out of the group box painting, before any drawing.
  bool WithFrameAround() override { return false; }
};

class ThemedPanels : public ThemedWndProcs {
protected:
  void SetUp() override {
    // The form and the recorder belong to the base fixture, so it has to go first.
    ThemedWndProcs::SetUp();
    // Different colours tell in a pixel whether the parent's background, an element or nothing was
    // painted there.
    Themes.ParentColor = ParentFill;
    Themes.ElementColor = ElementFill;
    Form->Show();
  }
  // A control on the form at Bounds, themed.
  template <class T>
  T* Place(T* Control, const TRect& Bounds) {
    Control->SetParent(Form);
    Control->SetBoundsRect(Bounds);
    return Add(Control);
  }
  // A DIB of the size given, filled with Background, for WM_PRINTCLIENT and graphic
  // controls' WM_PAINT.
  bool Canvas(int32_t W, int32_t H) {
    if (!Bmp.SetSize(W, H)) return false;
    plat::FillRectColor(Bmp.Canvas().Handle(), TRect{0, 0, W, H}, Background);
    return true;
  }
  uintptr_t DC() { return reinterpret_cast<uintptr_t>(Bmp.Canvas().Handle()); }
  // Zero means that nothing visible was drawn since Canvas; paint of exactly the Background colour
  // goes unnoticed.
  int32_t ChangedPixels() const {
    int32_t n = 0;
    for (int32_t y = 0; y < Bmp.Height(); ++y)
      for (int32_t x = 0; x < Bmp.Width(); ++x) n += Bmp.Pixel(x, y) != Background;
    return n;
  }
  // The extent of a text in a control's font.
  TPoint TextSize(TControl* C, const std::u16string& Text) {
    void* dc = Bmp.Canvas().Handle();
    // The bitmap's context is also the one painted on, so its font is put back after measuring.
    plat::TFontHandle old = plat::SelectFontInto(dc, C->Font().Handle());
    TPoint size = plat::TextExtentOf(dc, Text);
    plat::SelectFontInto(dc, old);
    return size;
  }
  TBitmap Bmp;
};

// ---- Labels and static texts ----

TEST_F(ThemedPanels, ADisabledLabelIsGreyedThroughTheThemeAnEnabledOnePaintsItself) {
  auto* label = Place(new TSeen<TCustomLabel>(Form, nullptr), TRect{10, 10, 110, 50});
  label->SetCaption(u"&Name");
  ASSERT_TRUE(Canvas(100, 40));
  struct Row {
    const char* Name;
    bool Enabled, ThemesOn;
    TTextLayout Layout;
    TAlignment Alignment;
    bool WordWrap, ShowAccelChar;
    uint32_t Flags; // expected, from the flag tables
  };
  const int32_t textH = TextSize(label, u"Name").Y;
  // The flags are the DrawText bits: 0x1 centre, 0x2 right, 0x4 vertical centre, 0x8 bottom, 0x10
  // word break, 0x40 expand tabs, 0x800 no prefix. The wrapped row makes 0x5A and the one without
  // a prefix 0x845.
  const Row rows[] = {
      {"enabled", true, true, TTextLayout::tlTop, TAlignment::taLeftJustify, false, true, 0},
      {"disabled, styles off", false, false, TTextLayout::tlTop, TAlignment::taLeftJustify,
       false, true, 0},
      {"disabled top left", false, true, TTextLayout::tlTop, TAlignment::taLeftJustify, false,
       true, 0x40},
      {"disabled bottom right wrapped", false, true, TTextLayout::tlBottom,
       TAlignment::taRightJustify, true, true, 0x10 | 0x40 | 0x2 | 0x8},
      {"disabled centre centred, no prefix", false, true, TTextLayout::tlCenter,
       TAlignment::taCenter, false, false, 0x40 | 0x1 | 0x800 | 0x4},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Name);
    Themes.Paints.clear();
    Themes.Enabled = r.ThemesOn;
    label->Messages.clear();
    label->SetEnabled(r.Enabled);
    label->Layout = r.Layout;
    label->Alignment = r.Alignment;
    label->WordWrap = r.WordWrap;
    label->ShowAccelChar = r.ShowAccelChar;
    // A label has no window of its own, so WM_PAINT brings it the context in wParam.
    label->Perform(plat::wm::Paint, DC(), 0);
    auto texts = Themes.PaintsOf(TPaintKind::Text);
    // Flags of 0 mark the rows that must not be greyed; this is unambiguous because the greyed
    // rows carry at least 0x40.
    if (!r.Flags) {
      EXPECT_TRUE(texts.empty());
      EXPECT_TRUE(label->Saw(plat::wm::Paint)) << "the label paints itself";
      continue;
    }
    EXPECT_FALSE(label->Saw(plat::wm::Paint));
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].Element, TThemedElement::tbCheckBoxUncheckedDisabled);
    EXPECT_EQ(texts[0].Text, u"&Name");
    EXPECT_EQ(texts[0].Flags, r.Flags);
    // Bottom layout moves the text down by the room below it, centre by half of it.
    const int32_t shift = r.Layout == TTextLayout::tlBottom   ? 40 - textH
                          : r.Layout == TTextLayout::tlCenter ? (40 - textH) / 2
                                                              : 0;
    // The rectangle moves whole, so it may end below the label: with text 13 high, bottom layout
    // gives 27 to 67 and centre 13 to 53.
    EXPECT_EQ(texts[0].Rect, (TRect{0, shift, 100, 40 + shift}));
  }
  Themes.Enabled = true;
}

TEST_F(ThemedPanels, ATransparentLabelAsksItsParentToEraseAndInvalidatesItsBoundsThere) {
  auto* label = Place(new TCustomLabel(Form), TRect{20, 30, 120, 50});
  label->Transparent = true;
  label->SetEnabled(false);
  ASSERT_TRUE(Canvas(100, 20));
  // Forgets what the form received while it was set up, so an erase found below comes from the
  // paint.
  Form->Messages.clear();
  label->Perform(plat::wm::Paint, DC(), 0);
  // The form erases under the label before the greyed text.
  const TMessage* erase = Form->Find(plat::wm::EraseBkgnd);
  ASSERT_NE(erase, nullptr);
  // The form erases on the label's context, not on one of its own.
  EXPECT_EQ(erase->WParam, DC());
  EXPECT_EQ(Themes.PaintsOf(TPaintKind::Text).size(), 1u);

  // Flushes what is pending, so the update rectangle that follows can only come from
  // CM_TEXTCHANGED.
  plat::UpdateWindowNow(Form->Handle());
  TRect update;
  ASSERT_FALSE(plat::UpdateRectOf(Form->Handle(), update));
  label->Perform(CM_TEXTCHANGED);
  ASSERT_TRUE(plat::UpdateRectOf(Form->Handle(), update));
  EXPECT_EQ(update, (TRect{20, 30, 120, 50}));
}

TEST_F(ThemedPanels, ATransparentLabelThatGoesInvisibleInvalidatesItsBoundsOnItsParent) {
  auto* label = Place(new TCustomLabel(Form), TRect{20, 30, 120, 50});
  struct Row {
    const char* Name;
    bool Transparent, Visible, Invalidated;
  } rows[] = {
      {"transparent, now invisible", true, false, true},
      {"transparent, now visible", true, true, false},
      {"opaque, now invisible", false, false, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Name);
    label->Transparent = r.Transparent;
    label->SetVisible(r.Visible);
    // SetVisible may have invalidated the form itself; that is flushed so the message sent by hand
    // is tested alone.
    plat::UpdateWindowNow(Form->Handle());
    TRect update;
    ASSERT_FALSE(plat::UpdateRectOf(Form->Handle(), update));
    label->Perform(CM_VISIBLECHANGED, r.Visible ? 1 : 0);
    // The opaque label leaves the parent alone and so does one that appears; only a transparent
    // one on its way out leaves a patch to repaint.
    ASSERT_EQ(plat::UpdateRectOf(Form->Handle(), update), r.Invalidated);
    if (r.Invalidated) {
      EXPECT_EQ(update, (TRect{20, 30, 120, 50}));
    }
  }
}

TEST_F(ThemedPanels, ADisabledStaticTextIsGreyedThroughTheThemeAnEnabledOneByItsWindow) {
  auto* text = new TStaticText(Form);
  // Otherwise the caption could resize the control and the rectangle expected below would not be
  // 100 by 20.
  text->SetAutoSize(false);
  text->Alignment = TAlignment::taCenter;
  text->ShowAccelChar = false;
  text->SetCaption(u"Static");
  Place(text, TRect{10, 10, 110, 30});
  struct Row {
    const char* Name;
    bool Enabled;
    size_t Texts;
  };
  for (const Row& r : {Row{"enabled", true, 0}, Row{"disabled", false, 1}}) {
    SCOPED_TRACE(r.Name);
    text->SetEnabled(r.Enabled);
    // Settles any repaint SetEnabled asked for, so the recorder counts one paint only.
    plat::UpdateWindowNow(text->Handle());
    Themes.Paints.clear();
    // A real WM_PAINT is provoked here, so the greyed painting runs between BeginPaint and
    // EndPaint, as it does in use.
    plat::InvalidateWindow(text->Handle(), true);
    plat::UpdateWindowNow(text->Handle());
    auto texts = Themes.PaintsOf(TPaintKind::Text);
    ASSERT_EQ(texts.size(), r.Texts);
    if (!r.Texts) continue;
    EXPECT_EQ(texts[0].Element, TThemedElement::tbCheckBoxUncheckedDisabled);
    EXPECT_EQ(texts[0].Text, u"Static");
    // Centred, tabs expanded, "&" shown as it is.
    EXPECT_EQ(texts[0].Flags, 0x1u | 0x40 | 0x800);
    EXPECT_EQ(texts[0].Rect, (TRect{0, 0, 100, 20}));
  }
}

TEST_F(ThemedPanels, AStaticTextOfTheParentsColourTakesTheParentsBackgroundAsItsBrush) {
  auto* text = new TSeen<TStaticText>(Form, nullptr);
  text->SetAutoSize(false);
  text->SetParentColor(true);
  Place(text, TRect{10, 10, 110, 30});
  ASSERT_TRUE(Canvas(100, 20));
  plat::UpdateWindowNow(text->Handle());
  // Leaves just the left half to update; the background must then cover that half and not the
  // whole client area.
  plat::InvalidateWindowRect(text->Handle(), TRect{0, 0, 50, 20}, false);
  Themes.Paints.clear();
  const intptr_t brush = text->Perform(CN_CTLCOLORSTATIC, DC(), 0);
  // With the null brush the static fills nothing itself and the parent's background stays visible.
  EXPECT_EQ(brush, reinterpret_cast<intptr_t>(plat::Gdi().GetStockObject(plat::StockNullBrush)));
  EXPECT_TRUE(text->Saw(CN_CTLCOLORSTATIC)) << "the control still chooses its colours";
  auto bg = Themes.PaintsOf(TPaintKind::ParentBackground);
  ASSERT_EQ(bg.size(), 1u);
  EXPECT_EQ(bg[0].Element, TThemedElement::teNone);
  EXPECT_EQ(bg[0].Rect, (TRect{0, 0, 50, 20})) << "the update rectangle";
}

TEST_F(ThemedPanels, TheSystemsColourQuestionReachesTheStaticTextThroughItsParent) {
  // The system's static asks its parent for its colours as it paints; the parent hands the
  // question to the control, whose themed procedure answers with the parent's background.
  auto* text = new TSeen<TStaticText>(Form, nullptr);
  text->SetAutoSize(false);
  text->SetParentColor(true);
  text->SetCaption(u"Time left: 00:10");
  Place(text, TRect{10, 10, 110, 30});
  plat::UpdateWindowNow(text->Handle());
  // The first update may already have asked for colours; only the second one is to count.
  text->Messages.clear();
  Themes.Paints.clear();
  plat::InvalidateWindow(text->Handle(), true);
  plat::UpdateWindowNow(text->Handle());
  EXPECT_TRUE(text->Saw(CN_CTLCOLORSTATIC));
  EXPECT_FALSE(Themes.PaintsOf(TPaintKind::ParentBackground).empty());
}

TEST_F(ThemedPanels, AStaticTextRepaintsWhenEnabledOrDisabledAndKeepsADisabledFaceOutOfItsBrush) {
  // Red and blue are equal here too, so the value reads the same as a colour and as a pixel.
  constexpr uint32_t Fill = 0x00306030;
  auto* text = new TSeen<TStaticText>(Form, nullptr);
  text->SetAutoSize(false);
  Place(text, TRect{10, 10, 110, 30});
  // WM_ENABLE: the whole window again, then the control's own handling.
  for (const bool Enabling : {true, false}) {
    SCOPED_TRACE(Enabling ? "enabling" : "disabling");
    // Without this an update left from before would pass for the one WM_ENABLE must cause.
    plat::UpdateWindowNow(text->Handle());
    text->Messages.clear();
    text->Perform(plat::wm::Enable, Enabling ? 1 : 0, 0);
    EXPECT_TRUE(text->Saw(plat::wm::Enable));
    TRect update;
    ASSERT_TRUE(plat::UpdateRectOf(text->Handle(), update));
    EXPECT_EQ(update, (TRect{0, 0, 100, 20}));
  }
  // The static colour message with ParentColor: a disabled text's client area is then kept
  // out of the context, where the greyed text goes.
  text->SetParentColor(true);
  for (const bool Enabled : {true, false}) {
    SCOPED_TRACE(Enabled ? "enabled" : "disabled");
    text->SetEnabled(Enabled);
    plat::UpdateWindowNow(text->Handle());
    ASSERT_TRUE(Canvas(200, 40));
    void* dc = Bmp.Canvas().Handle();
    // Saving and restoring keeps the clipping of one round out of the next, which draws on the
    // same bitmap.
    const int32_t saved = plat::Gdi().SaveDC(dc);
    text->Perform(CN_CTLCOLORSTATIC, DC(), 0);
    // Plays the part of the static's own filling: only what the procedure left in the clipping
    // takes the colour.
    plat::FillRectColor(dc, TRect{0, 0, 200, 40}, Fill);
    plat::Gdi().RestoreDC(dc, saved);
    // (50, 10) lies in the 100 by 20 client area and (150, 30) outside it, so the second shows
    // that the fill did happen.
    EXPECT_EQ(Bmp.Pixel(50, 10), Enabled ? Fill : Background);
    EXPECT_EQ(Bmp.Pixel(150, 30), Fill);
  }
}

// ---- Group boxes ----

TEST_F(ThemedPanels, AGroupBoxDrawsItsFrameFromHalfTheCaptionAndItsCaptionBeside) {
  auto* box = Place(new TGroupBox(Form), TRect{10, 10, 210, 110});
  box->SetCaption(u"Options");
  ASSERT_TRUE(Canvas(200, 100));
  const TPoint caption = TextSize(box, u"Options");
  for (bool enabled : {true, false}) {
    SCOPED_TRACE(enabled ? "enabled" : "disabled");
    box->SetEnabled(enabled);
    Themes.Paints.clear();
    box->Perform(plat::wm::PrintClient, DC(), 0);
    const TThemedElement e =
        enabled ? TThemedElement::tbGroupBoxNormal : TThemedElement::tbGroupBoxDisabled;
    auto elements = Themes.PaintsOf(TPaintKind::Element);
    ASSERT_EQ(elements.size(), 1u);
    EXPECT_EQ(elements[0].Element, e);
    // At 13 high, the caption puts the frame's top at 6, so its line meets the middle of the text.
    EXPECT_EQ(elements[0].Rect, (TRect{0, caption.Y / 2, 200, 100}));
    auto texts = Themes.PaintsOf(TPaintKind::Text);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].Element, e);
    EXPECT_EQ(texts[0].Text, u"Options");
    EXPECT_EQ(texts[0].Flags, 0u);
    EXPECT_EQ(texts[0].Rect, (TRect{8, 0, 8 + caption.X, caption.Y}));
  }
  // The caption is kept out of the frame: the element's colour is not under it.
  EXPECT_EQ(Bmp.Pixel(8 + caption.X / 2, caption.Y / 2), Background);
  EXPECT_EQ(Bmp.Pixel(100, 60), ElementFill);
}

TEST_F(ThemedPanels, AGroupBoxWithoutAFrameDrawsNothing) {
  auto* box = Place(new TFramelessGroupBox(Form), TRect{10, 10, 210, 110});
  // A caption is set so that both the frame and the text would show up if they were drawn.
  box->SetCaption(u"Hidden");
  ASSERT_TRUE(Canvas(200, 100));
  Themes.Paints.clear();
  box->Perform(plat::wm::PrintClient, DC(), 0);
  EXPECT_TRUE(Themes.PaintsOf(TPaintKind::Element).empty());
  EXPECT_TRUE(Themes.PaintsOf(TPaintKind::Text).empty());
  EXPECT_EQ(ChangedPixels(), 0);
}

TEST_F(ThemedPanels, AnEmptyCaptionStartsTheFrameLowerExceptForAWindowObjectGroupBox) {
  auto* plain = Place(new TGroupBox(Form), TRect{10, 10, 110, 110});
  auto* owl = Place(new TOWLGroupBox(Form), TRect{120, 10, 220, 110});
  owl->SetCaption(u"");
  ASSERT_TRUE(Canvas(100, 100));
  const int32_t zeroHeight = TextSize(plain, u"0").Y;
  struct Row {
    const char* Name;
    TWinControl* Box;
    int32_t FrameTop;
  };
  // With "0" 13 high, the plain box begins at 6; the other keeps its frame at the top edge.
  for (const Row& r : {Row{"TGroupBox", plain, zeroHeight / 2}, Row{"TOWLGroupBox", owl, 0}}) {
    SCOPED_TRACE(r.Name);
    Themes.Paints.clear();
    r.Box->Perform(plat::wm::PrintClient, DC(), 0);
    auto elements = Themes.PaintsOf(TPaintKind::Element);
    ASSERT_EQ(elements.size(), 1u);
    EXPECT_EQ(elements[0].Rect->Top, r.FrameTop);
    EXPECT_TRUE(Themes.PaintsOf(TPaintKind::Text).empty());
  }
}

TEST_F(ThemedPanels, AGroupBoxErasesWithItsElementAndInvalidatesItsCaptionRowOnNewText) {
  auto* box = Place(new TGroupBox(Form), TRect{10, 10, 210, 110});
  ASSERT_TRUE(Canvas(200, 100));
  Themes.Paints.clear();
  EXPECT_EQ(box->Perform(plat::wm::EraseBkgnd, DC(), 0), 1);
  auto bg = Themes.PaintsOf(TPaintKind::ParentBackground);
  ASSERT_EQ(bg.size(), 1u);
  EXPECT_EQ(bg[0].Element, TThemedElement::tbGroupBoxNormal);
  EXPECT_EQ(bg[0].Flags, 1u) << "only where transparent";

  box->SetCaption(u"Longer caption");
  // SetCaption may already have invalidated the row, which would hide whether CM_TEXTCHANGED does.
  plat::UpdateWindowNow(box->Handle());
  TRect update;
  ASSERT_FALSE(plat::UpdateRectOf(box->Handle(), update));
  box->Perform(CM_TEXTCHANGED);
  ASSERT_TRUE(plat::UpdateRectOf(box->Handle(), update));
  // Full width of the client area, though the caption is narrower, so that a longer old text would
  // go too.
  EXPECT_EQ(update, (TRect{0, 0, 200, TextSize(box, u"Longer caption").Y}));
}

// ---- Panels ----

TEST_F(ThemedPanels, ATransparentPanelPaintsBevelsAroundItsParentsBackground) {
  auto* panel = Place(new TCustomPanel(Form), TRect{10, 10, 110, 60});
  panel->SetParentColor(true);
  panel->BevelOuter = TBevelCut::bvRaised;
  panel->BevelInner = TBevelCut::bvLowered;
  panel->BevelWidth = 2;
  panel->BorderWidth = 3;
  ASSERT_TRUE(Canvas(100, 50));
  Themes.Paints.clear();
  panel->Perform(plat::wm::PrintClient, DC(), 0);
  auto bg = Themes.PaintsOf(TPaintKind::ParentBackground);
  ASSERT_EQ(bg.size(), 1u);
  EXPECT_EQ(bg[0].Element, TThemedElement::tbGroupBoxNormal);
  EXPECT_EQ(bg[0].Flags, 0u) << "also where opaque";
  // Outer bevel 2, border 3, inner bevel 2.
  EXPECT_EQ(bg[0].Rect, (TRect{7, 7, 93, 43}));
  const uint32_t light = ColorToRGB(clBtnHighlight), dark = ColorToRGB(clBtnShadow);
  EXPECT_EQ(Bmp.Pixel(0, 0), light);
  EXPECT_EQ(Bmp.Pixel(99, 49), dark);
  // Columns 0 and 1 are the outer bevel, 2 to 4 the border, 5 and 6 the inner bevel; on the right
  // the inner bevel takes 93 and 94.
  EXPECT_EQ(Bmp.Pixel(2, 20), Background) << "the border is left as it was";
  EXPECT_EQ(Bmp.Pixel(5, 20), dark) << "inner bevel lowered";
  EXPECT_EQ(Bmp.Pixel(94, 20), light);
  EXPECT_EQ(Bmp.Pixel(50, 10), ParentFill);

  Themes.Paints.clear();
  EXPECT_EQ(panel->Perform(plat::wm::EraseBkgnd, DC(), 0), 1);
  ASSERT_EQ(Themes.PaintsOf(TPaintKind::ParentBackground).size(), 1u);
}

TEST_F(ThemedPanels, ATransparentPanelsCaptionIsCentredOnTheHeightOfW) {
  constexpr uint32_t DtRight = 0x2, DtVCenter = 0x4, DtExpandTabs = 0x40, Ink = 0x00123456;
  auto* panel = Place(new TCustomPanel(Form), TRect{10, 10, 110, 60});
  panel->SetParentColor(true);
  // Without bevels the caption has the full 100 by 50 face, which makes the expected numbers
  // simple.
  panel->BevelOuter = TBevelCut::bvNone;
  panel->Alignment = TAlignment::taRightJustify;
  panel->SetCaption(u"Cap");
  panel->Font().Color = static_cast<TColor>(Ink);
  ASSERT_TRUE(Canvas(100, 50));
  // Measured before the recorder replaces the GDI interface for the rest of the test.
  const int32_t h = TextSize(panel, u"W").Y;
  plat::TGdiRecorder gdi;
  plat::TGdiOverride useGdi(gdi);
  panel->Perform(plat::wm::PrintClient, DC(), 0);
  const auto texts = gdi.Of("DrawTextW");
  ASSERT_EQ(texts.size(), 1u);
  const int32_t top = (50 - h) / 2;
  // Left, top, right and bottom, then the flags and the length of "Cap". With "W" 13 high, top is
  // 18 and bottom 31; the flags make 0x46.
  EXPECT_EQ(texts[0].Args,
            (std::vector<int64_t>{0, top, 100, top + h, DtRight | DtExpandTabs | DtVCenter, 3}));
  const auto colours = gdi.Of("SetTextColor");
  ASSERT_FALSE(colours.empty());
  EXPECT_EQ(colours.back().Args, (std::vector<int64_t>{Ink}));
  const auto modes = gdi.Of("SetBkMode");
  ASSERT_FALSE(modes.empty());
  EXPECT_EQ(modes.back().Args, (std::vector<int64_t>{plat::BkTransparent}));
}

TEST_F(ThemedPanels, OnlyTransparentPanelsAreThemed) {
  auto* opaque = Place(new TSeen<TCustomPanel>(Form, nullptr), TRect{10, 10, 110, 60});
  opaque->SetColor(clWhite);
  auto* never = Place(new TSeen<TZYXPanel>(Form, nullptr), TRect{10, 70, 110, 120});
  never->SetParentColor(true);
  never->NeverTransparent = true;
  auto* sameColour = Place(new TSeen<TCustomPanel>(Form, nullptr), TRect{10, 130, 110, 180});
  sameColour->SetColor(Form->Color());
  ASSERT_TRUE(Canvas(100, 50));
  struct Row {
    const char* Name;
    TSeen<TCustomPanel>* Panel;
    // The two recording panels share no recording type, so each row fills one pointer and leaves
    // the other null.
    TSeen<TZYXPanel>* ZYX;
    bool Themed;
  };
  for (const Row& r : {Row{"own colour", opaque, nullptr, false},
                       Row{"never transparent", nullptr, never, false},
                       Row{"parent's colour", sameColour, nullptr, true}}) {
    SCOPED_TRACE(r.Name);
    Themes.Paints.clear();
    if (r.Panel) r.Panel->Messages.clear();
    if (r.ZYX) r.ZYX->Messages.clear();
    TWinControl* w = r.Panel ? static_cast<TWinControl*>(r.Panel) : r.ZYX;
    w->Perform(plat::wm::EraseBkgnd, DC(), 0);
    EXPECT_EQ(Themes.PaintsOf(TPaintKind::ParentBackground).size(), r.Themed ? 1u : 0u);
    const bool passedOn =
        r.Panel ? r.Panel->Saw(plat::wm::EraseBkgnd) : r.ZYX->Saw(plat::wm::EraseBkgnd);
    // Either the theme answers or the control sees the message, not both.
    EXPECT_EQ(passedOn, !r.Themed);
  }
}

TEST_F(ThemedPanels, ASystemPanelInGroupBoxStyleIsDrawnAsAGroupBox) {
  auto* panel = Place(new TZYXPanel(Form), TRect{10, 10, 110, 110});
  panel->SetParentColor(true);
  ASSERT_TRUE(Canvas(100, 100));
  for (TZYXPanelStyle style : {TZYXPanelStyle::psGroupBox, TZYXPanelStyle::psPanel}) {
    const bool groupBox = style == TZYXPanelStyle::psGroupBox;
    SCOPED_TRACE(groupBox ? "group box" : "panel");
    panel->SetPanelStyle(style);
    Themes.Paints.clear();
    panel->Perform(plat::wm::PrintClient, DC(), 0);
    auto elements = Themes.PaintsOf(TPaintKind::Element);
    // A group box paints an element when printed and asks for no parent background; a panel does
    // the reverse.
    ASSERT_EQ(elements.size(), groupBox ? 1u : 0u);
    if (groupBox) {
      EXPECT_EQ(elements[0].Element, TThemedElement::tbGroupBoxNormal);
    }
    EXPECT_EQ(Themes.PaintsOf(TPaintKind::ParentBackground).size(), groupBox ? 0u : 1u);
  }
}

TEST_F(ThemedPanels, ASingleBorderedTransparentPanelGetsTheThemedBorder) {
  auto* panel = new TCustomPanel(Form);
  panel->BorderStyle = TBorderStyle::bsSingle;
  panel->SetParentColor(true);
  Place(panel, TRect{10, 10, 110, 60});
  Themes.Paints.clear();
  // wParam 1 stands for the whole window frame rather than a region.
  panel->Perform(plat::wm::NcPaint, 1, 0);
  auto borders = Themes.PaintsOf(TPaintKind::Border);
  ASSERT_EQ(borders.size(), 1u);
  EXPECT_EQ(borders[0].Wnd, panel->Handle());
  EXPECT_EQ(borders[0].Flags, 0u) << "the lower-right corner is not erased";
}

// ---- Track bars ----

TEST_F(ThemedPanels, TrackBarCustomDrawStages) {
  auto* bar = Place(new TThumbTrackBar(Form, nullptr), TRect{10, 10, 210, 50});
  ASSERT_TRUE(Canvas(200, 40));
  struct Row {
    const char* Name;
    int32_t Code;
    uint32_t Stage;
    uintptr_t Item;
    intptr_t Result;
    TThemedElement Element; // of the parent background; teNone with Rect empty: none
    TRect Rect;
  };
  // Code -2 is a click and -12 custom draw. Stage 1 comes before painting, 2 after it, and 0x10001
  // before an item; the items are 1 for the tics, 2 for the thumb and 3 for the channel. The
  // result 0x20 asks for the item notifications.
  const Row rows[] = {
      {"click: swallowed", -2, 0, 0, 0, TThemedElement::teNone, {}},
      {"pre-paint", -12, 1, 0, 0x20, TThemedElement::teNone, {}},
      {"tics", -12, 0x10001, 1, 0, TThemedElement::teNone, {0, 0, 200, 40}},
      {"channel", -12, 0x10001, 3, 0, TThemedElement::ttbThumbTics, {0, 5, 200, 25}},
      {"thumb", -12, 0x10001, 2, 0, TThemedElement::teNone, {}},
      {"post-paint", -12, 2, 0, 0, TThemedElement::teNone, {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Name);
    Themes.Paints.clear();
    bar->Messages.clear();
    TNmCustomDraw nm;
    nm.Hdr.From = bar->Handle();
    nm.Hdr.Code = r.Code;
    nm.Stage = r.Stage;
    nm.DC = Bmp.Canvas().Handle();
    nm.ItemSpec = r.Item;
    EXPECT_EQ(bar->Perform(CN_NOTIFY, 0, reinterpret_cast<intptr_t>(&nm)), r.Result);
    EXPECT_FALSE(bar->Saw(CN_NOTIFY)) << "never passed on";
    auto bg = Themes.PaintsOf(TPaintKind::ParentBackground);
    // An empty rectangle marks the steps that must paint no background; Element alone could not,
    // since the tics use teNone as well.
    if (r.Rect.Width() == 0) {
      EXPECT_TRUE(bg.empty());
      continue;
    }
    ASSERT_EQ(bg.size(), 1u);
    EXPECT_EQ(bg[0].Element, r.Element);
    EXPECT_EQ(bg[0].Rect, r.Rect);
  }
  // A vertical bar widens the thumb down the bar.
  bar->Orientation = TTrackBarOrientation::trVertical;
  Themes.Paints.clear();
  TNmCustomDraw nm;
  nm.Hdr.Code = -12;
  nm.Stage = 0x10001;
  nm.DC = Bmp.Canvas().Handle();
  // The channel again: the same thumb now gives its left and right, while top and bottom come from
  // the 40 high window.
  nm.ItemSpec = 3;
  bar->Perform(CN_NOTIFY, 0, reinterpret_cast<intptr_t>(&nm));
  auto bg = Themes.PaintsOf(TPaintKind::ParentBackground);
  ASSERT_EQ(bg.size(), 1u);
  EXPECT_EQ(bg[0].Rect, (TRect{10, 0, 20, 40}));
  // Other messages go on.
  bar->Messages.clear();
  bar->Perform(plat::wm::EraseBkgnd, DC(), 0);
  EXPECT_TRUE(bar->Saw(plat::wm::EraseBkgnd));
}

TEST_F(ThemedPanels, AFocusedTrackBarKeepsItsFocusFrameOutOfTheParentsBackground) {
  auto* bar = Place(new TThumbTrackBar(Form, nullptr), TRect{10, 10, 210, 50});
  // Somewhere for the focus to go in the second round.
  auto* other = Place(new TCustomEdit(Form), TRect{10, 60, 110, 80});
  ASSERT_TRUE(Canvas(200, 40));
  // Focus is given to a window of the active form, so the form is activated first.
  plat::ActivateWindow(Form->Handle());
  const TPoint f = plat::FocusBorderSize();
  for (const bool Focused : {true, false}) {
    SCOPED_TRACE(Focused ? "focused" : "not focused");
    plat::SetFocusWindow(Focused ? bar->Handle() : other->Handle());
    ASSERT_EQ(bar->Focused(), Focused);
    // The tics keep clear of a focus frame only while the window shows focus frames; the
    // channel keeps clear of it whenever the bar has the focus.
    const bool frame = Focused && !plat::FocusRectsHidden(bar->Handle());
    // The bar is horizontal, so only the width of the focus border counts, and the channel's 5 and
    // 25 stay as they are. With a border of 1 and focus frames shown, the tics get (1, 1, 199, 39)
    // and the channel (1, 5, 199, 25).
    const int32_t margin = Focused ? f.X : 0;
    struct Row {
      uintptr_t Item;
      TRect Rect;
    } rows[] = {
        {1, frame ? TRect{f.X, f.Y, 200 - f.X, 40 - f.Y} : TRect{0, 0, 200, 40}},
        {3, {margin, 5, 200 - margin, 25}},
    };
    for (const Row& r : rows) {
      SCOPED_TRACE(r.Item == 1 ? "tics" : "channel");
      Themes.Paints.clear();
      TNmCustomDraw nm;
      nm.Hdr.Code = -12;
      nm.Stage = 0x10001;
      nm.DC = Bmp.Canvas().Handle();
      nm.ItemSpec = r.Item;
      bar->Perform(CN_NOTIFY, 0, reinterpret_cast<intptr_t>(&nm));
      auto bg = Themes.PaintsOf(TPaintKind::ParentBackground);
      ASSERT_EQ(bg.size(), 1u);
      EXPECT_EQ(bg[0].Rect, r.Rect);
    }
  }
}

} // namespace
