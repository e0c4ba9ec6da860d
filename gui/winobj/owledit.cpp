/*
 * Implements the text operations of the single-line edit and the memo, mostly by reading the
 * caption, working on that copy and writing it back. What both share sits in a template over the
 * platform control. Creation from data builds the control first and then applies style bits, text
 * and length through InitText; taking over a dialog child sets the length first and copies the old
 * control's state during the take-over. Both searches rest on FindInText and end in Found, which
 * selects the match.
 */
#include "gui/winobj/owledit.h"
#ifdef _WIN32
#include "core/strbuf.h"

namespace {
namespace ws = plat::ws;
constexpr uint32_t EditStyle =
    ws::Child | ws::Visible | ws::Group | ws::TabStop | plat::es::AutoHScroll;
constexpr uint32_t MemoStyle =
    EditStyle | plat::es::MultiLine | plat::es::AutoVScroll | ws::VScroll | ws::HScroll;

// Keys the validator is not asked about. 0 is a key the inherited handler has already dropped;
// Backspace, Tab, Enter and Escape have to work whatever validator is set.
bool IsControlChar(char16_t C) { return C == 0 || C == 27 || C == 9 || C == 8 || C == 12 || C == 13; }

using TCase = TCustomEdit::TEditCharCase;
} // namespace

int32_t FindInText(const std::u16string& Text, int32_t From, const std::u16string& Pattern,
                   bool CaseSensitive) {
  if (Pattern.empty() || From < 0 || From >= static_cast<int32_t>(Text.size())) return -1;
  const char16_t* start = Text.c_str() + From;
  const char16_t* p = CaseSensitive ? StrPosNil(start, Pattern.c_str())
                                    : StrPosIgnoreCase(start, Pattern.c_str());
  // The position counts from the start of Text, not from From: "ab" in "abcab" searched from 1
  // gives 3.
  return p ? static_cast<int32_t>(p - Text.c_str()) : -1;
}

template <class Base>
int32_t TOWLTextControl<Base>::GetSubText(char16_t* ATextString, int32_t BufSize, int32_t StartPos,
                                          int32_t EndPos) {
  // A buffer of less than one character has no room even for the NUL.
  if (!ATextString || BufSize < 1) return 0;
  const std::u16string t = this->Caption();
  const auto size = static_cast<int32_t>(t.size());
  StartPos = std::clamp(StartPos, 0, size);
  // StartPos is clamped first because it is the lower bound here. With 5 characters, a range of 3
  // to 1 becomes 3 to 3 and yields an empty text.
  EndPos = std::clamp(EndPos, StartPos, size);
  WideStrToPCharBuf(ATextString, std::u16string_view(t).substr(StartPos, EndPos - StartPos), BufSize);
  return StrLenSafe(ATextString);
}

template <class Base>
bool TOWLTextControl<Base>::DeleteSubText(int32_t StartPos, int32_t EndPos) {
  std::u16string t = this->Caption();
  const auto size = static_cast<int32_t>(t.size());
  StartPos = std::clamp(StartPos, 0, size);
  EndPos = std::clamp(EndPos, StartPos, size);
  // A range that is empty after clamping erases nothing, and the answer is still true.
  t.erase(StartPos, EndPos - StartPos);
  this->SetCaption(t);
  return true;
}

template <class Base>
uint16_t TOWLTextControl<Base>::Transfer(void* DataPtr, uint16_t TransferFlag) {
  if (!DataPtr) return 0;
  // The length fixes the item's size for each flag: MaxLength 10 gives 22 bytes, and a negative
  // one counts as 0. A size request does neither copy below and just gets that number.
  const int32_t len = std::max(this->MaxLength(), 0);
  if (TransferFlag == tdGetData) GetText(static_cast<char16_t*>(DataPtr), len);
  // The item is read only within its own length.
  if (TransferFlag == tdSetData) this->SetCaption(TransferText(DataPtr, static_cast<size_t>(len) + 1));
  return EditTransferSize(len);
}

template <class Base>
void TOWLTextControl<Base>::ReadProps(TMirrorProps& P) {
  TOWLObject::ReadProps(P);
  P.ReadOnly = this->ReadOnly();
  P.OEMConvert = this->OEMConvert;
  P.HideSelection = this->HideSelection;
  P.PasswordChar = this->PasswordChar();
  // The cast carries the number over, so both enumerations must keep their values in the same
  // order; WriteProps casts back the same way.
  P.CharCase = static_cast<TMirrorCharCase>(this->CharCase);
}

template <class Base>
void TOWLTextControl<Base>::WriteProps(const TMirrorProps& P) {
  TOWLObject::WriteProps(P);
  this->SetReadOnly(P.ReadOnly);
  this->OEMConvert = P.OEMConvert;
  this->HideSelection = P.HideSelection;
  // ReadProps fills these two for both controls, but only the single-line edit takes them back.
  if (this->MirrorClass() == TMirrorClass::Edit) {
    this->SetPasswordChar(P.PasswordChar);
    this->CharCase = static_cast<TCase>(P.CharCase);
  }
}

// The template's longer methods are defined in this source file, so other files link against these
// two instantiations. Another base class would need a line of its own here.
template class TOWLTextControl<TEdit>;
template class TOWLTextControl<TMemo>;

// ---- TOWLEdit ----

TOWLEdit::TOWLEdit(TComponent* AOwner) : TOWLTextControl<TEdit>(AOwner) {}

TOWLEdit::~TOWLEdit() { FValidator.reset(); }

TOWLEdit* TOWLEdit::CreateByData(TWinControl* AParent, int32_t AnId, const std::u16string& ATitle,
                                 int32_t X, int32_t Y, int32_t W, int32_t H, int32_t ATextLen,
                                 bool) {
  // The unnamed last argument is ignored: the class called decides between edit and memo.
  auto* e = NewByData<TOWLEdit>(AParent, AnId, X, Y, W, H);
  e->InitText(EditStyle, ATitle, ATextLen);
  return e;
}

TOWLEdit* TOWLEdit::CreateResource(TWinControl* AParent, int32_t ID, int32_t ATextLen) {
  return NewResource<TOWLEdit>(
      AParent, ID, [ATextLen](TOWLEdit& E) { E.SetMaxLength(ATextLen); },
      [](TOWLEdit& E, TOWLEdit& O) {
        E.SetCaption(O.Caption());
        E.SetReadOnly(O.ReadOnly());
        // The word also sets properties such as ReadOnly, so it goes last and the old control's
        // word has the final say.
        E.SetWindowStyle(O.WindowStyle());
      });
}

TOWLEdit* TOWLEdit::InitForCommonDialog(TComponent* AOwner, int32_t ID) {
  return NewForCommonDialog<TOWLEdit>(AOwner, ID);
}

TOWLEdit* TOWLEdit::GetResource(TComponent* AOwner, int32_t ID, int32_t ATextLen) {
  TOWLEdit* e = ::GetResource<TOWLEdit>(AOwner, ID);
  if (e) e->SetMaxLength(ATextLen);
  return e;
}

bool TOWLEdit::IsValid(bool ReportError) {
  if (!FValidator) return true;
  const std::u16string t = Caption();
  return ReportError ? FValidator->Valid(t) : FValidator->IsValid(t);
}

bool TOWLEdit::CanClose() {
  // The enabled check comes first, so a disabled edit is neither validated nor reported to the
  // user.
  if (!Enabled() || IsValid(true)) return true;
  if (CanFocus()) SetFocus();
  return false;
}

int32_t TOWLEdit::Search(int32_t StartPos, const std::u16string& AText, bool CaseSensitive) {
  const std::u16string t = Caption();
  // This runs before -1 is replaced, so -1 passes it. A selection start at the text's end, or
  // another negative start, is turned away by FindInText.
  if (AText.empty() || StartPos >= static_cast<int32_t>(t.size())) return -1;
  if (StartPos == -1) StartPos = SelStart();
  const int32_t p = FindInText(t, StartPos, AText, CaseSensitive);
  return p < 0 ? -1 : Found(p, AText.size());
}

void TOWLEdit::KeyPress(char16_t& Key) {
  TOWLTextControl<TEdit>::KeyPress(Key);
  if (!FValidator || IsControlChar(Key) || plat::KeyIsDown(plat::vk::Control)) return;
  // The validator judges the text as it would be after the key: with "12", the "2" selected and
  // "x" typed, it is asked about "1x". A refused key is set to 0, which drops it.
  std::u16string t = TextReplacingSelection(std::u16string(1, Key));
  if (!FValidator->IsValidInput(t, true)) {
    Key = 0;
    plat::Beep(0);
  }
}

void TOWLEdit::Dispatch(TMessage& M) {
  if (M.Msg == plat::wm::GetDlgCode) {
    TOWLTextControl<TEdit>::Dispatch(M);
    // The inherited answer is kept except for the Tab bit, which follows WantTabs alone and so
    // decides whether Tab reaches the edit or moves the dialog's focus.
    M.Result = WantTabs ? M.Result | plat::DlgcWantTab : M.Result & ~plat::DlgcWantTab;
    return;
  }
  TOWLTextControl<TEdit>::Dispatch(M);
}

// ---- TOWLMemo ----

TOWLMemo::TOWLMemo(TComponent* AOwner) : TOWLTextControl<TMemo>(AOwner) {}

TOWLMemo* TOWLMemo::CreateByData(TWinControl* AParent, int32_t AnId, const std::u16string& ATitle,
                                 int32_t X, int32_t Y, int32_t W, int32_t H, int32_t ATextLen,
                                 bool) {
  auto* m = NewByData<TOWLMemo>(AParent, AnId, X, Y, W, H);
  m->InitText(MemoStyle, ATitle, ATextLen);
  return m;
}

TOWLMemo* TOWLMemo::CreateResource(TWinControl* AParent, int32_t ID, int32_t ATextLen) {
  return NewResource<TOWLMemo>(
      AParent, ID, [ATextLen](TOWLMemo& M) { M.SetMaxLength(ATextLen); },
      [](TOWLMemo& M, TOWLMemo& O) {
        M.SetCaption(O.Caption());
        M.SetReadOnly(O.ReadOnly());
        M.WantReturns = O.WantReturns;
        M.WantTabs = O.WantTabs;
        M.WordWrap = O.WordWrap;
        M.SetWindowStyle(O.WindowStyle());
      });
}

TOWLMemo* TOWLMemo::InitForCommonDialog(TComponent* AOwner, int32_t ID) {
  return NewForCommonDialog<TOWLMemo>(AOwner, ID);
}

TOWLMemo* TOWLMemo::GetResource(TComponent* AOwner, int32_t ID, int32_t) {
  return ::GetResource<TOWLMemo>(AOwner, ID);
}

bool TOWLMemo::GetLine(char16_t* ATextString, int32_t StrSize, int32_t LineNumber) {
  if (!ATextString || LineNumber < 0 || LineNumber >= LineCount()) return false;
  const std::u16string line = Line(LineNumber);
  // A line that does not fit is refused whole, never cut. A negative StrSize fails here as well,
  // since even an empty line's size 0 is greater.
  if (static_cast<int32_t>(line.size()) > StrSize) return false;
  PCharPCopy(ATextString, line, StrSize + 1);
  return true;
}

int32_t TOWLMemo::Search(int32_t StartPos, const std::u16string& AText, bool CaseSensitive) {
  if (AText.empty()) return -1;
  if (StartPos == -1) StartPos = SelStart();
  const int32_t first = GetLineFromPos(StartPos), count = LineCount();
  int32_t column = StartPos - GetLineIndex(first);
  // A column past its line's end ends the search at once. One exactly at the end passes, finds
  // nothing in that line and goes on with the next.
  if (first >= 0 && first < count && static_cast<int32_t>(Line(first).size()) < column) return -1;
  // Only the first line is searched from the column; the following ones start at 0.
  for (int32_t l = std::max(first, 0); l < count; ++l, column = 0) {
    const int32_t k = FindInText(Line(l), column, AText, CaseSensitive);
    if (k >= 0) return Found(GetLineIndex(l) + k, AText.size());
  }
  return -1;
}

void TOWLMemo::ReadProps(TMirrorProps& P) {
  TOWLTextControl<TMemo>::ReadProps(P);
  P.WantReturns = WantReturns;
  P.WordWrap = WordWrap;
  P.ScrollBars = static_cast<TMirrorScrollBars>(ScrollBars);
}

void TOWLMemo::WriteProps(const TMirrorProps& P) {
  TOWLTextControl<TMemo>::WriteProps(P);
  WantReturns = P.WantReturns;
  WordWrap = P.WordWrap;
  ScrollBars = static_cast<TScrollStyle>(P.ScrollBars);
  // Word wrap is fixed when the window is created, so the window is rebuilt last, after the fields
  // hold their new values.
  RecreateWnd();
}
#endif
