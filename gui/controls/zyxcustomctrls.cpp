/*
 * Implements an edit that checks its text through an exchangeable validator, a panel that can draw
 * itself as a group box, a help-aware button, a combo box with stored items and history, and a
 * group of check boxes or radio buttons. Typed and pasted text passes AcceptsInput, finished text
 * passes Validate, and the spin button steps through a range validator. The combo box fills itself
 * from TZYXInputHistory at its first paint. The check group rebuilds its buttons from its items
 * and lays them out once it has a window.
 */
#include "gui/controls/zyxcustomctrls.h"

#include <algorithm>

#include "core/strnum.h"
#include "core/zyxreg.h"
#include "gui/controls/zyx_input_hist.h"
#include "gui/vcl/forms.h"
#include "platform/msgbox.h"
#include "platform/resources.h"
#include "platform/winctl.h"
#include "resources/controls_ids.h"

// Stands until InitCustomCtrls replaces it with the width of the system's vertical scroll bar;
// UpdateEditRect reads it at each layout.
int32_t ZYXSpinButtonWidth = 15;

void InitCustomCtrls() { ZYXSpinButtonWidth = plat::SystemMetric(plat::SmCxVScroll); }

int32_t ScreenTextHeight(TFont& Font) { return ScreenTextExtent(Font, u"0").Y; }

// Measures on a device context of the screen, so no control needs a window yet. Without a context
// the extent is (0, 0).
TPoint ScreenTextExtent(TFont& Font, const std::u16string& Text) {
  plat::TDCHandle dc = plat::WindowDC(nullptr);
  if (!dc) return TPoint{};
  TCanvas canvas;
  canvas.SetHandle(dc);
  canvas.Font().Assign(Font);
  const TPoint e{canvas.TextWidth(Text), canvas.TextHeight(Text)};
  // The canvas lets go of the context before it is released, so it is not left with a dead handle.
  canvas.SetHandle(nullptr);
  plat::ReleaseWindowDC(nullptr, dc);
  return e;
}

namespace {

bool IsRangeValidator(const TZYXValidator& V) { return dynamic_cast<const TZYXRangeValidator*>(&V); }

std::unique_ptr<TZYXValidator> NewValidator(TZYXValidatorType Type, TObject* Control) {
  switch (Type) {
  case TZYXValidatorType::vtFilter: return std::make_unique<TZYXFilterValidator>(Control);
  case TZYXValidatorType::vtLongRange: return std::make_unique<TZYXLongRangeValidator>(Control);
  case TZYXValidatorType::vtRealRange: return std::make_unique<TZYXRealRangeValidator>(Control);
  case TZYXValidatorType::vtSimple:
  default: return std::make_unique<TZYXValidator>(Control);
  }
}

} // namespace

// ---- TZYXCustomEdit ----

TZYXCustomEdit::TZYXCustomEdit(TComponent* AOwner)
    : TCustomEdit(AOwner), FValidator(std::make_unique<TZYXValidator>(this)) {
  ControlStyle &= ~csSetCaption;
}

// The button goes first, while the validator and the edit that its click handlers use are still
// whole.
TZYXCustomEdit::~TZYXCustomEdit() { FButton.reset(); }

// Takes ownership of V; a null V changes nothing. The new validator inherits the last good text,
// or the edit's present text when there is none.
void TZYXCustomEdit::SetValidator(std::unique_ptr<TZYXValidator> V) {
  if (!V || V.get() == FValidator.get()) return;
  std::u16string carry = FValidator && !FValidator->LastGoodText().empty() ? FValidator->LastGoodText()
                                                                          : GetText();
  FValidator = std::move(V);
  // Stepping needs a range validator, so the spin function is switched off with any other kind.
  if (!IsRangeValidator(*FValidator)) SetUpDownEnabled(false);
  FValidator->SetLastGoodText(carry);
}

// Read from the class of the validator object, so there is no second record that could disagree
// with it. A class that is none of the three counts as vtSimple.
TZYXValidatorType TZYXCustomEdit::ValidatorType() const {
  if (dynamic_cast<const TZYXLongRangeValidator*>(FValidator.get())) return TZYXValidatorType::vtLongRange;
  if (dynamic_cast<const TZYXRealRangeValidator*>(FValidator.get())) return TZYXValidatorType::vtRealRange;
  if (dynamic_cast<const TZYXFilterValidator*>(FValidator.get())) return TZYXValidatorType::vtFilter;
  return TZYXValidatorType::vtSimple;
}

void TZYXCustomEdit::SetValidatorType(TZYXValidatorType Value) {
  if (Value == ValidatorType()) return;
  std::unique_ptr<TZYXValidator> v = NewValidator(Value, this);
  // These two settings survive the change of type, and SetValidator carries the last good text;
  // everything else starts with the new validator's defaults.
  v->SetCanBeEmpty(FValidator->CanBeEmpty());
  v->SetSuppressFill(FValidator->SuppressFill());
  SetValidator(std::move(v));
}

void TZYXCustomEdit::SetEditText(const std::u16string& Value) {
  Validate(Value);
  FValidator->SetLastGoodText(Value);
}

void TZYXCustomEdit::SetUpDownEnabled(bool Value) {
  if (Value == FUpDownEnabled) return;
  FUpDownEnabled = Value;
  if (!Value) {
    if (FButton) FButton->Hide();
  } else if (!IsRangeValidator(*FValidator)) {
    // Turning the function on brings its own range validator when the present one cannot step.
    // SetValidator does not switch it off again, because the new one is a range validator.
    SetValidator(std::make_unique<TZYXLongRangeValidator>(this));
  }
}

void TZYXCustomEdit::SetUpDownVisible(bool Value) {
  if (Value == UpDownVisible()) return;
  if (!Value) {
    FButton.reset();
    // The button is gone by now, so the text gets back the width it took.
    UpdateEditRect();
    return;
  }
  // Made without an owner, because FButton alone is to delete it.
  FButton = std::make_unique<TUpDown>(nullptr);
  FButton->FocusControl = this;
  FButton->OnUpClick = [this](TObject*) { UpClick(); };
  FButton->OnDownClick = [this](TObject*) { DownClick(); };
  FButton->SetVisible(Visible());
  FButton->SetEnabled(Enabled());
  FButton->SetParent(this);
  FUpDownEnabled = true;
  UpdateEditRect();
  if (!IsRangeValidator(*FValidator)) SetValidator(std::make_unique<TZYXLongRangeValidator>(this));
}

// Checks a finished text and puts it into the edit. A refused text gets one chance:
// OnValidatorCorrect may change the copy, which is then checked again. If that fails too,
// OnValidatorError is told and the edit keeps what it shows.
bool TZYXCustomEdit::Validate(const std::u16string& Text) {
  std::u16string copy = Text;
  if (FValidator->IsValid(copy)) {
    // The copy is what goes into the edit, with whatever IsValid or the handler made of it.
    SetTextChecked(copy);
    return true;
  }
  if (OnValidatorCorrect) {
    OnValidatorCorrect(this, copy);
    if (FValidator->IsValid(copy)) {
      SetTextChecked(copy);
      return true;
    }
  }
  if (OnValidatorError) OnValidatorError(this);
  return false;
}

void TZYXCustomEdit::SetTextChecked(const std::u16string& Text) {
  if (CheckTextChanged && GetText() == Text) return;
  TCustomEdit::SetText(Text);
}

// Checks a text that is still being entered. The validator works on a copy, so its own changes do
// not reach the caller; those that OnValidatorCorrect makes to Text do, even when the second check
// fails.
bool TZYXCustomEdit::AcceptsInput(std::u16string& Text) {
  std::u16string copy = Text;
  if (FValidator->IsValidInput(copy)) return true;
  if (!OnValidatorCorrect) return false;
  OnValidatorCorrect(this, Text);
  copy = Text;
  return FValidator->IsValidInput(copy);
}

void TZYXCustomEdit::Spin(bool Up) {
  if (ReadOnly()) {
    plat::Beep(plat::mb::Ok);
    return;
  }
  // This event comes before the validator and the text are read, so its handler can still change
  // either of them.
  if (TNotifyEvent& before = Up ? OnUpClick : OnDownClick) before(this);
  if (auto* range = dynamic_cast<TZYXRangeValidator*>(FValidator.get())) {
    std::u16string t = GetText();
    if (Up ? range->GetNextText(t) : range->GetPrevText(t)) SetTextChecked(t);
  }
  // Runs even when there was no next or previous value to step to.
  if (TNotifyEvent& after = Up ? OnAfterUpClick : OnAfterDownClick) after(this);
}

void TZYXCustomEdit::UpClick() { Spin(true); }
void TZYXCustomEdit::DownClick() { Spin(false); }

// Puts the type on the first line and the validator's own lines after it, joined by line breaks
// with none at the end. ReadValidator needs the type first to know which validator is to read the
// rest.
std::u16string TZYXCustomEdit::WriteValidator() {
  TZYXValidatorLines lines{u"ValidatorType=" + IntStr(static_cast<int32_t>(ValidatorType()))};
  FValidator->Serialize(true, lines);
  std::u16string text;
  for (const std::u16string& l : lines) text += (text.empty() ? u"" : u"\r\n") + l;
  return text;
}

void TZYXCustomEdit::ReadValidator(const std::u16string& Value) {
  TZYXValidatorLines lines;
  size_t start = 0;
  // Runs one past the end so that the last line is taken without a line break. A CR and an LF each
  // end a line and empty lines are dropped: "A\r\nB" gives "A" at i = 1, nothing at i = 2 and "B"
  // at i = 4.
  for (size_t i = 0; i <= Value.size(); ++i) {
    if (i < Value.size() && Value[i] != u'\r' && Value[i] != u'\n') continue;
    if (i > start) lines.push_back(Value.substr(start, i - start));
    start = i + 1;
  }
  bool ok = false;
  try {
    std::u16string type;
    int32_t t;
    // The range is checked before the cast, so that a stray number does not become a type.
    if (FindLineValue(lines, u"ValidatorType", type) && TryParseInt(type, t) && t >= 0 &&
        t <= static_cast<int32_t>(TZYXValidatorType::vtRealRange)) {
      SetValidatorType(static_cast<TZYXValidatorType>(t));
      ok = FValidator->Serialize(false, lines);
    }
  } catch (...) {
    ok = false;
  }
  // A missing or unknown type, a refused line or an exception all end here, so a half-read
  // validator does not stay in use.
  if (!ok) SetValidator(std::make_unique<TZYXValidator>(this));
}

// The lowest height that fits the edit's font with its borders. With a border of 1, a screen font
// 13 high and an own font 16 high it is 4 + 13 / 4 + 16 + 2 = 25. When AllowChangeSize is set, 0
// lifts the limit.
int32_t TZYXCustomEdit::GetMinHeight() {
  if (AllowChangeSize) return 0;
  TFont screenFont;
  int32_t s = ScreenTextHeight(screenFont), e = ScreenTextHeight(FFont);
  return 4 * plat::SystemMetric(plat::SmCyBorder) + std::min(s, e) / 4 + e + 2;
}

// Keeps the text clear of the spin button. In a client area 100 wide with a button of 15, the
// button takes 85 to 100 and the text ends at 83. Must run again whenever the button comes or goes
// or the size changes.
void TZYXCustomEdit::UpdateEditRect() {
  if (!FHandle) return;
  TRect client = plat::ClientRectOf(FHandle);
  int32_t right = client.Width() - 2;
  if (FButton) {
    FButton->SetBounds(client.Width() - ZYXSpinButtonWidth, 0, ZYXSpinButtonWidth, client.Height());
    right -= ZYXSpinButtonWidth;
  }
  TRect r{0, 0, right, client.Height() + 1};
  plat::SendWindowMsg(FHandle, plat::em::SetRectNP, 0, reinterpret_cast<intptr_t>(&r));
}

void TZYXCustomEdit::DoExit() {
  // The result is not used: a refused text is reported but does not keep the focus here.
  Validate(GetText());
  TCustomEdit::DoExit();
}

void TZYXCustomEdit::Dispatch(TMessage& M) {
  using namespace plat;
  switch (M.Msg) {
  case wm::Char: {
    if (UpDownOnly) return;
    const auto c = static_cast<char16_t>(M.WParam);
    // Escape, Tab, Backspace, form feed and Enter add no text, so they go to the edit unchecked,
    // as does anything typed with Ctrl held down.
    const bool control = c == 0 || c == 27 || c == 9 || c == 8 || c == 12 || c == 13;
    if (!control && !KeyIsDown(plat::vk::Control)) {
      // The validator judges the whole text as it would be after the key, not the single
      // character.
      std::u16string t = TextReplacingSelection(std::u16string(1, c));
      if (!AcceptsInput(t)) {
        if (OnValidatorError) OnValidatorError(this);
        Beep(plat::mb::Ok);
        // Returning without the inherited handler is what keeps the refused character out of the
        // edit.
        return;
      }
    }
    break;
  }
  case wm::Paste: {
    if (UpDownOnly || ReadOnly()) return;
    std::u16string t = GetText(), clip = ClipboardText();
    // The clamps keep replace inside the text; a start beyond its end would throw.
    size_t start = std::min<size_t>(SelStart(), t.size());
    t.replace(start, std::min<size_t>(SelLength(), t.size() - start), clip);
    if (AcceptsInput(t)) {
      TCustomEdit::SetText(t);
      // Puts the caret behind the pasted part. OnValidatorCorrect may have shortened the text,
      // hence the upper bound.
      SetSel(static_cast<int32_t>(std::min(start + clip.size(), t.size())), 0);
    } else if (OnValidatorError) {
      OnValidatorError(this);
    }
    return;
  }
  case wm::Cut:
    if (UpDownOnly || ReadOnly()) return;
    break;
  case wm::KeyDown:
    if (FUpDownEnabled && M.WParam == plat::vk::Up) UpClick();
    if (FUpDownEnabled && M.WParam == plat::vk::Down) DownClick();
    break;
  case CN_KEYDOWN:
    if (M.WParam == vk::Return && Focused()) Validate(GetText());
    break;
  // Answers the question whether the dialog may close: 0 agrees, 1 objects and moves the focus
  // here. An edit that cannot take the focus agrees, since the user could not correct it.
  case ValidateMessage:
    if (!CanFocus() || CanClose()) {
      M.Result = 0;
    } else {
      M.Result = 1;
      SetFocus();
    }
    return;
  case wm::Enable:
    TCustomEdit::Dispatch(M);
    if (FButton) FButton->SetEnabled(M.WParam != 0);
    return;
  case wm::Size:
    TCustomEdit::Dispatch(M);
    // Runs after the inherited handler so that FHeight is current. The new bounds can bring a
    // second size message, which ends there because the height then equals the minimum.
    if (int32_t min = GetMinHeight(); FHeight < min) SetBounds(FLeft, FTop, FWidth, min);
    UpdateEditRect();
    return;
  default:
    break;
  }
  TCustomEdit::Dispatch(M);
}

// ---- TZYXCustomPanel ----

TZYXCustomPanel::TZYXCustomPanel(TComponent* AOwner) : TCustomPanel(AOwner) {
  BevelOuter = TBevelCut::bvLowered;
}

void TZYXCustomPanel::SetPanelStyle(TZYXPanelStyle Value) {
  if (FPanelStyle == Value) return;
  FPanelStyle = Value;
  Realign();
  Invalidate();
}

void TZYXCustomPanel::SetDrawDisabled(bool Value) {
  if (FDrawDisabled == Value) return;
  FDrawDisabled = Value;
  Invalidate();
}

void TZYXCustomPanel::AdjustClientRect(TRect& R) {
  TCustomPanel::AdjustClientRect(R);
  if (FPanelStyle == TZYXPanelStyle::psPanel) {
    TCustomPanel::AdjustClientRect(R);
    return;
  }
  // A group box also gives up one caption line at the top and the frame on all sides: with a font
  // 13 high and Ctl3D, 15 above and 2 elsewhere.
  R.Top += ScreenTextHeight(FFont);
  int32_t inset = Ctl3D ? 2 : 1;
  R.Left += inset;
  R.Top += inset;
  R.Right -= inset;
  R.Bottom -= inset;
}

void TZYXCustomPanel::PaintWindow(TCanvas& Canvas) {
  if (FPanelStyle == TZYXPanelStyle::psPanel) {
    TCustomPanel::PaintWindow(Canvas);
    return;
  }
  TRect client = plat::ClientRectOf(FHandle);
  Canvas.Brush().Color = Color();
  Canvas.FillRect(client);
  const int32_t h = Canvas.TextHeight(u"0");
  // The frame's upper edge runs through the middle of the caption line: with h = 13 it lies at 5.
  TRect r{0, h / 2 - 1, client.Width(), client.Height()};
  if (Ctl3D) {
    ++r.Left;
    ++r.Top;
    Canvas.Pen().Color = clBtnHighlight;
    Canvas.FrameRect(r);
    // The shadow frame lies one pixel up and left of the highlight frame, which gives the etched
    // line.
    r = TRect{r.Left - 1, r.Top - 1, r.Right - 1, r.Bottom - 1};
    Canvas.Pen().Color = clBtnShadow;
  } else {
    Canvas.Pen().Color = SysColor(6); // the window frame
  }
  Canvas.FrameRect(r);
  if (FCaption.empty()) return;
  const int32_t w = Canvas.CaptionExtent(FCaption).X;
  const bool rtl = BiDiMode == TBiDiMode::bdRightToLeft;
  TRect t = rtl ? TRect{r.Right - 8 - w, 0, r.Right - 8, h} : TRect{8, 0, 8 + w, h};
  Canvas.Brush().Color = Color();
  // Clears the frame line behind the caption before the text is drawn on it.
  Canvas.FillRect(t);
  if (!FEnabled && FDrawDisabled) {
    Canvas.Font().Color = clBtnHighlight;
    // The light copy one pixel lower and to the right, under the shadow-coloured text, makes the
    // caption look engraved.
    Canvas.DrawCaption(FCaption, TRect{t.Left + 1, t.Top + 1, t.Right + 1, t.Bottom + 1});
    Canvas.Font().Color = clBtnShadow;
  } else {
    Canvas.Font().Color = FFont.Color;
  }
  Canvas.DrawCaption(FCaption, t);
}

void TZYXCustomPanel::Dispatch(TMessage& M) {
  const bool group = FPanelStyle == TZYXPanelStyle::psGroupBox;
  switch (M.Msg) {
  case plat::wm::Size:
    TCustomPanel::Dispatch(M);
    // The frame and caption depend on the whole size, so a repaint of the newly exposed strip
    // alone would leave old lines behind.
    if (group && FHandle) plat::InvalidateWindow(FHandle, true);
    return;
  case CM_DIALOGCHAR:
    if (group && IsAccel(static_cast<char16_t>(M.WParam), FCaption) && CanFocus()) {
      // A group box cannot usefully hold the focus itself, so its access key goes to the first
      // child that can take it. The key counts as handled even when there is none.
      for (TControl* c : FControls)
        if (auto* w = dynamic_cast<TWinControl*>(c); w && w->CanFocus()) {
          w->SetFocus();
          break;
        }
      M.Result = 1;
      return;
    }
    break;
  case CM_TEXTCHANGED:
    TCustomPanel::Dispatch(M);
    if (group) Realign();
    return;
  case CM_ENABLEDCHANGED:
    TCustomPanel::Dispatch(M);
    Invalidate();
    return;
  case ValidateMessage:
    // The panel has no text to check and passes the question on to the controls it contains.
    BroadcastToControls(this, M);
    return;
  default:
    break;
  }
  TCustomPanel::Dispatch(M);
}

// ---- TZYXCustomButton ----

void TZYXCustomButton::Click() {
  if (Kind() == TBitBtnKind::bkHelp)
    ShowControlHelp(this);
  else
    TCustomBitBtn::Click();
}

// ---- TZYXCustomComboBox ----

namespace {
// Shared by all combo boxes: set while a combo box chooses the item of a new text.
bool SettingText = false;
constexpr int32_t MaxRegItems = 1000;
// This many missing values in a row end the reading, so a count far too high does not cost a
// thousand lookups.
constexpr int32_t MaxMissingRegItems = 16;

bool OwnerDrawn(TComboBoxStyle S) {
  return S == TComboBoxStyle::csOwnerDrawFixed || S == TComboBoxStyle::csOwnerDrawVariable;
}

std::u16string ItemValueName(int32_t Index) { return plat::LoadResString(IDS_REG_ITEM) + IntStr(Index); }
} // namespace

void TZYXCustomComboBox::SaveItemToHistory() { TZYXInputHistory::AddToHistoryString(HistoryID, GetText()); }

// Writing and reading both get their key here and so agree on it. For a combo box "Box" on a form
// of class TForm1 it is "Common Settings\Dialogs\TForm1\Box", so renaming either one loses sight
// of the stored items.
std::u16string ComboItemsKey(TControl* Combo, const std::u16string& SubKey) {
  if (!SubKey.empty()) return SubKey;
  std::u16string key = u"Common Settings\\Dialogs";
  if (TCustomForm* form = GetParentForm(Combo)) key += u"\\" + std::u16string(form->ClassName());
  return key + u"\\" + Combo->Name();
}

// Writes numbered values and then their count. First, when given, becomes item 0 and is left out
// of the rest. With the limit 3, First "b" and the list a, b, c, d, the items are b, a, c and the
// count is 3. A negative limit means no limit, and 0 stores only a count of 0.
void WriteStringsToRegistry(const std::u16string* First, const TStringList& List,
                            TControl* Combo, int32_t Limit, const std::u16string& SubKey) {
  const std::u16string key = ComboItemsKey(Combo, SubKey);
  const std::u16string countName = plat::LoadResString(IDS_REG_COUNT);
  int32_t written = 0;
  try {
    auto put = [&](const std::u16string& Text) {
      if (!MakerRegWriteString(key, ItemValueName(written), Text))
        throw EFail(u"Cannot write " + ItemValueName(written));
      // Moves on only after a successful write, so the numbers have no gaps and double as the
      // count.
      ++written;
    };
    if (First && Limit != 0) put(*First);
    for (const std::u16string& s : List.Items()) {
      if (Limit >= 0 && written >= Limit) break;
      if (!First || s != *First) put(s);
    }
  } catch (...) {
    written = 0;
  }
  // Written last: after a failure it is 0, so a partly written list is not read. It also hides
  // higher-numbered values left by an earlier, longer list.
  MakerRegWriteInt(key, countName, written);
}

void ReadStringsFromRegistry(TStringList& List, TControl* Combo, const std::u16string& SubKey) {
  try {
    const std::u16string key = ComboItemsKey(Combo, SubKey);
    int32_t count = 0;
    MakerRegReadInt(key, plat::LoadResString(IDS_REG_COUNT), count);
    count = std::min(count, MaxRegItems);
    for (int32_t i = 0, missing = 0; i < count && missing < MaxMissingRegItems; ++i) {
      std::u16string s;
      if (!MakerRegReadString(key, ItemValueName(i), s)) {
        ++missing;
        continue;
      }
      // Only an unbroken run of missing values counts towards the limit.
      missing = 0;
      if (!s.empty()) List.Add(s);
    }
  } catch (...) {
    List.Clear();
  }
}

void TZYXCustomComboBox::WriteRegItems(const std::u16string& SubKey, int32_t Limit) {
  if (OwnerDrawn(Style())) return;
  std::u16string text = GetText();
  // Only a csDropDown box has its typed text stored as the first item; for the other styles the
  // items go in by themselves.
  WriteStringsToRegistry(Style() == TComboBoxStyle::csDropDown ? &text : nullptr, Items(), this,
                         Limit, SubKey);
}

void TZYXCustomComboBox::ReadRegItems(const std::u16string& SubKey) {
  if (OwnerDrawn(Style())) return;
  ReadStringsFromRegistry(Items(), this, SubKey);
}

void TZYXCustomComboBox::LoadHistoryOnce() {
  if (FNoFirstRepaint) return;
  // Set before the loading, because changed items can cause another paint, which would come back
  // here.
  FNoFirstRepaint = true;
  if (Style() == TComboBoxStyle::csDropDown || Style() == TComboBoxStyle::csSimple)
    TZYXInputHistory::LoadHistoryList(HistoryID, Items());
  else if (Style() == TComboBoxStyle::csDropDownList && ItemIndex() < 0)
    SelectMatchingItem(TZYXInputHistory::LoadHistoryItem(HistoryID));
}

// For a pure list only. A text that matches no item leaves the selection alone, and an item
// already selected is not set again.
void TZYXCustomComboBox::SelectMatchingItem(const std::u16string& Text) {
  if (Style() != TComboBoxStyle::csDropDownList || Text.empty()) return;
  int32_t i = Items().IndexOf(Text);
  if (i >= 0 && i != ItemIndex()) SetItemIndex(i);
}

void TZYXCustomComboBox::AdjustDroppedWidth() {
  if (!HandleAllocated()) return;
  plat::TDCHandle dc = plat::WindowDC(nullptr);
  TCanvas canvas;
  canvas.SetHandle(dc);
  canvas.Font().Assign(FFont);
  int32_t widest = 0;
  for (const std::u16string& s : Items().Items()) widest = std::max(widest, canvas.TextWidth(s));
  canvas.SetHandle(nullptr);
  plat::ReleaseWindowDC(nullptr, dc);
  // Makes room for the scroll bar when not all items fit. With a widest text of 100 and a scroll
  // bar of 17 the list becomes 129 wide, without a scroll bar 112.
  if (Items().Count() > DropDownCount) widest += plat::SystemMetric(plat::SmCxVScroll);
  plat::SendWindowMsg(Handle(), plat::cb::SetDroppedWidth, static_cast<uintptr_t>(widest + 12), 0);
}

void TZYXCustomComboBox::DropDown() {
  if (AutoDroppedWidth &&
      (Style() == TComboBoxStyle::csDropDown || Style() == TComboBoxStyle::csDropDownList))
    AdjustDroppedWidth();
  TCustomComboBox::DropDown();
}

void TZYXCustomComboBox::Dispatch(TMessage& M) {
  switch (M.Msg) {
  case plat::wm::SetText:
    if (!SettingText && M.LParam) {
      // Choosing an item can set the window text again; the flag stops that inner message from
      // choosing once more. The local object clears it even when an exception passes through.
      SettingText = true;
      struct TReset {
        ~TReset() { SettingText = false; }
      } reset;
      SelectMatchingItem(reinterpret_cast<const char16_t*>(M.LParam));
    }
    break;
  case plat::wm::Paint:
    LoadHistoryOnce();
    break;
  case plat::wm::GetDlgCode:
    TCustomComboBox::Dispatch(M);
    // While the list is open the box gives up its claim on all keys, so the dialog can handle keys
    // such as Enter itself.
    if (Style() == TComboBoxStyle::csSimple && DroppedDown()) M.Result &= ~plat::DlgcWantAllKeys;
    return;
  default:
    break;
  }
  TCustomComboBox::Dispatch(M);
}

// ---- TZYXGroupButton and TZYXCustomCheckGroup ----

TZYXGroupButton::TZYXGroupButton(TZYXCustomCheckGroup* Group) : FGroup(Group) {
  const TButtonControlClass& make = Group->FCheckType == TZYXCheckGroupType::cgtRadioButton
                                        ? Group->RadioButtonClass
                                        : Group->CheckBoxClass;
  FControl = make(Group);
  FControl->OnClick = [Group](TObject* Sender) { Group->ButtonClick(Sender); };
  FControl->Font().Assign(Group->Font());
  // The group's list learns of the button here and loses it in the destructor, so callers need no
  // bookkeeping of their own; a bare new or delete of a TZYXGroupButton is enough.
  Group->FButtons.push_back(this);
  FControl->SetEnabled(Group->Enabled());
  FControl->SetParent(Group);
}

// Leaves the group's list before the control is deleted. The loops that delete the last button
// until the list is empty rely on this to end.
TZYXGroupButton::~TZYXGroupButton() {
  auto& list = FGroup->FButtons;
  if (auto it = std::find(list.begin(), list.end(), this); it != list.end()) list.erase(it);
  delete FControl;
}

TZYXCustomCheckGroup::TZYXCustomCheckGroup(TComponent* AOwner) : TCustomGroupBox(AOwner) {
  ControlStyle = csSetCaption | csDoubleClicks;
  CheckBoxClass = [](TComponent* Owner) { return new TCheckBox(Owner); };
  RadioButtonClass = [](TComponent* Owner) { return new TRadioButton(Owner); };
  FItems.OnChange = [this](TStringList&) { ItemsChange(); };
}

TZYXCustomCheckGroup::~TZYXCustomCheckGroup() {
  while (!FButtons.empty()) delete FButtons.back();
  // Cleared so that the item list cannot call back into a group that is being taken apart.
  FItems.OnChange = nullptr;
}

void TZYXCustomCheckGroup::SetItemIndex(int32_t Value) {
  if (Reading()) {
    // While the form is being read the buttons may not exist yet, so the value is kept as it is
    // and Loaded brings it into range.
    FItemIndex = Value;
    return;
  }
  // -1 means no item. With three buttons 7 becomes 2, and without buttons everything becomes -1.
  Value = std::clamp(Value, -1, ButtonCount() - 1);
  if (Value == FItemIndex) return;
  if (FItemIndex >= 0 && FItemIndex < ButtonCount()) SetItemChecked(FItemIndex, false);
  FItemIndex = Value;
  if (FItemIndex >= 0) SetItemChecked(FItemIndex, true);
}

void TZYXCustomCheckGroup::SetColumns(int32_t Value) {
  Value = std::clamp(Value, 1, 16);
  if (Value == FColumns) return;
  FColumns = Value;
  ArrangeButtons();
  Invalidate();
}

void TZYXCustomCheckGroup::SetCheckType(TZYXCheckGroupType Value) {
  if (Value == FCheckType) return;
  int32_t n = ButtonCount();
  while (!FButtons.empty()) delete FButtons.back();
  FCheckType = Value;
  // The kind of control is fixed when a button is constructed, so a new type needs new buttons,
  // made after FCheckType has changed.
  for (int32_t i = 0; i < n; ++i) new TZYXGroupButton(this);
  UpdateButtons();
}

bool TZYXCustomCheckGroup::GetItemChecked(int32_t Index) const {
  return Button(Index)->Checked();
}

void TZYXCustomCheckGroup::SetItemChecked(int32_t Index, bool Value) {
  Button(Index)->SetChecked(Value);
}

bool TZYXCustomCheckGroup::GetItemEnabled(int32_t Index) const {
  return Button(Index)->Enabled() && FButtons.at(Index)->FEnabled;
}

void TZYXCustomCheckGroup::SetItemEnabled(int32_t Index, bool Value) {
  TZYXGroupButton* b = FButtons.at(Index);
  if (b->FEnabled == Value) return;
  b->FEnabled = Value;
  // In a disabled group only the wish is recorded; the handler of CM_ENABLEDCHANGED applies it
  // later.
  if (Enabled()) b->FControl->SetEnabled(Value);
}

int32_t TZYXCustomCheckGroup::FocusedBtn() const {
  for (int32_t i = 0; i < ButtonCount(); ++i)
    if (Button(i)->Focused()) return i;
  return -1;
}

void TZYXCustomCheckGroup::SetFocusedBtn(int32_t Index) {
  if (Index >= 0 && Index < ButtonCount() && Button(Index)->CanFocus()) Button(Index)->SetFocus();
}

void TZYXCustomCheckGroup::ItemChanged(int32_t Index) {
  if (OnItemChanged) OnItemChanged(this, Index);
}

void TZYXCustomCheckGroup::SetButtonCount(int32_t Count) {
  while (ButtonCount() < Count) new TZYXGroupButton(this);
  while (ButtonCount() > Count) delete FButtons.back();
}

// Brings the buttons in line with the items: first their number, then captions and the checked
// item, and the layout last because it needs all of them.
void TZYXCustomCheckGroup::UpdateButtons() {
  SetButtonCount(FItems.Count());
  for (int32_t i = 0; i < ButtonCount(); ++i) Button(i)->SetCaption(FItems[i]);
  if (FItemIndex >= 0 && FItemIndex < ButtonCount()) {
    // Checking a button from code can raise its click event; the flag makes ButtonClick ignore it,
    // so no change is reported to the user's handlers.
    FUpdating = true;
    struct TReset {
      bool& F;
      ~TReset() { F = false; }
    } reset{FUpdating};
    SetItemChecked(FItemIndex, true);
  }
  ArrangeButtons();
  Invalidate();
}

void TZYXCustomCheckGroup::ItemsChange() {
  if (Reading()) return;
  // When items are removed the index falls back to the last one left, or to -1 when there are
  // none.
  if (FItemIndex >= FItems.Count()) FItemIndex = FItems.Count() - 1;
  UpdateButtons();
}

void TZYXCustomCheckGroup::ButtonClick(TObject* Sender) {
  if (FUpdating) return;
  for (int32_t i = 0; i < ButtonCount(); ++i)
    if (Button(i) == Sender) FItemIndex = i;
  // FItemIndex is already new at this point, so the message, the click and OnItemChanged all see
  // the button just clicked.
  Perform(CM_CHANGED);
  Click();
  ItemChanged(FItemIndex);
}

void TZYXCustomCheckGroup::ArrangeButtons() {
  // Besides waiting for a window, this keeps rows from being 0 in the divisions below.
  if (FButtons.empty() || Reading() || !HandleAllocated()) return;
  const int32_t h = ScreenTextHeight(FFont);
  const int32_t n = ButtonCount();
  // Rounded up, and columns are filled from top to bottom: five buttons in two columns make three
  // rows, with 0 to 2 in the first column and 3 and 4 in the second.
  const int32_t rows = (n + FColumns - 1) / FColumns;
  const int32_t w = (Width() - 10) / FColumns;
  const int32_t caption = DoNotShowCaption ? 2 : h;
  const int32_t a = Height() - caption - 5;
  const int32_t rowHeight = a / rows;
  // Half of what the division leaves over goes above the first row. With a height of 100, a
  // caption of 13 and three rows, a is 82, a row is 27 high and top is 0 + 13 + 1 = 14.
  const int32_t top = (a % rows) / 2 + caption + 1;
  const int32_t clientWidth = plat::ClientRectOf(Handle()).Width();
  std::vector<std::pair<TWndHandle, TRect>> moves;
  std::vector<TRect> bounds;
  for (int32_t i = 0; i < n; ++i) {
    TButtonControl* b = Button(i);
    b->BiDiMode = BiDiMode;
    const int32_t col = i / rows, row = i % rows;
    // Right-to-left layout mirrors the column: in a client area of 206 with w = 100, column 0
    // starts at 98 instead of 8.
    const int32_t left = b->BiDiMode == TBiDiMode::bdRightToLeft ? clientWidth - (col * w + 8) - w
                                                                  : col * w + 8;
    bounds.push_back(TRect{left, row * rowHeight + top, left + w, row * rowHeight + top + rowHeight});
    moves.emplace_back(b->Handle(), bounds.back());
  }
  plat::MoveWindowsShown(moves);
  // The framework's record of each button follows the batch (the windows are there already).
  for (int32_t i = 0; i < n; ++i) {
    Button(i)->SetBoundsRect(bounds[i]);
    Button(i)->Show();
  }
}

void TZYXCustomCheckGroup::Loaded() {
  TCustomGroupBox::Loaded();
  // An index stored beyond the items read would name no button.
  FItemIndex = std::clamp(FItemIndex, -1, FItems.Count() - 1);
  // Item changes during reading were ignored, so the buttons are made here.
  UpdateButtons();
}

void TZYXCustomCheckGroup::Dispatch(TMessage& M) {
  switch (M.Msg) {
  case CM_ENABLEDCHANGED:
    TCustomGroupBox::Dispatch(M);
    if (!DoNotDisableChildren)
      for (TZYXGroupButton* b : FButtons) b->FControl->SetEnabled(Enabled() && b->FEnabled);
    return;
  case CM_FONTCHANGED:
  case plat::wm::Size:
    TCustomGroupBox::Dispatch(M);
    // Both the font height and the size enter the layout, so it is computed again after the
    // inherited handler.
    ArrangeButtons();
    return;
  default:
    TCustomGroupBox::Dispatch(M);
  }
}
