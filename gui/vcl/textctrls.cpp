/*
 * Wraps the system's edit, list box, scroll bar and static windows in objects that can be set up
 * before their window exists. The list box and scroll bar setters store a value in the object
 * first and pass it on only when there is a handle. CreateParams turns stored properties into
 * window styles, and CreateWnd then sends what a style cannot carry, such as items, selection,
 * range and position. Properties fixed by a style, like the sort order or the bar's kind,
 * therefore go through RecreateWnd. The user changes a list's selection in the window alone, so
 * its getters ask the window while it lives.
 */
#include "gui/vcl/textctrls.h"

#include <algorithm>

namespace {
// Lines of a text as the memo holds them: separated by CR LF.
std::vector<std::pair<int32_t, int32_t>> LineSpans(const std::u16string& T) {
  // Pairs of start and length, the CR LF left out: "ab\r\ncd" gives {0,2} and {4,2}. There is
  // always at least one span, so an empty text counts as one empty line.
  std::vector<std::pair<int32_t, int32_t>> spans;
  size_t start = 0;
  for (;;) {
    size_t e = T.find(u"\r\n", start);
    if (e == std::u16string::npos) {
      spans.emplace_back(static_cast<int32_t>(start), static_cast<int32_t>(T.size() - start));
      return spans;
    }
    spans.emplace_back(static_cast<int32_t>(start), static_cast<int32_t>(e - start));
    // Steps over both CR and LF. After a final CR LF this equals the text's size, the next search
    // fails and an empty last line is added.
    start = e + 2;
  }
}
} // namespace

// ---- TMemo ----

TMemo::TMemo(TComponent* AOwner) : TCustomEdit(AOwner) {
  FWidth = 185;
  FHeight = 89;
}

void TMemo::CreateParams(TCreateParams& P) {
  TCustomEdit::CreateParams(P);
  P.Style |= plat::es::MultiLine | plat::es::AutoVScroll | (WantReturns ? plat::es::WantReturn : 0);
  // A multi-line edit wraps at its width only without this bit, so it is cleared after the base
  // class has set its styles.
  if (WordWrap) P.Style &= ~plat::es::AutoHScroll;
  if (ScrollBars == TScrollStyle::ssHorizontal || ScrollBars == TScrollStyle::ssBoth)
    P.Style |= plat::ws::HScroll;
  if (ScrollBars == TScrollStyle::ssVertical || ScrollBars == TScrollStyle::ssBoth)
    P.Style |= plat::ws::VScroll;
}

int32_t TMemo::LineCount() {
  // The window counts wrapped lines too, so the same text can give a higher count here than from
  // its CR LF alone.
  if (FHandle) return static_cast<int32_t>(plat::SendWindowMsg(FHandle, plat::em::GetLineCount, 0, 0));
  return static_cast<int32_t>(LineSpans(FCaption).size());
}

int32_t TMemo::LineFromChar(int32_t CharPos) {
  if (FHandle)
    return static_cast<int32_t>(plat::SendWindowMsg(FHandle, plat::em::LineFromChar,
                                                    static_cast<uintptr_t>(CharPos), 0));
  auto spans = LineSpans(FCaption);
  for (size_t i = 0; i < spans.size(); ++i)
    if (CharPos <= spans[i].first + spans[i].second) return static_cast<int32_t>(i);
  return static_cast<int32_t>(spans.size()) - 1;
}

int32_t TMemo::LineIndex(int32_t Line) {
  if (FHandle)
    return static_cast<int32_t>(plat::SendWindowMsg(FHandle, plat::em::LineIndex,
                                                    static_cast<uintptr_t>(Line), 0));
  auto spans = LineSpans(FCaption);
  return Line >= 0 && Line < static_cast<int32_t>(spans.size()) ? spans[Line].first : -1;
}

std::u16string TMemo::Line(int32_t Index) {
  const std::u16string t = GetText();
  auto spans = LineSpans(t);
  if (FHandle) {
    // The window's own lines (word wrap breaks them where the text has no CR LF).
    int32_t start = LineIndex(Index);
    if (start < 0 || Index >= LineCount()) return {};
    // This message takes a character position, not a line number, hence the line's start.
    auto len = static_cast<int32_t>(plat::SendWindowMsg(FHandle, plat::em::LineLength,
                                                        static_cast<uintptr_t>(start), 0));
    // substr throws when its start lies past the end; the min turns that into an empty line.
    return t.substr(std::min<size_t>(start, t.size()), len);
  }
  if (Index < 0 || Index >= static_cast<int32_t>(spans.size())) return {};
  return t.substr(spans[Index].first, spans[Index].second);
}

void TMemo::Dispatch(TMessage& M) {
  // The memo keeps Enter (when it wants returns) and Tab (when it wants tabs) for itself;
  // else they are the dialog's, and Escape with Enter.
  if (M.Msg == plat::wm::GetDlgCode) {
    // The edit's own answer must be in Result before single bits of it are changed.
    TCustomEdit::Dispatch(M);
    if (WantTabs) M.Result |= plat::DlgcWantTab;
    if (!WantReturns) M.Result &= ~plat::DlgcWantAllKeys;
    return;
  }
  TCustomEdit::Dispatch(M);
}

// ---- TListBox ----

TListBox::TListBox(TComponent* AOwner) : TSystemControl(AOwner) {
  FWidth = 121;
  FHeight = 97;
  TabStop = true;
  FParentColor = false;
  // Selected and SetSelected check an index against FItems only, so FSelected must keep the same
  // length; new places start unselected. An item index past the new end becomes -1: index 2 is
  // dropped when two items remain.
  FItems.OnChange = [this](TStringList&) {
    FSelected.resize(FItems.Count(), false);
    if (FItemIndex >= FItems.Count()) FItemIndex = -1;
    FillWindow();
  };
}

TListBox::~TListBox() { RemoveFreeNotifications(); }

void TListBox::CreateParams(TCreateParams& P) {
  TSystemControl::CreateParams(P);
  P.WinClassName = u"LISTBOX";
  P.Style |= plat::lbs::Notify | plat::lbs::HasStrings | plat::ws::VScroll |
             (FSorted ? plat::lbs::Sort : 0) | (IntegralHeight ? 0 : plat::lbs::NoIntegralHeight) |
             (TabWidth ? plat::lbs::UseTabStops : 0) | (Columns ? plat::lbs::MultiColumn : 0);
  // ExtendedSelect counts only with multiple selection: with it Shift and Ctrl extend the
  // selection, without it each click toggles an item. It is read when the window is made, so a
  // later change waits for the next one.
  if (FMultiSelect) P.Style |= ExtendedSelect ? plat::lbs::ExtendedSel : plat::lbs::MultipleSel;
  if (Style == TListBoxStyle::lbOwnerDrawFixed) P.Style |= plat::lbs::OwnerDrawFixed;
  if (Style == TListBoxStyle::lbOwnerDrawVariable) P.Style |= plat::lbs::OwnerDrawVariable;
  P.ExStyle |= plat::ws::ExClientEdge;
}

void TListBox::CreateWnd() {
  // The window must exist first, as FillWindow does nothing without a handle.
  TSystemControl::CreateWnd();
  FillWindow();
}

void TListBox::FillWindow() {
  if (!FHandle) return;
  // Empties the window so a refill does not double the items; this also loses the selection, which
  // is set again below. InsertString at -1 appends without sorting, even under the sort style, so
  // the window's indexes stay those of FItems.
  plat::SendWindowMsg(FHandle, plat::lb::ResetContent, 0, 0);
  // The list is kept in its order here, so the window gets it as it is.
  for (const std::u16string& s : FItems.Items())
    plat::SendWindowMsg(FHandle, plat::lb::InsertString, static_cast<uintptr_t>(-1),
                        reinterpret_cast<intptr_t>(s.c_str()));
  // A multiple-selection list box does not obey SetCurSel, so its items are selected one by one.
  if (FMultiSelect) {
    for (size_t i = 0; i < FSelected.size(); ++i)
      if (FSelected[i]) plat::SendWindowMsg(FHandle, plat::lb::SetSel, 1, static_cast<intptr_t>(i));
  } else {
    // An index of -1 clears the selection.
    plat::SendWindowMsg(FHandle, plat::lb::SetCurSel, static_cast<uintptr_t>(FItemIndex), 0);
  }
}

int32_t TListBox::AddItem(const std::u16string& S) {
  if (FSorted) return FItems.InsertSorted(S);
  FItems.Add(S);
  return FItems.Count() - 1;
}

void TListBox::SetSorted(bool Value) {
  if (FSorted == Value) return;
  FSorted = Value;
  // Sorted before the window is made anew, which then is filled in the new order. Turning sorting
  // off leaves the items where they are.
  if (Value) FItems.Sort();
  RecreateWnd();
}

void TListBox::SetMultiSelect(bool Value) {
  if (FMultiSelect == Value) return;
  FMultiSelect = Value;
  RecreateWnd();
}

int32_t TListBox::ItemIndex() {
  // Fetches what the user has clicked since, and keeps it for when the window is gone.
  if (FHandle && !FMultiSelect)
    FItemIndex = static_cast<int32_t>(plat::SendWindowMsg(FHandle, plat::lb::GetCurSel, 0, 0));
  return FItemIndex;
}

void TListBox::SetItemIndex(int32_t Value) {
  // With three items, 3 or -5 becomes -1, no selection.
  FItemIndex = Value < 0 || Value >= FItems.Count() ? -1 : Value;
  if (FHandle && !FMultiSelect)
    plat::SendWindowMsg(FHandle, plat::lb::SetCurSel, static_cast<uintptr_t>(FItemIndex), 0);
}

bool TListBox::Selected(int32_t Index) {
  if (Index < 0 || Index >= FItems.Count()) return false;
  if (!FMultiSelect) return ItemIndex() == Index;
  // The window answers a positive number for a selected item, 0 for others and -1 on failure, so a
  // failure reads as not selected.
  if (FHandle) FSelected[Index] = plat::SendWindowMsg(FHandle, plat::lb::GetSel, Index, 0) > 0;
  return FSelected[Index];
}

void TListBox::SetSelected(int32_t Index, bool Value) {
  if (Index < 0 || Index >= FItems.Count()) return;
  if (!FMultiSelect) {
    // Unselecting acts only on the current item: with item 2 selected, clearing item 1 changes
    // nothing.
    if (Value) SetItemIndex(Index);
    else if (ItemIndex() == Index) SetItemIndex(-1);
    return;
  }
  FSelected[Index] = Value;
  // SetSel takes the state first and the index second, unlike GetSel, which takes the index first.
  if (FHandle) plat::SendWindowMsg(FHandle, plat::lb::SetSel, Value, Index);
}

int32_t TListBox::SelCount() {
  // A single-selection list has no count; the system's own list box message answers an error of -1
  // here too.
  if (!FMultiSelect) return -1;
  int32_t n = 0;
  for (int32_t i = 0; i < FItems.Count(); ++i) n += Selected(i);
  return n;
}

void TListBox::Notification(TComponent* AComponent, TOperation Operation) {
  // Keeps Dispatch from popping up a menu that has been freed.
  if (Operation == TOperation::opRemove && AComponent == PopupMenu) PopupMenu = nullptr;
  TSystemControl::Notification(AComponent, Operation);
}

void TListBox::Dispatch(TMessage& M) {
  if (M.Msg == plat::wm::ContextMenu) {
    // Screen coordinates are signed 16-bit halves: left of the main monitor a low word of 0xFFF6
    // means -10, not 65526.
    TPoint at{static_cast<int16_t>(M.LParam & 0xFFFF), static_cast<int16_t>((M.LParam >> 16) & 0xFFFF)};
    bool handled = false;
    if (OnContextPopup) OnContextPopup(this, at, handled);
    if (handled) return;
    if (PopupMenu) {
      // PopupMenu is a plain field without a setter, so the notice of its end is asked for here,
      // at its use.
      PopupMenu->FreeNotification(this);
      PopupMenu->Popup(FHandle, at);
      return;
    }
  }
  TSystemControl::Dispatch(M);
}

// ---- TScrollBar ----

TScrollBar::TScrollBar(TComponent* AOwner) : TSystemControl(AOwner) {
  FWidth = 121;
  FHeight = plat::SystemMetric(plat::SmCyHScroll);
  TabStop = true;
}

void TScrollBar::CreateParams(TCreateParams& P) {
  TSystemControl::CreateParams(P);
  P.WinClassName = u"SCROLLBAR";
  // The horizontal style is 0, so only the vertical one needs a bit.
  if (FKind == TScrollBarKind::sbVertical) P.Style |= plat::sbs::Vert;
}

void TScrollBar::CreateWnd() {
  TSystemControl::CreateWnd();
  // The range goes first because the window limits a position to the range it has at that moment.
  plat::SendWindowMsg(FHandle, plat::sbm::SetRange, static_cast<uintptr_t>(FMin), FMax);
  plat::SendWindowMsg(FHandle, plat::sbm::SetPos, static_cast<uintptr_t>(FPosition), 1);
}

void TScrollBar::SetKind(TScrollBarKind Value) {
  if (FKind == Value) return;
  FKind = Value;
  RecreateWnd();
}

void TScrollBar::SetParams(int32_t APosition, int32_t AMin, int32_t AMax) {
  // Checked before anything is stored, so a throw leaves the bar as it was; it also gives clamp
  // the ordered bounds it requires. With a PageSize of 10, a maximum of 5 throws.
  if (AMax < AMin || AMax < PageSize) throw EInvalidOperation(u"Scrollbar property out of range");
  // Lowering the maximum to 40 pulls a position of 70 down to 40.
  APosition = std::clamp(APosition, AMin, AMax);
  if (FMin == AMin && FMax == AMax && FPosition == APosition) return;
  FMin = AMin;
  FMax = AMax;
  FPosition = APosition;
  if (FHandle) {
    plat::SendWindowMsg(FHandle, plat::sbm::SetRange, static_cast<uintptr_t>(FMin), FMax);
    plat::SendWindowMsg(FHandle, plat::sbm::SetPos, static_cast<uintptr_t>(FPosition), 1);
  }
}

// ---- TCustomStaticText, TStaticText ----

void TCustomStaticText::CreateParams(TCreateParams& P) {
  TSystemControl::CreateParams(P);
  P.WinClassName = u"STATIC";
  // Indexed by the value of Alignment, so the order must follow that enumeration. Notify makes the
  // static window receive mouse clicks, which it otherwise lets through to its parent.
  static const uint32_t align[] = {plat::ss::Left, plat::ss::Right, plat::ss::Center};
  P.Style |= align[static_cast<int>(Alignment)] | plat::ss::Notify |
             (ShowAccelChar ? 0 : plat::ss::NoPrefix);
}

TStaticText::TStaticText(TComponent* AOwner) : TCustomStaticText(AOwner) {
  FWidth = 65;
  FHeight = 17;
}

TStaticText::~TStaticText() { RemoveFreeNotifications(); }

void TStaticText::SetAutoSize(bool Value) {
  FAutoSize = Value;
  AdjustBounds();
}

void TStaticText::SetText(const std::u16string& Value) {
  TCustomStaticText::SetText(Value);
  AdjustBounds();
}

void TStaticText::AdjustBounds() {
  // Measuring needs the window's device context, so without a window the bounds stay as set.
  if (!FAutoSize || !FHandle) return;
  plat::TDCHandle dc = plat::WindowDC(FHandle);
  // A device context does not start with the control's font, and the extent would be that of
  // another font. The old font goes back before the context is released.
  plat::TFontHandle old = plat::SelectFontInto(dc, FFont.Handle());
  TPoint ext = plat::TextExtentOf(dc, GetText());
  plat::SelectFontInto(dc, old);
  plat::ReleaseWindowDC(FHandle, dc);
  SetBounds(FLeft, FTop, ext.X, ext.Y);
}

void TStaticText::SetFocusControl(TWinControl* Value) {
  // Setting the same control again must not touch its notification; otherwise it moves from the
  // old control to the new.
  if (FFocusControl == Value) return;
  if (FFocusControl) FFocusControl->RemoveFreeNotification(this);
  FFocusControl = Value;
  if (Value) Value->FreeNotification(this);
}

void TStaticText::Notification(TComponent* AComponent, TOperation Operation) {
  if (Operation == TOperation::opRemove && AComponent == FFocusControl) FFocusControl = nullptr;
  TCustomStaticText::Notification(AComponent, Operation);
}

void TStaticText::Dispatch(TMessage& M) {
  // With the caption "&Name", N moves the focus to the linked control, and a Result of 1 reports
  // the character as used. If that control cannot take the focus, the message goes on to the base
  // class.
  if (M.Msg == CM_DIALOGCHAR && FFocusControl && Enabled() && ShowAccelChar &&
      IsAccel(static_cast<char16_t>(M.WParam), GetText()) && FFocusControl->CanFocus()) {
    FFocusControl->SetFocus();
    M.Result = 1;
    return;
  }
  TCustomStaticText::Dispatch(M);
}
