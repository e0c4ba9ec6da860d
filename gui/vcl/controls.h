// Controls of the window framework: the control, the graphic control drawn on its parent,
// the windowed control with its own window, and the custom control that paints itself.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "gui/vcl/anchors.h"
#include "gui/vcl/classes.h"
#include "gui/vcl/formstream.h"
#include "gui/vcl/graphics.h"
#include "platform/component.h"
#include "platform/exception.h"
#include "platform/winctl.h"

using TWndHandle = plat::TWndHandle;

struct TMessage {
  uint32_t Msg = 0;
  uintptr_t WParam = 0;
  intptr_t LParam = 0;
  intptr_t Result = 0;
  // The window that received the message; none when it did not come through a window.
  void* Wnd = nullptr;
};
using TWndMethod = std::function<void(TMessage&)>;

// The framework's notifications and the messages it reflects to the control they concern.
constexpr uint32_t CM_BASE = 0xB000;
constexpr uint32_t CM_ACTIVATE = CM_BASE + 0, CM_DEACTIVATE = CM_BASE + 1,
                   CM_GOTFOCUS = CM_BASE + 2, CM_LOSTFOCUS = CM_BASE + 3,
                   CM_DIALOGKEY = CM_BASE + 5, CM_DIALOGCHAR = CM_BASE + 6,
                   CM_FOCUSCHANGED = CM_BASE + 7, CM_PARENTFONTCHANGED = CM_BASE + 8,
                   CM_PARENTCOLORCHANGED = CM_BASE + 9, CM_VISIBLECHANGED = CM_BASE + 11,
                   CM_ENABLEDCHANGED = CM_BASE + 12, CM_COLORCHANGED = CM_BASE + 13,
                   CM_FONTCHANGED = CM_BASE + 14, CM_TEXTCHANGED = CM_BASE + 18,
                   CM_MOUSEENTER = CM_BASE + 19, CM_MOUSELEAVE = CM_BASE + 20,
                   CM_SHOWINGCHANGED = CM_BASE + 25, CM_ENTER = CM_BASE + 26,
                   CM_EXIT = CM_BASE + 27, CM_WANTSPECIALKEY = CM_BASE + 30,
                   CM_RELEASE = CM_BASE + 33, CM_SYSCOLORCHANGE = CM_BASE + 36,
                   CM_CONTROLLISTCHANGE = CM_BASE + 44, CM_RECREATEWND = CM_BASE + 51,
                   CM_CHANGED = CM_BASE + 55;
constexpr uint32_t CN_BASE = 0xBC00;
constexpr uint32_t CN_COMMAND = CN_BASE + plat::wm::Command,
                   CN_KEYDOWN = CN_BASE + plat::wm::KeyDown, CN_CHAR = CN_BASE + plat::wm::Char,
                   CN_SYSCHAR = CN_BASE + plat::wm::SysChar,
                   CN_DRAWITEM = CN_BASE + plat::wm::DrawItem,
                   CN_MEASUREITEM = CN_BASE + plat::wm::MeasureItem,
                   CN_DELETEITEM = CN_BASE + plat::wm::DeleteItem,
                   CN_COMPAREITEM = CN_BASE + plat::wm::CompareItem,
                   CN_NOTIFY = CN_BASE + plat::wm::Notify,
                   CN_CTLCOLOREDIT = CN_BASE + plat::wm::CtlColorEdit,
                   CN_CTLCOLORBTN = CN_BASE + plat::wm::CtlColorBtn,
                   CN_CTLCOLORSTATIC = CN_BASE + plat::wm::CtlColorStatic;

// Bits of ControlStyle.
constexpr uint32_t csAcceptsControls = 0x1, csCaptureMouse = 0x2, csClickEvents = 0x4,
                   csOpaque = 0x10, csSetCaption = 0x40, csDoubleClicks = 0x80;

enum class TBiDiMode { bdLeftToRight, bdRightToLeft };
enum class TAlign { alNone, alClient };

// Modal results.
constexpr int32_t mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5,
                  mrYes = 6, mrNo = 7, mrAll = 8;

class TWinControl;
class TCustomForm;

class EInvalidOperation : public Exception {
  TBX_CLASS_NAME(EInvalidOperation)
public:
  using Exception::Exception;
};

class EOutOfResources : public Exception {
  TBX_CLASS_NAME(EOutOfResources)
public:
  using Exception::Exception;
};

class TControl : public TComponent, public TStreamable {
  TBX_CLASS_NAME(TControl)
  friend class TWinControl;

public:
  explicit TControl(TComponent* AOwner);
  ~TControl() override;
  // Read from a form stream, the control joins the reader's current parent; its streamed
  // properties are Left, Top, Width, Height, Caption, Visible and Enabled.
  void ReadState(TReader& Reader) override;
  bool SetStreamedProperty(const std::u16string& Name, const TPropValue& Value) override;

  TWinControl* Parent() const { return FParent; }
  virtual void SetParent(TWinControl* AParent);
  int32_t Left() const { return FLeft; }
  int32_t Top() const { return FTop; }
  int32_t Width() const { return FWidth; }
  int32_t Height() const { return FHeight; }
  TRect BoundsRect() const { return TRect{FLeft, FTop, FLeft + FWidth, FTop + FHeight}; }
  virtual void SetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight);
  void SetBoundsRect(const TRect& R) { SetBounds(R.Left, R.Top, R.Width(), R.Height()); }
  TAlign Align() const { return FAlign; }
  void SetAlign(TAlign Value);
  // The parent's edges the control keeps its distances to when the parent's client area
  // changes size (see anchors.h); left and top by default.
  TAnchors Anchors() const { return FAnchors; }
  void SetAnchors(TAnchors Value);
  // Limits of the control's size, applied by SetBounds (and by a form to its window's
  // tracking size); setting them applies them to the current size at once.
  const TSizeConstraints& Constraints() const { return FConstraints; }
  void SetConstraints(const TSizeConstraints& Value);

  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  bool Enabled() const { return FEnabled; }
  virtual void SetEnabled(bool Value);
  std::u16string Caption() const { return GetText(); }
  void SetCaption(const std::u16string& Value);
  TFont& Font() { return FFont; }
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  bool ParentColor() const { return FParentColor; }
  void SetParentColor(bool Value);
  int32_t HelpContext = 0;
  uint32_t ControlStyle = csCaptureMouse | csClickEvents | csSetCaption;
  TBiDiMode BiDiMode = TBiDiMode::bdLeftToRight;
  TNotifyEvent OnClick;

  // The message entry of the control; replaceable, it starts as WndProc.
  TWndMethod WindowProc;
  intptr_t Perform(uint32_t Msg, uintptr_t WParam = 0, intptr_t LParam = 0);
  virtual void WndProc(TMessage& Message);
  // The control's own handlers; what none takes goes to DefaultHandler.
  virtual void Dispatch(TMessage& Message);
  virtual void DefaultHandler(TMessage& Message);
  virtual void Invalidate();
  virtual void Click();
  virtual bool IsWindowed() const { return false; }
  // The control's rectangle in its parent's client coordinates is its bounds.
  TRect ClientRect() const { return TRect{0, 0, FWidth, FHeight}; }
  // Paints a graphic control on its parent's canvas, moved to the control's corner.
  virtual void PaintOn(TCanvas& Canvas) {}

protected:
  virtual std::u16string GetText() const { return FCaption; }
  virtual void SetText(const std::u16string& Value);
  virtual void VisibleChanging() {}
  TWinControl* FParent = nullptr;
  int32_t FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
  bool FVisible = true;
  bool FEnabled = true;
  std::u16string FCaption;
  TFont FFont;
  TColor FColor = clWindow;
  bool FParentColor = true;
  TAlign FAlign = TAlign::alNone;

  // Anchoring: the rules are taken again whenever the control's place is set from
  // outside, never while the parent moves it by them.
  void UpdateAnchorRules();
  void AnchorTo(TPoint ParentSize);
  TAnchors FAnchors = DefaultAnchors;
  TAnchorRules FAnchorRules;
  bool FAnchorMove = false;
  TSizeConstraints FConstraints;
};

class TGraphicControl : public TControl {
  TBX_CLASS_NAME(TGraphicControl)
public:
  using TControl::TControl;
  // Goes through WindowProc as WM_PAINT with the canvas's device context in wParam, so
  // that a replaced procedure can paint in its place.
  void PaintOn(TCanvas& Canvas) override;
  // WM_PAINT: Paint on the device context in wParam.
  void Dispatch(TMessage& Message) override;

protected:
  virtual void Paint(TCanvas& Canvas) {}

private:
  TCanvas* FPaintCanvas = nullptr;
};

// The window class a windowed control's own class is registered with (the system's
// control classes are never registered again). ClassName is free for the control's use:
// the class registered is TCreateParams::WinClassName.
struct TWndClassRec {
  uint32_t Style = plat::cs::DblClks;
  // A brush, or a system colour index + 1; 0 for none. The framework's windows paint their
  // own background. A brush put here goes to the class (or is deleted when the class
  // exists already).
  uintptr_t Background = 0;
  std::u16string ClassName;
};

// What a windowed control asks the system for when it makes its window.
struct TCreateParams {
  std::u16string Caption;
  uint32_t Style = 0;
  uint32_t ExStyle = 0;
  int32_t X = 0, Y = 0, Width = 0, Height = 0;
  TWndHandle WndParent = nullptr;
  std::u16string WinClassName;
  bool SystemClass = false; // WinClassName is a control class of the system
  TWndClassRec WindowClass;
};

class TWinControl : public TControl, public plat::TWindowTarget {
  TBX_CLASS_NAME(TWinControl)
public:
  explicit TWinControl(TComponent* AOwner);
  ~TWinControl() override;

  bool IsWindowed() const override { return true; }
  // The window, made on demand.
  TWndHandle Handle();
  bool HandleAllocated() const { return FHandle != nullptr; }
  void HandleNeeded() { Handle(); }
  void DestroyHandle();
  // Makes the window again with the current parameters when it exists.
  void RecreateWnd();
  // The foreign window a control without a parent control lives in.
  TWndHandle ParentWindow() const { return FParentWindow; }
  void SetParentWindow(TWndHandle Value);
  // The framework control that owns a window, or none.
  static TWinControl* FindControl(TWndHandle Wnd);
  // The framework control that holds a window: its own, else the nearest of its parents'
  // (a system window inside a control, such as a combo box's edit, counts as that control);
  // none when no window up the chain is the framework's.
  static TWinControl* ControlHolding(TWndHandle Wnd);

  int32_t ControlCount() const { return static_cast<int32_t>(FControls.size()); }
  TControl* Controls(int32_t Index) const { return FControls.at(Index); }
  void InsertControl(TControl* AControl);
  void RemoveControl(TControl* AControl);
  // A child's position in the control list, which is also the tab order; -1 when absent.
  int32_t ControlIndex(const TControl* AControl) const;
  void SetControlIndex(TControl* AControl, int32_t Index);
  // Sends the message to every child control until one answers non-zero.
  void Broadcast(TMessage& Message);
  bool Showing() const { return FShowing; }
  // The windowed controls inside this one, depth first in tab order (the order of each
  // control list).
  void GetTabOrderList(std::vector<TWinControl*>& List) const;
  // The control after Cur in tab order (before it when not GoForward), round the end, that
  // can take the focus: with CheckTabStop a tab stop, with CheckParent one of this
  // control's own. A control whose own controls hold a tab stop leaves its turn to them.
  // Cur may be none or a control elsewhere: the search then starts at an end. None when
  // no control qualifies.
  TWinControl* FindNextControl(TWinControl* Cur, bool GoForward, bool CheckTabStop,
                               bool CheckParent);
  // Gives the focus to that control (CheckParent when not CheckTabStop); false for none.
  bool SelectNext(TWinControl* Cur, bool GoForward, bool CheckTabStop);
  // What the window answers WM_GETDLGCODE: the keys it keeps and the kind of control it
  // is (0 while there is no window).
  intptr_t DialogCode();
  // The identifier of the child window; a new one takes effect when the window is made.
  uintptr_t ControlId() const { return FCtlId; }
  void SetControlId(uintptr_t Id) { FCtlId = Id; }
  virtual bool CanFocus() const;
  virtual void SetFocus();
  bool Focused() const;
  bool TabStop = false;
  // Whether Tab stops at the control: its TabStop, unless the control says otherwise (a radio
  // group with nothing chosen is a stop at its first button).
  virtual bool IsTabStop() const { return TabStop; }
  // The rectangle children aligned to the client fill.
  virtual void AdjustClientRect(TRect& R);
  // The client size anchored children keep their distances in: the window's client area,
  // or the bounds' size while there is no window.
  TPoint AnchorSize() const;
  void Realign();
  // The visible graphic (windowless) children painted on Canvas, after the control's face.
  void PaintControls(TCanvas& Canvas);
  // The visible graphic child whose bounds hold P (client coordinates), the one painted last
  // when they overlap; none when P lies on no such child.
  TControl* GraphicControlAt(TPoint P) const;
  void SetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight) override;
  void SetEnabled(bool Value) override;
  void Invalidate() override;
  void Dispatch(TMessage& Message) override;
  void DefaultHandler(TMessage& Message) override;
  intptr_t WindowMessage(TWndHandle Wnd, uint32_t Msg, uintptr_t WParam,
                         intptr_t LParam) override;
  // Painted through an off-screen bitmap: children then ask it to erase under them.
  bool DoubleBuffered = false;
  // Room kept free inside the control's edge.
  int32_t BorderWidth = 0;

protected:
  virtual void CreateParams(TCreateParams& Params);
  virtual void CreateWnd();
  virtual void DestroyWnd();
  // Paints the client area; the default fills it with the control's colour.
  virtual void PaintWindow(TCanvas& Canvas);
  std::u16string GetText() const override;
  void SetText(const std::u16string& Value) override;
  void VisibleChanging() override;
  // Shows or hides the window as Visible and the parent's showing say.
  virtual void UpdateShowing();
  // True keeps the window from being made by its parent or by showing; an explicit
  // handle request still makes it.
  virtual bool HandleHeldBack() const { return false; }
  // Where a child's new window goes in Z order: just below After (none: the top). False
  // leaves it where the system put it, the framework's own choice.
  virtual bool PrecedingWindow(TWinControl* Control, TWndHandle& After) { return false; }
  // The owner-draw messages (drawing, measuring, comparing, deleting items) go to the
  // control of the item's window as CN_BASE + the message.
  void ReflectOwnerDraw(TMessage& Message);
  // WM_MOUSEMOVE at P: the control under the cursor gets the mouse, and a window the mouse
  // has just come into asks for WM_MOUSELEAVE.
  void MouseMoved(TPoint P);
  // The control with the mouse is this one or a graphic child drawn in its window.
  bool HasMouseControl() const;
  virtual void ShowWindowNow(bool Show);
  // A key the control does not keep for itself goes to its form as a dialog key (Tab, the
  // arrows, Enter, Escape) or a dialog character (a letter the control takes no characters
  // for, or any letter with Alt); true when the form took it.
  bool KeyToForm(TMessage& Message);
  // WM_CTLCOLOR* from a child: the child's own answer (CN_BASE + the message), else the
  // system's.
  void ReflectCtlColor(TMessage& Message);
  // The reflected colour question of an edit, list, button or static that nobody else
  // took: the text in the font's colour on the control's colour, whose brush is the answer.
  void AnswerCtlColor(TMessage& Message);
  TWndHandle FHandle = nullptr;
  TWndHandle FParentWindow = nullptr;
  std::vector<TControl*> FControls;
  bool FShowing = false;
  uintptr_t FCtlId = 0;
  TCanvas FCanvas;
  // Painting and erasing are left to the window's class (the system's controls).
  bool FClassPaints = false;
  // While the window is being made its client size is not yet the one the children's
  // anchor rules were taken in: they are taken again once it exists.
  bool FMakingWindow = false;

private:
  // The brush of the control's colour handed out by AnswerCtlColor, and that colour.
  void* FCtlBrush = nullptr;
  uint32_t FCtlBrushColor = 0;
};

class TCustomControl : public TWinControl {
  TBX_CLASS_NAME(TCustomControl)
public:
  using TWinControl::TWinControl;

protected:
  TCanvas& Canvas() { return FCanvas; }
};

// The control the mouse cursor is over, one for the application: set by the mouse moves
// reaching the framework's windows, none once the cursor has left them. A control that goes
// away is forgotten.
TControl* MouseControl();
// Gives Control the mouse: when that is a change, the control that had it gets
// CM_MOUSELEAVE and then Control gets CM_MOUSEENTER, both through their WindowProc.
void SetMouseControl(TControl* Control);

// The caption marks C as its accelerator ("&C", either case; "&&" is a plain "&").
bool IsAccel(char16_t C, const std::u16string& Caption);
// The form a control sits on, or none.
TCustomForm* GetParentForm(TControl* Control);
