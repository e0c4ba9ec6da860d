// Caption buttons: extra buttons in a form's title bar, left of the system's own, that
// react to the mouse like them. The hide-panel button rolls its form up to the title bar
// and back and can keep that state in the registry. The identifiers, the placement in the
// title bar and the rolled heights are plain arithmetic over the system's metrics; the
// buttons themselves exist in the Windows builds only.
#pragma once
#include <cstdint>

#include "platform/rect.h"

// Identifiers, also the hit-test codes of the buttons: a counter from 666 and the set of
// live ones (created on first use, freed when it becomes empty).
constexpr uint16_t FirstCaptionButtonID = 666;
uint16_t NewCaptionButtonID();
// Takes the identifier out of the live set; nothing for one that is not there.
void ReleaseCaptionButtonID(uint16_t Id);
// False when there is no live set.
bool IsCaptionButtonID(uint32_t Id);
// Whether the live set exists (it is freed when its last identifier goes).
bool CaptionButtonIDSetExists();

// Looks of a caption button, bits of TZYXCaptionButtonStates.
enum TZYXCaptionButtonState : uint8_t { cbsPressed = 0, cbsHot = 1, cbsInactive = 2 };
using TZYXCaptionButtonStates = uint8_t;
constexpr TZYXCaptionButtonStates CaptionStateBit(TZYXCaptionButtonState S) {
  return static_cast<TZYXCaptionButtonStates>(1u << S);
}
// Index of the image of a look: 3 pressed, else 1 hot, else 2 inactive, else 0.
int32_t CaptionButtonLook(TZYXCaptionButtonStates States);

// The form border styles in the framework's order.
enum class TCaptionBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };

// The system metrics the placement and the rolled height depend on.
struct TCaptionMetrics {
  int32_t CxSize = 0, CySize = 0, CxSmSize = 0, CySmSize = 0;
  int32_t CxDlgFrame = 0, CyDlgFrame = 0, CxFrame = 0, CyFrame = 0;
  int32_t CyBorder = 0, CyCaption = 0, CySmCaption = 0;
  // The system's current values (all 0 in the native build).
  static TCaptionMetrics OfSystem();
};

// The button's rectangle relative to the form's window rectangle of width WindowWidth:
// one caption button left of those that the window style and extended style show.
TRect CaptionButtonBounds(TCaptionBorderStyle Border, int32_t WindowWidth, uint32_t Style,
                          uint32_t ExStyle, const TCaptionMetrics& M);
// The window height of a form rolled up to its caption.
int32_t RolledCaptionHeight(TCaptionBorderStyle Border, const TCaptionMetrics& M);

// Private messages to the form around a change of the rolled state (wParam: the new state).
constexpr uint32_t RollStateChanged = 0xAF81, RollStateChanging = 0xAF82;
// Registry values of the hide-panel button, beside the dialog's position.
constexpr char16_t HideButtonPressedValue[] = u"HideButtonPressed";
constexpr char16_t HideButtonSavedHeightValue[] = u"HideButtonSavedHeight";

#ifdef _WIN32
#include <memory>
#include <string>

#include "gui/controls/zyxdialog.h"
#include "gui/vcl/forms.h"

// A button drawn in the title bar of its owner form. It sees the form window's messages
// through a layer over the window's procedure (or, until the window exists, by wrapping
// the form's WindowProc until WM_CREATE).
class TZYXCaptionButton : public TGraphicControl {
  TBX_CLASS_NAME(TZYXCaptionButton)
public:
  explicit TZYXCaptionButton(TCustomForm* AOwner);
  ~TZYXCaptionButton() override;

  TCustomForm* ParentForm() const { return FParentForm; }
  uint16_t CtrlMsg() const { return FCtrlMsg; }
  TZYXCaptionButtonStates State() const { return FState; }
  bool ButtonDown() const { return FButtonDown; }
  bool WindowHooked() const { return FLayer != 0; }
  bool WaitingForWindow() const { return FParentWndMethodActive; }

  // Called once the form's window exists; the base does nothing.
  virtual void InitButton() {}
  // Places the button in the form's title bar by the form's border style and window style.
  void UpdateBounds();
  // Paints the button on the form's window now (only when visible).
  void Redraw();
  void HookWindow(bool On);
  void WaitForWindow(bool On);
  // The button lives in the non-client area: nothing of it is painted in the client area.
  void PaintOn(TCanvas&) override {}
  // WM_PAINT (from Redraw) with the window device context in wParam: PaintTo.
  void Dispatch(TMessage& Message) override;

protected:
  // Paints the look of the current state at the button's bounds (window coordinates).
  virtual void PaintTo(void* WindowDC) {}
  // The form window's messages after its previous procedure has answered them.
  virtual void ParentWndProc(TMessage& Message);
  TCaptionBorderStyle BorderStyle() const;
  TCaptionMetrics FMetrics;

private:
  struct TWrapper;
  struct TWaitState;
  void SetState(TZYXCaptionButtonStates Value);
  TCustomForm* FParentForm;
  TWndHandle FHookedWnd = nullptr;
  uint32_t FLayer = 0;
  // Shared with the wrapper: the form's previous WindowProc, and the button while it waits.
  std::shared_ptr<TWaitState> FWait;
  uint16_t FCtrlMsg;
  TZYXCaptionButtonStates FState = 0;
  bool FButtonDown = false;
  bool FParentWndMethodActive = false;
};

// The button that rolls its form up to the title bar and back.
class TZYXHidePanelButton : public TZYXCaptionButton, public TZYXPanelButton {
  TBX_CLASS_NAME(TZYXHidePanelButton)
public:
  explicit TZYXHidePanelButton(TCustomForm* AOwner);
  ~TZYXHidePanelButton() override;

  bool Rolled() const override { return FRolled; }
  void SetRolled(bool Value) override;
  void Toggle() { SetRolled(!FRolled); }
  // "HideButtonPressed" and "HideButtonSavedHeight" under SubKey of the maker's key.
  void StoreState(const std::u16string& SubKey) override;
  // Only when both values can be read: the stored state, and unrolling gives the stored height.
  void RestoreState(const std::u16string& SubKey) override;
  TComponent* PanelComponent() override { return this; }
  int32_t CaptionHeight() const;
  TPoint SavedPos() const { return FSavedPos; }
  void InitButton() override;
  void Click() override { Toggle(); }

protected:
  void PaintTo(void* WindowDC) override;

private:
  void BuildImages();
  void FreeImages();
  bool FRolled = false;
  TPoint FSavedPos{};
  void* fBtnImages[2][4]{}; // [rolled][look]
};

// Start-up: the dialogs' hide-panel buttons come from here; shut-down empties the slot.
void InitCaptionButtons();
void DoneCaptionButtons();
#endif
