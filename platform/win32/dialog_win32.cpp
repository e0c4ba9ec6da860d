#include <windows.h>

#include <algorithm>

#include "platform/dialog.h"
#include "platform/msgbox.h"

namespace plat {

namespace {

constexpr uint32_t rtDialog = 5;

struct TDialogRun {
  std::span<TDialogCheck> Checks;
};

HWND H(TWndHandle Wnd) { return static_cast<HWND>(Wnd); }

// Over the owner when it is on screen, else in the middle of the work area; either way
// kept inside the work area of the owner's monitor.
void CentreOnOwner(HWND Dlg) {
  RECT dlg;
  if (!GetWindowRect(Dlg, &dlg)) return;
  HWND owner = GetWindow(Dlg, GW_OWNER);
  TRect work = WorkAreaFromWindow(owner ? owner : Dlg);
  RECT around{work.Left, work.Top, work.Right, work.Bottom};
  if (owner && IsWindowVisible(owner) && !IsIconic(owner)) GetWindowRect(owner, &around);
  const int w = dlg.right - dlg.left, h = dlg.bottom - dlg.top;
  int x = around.left + (around.right - around.left - w) / 2;
  int y = around.top + (around.bottom - around.top - h) / 2;
  x = std::max<int>(work.Left, std::min<int>(x, work.Right - w));
  y = std::max<int>(work.Top, std::min<int>(y, work.Bottom - h));
  SetWindowPos(Dlg, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

INT_PTR CALLBACK DialogProc(HWND Dlg, UINT Msg, WPARAM WParam, LPARAM LParam) {
  switch (Msg) {
  case WM_INITDIALOG: {
    SetWindowLongPtrW(Dlg, DWLP_USER, LParam);
    auto* run = reinterpret_cast<TDialogRun*>(LParam);
    for (const TDialogCheck& c : run->Checks)
      CheckDlgButton(Dlg, c.Id, c.Checked ? BST_CHECKED : BST_UNCHECKED);
    CentreOnOwner(Dlg);
    return TRUE; // focus to the first tab stop
  }
  case WM_COMMAND: {
    const int id = LOWORD(WParam);
    if (HIWORD(WParam) != BN_CLICKED || (id != IDOK && id != IDCANCEL)) return FALSE;
    if (id == IDOK) { // the states as left, read before the controls go
      auto* run = reinterpret_cast<TDialogRun*>(GetWindowLongPtrW(Dlg, DWLP_USER));
      for (TDialogCheck& c : run->Checks) c.Checked = IsDlgButtonChecked(Dlg, c.Id) == BST_CHECKED;
    }
    EndDialog(Dlg, id);
    return TRUE;
  }
  default:
    return FALSE;
  }
}

// The module that holds this code, whose windows the dialog belongs to.
HINSTANCE ThisInstance() {
  HMODULE m = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                         GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&DialogProc), &m);
  return m;
}

} // namespace

int32_t RunModalDialog(TWndHandle Owner, const TResName& Name, std::span<TDialogCheck> Checks) {
  auto tmpl = FindModuleResource(rtDialog, Name);
  if (!tmpl) return id::Cancel;
  TDialogRun run{Checks};
  INT_PTR r = DialogBoxIndirectParamW(
      ThisInstance(), reinterpret_cast<LPCDLGTEMPLATEW>(tmpl->data()),
      IsWindow(H(Owner)) ? H(Owner) : nullptr, DialogProc, reinterpret_cast<LPARAM>(&run));
  return r == IDOK ? id::Ok : id::Cancel;
}

} // namespace plat
