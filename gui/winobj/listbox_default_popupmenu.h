// The default pop-up menu of a framework list box: "Copy Item to Clipboard" and "Copy All
// Items to Clipboard", as Unicode text. Its owner must be a list box.
#pragma once
#ifdef _WIN32
#include "gui/vcl/textctrls.h"

class TZYXListBoxDefaultPopup : public TPopupMenu {
  TBX_CLASS_NAME(TZYXListBoxDefaultPopup)
public:
  explicit TZYXListBoxDefaultPopup(TComponent* AOwner);
  TMenuItem* CopyMenu() const { return fCopyMenu; }
  TMenuItem* CopyAllMenu() const { return fCopyAllMenu; }
  // Before showing: "Copy All" with at least one item, "Copy" with a selected item too.
  void OnPopupProc(TObject* Sender);
  // The selected item's text (an empty text without selection) to the clipboard.
  void OnCopyToClipboard(TObject* Sender);
  // Every item followed by CR LF to the clipboard.
  void OnCopyAllToClipboard(TObject* Sender);
  void SetOnCopyClick(TNotifyEvent AOnCopyToClipboardProc) {
    fCopyMenu->OnClick = std::move(AOnCopyToClipboardProc);
  }
  void SetOnCopyAllClick(TNotifyEvent AOnCopyAllToClipboardProc) {
    fCopyAllMenu->OnClick = std::move(AOnCopyAllToClipboardProc);
  }

private:
  // The owner as a list box; EInvalidCast for any other owner.
  TListBox& ListBox() const;
  TMenuItem* fCopyMenu;
  TMenuItem* fCopyAllMenu;
};
#endif
