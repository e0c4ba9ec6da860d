/*
 * Adds the window-object calls for list, edit field and transfer record to the platform's combo
 * box. SetText and Transfer share one path: the list selection is tried first, then the edit text
 * is set. MaxLength is more than an input limit, as it also fixes the size of the transfer record,
 * so a caller must lay out its record for the same limit. ReadProps and WriteProps exchange
 * sorting, style and letter case with the mirror properties.
 */
#include "gui/winobj/owlcombobox.h"
#ifdef _WIN32
#include "core/strbuf.h"

namespace {
namespace ws = plat::ws;
} // namespace

TOWLComboBox::TOWLComboBox(TComponent* AOwner) : TOWLControl<TComboBox>(AOwner) {}

TOWLComboBox* TOWLComboBox::CreateByData(TWinControl* AParent, int32_t AnID, int32_t X, int32_t Y,
                                         int32_t W, int32_t H, uint16_t AStyle, int32_t ATextLen) {
  auto* c = NewByData<TOWLComboBox>(AParent, AnID, X, Y, W, H);
  // AStyle is only added to these bits, so it can choose a combo type but cannot switch off
  // sorting or the scroll bar.
  c->AddStyle(ws::Child | ws::Visible | ws::Group | ws::TabStop | ws::VScroll | plat::cbs::Sort |
              plat::cbs::AutoHScroll | AStyle);
  c->SetMaxLength(ATextLen);
  return c;
}

TOWLComboBox* TOWLComboBox::CreateResource(TWinControl* AParent, int32_t ID, int32_t ATextLen) {
  return NewResource<TOWLComboBox>(
      AParent, ID, [ATextLen](TOWLComboBox& C) { C.SetMaxLength(ATextLen); },
      [](TOWLComboBox& C, TOWLComboBox& O) {
        // The old control's text limit is not copied; the new one has ATextLen.
        C.SetStyle(O.Style());
        C.SetSorted(O.Sorted());
        C.SetWindowStyle(O.WindowStyle());
      });
}

TOWLComboBox* TOWLComboBox::InitForCommonDialog(TComponent* AOwner, int32_t ID) {
  return NewForCommonDialog<TOWLComboBox>(AOwner, ID);
}

TOWLComboBox* TOWLComboBox::GetResource(TComponent* AOwner, int32_t ID, int32_t ATextLen) {
  TOWLComboBox* c = ::GetResource<TOWLComboBox>(AOwner, ID);
  if (c) c->SetMaxLength(ATextLen);
  return c;
}

int32_t TOWLComboBox::AddString(const std::u16string& AString) {
  return AString.empty() ? -1 : AddItem(AString);
}

int32_t TOWLComboBox::InsertString(const std::u16string& AString, int32_t Index) {
  if (AString.empty()) return -1;
  // Both cases append, and the corrected index is returned: with 3 items, 10 becomes 3.
  if (Index == -1 || Index > Items().Count()) Index = Items().Count();
  Items().Insert(Index, AString);
  return Index;
}

std::u16string TOWLComboBox::GetSelString() {
  const int32_t i = ItemIndex();
  return i < 0 || i >= Items().Count() ? std::u16string() : Items()[i];
}

int32_t TOWLComboBox::SetSelString(const std::u16string& AString, int32_t Index) {
  // The search is the window's own, so before the window exists nothing can be selected.
  // CB_SELECTSTRING looks for an item that begins with AString, starting after Index; -1 searches
  // from the top.
  if (!HandleAllocated()) return -1;
  return static_cast<int32_t>(plat::SendWindowMsg(Handle(), plat::cb::SelectString,
                                                  static_cast<uintptr_t>(Index),
                                                  reinterpret_cast<intptr_t>(AString.c_str())));
}

void TOWLComboBox::SetText(std::u16string_view Str) {
  // The selection goes first because it also puts the found item's text into the edit field: "App"
  // would show as "Apple". SetCaption then sets the text asked for.
  SetSelString(std::u16string(Str), -1);
  SetCaption(std::u16string(Str));
  SetEditSel(0, static_cast<int32_t>(Str.size()));
}

int32_t TOWLComboBox::SetEditSel(int32_t StartPos, int32_t EndPos) {
  // The inherited method takes a length: 2 to 5 becomes start 2, length 3.
  TComboBox::SetEditSel(StartPos, EndPos - StartPos);
  return 0;
}

bool TOWLComboBox::GetEditSel(int32_t& StartPos, int32_t& EndPos) {
  StartPos = SelStart();
  EndPos = StartPos + SelLength();
  return true;
}

void TOWLComboBox::ApplyTemplateText(uint32_t, const std::u16string&, const std::u16string& Text) {
  SetCaption(Text);
  // With a limit of 0 the record has no text part until a limit is set, as GetResource does.
  SetMaxLength(0);
  EnableTransfer();
}

uint16_t TOWLComboBox::Transfer(void* DataPtr, uint16_t TransferFlag) {
  if (!DataPtr) return 0;
  const int32_t len = std::max(MaxLength(), 0);
  auto* head = static_cast<TComboBoxTransferHead*>(DataPtr);
  auto* text = reinterpret_cast<char16_t*>(head + 1);
  // Reading back fills in the text only; the list pointer in the head stays as the caller left it.
  if (TransferFlag == tdGetData && len > 0) WideStrToPCharBuf(text, Caption(), len);
  if (TransferFlag == tdSetData) {
    // The old items go even when the record brings no list.
    Items().Clear();
    if (head->Strings)
      for (int32_t i = 0; i < head->Strings->Count(); ++i) {
        auto* s = static_cast<const char16_t*>(head->Strings->At(i));
        // AddString would refuse an empty string; added directly, a null entry still counts as an
        // item.
        Items().Add(s ? s : u"");
      }
    // The text is read only within the item: MaxLength characters.
    SetText(TransferText(text, static_cast<size_t>(len)));
  }
  // The size is the answer for every flag, but a null pointer has already returned 0.
  return ComboTransferSize(len);
}

void TOWLComboBox::Dispatch(TMessage& M) {
  TOWLControl<TComboBox>::Dispatch(M);
  // The inherited handling must have set the result first. The want-all-keys bit would keep keys
  // such as Tab from the dialog while the list is shown.
  if (M.Msg == plat::wm::GetDlgCode && DroppedDown() && Style() == TComboBoxStyle::csSimple)
    M.Result &= ~plat::DlgcWantAllKeys;
}

void TOWLComboBox::ReadProps(TMirrorProps& P) {
  TOWLObject::ReadProps(P);
  P.Sorted = Sorted();
  // The values pass by number, so both enumerations must keep the same order.
  P.ComboStyle = static_cast<TMirrorComboStyle>(Style());
  P.CharCase = static_cast<TMirrorCharCase>(CharCase);
}

void TOWLComboBox::WriteProps(const TMirrorProps& P) {
  TOWLObject::WriteProps(P);
  SetSorted(P.Sorted);
  SetStyle(static_cast<TComboBoxStyle>(P.ComboStyle));
  CharCase = static_cast<TCustomEdit::TEditCharCase>(P.CharCase);
}
#endif
