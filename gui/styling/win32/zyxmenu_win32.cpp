// The Windows half of the owner-drawn menus: the handlers on a canvas, and the form hook
// that answers the menu's owner-draw messages.
#include "gui/controls/zyxstyleform.h"
#include "gui/styling/zyxmenu.h"
#include "gui/vcl/forms.h"
#include "gui/vcl/graphics.h"
#include "gui/vcl/vclprops.h"
#include "platform/gdi.h"

namespace {

// The screen's menu font on a canvas.
void TakeMenuFont(TCanvas& Canvas) { Canvas.Font().AssignLogFont(MenuFont()); }

// A canvas over a device context it does not own; detached again on every path.
class TBorrowedCanvas {
public:
  // The font is chosen only once the handle is attached, so handlers start out with the menu font
  // on this device context.
  explicit TBorrowedCanvas(plat::TDCHandle DC) {
    FCanvas.SetHandle(DC);
    TakeMenuFont(FCanvas);
  }
  ~TBorrowedCanvas() { FCanvas.SetHandle(nullptr); }
  TCanvas* operator->() { return &FCanvas; }
  TCanvas* get() { return &FCanvas; }

private:
  TCanvas FCanvas;
};

// Answers only for a menu entry whose command id leads to an item with a draw handler. A null
// record, another control type, an unknown id or an unset handler gives false, and the device
// context is then untouched.
bool DrawItem(TCustomForm* Form, TMessage& M) {
  auto* d = reinterpret_cast<plat::TDrawItemRec*>(M.LParam);
  if (!d || d->CtlType != plat::OdtMenu) return false;
  TZYXMenuItem* item = FindMenuItemByCommand(Form->Menu(), d->itemID);
  if (!item || !item->OnAdvancedDrawItem) return false;
  const int32_t saved = plat::SaveDCState(d->hDC);
  // Declared before the canvas, so it is destroyed after it: the canvas lets go of the context
  // first, then the saved state comes back. This also holds when the handler throws.
  struct TRestore {
    plat::TMenuDC DC;
    int32_t Level;
    ~TRestore() { plat::RestoreDCState(DC, Level); }
  } restore{d->hDC, saved};
  TBorrowedCanvas canvas(d->hDC);
  item->OnAdvancedDrawItem(item, canvas.get(), d->rcItem, d->itemState);
  return true;
}

// The message brings no device context, so the form window's own is borrowed for measuring text
// and released on every way out, after the canvas has detached from it.
bool MeasureItem(TCustomForm* Form, TMessage& M) {
  auto* m = reinterpret_cast<plat::TMeasureItemRec*>(M.LParam);
  if (!m || m->CtlType != plat::OdtMenu) return false;
  TZYXMenuItem* item = FindMenuItemByCommand(Form->Menu(), m->itemID);
  if (!item || !item->OnMeasureItem) return false;
  const TWndHandle wnd = Form->Handle();
  plat::TDCHandle dc = plat::WindowDC(wnd);
  struct TRelease {
    TWndHandle Wnd;
    plat::TDCHandle DC;
    ~TRelease() {
      if (DC) plat::ReleaseWindowDC(Wnd, DC);
    }
  } release{wnd, dc};
  TBorrowedCanvas canvas(dc);
  // The record's sizes are unsigned and the handler takes signed references. They start from the
  // record's values, so a handler that sets only one leaves the other as it came.
  int32_t w = static_cast<int32_t>(m->itemWidth), h = static_cast<int32_t>(m->itemHeight);
  item->OnMeasureItem(item, canvas.get(), w, h);
  m->itemWidth = static_cast<uint32_t>(w);
  m->itemHeight = static_cast<uint32_t>(h);
  return true;
}

void SetupFormMenus(TCustomForm* Form) { SetupOwnerDrawMenusOf(Form); }

} // namespace

void SelfDrawItem(TMenuItem* Self, TObject*, TCanvas* ACanvas, const TRect& ARect,
                  TOwnerDrawState State) {
  if (Self && ACanvas) DrawMenuItemOn(*Self, ACanvas->Handle(), ARect, State);
}

void SelfMeasureItem(TMenuItem* Self, TObject*, TCanvas* ACanvas, int32_t& Width,
                     int32_t& Height) {
  if (Self && ACanvas) MeasureMenuItemOn(*Self, ACanvas->Handle(), Width, Height);
}

// Exceptions stop here instead of passing into the window procedure, and they count as not
// answered. A form without a main menu is turned away before the message is looked at.
bool MenuOwnerDrawHook(TCustomForm* Form, TMessage& Message) {
  try {
    if (!Form || !Form->Menu()) return false;
    if (Message.Msg == plat::wm::DrawItem) return DrawItem(Form, Message);
    if (Message.Msg == plat::wm::MeasureItem) return MeasureItem(Form, Message);
  } catch (...) {
    // The platform's own handling runs instead.
  }
  return false;
}

void InstallMenuOwnerDrawHook() {
  FormWndProcHook = MenuOwnerDrawHook;
  SetupOwnerDrawMenus = SetupFormMenus;
}
