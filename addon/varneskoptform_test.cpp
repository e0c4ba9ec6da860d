#include "addon/varneskoptform.h"

#include <gtest/gtest.h>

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
      // Outside 0 to 2 the mode reads as 0; a DWORD 2 is no Boolean and keeps Ask.
      {"mode 5", Dword(5), Dword(2), 0, true},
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

// ---- The form's dialog template, read from the compiled resources ----

#include <span>

#include "platform/dialog.h"
#include "platform/dialogdriver.h"
#include "platform/resources.h"
#include "resources/addon_ids.h"
#include "resources/winstyles.h"

namespace {

struct TTemplateItem {
  uint32_t Style = 0;
  int32_t X = 0, Y = 0, Cx = 0, Cy = 0;
  uint32_t Id = 0;
  std::u16string Class, Title;
};

struct TTemplate {
  uint32_t HelpId = 0, Style = 0;
  int32_t Cx = 0, Cy = 0;
  std::u16string Caption, Face;
  uint16_t PointSize = 0;
  std::vector<TTemplateItem> Items;
};

// Reads an extended dialog template as the system lays it out: a header, the caption, the
// font, then each item aligned to four bytes.
class TTemplateReader {
public:
  explicit TTemplateReader(std::span<const uint8_t> B) : FB(B) {}
  TTemplate Read() {
    TTemplate t;
    EXPECT_EQ(Word(), 1);      // version
    EXPECT_EQ(Word(), 0xFFFF); // the extended form
    t.HelpId = DWord();
    DWord(); // extended style
    t.Style = DWord();
    uint16_t count = Word();
    Word(), Word(); // x, y
    t.Cx = int16_t(Word());
    t.Cy = int16_t(Word());
    EXPECT_EQ(SzOrOrd(), u""); // no menu
    EXPECT_EQ(SzOrOrd(), u""); // the system's dialog class
    t.Caption = SzOrOrd();
    if (t.Style & DS_SETFONT) {
      t.PointSize = Word();
      Word(); // weight
      Word(); // italic, character set
      t.Face = SzOrOrd();
    }
    for (uint16_t i = 0; i < count && !FFailed; ++i) {
      FAt = (FAt + 3) & ~size_t(3);
      TTemplateItem it;
      DWord(), DWord(); // help ID, extended style
      it.Style = DWord();
      it.X = int16_t(Word());
      it.Y = int16_t(Word());
      it.Cx = int16_t(Word());
      it.Cy = int16_t(Word());
      it.Id = DWord();
      it.Class = SzOrOrd();
      for (char16_t& c : it.Class) // class names compare without case
        if (c >= u'a' && c <= u'z') c = char16_t(c - 32);
      it.Title = SzOrOrd();
      FAt += Word(); // creation data
      t.Items.push_back(it);
    }
    EXPECT_FALSE(FFailed) << "the template ends early";
    return t;
  }

private:
  uint16_t Word() {
    if (FAt + 2 > FB.size()) return FFailed = true, 0;
    uint16_t v = uint16_t(FB[FAt] | FB[FAt + 1] << 8);
    FAt += 2;
    return v;
  }
  uint32_t DWord() {
    uint32_t lo = Word();
    return lo | uint32_t(Word()) << 16;
  }
  // A text, or an ordinal after 0xFFFF; the ordinals of the system's control classes
  // come back as their names in capitals.
  std::u16string SzOrOrd() {
    uint16_t w = Word();
    if (w == 0xFFFF) {
      switch (uint16_t ord = Word()) {
      case 0x80:
        return u"BUTTON";
      case 0x82:
        return u"STATIC";
      default:
        return u"#" + std::u16string(1, char16_t(ord));
      }
    }
    std::u16string s;
    for (; w && !FFailed; w = Word()) s += char16_t(w);
    return s;
  }

  std::span<const uint8_t> FB;
  size_t FAt = 0;
  bool FFailed = false;
};

constexpr uint32_t rtDialog = 5;

// Dialog units of Tahoma 8 in pixels at 96 DPI (base units 6 by 13), rounded as the
// system rounds them.
int32_t PxAcross(int32_t Units) { return (Units * 6 + 2) / 4; }
int32_t PxDown(int32_t Units) { return (Units * 13 + 4) / 8; }

const TTemplateItem* ItemOf(const TTemplate& T, uint32_t Id) {
  for (const TTemplateItem& it : T.Items)
    if (it.Id == Id) return &it;
  return nullptr;
}

} // namespace

TEST(SearchOptionsForm, TheTemplateHasTheFormsLayout) {
  auto bytes = plat::FindModuleResource(rtDialog, SearchOptionsFormName);
  ASSERT_TRUE(bytes);
  TTemplate t = TTemplateReader(*bytes).Read();
  EXPECT_EQ(t.Caption, u"Search CompTox Dashboard Options");
  EXPECT_EQ(t.Face, u"Tahoma");
  EXPECT_EQ(t.PointSize, 8); // 11 pixels at 96 DPI
  EXPECT_EQ(t.HelpId, 0u);   // the form has no help topic
  const uint32_t frame = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
  EXPECT_EQ(t.Style & frame, frame);
  EXPECT_EQ(PxAcross(t.Cx), 245);
  EXPECT_EQ(PxDown(t.Cy), 164);

  // Where the form puts each control, in pixels of its client area (those inside the
  // panel and the group moved by the corners of their holders); -1 where it gives none.
  struct Row {
    uint32_t Id;
    std::u16string Class, Title;
    uint32_t Kind; // the low style bits: the kind of button or static
    bool Group;
    int32_t X, Y, Cx, Cy;
  } rows[] = {
      {IDC_OPTIONS_PANEL, u"STATIC", u"", SS_ETCHEDFRAME, false, 5, 8, 233, 116},
      {IDC_SEARCH_FOR, u"BUTTON", u"Search for", BS_GROUPBOX, false, 5 + 8, 8 + 8, 217, 73},
      {IDC_MODE_EXACT, u"BUTTON", u"&Exact Structure", BS_AUTORADIOBUTTON, true, -1, -1, -1, -1},
      {IDC_MODE_FORMULA, u"BUTTON", u"&Formula", BS_AUTORADIOBUTTON, false, -1, -1, -1, -1},
      {IDC_MODE_ISOTOPES, u"BUTTON", u"Formula with &Isotopes", BS_AUTORADIOBUTTON, false, -1, -1,
       -1, -1},
      {IDC_ASK_EVERY_TIME, u"BUTTON", u"Prompt for &Options for Every Search", BS_AUTOCHECKBOX,
       true, 5 + 8, 8 + 91, 201, 17},
      {IDOK, u"BUTTON", u"OK", BS_DEFPUSHBUTTON, true, 84, 137, 75, -1},
      {IDCANCEL, u"BUTTON", u"Cancel", 0, false, 164, 137, 75, -1},
  };
  ASSERT_EQ(t.Items.size(), std::size(rows));
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Id);
    const TTemplateItem* it = ItemOf(t, r.Id);
    ASSERT_TRUE(it);
    EXPECT_EQ(it->Class, r.Class);
    EXPECT_EQ(it->Title, r.Title);
    EXPECT_EQ(it->Style & 0x1F, r.Kind);
    EXPECT_EQ((it->Style & WS_GROUP) != 0, r.Group);
    EXPECT_EQ(it->Style & (WS_CHILD | WS_VISIBLE), uint32_t(WS_CHILD | WS_VISIBLE));
    // Within a pixel: whole dialog units cannot hit every pixel.
    if (r.X >= 0) {
      EXPECT_NEAR(PxAcross(it->X), r.X, 1);
    }
    if (r.Y >= 0) {
      EXPECT_NEAR(PxDown(it->Y), r.Y, 1);
    }
    if (r.Cx >= 0) {
      EXPECT_NEAR(PxAcross(it->Cx), r.Cx, 1);
    }
    if (r.Cy >= 0) {
      EXPECT_NEAR(PxDown(it->Cy), r.Cy, 1);
    }
  }
  // The radio buttons lie in one column inside the group, the group inside the panel.
  auto inside = [](const TTemplateItem& In, const TTemplateItem& Out) {
    return In.X >= Out.X && In.Y >= Out.Y && In.X + In.Cx <= Out.X + Out.Cx &&
           In.Y + In.Cy <= Out.Y + Out.Cy;
  };
  const TTemplateItem &panel = *ItemOf(t, IDC_OPTIONS_PANEL), &group = *ItemOf(t, IDC_SEARCH_FOR);
  EXPECT_TRUE(inside(group, panel));
  EXPECT_TRUE(inside(*ItemOf(t, IDC_ASK_EVERY_TIME), panel));
  int32_t lastY = group.Y;
  for (uint32_t id : {IDC_MODE_EXACT, IDC_MODE_FORMULA, IDC_MODE_ISOTOPES}) {
    const TTemplateItem& b = *ItemOf(t, id);
    EXPECT_TRUE(inside(b, group)) << id;
    EXPECT_EQ(b.X, ItemOf(t, IDC_MODE_EXACT)->X) << id;
    EXPECT_GE(b.Y, lastY) << id;
    lastY = b.Y + b.Cy;
  }
}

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
