/*
 * Shows a modal message box built from the library's own controls and gives back the code of the
 * button that ended it. NewMessageDialog turns a parameter record into buttons, flags and icon.
 * SetupWindow then measures the captions and the text, hands the sizes to LayOutMessageDialog,
 * places the controls and starts the timers, so buttons and options have to be set before the
 * window is made. While the box is open, Dispatch and DefChildProc turn clicks, timer ticks and
 * menu commands into method calls. EndDlg stores the answers, and ShowModal can answer from a
 * stored one without opening the box.
 */
#include <algorithm>
#include <string>

#include "core/zyxreg.h"
#include "core/zyxwinutils.h"
#include "core/zyxsys.h"
#include "gui/controls/zyxdialog.h"
#include "resources/msgdialog_ids.h"
#include "gui/winobj/checkbox_size.h"
#include "gui/winobj/msgdialog.h"
#include "gui/winobj/owlbutton.h"
#include "gui/winobj/owlcheckbox.h"
#include "gui/winobj/owlstatic.h"
#include "gui/vcl/forms.h"
#include "platform/dlgres.h"
#include "platform/resources.h"
#include "platform/gdi.h"
#include "platform/gdicalls.h"
#include "platform/msgbox.h"
#include "platform/tick.h"
#include "platform/winctl.h"
#include "platform/wndsys.h"

namespace {
constexpr int32_t idMemo = MsgDialogTextId, idCheckBox = MsgDialogCheckBoxId,
                  idTimeText = MsgDialogTimeTextId, idHelp = MsgDialogHelpId;
// Identifiers of the window's timers; Dispatch tells the ticks apart by them in WParam.
constexpr uintptr_t timerCountDown = 1, timerBeep = 2;
// One line's width: DT_CALCRECT, DT_SINGLELINE, DT_EXPANDTABS and DT_NOPREFIX.
constexpr uint32_t dtLineFlags = 0x0C60;
// Commands added to the system menu, below 0xF000 where the system's own SC_ values start. The
// keyboard shortcuts send the same commands.
constexpr uintptr_t cmCopyWhole = 0x6001, cmCopySelected = 0x6002;
constexpr int32_t smCxScreen = 0, smCyScreen = 1, smCxIcon = 11, smCyIcon = 12;
// The system's standard icons.
constexpr int32_t idiHand = 32513, idiQuestion = 32514, idiExclamation = 32515,
                  idiAsterisk = 32516;

// The information code and any code not named here get the asterisk icon.
int32_t SystemIconOf(int32_t IconCode) {
  switch (IconCode) {
  case mbc::IconWarning: return idiExclamation;
  case mbc::IconError: return idiHand;
  case mbc::IconQuestion: return idiQuestion;
  default: return idiAsterisk;
  }
}

// Every line break (CR, LF, or a pair in either order) as one Replacement.
std::u16string ConvertLineBreaks(const std::u16string& S, std::u16string_view Replacement) {
  std::u16string r;
  for (size_t i = 0; i < S.size(); ++i) {
    char16_t c = S[i];
    if (c == u'\r' || c == u'\n') {
      // The second character is skipped only if it differs from the first, so a pair is one break
      // and a doubled character is two: "a\r\n\nb" gives a, Replacement, Replacement, b.
      if (i + 1 < S.size() && (S[i + 1] == u'\r' || S[i + 1] == u'\n') && S[i + 1] != c) ++i;
      r += Replacement;
    } else {
      r.push_back(c);
    }
  }
  return r;
}

// Elements carry flags beside their code, so each goes through CodeOf before it is compared.
bool HasCodeIn(const std::vector<int32_t>& Codes, int32_t Code) {
  return std::any_of(Codes.begin(), Codes.end(), [&](int32_t e) { return mbc::CodeOf(e) == Code; });
}

// Knows only CR LF as a break, which is what the constructor makes of every break in the text. The
// result has at least one element: an empty text gives one empty line, and a text that ends with a
// break gives an empty last line.
std::vector<std::u16string> SplitLines(const std::u16string& S) {
  std::vector<std::u16string> lines;
  size_t start = 0;
  for (;;) {
    size_t p = S.find(u"\r\n", start);
    if (p == std::u16string::npos) {
      lines.push_back(S.substr(start));
      return lines;
    }
    lines.push_back(S.substr(start, p - start));
    start = p + 2;
  }
}

// Digits and the minus sign have the same values in char and char16_t, so copying character by
// character is exact.
std::u16string DecimalText(int32_t N) {
  const std::string s = std::to_string(N);
  return std::u16string(s.begin(), s.end());
}

// The sizes are one record shared by all boxes, filled at the first call. A MaxW of 0 marks it as
// not filled yet; the constructor scales it to the font afterwards.
TMessageDialogMetrics& Metrics() {
  TMessageDialogMetrics& m = MessageDialogMetrics();
  if (m.MaxW == 0)
    m.Init(plat::SystemMetric(smCxScreen), plat::SystemMetric(smCyScreen),
           plat::SystemMetric(smCxIcon), plat::SystemMetric(smCyIcon), CheckBoxGlyphWidth(),
           CheckBoxGlyphHeight());
  return m;
}

// Measures a text control's text as the dialog lays it out.
void MeasureMessageText(TMessageText& C, int32_t& W, int32_t& H, int32_t& TW, int32_t& TH) {
  // The control's present width is where the fitting starts, so the caller must have set its
  // bounds before.
  W = C.ClientRect().Width();
  TWndHandle wnd = C.Handle();
  plat::TDCHandle dc = plat::WindowDC(wnd);
  // WM_GETFONT answers null for a control that uses the system font. Nothing is selected then, and
  // the release below has nothing to put back.
  auto font =
      reinterpret_cast<plat::TFontHandle>(plat::SendWindowMsg(wnd, plat::wm::GetFont, 0, 0));
  plat::TFontHandle old = font ? plat::SelectFontInto(dc, font) : nullptr;
  // Puts the former font back before the device context is released, however the function is left,
  // an exception from the measuring included.
  struct TRelease {
    TWndHandle W;
    plat::TDCHandle DC;
    plat::TFontHandle Old;
    ~TRelease() {
      if (Old) plat::SelectFontInto(DC, Old);
      plat::ReleaseWindowDC(W, DC);
    }
  } release{wnd, dc, old};
  // The left margin is in the low word and the right one in the high word: 0x00030004 means 4 and
  // 3, together 7.
  const auto margins = static_cast<uint32_t>(plat::SendWindowMsg(wnd, plat::em::GetMargins, 0, 0));
  plat::TTextMetricW tm;
  if (!plat::Gdi().GetTextMetricsW(dc, tm)) tm = plat::TTextMetricW{};
  // Wrapped as the control wraps it (at blanks only), each line measured as it draws it.
  auto widthOf = [&](std::u16string_view Piece) {
    TRect r{0, 0, 0, 0};
    plat::DrawTextIn(dc, std::u16string(Piece), r, dtLineFlags, 0, 0xFFFFFF);
    return r.Right;
  };
  // A word wider than the area asked for (a long file's path) widens it, up to the widest
  // the text may be: it is cut only past that.
  const int32_t marginsWidth =
      static_cast<int32_t>(margins & 0xFFFF) + static_cast<int32_t>(margins >> 16);
  // With a MaxW of 600 and margins of 7, a word of 700 gets 593 and is cut there, while a word of
  // 200 gets its 200.
  const int32_t wordRoom = std::min(WidestWord(TextToFit(C.Caption(), C.ForDetails), widthOf),
                                    Metrics().MaxW - marginsWidth);
  // Wraps for a trial width, never below wordRoom: asked for 150 with a widest word of 200 it
  // wraps at 200, asked for 300 it wraps at 300.
  auto measure = [&](std::u16string_view Text, int32_t Width) {
    return WrapAtBlanks(Text, std::max(Width, wordRoom), tm.tmHeight, widthOf);
  };
  FitMessageText(measure, Metrics(), C.Caption(), margins, C.ForDetails, tm.tmHeight,
                 tm.tmExternalLeading, W, H, TW, TH);
}

// The memo's scroll bars are styles of its window: a change makes the window again, as
// the family does when its properties change.
void SetScrollBars(TMessageText& C, TScrollStyle S) {
  // Without this check each layout would make the window anew even where nothing changes.
  if (C.ScrollBars == S) return;
  C.ScrollBars = S;
  // The control has another window from here on: a handle taken before the call must not be used
  // after it.
  C.RecreateWnd();
}

} // namespace

// The title bar is drawn in the system's caption font, not in the dialog's, so the width is taken
// in that one. The dialog's font stands in where the system's metrics, the font or the screen's
// device context cannot be had.
int32_t CaptionTextWidth(TFont& DialogFont, const std::u16string& Caption) {
  plat::TNonClientMetrics ncm{};
  ncm.cbSize = sizeof(ncm);
  if (!GetNonClientMetricsRec(ncm)) return ScreenTextExtent(DialogFont, Caption).X;
  plat::IGdi& gdi = plat::Gdi();
  plat::TGdiObject font = gdi.CreateFontIndirectW(plat::LogFontOf(ncm.lfCaptionFont));
  plat::TDCHandle dc = plat::WindowDC(nullptr);
  // One of the two may exist without the other, so each is given back on its own before falling
  // back.
  if (!font || !dc) {
    if (dc) plat::ReleaseWindowDC(nullptr, dc);
    if (font) gdi.DeleteObject(font);
    return ScreenTextExtent(DialogFont, Caption).X;
  }
  plat::TGdiObject old = gdi.SelectObject(dc, font);
  const int32_t w = plat::TextExtentOf(dc, Caption).X;
  // GDI does not delete a font that is still selected in a device context, so the old one goes
  // back first.
  gdi.SelectObject(dc, old);
  plat::ReleaseWindowDC(nullptr, dc);
  gdi.DeleteObject(font);
  return w;
}

// ---- TMessageText ----

TMessageText::TMessageText(TWinControl* AParent, const std::u16string& Text, bool AForDetails)
    : TOWLMemo(AParent) {
  InitByData(AParent, idMemo, Text, 0, 0, 0, 0);
  AddStyle(plat::ws::Child | plat::ws::Visible | 0x4 /* ES_MULTILINE */);
  SetCaption(Text);
  ForDetails = AForDetails;
  // Read-only rather than disabled, so that the user can still select text for the copy command.
  SetReadOnly(true);
  // The message takes the dialog's colour and looks like a plain label; the details keep a colour
  // of their own, and CreateParams leaves them their border.
  if (!ForDetails) SetParentColor(true);
  TabStop = false;
  WordWrap = true;
  WantReturns = false;
}

// Runs for each window made for the control, so what it sets holds also after SetScrollBars has
// the window made again.
void TMessageText::CreateParams(TCreateParams& Params) {
  TOWLMemo::CreateParams(Params);
  if (!ForDetails) {
    Params.ExStyle &= ~0x200u; // WS_EX_CLIENTEDGE
    Params.Style &= ~plat::ws::Border;
  }
  // Both bits are cleared first, so that one of them at most is set, according to Alignment;
  // left-aligned text has neither.
  Params.Style &= ~(plat::es::Center | plat::es::Right);
  if (Alignment == TAlignment::taCenter) Params.Style |= plat::es::Center;
  if (Alignment == TAlignment::taRightJustify) Params.Style |= plat::es::Right;
}

// The rule to break at blanks belongs to the window and must be given to each new one. Without it
// the control would wrap differently from WrapAtBlanks, and the measured height would not fit its
// lines.
void TMessageText::CreateWnd() {
  TOWLMemo::CreateWnd();
  if (HandleAllocated()) plat::WrapEditAtBlanksOnly(Handle());
}

// ---- TMessageCheckList ----

TMessageCheckList::TMessageCheckList(TWinControl* AOwner) : TZYXCustomCheckGroup(AOwner) {
  DoNotShowCaption = true;
  SetParent(AOwner);
}

void TMessageCheckList::AssignItems(const std::vector<std::u16string>& Items) {
  TStringList l;
  for (const auto& s : Items) l.Add(s);
  SetItems(l);
}

// Radio buttons answer with the index of the chosen item, check boxes with a mask in which bit i
// stands for item i: items 0 and 2 checked give 1 + 4 = 5. The limit on the items keeps the shift
// inside the 32-bit value.
int32_t TMessageCheckList::CheckedItem() const {
  if (CheckType() == TZYXCheckGroupType::cgtRadioButton) return ItemIndex();
  int32_t mask = 0;
  for (int32_t i = 0; i < std::min(ButtonCount(), MaxCheckListItems); ++i)
    if (GetItemChecked(i)) mask |= 1 << i;
  return mask;
}

// The inverse of CheckedItem. For check boxes it sets each item either way, so 5 checks items 0
// and 2 and clears item 1.
void TMessageCheckList::SetCheckedItem(int32_t Value) {
  if (CheckType() == TZYXCheckGroupType::cgtRadioButton) {
    SetItemIndex(Value);
    return;
  }
  for (int32_t i = 0; i < std::min(ButtonCount(), MaxCheckListItems); ++i)
    SetItemChecked(i, (Value >> i) & 1);
}

// Takes both the line of text and the glyph into account, since either can be the taller one
// depending on font and screen density.
int32_t TMessageCheckList::ItemHeight() {
  return MessageListItemHeight(ScreenTextExtent(Font(), u"T").Y, CheckBoxGlyphHeight());
}

// Follows from the widest item, so the items must be assigned first; without items the widest
// counts as 0.
int32_t TMessageCheckList::SuggestOptimalClientWidth() {
  int32_t widest = 0;
  for (int32_t i = 0; i < Items().Count(); ++i)
    widest = std::max(widest, ScreenTextExtent(Font(), Items()[i]).X);
  return MessageListOptimalWidth(widest, Items().Count(), CheckBoxGlyphWidth());
}

// Depends on the columns set at the time of the call.
int32_t TMessageCheckList::SuggestOptimalClientHeight() {
  return MessageListOptimalHeight(Items().Count(), Columns(), ItemHeight());
}

// ---- TMessageDialog ----

TMessageDialog::TMessageDialog(TWndHandle Owner, const std::u16string& Text,
                               const std::u16string& Caption,
                               const std::vector<std::u16string>& List, int32_t* ListIndex,
                               const std::vector<int32_t>& Codes, const std::u16string& Details)
    : TDialog(nullptr, ConvertLineBreaks(Caption, u" ")) {
  Position = TPosition::poOwnerFormCenter;
  // The system's own boxes' font at the density of the window it comes up over; the sizes
  // follow from it.
  AssignDialogFont(Font(), plat::WindowPixelsPerInch(Owner));
  TMessageDialogMetrics& m = Metrics();
  // Must come after the font is assigned, as the scale follows from the height of its text.
  // Pending says that the shared sizes still wait for this.
  if (m.Pending) m.Scale(ScreenTextHeight(Font()));
  SetParentWindow(Owner);
  SetVisible(false);
  // Lets the form see keys before the focused control, without which OnKeyDown would miss them
  // while a button or the list has the focus.
  KeyPreview = true;
  FMemo = InDialogFont(new TMessageText(this, ConvertLineBreaks(Text, u"\r\n"), false));
  FDetails = ConvertLineBreaks(Details, u"\r\n");
  if (!FDetails.empty()) {
    fDetailsMemo = InDialogFont(new TMessageText(this, FDetails, true));
    // Stays hidden until ShowDetails; LayoutDetails calls that at once if the details were left
    // open for this caption.
    fDetailsMemo->SetVisible(false);
  }
  FImage = new TOWLImage(this, 0);
  FImage->SetBounds(m.M, m.M, m.IW, m.IH);
  // The icon of a box for which SetIcon is never called.
  FImage->SetIcon(plat::LoadSystemIcon(idiAsterisk));
  SetWindowStyle(WindowStyle() | plat::ws::SysMenu);
  // SetupWindow reads the list codes from this copy later.
  FFlags = Codes;
  const bool checkBoxes = HasCodeIn(Codes, mbc::ListCheckBoxes);
  FList = List;
  // Each check box needs a bit of the answer's mask, so the items past the limit are dropped: of
  // 40 items the first 31 stay. A radio list is not cut, as its answer is an index.
  if (checkBoxes && FList.size() > static_cast<size_t>(MaxCheckListItems))
    FList.resize(MaxCheckListItems);
  // Points to the caller's variable, which must live as long as the dialog: it is written here, in
  // EndDlg and in ShowModal.
  FListIndex = ListIndex;
  if (!FList.empty()) FListBox = InDialogFont(new TMessageCheckList(this));
  // Brings the caller's value into range before anything uses it, against the list as cut above;
  // -5 for a check box list becomes 0.
  if (FListIndex)
    *FListIndex = ClampListChoice(*FListIndex, static_cast<int32_t>(FList.size()), checkBoxes);
  OnKeyDown = [this](TCustomForm*, uint32_t Key, bool& Handled) {
    // Exactly Ctrl held.
    const bool ctrl = plat::KeyIsDown(plat::vk::Control) && !plat::KeyIsDown(plat::vk::Shift) &&
                      !plat::KeyIsDown(plat::vk::Menu);
    if (ctrl && Key == 'A') {
      // Sent as the system menu's command, so that the key and the menu item take the same way
      // through Dispatch.
      Perform(plat::wm::SysCommand, cmCopyWhole, 0);
      Handled = true;
    } else if (ctrl && Key == 0x2D /* Insert */) {
      Perform(plat::wm::SysCommand, cmCopySelected, 0);
      Handled = true;
    }
  };
}

// The timers belong to the window, so there is nothing to stop if it was never made or is gone
// already.
TMessageDialog::~TMessageDialog() {
  if (HandleAllocated()) {
    plat::StopWindowTimer(Handle(), timerCountDown);
    plat::StopWindowTimer(Handle(), timerBeep);
  }
}

// Looks up by message box code, while ButtonOfId looks up by window identifier. The two are
// numbered differently: notifications, FDefaultButtonID and stored choices hold identifiers,
// parameters and results hold codes.
TOWLButton* TMessageDialog::ButtonOfCode(int32_t Code) const {
  for (TOWLButton* b : FButtonList)
    if (WinIdToMsgBoxId(b->Attr().Id) == Code) return b;
  return nullptr;
}

TOWLButton* TMessageDialog::ButtonOfId(int32_t Id) const {
  for (TOWLButton* b : FButtonList)
    if (b->Attr().Id == Id) return b;
  return nullptr;
}

// The order of the calls is the order of FButtonList, which decides the place in the row and which
// button is taken where several would do.
void TMessageDialog::AddButton(TOWLButton* B, int32_t Element) {
  InDialogFont(B);
  B->Cancel = (Element & mbc::FlagEscape) != 0;
  if (Element & mbc::FlagBold) B->Font().Style |= fsBold;
  FButtonList.push_back(B);
}

// Codes outside the range and codes the box already has are ignored, so of two elements with one
// code the first one's flags count.
void TMessageDialog::InsertButton(int32_t Element) {
  const int32_t code = mbc::CodeOf(Element);
  if (code < mbc::Ok || code > mbc::Details || ButtonOfCode(code)) return;
  const TMessageDialogMetrics& m = Metrics();
  auto* b = TOWLButton::CreateByData(this, MsgBoxIdToWinId(code), MessageButtonCaption(code), 0, 0,
                                     m.BW, m.BH, (Element & mbc::FlagDefault) != 0);
  b->Default = (Element & mbc::FlagDefault) != 0;
  if (code == mbc::YesToAll || code == mbc::NoToAll) {
    // The glyph is copied into the button; a missing one leaves it without.
    auto dib = plat::FindModuleResource(rtBitmap, code == mbc::YesToAll ? u"YesToAllBitmap"
                                                                        : u"NoToAllBitmap");
    int32_t w = 0, h = 0;
    if (dib && plat::PackedDibSize(*dib, w, h) && b->Glyph().SetSize(w, h))
      plat::StretchPackedDib(b->Glyph().Canvas().Handle(), TRect{0, 0, w, h}, *dib);
  }
  AddButton(b, Element);
}

void TMessageDialog::InsertHelpButton(int32_t Topic) {
  // Code 11 may have made the help button already: the dialog takes the topic as from
  // a new help button, and the box does not show two.
  if (ButtonOfId(idHelp)) {
    // The topic is narrowed to 16 bits here; 1234 passes unchanged.
    TakeHelpTopicFromButton(static_cast<uint16_t>(Topic));
    return;
  }
  const TMessageDialogMetrics& m = Metrics();
  // The topic is handed over in the place of the caption, as decimal digits: 1234 as "1234".
  auto* b = TOWLButton::CreateByData(this, idHelp, DecimalText(Topic), 0, 0, m.BW,
                                     m.BH, false);
  // Does not go through AddButton, as there is no element whose Escape or bold flag could apply.
  FButtonList.push_back(InDialogFont(b));
}

void TMessageDialog::InsertCustomButton(const std::u16string& ACaption, int32_t Element) {
  const int32_t code = mbc::CodeOf(Element);
  // NewMessageDialog may ask for the button twice, at its code and again after all codes; the
  // second call ends here.
  if (ButtonOfCode(code)) return;
  const TMessageDialogMetrics& m = Metrics();
  // The button grows with its caption plus a fifth of the standard width: with a BW of 75, a
  // caption of 100 gives 115, and one of 30 keeps 75.
  const int32_t w = ScreenTextExtent(Font(), ACaption).X;
  auto* b = TOWLButton::CreateByData(this, MsgBoxIdToWinId(code), ACaption, 0, 0,
                                     std::max(m.BW, w + m.BW / 5), m.BH,
                                     (Element & mbc::FlagDefault) != 0);
  b->Default = (Element & mbc::FlagDefault) != 0;
  AddButton(b, Element);
}

void TMessageDialog::SetIcon(void* Icon) { FImage->SetIcon(Icon); }

void* TMessageDialog::IconHandle() const { return FImage->IconHandle(); }

// Completes the box once its buttons are known. The order matters: a missing button is added
// before the base class sets up the window, the text is measured after its first width is set, and
// details and centring come last because they need the final size.
void TMessageDialog::SetupWindow() {
  const TMessageDialogMetrics& m = Metrics();
  // 1. A box without buttons (help aside) can still be closed.
  if (std::all_of(FButtonList.begin(), FButtonList.end(),
                  [](TOWLButton* b) { return b->Attr().Id == idHelp; }))
    InsertButton(mbc::Cancel | mbc::FlagDefault | mbc::FlagEscape);
  // 2.
  TDialog::SetupWindow();
  // 3. The lone button.
  TOWLButton* lone = nullptr;
  // A button counts as alone also beside Help, so OK with Help gives OK. Help by itself does not
  // get here, as a Cancel button has just joined it.
  if (FButtonList.size() == 1) lone = FButtonList[0];
  if (FButtonList.size() == 2) {
    if (FButtonList[0]->Attr().Id == idHelp) lone = FButtonList[1];
    if (FButtonList[1]->Attr().Id == idHelp) lone = FButtonList[0];
  }
  // Enter and Escape both press the lone button.
  if (lone) {
    lone->Default = true;
    lone->Cancel = true;
  }
  const std::u16string checkText = DontShowAgainCaption(lone != nullptr, SessionalDSMA);
  // 4. The widths the row of buttons and the caption ask for.
  TMessageLayoutInput in;
  // Sizes go in by list order and l.Buttons comes back in the same order, so FButtonList must not
  // change before the buttons are placed.
  for (TOWLButton* b : FButtonList) {
    in.ButtonWidths.push_back(b->Width());
    in.ButtonHeights.push_back(b->Height());
  }
  const int32_t rowWidth = ButtonRowWidth(m, in.ButtonWidths);
  const int32_t captionWidth =
      CaptionRowWidth(CaptionTextWidth(Font(), Caption()), plat::SystemMetric(49 /* SM_CXSMICON */));
  // A first width from the buttons and the caption; the measuring below reads it back from the
  // control.
  FMemo->SetBounds(m.TL, m.M, MessageTextStartWidth(m, rowWidth, captionWidth), m.MinH);
  // 5. The text's area.
  MeasureMessageText(*FMemo, in.W, in.H, in.TW, in.TH);
  if (fDetailsMemo) {
    // Of the details only the width counts here, to make the box wide enough for them. Their
    // height is found in LayoutDetails.
    int32_t Wd = 0, Hd = 0, TWd = 0, THd = 0;
    MeasureMessageText(*fDetailsMemo, Wd, Hd, TWd, THd);
    in.W = std::max(in.W, Wd);
  }
  // 8. The list.
  const bool checkBoxes = HasCodeIn(FFlags, mbc::ListCheckBoxes);
  auto hasCode = [&](int32_t C) { return HasCodeIn(FFlags, C); };
  if (FListBox) {
    FListBox->SetCheckType(checkBoxes ? TZYXCheckGroupType::cgtCheckBox
                                      : TZYXCheckGroupType::cgtRadioButton);
    std::vector<std::u16string> shown;
    std::vector<bool> enabled;
    for (const auto& s : FList) {
      // A leading tilde marks a disabled item and is not shown: "~c" appears as a disabled "c". An
      // empty item is enabled.
      const bool en = s.empty() || s[0] != u'~';
      enabled.push_back(en);
      shown.push_back(en ? s : s.substr(1));
    }
    FListBox->AssignItems(shown);
    const int32_t value = FListIndex ? *FListIndex : 0;
    int32_t first = -1;
    bool any = false;
    for (int32_t i = 0; i < static_cast<int32_t>(shown.size()); ++i) {
      FListBox->SetItemEnabled(i, enabled[i]);
      if (enabled[i] && first < 0) first = i;
      // A value of 5 selects items 0 and 2 among check boxes; a value of 2 selects just item 2
      // among radio buttons. Without a caller's index nothing is selected.
      const bool selected = FListIndex && (checkBoxes ? ((value >> i) & 1) : i == value);
      const bool checked = selected && (enabled[i] || hasCode(mbc::ListDisabledChecked));
      if (checked) {
        any = true;
        if (checkBoxes)
          FListBox->SetItemChecked(i, true);
        else
          FListBox->SetItemIndex(i);
      }
    }
    // Asked after AssignItems, as the width comes from the items.
    in.ListOptimalWidth = FListBox->SuggestOptimalClientWidth();
    // Radio buttons start with a choice: the first enabled item if the caller's cannot be checked.
    // If all items are disabled, none is chosen.
    if (!checkBoxes && !any && first >= 0) FListBox->SetItemIndex(first);
    // The remembered choice, as far as the items it names may be checked.
    FListDSMAUsed = !FDontShowAgain.empty() && !hasCode(mbc::ListNoRestore) &&
                    ReadListIndex(FDontShowAgain, FListDSMAIndex);
    // Replaces the caller's choice. What may not be checked is left out: a stored 5 with item 2
    // disabled gives 1, which differs from the stored value, so ShowModal does not take the list
    // as restored.
    if (FListDSMAUsed) {
      const auto v = static_cast<uint32_t>(FListDSMAIndex);
      const int32_t n = static_cast<int32_t>(shown.size());
      auto mayCheck = [&](int32_t I) { return enabled[I] || hasCode(mbc::ListDisabledChecked); };
      if (checkBoxes) {
        for (int32_t i = 0; i < n; ++i) FListBox->SetItemChecked(i, ((v >> i) & 1) && mayCheck(i));
      } else if (FListDSMAIndex >= 0 && FListDSMAIndex < n && mayCheck(FListDSMAIndex)) {
        FListBox->SetItemIndex(FListDSMAIndex);
      }
    }
    in.ListCount = static_cast<int32_t>(shown.size());
    in.ListItemHeight = FListBox->ItemHeight();
    in.ListOneColumn = hasCode(mbc::ListOneColumn);
  }
  // 11, 12. The time left and the check box, as large as their captions in their fonts.
  if (FTimeoutInterval > 0) {
    const std::u16string text = TimeLeftCaption(FTimeoutInterval);
    // The position and size are provisional; the layout's rectangle replaces them below.
    FTimeText = InDialogFont(TOWLStatic::CreateByData(this, idTimeText, text, 0, 0, 100, 20, 0));
    // Made after the dialog's children: its window comes through the family's creation.
    FTimeText->OWLCreate();
    const TPoint e = ScreenTextExtent(FTimeText->Font(), text);
    in.HasTimeText = true;
    // An extent without height means the caption could not be measured, and the layout is told so.
    in.TimeMeasured = e.Y > 0;
    in.TimeCx = e.X;
    in.TimeCy = e.Y;
  }
  if (!FDontShowAgain.empty()) {
    FCheckBox = InDialogFont(
        TOWLCheckBox::CreateByData(this, idCheckBox, checkText, m.M, 0, 100, 20, nullptr));
    FCheckBox->OWLCreate();
    const TPoint e = ScreenTextExtent(FCheckBox->Font(), checkText);
    in.HasCheckBox = true;
    in.CheckMeasured = e.Y > 0;
    in.CheckCx = e.X;
    in.CheckCy = e.Y;
  }
  // 6 - 15. Everything in place.
  TMessageLayout l = LayOutMessageDialog(m, in);
  // Comes before the bounds and the line count, because it may replace the control's window.
  SetScrollBars(*FMemo, l.TextVScroll ? TScrollStyle::ssVertical : TScrollStyle::ssNone);
  FMemo->SetBoundsRect(l.Text);
  // The control has the last word on its lines: where it makes more than were measured (the
  // system's control may end a line a word early where the measure fitted it exactly), the
  // text grows to show them all, at the width it has.
  if (!l.TextVScroll) {
    // Asks for the handle afresh, as SetScrollBars may have changed it.
    const auto lines =
        static_cast<int32_t>(plat::SendWindowMsg(FMemo->Handle(), plat::em::GetLineCount, 0, 0));
    const int32_t shown = lines * ScreenTextHeight(FMemo->Font());
    // With lines of 16 pixels, room for 3 lines is 48; if the control makes 4, it needs 64, and
    // the layout runs again.
    if (shown > l.Text.Height()) {
      // The width is kept, so the lines do not wrap anew, while the second layout moves everything
      // below the text down.
      in.W = in.TW = l.Text.Width();
      in.H = in.TH = shown;
      l = LayOutMessageDialog(m, in);
      FMemo->SetBoundsRect(l.Text);
    }
  }
  if (FListBox) {
    FListBox->SetColumns(l.Columns);
    FListBox->SetBoundsRect(l.List);
  }
  if (FTimeText) FTimeText->SetBoundsRect(l.TimeText);
  if (FCheckBox) FCheckBox->SetBoundsRect(l.CheckBox);
  // The rectangles match the buttons by index, in the order their sizes were given.
  for (size_t i = 0; i < FButtonList.size(); ++i) FButtonList[i]->SetBoundsRect(l.Buttons[i]);
  TRect wr;
  plat::WindowRect(Handle(), wr);
  const TRect cr = plat::ClientRectOf(Handle());
  // The layout speaks of the client area, so the frame is added: a window of 316 by 239 around a
  // client area of 300 by 200 has a frame of 16 by 39, and a new client width of 400 gives a
  // window of 416.
  SetBounds(Left(), Top(), l.ClientWidth + wr.Width() - cr.Width(),
            l.ClientHeight + wr.Height() - cr.Height());
  // 16. A remembered choice ticks the box and makes its button the default.
  if (!FDontShowAgain.empty() && ReadDefaultChoice(FDontShowAgain, FDsmaParams, SessionalDSMA))
    if (TOWLButton* pressed = ButtonOfId(FDsmaParams.PressedID)) {
      // FCheckBox exists here, as it was made under the same condition on FDontShowAgain. A stored
      // button this box does not have leaves the box unticked.
      FCheckBox->SetChecked(true);
      // Cleared on all buttons first, so that the remembered one is the single default.
      for (TOWLButton* b : FButtonList) b->Default = false;
      pressed->Default = true;
    }
  // 17. The system menu: no sizing, Close only with a Cancel button, and the copy commands.
  {
    TWndHandle w = Handle();
    plat::DeleteSystemMenuCommand(w, plat::sc::TaskList);
    // The later position goes first, and both go before the commands below, because each deletion
    // moves the items after it up by one place.
    plat::DeleteSystemMenuPosition(w, 7);
    plat::DeleteSystemMenuPosition(w, 5);
    for (uint32_t c : {plat::sc::Maximize, plat::sc::Minimize, plat::sc::Size, plat::sc::Restore})
      plat::DeleteSystemMenuCommand(w, c);
    // Goes by the result and not by the Cancel property: a lone OK button answers Escape but does
    // not bring the Close item back.
    if (std::none_of(FButtonList.begin(), FButtonList.end(),
                     [](TOWLButton* b) { return b->ModalResult == mrCancel; }))
      plat::DeleteSystemMenuCommand(w, plat::sc::Close);
    // An empty item with identifier 0 serves as the separator before the copy commands.
    plat::AppendSystemMenuItem(w, 0, u"");
    plat::AppendSystemMenuItem(w, static_cast<uint32_t>(cmCopyWhole), LoadStrById(IDS_MD_COPY_WHOLE));
    plat::AppendSystemMenuItem(w, static_cast<uint32_t>(cmCopySelected), LoadStrById(IDS_MD_COPY_SELECTED));
  }
  // 18. Escape and default buttons.
  auto firstWith = [&](int32_t Result) -> TOWLButton* {
    for (TOWLButton* b : FButtonList)
      if (b->ModalResult == Result) return b;
    return nullptr;
  };
  // If no button takes Escape yet, Abort gets it, or else Ignore. A Yes and No box has neither, so
  // Escape presses nothing there.
  if (std::none_of(FButtonList.begin(), FButtonList.end(), [](TOWLButton* b) { return b->Cancel; })) {
    TOWLButton* e = firstWith(mrAbort);
    if (!e) e = firstWith(mrIgnore);
    if (e) e->Cancel = true;
  }
  // The first button marked as default wins, then Retry, then the first that is not Help: Abort,
  // Retry, Ignore without a mark opens on Retry, and Yes, No on Yes.
  TOWLButton* def = nullptr;
  for (TOWLButton* b : FButtonList)
    if (b->Default && !def) def = b;
  if (!def) def = firstWith(mrRetry);
  if (!def)
    for (TOWLButton* b : FButtonList)
      if (b->Attr().Id != idHelp && !def) def = b;
  if (def) {
    def->Default = true;
    SetActiveControl(def);
  }
  // CountDown presses the button with this identifier when the time is up; -1 means there is none.
  FDefaultButtonID = def ? def->Attr().Id : -1;
  // 19. Timers.
  if (FTimeoutInterval > 0) {
    // Ticks twice a second, so that the shown seconds follow the clock closely. The time itself is
    // computed from the tick count, and late ticks do not add up to an error.
    FRemainsTimer = plat::StartWindowTimer(Handle(), timerCountDown, 500);
    FStartTickCount = plat::TickCount32();
  }
  if (BeepForUser) {
    FBeepTimer = plat::StartWindowTimer(Handle(), timerBeep, 1000);
    // The first beep does not wait for the timer, but is left out where a remembered choice may
    // answer without showing the box.
    if (FDontShowAgain.empty() || FDsmaParams.Show) plat::Beep(plat::mb::IconAsterisk);
  }
  // 20. The list takes the focus; the details go under everything; the box in the middle
  // of its monitor's work area.
  if (FListBox) SetActiveControl(FListBox);
  // Needs all other controls in their final places, and may make the box taller, so the centring
  // follows it.
  LayoutDetails();
  CenterWindowOnMonitor(Handle());
}

void TMessageDialog::LayoutDetails() {
  if (!fDetailsMemo) return;
  const TMessageDialogMetrics& m = Metrics();
  int32_t bottom = 0;
  // The details go below the lowest of the other controls.
  for (int32_t i = 0; i < ControlCount(); ++i) {
    TControl* c = Controls(i);
    if (c != fDetailsMemo) bottom = std::max(bottom, c->Top() + c->Height());
  }
  const int32_t cw = plat::ClientRectOf(Handle()).Width();
  // The width is set first because the measuring wraps to it; the height is still the old one and
  // is replaced below.
  fDetailsMemo->SetBounds(m.M, bottom + m.M, cw - 2 * m.M, fDetailsMemo->Height());
  int32_t W = 0, H = 0, TW = 0, TH = 0;
  MeasureMessageText(*fDetailsMemo, W, H, TW, TH);
  const TDetailsLayout l = LayOutDetails(H, TH, fDetailsMemo->ClientRect().Width(), TW,
                                         plat::SystemMetric(3 /* SM_CYHSCROLL */));
  SetScrollBars(*fDetailsMemo, l.HScroll && l.VScroll ? TScrollStyle::ssBoth
                               : l.VScroll            ? TScrollStyle::ssVertical
                               : l.HScroll            ? TScrollStyle::ssHorizontal
                                                      : TScrollStyle::ssNone);
  // Set again after the scroll bars, now with the height the layout gave.
  fDetailsMemo->SetBounds(fDetailsMemo->Left(), fDetailsMemo->Top(), fDetailsMemo->Width(),
                          l.Height);
  // The choice is stored per caption, so boxes with the same caption share it.
  if (MakerRegReadBoolDef(ShowDetailsForKey, Caption(), false)) ShowDetails(true);
}

// Must be called with the state the details are not in, because the height changes at each call:
// showing twice in a row would add it twice. LayoutDetails calls it while they are hidden, and
// ToggleDetails passes the opposite of the present state.
void TMessageDialog::ShowDetails(bool Show) {
  if (!fDetailsMemo) return;
  MakerRegWriteBool(ShowDetailsForKey, Caption(), Show);
  fDetailsMemo->SetVisible(Show);
  // Details of 120 pixels with a margin of 10 make the box 130 taller, and 130 shorter when they
  // are hidden again.
  const int32_t delta = (fDetailsMemo->Height() + Metrics().M) * (Show ? 1 : -1);
  if (TOWLButton* b = ButtonOfCode(mbc::Details))
    b->SetCaption(DetailsButtonCaption(b->Caption(), Show));
  SetBounds(Left(), Top(), Width(), Height() + delta);
}

// Without details this passes false, and ShowDetails returns before it stores anything.
void TMessageDialog::ToggleDetails() { ShowDetails(fDetailsMemo && !fDetailsMemo->Visible()); }

void TMessageDialog::CountDown() {
  if (!FTimeText || FTimerStopped) return;
  // The unsigned difference stays right when the 32-bit tick count wraps round: from 0xFFFFFF00 to
  // 0x300 it is 0x400, that is 1024 ms or 1 second.
  int32_t elapsed = static_cast<int32_t>((plat::TickCount32() - FStartTickCount) / 1000);
  // The button is pressed after the last second has been shown: a timeout of 1 reads 00:00 at one
  // second and ends the box at two.
  if (elapsed > FTimeoutInterval) {
    elapsed = FTimeoutInterval;
    // The default button is pressed at once, as a click of it would.
    if (FDefaultButtonID != -1)
      for (TOWLButton* b : FButtonList)
        if (b->Attr().Id == FDefaultButtonID && b->HandleAllocated()) {
          // Carries the button's handle and a high word of 0, as a click does, so Dispatch treats
          // it the same way.
          Perform(plat::wm::Command, static_cast<uintptr_t>(FDefaultButtonID & 0xFFFF),
                  reinterpret_cast<intptr_t>(b->Handle()));
          break;
        }
  }
  FTimeText->SetCaption(TimeLeftCaption(FTimeoutInterval - elapsed));
  if (FTimeText->HandleAllocated()) plat::UpdateWindowNow(FTimeText->Handle());
}

// A click on the time left pauses the count-down, the next one resumes it. Nothing happens without
// a timer or when the box is marked UnInterruptable.
void TMessageDialog::TimeTextNotify() {
  if (!FRemainsTimer || UnInterruptable) return;
  FTimerStopped = !FTimerStopped;
  if (FTimerStopped) {
    const int32_t elapsed = static_cast<int32_t>((plat::TickCount32() - FStartTickCount) / 1000);
    // The rest becomes the new interval, in whole seconds: 90 paused after 10.4 seconds leaves 80,
    // and resuming counts those from a fresh start.
    FTimeoutInterval = std::max(0, FTimeoutInterval - elapsed);
  } else {
    FStartTickCount = plat::TickCount32();
  }
}

// Acts on clicks by control identifier: the time left pauses, Details opens or closes the details,
// and the other buttons end the box. Help is left to the base class.
void TMessageDialog::DefChildProc(TMessage& M) {
  if (M.Msg == plat::wm::Command) {
    const int32_t id = static_cast<int32_t>(M.WParam & 0xFFFF);
    if (id == idTimeText) {
      TimeTextNotify();
      return;
    }
    for (TOWLButton* b : FButtonList)
      if (b->Attr().Id == id && id != idHelp) {
        if (WinIdToMsgBoxId(id) == mbc::Details)
          ToggleDetails();
        else
          EndDlg(id);
        return;
      }
  }
  TDialog::DefChildProc(M);
}

// Sees the window's messages before the base class does; what it handles itself returns early and
// goes no further.
void TMessageDialog::Dispatch(TMessage& M) {
  const bool input = (M.Msg >= plat::wm::KeyFirst && M.Msg <= plat::wm::KeyLast) ||
                     (M.Msg >= plat::wm::MouseFirst && M.Msg <= plat::wm::MouseLast);
  // The first key or mouse message to arrive here ends the beeping for good, unless the box was
  // asked to beep on.
  if (FBeepTimer && !UnInterruptableBeep && input && HandleAllocated()) {
    plat::StopWindowTimer(Handle(), timerBeep);
    FBeepTimer = false;
  }
  if (M.Msg == plat::wm::Timer) {
    if (M.WParam == timerBeep) plat::Beep(plat::mb::Ok);
    if (M.WParam == timerCountDown) CountDown();
    return;
  }
  // A click of a button without a response of its own (any but OK, Cancel and Help):
  // the button's notification does not pass it on, so it is taken here.
  if (M.Msg == plat::wm::Command && M.LParam && (M.WParam >> 16) == 0) {
    // A high word of 0 is a click, and a set LParam means that it comes from a control and not
    // from a menu.
    const int32_t id = static_cast<int32_t>(M.WParam & 0xFFFF);
    if (id != plat::id::Ok && id != plat::id::Cancel && id != idHelp)
      for (TOWLButton* b : FButtonList)
        if (b->Attr().Id == id) {
          DefChildProc(M);
          return;
        }
  }
  if (M.Msg == plat::wm::SysCommand && (M.WParam == cmCopyWhole || M.WParam == cmCopySelected)) {
    if (M.WParam == cmCopyWhole)
      CopyWholeMessage();
    else
      CopySelectedText();
    return;
  }
  TDialog::Dispatch(M);
}

// Each line gets a break, the last one too, so "Message" is copied with a CR LF after it.
void TMessageDialog::Copy(const std::vector<std::u16string>& Lines) {
  std::u16string text;
  for (const auto& l : Lines) text += l + u"\r\n";
  // Setting the clipboard can fail, for instance while another program holds it open; the box then
  // simply stays as it is.
  try {
    // The system offers the Unicode text as 8-bit text of the code page too.
    plat::SetClipboardText(text);
  } catch (...) {
  }
}

void TMessageDialog::CopyWholeMessage() { Copy(SplitLines(FMemo->Caption())); }

// The selection's offsets count in the control's text with its CR LF breaks, so they cut the
// caption directly. With nothing selected the clipboard keeps what it had.
void TMessageDialog::CopySelectedText() {
  const int32_t start = FMemo->SelStart(), len = FMemo->SelLength();
  if (len <= 0) return;
  std::vector<std::u16string> lines =
      SplitLines(FMemo->Caption().substr(static_cast<size_t>(start), static_cast<size_t>(len)));
  // A selection that ends at the start of a line takes nothing of that line.
  if (lines.size() > 1 && lines.back().empty()) lines.pop_back();
  Copy(lines);
}

// Code is a window identifier. The answers are stored before the base class ends the dialog, while
// the controls can still be read.
void TMessageDialog::EndDlg(int32_t Code) {
  // Cancel leaves the stored list choice and the caller's index as they were.
  if (Code != plat::id::Cancel && FListBox) {
    const int32_t v = FListBox->CheckedItem();
    if (!FDontShowAgain.empty()) StoreListIndex(FDontShowAgain, v);
    if (FListIndex) *FListIndex = v;
  }
  // Only a check box the user could see and change speaks for the user.
  if (!FDontShowAgain.empty() && FCheckBox && FCheckBox->HandleAllocated()) {
    // An unticked box also deletes a choice stored earlier, so clearing the tick makes the
    // question come back.
    if (FCheckBox->Checked())
      StoreDefaultChoice(FDontShowAgain, Code, SessionalDSMA);
    else
      DeleteDefaultChoice(FDontShowAgain);
  }
  TDialog::EndDlg(Code);
}

// Relies on SetupWindow having run, which fills FDsmaParams and applies the remembered list
// choice.
int32_t TMessageDialog::ShowModal() {
  if (!FDontShowAgain.empty() && !FDsmaParams.Show) {
    // Collects what the remembered choice needs to be valid in this box: its button must be here,
    // and the list must have taken the stored value whole.
    TRememberedBox box;
    box.NeverRememberedNo = NoDSMAForNo;
    box.OffersPressed = ButtonOfId(FDsmaParams.PressedID) != nullptr;
    box.HasList = FListBox && FListIndex;
    // The list answers only with its remembered choice applied as it was stored.
    box.ListRestored = box.HasList && FListDSMAUsed && FListBox->CheckedItem() == FListDSMAIndex;
    const int32_t answer = RememberedAnswer(FDsmaParams, box);
    if (answer >= 0) {
      // The caller gets the stored list choice, just as if the user had made it.
      if (box.HasList) *FListIndex = FListDSMAIndex;
      return answer;
    }
  }
  const int32_t r = TDialog::ShowModal();
  // Negative results are no button identifiers and pass through unchanged.
  return r >= 0 ? WinIdToMsgBoxId(r) : r;
}

// The dialog keeps a pointer to P.InListIndex when there is a list, so P must outlive it.
std::unique_ptr<TMessageDialog> NewMessageDialog(TZYXMsgBoxParams& P, plat::TWndHandle Owner) {
  auto d = std::make_unique<TMessageDialog>(Owner, P.Text, P.Caption, P.List,
                                            P.List.empty() ? nullptr : &P.InListIndex,
                                            P.ButtonsAndFlags, P.Details);
  for (size_t i = 0; i < P.ButtonsAndFlags.size(); ++i) {
    const int32_t e = P.ButtonsAndFlags[i];
    const int32_t code = mbc::CodeOf(e);
    switch (code) {
    case mbc::Timeout:
      d->UnInterruptable = (e & mbc::FlagDefault) != 0;
      // The element after the timeout code is its number of seconds, not a code, and is consumed
      // here. A timeout code at the end of the list sets no time.
      if (i + 1 < P.ButtonsAndFlags.size()) d->SetTimeout(P.ButtonsAndFlags[++i]);
      break;
    // The element after this code is no button either and is skipped.
    case mbc::DetailsAfter: ++i; break;
    case mbc::Beep:
      d->BeepForUser = true;
      d->UnInterruptableBeep = (e & mbc::FlagDefault) != 0;
      break;
    case mbc::Sessional: d->SessionalDSMA = true; break;
    case mbc::NeverRememberedNo: d->NoDSMAForNo = true; break;
    case mbc::CenterText: d->CenterText(); break;
    case mbc::Custom:
      if (!P.CustomBtnCaption.empty()) d->InsertCustomButton(P.CustomBtnCaption, e);
      break;
    case mbc::SetOkCancel:
    case mbc::SetAbortRetryIgnore:
    case mbc::SetYesNoCancel:
    case mbc::SetYesNo:
    case mbc::SetRetryCancel:
      // A set code stands for several buttons, each added with the flags ButtonSetElements gives
      // it.
      for (int32_t b : ButtonSetElements(code)) d->InsertButton(b);
      break;
    default:
      // The remaining codes are no buttons: the list codes are read in SetupWindow, icon and
      // caption by MsgBoxLookOf below.
      if (code >= mbc::Ok && code <= mbc::Details) d->InsertButton(e);
    }
  }
  const TMsgBoxLook look = MsgBoxLookOf(P.ButtonsAndFlags);
  if (look.TopMost) d->SetExWindowStyle(d->ExWindowStyle() | plat::ws::ExTopMost);
  // The caller keeps its own icon: the dialog shows a copy. Without any icon the dialog
  // keeps its information icon.
  if (P.IconUser)
    d->SetIcon(plat::CopyIconHandle(P.IconUser));
  else if (look.IconCode != 0)
    d->SetIcon(plat::LoadSystemIcon(SystemIconOf(look.IconCode)));
  if (d->Caption().empty()) d->SetCaption(look.DefaultCaption);
  // Comes after the loop, so that a help button made by its code is found and given the topic.
  if (P.HelpID != 0) d->InsertHelpButton(P.HelpID);
  if (!P.DontShowMeAgainID.empty()) d->AddDontShowAgain(P.DontShowMeAgainID);
  // Adds the button where a caption was given without its code; if the loop already made it, the
  // call does nothing.
  if (!P.CustomBtnCaption.empty()) d->InsertCustomButton(P.CustomBtnCaption, mbc::Custom);
  return d;
}

// The dialog lives just for this call; the list choice comes back through P.InListIndex.
int32_t ShowMessageDialog(TZYXMsgBoxParams& P, plat::TWndHandle Owner) {
  std::unique_ptr<TMessageDialog> d = NewMessageDialog(P, Owner);
  if (Application) Application->Handle();
  return d->Execute();
}
