/*
 * A pop-up menu that copies one or all items of the list box owning it. The constructor wires both
 * items and the pop-up event to its methods, and each of these looks the owner up again through
 * ListBox().
 */
#include "gui/winobj/listbox_default_popupmenu.h"
#ifdef _WIN32
#include "platform/resources.h"
#include "resources/winobj_ids.h"

TZYXListBoxDefaultPopup::TZYXListBoxDefaultPopup(TComponent* AOwner)
    : TPopupMenu(AOwner), fCopyMenu(new TMenuItem(this)), fCopyAllMenu(new TMenuItem(this)) {
  fCopyMenu->SetCaption(plat::LoadResString(IDS_WO_COPY_ITEM));
  fCopyMenu->OnClick = [this](TObject* S) { OnCopyToClipboard(S); };
  fCopyAllMenu->SetCaption(plat::LoadResString(IDS_WO_COPY_ALL_ITEMS));
  fCopyAllMenu->OnClick = [this](TObject* S) { OnCopyAllToClipboard(S); };
  Items()->Add(fCopyMenu);
  Items()->Add(fCopyAllMenu);
  OnPopup = [this](TObject* S) { OnPopupProc(S); };
}

TListBox& TZYXListBoxDefaultPopup::ListBox() const {
  // The cast also gives null for a null owner, so that throws too, at first use rather than at
  // construction.
  auto* lb = dynamic_cast<TListBox*>(Owner());
  if (!lb) throw EInvalidCast(u"Invalid class typecast");
  return *lb;
}

void TZYXListBoxDefaultPopup::OnPopupProc(TObject*) {
  TListBox& lb = ListBox();
  const bool any = lb.Items().Count() > 0;
  fCopyAllMenu->SetEnabled(any);
  fCopyMenu->SetEnabled(any && lb.ItemIndex() >= 0);
}

void TZYXListBoxDefaultPopup::OnCopyToClipboard(TObject*) {
  TListBox& lb = ListBox();
  const int32_t i = lb.ItemIndex();
  // Checks the index itself, since the enabled state is refreshed only on pop-up.
  plat::SetClipboardText(i >= 0 && i < lb.Items().Count() ? lb.Items()[i] : std::u16string());
}

void TZYXListBoxDefaultPopup::OnCopyAllToClipboard(TObject*) {
  std::u16string text;
  // Items "a" and "b" give "a\r\nb\r\n"; an empty list gives an empty text.
  for (const std::u16string& s : ListBox().Items().Items()) text += s + u"\r\n";
  plat::SetClipboardText(text);
}
#endif
