#include "addon/varneskoptform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "addon/search_testdoubles.h"

namespace {

plat::TRegValue Dword(uint32_t V) {
  return {plat::reg::Dword, {uint8_t(V), uint8_t(V >> 8), uint8_t(V >> 16), uint8_t(V >> 24)}};
}

plat::TRegValue Text(std::u16string_view S) {
  plat::TRegValue v{plat::reg::Sz, {}};
  for (char16_t c : S) {
    v.Data.push_back(uint8_t(c));
    v.Data.push_back(uint8_t(c >> 8));
  }
  v.Data.push_back(0);
  v.Data.push_back(0);
  return v;
}

void Store(const char16_t* Name, const plat::TRegValue& V) {
  ASSERT_TRUE(plat::RegWriteValue(plat::TRegRoot::CurrentUser, VarneskRegKey, Name, V));
}

std::optional<plat::TRegValue> Stored(const char16_t* Name) {
  return plat::RegReadValue(plat::TRegRoot::CurrentUser, VarneskRegKey, Name);
}

} // namespace

using SearchOptions = AddOnFixture;

TEST_F(SearchOptions, DefaultsWithoutTheKey) {
  SearchMode = 2;
  AskEveryTime = false;
  InitVarneskOptForm();
  EXPECT_EQ(SearchMode, 0);
  EXPECT_TRUE(AskEveryTime);
}

TEST_F(SearchOptions, StoredValuesAsTheyRead) {
  struct Case {
    const char* What;
    plat::TRegValue Type, Ask;
    int32_t Mode;
    bool AskAfter; // starting from mode 1 and Ask true
  } cases[] = {
      {"numbers", Dword(2), Dword(0), 2, false},
      {"Ask -1", Dword(1), Dword(0xFFFFFFFF), 1, true},
      {"texts", Text(u"2"), Text(u"No"), 2, false},
      {"text 2 is true", Text(u"0"), Text(u"2"), 0, true},
      // Above 2 the mode reads as the last choice, below 0 as the first; a DWORD 2 is no
      // Boolean and keeps Ask.
      {"mode 5", Dword(5), Dword(2), 2, true},
      {"mode -3", Dword(static_cast<uint32_t>(-3)), Text(u"maybe"), 0, true},
      {"binary", plat::TRegValue{plat::reg::Binary, {2, 0, 0, 0, 0, 0, 0, 0}}, Text(u"Off"), 2,
       false},
      {"unreadable text", Text(u"two"), Text(u"off"), 1, false},
  };
  for (const Case& c : cases) {
    Store(SearchModeValueName, c.Type);
    Store(AskValueName, c.Ask);
    SearchMode = 1;
    AskEveryTime = true;
    ReadSearchSettings();
    EXPECT_EQ(SearchMode, c.Mode) << c.What;
    EXPECT_EQ(AskEveryTime, c.AskAfter) << c.What;
  }
}

TEST_F(SearchOptions, OkStoresBothAsNumbers) {
  Store(SearchModeValueName, Text(u"1"));
  Store(AskValueName, Text(u"Yes"));
  TFakeDialog* d = UseDialog(1, 2, false);
  EXPECT_TRUE(ShowSearchOptions(nullptr));
  // The dialog showed the stored values, read again when it opened.
  EXPECT_EQ(d->ShownIndex, 1);
  EXPECT_TRUE(d->ShownAsk);
  EXPECT_EQ(SearchMode, 2);
  EXPECT_FALSE(AskEveryTime);
  auto type = Stored(SearchModeValueName), ask = Stored(AskValueName);
  ASSERT_TRUE(type && ask);
  EXPECT_EQ(type->Type, plat::reg::Dword);
  EXPECT_EQ(type->Data, Dword(2).Data);
  EXPECT_EQ(ask->Type, plat::reg::Dword);
  EXPECT_EQ(ask->Data, Dword(0).Data);
  // A new start reads them back.
  InitVarneskOptForm();
  EXPECT_EQ(SearchMode, 2);
  EXPECT_FALSE(AskEveryTime);
}

TEST_F(SearchOptions, CancelStoresNothing) {
  Store(SearchModeValueName, Dword(1));
  SearchMode = 0;
  UseDialog(2, 2, false);
  EXPECT_FALSE(ShowSearchOptions(nullptr));
  EXPECT_EQ(SearchMode, 1); // as read when the dialog opened
  EXPECT_TRUE(AskEveryTime);
  EXPECT_EQ(Stored(SearchModeValueName)->Data, Dword(1).Data);
  EXPECT_FALSE(Stored(AskValueName));
}

TEST_F(SearchOptions, OkWithoutAChoiceKeepsTheMode) {
  Store(SearchModeValueName, Dword(1));
  UseDialog(1, -1, true);
  EXPECT_TRUE(ShowSearchOptions(nullptr));
  EXPECT_EQ(SearchMode, 1);
  EXPECT_EQ(Stored(SearchModeValueName)->Data, Dword(1).Data);
}

// ---- The form built on the dialog base (Windows builds) ----

#include "platform/dialogdriver.h"
#include "core/zyxwinutils.h"
#include "gui/controls/zyxcustomctrls.h"
#include "gui/winobj/checkbox_size.h"
#include "gui/winobj/msgdialog.h"
#include "platform/gdi.h"
#include "platform/muldiv.h"
#include "platform/wndsys.h"
#include "resources/addon_ids.h"
#include "resources/winstyles.h"

#ifdef _WIN32

#include "gui/styling/win32/styleddialog_testutil.h"
#include "gui/vcl/testfixture.h"

namespace {

class SearchOptionsFormBuilt : public TWindowTest {
protected:
  void SetUp() override {
    TWindowTest::SetUp();
    InitCustomCtrls();
  }
  void TearDown() override { AutoCloseModalForms = false; }
};

// The layout's lengths, given at 96 pixels per inch for 8-point Tahoma (a "0" 13 pixels
// high), in a form whose font has a "0" ZeroHeight high: at the screen's pixels per inch, and
// larger where that font is taller than 8-point Tahoma there.
struct TDesign {
  int32_t ZeroHeight;
  int32_t operator()(int32_t Length) const {
    return std::max(plat::MulDiv(Length, plat::ScreenPixelsPerInch(), 96),
                    plat::MulDiv(Length, ZeroHeight, 13));
  }
  TRect operator()(const TRect& R) const {
    return TRect{(*this)(R.Left), (*this)(R.Top), (*this)(R.Right), (*this)(R.Bottom)};
  }
};

TEST_F(SearchOptionsFormBuilt, HasTheFormsLayout) {
  TkorvexoptformForm form(nullptr);
  EXPECT_EQ(form.Caption(), u"Search CompTox Dashboard Options");
  // The font of the system's message boxes, as the product's boxes show it.
  plat::TNonClientMetrics ncm;
  ASSERT_TRUE(GetNonClientMetricsRec(ncm));
  EXPECT_EQ(form.Font().Name, std::u16string(ncm.lfMessageFont.lfFaceName));
  EXPECT_EQ(form.Font().Height(), ncm.lfMessageFont.lfHeight);
  const TDesign AtScreenDpi{ScreenTextHeight(form.Font())};
  EXPECT_EQ(form.BorderStyle, TFormBorderStyle::bsDialog);
  EXPECT_EQ(form.Position, TPosition::poMainFormCenter);
  TRect client = plat::ClientRectOf(form.Handle());
  // At 96 pixels per inch exactly the layout's width; on larger screens as wide as the
  // title asks, when that is more (NoCaptionIsCut).
  if (plat::ScreenPixelsPerInch() == 96)
    EXPECT_EQ(client.Width(), 245);
  else
    EXPECT_GE(client.Width(), AtScreenDpi(245));
  EXPECT_EQ(client.Height(), AtScreenDpi(164));
  // Where the form puts each control, in pixels of its holder's client area.
  struct Row {
    TControl* Control;
    TWinControl* Parent;
    uintptr_t Id;
    std::u16string Caption;
    TRect Bounds;
    TAnchors Anchors = DefaultAnchors;
  } rows[] = {
      {form.ZYXButton1, &form, IDOK, u"OK", {84, 137, 84 + 75, 137 + 25}},
      {form.ZYXButton2, &form, IDCANCEL, u"Cancel", {164, 137, 164 + 75, 137 + 25}},
      {form.ZYXPanel1, &form, IDC_OPTIONS_PANEL, u"", {5, 8, 5 + 233, 8 + 116}, {akLeft, akTop, akBottom}},
      {form.OptionsCheckGroup, form.ZYXPanel1, IDC_SEARCH_FOR, u"Search for", {8, 8, 8 + 217, 8 + 73}},
      {form.AskEveryTimeCheckBox, form.ZYXPanel1, IDC_ASK_EVERY_TIME,
       u"Prompt for &Options for Every Search", {8, 91, 8 + 201, 91 + 17}, {akLeft, akBottom}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Id);
    EXPECT_EQ(r.Control->Parent(), r.Parent);
    EXPECT_EQ(r.Control->BoundsRect(), AtScreenDpi(r.Bounds));
    EXPECT_EQ(r.Control->Caption(), r.Caption);
    EXPECT_TRUE(r.Control->Anchors() == r.Anchors);
    auto* w = dynamic_cast<TWinControl*>(r.Control);
    ASSERT_TRUE(w);
    EXPECT_EQ(plat::WindowId(w->Handle()), r.Id);
  }
  EXPECT_EQ(form.ZYXButton1->ModalResult, mrOk);
  EXPECT_EQ(form.ZYXButton2->ModalResult, mrCancel);
  EXPECT_EQ(form.ZYXPanel1->PanelStyle(), TZYXPanelStyle::psGroupBox);
  EXPECT_EQ(form.ZYXPanel1->BevelOuter, TBevelCut::bvLowered);
  // The three modes as radio buttons in one column, numbered in the order of the modes.
  TZYXCheckGroup& g = *form.OptionsCheckGroup;
  EXPECT_EQ(g.CheckType(), TZYXCheckGroupType::cgtRadioButton);
  EXPECT_EQ(g.Columns(), 1);
  ASSERT_EQ(g.ButtonCount(), 3);
  const char16_t* captions[] = {u"&Exact Structure", u"&Formula", u"Formula with &Isotopes"};
  for (int32_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(g.Button(i)->Caption(), captions[i]);
    EXPECT_EQ(plat::WindowId(g.Button(i)->Handle()), uintptr_t(IDC_MODE_EXACT + i));
    EXPECT_EQ(g.Button(i)->Left(), 8);
    if (i > 0) {
      EXPECT_EQ(g.Button(i)->Top(), g.Button(i - 1)->Top() + g.Button(i)->Height());
    }
  }
}

// Whatever the screen's pixels per inch (the Windows tests run also at 144), the title and
// the captions of the controls are shown whole.
TEST_F(SearchOptionsFormBuilt, NoCaptionIsCut) {
  TkorvexoptformForm form(nullptr);
  SCOPED_TRACE(plat::ScreenPixelsPerInch());
  EXPECT_LE(CaptionRowWidth(CaptionTextWidth(form.Font(), form.Caption()),
                            plat::SystemMetric(49 /* SM_CXSMICON */)),
            form.Width());
  auto shown = [](std::u16string S) { return std::erase(S, u'&'), S; };
  TCheckBox& ask = *form.AskEveryTimeCheckBox;
  EXPECT_LE(ScreenTextExtent(ask.Font(), shown(ask.Caption())).X + CheckBoxGlyphWidth(), ask.Width());
  TZYXCheckGroup& g = *form.OptionsCheckGroup;
  for (int32_t i = 0; i < g.ButtonCount(); ++i) {
    SCOPED_TRACE(i);
    TControl& b = *g.Button(i);
    EXPECT_LE(ScreenTextExtent(b.Font(), shown(b.Caption())).X + CheckBoxGlyphWidth(),
              b.Width());
  }
}

TEST_F(SearchOptionsFormBuilt, ChoicesThroughTheUnattendedModalRun) {
  // The modal run presses OK by itself; what the dialog shows is what it answers.
  AutoCloseModalForms = true;
  std::unique_ptr<TSearchOptionsDialog> dialog = NewSearchOptionsForm();
  struct Row {
    int32_t Shown, Answered;
    bool Ask;
  } rows[] = {{5, 2, true}, {-3, -1, false}, {1, 1, true}, {0, 0, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Shown);
    TSearchOptionsChoice choice{r.Shown, r.Ask};
    EXPECT_EQ(dialog->ShowModal(nullptr, choice), mrOk);
    EXPECT_EQ(choice.ItemIndex, r.Answered);
    EXPECT_EQ(choice.AskEveryTime, r.Ask);
  }
}

TEST_F(SearchOptionsFormBuilt, StoredTypeFiveShowsTheThirdChoice) {
  TkorvexoptformForm form(nullptr);
  form.OptionsCheckGroup->SetItemIndex(5);
  EXPECT_EQ(form.OptionsCheckGroup->ItemIndex(), 2);
  EXPECT_TRUE(form.OptionsCheckGroup->GetItemChecked(2));
  form.OptionsCheckGroup->SetItemIndex(-3);
  EXPECT_EQ(form.OptionsCheckGroup->ItemIndex(), -1);
  for (int32_t i = 0; i < 3; ++i) EXPECT_FALSE(form.OptionsCheckGroup->GetItemChecked(i)) << i;
}

TEST_F(SearchOptionsFormBuilt, ThePanelDrawsALoweredGroupBoxFrame) {
  TkorvexoptformForm form(nullptr);
  form.TZYXCustomDialog::Show();
  TBitmap bmp;
  ASSERT_TRUE(Capture(*form.ZYXPanel1, bmp));
  const uint32_t shadow = ColorToRGB(clBtnShadow), light = ColorToRGB(clBtnHighlight);
  auto rgb = plat::SwapRedBlue;
  const int32_t h = ScreenTextHeight(form.ZYXPanel1->Font());
  const int32_t top = h / 2 - 1, y = bmp.Height() - 10; // below the controls
  // The shadow frame, and the highlight frame one pixel right and down.
  EXPECT_EQ(bmp.Pixel(0, y), rgb(shadow));
  EXPECT_EQ(bmp.Pixel(1, y), rgb(light));
  EXPECT_EQ(bmp.Pixel(bmp.Width() / 2, top), rgb(shadow));
  EXPECT_EQ(bmp.Pixel(bmp.Width() / 2, top + 1), rgb(light));
  EXPECT_EQ(bmp.Pixel(bmp.Width() - 2, y), rgb(shadow));
  EXPECT_EQ(bmp.Pixel(bmp.Width() - 1, y), rgb(light));
  form.Hide();
}

} // namespace

#endif

// ---- The form on screen (Windows builds), the Cancel answer (native build) ----

namespace {

constexpr int32_t ModeButtons[] = {IDC_MODE_EXACT, IDC_MODE_FORMULA, IDC_MODE_ISOTOPES};

// What the dialog showed when it came up.
struct TShown {
  plat::TWndHandle Owner = nullptr;
  bool OwnerEnabled = true;
  TRect Rect;
  bool Mode[3] = {};
  bool Ask = false;
};

class SearchOptionsFormFixture : public AddOnFixture {
protected:
  void SetUp() override {
    AddOnFixture::SetUp();
    SetSearchOptionsDialog(NewSearchOptionsForm());
    FOwner = plat::CreateHandlerWindow(
        [](uint32_t, uintptr_t, intptr_t) { return std::optional<intptr_t>(); });
#ifdef _WIN32
    ASSERT_TRUE(FOwner) << "no test window";
    // In the middle of the screen, where the dialog fits around it.
    TRect work = plat::WorkAreaFromWindow(FOwner), r;
    ASSERT_TRUE(plat::WindowRect(FOwner, r));
    plat::MoveWindowTopLeft(FOwner, (work.Left + work.Right - r.Width()) / 2,
                            (work.Top + work.Bottom - r.Height()) / 2);
    plat::ShowWindowAs(FOwner, plat::TWindowShow::Normal);
#endif
  }
  void TearDown() override {
    plat::DestroyWindowHandle(FOwner);
    AddOnFixture::TearDown();
  }
  // A driver that records what the dialog shows, then clicks the buttons Clicks in order.
  std::unique_ptr<plat::TDialogDriver> Drive(std::vector<int32_t> Clicks) {
    return std::make_unique<plat::TDialogDriver>(
        SearchOptionsCaption, [this, Clicks](plat::TDialogControls& D) {
          FShown.Owner = D.Owner();
          FShown.OwnerEnabled = plat::WindowIsEnabled(FOwner);
          plat::WindowRect(D.Dialog(), FShown.Rect);
          for (int i = 0; i < 3; ++i) FShown.Mode[i] = D.IsChecked(ModeButtons[i]);
          FShown.Ask = D.IsChecked(IDC_ASK_EVERY_TIME);
          for (int32_t id : Clicks) D.Click(id);
        });
  }

  plat::TWndHandle FOwner = nullptr;
  TShown FShown;
};

} // namespace

#ifdef _WIN32

using SearchOptionsOnScreen = SearchOptionsFormFixture;

TEST_F(SearchOptionsOnScreen, OkStoresTheModeClickedAndTheSwitch) {
  for (int32_t stored : {0, 1, 2}) {
    SCOPED_TRACE(stored);
    const int32_t other = (stored + 1) % 3;
    Store(SearchModeValueName, Dword(uint32_t(stored)));
    Store(AskValueName, Dword(1));
    FShown = {};
    auto driver = Drive({ModeButtons[other], IDC_ASK_EVERY_TIME, IDOK});
    EXPECT_TRUE(ShowSearchOptions(FOwner));
    ASSERT_TRUE(driver->Acted());
    // Modal over the host's window, the stored mode and switch checked.
    EXPECT_EQ(FShown.Owner, FOwner);
    EXPECT_FALSE(FShown.OwnerEnabled);
    EXPECT_TRUE(plat::WindowIsEnabled(FOwner));
    TRect owner;
    ASSERT_TRUE(plat::WindowRect(FOwner, owner));
    EXPECT_NEAR(FShown.Rect.Left + FShown.Rect.Right, owner.Left + owner.Right, 2);
    EXPECT_NEAR(FShown.Rect.Top + FShown.Rect.Bottom, owner.Top + owner.Bottom, 2);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(FShown.Mode[i], i == stored) << i;
    EXPECT_TRUE(FShown.Ask);
    EXPECT_EQ(SearchMode, other);
    EXPECT_FALSE(AskEveryTime);
    EXPECT_EQ(Stored(SearchModeValueName)->Data, Dword(uint32_t(other)).Data);
    EXPECT_EQ(Stored(AskValueName)->Type, plat::reg::Dword);
    EXPECT_EQ(Stored(AskValueName)->Data, Dword(0).Data);
  }
}

TEST_F(SearchOptionsOnScreen, CancelAndTheCloseBoxStoreNothing) {
  Store(SearchModeValueName, Text(u"1"));
  for (bool closeBox : {false, true}) {
    SCOPED_TRACE(closeBox);
    plat::TDialogDriver driver(SearchOptionsCaption, [closeBox](plat::TDialogControls& D) {
      D.Click(IDC_MODE_ISOTOPES);
      D.Click(IDC_ASK_EVERY_TIME);
      if (closeBox)
        D.Close();
      else
        D.Click(IDCANCEL);
    });
    SearchMode = 0;
    EXPECT_FALSE(ShowSearchOptions(FOwner));
    EXPECT_TRUE(driver.Acted());
    EXPECT_EQ(SearchMode, 1); // as read when the dialog opened
    EXPECT_TRUE(AskEveryTime);
    EXPECT_EQ(Stored(SearchModeValueName)->Type, plat::reg::Sz);
    EXPECT_FALSE(Stored(AskValueName));
  }
}

TEST_F(SearchOptionsOnScreen, AskingSearchOpensTheModeChosen) {
  UseChemistry(BenzeneKey, u"C6H6");
  ASSERT_TRUE(AskEveryTime); // the default
  {
    auto driver = Drive({IDC_MODE_FORMULA, IDOK});
    void* in[] = {FMolFile.data()};
    void** out = nullptr;
    EXPECT_TRUE(aoExecuteCommand(cmdSearchDashboard, FOwner, in, &out));
    EXPECT_TRUE(driver->Acted());
  }
  EXPECT_TRUE(FShown.Mode[0]); // no "Type" yet: the exact structure
  ASSERT_EQ(FLog.Opened.size(), 1u);
  EXPECT_EQ(FLog.Opened[0], DashboardResults + u"formula=1&isotopes=1&search=%43%36%48%36");
  // Still asking: the next search shows the mode stored, and Cancel opens nothing.
  auto driver = Drive({IDCANCEL});
  EXPECT_TRUE(Search());
  EXPECT_TRUE(driver->Acted());
  EXPECT_TRUE(FShown.Mode[1]);
  EXPECT_EQ(FLog.Opened.size(), 1u);
}


// The dialog used by the keyboard alone, as a user without a mouse would.
TEST_F(SearchOptionsOnScreen, KeysAloneChooseTheModeAndTheSwitch) {
  using namespace plat::test::key;
  Store(SearchModeValueName, Dword(0));
  Store(AskValueName, Dword(1));
  std::vector<int32_t> tabs, backTabs;
  int32_t opened = -1;
  bool downChoseFormula = false, altIChoseIsotopes = false, spaceCleared = false;
  plat::TDialogDriver driver(SearchOptionsCaption, [&](plat::TDialogControls& D) {
    auto type = [](std::initializer_list<uint32_t> Chord) { TWindowTest::Type(Chord); };
    // The focus opens on the chosen mode; Tab visits the group, the switch, OK and Cancel.
    opened = D.FocusedId();
    for (int i = 0; i < 4; ++i) {
      type({Tab});
      tabs.push_back(D.FocusedId());
    }
    for (int i = 0; i < 2; ++i) {
      type({Shift, Tab});
      backTabs.push_back(D.FocusedId());
    }
    // Back on the group: Down goes from the exact structure to the formula.
    type({Tab});
    type({Tab});
    type({Down});
    downChoseFormula = D.IsChecked(IDC_MODE_FORMULA) && !D.IsChecked(IDC_MODE_EXACT) &&
                       D.FocusedId() == IDC_MODE_FORMULA;
    type({Alt, 'I'});
    altIChoseIsotopes = D.IsChecked(IDC_MODE_ISOTOPES) && !D.IsChecked(IDC_MODE_FORMULA);
    type({Tab});
    type({Space});
    spaceCleared = D.FocusedId() == IDC_ASK_EVERY_TIME && !D.IsChecked(IDC_ASK_EVERY_TIME);
    type({Return});
  });
  EXPECT_TRUE(ShowSearchOptions(FOwner));
  ASSERT_TRUE(driver.Acted());
  EXPECT_EQ(opened, IDC_MODE_EXACT);
  EXPECT_EQ(tabs, (std::vector<int32_t>{IDC_ASK_EVERY_TIME, IDOK, IDCANCEL, IDC_MODE_EXACT}));
  EXPECT_EQ(backTabs, (std::vector<int32_t>{IDCANCEL, IDOK}));
  EXPECT_TRUE(downChoseFormula);
  EXPECT_TRUE(altIChoseIsotopes);
  EXPECT_TRUE(spaceCleared);
  // Enter stored what was chosen.
  EXPECT_EQ(SearchMode, smFormulaWithIsotopes);
  EXPECT_FALSE(AskEveryTime);
  EXPECT_EQ(Stored(SearchModeValueName)->Data, Dword(2).Data);
  EXPECT_EQ(Stored(AskValueName)->Data, Dword(0).Data);
}

TEST_F(SearchOptionsOnScreen, TabToCancelMovesTheDefaultFrameAndEnterCancels) {
  using namespace plat::test::key;
  Store(SearchModeValueName, Dword(1));
  // Which of OK and Cancel Enter presses, and which shows the default frame (black).
  std::vector<std::vector<bool>> looks;
  plat::TDialogDriver driver(SearchOptionsCaption, [&](plat::TDialogControls& D) {
    auto* ok = dynamic_cast<TButton*>(TWinControl::FindControl(D.Control(IDOK)));
    auto* cancel = dynamic_cast<TButton*>(TWinControl::FindControl(D.Control(IDCANCEL)));
    ASSERT_TRUE(ok && cancel);
    auto framed = [](TButton* B) {
      TBitmap bmp;
      return TWindowTest::Capture(*B, bmp) && bmp.Pixel(0, 0) == 0u;
    };
    auto look = [&] {
      looks.push_back({ok->ActsAsDefault(), cancel->ActsAsDefault(), framed(ok), framed(cancel)});
    };
    look(); // on the chosen mode
    TWindowTest::Type({Tab});
    TWindowTest::Type({Tab});
    look(); // on OK
    TWindowTest::Type({Tab});
    look(); // on Cancel
    TWindowTest::Type({Return});
  });
  EXPECT_FALSE(ShowSearchOptions(FOwner));
  ASSERT_TRUE(driver.Acted());
  // OK acts, Cancel acts, OK framed, Cancel framed.
  EXPECT_EQ(looks, (std::vector<std::vector<bool>>{{true, false, true, false},
                                                   {true, false, true, false},
                                                   {false, true, false, true}}));
  EXPECT_EQ(Stored(SearchModeValueName)->Data, Dword(1).Data); // nothing stored
  EXPECT_FALSE(Stored(AskValueName));
}

// Styled, the dialog shows the styler's background behind its check box and its choices, as
// in the rest of its client area.
TEST_F(SearchOptionsOnScreen, StyledItShowsItsBackgroundBehindTheCheckBoxAndTheChoices) {
  TStyledDialogs styled;
  std::vector<TBackgroundSpot> spots;
  plat::TDialogDriver driver(SearchOptionsCaption, [&](plat::TDialogControls& D) {
    TWinControl* form = TWinControl::FindControl(D.Dialog());
    ASSERT_NE(form, nullptr);
    TBitmap shot;
    ASSERT_TRUE(TWindowTest::Capture(*form, shot));
    for (int32_t id : {IDC_ASK_EVERY_TIME, IDC_MODE_EXACT, IDC_MODE_ISOTOPES}) {
      // Near the control's right end, halfway down, beyond its caption.
      const TRect c = plat::ClientRectOf(D.Control(id));
      spots.push_back(SpotBehind(std::to_string(id), shot, D.Dialog(), D.Control(id),
                                 {c.Right - 3, c.Bottom / 2}));
    }
    D.Click(IDCANCEL);
  });
  EXPECT_FALSE(ShowSearchOptions(FOwner));
  ASSERT_TRUE(driver.Acted());
  ASSERT_EQ(spots.size(), 3u);
  ExpectDialogBackground(spots);
}

// The choice that takes the focus keeps its caption, its box and its focus rectangle, styled
// and plain: the switch and a search mode, after Tab, Shift+Tab, an arrow, a click, Space
// and Alt with the caption's letter.
TEST_F(SearchOptionsOnScreen, TheFocusedChoiceKeepsItsCaption) {
  using namespace plat::test::key;
  struct Row {
    const char* Name;
    int32_t Id;
    bool Styled;
    uint32_t Letter; // of the caption: "Prompt for &Options ...", "&Formula"
  } rows[] = {
      {"the switch, styled", IDC_ASK_EVERY_TIME, true, 'O'},
      {"a search mode, styled", IDC_MODE_FORMULA, true, 'F'},
      {"the switch, plain", IDC_ASK_EVERY_TIME, false, 'O'},
      {"a search mode, plain", IDC_MODE_FORMULA, false, 'F'},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Name);
    std::optional<TStyledDialogs> styled;
    if (r.Styled) styled.emplace();
    Store(SearchModeValueName, Dword(1)); // the formula chosen: the group's tab stop
    std::vector<TChoiceSeen> seen;
    plat::TDialogDriver driver(SearchOptionsCaption, [&](plat::TDialogControls& D) {
      const plat::TWndHandle h = D.Control(r.Id);
      plat::SetFocusWindow(h);
      TWindowTest::Settle();
      seen = WatchChoice(h, StepsOntoChoice(h, Down, Up, r.Letter));
      D.Click(IDCANCEL);
    });
    EXPECT_FALSE(ShowSearchOptions(FOwner));
    ASSERT_TRUE(driver.Acted());
    ExpectChoiceShown(seen, 6);
  }
}

TEST_F(SearchOptionsOnScreen, WithoutAnOwnerWindowItOpensCentredOnTheScreen) {
  TRect mon, work;
  bool primary = false;
  ASSERT_TRUE(plat::MonitorRects(plat::MonitorNearestPoint({0, 0}), mon, work, primary));
  FShown = {};
  auto driver = Drive({IDCANCEL});
  EXPECT_FALSE(ShowSearchOptions(nullptr));
  ASSERT_TRUE(driver->Acted());
  EXPECT_NEAR(FShown.Rect.Left + FShown.Rect.Right, work.Left + work.Right, 2);
  EXPECT_NEAR(FShown.Rect.Top + FShown.Rect.Bottom, work.Top + work.Bottom, 2);
}

TEST_F(SearchOptionsOnScreen, EscapeAndAltOStoreNothing) {
  using namespace plat::test::key;
  Store(SearchModeValueName, Dword(1));
  bool switchCleared = false;
  plat::TDialogDriver driver(SearchOptionsCaption, [&](plat::TDialogControls& D) {
    TWindowTest::Type({Alt, 'O'}); // "Prompt for &Options for Every Search"
    switchCleared = !D.IsChecked(IDC_ASK_EVERY_TIME);
    TWindowTest::Type({'E'}); // a letter the focused check box takes no characters for
    TWindowTest::Type({Escape});
  });
  EXPECT_FALSE(ShowSearchOptions(FOwner));
  ASSERT_TRUE(driver.Acted());
  EXPECT_TRUE(switchCleared);
  EXPECT_EQ(SearchMode, 1);
  EXPECT_TRUE(AskEveryTime);
  EXPECT_FALSE(Stored(AskValueName));
}

TEST_F(SearchOptionsOnScreen, AStoredTypeAboveTheLastShowsTheLastChoice) {
  Store(SearchModeValueName, Dword(5));
  FShown = {};
  auto driver = Drive({IDOK});
  EXPECT_TRUE(ShowSearchOptions(FOwner));
  ASSERT_TRUE(driver->Acted());
  EXPECT_FALSE(FShown.Mode[0]);
  EXPECT_FALSE(FShown.Mode[1]);
  EXPECT_TRUE(FShown.Mode[2]); // "Formula with Isotopes"
  EXPECT_EQ(Stored(SearchModeValueName)->Data, Dword(2).Data);
}

#else

using SearchOptionsWithoutScreen = SearchOptionsFormFixture;

TEST_F(SearchOptionsWithoutScreen, TheFormAnswersCancelAndNothingIsStoredOrOpened) {
  UseChemistry(BenzeneKey, u"C6H6");
  Store(SearchModeValueName, Dword(2));
  auto driver = Drive({IDOK});
  EXPECT_FALSE(ShowSearchOptions(nullptr));
  EXPECT_TRUE(Search()); // asking: cancelled, and still a success
  EXPECT_FALSE(driver->Acted());
  EXPECT_TRUE(FLog.Opened.empty());
  EXPECT_EQ(SearchMode, 2);
  EXPECT_EQ(Stored(SearchModeValueName)->Data, Dword(2).Data);
  EXPECT_FALSE(Stored(AskValueName));
}

#endif
