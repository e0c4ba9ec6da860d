/*
 * Paints menus, tabs, toolbars and backgrounds from one loaded set of style parameters: a drawing
 * method picks a gradient kind from the item's state and hands that entry to DrawGradient, which
 * adds the shared brush cache. Popup menu borders take another path: DrawMenuBorder first puts
 * PopupMenuWndProc in front of the window's own procedure, which stays in the window's user data
 * until the menu hides or closes. The styler also holds a shared file lock for its lifetime while
 * the system's menu animation is off, and gives it up before trying to restore the setting.
 */
#include "gui/styling/grofficestyler.h"

#include <algorithm>
#include <cstdlib>

#include "containers/zyxlocks.h"
#include "gui/graphics/dcport.h"
#include "gui/styling/grgradientpainter.h"
#include "gui/styling/zyximglist.h"
#include "platform/gdi.h"
#ifdef _WIN32
#include "gui/vcl/controls.h"
#endif

namespace {

std::unique_ptr<TOffice2007StyleParams> LoadStyleParams() {
  return OfficeStyleParamsSource ? OfficeStyleParamsSource()
                                 : std::make_unique<TOffice2007StyleParams>();
}

// The submenu arrow: columns of 7, 5, 3 and 1 pixels.
constexpr int32_t TriangleHeight = 7, TriangleInset = 8;

} // namespace

TGROffice2007Styler::TGROffice2007Styler()
    : fSysMenuOptions(std::make_unique<TMRSWFileBased>(MenuOptionsLockName)) {
  DisableMenuAnimation();
  try {
    fParams = LoadStyleParams();
    // The source hook may return null, and the drawing methods dereference fParams unchecked, so a
    // styler without parameters must not come to exist.
    if (!fParams) throw EFail(static_cast<const TObject*>(this));
    fBrCache = std::make_unique<TGRBrushCache>();
  } catch (...) {
    // The setting is never left changed by a styler that does not come to exist.
    RestoreMenuAnimation();
    throw;
  }
}

TGROffice2007Styler::~TGROffice2007Styler() {
  fBrCache.reset();
  fParams.reset();
  // Needs fSysMenuOptions alive, so the lock object is released only afterwards.
  RestoreMenuAnimation();
  fSysMenuOptions.reset();
}

void TGROffice2007Styler::DisableMenuAnimation() {
  if (!fSysMenuOptions->BeginRead()) return;
  // Set as soon as the shared lock is held, whatever Get and Set do next, because
  // RestoreMenuAnimation also relies on it to know that a read lock must be ended.
  fSwitchedOff = true;
  bool on = false;
  auto& anim = plat::MenuAnimation();
  if (anim.Get(on)) fOldMenuAnimation = on;
  anim.Set(false);
}

void TGROffice2007Styler::RestoreMenuAnimation() {
  // Only a styler that switched the animation off puts it back.
  if (!fSwitchedOff) return;
  // Clearing the flag first makes a second call do nothing, so the read lock is ended once.
  fSwitchedOff = false;
  // The styler's own shared hold would stand in the way of the exclusive one, so it has to go
  // first.
  fSysMenuOptions->EndRead();
  if (!fSysMenuOptions->BeginWrite()) return; // another styler still holds it
  plat::MenuAnimation().Set(fOldMenuAnimation);
  fSysMenuOptions->EndWrite();
}

void TGROffice2007Styler::DrawGradient(plat::TGdiDC DC, const TRect& LayoutRect,
                                       const TRect& DrawRect, const TGradientParamRec& Rec) {
  ::DrawGradient(DC, LayoutRect, DrawRect, Rec, *fBrCache);
}

uint32_t TGROffice2007Styler::GetColor(TColorKind AKind) { return fParams->Color[AKind]; }

uint32_t TGROffice2007Styler::GetMenuTextColor(bool aMainMenu, bool aEnabled, bool aActive) {
  // Disabled wins over the other two flags; aActive matters only in the main menu.
  if (!aEnabled) return plat::SystemColor(plat::ColorGrayText);
  if (aMainMenu) return GetColor(aActive ? ckMainMenuActiveText : ckMainMenuText);
  return GetColor(ckSubMenuText);
}

TGradientParamRec TGROffice2007Styler::GetGradientRec(TGradientKind aGrKind) {
  return fParams->Gradient[aGrKind];
}

void TGROffice2007Styler::DrawGradientKind(plat::TGdiDC aDC, const TRect& aRect,
                                           TGradientKind aGrKind) {
  DrawGradient(aDC, aRect, aRect, fParams->Gradient[aGrKind]);
}

void TGROffice2007Styler::DrawBackGround(TDCPort* APort, const TRect& ARect) {
  if (!APort) return;
  DrawGradient(APort->DC, ARect, ARect, fParams->Gradient[gkBackground]);
  if (APort->CollectBounds) APort->UnionBoundRect(ARect);
}

bool TGROffice2007Styler::DrawDialogBackground(plat::TGdiDC aDC, const TRect& aRect) {
  DrawGradient(aDC, aRect, aRect, fParams->Gradient[gkDialogBackground]);
  return true;
}

void TGROffice2007Styler::DrawTabsBackGround(TDCPort* aPort, const TRect& aRect) {
  if (!aPort) return;
  DrawGradient(aPort->DC, aRect, aRect, fParams->Gradient[gkTabBackground]);
}

void ExtendMenuBarItemRect(plat::TWndHandle AWnd, TRect& R) {
  TRect w;
  if (!plat::WindowRect(AWnd, w)) return;
  // R is relative to the window, while the hit test wants screen coordinates. The point lies just
  // past the item's right edge at half its height, so finding an item there means this one is not
  // the last.
  TPoint p{R.Right + w.Left + 1, ((R.Top + R.Bottom) >> 1) + w.Top};
  if (plat::MenuItemAtPoint(AWnd, plat::MenuOfWindow(AWnd), p) >= 0) return;
  int32_t cx = 0, cy = 0;
  plat::WindowBorders(AWnd, cx, cy);
  // Converts the client width to window coordinates: a client area 800 wide behind a border of 4
  // gives 804.
  R.Right = plat::ClientRectOfWindow(AWnd).Right + cx;
}

void TGROffice2007Styler::DrawMenuItem(plat::TWndHandle AWnd, plat::TMenuHandle,
                                       plat::TGdiDC aDC, const TRect& ARect, bool ATopLevel,
                                       bool AEnabled, TMenuHL AHighlight) {
  TRect r = ARect;
  TGradientKind kind;
  if (ATopLevel) {
    // A disabled item under the pointer takes the plain branch, so it looks the same as an
    // unselected one.
    if (AHighlight == mhl_TopLevelSelected && AEnabled) {
      kind = gkActiveMenuItem;
    } else {
      kind = gkMenu;
      ExtendMenuBarItemRect(AWnd, r);
    }
  } else if (AHighlight == mhl_Caption) {
    kind = gkMenuCaption;
  } else if (AHighlight == mhl_Ordinary && AEnabled) {
    kind = gkActiveSubMenuItem;
  } else {
    kind = gkSubMenu;
  }
  DrawGradient(aDC, r, r, fParams->Gradient[kind]);
}

void TGROffice2007Styler::DrawMenuSeparator(TDCPort* APort, const TRect& ARect) {
  if (!APort) return;
  const auto& c = fParams->Gradient[gkSubMenu].Params[0].Color;
  // Takes the darker value of each 8-bit channel separately, so the line is no brighter than
  // either end of the first submenu gradient: 0xFF8040 and 0x80C020 give 0x808020, which
  // DarkerColor then adjusts.
  uint32_t lowest = 0;
  for (int shift = 0; shift < 24; shift += 8)
    lowest |= std::min(c[0] >> shift & 0xFF, c[1] >> shift & 0xFF) << shift;
  APort->Pen->SetSolidPen(1, DarkerColor(static_cast<int32_t>(lowest)));
  int32_t y = (ARect.Top + ARect.Bottom) >> 1; // signed halving, as the separator lines
  APort->Line(ARect.Left + 2, y, ARect.Right - 2, y);
}

bool IsPopupMenuWindow(plat::TWndHandle Wnd) {
  return plat::ClassNameOfWindow(Wnd) == plat::PopupMenuClassName;
}

TRect GetPopupMenuRect(plat::TWndHandle Wnd) {
  TRect r;
  plat::WindowRect(Wnd, r);
  // Walks down the window order and compares with the first popup menu found, then stops. With Wnd
  // at 200..300 and that menu at 100..203, the distances are 200 and 3, so Wnd moves to 205..305.
  // A submenu on the parent's left stays put.
  for (plat::TWndHandle w = plat::NextWindowBelow(Wnd); w; w = plat::NextWindowBelow(w)) {
    if (!IsPopupMenuWindow(w)) continue;
    TRect q;
    if (w != Wnd && plat::WindowRect(w, q) &&
        !(std::abs(q.Left - r.Right) < std::abs(r.Left - q.Right))) {
      r.Left += 5; // a submenu opening to the right of its parent
      r.Right += 5;
    }
    break;
  }
  return r;
}

TRect MakePopupRegionRect(plat::TWndHandle Wnd, const TRect& R) {
  TRect r = R;
  int32_t x = 0, y = 0;
  plat::WindowBorders(Wnd, x, y);
  // Borders wider than 2 are trimmed to the part beyond 2, and the result is then moved to window
  // coordinates. With borders of 3, a window of 100 by 50 yields {1, 1, 99, 49}, wherever it is on
  // the screen.
  if (x > 2 || y > 2) {
    x = 2 - x;
    y = 2 - y;
    r = {r.Left - x, r.Top - y, r.Right + x, r.Bottom + y};
  }
  int32_t dx = -r.Left - x, dy = -r.Top - y;
  return {r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy};
}

void SubclassPopupMenu(plat::TWndHandle Wnd, TRect& R) {
  R = {};
  // An already hooked window only reports its region. Going on would store PopupMenuWndProc as its
  // own predecessor, and move the window again.
  if (plat::WindowProcOf(Wnd) == &PopupMenuWndProc) {
    plat::WindowRegionBox(Wnd, R);
    return;
  }
  // The old procedure must be stored before the new one is installed, since PopupMenuWndProc reads
  // it for the messages it forwards, including those caused by the move below.
  plat::SetWindowUserData(Wnd, reinterpret_cast<intptr_t>(plat::WindowProcOf(Wnd)));
  plat::SetWindowProcOf(Wnd, &PopupMenuWndProc);
  R = GetPopupMenuRect(Wnd);
  TRect w = R;
  R = MakePopupRegionRect(Wnd, R);
  // The left edge goes out by one and the right edge stays: 200..300 becomes 199..300. The bottom
  // grows by one.
  plat::MoveWindowTo(Wnd, w.Left - 1, w.Top, w.Right - w.Left + 1, w.Bottom - w.Top + 1);
  plat::SetWindowRegionRect(Wnd, &R);
}

intptr_t TBX_STDCALL PopupMenuWndProc(plat::TWndHandle Wnd, uint32_t Msg, uintptr_t WParam,
                                      intptr_t LParam) {
  // Answering 1 tells Windows the background is done, so the old procedure does not erase it.
  if (Msg == plat::wm::EraseBkgnd) return 1;
  intptr_t old = plat::WindowUserData(Wnd);
  // A zero wParam in the show message means the window is being hidden. The hook is undone then,
  // so a later DrawMenuBorder on the same window starts afresh.
  if ((Msg == plat::wm::ShowWindow && (WParam & 0xFF) == 0) || Msg == plat::wm::Close ||
      Msg == plat::wm::Destroy) {
    plat::SetWindowRegionRect(Wnd, nullptr);
    if (old) {
      plat::SetWindowProcOf(Wnd, reinterpret_cast<plat::TWndProcPtr>(old));
      plat::SetWindowUserData(Wnd, 0);
    }
  }
  // The local copy of the old procedure is still valid here, even when the user data was just
  // cleared.
  return plat::CallWindowProcOf(old, Wnd, Msg, WParam, LParam);
}

bool TGROffice2007Styler::DrawMenuBorder(plat::TWndHandle WindowHandle) {
  TRect r;
  SubclassPopupMenu(WindowHandle, r);
  plat::TGdiDC dc = plat::WholeWindowDC(WindowHandle);
  // The right and bottom edges come in by one before the outer frame; the inner frame, in the
  // background colour, lies one pixel further in on each side.
  r.Right -= 1;
  r.Bottom -= 1;
  uint32_t frame = GetColor(ckMainMenuFrameBorder), back = GetColor(ckBackground);
  DrawTwoColorFrame(dc, r, frame, frame, 1);
  r = {r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1};
  DrawTwoColorFrame(dc, r, back, back, 1);
  plat::ReleaseWholeWindowDC(WindowHandle, dc);
  return true;
}

void TGROffice2007Styler::DrawMenuTriangle(plat::TGdiDC aDC, const TRect& ARect, bool aEnabled) {
  auto& gdi = plat::Gdi();
  TRect r;
  r.Left = ARect.Right - TriangleInset;
  r.Right = r.Left + 1;
  // Centres the first column: an item from 10 to 30 gives 16..23, then 17..22, 18..21 and 19..20.
  // The next step would be 20..19, which ends the loop.
  r.Top = (ARect.Top + ARect.Bottom - TriangleHeight) / 2;
  r.Bottom = r.Top + TriangleHeight;
  while (r.Right > r.Left && r.Bottom > r.Top) {
    // Inverting needs no colour of its own and stands out against whichever gradient lies beneath.
    if (aEnabled) gdi.InvertRect(aDC, r);
    else gdi.FillRect(aDC, r, plat::SystemColorBrush(plat::ColorGrayText));
    r = {r.Left + 1, r.Top + 1, r.Right + 1, r.Bottom - 1};
  }
}

TGradientParamRec TGROffice2007Styler::WithDirection(TGradientKind AGrKind,
                                                      TGRGradientDirection ADirection) const {
  // Works on a copy, so the direction asked for by one toolbar does not leak into the shared
  // parameters.
  TGradientParamRec r = fParams->Gradient[AGrKind];
  for (TSimpleGradRec& p : r.Params) p.Direction = ADirection;
  return r;
}

void TGROffice2007Styler::DrawToolbar(plat::TGdiDC aDC, const TRect& ATBRect,
                                      const TRect& ADRRect, TGRGradientDirection ADirection,
                                      TGradientKind AGrKind) {
  DrawGradient(aDC, ATBRect, ADRRect, WithDirection(AGrKind, ADirection));
}

void TGROffice2007Styler::DrawBGTbControl(plat::TGdiDC ADC, const TRect& ATBRect,
                                          const TRect& ARect, bool, bool, bool,
                                          TGRGradientDirection ADirection,
                                          TGradientKind AGrKind) {
  // A control on a plain toolbar shows its slice of the gradient laid over the whole bar, so it
  // blends with what DrawToolbar painted; other kinds fit their gradient to the control itself.
  const TRect& layout = AGrKind == gkToolbar ? ATBRect : ARect;
  DrawGradient(ADC, layout, ARect, WithDirection(AGrKind, ADirection));
}

void TGROffice2007Styler::DrawSpinBtn(TDCPort* APort, const TRect& ARect, bool AUp,
                                      bool AEnabled, bool APressed) {
  DrawStdSpinButton(APort, ARect, AUp, AEnabled, APressed);
}

void TGROffice2007Styler::DrawTab(plat::TGdiDC aDC, const TRect& aRect, bool aIsUp,
                                  bool aIsPointed, bool aIsActive, bool aIsInGroup) {
  // Active outranks pointed, and an active tab looks the same inside and outside a group.
  TGradientKind kind = aIsActive    ? gkTabActive
                       : aIsPointed ? (aIsInGroup ? gkTabPointedInGroup : gkTabPointed)
                                    : (aIsInGroup ? gkTabUnActiveInGroup : gkTabUnactive);
  const TGradientParamRec& e = fParams->Gradient[kind];
  // The outer edge is a separate one-pixel line, shortened by one at both ends, which leaves the
  // two corner pixels unpainted and makes the tab look rounded.
  TRect body = aRect, line = aRect;
  if (aIsUp) {
    line.Bottom = line.Top + 1;
    body.Top += 1;
  } else {
    line.Top = line.Bottom - 1;
    body.Bottom -= 1;
  }
  line.Left += 1;
  line.Right -= 1;
  // A vertical gradient squeezed into one row would not match the body's edge, so the line takes a
  // solid end colour: the first one at the top, or at the bottom the last one, found in the second
  // entry when there are two.
  if (e.Params[0].Direction == gdVertical) {
    uint32_t c = aIsUp ? e.Params[0].Color[0]
                 : e.Count == 2 ? e.Params[1].Color[1]
                                : e.Params[0].Color[1];
    plat::Gdi().FillRect(aDC, line, fBrCache->Get(c));
  } else {
    DrawGradient(aDC, line, line, e);
  }
  DrawGradient(aDC, body, body, e);
}

bool TGROffice2007Styler::ParamsChanged() {
  std::unique_ptr<TOffice2007StyleParams> p = LoadStyleParams();
  // A failed load counts as no change, so fParams never becomes null.
  if (!p || p->IsEqual(fParams.get())) return false;
  // Frees the old parameters, so a reference obtained earlier from Params() must not be used after
  // this.
  fParams = std::move(p);
  return true;
}

bool TGROffice2007Styler::IsTransparent(TControl* aControl) {
#ifdef _WIN32
  if (!aControl) return false;
  // A control counts as transparent when it takes its parent's colour or merely happens to have
  // the same one.
  return aControl->ParentColor() ||
         (aControl->Parent() && aControl->Parent()->Color() == aControl->Color());
#else
  (void)aControl;
  return false;
#endif
}
