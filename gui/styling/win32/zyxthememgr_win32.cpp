#include "gui/controls/zyxstyleform.h"
#include "gui/styling/grstyler.h"
#include "gui/styling/zyxthememgr.h"
#include "gui/winobj/dialog.h"
#include "platform/gdi.h"
#include "platform/gdicalls.h"
#include "platform/themecalls.h"
#include "platform/winctl.h"
#include "platform/wndsys.h"

namespace {

constexpr uintptr_t SizeMinimized = 1;
const TWndHandle BroadcastWnd = reinterpret_cast<TWndHandle>(static_cast<uintptr_t>(0xFFFF));

TZYXThemeMgr* TheMgr = nullptr;
uint32_t StylingMsg = 0;
// The code by which the object's listener is known to its theme manager.
const char ListenerCode = 0;

// The slots of the dialog base as they were before start-up.
void (*SavedCollectThemedForms)(TCustomForm*) = nullptr;
void (*SavedRegisterThemedDialog)(TCustomForm*, const TClassRef&, bool) = nullptr;
void (*SavedUnregisterThemedDialog)(TCustomForm*, const TClassRef&) = nullptr;

void CollectThemedFormsImpl(TCustomForm* Form) {
  if (Form) TZYXThemeMgr::CollectForms(Form);
}
void RegisterThemedDialogImpl(TCustomForm* Dialog, const TClassRef& DialogClass, bool UseParent) {
  if (!Dialog) return;
  TZYXThemeMgr::RegisterPseudoDlg(DialogClass, UseParent);
  TZYXThemeMgr::CollectForms(Dialog);
}
void UnregisterThemedDialogImpl(TCustomForm* Dialog, const TClassRef& DialogClass) {
  if (Dialog) TZYXThemeMgr::UnregisterPseudoDlg(DialogClass);
}

// The framework's windowed controls have no border of their own inside the window frame.
constexpr int32_t BorderWidth = 0;

TRect ClientRectOfWindow(TWndHandle Wnd) {
  TWindowFrameInfo info;
  if (!plat::WindowBorders(Wnd, info.WindowRect, info.CxWindowBorders, info.CyWindowBorders))
    return {};
  info.Style = plat::WindowStyle(Wnd);
  info.ExStyle = plat::WindowExStyle(Wnd);
  return ClientRectInWindow(info, BorderWidth, plat::SystemMetric(plat::sm::CyCaption),
                            plat::SystemMetric(plat::sm::CySmCaption));
}

// The dialogs whose background the styler paints: pseudo dialogs, framework dialogs and the
// system's dialog forms.
bool IsStyledDialog(const TPseudoDlgColl* Registry, TControl* Control) {
  return FindPseudoDlg(Registry, Control) || dynamic_cast<TDialog*>(Control) ||
         dynamic_cast<TZYXStyleForm*>(Control);
}

// A pattern brush of the parent's background as the system paints it behind Child's client
// area, the pattern's (0, 0) at the child's; none when it cannot be made.
plat::TGdiObject ParentBackgroundBrush(TWndHandle Child) {
  const TRect r = plat::ClientRectOf(Child);
  if (r.Width() <= 0 || r.Height() <= 0) return nullptr;
  plat::IGdi& gdi = plat::Gdi();
  plat::TDCHandle screen = plat::WindowDC(nullptr);
  if (!screen) return nullptr;
  plat::TGdiDC mem = gdi.CreateCompatibleDC(screen);
  plat::TGdiObject bmp = mem ? gdi.CreateCompatibleBitmap(screen, r.Width(), r.Height()) : nullptr;
  plat::ReleaseWindowDC(nullptr, screen);
  plat::TGdiObject brush = nullptr;
  if (bmp) {
    plat::TGdiObject old = gdi.SelectObject(mem, bmp);
    plat::Themes().DrawParentBackground(Child, mem, plat::TThemedElement::teNone, false, &r);
    gdi.SelectObject(mem, old);
    // The brush keeps a copy of the pattern.
    brush = gdi.CreateBrushIndirect({plat::BsPattern, 0, reinterpret_cast<uintptr_t>(bmp)});
    gdi.DeleteObject(bmp);
  }
  if (mem) gdi.DeleteDC(mem);
  return brush;
}

// The colour question (WM_CTLCOLORSTATIC, WM_CTLCOLORBTN) of a child of Parent, inside a
// styled dialog: a child that shows its parent's colour (a static text, a check box, a radio
// button, the read-only message text) gets the parent's background, the dialog's gradient
// where it shows through, as the brush it fills with, under its text drawn without a
// background of its own. A brush, not paint: a control that redraws only its focus
// rectangle or its box asks too, and fills no more than it redraws. False leaves the
// question to the child's own answer.
bool ShowParentBackgroundBehindChild(const TPseudoDlgColl* Registry, TWinControl* Parent,
                                     TMessage& M, TChildBrushes& Brushes) {
  TWinControl* child = TWinControl::FindControl(reinterpret_cast<TWndHandle>(M.LParam));
  if (!child || child == Parent || child->Parent() != Parent || !child->ParentColor() ||
      !child->HandleAllocated() || !M.WParam)
    return false;
  TCustomForm* form = GetParentForm(Parent);
  if (!form || !IsStyledDialog(Registry, form)) return false;
  plat::TGdiObject brush = ParentBackgroundBrush(child->Handle());
  if (!brush) return false;
  Brushes.Keep(child->Handle(), brush);
  plat::IGdi& gdi = plat::Gdi();
  auto* dc = reinterpret_cast<void*>(M.WParam);
  TPoint origin{0, 0};
  gdi.LPtoDP(dc, &origin, 1);
  gdi.SetBrushOrgEx(dc, origin.X, origin.Y);
  gdi.SetBkMode(dc, plat::BkTransparent);
  gdi.SetTextColor(dc, ColorToRGB(child->Font().Color));
  M.Result = reinterpret_cast<intptr_t>(brush);
  return true;
}

} // namespace

TZYXThemeMgr* ZYXThemeMgr() { return TheMgr; }
uint32_t StylingChangeMessage() { return StylingMsg; }

TZYXThemeMgr::TZYXThemeMgr() {
  fHookWnd = plat::CreateHandlerWindow(
      [](uint32_t Msg, uintptr_t WParam, intptr_t) -> std::optional<intptr_t> {
        // From any sender: broadcasts carry none, and all it does is a re-read and a redraw.
        if (Msg != StylingMsg || StylingMsg == 0) return std::nullopt;
        ThemeStylerCalls.ParamsChanged((WParam & 1) != 0);
        return 0;
      },
      u"TPUtilWindow");
  if (!ThemesPossible()) return;
  fWinTheme = std::make_unique<TThemeManager>(nullptr);
  fWinTheme->SetOptions(fWinTheme->Options() & ~ZYXNeverSubclassedOptions);
  fWinTheme->RegisterListener(TControlMessageEvent{
      &ListenerCode, [this](TThemeManager*, TControl* C, TMessage& M, bool& Handled) {
        ControlMessage(C, M, Handled);
      }});
  fWinTheme->OnAllowSubclassing = [this](TThemeManager*, TControl* C, bool& Allow) {
    Allow = !IsNotThemed(C);
  };
  fWinTheme->CollectForms(nullptr);
}

TZYXThemeMgr::~TZYXThemeMgr() {
  fPseudoDlg.reset();
  if (fHookWnd) plat::DestroyWindowHandle(fHookWnd);
  fHookWnd = nullptr;
  if (fWinTheme) fWinTheme->UnregisterListener(TControlMessageEvent{&ListenerCode, {}});
  fWinTheme.reset();
}

bool TZYXThemeMgr::IsNotThemed(TControl* Control) const {
  return Control && FNotThemedControls.IndexOf(static_cast<TComponent*>(Control)) >= 0;
}

void TZYXThemeMgr::HandleNotification(TComponent* AComponent, TOperation Operation) {
  TBaseObject::HandleNotification(AComponent, Operation);
  if (Operation == TOperation::opRemove) FNotThemedControls.Delete(AComponent);
}

void TZYXThemeMgr::NotifyChangedParams(bool ARecreateStyler) {
  if (!TheMgr || !StylingMsg) return;
  plat::PostWindowMsg(BroadcastWnd, StylingMsg, ARecreateStyler ? 1 : 0, 0);
}

void TZYXThemeMgr::CollectForms(TCustomForm* Form) {
  if (TheMgr && TheMgr->fWinTheme) TheMgr->fWinTheme->CollectForms(Form);
}

void TZYXThemeMgr::RegisterPseudoDlg(const TClassRef& AClass, bool UseParentBckground) {
  if (TheMgr && ThemesPossible()) AddPseudoDlg(TheMgr->fPseudoDlg, AClass, UseParentBckground);
}

void TZYXThemeMgr::UnregisterPseudoDlg(const TClassRef& AClass) {
  if (TheMgr && ThemesPossible()) RemovePseudoDlg(TheMgr->fPseudoDlg, AClass);
}

void TZYXThemeMgr::DisableThemeForControl(TControl* Control) {
  if (!TheMgr || !Control) return;
  if (auto* w = dynamic_cast<TWinControl*>(Control))
    plat::Themes().SetWindowTheme(w->Handle(), u" ", u" ");
  if (TheMgr->IsNotThemed(Control)) return;
  TheMgr->FNotThemedControls.Insert(static_cast<TComponent*>(Control));
  TheMgr->FreeNotification(Control);
  if (TheMgr->fWinTheme) TheMgr->fWinTheme->SubclassControl(Control, false);
}

bool TZYXThemeMgr::PaintBackground(TWinControl* Control, void* DC, const TPseudoDlgInfo* Pseudo) {
  TWndHandle h = Control->Handle();
  bool useParent;
  if (Pseudo) {
    useParent = Pseudo->fUseParentBckgnd;
  } else {
    uint32_t style = plat::WindowStyle(h);
    useParent = (style & plat::ws::Child) && !(style & plat::ws::Popup);
    if (auto* f = dynamic_cast<TZYXStyleForm*>(Control); f && useParent)
      useParent = f->CanBeTransparent();
  }
  if (useParent) {
    plat::Themes().DrawThemeParentBackground(h, DC, nullptr);
    return true;
  }
  TRect c = ClientRectOfWindow(h);
  TRect r{-BorderWidth, -BorderWidth, c.Width() + BorderWidth, c.Height() + BorderWidth};
  return ThemeStylerCalls.DrawDialogBackground(DC, r);
}

void TChildBrushes::Keep(TWndHandle Child, void* Brush) {
  // Windows gone leave their brushes here; a child that asks again has painted with the
  // one it had.
  for (auto it = FBrushes.begin(); it != FBrushes.end();) {
    if (it->first == Child || !plat::IsWindowHandle(it->first)) {
      plat::Gdi().DeleteObject(it->second);
      it = FBrushes.erase(it);
    } else {
      ++it;
    }
  }
  FBrushes.emplace(Child, Brush);
}

void TChildBrushes::Clear() {
  for (auto& [child, brush] : FBrushes) plat::Gdi().DeleteObject(brush);
  FBrushes.clear();
}

void TZYXThemeMgr::ControlMessage(TControl* Control, TMessage& M, bool& Handled) {
  Handled = plat::Themes().ThemesEnabled() && ThemeStylerCalls.IsZYXThemeEnabled();
  if (!Handled) return;
  auto* w = dynamic_cast<TWinControl*>(Control);
  Handled = w && w->HandleAllocated();
  if (!Handled) return;
  if (M.Msg == plat::wm::CtlColorStatic || M.Msg == plat::wm::CtlColorBtn) {
    Handled = ShowParentBackgroundBehindChild(fPseudoDlg.get(), w, M, FChildBrushes);
    return;
  }
  const TPseudoDlgInfo* pseudo = FindPseudoDlg(fPseudoDlg.get(), Control);
  Handled = IsStyledDialog(fPseudoDlg.get(), Control);
  if (!Handled) return;
  TWndHandle h = w->Handle();
  switch (M.Msg) {
  case plat::wm::Size:
    if (M.WParam != SizeMinimized) plat::InvalidateWindow(h, true);
    Handled = false;
    break;
  case plat::wm::EraseBkgnd:
    M.Result = PaintBackground(w, reinterpret_cast<void*>(M.WParam), pseudo) ? 1 : 0;
    break;
  case plat::wm::NcPaint: {
    w->DefaultHandler(M);
    plat::TDCHandle dc = plat::WindowFrameDC(h);
    if (!dc) break;
    TRect r = ClientRectOfWindow(h);
    plat::ExcludeClipRectOf(dc, r);
    r = TRect{r.Left - BorderWidth, r.Top - BorderWidth, r.Right + BorderWidth - 1,
              r.Bottom + BorderWidth - 1};
    ThemeStylerCalls.DrawDialogBackground(dc, r);
    plat::ReleaseWindowDC(h, dc);
    break;
  }
  case plat::wm::PrintClient:
    M.Result = PaintBackground(w, reinterpret_cast<void*>(M.WParam), pseudo) ? 0 : 1;
    break;
  default:
    Handled = false;
    break;
  }
}

void InitZYXThemeMgr() {
  StylingMsg = plat::RegisterWindowMsg(StylingChangeMessageName);
  if (!TheMgr) TheMgr = new TZYXThemeMgr;
  SavedCollectThemedForms = CollectThemedForms;
  SavedRegisterThemedDialog = RegisterThemedDialog;
  SavedUnregisterThemedDialog = UnregisterThemedDialog;
  CollectThemedForms = CollectThemedFormsImpl;
  RegisterThemedDialog = RegisterThemedDialogImpl;
  UnregisterThemedDialog = UnregisterThemedDialogImpl;
  StylingChangeNotifyHook = TZYXThemeMgr::NotifyChangedParams;
}

void DoneZYXThemeMgr() {
  if (StylingChangeNotifyHook == TZYXThemeMgr::NotifyChangedParams) StylingChangeNotifyHook = nullptr;
  if (SavedCollectThemedForms) {
    CollectThemedForms = SavedCollectThemedForms;
    RegisterThemedDialog = SavedRegisterThemedDialog;
    UnregisterThemedDialog = SavedUnregisterThemedDialog;
    SavedCollectThemedForms = nullptr;
  }
  TZYXThemeMgr* m = TheMgr;
  TheMgr = nullptr;
  try {
    delete m;
  } catch (...) {
    // An error while freeing is not the host's concern at unload.
  }
}
