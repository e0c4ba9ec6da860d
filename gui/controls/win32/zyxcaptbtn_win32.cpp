/*
 * Puts an extra button into a form's title bar by layering over the form's window procedure, and
 * builds on it a button that rolls the form up to its caption. The layer lets the window answer
 * first and then adjusts hit tests, tracks presses and repaints the button. If the form has no
 * window yet, the button waits in the form's WindowProc until WM_CREATE and only then hooks the
 * window, measures itself and draws its images. Rolling sizes the window, tells the form before
 * and after, and can be kept in the registry.
 */
#include <utility>

#include "core/zyxreg.h"
#include "gui/controls/zyxcaptbtn.h"
#include "platform/gdi.h"
#include "platform/gdicalls.h"
#include "platform/winctl.h"

namespace {
// The system's caption-button drawing (DrawFrameControl).
constexpr uint32_t DfcCaption = 1, DfcsCaptionMin = 1, DfcsCaptionMax = 2, DfcsInactive = 0x100,
                   DfcsPushed = 0x200, DfcsHot = 0x1000;

TZYXCaptionButtonStates Bit(TZYXCaptionButtonState S) { return CaptionStateBit(S); }

TZYXPanelButton* NewHidePanelButton(TZYXCustomDialog* Dialog) {
  return new TZYXHidePanelButton(Dialog);
}
TZYXPanelButton* (*SavedPanelFactory)(TZYXCustomDialog*) = nullptr;
} // namespace

// Shared by the button and its wrapper, because a wrapper buried under another layer can outlive
// the button.
struct TZYXCaptionButton::TWaitState {
  TZYXCaptionButton* Button; // none once the button stopped waiting
  TWndMethod PrevParentWndMethod;
};

// The form's WindowProc while the button waits for the form's window. When another layer
// went over it meanwhile, it cannot be taken out and stays, passing every message on.
struct TZYXCaptionButton::TWrapper {
  std::shared_ptr<TWaitState> State;
  void operator()(TMessage& M) const {
    std::shared_ptr<TWaitState> s = State; // this wrapper may be gone once the window is hooked
    // The form handles the message first, so WM_CREATE has been processed by the time the button
    // hooks the window and measures it.
    if (s->PrevParentWndMethod) s->PrevParentWndMethod(M);
    if (M.Msg == plat::wm::Create && s->Button) {
      // Kept in a local because WaitForWindow(false) sets the state's Button to null.
      TZYXCaptionButton* self = s->Button;
      self->WaitForWindow(false);
      self->HookWindow(true);
      self->InitButton();
    }
  }
};

// A window that already exists is hooked at once; otherwise the work is put off until WM_CREATE.
TZYXCaptionButton::TZYXCaptionButton(TCustomForm* AOwner)
    : TGraphicControl(AOwner), FParentForm(AOwner), FCtrlMsg(NewCaptionButtonID()) {
  FMetrics = TCaptionMetrics::OfSystem();
  SetParent(AOwner);
  if (FParentForm->HandleAllocated()) {
    HookWindow(true);
    // InitButton of a derived class runs from its own constructor.
  } else {
    WaitForWindow(true);
  }
}

// Both the window layer and the waiting wrapper hold a pointer to this button, so both must be let
// go here. At most one of them is in use, and turning off the other does nothing.
TZYXCaptionButton::~TZYXCaptionButton() {
  ReleaseCaptionButtonID(FCtrlMsg);
  HookWindow(false);
  WaitForWindow(false);
}

// The cast relies on both enumerations numbering the border styles alike.
TCaptionBorderStyle TZYXCaptionButton::BorderStyle() const {
  return static_cast<TCaptionBorderStyle>(FParentForm->BorderStyle);
}

// A nonzero FLayer means hooked, so repeated calls in either direction change nothing.
void TZYXCaptionButton::HookWindow(bool On) {
  if (On) {
    if (FLayer || !FParentForm->HandleAllocated()) return;
    // Remembered so that unhooking goes to the window that was hooked, without asking the form for
    // its handle again.
    FHookedWnd = FParentForm->Handle();
    FLayer = plat::HookWindowProc(
        FHookedWnd, [this](uint32_t Msg, uintptr_t W, intptr_t L, const plat::TWndProcPrev& Prev) {
          TMessage m{Msg, W, L, 0};
          // The earlier procedure runs first, because ParentWndProc works on its result: a hit
          // test counts only if the answer was the caption.
          m.Result = Prev(Msg, W, L);
          ParentWndProc(m);
          return m.Result;
        });
  } else if (FLayer) {
    // The window may already be gone; then only the fields are cleared.
    if (plat::IsWindowHandle(FHookedWnd)) plat::UnhookWindowProc(FHookedWnd, FLayer);
    FLayer = 0;
    FHookedWnd = nullptr;
  }
}

void TZYXCaptionButton::WaitForWindow(bool On) {
  if (On) {
    if (!FParentWndMethodActive) {
      // The state takes the current WindowProc before the wrapper replaces it, so messages can be
      // passed on and the old handler put back.
      FWait = std::make_shared<TWaitState>(TWaitState{this, FParentForm->WindowProc});
      FParentForm->WindowProc = TWrapper{FWait};
    }
  } else if (FParentWndMethodActive) {
    const TWrapper* w = FParentForm->WindowProc.target<TWrapper>();
    // The old handler goes back only if our own wrapper is on top. Comparing the states tells it
    // from the wrapper of another button waiting on the same form.
    if (w && w->State == FWait) FParentForm->WindowProc = std::move(FWait->PrevParentWndMethod);
    // A wrapper that had to stay in the chain now finds no button and merely passes messages on.
    FWait->Button = nullptr;
    FWait.reset();
  }
  FParentWndMethodActive = On;
}

void TZYXCaptionButton::SetState(TZYXCaptionButtonStates Value) { FState = Value; }

// The bounds count from the window's top left corner, frame included, not from the client area. If
// the window cannot be measured, the old bounds stay.
void TZYXCaptionButton::UpdateBounds() {
  TWndHandle h = FParentForm->Handle();
  TRect wr;
  if (!plat::WindowRect(h, wr)) return;
  TRect r = CaptionButtonBounds(BorderStyle(), wr.Width(), plat::WindowStyle(h),
                                plat::WindowExStyle(h), FMetrics);
  // The button's own bounds, without repainting the form's client area.
  FLeft = r.Left;
  FTop = r.Top;
  FWidth = r.Width();
  FHeight = r.Height();
}

void TZYXCaptionButton::Redraw() {
  if (!Visible() || !FParentForm->HandleAllocated()) return;
  TWndHandle h = FParentForm->Handle();
  // A DC for the whole window, as the caption lies outside the client area.
  plat::TDCHandle dc = plat::WindowFrameDC(h);
  if (!dc) return;
  // Measured anew for each drawing, since the place depends on the window's present width and
  // styles.
  UpdateBounds();
  // Through WindowProc: a themed procedure may paint the button instead.
  Perform(plat::wm::Paint, reinterpret_cast<uintptr_t>(dc));
  plat::ReleaseWindowDC(h, dc);
}

void TZYXCaptionButton::Dispatch(TMessage& M) {
  // A paint message that carries a DC draws the button; one without goes to the base class.
  if (M.Msg == plat::wm::Paint && M.WParam) {
    PaintTo(reinterpret_cast<void*>(M.WParam));
    M.Result = 0;
    return;
  }
  TGraphicControl::Dispatch(M);
}

// Runs after the window's own handling, with M.Result holding its answer. Only the hit test
// changes that answer.
void TZYXCaptionButton::ParentWndProc(TMessage& M) {
  if (!IsCaptionButtonID(FCtrlMsg) || !Visible()) return;
  const auto pressed = Bit(cbsPressed), hot = Bit(cbsHot);
  switch (M.Msg) {
  case plat::wm::NcHitTest: {
    TRect wr;
    bool inside = false;
    if (M.Result == plat::ht::Caption && plat::WindowRect(FParentForm->Handle(), wr)) {
      // Screen coordinates are signed 16-bit halves, negative on a monitor left of or above the
      // primary one: 0xFFF6 is -10, not 65526. Subtracting the window's corner makes them
      // comparable with the button's bounds.
      int32_t x = static_cast<int16_t>(M.LParam & 0xFFFF) - wr.Left;
      int32_t y = static_cast<int16_t>((M.LParam >> 16) & 0xFFFF) - wr.Top;
      inside = x >= FLeft && x < FLeft + FWidth && y >= FTop && y < FTop + FHeight;
    }
    if (inside) {
      // With no press under way the button turns hot. If the press began on the button and the
      // mouse left and came back, it turns pressed again.
      SetState(FState | ((FState & pressed) || !FButtonDown ? hot : pressed));
      Redraw();
      // The system sends this answer back as WParam of the mouse messages that follow, which is
      // how a press on this button is recognised below.
      M.Result = FCtrlMsg;
    } else {
      // The look goes but FButtonDown stays, so the press can be resumed by moving back.
      SetState(FState & ~(hot | pressed));
      Redraw();
    }
    break;
  }
  case plat::wm::NcActivate:
    SetState(M.WParam ? FState & ~Bit(cbsInactive) : FState | Bit(cbsInactive));
    Redraw();
    break;
  case plat::wm::NcPaint:
    Redraw();
    break;
  case plat::wm::NcLButtonDown:
  case plat::wm::NcLButtonDblClk:
    if (M.WParam == FCtrlMsg) {
      bool was = FState & pressed;
      SetState(FState | pressed);
      if (!was) Redraw();
      if (!FButtonDown) {
        FButtonDown = true;
        // With the capture, the release reaches the form even when it happens outside the window.
        plat::SetMouseCapture(FParentForm->Handle());
      }
    } else {
      // A press elsewhere in the frame ends a press still held here, without a click.
      bool was = FState & pressed;
      SetState(FState & ~pressed);
      if (was) Redraw();
      if (FButtonDown) {
        FButtonDown = false;
        plat::ReleaseMouseCapture();
      }
    }
    break;
  case plat::wm::NcLButtonUp:
  // While the mouse is captured the release comes as the client-area message, so both kinds end
  // the press.
  case plat::wm::LButtonUp:
    if (FButtonDown) {
      FButtonDown = false;
      plat::ReleaseMouseCapture();
      // Clicks only if the button still looks pressed, which moving off has undone. The press is
      // already closed and the capture released at this point.
      if (FState & pressed) Click();
    }
    if (FState & pressed) {
      SetState(FState & ~pressed);
      Redraw();
    }
    break;
  case plat::wm::Destroy:
    HookWindow(false);
    break;
  default:
    break;
  }
}

// ---- TZYXHidePanelButton ----

TZYXHidePanelButton::TZYXHidePanelButton(TCustomForm* AOwner) : TZYXCaptionButton(AOwner) {
  // Without a window there is nothing to measure yet; the waiting wrapper calls InitButton later.
  if (WindowHooked()) InitButton();
}

TZYXHidePanelButton::~TZYXHidePanelButton() { FreeImages(); }

void TZYXHidePanelButton::FreeImages() {
  // Emptied slots are set to null, so the images can be freed again or rebuilt.
  for (auto& row : fBtnImages)
    for (void*& bmp : row) {
      if (bmp) plat::Gdi().DeleteObject(bmp);
      bmp = nullptr;
    }
}

void TZYXHidePanelButton::InitButton() {
  // The bounds come first, as the images are made in the button's size.
  UpdateBounds();
  BuildImages();
}

// Draws eight images ahead, two roll states by four looks, so that painting is a mere copy.
void TZYXHidePanelButton::BuildImages() {
  FreeImages();
  if (Width() <= 0 || Height() <= 0) return;
  // Index 0, not rolled, shows the minimise sign; index 1, rolled, the maximise sign.
  static constexpr uint32_t RolledFlags[2] = {DfcsCaptionMin, DfcsCaptionMax};
  // The order must agree with the numbers CaptionButtonLook returns, since PaintTo uses them as
  // the second index.
  static constexpr uint32_t LookFlags[4] = {0, DfcsHot, DfcsInactive, DfcsPushed};
  plat::IGdi& gdi = plat::Gdi();
  plat::TDCHandle screen = plat::WindowDC(nullptr);
  plat::TGdiDC mem = gdi.CreateCompatibleDC(screen);
  for (int r = 0; r < 2; ++r)
    for (int l = 0; l < 4; ++l) {
      void* bmp = gdi.CreateCompatibleBitmap(screen, Width(), Height());
      // The slot stays null and PaintTo then draws nothing for that look.
      if (!bmp) continue;
      void* old = gdi.SelectObject(mem, bmp);
      plat::DrawFrameControlOf(mem, TRect{0, 0, Width(), Height()}, DfcCaption,
                               RolledFlags[r] | LookFlags[l]);
      // GDI lets a bitmap be selected into only one DC at a time, so it must be out of this one
      // before PaintTo selects it into another.
      gdi.SelectObject(mem, old);
      fBtnImages[r][l] = bmp;
    }
  gdi.DeleteDC(mem);
  plat::ReleaseWindowDC(nullptr, screen);
}

void TZYXHidePanelButton::PaintTo(void* WindowDC) {
  void* bmp = fBtnImages[FRolled ? 1 : 0][CaptionButtonLook(State())];
  if (!bmp) return;
  plat::IGdi& gdi = plat::Gdi();
  plat::TGdiDC mem = gdi.CreateCompatibleDC(WindowDC);
  void* old = gdi.SelectObject(mem, bmp);
  gdi.BitBlt(WindowDC, Left(), Top(), Width(), Height(), mem, 0, 0, plat::RopSrcCopy);
  gdi.SelectObject(mem, old);
  gdi.DeleteDC(mem);
}

int32_t TZYXHidePanelButton::CaptionHeight() const {
  return RolledCaptionHeight(BorderStyle(), FMetrics);
}

void TZYXHidePanelButton::SetRolled(bool Value) {
  if (Value == FRolled) return;
  TCustomForm* form = ParentForm();
  bool hasWnd = form->HandleAllocated();
  TWndHandle h = hasWnd ? form->Handle() : nullptr;
  // A visible maximised or minimised window goes back to normal first, so that the size saved
  // below is its normal one.
  if (hasWnd && plat::WindowIsVisible(h) &&
      (plat::WindowIsMinimized(h) || plat::WindowIsMaximized(h)))
    plat::ShowWindowCmd(h, plat::TShowCmd::Normal);
  FRolled = Value;
  // The form is told after FRolled has changed but before the window's size does.
  form->Perform(RollStateChanging, Value);
  int32_t height;
  if (Value) {
    TRect wr;
    // A window of 320 by 240 saves both numbers. Rolling keeps the width 320 and takes the caption
    // height; unrolling goes back to 320 by 240.
    if (hasWnd && plat::WindowRect(h, wr)) FSavedPos = TPoint{wr.Width(), wr.Height()};
    height = CaptionHeight();
  } else {
    height = FSavedPos.Y;
  }
  if (hasWnd) plat::SizeWindowOnly(h, FSavedPos.X, height);
  form->Perform(RollStateChanged, Value);
}

void TZYXHidePanelButton::StoreState(const std::u16string& SubKey) {
  MakerRegWriteBool(SubKey, HideButtonPressedValue, FRolled);
  MakerRegWriteInt(SubKey, HideButtonSavedHeightValue, FSavedPos.Y);
}

// Changes nothing unless both values can be read.
void TZYXHidePanelButton::RestoreState(const std::u16string& SubKey) {
  bool rolled = false;
  int32_t height = 0;
  if (!MakerRegReadBool(SubKey, HideButtonPressedValue, rolled) ||
      !MakerRegReadInt(SubKey, HideButtonSavedHeightValue, height))
    return;
  SetRolled(rolled);
  // Must follow SetRolled, which on rolling up saves the window's present height. With 240 on
  // screen and 300 stored, the later unrolling then gives 300.
  FSavedPos.Y = height;
}

void InitCaptionButtons() {
  // The former factory is kept for DoneCaptionButtons to put back.
  SavedPanelFactory = CreateHidePanelButton;
  CreateHidePanelButton = NewHidePanelButton;
}

void DoneCaptionButtons() {
  if (SavedPanelFactory) CreateHidePanelButton = SavedPanelFactory;
  SavedPanelFactory = nullptr;
}
