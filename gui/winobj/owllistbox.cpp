/*
 * Wraps the list box with string access, a default context menu and the transfer of its contents
 * and selection through a record. A multiple selection travels as a heap block with the count
 * first and the indices after it. Blocks handed out are kept in a set shared by all list boxes, so
 * that a later read into the same record frees only a block that came from here. ReadProps and
 * WriteProps move settings to and from a property record on top of what the base class handles.
 */
#include "gui/winobj/owllistbox.h"
#ifdef _WIN32
#include <cstdlib>
#include <set>

#include "core/strbuf.h"
#include "gui/winobj/listbox_default_popupmenu.h"

namespace {
namespace ws = plat::ws;

// The blocks list boxes handed out and nobody freed yet: a get frees only those.
std::set<int32_t*>& Blocks() {
  // Created on first use, so it does not depend on the order in which other static objects are set
  // up.
  static std::set<int32_t*> blocks;
  return blocks;
}

std::u16string CollText(TColl& C, int32_t I) {
  auto* p = static_cast<const char16_t*>(C.At(I));
  // A null entry becomes an empty string; building a string from a null pointer is undefined.
  return p ? std::u16string(p) : std::u16string();
}
} // namespace

void FreeSelectionBlock(int32_t* Block) {
  if (!Block) return;
  // Erased before it is freed, since the allocator may give the same address to something else. An
  // unregistered block is freed too, so it must have come from malloc.
  Blocks().erase(Block);
  std::free(Block);
}

TOWLListBox::TOWLListBox(TComponent* AOwner, bool DefaultPopup) : TOWLControl<TListBox>(AOwner) {
  if (!DefaultPopup) return;
  UseDefaultPopupMenu = true;
  OnContextPopup = [this](TObject* S, TPoint P, bool& H) { ContextPopup(S, P, H); };
}

TOWLListBox* TOWLListBox::CreateByData(TWinControl* AParent, int32_t AnId, int32_t X, int32_t Y,
                                       int32_t W, int32_t H) {
  auto* b = NewByData<TOWLListBox>(AParent, AnId, X, Y, W, H);
  // New-style controls: the window's client edge stands for the border.
  b->SetWindowStyle((b->WindowStyle() | ws::Child | ws::Visible | ws::Group | ws::TabStop) & ~ws::Border);
  return b;
}

TOWLListBox* TOWLListBox::CreateResource(TWinControl* AParent, int32_t ID) {
  return NewResource<TOWLListBox>(
      AParent, ID, [](TOWLListBox&) {},
      [](TOWLListBox& B, TOWLListBox& O) {
        B.SetSorted(O.Sorted());
        B.SetMultiSelect(O.MultiSelect());
        B.ExtendedSelect = O.ExtendedSelect;
        B.Style = O.Style;
        B.IntegralHeight = O.IntegralHeight;
        B.Columns = O.Columns;
        B.SetWindowStyle(O.WindowStyle());
      });
}

TOWLListBox* TOWLListBox::InitForCommonDialog(TComponent* AOwner, int32_t ID) {
  return NewForCommonDialog<TOWLListBox>(AOwner, ID, false);
}

void TOWLListBox::ContextPopup(TObject*, TPoint, bool&) {
  // Built at the first request and kept in PopupMenu, so later requests reuse it. A menu assigned
  // earlier takes precedence.
  if (!PopupMenu && UseDefaultPopupMenu) PopupMenu = new TZYXListBoxDefaultPopup(this);
}

int32_t TOWLListBox::AddString(const char16_t* AString) {
  // Only null is turned away here; an empty string is passed on, unlike in InsertString.
  return AString ? AddItem(AString) : -1;
}

int32_t TOWLListBox::InsertString(const std::u16string& AString, int32_t Index) {
  if (AString.empty()) return -1;
  // With three items, an index of -1 or 7 becomes 3, which appends. The index actually used is
  // returned.
  if (Index == -1 || Index > Items().Count()) Index = Items().Count();
  Items().Insert(Index, AString);
  return Index;
}

int32_t TOWLListBox::GetString(char16_t* AString, int32_t Index) {
  const std::u16string& s = Items()[Index];
  PCharPCopy(AString, s, ListBoxStringBuffer);
  // This is the item's full length, whatever the copy's limit let through.
  return static_cast<int32_t>(s.size());
}

int32_t TOWLListBox::GetSelString(char16_t* AString, int32_t MaxChars) {
  const int32_t i = ItemIndex();
  // With nothing selected the buffer is left untouched.
  if (i == -1) return -1;
  return CopyTextInto(AString, Items()[i], MaxChars);
}

int32_t TOWLListBox::SetSelString(const std::u16string& AString, int32_t Index) {
  // LB_SELECTSTRING looks for an item that begins with the text, ignoring case. It starts after
  // Index and wraps round, so -1 searches from the top. The result is the item selected, or -1 if
  // there is none.
  return static_cast<int32_t>(plat::SendWindowMsg(Handle(), plat::lb::SelectString,
                                                  static_cast<uintptr_t>(Index),
                                                  reinterpret_cast<intptr_t>(AString.c_str())));
}

void TOWLListBox::ApplyTemplateStyle(uint32_t Style, const std::u16string&) {
  // The family's ways in construct with the owner alone, which switches the menu on.
  UseDefaultPopupMenu = false;
  OnContextPopup = nullptr;
  SetWindowStyle(Style & ~ws::Border);
}

void TOWLListBox::ApplyTemplateText(uint32_t, const std::u16string&, const std::u16string& Text) {
  SetCaption(Text);
  EnableTransfer();
}

// Returns the record's size for any flag, so a caller can ask for the size alone, but a null
// record gives 0. Whether Selection holds an index or a block depends on MultiSelect, which must
// not change between a get and the matching set.
uint16_t TOWLListBox::Transfer(void* DataPtr, uint16_t TransferFlag) {
  if (!DataPtr) return 0;
  auto* r = static_cast<TListBoxTransferRec*>(DataPtr);
  if (TransferFlag == tdGetData) {
    if (!MultiSelect()) {
      r->Selection.Index = ItemIndex();
    } else {
      // A block this list box did not hand out is not its to free.
      if (Blocks().count(r->Selection.Block)) FreeSelectionBlock(r->Selection.Block);
      // Cleared first, so an empty selection leaves null and no stale pointer.
      r->Selection.Block = nullptr;
      if (const int32_t n = SelCount(); n > 0) {
        // One extra element holds the count: with items 2 and 5 selected the block is {2, 2, 5}.
        auto* block = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * (n + 1)));
        if (!block) throw std::bad_alloc();
        block[0] = n;
        // The bound on k keeps the writes inside the block even if more items report as selected
        // than were counted.
        for (int32_t i = 0, k = 1; i < Items().Count() && k <= n; ++i)
          if (Selected(i)) block[k++] = i;
        Blocks().insert(block);
        r->Selection.Block = block;
      }
    }
  } else if (TransferFlag == tdSetData) {
    // The old items go first and the new ones are added before any selection is set, because the
    // indices refer to the new list. Null Strings leaves the list empty.
    Clear();
    if (r->Strings)
      for (int32_t i = 0; i < r->Strings->Count(); ++i) Items().Add(CollText(*r->Strings, i));
    if (!MultiSelect()) {
      SetItemIndex(r->Selection.Index);
    } else {
      SetItemIndex(-1);
      // The block is only read and stays with the record. Null means that nothing is selected.
      if (int32_t* b = r->Selection.Block)
        for (int32_t k = 1; k <= b[0]; ++k) SetSelected(b[k], true);
    }
  }
  return sizeof(TListBoxTransferRec);
}

void TOWLListBox::ReadProps(TMirrorProps& P) {
  TOWLObject::ReadProps(P);
  P.Sorted = Sorted();
  P.MultiSelect = MultiSelect();
  P.ExtendedSelect = ExtendedSelect;
  P.IntegralHeight = IntegralHeight;
  P.TabWidth = TabWidth;
  P.Columns = Columns;
  // The cast relies on both enumerations numbering their styles alike; WriteProps makes the
  // opposite cast.
  P.ListStyle = static_cast<TMirrorListStyle>(Style);
}

void TOWLListBox::WriteProps(const TMirrorProps& P) {
  TOWLObject::WriteProps(P);
  SetSorted(P.Sorted);
  SetMultiSelect(P.MultiSelect);
  ExtendedSelect = P.ExtendedSelect;
  IntegralHeight = P.IntegralHeight;
  TabWidth = P.TabWidth;
  Style = static_cast<TListBoxStyle>(P.ListStyle);
}
#endif
