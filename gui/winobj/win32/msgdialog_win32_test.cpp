#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/zyxreg.h"
#include "core/zyxwinutils.h"
#include "gui/controls/zyxdialog.h"
#include "gui/vcl/testfixture.h"
#include "gui/winobj/checkbox_size.h"
#include "gui/winobj/checkbox_size_testutil.h"
#include "gui/winobj/msgdialog.h"
#include "gui/winobj/owlbutton.h"
#include "gui/winobj/owlcheckbox.h"
#include "gui/winobj/owlstatic.h"
#include "gui/winobj/zyxmsgbox.h"
#include "platform/dialogdriver.h"
#include "platform/dlgres.h"
#include "platform/gdicalls.h"
#include "platform/msgbox.h"
#include "platform/muldiv.h"
#include "platform/testsupport/scopedset.h"
#include "platform/testsupport/userinput.h"
#include "platform/unicode.h"
#include "platform/winctl.h"

namespace {

class MessageDialog : public TWindowTest {
protected:
  void SetUp() override {
    TWindowTest::SetUp();
    InitActiveResponses();
    InitZYXMsgBox();
  }
  void TearDown() override {
    DoneZYXMsgBox();
    DoneActiveResponses();
  }
  static std::unique_ptr<TMessageDialog> Box(const std::u16string& Text,
                                             const std::vector<int32_t>& Codes = {},
                                             const std::vector<std::u16string>& List = {},
                                             int32_t* Index = nullptr) {
    return std::make_unique<TMessageDialog>(nullptr, Text, u"Caption", List, Index, Codes, u"");
  }
  // A box with one OK button, made, and where its text control starts each line after the
  // first; checked that the control has room for every line and for no more.
  static std::unique_ptr<TMessageDialog> WrappedBox(const std::u16string& Text,
                                                    std::vector<size_t>& LaterLineStarts) {
    auto d = Box(Text);
    d->InsertButton(mbc::Ok);
    d->OWLCreate();
    const TWndHandle memo = d->Memo()->Handle();
    const auto lines =
        static_cast<int32_t>(plat::SendWindowMsg(memo, plat::em::GetLineCount, 0, 0));
    LaterLineStarts.clear();
    for (int32_t i = 1; i < lines; ++i)
      LaterLineStarts.push_back(
          static_cast<size_t>(plat::SendWindowMsg(memo, plat::em::LineIndex, i, 0)));
    EXPECT_EQ(lines * ScreenTextExtent(d->Memo()->Font(), u"A").Y,
              d->Memo()->ClientRect().Height());
    return d;
  }
};

TEST_F(MessageDialog, CheckBoxCaptionFollowsTheButtons) {
  struct Row {
    const char* Name;
    std::vector<int32_t> Buttons;
    bool Sessional;
    std::u16string Want;
  } rows[] = {
      {"one button", {mbc::Ok}, false, u"Don't show me again"},
      {"one button and help", {mbc::Ok, mbc::Help}, false, u"Don't show me again"},
      {"two buttons", {mbc::Yes, mbc::No}, false, u"Don't ask me again"},
      {"two buttons, session", {mbc::Yes, mbc::No}, true, u"Don't ask me again in this session"},
      {"one button, session", {mbc::Ok}, true, u"Don't show me again in this session"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Name);
    auto d = Box(u"Text");
    for (int32_t b : r.Buttons)
      if (b == mbc::Help)
        d->InsertHelpButton(5);
      else
        d->InsertButton(b);
    d->SessionalDSMA = r.Sessional;
    d->AddDontShowAgain(u"TarbenixTest\\CaptionCase");
    d->OWLCreate();
    ASSERT_NE(d->CheckBox(), nullptr);
    EXPECT_EQ(d->CheckBox()->Caption(), r.Want);
  }
}

TEST_F(MessageDialog, HelpOnlyGetsADefaultCancel) {
  auto d = Box(u"Text");
  d->InsertHelpButton(7);
  d->OWLCreate();
  ASSERT_EQ(d->Buttons().size(), 2u);
  TOWLButton* cancel = d->Buttons()[1];
  EXPECT_EQ(cancel->Attr().Id, 2);
  EXPECT_EQ(cancel->Caption(), u"Cancel");
  EXPECT_TRUE(cancel->Default);
  EXPECT_TRUE(cancel->Cancel);
  EXPECT_EQ(d->DefaultButtonID(), 2);
  EXPECT_EQ(WinIdToMsgBoxId(2), mbc::Cancel);
}

TEST_F(MessageDialog, CheckBoxListIsCutTo31) {
  std::vector<std::u16string> items;
  for (int i = 0; i < 40; ++i) items.push_back(u"Item " + std::u16string(1, u'A' + i % 26));
  int32_t index = -5;
  auto d = Box(u"Pick", {mbc::ListCheckBoxes}, items, &index);
  EXPECT_EQ(index, 0); // outside 0 .. 2^31 - 1
  d->InsertButton(mbc::Ok);
  d->OWLCreate();
  ASSERT_NE(d->ListBox(), nullptr);
  EXPECT_EQ(d->ListBox()->Items().Count(), 31);
}

TEST_F(MessageDialog, CtrlACopiesEveryLineWithALineBreak) {
  auto d = Box(u"First line\nSecond line\r\nThird");
  d->InsertButton(mbc::Ok);
  d->OWLCreate();
  d->Perform(plat::wm::SysCommand, 0x6001, 0);
  EXPECT_EQ(plat::ClipboardText(), u"First line\r\nSecond line\r\nThird\r\n");
  EXPECT_EQ(plat::ClipboardAnsiText(), "First line\r\nSecond line\r\nThird\r\n");
}

TEST_F(MessageDialog, TimeOutPressesTheDefaultButton) {
  auto d = Box(u"Waiting");
  d->InsertButton(mbc::Yes);
  d->InsertButton(mbc::No | mbc::FlagDefault);
  d->SetTimeout(1);
  EXPECT_EQ(d->Execute(), mbc::No);
  ASSERT_NE(d->TimeText(), nullptr);
  EXPECT_EQ(d->TimeText()->Caption(), u"Time left: 00:00");
}

TEST_F(MessageDialog, ClickingTheTimeLeftPausesTheCountDown) {
  for (bool unInterruptable : {false, true}) {
    SCOPED_TRACE(unInterruptable ? "cannot be paused" : "can be paused");
    auto d = Box(u"Waiting");
    d->InsertButton(mbc::Ok);
    d->SetTimeout(90);
    d->UnInterruptable = unInterruptable;
    d->OWLCreate();
    TOWLStatic* t = d->TimeText();
    ASSERT_NE(t, nullptr);
    auto click = [&] {
      d->Perform(plat::wm::Command, 52, reinterpret_cast<intptr_t>(t->Handle())); // STN_CLICKED
    };
    auto counting = [&] { return t->Caption().starts_with(u"Time left: 01:"); };
    click();
    t->SetCaption(u"(paused)");
    d->CountDown();
    if (unInterruptable)
      EXPECT_TRUE(counting());
    else
      EXPECT_EQ(t->Caption(), u"(paused)");
    click(); // resumed from the seconds left
    d->CountDown();
    EXPECT_TRUE(counting());
  }
}

TEST_F(MessageDialog, AllButtonsCarryTheirGlyphs) {
  auto d = Box(u"Replace?");
  d->InsertButton(mbc::YesToAll);
  d->InsertButton(mbc::NoToAll);
  d->InsertButton(mbc::Yes);
  ASSERT_EQ(d->Buttons().size(), 3u);
  for (int i = 0; i < 2; ++i) {
    TBitmap& g = d->Buttons()[i]->Glyph();
    ASSERT_EQ(g.Width(), 16);
    ASSERT_EQ(g.Height(), 16);
    EXPECT_EQ(g.Pixel(0, 0), 0xC0C0C0u); // the face around the marks
  }
  EXPECT_EQ(d->Buttons()[0]->Glyph().Pixel(13, 2), 0u); // the tip of the tick
  EXPECT_EQ(d->Buttons()[1]->Glyph().Pixel(1, 1), 0u);  // the corner of the cross
  EXPECT_TRUE(d->Buttons()[2]->Glyph().Empty());
  EXPECT_EQ(d->Buttons()[0]->Caption(), u"Y&es All");
}

TEST_F(MessageDialog, SetTimeoutCountsAnHourAs3599) {
  auto d = Box(u"T");
  d->SetTimeout(3600);
  EXPECT_EQ(d->TimeoutSeconds(), 3599);
}

TEST_F(MessageDialog, LibraryBoxesArriveAsThisDialog) {
  // The start-up put the dialog behind every box; with dialogs suppressed the modal run
  // answers OK at once, which shows the dialog was the one that ran.
  ASSERT_EQ(MsgBoxShowHook, &ShowMessageDialog);
  ++DialogsSuppressed;
  EXPECT_EQ(MsgBox(nullptr, u"Cannot Generate INCHI", u"Error", {mbc::IconError, mbc::Ok}),
            mbc::Ok);
  --DialogsSuppressed;
}

TEST_F(MessageDialog, ShownDetailsAreRememberedPerCaption) {
  const std::u16string caption = u"Tarbenix details test";
  struct TClean {
    std::u16string Name;
    ~TClean() { MakerRegDeleteValue(ShowDetailsForKey, Name); }
  } clean{caption};
  MakerRegDeleteValue(ShowDetailsForKey, caption);
  auto open = [&] {
    auto d = std::make_unique<TMessageDialog>(nullptr, u"Cannot read the file", caption,
                                              std::vector<std::u16string>{}, nullptr,
                                              std::vector<int32_t>{}, u"Line 1\nLine 2");
    d->InsertButton(mbc::Ok);
    d->InsertButton(mbc::Details);
    d->OWLCreate();
    return d;
  };
  auto details = [](TMessageDialog& d) { return d.Buttons()[1]; };

  auto first = open();
  ASSERT_NE(first->DetailsMemo(), nullptr);
  EXPECT_EQ(first->DetailsMemo()->Caption(), u"Line 1\r\nLine 2");
  EXPECT_FALSE(first->DetailsMemo()->Visible());
  EXPECT_EQ(details(*first)->Caption(), u"Details>>>");
  const int32_t closedHeight = first->Height();
  // A click of the Details button shows them and leaves the box open.
  first->Perform(plat::wm::Command, static_cast<uintptr_t>(details(*first)->Attr().Id),
                 reinterpret_cast<intptr_t>(details(*first)->Handle()));
  EXPECT_TRUE(first->DetailsMemo()->Visible());
  EXPECT_EQ(details(*first)->Caption(), u"Details<<<");
  EXPECT_EQ(first->Height(),
            closedHeight + first->DetailsMemo()->Height() + MessageDialogMetrics().M);
  EXPECT_GE(first->DetailsMemo()->Top(), details(*first)->Top() + details(*first)->Height());
  EXPECT_TRUE(MakerRegReadBoolDef(ShowDetailsForKey, caption, false));
  first.reset();

  auto second = open();
  EXPECT_TRUE(second->DetailsMemo()->Visible());
  EXPECT_EQ(details(*second)->Caption(), u"Details<<<");
  second->ToggleDetails();
  EXPECT_FALSE(second->DetailsMemo()->Visible());
  EXPECT_EQ(details(*second)->Caption(), u"Details>>>");
  second.reset();

  auto third = open();
  EXPECT_FALSE(third->DetailsMemo()->Visible());
  EXPECT_FALSE(MakerRegReadBoolDef(ShowDetailsForKey, caption, true));
}

TEST_F(MessageDialog, NoDetailsNoDetailsText) {
  auto d = Box(u"Plain");
  d->InsertButton(mbc::Ok);
  d->OWLCreate();
  EXPECT_EQ(d->DetailsMemo(), nullptr);
  d->ToggleDetails(); // nothing to show
}

TEST_F(MessageDialog, SystemMenuHoldsTheCopyCommandsAndCloseOnlyWithCancel) {
  struct Row {
    const char* Name;
    std::vector<int32_t> Buttons;
    bool Close;
  } rows[] = {
      {"OK only", {mbc::Ok}, false},
      {"Yes, No", {mbc::Yes, mbc::No}, false},
      {"OK, Cancel", {mbc::Ok, mbc::Cancel}, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Name);
    auto d = Box(u"Text");
    for (int32_t b : r.Buttons) d->InsertButton(b);
    d->OWLCreate();
    const auto items = plat::SystemMenuItems(d->Handle());
    ASSERT_GE(items.size(), 3u);
    const size_t n = items.size();
    EXPECT_EQ(items[n - 3].first, 0u); // the separator
    EXPECT_EQ(items[n - 2], std::make_pair(0x6001u, std::u16string(u"Copy whole message\tCtrl+A")));
    EXPECT_EQ(items[n - 1],
              std::make_pair(0x6002u, std::u16string(u"Copy selected text\tCtrl+Ins")));
    bool close = false;
    for (const auto& [id, text] : items) {
      EXPECT_NE(id, plat::sc::Maximize);
      EXPECT_NE(id, plat::sc::Minimize);
      EXPECT_NE(id, plat::sc::Size);
      EXPECT_NE(id, plat::sc::Restore);
      close = close || id == plat::sc::Close;
    }
    EXPECT_EQ(close, r.Close);
  }
}

TEST_F(MessageDialog, ListItemsInColumnsOrOneColumn) {
  std::vector<std::u16string> twelve;
  for (int i = 0; i < 12; ++i) twelve.push_back(std::u16string(1, u'A' + i));
  struct Row {
    const char* Name;
    std::vector<std::u16string> Items;
    std::vector<int32_t> Codes;
    bool SeveralColumns;
  } rows[] = {
      {"twelve short items", twelve, {}, true},
      {"twelve in one column (103)", twelve, {mbc::ListOneColumn}, false},
      {"three items", {u"One", u"Two", u"Three"}, {}, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Name);
    auto d = Box(u"A text wide enough for a few columns of short items below it.", r.Codes,
                 r.Items);
    d->InsertButton(mbc::Ok);
    d->OWLCreate();
    TMessageCheckList* l = d->ListBox();
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->Columns() > 1, r.SeveralColumns);
    const int32_t optW = l->SuggestOptimalClientWidth();
    EXPECT_GT(optW, CheckBoxGlyphWidth() * 2);
    if (!r.SeveralColumns) {
      EXPECT_EQ(l->Width(), optW); // one column as wide as its items
    }
    EXPECT_GE(l->ItemHeight(), CheckBoxGlyphHeight() * 7 / 4);
    const int32_t rows = (static_cast<int32_t>(r.Items.size()) + l->Columns() - 1) / l->Columns();
    EXPECT_EQ(l->SuggestOptimalClientHeight(), rows * l->ItemHeight());
    // Whole rows, up to what leaves the text and the list 500 pixels (one column of twelve
    // reaches it at 192 pixels per inch, where the items grow with the glyph).
    EXPECT_EQ(l->Height(), std::min(rows * l->ItemHeight(),
                                    std::max(500 - d->Memo()->Height(), 2 * l->ItemHeight())));
    EXPECT_EQ(l->Top(), d->Memo()->Top() + d->Memo()->Height() + l->ItemHeight() / 2);
    EXPECT_LE(l->Left() + l->Width(), plat::ClientRectOf(d->Handle()).Width());
  }
}

TEST_F(MessageDialog, ListWidthFollowsTheWidestItem) {
  auto d = Box(u"Text");
  auto* narrow = new TMessageCheckList(d.get()); // the dialog owns both
  auto* wide = new TMessageCheckList(d.get());
  EXPECT_EQ(narrow->SuggestOptimalClientWidth(), 0); // no items
  EXPECT_EQ(narrow->SuggestOptimalClientHeight(), 0);
  narrow->AssignItems({u"A"});
  wide->AssignItems({u"A", u"A much longer item than the first"});
  EXPECT_GT(wide->SuggestOptimalClientWidth(), narrow->SuggestOptimalClientWidth() + 100);
}

TEST_F(MessageDialog, TallListIsCutTo500) {
  std::vector<std::u16string> items;
  for (int i = 0; i < 60; ++i) items.push_back(u"Choice " + std::u16string(1, u'A' + i % 26));
  auto d = Box(u"Pick one", {mbc::ListOneColumn}, items);
  d->InsertButton(mbc::Ok);
  d->OWLCreate();
  TMessageCheckList* l = d->ListBox();
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->Columns(), 1);
  EXPECT_EQ(l->Height(), 500 - d->Memo()->Height());
}

// A path of short folders, the shortest such that is wider than Least in the box's font.
std::u16string PathWiderThan(int32_t Least) {
  TFont font;
  AssignDialogFont(font, plat::WindowPixelsPerInch(nullptr));
  const char16_t* folders[] = {u"Users", u"Reviewer", u"Document", u"Structs", u"Natural",
                               u"alkaloid", u"tropanes", u"second", u"screens", u"spring"};
  std::u16string path = u"C:";
  for (size_t i = 0; i < 200 && ScreenTextExtent(font, path + u"\\scopolamine.mol").X <= Least;
       ++i)
    path += std::u16string(u"\\") + folders[i % std::size(folders)];
  return path + u"\\scopolamine.mol";
}

// A long refusal wraps at blanks only, as the dialog measures it: a file's path that fits on
// a line is never cut at one of its backslashes (the system's own rules for the edit control
// may break there), and every line the text takes is shown. The path is moved along the
// text so that it meets the end of a line in many places; a path longer than the text's
// first width widens the box rather than be cut (made for the screen and the box's font:
// wider than the first width, narrower than the widest by more than a folder).
TEST_F(MessageDialog, LongTextsWrapAtBlanksAndKeepPathsWhole) {
  Box(u"The metrics scaled by the box's font");
  const TMessageDialogMetrics& m = MessageDialogMetrics();
  const std::u16string paths[] = {
      u"C:\\Users\\Reviewer\\Documents\\Structures\\Natural_products\\alkaloids\\benzene.mol",
      PathWiderThan(m.MinW + (m.MaxW - m.MinW) * 3 / 4)};
  for (const std::u16string& path : paths) {
    SCOPED_TRACE(plat::Utf16ToUtf8(path));
    int32_t pathStartsALine = 0;
    for (int32_t k = 0; k < 160; k += 4) {
      std::u16string filler;
      for (int32_t j = 0; j < k; ++j) filler += j % 7 == 6 ? u' ' : u'w';
      const std::u16string text = u"Cannot read chemical structure " + filler + u" from mol-file " +
                                  path +
                                  u": record \"benzene\", bond line 2 of the 6 bonds: a bond "
                                  u"to an atom the record does not have, said over several lines";
      SCOPED_TRACE(k);
      std::vector<size_t> starts;
      auto d = WrappedBox(text, starts);
      const size_t at = text.find(path);
      if (k == 0 && &path == &paths[1]) {
        // Wider than the text's first width, narrower than its widest.
        const int32_t w = ScreenTextExtent(d->Memo()->Font(), path).X;
        EXPECT_GT(w, m.MinW + (m.MaxW - m.MinW) * 3 / 4);
        EXPECT_LT(w, m.MaxW - 10);
      }
      for (const size_t start : starts) {
        ASSERT_GT(start, 0u);
        EXPECT_EQ(text[start - 1], u' ') << plat::Utf16ToUtf8(text.substr(start - 1, 20));
        EXPECT_FALSE(start > at && start < at + path.size()) << start;
        if (start == at) ++pathStartsALine;
      }
    }
    // The path met the end of a line and went whole to the next.
    EXPECT_GT(pathStartsALine, 0);
  }
}

// Texts of every shape (words of 1 to 30 characters, paths among them, runs of blanks,
// paragraphs, a word longer than any line) are measured line for line as the control wraps
// them: the box has room for every line, and for no more. The words come from a fixed
// sequence, the same in every run; at a higher density the tests' screen holds fewer of
// them (a quarter at twice the density), so that no text outgrows the screen and scrolls.
TEST_F(MessageDialog, TheTextIsMeasuredAsTheControlWrapsIt) {
  const int32_t ppi = std::max(96, plat::WindowPixelsPerInch(nullptr));
  uint32_t seed = 12345;
  auto next = [&seed](uint32_t N) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % N;
  };
  const std::u16string letters =
      u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789\\.:_-(";
  constexpr uint32_t LongWord = 160;
  int32_t cut = 0;
  for (int32_t t = 0; t < 24; ++t) {
    std::u16string text;
    size_t longAt = std::u16string::npos;
    const uint32_t words = std::max<uint32_t>(4, (5 + next(60)) * 96 * 96 / (ppi * ppi));
    for (uint32_t w = 0; w < words; ++w) {
      const bool isLong = t % 8 == 7 && w == 3;
      if (isLong) longAt = text.size();
      const uint32_t len = isLong ? LongWord : 1 + next(30);
      for (uint32_t c = 0; c < len; ++c)
        text += letters[next(static_cast<uint32_t>(letters.size()))];
      text += next(9) == 0 ? u"\r\n" : next(6) == 0 ? u"  " : u" ";
    }
    SCOPED_TRACE(plat::Utf16ToUtf8(text));
    std::vector<size_t> starts;
    auto d = WrappedBox(text, starts);
    // Lines start after a blank or a line break, or inside a word no line holds.
    for (const size_t start : starts) {
      const char16_t before = text[start - 1];
      if (before == u' ' || before == u'\n') continue;
      EXPECT_TRUE(longAt != std::u16string::npos && start > longAt && start < longAt + LongWord)
          << start;
      ++cut;
    }
  }
  // The three words longer than a line were cut.
  EXPECT_GE(cut, 3);
}

TEST_F(MessageDialog, TextTooTallScrolls) {
  constexpr uint32_t wsVScroll = 0x00200000;
  std::u16string tall;
  for (int i = 0; i < 200; ++i) tall += u"Line of a long report\n";
  auto d = Box(tall);
  d->InsertButton(mbc::Ok);
  d->OWLCreate();
  TMessageText* t = d->Memo();
  EXPECT_NE(plat::WindowStyle(t->Handle()) & wsVScroll, 0u);
  EXPECT_EQ(t->Caption().substr(0, 23), u"Line of a long report\r\n"); // the text survives
  EXPECT_LE(t->Height(), MessageDialogMetrics().MaxH);
  auto s = Box(u"Short");
  s->InsertButton(mbc::Ok);
  s->OWLCreate();
  EXPECT_EQ(plat::WindowStyle(s->Memo()->Handle()) & wsVScroll, 0u);
}

TEST_F(MessageDialog, OneLineTextIsCentredOnTheIcon) {
  auto d = Box(u"Short");
  d->InsertButton(mbc::Ok);
  d->OWLCreate();
  const TMessageDialogMetrics& m = MessageDialogMetrics();
  TMessageText* t = d->Memo();
  ASSERT_LT(t->Height(), m.IH);
  EXPECT_EQ(t->Top(), m.M + (m.IH - t->Height()) / 2);
}

TEST_F(MessageDialog, LongCaptionWidensTheBox) {
  auto narrow = Box(u"Text");
  narrow->InsertButton(mbc::Ok);
  narrow->OWLCreate();
  const std::u16string caption =
      u"A caption much longer than the text and its one button, so that the box must grow";
  auto wide = std::make_unique<TMessageDialog>(nullptr, u"Text", caption,
                                               std::vector<std::u16string>{}, nullptr,
                                               std::vector<int32_t>{}, u"");
  wide->InsertButton(mbc::Ok);
  wide->OWLCreate();
  // Wide enough for the caption in the system's caption font with room for the icons.
  plat::TNonClientMetrics ncm{};
  ASSERT_TRUE(GetNonClientMetricsRec(ncm));
  plat::IGdi& gdi = plat::Gdi();
  plat::TGdiObject font = gdi.CreateFontIndirectW(plat::LogFontOf(ncm.lfCaptionFont));
  plat::TDCHandle dc = plat::WindowDC(nullptr);
  plat::TGdiObject old = gdi.SelectObject(dc, font);
  const int32_t captionW = plat::TextExtentOf(dc, caption).X;
  gdi.SelectObject(dc, old);
  plat::ReleaseWindowDC(nullptr, dc);
  gdi.DeleteObject(font);
  const int32_t cw = plat::ClientRectOf(wide->Handle()).Width();
  EXPECT_GE(cw, captionW + 3 * plat::SystemMetric(49 /* SM_CXSMICON */));
  EXPECT_GT(cw, plat::ClientRectOf(narrow->Handle()).Width());
}

TEST_F(MessageDialog, CheckBoxAndTimeLeftFitTheirCaptions) {
  auto d = Box(u"Text");
  d->InsertButton(mbc::Yes);
  d->InsertButton(mbc::No);
  d->SetTimeout(90);
  d->AddDontShowAgain(u"TarbenixTest\\BottomRow");
  d->OWLCreate();
  const TMessageDialogMetrics& m = MessageDialogMetrics();
  TOWLCheckBox* c = d->CheckBox();
  TOWLStatic* t = d->TimeText();
  ASSERT_NE(c, nullptr);
  ASSERT_NE(t, nullptr);
  const TPoint ce = ScreenTextExtent(c->Font(), u"Don't ask me again");
  const TPoint te = ScreenTextExtent(t->Font(), u"Time left: 01:30");
  EXPECT_EQ(c->Width(), 2 * m.GW + ce.X);
  EXPECT_EQ(t->Width(), te.X);
  EXPECT_EQ(t->Height(), te.Y);
  const int32_t cw = plat::ClientRectOf(d->Handle()).Width();
  const int32_t ch = plat::ClientRectOf(d->Handle()).Height();
  EXPECT_EQ(t->Left() + t->Width(), cw - m.M); // beside the check box: at the right
  EXPECT_LT(c->Left() + c->Width(), t->Left());
  const int32_t buttonsBottom = d->Buttons()[0]->Top() + d->Buttons()[0]->Height();
  EXPECT_GE(c->Top(), buttonsBottom);
  EXPECT_EQ(std::max(c->Top() + c->Height(), t->Top() + t->Height()) + m.M, ch);
}

// Whatever the screen's pixels per inch (the Windows tests run also at 120, 144 and 192),
// the check box holds its caption's line and the whole glyph the system draws in it, and so
// do the items of a list of choices.
TEST_F(MessageDialog, EveryCheckBoxShowsItsWholeGlyph) {
  struct Row {
    const char* Name;
    std::vector<int32_t> Codes;
    std::vector<std::u16string> List;
  } rows[] = {{"no list", {}, {}},
              {"a list of check boxes", {mbc::ListCheckBoxes}, {u"One", u"Two"}},
              {"a list of radio buttons", {}, {u"One", u"Two"}}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Name);
    int32_t index = 0;
    auto d = Box(u"Text", r.Codes, r.List, r.List.empty() ? nullptr : &index);
    d->InsertButton(mbc::Yes);
    d->InsertButton(mbc::No);
    d->AddDontShowAgain(u"TarbenixTest\\WholeGlyph");
    d->OWLCreate();
    TOWLCheckBox* c = d->CheckBox();
    ASSERT_NE(c, nullptr);
    std::vector<TWinControl*> boxes{c};
    if (TMessageCheckList* l = d->ListBox())
      for (int32_t i = 0; i < l->ButtonCount(); ++i) boxes.push_back(l->Button(i));
    ASSERT_EQ(boxes.size(), r.List.size() + 1);
    for (TWinControl* b : boxes) {
      const TRect bounds = b->BoundsRect();
      const TShownGlyph free = FreeCheckGlyph(*b);
      const TShownGlyph shown = ShownCheckGlyph(b->Handle(), free.Background);
      SCOPED_TRACE(testing::Message() << plat::ScreenPixelsPerInch() << " pixels per inch, "
                                      << plat::Utf16ToUtf8(b->Caption()) << ": " << bounds.Width()
                                      << "x" << bounds.Height() << ", glyph " << free.Glyph.Width()
                                      << "x" << free.Glyph.Height());
      ASSERT_GT(free.Glyph.Width(), 0);
      EXPECT_EQ(shown.Glyph.Width(), free.Glyph.Width());
      EXPECT_EQ(shown.Glyph.Height(), free.Glyph.Height());
    }
    // The check box: its glyph beside its caption, in the dialog under the buttons.
    const TRect box = c->BoundsRect();
    const TPoint caption = ScreenTextExtent(c->Font(), u"Don't ask me again");
    EXPECT_GE(box.Height(), std::max(FreeCheckGlyph(*c).Glyph.Height(), caption.Y));
    EXPECT_GE(box.Width(), FreeCheckGlyph(*c).Glyph.Width() + caption.X);
    const TRect client = plat::ClientRectOf(d->Handle());
    EXPECT_LE(box.Bottom, client.Bottom);
    EXPECT_LE(box.Right, client.Right);
    EXPECT_GE(box.Top, d->Buttons()[0]->BoundsRect().Bottom);
  }
}

TEST_F(MessageDialog, CentredOnTheWorkAreaOfItsMonitor) {
  auto d = Box(u"Where am I?");
  d->InsertButton(mbc::Ok);
  d->OWLCreate();
  TRect r;
  ASSERT_TRUE(plat::WindowRect(d->Handle(), r));
  const TRect area = GetWorkAreaOfWindow(d->Handle());
  EXPECT_NEAR(r.Left - area.Left, area.Right - r.Right, 1);
  EXPECT_NEAR(r.Top - area.Top, area.Bottom - r.Bottom, 1);
}

TEST_F(MessageDialog, CancelStaysTheEscapeButtonWhenItIsTheDefault) {
  // MB_YESNOCANCEL | MB_DEFBUTTON3: Escape must answer Cancel, not No.
  auto d = Box(u"Save the changes?");
  for (int32_t e : MessageBoxTypeToCodes(0x3 | 0x200)) d->InsertButton(e);
  d->OWLCreate();
  ASSERT_EQ(d->Buttons().size(), 3u);
  EXPECT_FALSE(d->Buttons()[1]->Cancel);
  EXPECT_TRUE(d->Buttons()[2]->Cancel);
  EXPECT_TRUE(d->Buttons()[2]->Default);
  EXPECT_FALSE(d->NoCancelButton());
  EXPECT_EQ(d->DefaultButtonID(), 2);
}

// The pixels of an icon drawn at its size on black.
std::vector<uint32_t> IconPixels(void* Icon) {
  const int32_t w = plat::SystemMetric(11), h = plat::SystemMetric(12); // SM_CXICON, SM_CYICON
  TBitmap b;
  EXPECT_TRUE(b.SetSize(w, h));
  plat::DrawIconHandle(b.Canvas().Handle(), 0, 0, Icon);
  std::vector<uint32_t> px;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) px.push_back(b.Pixel(x, y));
  return px;
}

TEST_F(MessageDialog, TheCodesChooseIconAndCaption) {
  constexpr int32_t idiHand = 32513, idiQuestion = 32514, idiExclamation = 32515,
                    idiAsterisk = 32516;
  struct Row {
    const char* Name;
    std::vector<int32_t> Codes;
    std::u16string Caption, Want;
    int32_t Icon;
  } rows[] = {
      {"no icon code: the information icon", {mbc::Ok}, u"", u"Information", idiAsterisk},
      {"error", {mbc::IconError, mbc::Ok}, u"", u"Error", idiHand},
      {"warning", {mbc::IconWarning}, u"", u"Warning", idiExclamation},
      {"question", {mbc::IconQuestion, mbc::SetYesNo}, u"", u"Question", idiQuestion},
      {"information", {mbc::IconInformation}, u"", u"Information", idiAsterisk},
      {"a caption of its own", {mbc::IconError}, u"Search", u"Search", idiHand},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Name);
    TZYXMsgBoxParams p(nullptr, u"Text", r.Caption, r.Codes);
    std::unique_ptr<TMessageDialog> d = NewMessageDialog(p, nullptr);
    EXPECT_EQ(d->Caption(), r.Want);
    ASSERT_NE(d->IconHandle(), nullptr);
    void* want = plat::LoadSystemIcon(r.Icon);
    EXPECT_EQ(IconPixels(d->IconHandle()), IconPixels(want));
    plat::DestroyIconHandle(want);
  }
  // The icons differ, so the comparison above tells them apart.
  void* hand = plat::LoadSystemIcon(idiHand);
  void* asterisk = plat::LoadSystemIcon(idiAsterisk);
  EXPECT_NE(IconPixels(hand), IconPixels(asterisk));
  // The caller's icon is shown and stays the caller's.
  TZYXMsgBoxParams p(nullptr, u"Text", u"", {mbc::IconWarning, mbc::Ok});
  p.IconUser = hand;
  const std::vector<uint32_t> handPixels = IconPixels(hand);
  std::unique_ptr<TMessageDialog> d = NewMessageDialog(p, nullptr);
  EXPECT_EQ(d->Caption(), u"Warning");
  EXPECT_NE(d->IconHandle(), hand);
  EXPECT_EQ(IconPixels(d->IconHandle()), handPixels);
  d.reset();
  EXPECT_EQ(IconPixels(hand), handPixels); // not destroyed with the dialog
  plat::DestroyIconHandle(hand);
  plat::DestroyIconHandle(asterisk);
}

TEST_F(MessageDialog, TheParametersGiveHelpCustomButtonCentringAndTopMost) {
  TZYXMsgBoxParams p(nullptr, u"Centred", u"Caption",
                     {mbc::Ok, mbc::CenterText, mbc::Help, mbc::FlagTopmost}, 1234);
  p.CustomBtnCaption = u"&Later";
  std::unique_ptr<TMessageDialog> d = NewMessageDialog(p, nullptr);
  d->OWLCreate();
  std::vector<int32_t> ids;
  for (TOWLButton* b : d->Buttons()) ids.push_back(b->Attr().Id);
  EXPECT_EQ(ids, (std::vector<int32_t>{1, 9, 112})); // one help button with the topic
  EXPECT_EQ(d->HelpTopic(), 1234);
  EXPECT_EQ(d->Buttons()[1]->Caption(), u"Help");
  EXPECT_TRUE(d->Buttons()[1]->Visible());
  EXPECT_EQ(d->Buttons()[2]->Caption(), u"&Later");
  EXPECT_NE(plat::WindowStyle(d->Memo()->Handle()) & plat::es::Center, 0u);
  EXPECT_NE(plat::WindowExStyle(d->Handle()) & plat::ws::ExTopMost, 0u);

  // A help topic without code 11 makes the help button.
  TZYXMsgBoxParams h(nullptr, u"Help", u"Caption", {mbc::Ok}, 77);
  std::unique_ptr<TMessageDialog> hd = NewMessageDialog(h, nullptr);
  hd->OWLCreate();
  ASSERT_EQ(hd->Buttons().size(), 2u);
  EXPECT_EQ(hd->Buttons()[1]->Attr().Id, 9);
  EXPECT_EQ(hd->HelpTopic(), 77);
  EXPECT_TRUE(hd->Buttons()[1]->Visible());

  // Code 12 without a caption adds nothing; a box without 40 and 0x400 stays as it is.
  TZYXMsgBoxParams q(nullptr, u"Plain", u"Caption", {mbc::Ok, mbc::Custom, 100, 0x400});
  std::unique_ptr<TMessageDialog> e = NewMessageDialog(q, nullptr);
  e->OWLCreate();
  ASSERT_EQ(e->Buttons().size(), 1u);
  EXPECT_EQ(e->Buttons()[0]->Attr().Id, 1);
  EXPECT_EQ(plat::WindowStyle(e->Memo()->Handle()) & plat::es::Center, 0u);
  EXPECT_EQ(plat::WindowExStyle(e->Handle()) & plat::ws::ExTopMost, 0u);
}

TEST_F(MessageDialog, CtrlInsCopiesTheSelectedPieces) {
  auto d = Box(u"First line\r\nSecond line\r\nThird");
  d->InsertButton(mbc::Ok);
  d->OWLCreate();
  struct Row {
    const char* Name;
    int32_t Start, Length;
    std::u16string Want;
  } rows[] = {
      {"within a line", 1, 4, u"irst\r\n"},
      {"a line with its break", 0, 12, u"First line\r\n"},
      {"across lines", 6, 10, u"line\r\nSeco\r\n"},
      {"up to the end", 25, 5, u"Third\r\n"},
      {"nothing selected", 3, 0, u"(before)"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Name);
    plat::SetClipboardText(u"(before)");
    d->Memo()->SetSel(r.Start, r.Length);
    d->Perform(plat::wm::SysCommand, 0x6002, 0);
    EXPECT_EQ(plat::ClipboardText(), r.Want);
  }
}

uint32_t GKeysDown = 0; // bits: 1 Ctrl, 2 Shift, 4 Alt
bool FakeKeys(uint32_t Key) {
  return (Key == plat::vk::Control && (GKeysDown & 1)) ||
         (Key == plat::vk::Shift && (GKeysDown & 2)) || (Key == 0x12 && (GKeysDown & 4));
}

TEST_F(MessageDialog, CtrlACopiesOnlyWithCtrlAlone) {
  auto d = Box(u"Message");
  d->InsertButton(mbc::Ok);
  d->OWLCreate();
  plat::test::TScopedSet keys(plat::KeyStateHook, FakeKeys);
  struct Row {
    const char* Name;
    uint32_t Keys;
    bool Copies;
  } rows[] = {{"Ctrl", 1, true}, {"Ctrl+Alt", 5, false}, {"Ctrl+Shift", 3, false}, {"none", 0, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Name);
    plat::SetClipboardText(u"(before)");
    GKeysDown = r.Keys;
    bool handled = false;
    d->OnKeyDown(d.get(), 'A', handled);
    EXPECT_EQ(handled, r.Copies);
    EXPECT_EQ(plat::ClipboardText(), r.Copies ? u"Message\r\n" : u"(before)");
  }
  GKeysDown = 0;
}

// Remembered choices of boxes with a list, over the registry of the current user.
class MessageDialogMemory : public MessageDialog {
protected:
  const std::u16string Key = u"Tarbenix list memory test";
  void SetUp() override {
    MessageDialog::SetUp();
    FHadMode = MakerRegReadInt(AutoMsgBoxesKey, u"Showing mode", FMode);
    MakerRegWriteInt(AutoMsgBoxesKey, u"Showing mode", 0);
  }
  void TearDown() override {
    MakerRegDeleteValue(DefaultChoicesKey, Key);
    MakerRegDeleteValue(InListIndexKey, Key);
    if (FHadMode)
      MakerRegWriteInt(AutoMsgBoxesKey, u"Showing mode", FMode);
    else
      MakerRegDeleteValue(AutoMsgBoxesKey, u"Showing mode");
    ReadShowingMode();
    MessageDialog::TearDown();
  }
  bool FHadMode = false;
  int32_t FMode = 0;
};

TEST_F(MessageDialogMemory, ARememberedListChoiceAnswersOnlyWhenItHolds) {
  using S = std::vector<std::u16string>;
  struct Row {
    const char* Name;
    S Items;
    std::vector<int32_t> Codes;
    int32_t Pressed, StoredList;
    int32_t WantCode, WantIndex;
  } rows[] = {
      {"radio choice held: answered", {u"a", u"b", u"c"}, {mbc::SetYesNo}, 6, 2, mbc::Yes, 2},
      {"the item is disabled: shown", {u"a", u"b", u"~c"}, {mbc::SetYesNo}, 6, 2, mbc::Ok, 0},
      {"disabled but 107: answered",
       {u"a", u"b", u"~c"}, {mbc::SetYesNo, mbc::ListDisabledChecked}, 6, 2, mbc::Yes, 2},
      {"beyond the list: shown", {u"a", u"b"}, {mbc::SetYesNo}, 6, 2, mbc::Ok, 0},
      {"104 restores nothing: shown",
       {u"a", u"b", u"c"}, {mbc::SetYesNo, mbc::ListNoRestore}, 6, 2, mbc::Ok, 0},
      {"check boxes held: answered",
       {u"a", u"b", u"c"}, {mbc::SetYesNo, mbc::ListCheckBoxes}, 6, 5, mbc::Yes, 5},
      {"a disabled check box breaks the mask: shown",
       {u"a", u"b", u"~c"}, {mbc::SetYesNo, mbc::ListCheckBoxes}, 6, 5, mbc::Ok, 0},
      // By its identifier: 103 is no button of the box (its code would be No's).
      {"an identifier the box lacks: shown", {}, {mbc::SetYesNo}, 103, 0, mbc::Ok, 0},
      {"no list: answered", {}, {mbc::SetYesNo}, 7, 0, mbc::No, 0},
  };
  ++DialogsSuppressed; // a box that is shown answers OK at once
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Name);
    StoreDefaultChoice(Key, r.Pressed, false);
    StoreListIndex(Key, r.StoredList);
    int32_t index = 0;
    EXPECT_EQ(MsgBoxList(nullptr, u"Pick", u"Caption", r.Codes, 0, Key, r.Items, index),
              r.WantCode);
    EXPECT_EQ(index, r.WantIndex);
    DeleteDefaultChoice(Key);
  }
  --DialogsSuppressed;
}

// ---- The box on screen, used by the keyboard and the mouse ----

constexpr int32_t idCheck = 51, idTime = 52;

// Handles messages for a while, as the user takes time.
void Wait(uint32_t Ms) {
  for (uint32_t t = 0; t < Ms; t += 20) {
    Application->ProcessMessages();
    plat::SleepMs(20);
  }
}

TEST_F(MessageDialogMemory, TheCheckBoxIsTickedBySpaceAndTheClosingButtonIsRemembered) {
  using namespace plat::test::key;
  struct Row {
    const char* Name;
    bool Tick;
    bool Remembered;
  } rows[] = {{"ticked", true, true}, {"not ticked", false, false}};
  auto goOn = [this] {
    auto d = Box(u"Go on?");
    d->InsertButton(mbc::Yes | mbc::FlagDefault);
    d->InsertButton(mbc::No);
    d->AddDontShowAgain(Key);
    return d;
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Name);
    DeleteDefaultChoice(Key);
    bool visible = false, ticked = false;
    int32_t focused = -1;
    uint32_t style = 0;
    plat::TDialogDriver driver(u"Caption", [&](plat::TDialogControls& D) {
      visible = D.IsVisible(idCheck);
      style = plat::WindowStyle(D.Dialog());
      // The default button has the focus; the check box comes after the buttons.
      for (int i = 0; i < 4 && D.FocusedId() != idCheck; ++i) Type({Tab});
      focused = D.FocusedId();
      if (r.Tick) Type({Space});
      ticked = D.IsChecked(idCheck);
      Type({Alt, 'N'}); // "&No"
    });
    EXPECT_EQ(goOn()->Execute(), mbc::No);
    ASSERT_TRUE(driver.Acted());
    EXPECT_TRUE(visible);
    EXPECT_EQ(focused, idCheck);
    EXPECT_EQ(ticked, r.Tick);
    // A message box has neither a minimise nor a maximise box.
    EXPECT_EQ(style & (plat::ws::MinimizeBox | plat::ws::MaximizeBox), 0u);
    EXPECT_EQ(style & plat::ws::SysMenu, plat::ws::SysMenu);
    TDsmaParams p;
    EXPECT_EQ(ReadDefaultChoice(Key, p, false), r.Remembered);
    if (r.Remembered) {
      EXPECT_EQ(p.PressedID, plat::id::No);
      // The next box with the key is answered as remembered, without showing.
      plat::TDialogDriver never(u"Caption", [](plat::TDialogControls&) {});
      EXPECT_EQ(goOn()->Execute(), mbc::No);
      EXPECT_FALSE(never.Acted());
    }
  }
}

// The count-down is waited for by what the box shows, not by the clock: on a busy machine
// its seconds come late, but they come.
TEST_F(MessageDialog, TheCountDownShowsAndAClickOnItPausesIt) {
  std::u16string first, later, paused, stillPaused;
  bool visible = false;
  plat::TDialogDriver driver(u"Caption", [&](plat::TDialogControls& D) {
    visible = D.IsVisible(idTime);
    first = D.Text(idTime);
    WaitUntil([&] { return D.Text(idTime) != first; });
    later = D.Text(idTime);
    plat::test::ClickWindow(D.Control(idTime), {2, 2});
    Settle();
    paused = D.Text(idTime);
    // Longer than a second of the count-down, with its timer running.
    Wait(1300);
    stillPaused = D.Text(idTime);
    Type({plat::test::key::Return});
  });
  auto d = Box(u"Waiting");
  d->InsertButton(mbc::Ok);
  d->SetTimeout(30);
  EXPECT_EQ(d->Execute(), mbc::Ok);
  ASSERT_TRUE(driver.Acted());
  EXPECT_TRUE(visible);
  EXPECT_EQ(first, u"Time left: 00:30");
  EXPECT_NE(later, first);
  EXPECT_TRUE(later.starts_with(u"Time left: 00:2")) << std::string(later.begin(), later.end());
  EXPECT_EQ(stillPaused, paused);
}

TEST_F(MessageDialog, TheFocusOpensOnTheDefaultButtonAndTabWalksTheButtons) {
  using namespace plat::test::key;
  std::vector<int32_t> seen;
  plat::TDialogDriver driver(u"Caption", [&](plat::TDialogControls& D) {
    seen.push_back(D.FocusedId());
    Type({Tab});
    seen.push_back(D.FocusedId());
    Type({Shift, Tab});
    Type({Shift, Tab});
    seen.push_back(D.FocusedId());
    Type({Escape});
  });
  auto d = Box(u"Save the changes?");
  for (int32_t e : MessageBoxTypeToCodes(0x3)) d->InsertButton(e); // Yes, No, Cancel
  EXPECT_EQ(d->Execute(), mbc::Cancel);
  ASSERT_TRUE(driver.Acted());
  EXPECT_EQ(seen, (std::vector<int32_t>{plat::id::Yes, plat::id::No, plat::id::Cancel}));
}

// Alt+F4 pressed as the user does, through the framework's message loop: a box without a
// Cancel button (its Close item is off) stays open and waits for its answer; a box with
// Cancel answers Cancel. The box left open is not in menu mode: the next Enter presses its
// default button, or a click answers it.
TEST_F(MessageDialog, AltF4AnswersCancelOnlyWhereThereIsCancel) {
  using namespace plat::test::key;
  struct Row {
    const char* Name;
    uint32_t Type; // the system's message-box type
    bool AltUpFirst; // the user lets Alt go before F4
    bool StaysOpen;
    int32_t ThenClick, Answer; // ThenClick 0: Enter
  } rows[] = {{"Yes/No, then a click", 0x4, false, true, plat::id::No, mbc::No},
              {"Yes/No, then Enter", 0x4, false, true, 0, mbc::Yes},
              {"Yes/No, Alt up first, then Enter", 0x4, true, true, 0, mbc::Yes},
              {"a lone OK, Alt up first, then Enter", 0x0, true, true, 0, mbc::Ok},
              {"Yes/No/Cancel", 0x3, false, false, 0, mbc::Cancel},
              {"Yes/No/Cancel, Alt up first", 0x3, true, false, 0, mbc::Cancel}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Name);
    auto d = Box(u"Go on?");
    for (int32_t e : MessageBoxTypeToCodes(r.Type)) d->InsertButton(e);
    // Whether the box still waits for its answer once the keys are handled (a box that
    // ended shows until its modal loop returns).
    bool open = false;
    plat::TDialogDriver driver(u"Caption", [&](plat::TDialogControls& D) {
      // Through the system's input queue, so that its own key handling sees the keys.
      ASSERT_TRUE(plat::test::TypeSystemKeys({Alt, F4}, r.AltUpFirst));
      Settle();
      open = d->ModalResult() == 0;
      if (!open) return;
      if (r.ThenClick) {
        D.Click(r.ThenClick);
      } else {
        ASSERT_TRUE(plat::test::TypeSystemKeys({Return}));
        Settle();
      }
    });
    EXPECT_EQ(d->Execute(), r.Answer);
    ASSERT_TRUE(driver.Acted());
    EXPECT_EQ(open, r.StaysOpen);
  }
}

TEST_F(MessageDialog, TabMovesTheDefaultFrameAndEnterAnswersTheFramedButton) {
  using namespace plat::test::key;
  auto d = Box(u"Save the changes?");
  for (int32_t e : MessageBoxTypeToCodes(0x3)) d->InsertButton(e); // Yes, No, Cancel
  // The frame's pixel: black on the button Enter presses.
  auto framed = [](TOWLButton* B) {
    TBitmap bmp;
    return Capture(*B, bmp) && bmp.Pixel(0, 0) == 0u;
  };
  std::vector<std::vector<bool>> acts, frames;
  auto look = [&] {
    acts.push_back({});
    frames.push_back({});
    for (TOWLButton* b : d->Buttons()) {
      acts.back().push_back(b->ActsAsDefault());
      frames.back().push_back(framed(b));
    }
  };
  int32_t focused = -1;
  plat::TDialogDriver driver(u"Caption", [&](plat::TDialogControls& D) {
    look();
    Type({Tab});
    focused = D.FocusedId();
    look();
    Type({Return});
  });
  EXPECT_EQ(d->Execute(), mbc::No);
  ASSERT_TRUE(driver.Acted());
  EXPECT_EQ(focused, plat::id::No);
  const std::vector<std::vector<bool>> want = {{true, false, false}, {false, true, false}};
  EXPECT_EQ(acts, want);
  EXPECT_EQ(frames, want);
}

TEST_F(MessageDialog, TheListShowsTheBoxsColourAroundItsChoices) {
  int32_t index = 0;
  auto d = Box(u"Pick one", {}, {u"Red", u"Green"}, &index);
  d->InsertButton(mbc::Ok);
  uint32_t beside = 0, below = 0;
  plat::TDialogDriver driver(u"Caption", [&](plat::TDialogControls&) {
    TMessageCheckList* list = d->ListBox();
    TBitmap bmp;
    ASSERT_TRUE(Capture(*list, bmp));
    beside = bmp.Pixel(2, bmp.Height() / 2); // left of the buttons
    below = bmp.Pixel(bmp.Width() / 2, bmp.Height() - 1);
    Type({plat::test::key::Escape});
  });
  d->Execute();
  ASSERT_TRUE(driver.Acted());
  const uint32_t face = plat::SwapRedBlue(ColorToRGB(d->Color()));
  EXPECT_EQ(beside, face);
  EXPECT_EQ(below, face);
}

TEST_F(MessageDialog, ArrowsChooseInAListOfPlainItems) {
  using namespace plat::test::key;
  const std::vector<std::u16string> items = {u"Red", u"Green", u"Blue"};
  struct Row {
    const char* Name;
    std::vector<int32_t> Codes;
    std::vector<std::initializer_list<uint32_t>> Keys;
    int32_t Want;
  } rows[] = {
      {"radio buttons: Down, Enter", {}, {{Down}, {Return}}, 1},
      {"radio buttons: Up wraps round", {}, {{Up}, {Return}}, 2},
      {"radio buttons: Down, Up, Down", {}, {{Down}, {Down}, {Up}, {Return}}, 1},
      // Check boxes: the arrows move, Space ticks.
      {"check boxes: Down, Space, Enter", {mbc::ListCheckBoxes}, {{Down}, {Space}, {Return}}, 0x2},
      {"check boxes: Space, Down, Down, Space", {mbc::ListCheckBoxes},
       {{Space}, {Down}, {Down}, {Space}, {Return}}, 0x5},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Name);
    int32_t index = 0;
    auto d = Box(u"Pick one", r.Codes, items, &index);
    d->InsertButton(mbc::Ok | mbc::FlagDefault);
    d->InsertButton(mbc::Cancel);
    plat::TDialogDriver driver(u"Caption", [&](plat::TDialogControls&) {
      for (auto keys : r.Keys) Type(keys);
    });
    EXPECT_EQ(d->Execute(), mbc::Ok);
    ASSERT_TRUE(driver.Acted());
    EXPECT_EQ(index, r.Want);
  }
}

// ---- Sizes at the screen's density, beside the system's own box ----
//
// The Windows tests run at 96 pixels per inch and again at 120, 144 and 192 (the screen_dpi
// tests): at each the box's lines and buttons are those of the system's own box within a few
// pixels, and nothing in it is cut or overlaps.

// The system's box draws its text in a static control of this identifier.
constexpr int32_t SystemBoxTextId = 0xFFFF;
const std::u16string ThreeLines = u"The first line of the message\nSecond line\nThird line";

int32_t ScreenDensity() { return plat::WindowPixelsPerInch(nullptr); }
// A few pixels at 96 pixels per inch, as many more as the screen is denser.
int32_t FewPixels(int32_t AtDesign) { return plat::MulDiv(AtDesign, ScreenDensity(), 96); }

// A box as it showed: the height of a line of its text, the sizes of its buttons in their
// order, where its text's control lies in its client area and what that area showed.
struct TShownBox {
  int32_t LineHeight = 0;
  std::vector<TPoint> Buttons;
  TRect Text;
  TBitmap Client;
};

// The pixels of a window's client area as the screen shows them, painted first.
void CaptureClient(plat::TWndHandle Wnd, TBitmap& Bmp) {
  const TRect r = plat::ClientRectOf(Wnd);
  plat::UpdateWindowNow(Wnd);
  ASSERT_TRUE(Bmp.SetSize(r.Width(), r.Height()));
  ASSERT_TRUE(Bmp.CopyFromWindow(Wnd));
}

// The system's own box of these flags over the three lines; Ids: its buttons.
void ShowSystemBox(uint32_t Flags, const std::vector<int32_t>& Ids, TShownBox& Box) {
  plat::TDialogDriver driver(u"System box", [&](plat::TDialogControls& D) {
    TRect text;
    ASSERT_TRUE(plat::WindowRect(D.Control(SystemBoxTextId), text));
    Box.LineHeight = text.Height() / 3;
    const TPoint origin = plat::ClientToScreenOf(D.Dialog(), TPoint{0, 0});
    Box.Text = TRect{text.Left - origin.X, text.Top - origin.Y, text.Right - origin.X,
                     text.Bottom - origin.Y};
    for (int32_t id : Ids) {
      TRect r;
      ASSERT_TRUE(plat::WindowRect(D.Control(id), r));
      Box.Buttons.push_back(TPoint{r.Width(), r.Height()});
    }
    CaptureClient(D.Dialog(), Box.Client);
    D.Click(Ids.front());
  });
  plat::SystemMessageBox(nullptr, ThreeLines.c_str(), u"System box", Flags);
  EXPECT_TRUE(driver.Acted());
}

// The library's box of these codes over the three lines.
void ShowLibraryBox(const std::vector<int32_t>& Codes, TShownBox& Box) {
  TMessageDialog d(nullptr, ThreeLines, u"Library box", {}, nullptr, {}, u"");
  for (int32_t c : Codes) d.InsertButton(c);
  plat::TDialogDriver driver(u"Library box", [&](plat::TDialogControls& D) {
    Box.LineHeight = d.Memo()->ClientRect().Height() / 3;
    Box.Text = d.Memo()->BoundsRect();
    for (TOWLButton* b : d.Buttons()) Box.Buttons.push_back(TPoint{b->Width(), b->Height()});
    CaptureClient(D.Dialog(), Box.Client);
    D.Click(d.Buttons().front()->Attr().Id);
  });
  d.Execute();
  EXPECT_TRUE(driver.Acted());
}

// The smallest rectangle inside R that holds every pixel of text: those much darker than the
// face the text is drawn on (R's top-left pixel).
TRect InkIn(const TBitmap& B, const TRect& R) {
  auto luma = [](uint32_t P) {
    return static_cast<int32_t>((P >> 16 & 0xFF) * 3 + (P >> 8 & 0xFF) * 6 + (P & 0xFF)) / 10;
  };
  const int32_t face = luma(B.Pixel(R.Left, R.Top));
  TRect ink{R.Right, R.Bottom, R.Left, R.Top};
  for (int32_t y = std::max(R.Top, 0); y < std::min(R.Bottom, B.Height()); ++y)
    for (int32_t x = std::max(R.Left, 0); x < std::min(R.Right, B.Width()); ++x)
      if (luma(B.Pixel(x, y)) < face - 96) {
        ink.Left = std::min(ink.Left, x);
        ink.Top = std::min(ink.Top, y);
        ink.Right = std::max(ink.Right, x + 1);
        ink.Bottom = std::max(ink.Bottom, y + 1);
      }
  return ink;
}

// With TBX_SCREENSHOTS naming a folder, the two client areas side by side as a bitmap file
// of that name there, to look at; the tests measure what they need.
void SaveSideBySide(const TBitmap& Left, const TBitmap& Right, const std::string& Name) {
  const char* dir = std::getenv("TBX_SCREENSHOTS");
  if (!dir || !*dir) return;
  constexpr int32_t Gap = 16;
  constexpr uint32_t Grey = 0x808080;
  const int32_t w = Left.Width() + Gap + Right.Width();
  const int32_t h = std::max(Left.Height(), Right.Height());
  std::vector<uint32_t> px(static_cast<size_t>(w) * h, Grey);
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < Left.Width() && y < Left.Height(); ++x) px[y * w + x] = Left.Pixel(x, y);
    for (int32_t x = 0; x < Right.Width() && y < Right.Height(); ++x)
      px[y * w + Left.Width() + Gap + x] = Right.Pixel(x, y);
  }
  // A top-down 32-bit bitmap file: file header, information header, pixels.
  std::string file;
  auto put = [&file](uint32_t V, int Bytes) {
    for (int i = 0; i < Bytes; ++i) file.push_back(static_cast<char>(V >> (8 * i)));
  };
  const uint32_t pixelBytes = static_cast<uint32_t>(px.size() * 4);
  file += "BM";
  put(54 + pixelBytes, 4), put(0, 4), put(54, 4);
  put(40, 4), put(static_cast<uint32_t>(w), 4), put(static_cast<uint32_t>(-h), 4);
  put(1, 2), put(32, 2), put(0, 4), put(pixelBytes, 4), put(3780, 4), put(3780, 4), put(0, 4),
      put(0, 4);
  for (uint32_t p : px) put(p, 4);
  std::ofstream(std::string(dir) + "/" + Name, std::ios::binary) << file;
}

// The library's box over the system's: the same line height, buttons as tall within a few
// pixels and never narrower (within a few pixels as wide where the system sizes them to
// "Cancel", the widest of its captions), and the same text drawn as large.
TEST_F(MessageDialog, LinesAndButtonsAsLargeAsTheSystemsOwnBox) {
  const int32_t ppi = ScreenDensity();
  struct Row {
    const char* Name;
    uint32_t Flags;
    std::vector<int32_t> Ids, Codes;
    bool SizedToCancel;
  } rows[] = {
      {"OK", plat::mb::Ok, {plat::id::Ok}, {mbc::Ok}, false},
      {"OK, Cancel", plat::mb::OkCancel, {plat::id::Ok, plat::id::Cancel}, {mbc::Ok, mbc::Cancel},
       true},
      {"Yes, No, Cancel", plat::mb::YesNoCancel, {plat::id::Yes, plat::id::No, plat::id::Cancel},
       {mbc::Yes, mbc::No, mbc::Cancel}, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.Name << " at " << ppi << " pixels per inch");
    TShownBox system, library;
    ShowSystemBox(r.Flags, r.Ids, system);
    ShowLibraryBox(r.Codes, library);
    ASSERT_GT(system.LineHeight, 0);
    ASSERT_EQ(library.Buttons.size(), system.Buttons.size());
    EXPECT_NEAR(library.LineHeight, system.LineHeight, 1);
    for (size_t i = 0; i < system.Buttons.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_NEAR(library.Buttons[i].Y, system.Buttons[i].Y, FewPixels(3));
      if (r.SizedToCancel)
        EXPECT_NEAR(library.Buttons[i].X, system.Buttons[i].X, FewPixels(5));
      else
        EXPECT_GE(library.Buttons[i].X, system.Buttons[i].X - FewPixels(5));
    }
    // The three lines drawn: their ink as tall as in the system's box, and as wide within a
    // twentieth (at 144 pixels per inch Wine's box draws its text some 4% narrower than its
    // font measures it; ours draws it as measured).
    const TRect ink = InkIn(library.Client, library.Text);
    const TRect systemInk = InkIn(system.Client, system.Text);
    ASSERT_GT(systemInk.Height(), 2 * system.LineHeight);
    EXPECT_NEAR(ink.Height(), systemInk.Height(), 1);
    EXPECT_NEAR(ink.Width(), systemInk.Width(), systemInk.Width() / 20);
    std::printf("%d pixels per inch, %s: line %d (system %d), buttons %dx%d (system %dx%d), "
                "text %dx%d (system %dx%d)\n",
                ppi, r.Name, library.LineHeight, system.LineHeight, library.Buttons[0].X,
                library.Buttons[0].Y, system.Buttons[0].X, system.Buttons[0].Y, ink.Width(),
                ink.Height(), systemInk.Width(), systemInk.Height());
    if (&r == &rows[1])
      SaveSideBySide(library.Client, system.Client,
                     "message_boxes_" + std::to_string(ppi) + ".bmp");
  }
}

// A box with everything in it (text, a list, four buttons, the check box and the time left),
// as it shows: every control lies inside the box and clear of the others, the text has room
// for each of its lines, and each button's caption fits the button.
TEST_F(MessageDialog, NothingIsCutOrOverlaps) {
  int32_t index = 0;
  auto d = Box(ThreeLines, {}, {u"First choice", u"Second choice", u"Third"}, &index);
  for (int32_t c : {mbc::Yes, mbc::No, mbc::Cancel}) d->InsertButton(c);
  d->InsertHelpButton(5);
  d->SetTimeout(90);
  d->AddDontShowAgain(u"TarbenixTest\\NothingCut");
  const int32_t ppi = ScreenDensity();
  SCOPED_TRACE(testing::Message() << ppi << " pixels per inch");
  TBitmap shot, none;
  plat::TDialogDriver driver(u"Caption", [&](plat::TDialogControls& D) {
    const TRect client = plat::ClientRectOf(d->Handle());
    std::vector<TControl*> shown;
    for (int32_t i = 0; i < d->ControlCount(); ++i)
      if (d->Controls(i)->Visible()) shown.push_back(d->Controls(i));
    EXPECT_GE(shown.size(), 9u); // icon, text, list, four buttons, check box, time left
    auto name = [](TControl* C) {
      return plat::Utf16ToUtf8(std::u16string(C->ClassName()) + u" " + C->Caption());
    };
    for (size_t i = 0; i < shown.size(); ++i) {
      const TRect a = shown[i]->BoundsRect();
      SCOPED_TRACE(name(shown[i]));
      EXPECT_GE(a.Left, 0);
      EXPECT_GE(a.Top, 0);
      EXPECT_LE(a.Right, client.Right);
      EXPECT_LE(a.Bottom, client.Bottom);
      for (size_t j = i + 1; j < shown.size(); ++j) {
        const TRect b = shown[j]->BoundsRect();
        EXPECT_FALSE(a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom)
            << name(shown[j]);
      }
    }
    EXPECT_EQ(d->Memo()->ClientRect().Height(), 3 * ScreenTextExtent(d->Memo()->Font(), u"A").Y);
    for (TOWLButton* b : d->Buttons()) {
      std::u16string caption = b->Caption();
      std::erase(caption, u'&');
      SCOPED_TRACE(plat::Utf16ToUtf8(caption));
      const TPoint e = ScreenTextExtent(b->Font(), caption);
      // The caption with room for the button's edges and its focus frame on either side.
      EXPECT_LE(e.X + 2 * FewPixels(4), b->Width());
      EXPECT_LE(e.Y + 2 * FewPixels(2), b->Height());
    }
    CaptureClient(D.Dialog(), shot);
    D.Click(plat::id::Cancel);
  });
  EXPECT_EQ(d->Execute(), mbc::Cancel);
  EXPECT_TRUE(driver.Acted());
  SaveSideBySide(shot, none, "message_box_everything_" + std::to_string(ppi) + ".bmp");
}

} // namespace
