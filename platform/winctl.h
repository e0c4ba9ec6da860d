// Windows of the window framework: creation with a message target, messages, the message
// queue, window state, placement and monitors. Only the Windows builds implement it; the
// native build has no window framework.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/rect.h"
#include "platform/threads.h"
#include "platform/wndsys.h"

namespace plat {

// Message numbers and flags with the system's values.
namespace wm {
constexpr uint32_t Create = 0x0001, Destroy = 0x0002, Move = 0x0003, Size = 0x0005,
                   Activate = 0x0006, SetFocus = 0x0007, KillFocus = 0x0008, Enable = 0x000A,
                   SetText = 0x000C, Paint = 0x000F, Close = 0x0010, EraseBkgnd = 0x0014,
                   ShowWindow = 0x0018, Help = 0x0053, NcDestroy = 0x0082, KeyDown = 0x0100,
                   KeyUp = 0x0101, Char = 0x0102, SysKeyDown = 0x0104, SysChar = 0x0106,
                   Command = 0x0111, SysCommand = 0x0112, LButtonDown = 0x0201,
                   LButtonUp = 0x0202, PrintClient = 0x0318, User = 0x0400, SetFont = 0x0030,
                   GetDlgCode = 0x0087, Cut = 0x0300, Paste = 0x0302, MouseMove = 0x0200,
                   ContextMenu = 0x007B, HScroll = 0x0114, VScroll = 0x0115,
                   GetMinMaxInfo = 0x0024, MouseLeave = 0x02A3, ChangeUIState = 0x0127,
                   NcPaint = 0x0085, SysColorChange = 0x0015, Null = 0x0000,
                   QueryEndSession = 0x0011, DrawItem = 0x002B, MeasureItem = 0x002C,
                   DeleteItem = 0x002D, CompareItem = 0x0039, Notify = 0x004E,
                   NcCalcSize = 0x0083, NcHitTest = 0x0084, NcActivate = 0x0086,
                   NcLButtonDown = 0x00A1, NcLButtonUp = 0x00A2, NcLButtonDblClk = 0x00A3,
                   ThemeChanged = 0x031A, GetFont = 0x0031, InitDialog = 0x0110, Timer = 0x0113;
// The ranges of the keyboard and the mouse messages.
constexpr uint32_t KeyFirst = 0x0100, KeyLast = 0x0109, MouseFirst = 0x0200, MouseLast = 0x020E;
// The colour questions a control asks its parent before it paints (the device context in
// wParam, the control's window in lParam), from the message box's to the static's.
constexpr uint32_t CtlColorMsgBox = 0x0132, CtlColorEdit = 0x0133, CtlColorListBox = 0x0134,
                   CtlColorBtn = 0x0135, CtlColorDlg = 0x0136, CtlColorScrollBar = 0x0137,
                   CtlColorStatic = 0x0138;
} // namespace wm
// What WM_NCHITTEST answers for the window's caption.
namespace ht {
constexpr intptr_t Caption = 2;
} // namespace ht
// The keyboard cues of WM_CHANGEUISTATE: its actions (the low word of wParam) and the cues
// (the high word) that a window may hide, the focus frame and the accelerators' underlines.
namespace uis {
constexpr uint32_t Set = 1, Clear = 2, Initialize = 3;
constexpr uint32_t HideFocus = 0x1, HideAccel = 0x2;
} // namespace uis
// The wParam of WM_CHANGEUISTATE that shows the cues given.
constexpr uintptr_t ShowCuesParam(uint32_t Cues) { return uintptr_t{Cues} << 16 | uis::Clear; }
// The bit of a key message's data that says Alt was held (the context code).
constexpr uint32_t KeyDataAlt = 0x20000000;
// The record WM_GETMINMAXINFO points to, in the system's layout.
struct TMinMaxInfo {
  TPoint Reserved, MaxSize, MaxPosition, MinTrackSize, MaxTrackSize;
};
// Messages and notifications of the system's controls.
namespace em {
constexpr uint32_t GetSel = 0x00B0, SetSel = 0x00B1, SetRectNP = 0x00B4, GetLineCount = 0x00BA,
                   LineIndex = 0x00BB, LineLength = 0x00C1, ReplaceSel = 0x00C2,
                   GetLine = 0x00C4, LimitText = 0x00C5, LineFromChar = 0x00C9,
                   SetPasswordChar = 0x00CC, SetReadOnly = 0x00CF, GetPasswordChar = 0x00D2,
                   GetModify = 0x00B8, SetModify = 0x00B9, GetMargins = 0x00D4;
constexpr uint32_t Change = 0x0300; // EN_CHANGE
} // namespace em
namespace bm {
constexpr uint32_t GetCheck = 0x00F0, SetCheck = 0x00F1, SetState = 0x00F3, Click = 0x00F5;
constexpr uint32_t Clicked = 0; // BN_CLICKED
} // namespace bm
namespace cb {
constexpr uint32_t GetEditSel = 0x0140, LimitText = 0x0141, SetEditSel = 0x0142,
                   AddString = 0x0143, DeleteString = 0x0144, GetCount = 0x0146,
                   GetCurSel = 0x0147, GetLBText = 0x0148, GetLBTextLen = 0x0149,
                   InsertString = 0x014A, ResetContent = 0x014B, SelectString = 0x014D,
                   SetCurSel = 0x014E, ShowDropDown = 0x014F,
                   GetDroppedState = 0x0157, GetDroppedWidth = 0x015F,
                   SetDroppedWidth = 0x0160;
constexpr uint32_t DropDown = 7; // CBN_DROPDOWN
} // namespace cb
namespace lb {
constexpr uint32_t AddString = 0x0180, InsertString = 0x0181, DeleteString = 0x0182,
                   ResetContent = 0x0184, SetSel = 0x0185, SetCurSel = 0x0186, GetSel = 0x0187,
                   GetCurSel = 0x0188, GetCount = 0x018B, SelectString = 0x018C,
                   GetSelCount = 0x0190, SetItemHeight = 0x01A0, GetItemHeight = 0x01A1;
} // namespace lb
// The dialog's default-button messages.
namespace dm {
constexpr uint32_t GetDefId = 0x0400, SetDefId = 0x0401;
} // namespace dm
// The scroll codes of WM_HSCROLL and WM_VSCROLL (the low word of wParam).
namespace sb {
constexpr uint32_t LineUp = 0, LineDown = 1, PageUp = 2, PageDown = 3, ThumbPosition = 4,
                   ThumbTrack = 5, Top = 6, Bottom = 7;
} // namespace sb
namespace sbm {
constexpr uint32_t SetPos = 0x00E0, GetPos = 0x00E1, SetRange = 0x00E2;
} // namespace sbm
namespace tbm {
constexpr uint32_t GetThumbRect = 0x0419; // the track bar's, WM_USER + 25
} // namespace tbm
namespace lvm {
constexpr uint32_t SetColumnW = 0x1060, InsertColumnW = 0x1061;
} // namespace lvm
namespace tcm {
constexpr uint32_t GetItemCount = 0x1304, GetItemRect = 0x130A, GetCurSel = 0x130B;
} // namespace tcm
// What a control answers WM_GETDLGCODE: the keys it keeps for itself and what it is.
constexpr intptr_t DlgcWantArrows = 0x0001, DlgcWantTab = 0x0002, DlgcWantAllKeys = 0x0004,
                   DlgcDefPushButton = 0x0010, DlgcUndefPushButton = 0x0020,
                   DlgcRadioButton = 0x0040, DlgcWantChars = 0x0080, DlgcButton = 0x2000;
// System metrics by the system's index.
constexpr int32_t SmCxVScroll = 2, SmCyHScroll = 3, SmCyBorder = 6;
namespace vk {
constexpr uint32_t Back = 0x08, Tab = 0x09, Return = 0x0D, Shift = 0x10, Control = 0x11, Escape = 0x1B,
                   Space = 0x20, LButton = 0x01, RButton = 0x02, MButton = 0x04, Menu = 0x12,
                   Cancel = 0x03, Execute = 0x2B, Left = 0x25, Up = 0x26, Right = 0x27,
                   Down = 0x28, F4 = 0x73;
} // namespace vk
// The cues a key brings out once the keyboard is in use, as the system's dialogs show them:
// Tab and the arrows the focus frame, Alt the underlined accelerators; none for other keys.
constexpr uint32_t KeyboardCuesOf(uint32_t VirtualKey) {
  return VirtualKey == vk::Tab || (VirtualKey >= vk::Left && VirtualKey <= vk::Down) ? uis::HideFocus
         : VirtualKey == vk::Menu                                                  ? uis::HideAccel
                                                                                   : 0;
}
namespace ws {
constexpr uint32_t Overlapped = 0x00000000, Popup = 0x80000000, Child = 0x40000000,
                   Minimize = 0x20000000, Visible = 0x10000000, Disabled = 0x08000000,
                   ClipSiblings = 0x04000000, ClipChildren = 0x02000000, Maximize = 0x01000000,
                   Caption = 0x00C00000, Border = 0x00800000, DlgFrame = 0x00400000,
                   SysMenu = 0x00080000, ThickFrame = 0x00040000, MinimizeBox = 0x00020000,
                   MaximizeBox = 0x00010000, Group = 0x00020000, TabStop = 0x00010000,
                   HScroll = 0x00100000, VScroll = 0x00200000;
constexpr uint32_t ExDlgModalFrame = 0x1, ExTopMost = 0x8, ExToolWindow = 0x80,
                   ExWindowEdge = 0x100, ExClientEdge = 0x200, ExContextHelp = 0x400,
                   ExAppWindow = 0x40000;
} // namespace ws
// Class-specific style bits of the system's controls, with the system's values.
namespace bs {
constexpr uint32_t DefPushButton = 0x1, CheckBox = 0x2, AutoCheckBox = 0x3, RadioButton = 0x4,
                   ThreeState = 0x5, TypeMask = 0xF;
} // namespace bs
namespace es {
constexpr uint32_t Center = 0x1, Right = 0x2, MultiLine = 0x4, UpperCase = 0x8,
                   LowerCase = 0x10, Password = 0x20, AutoVScroll = 0x40, AutoHScroll = 0x80,
                   NoHideSel = 0x100, OemConvert = 0x400, ReadOnly = 0x800,
                   WantReturn = 0x1000;
} // namespace es
namespace lbs {
constexpr uint32_t Notify = 0x1, Sort = 0x2, MultipleSel = 0x8, OwnerDrawFixed = 0x10,
                   OwnerDrawVariable = 0x20, HasStrings = 0x40, UseTabStops = 0x80,
                   NoIntegralHeight = 0x100, MultiColumn = 0x200, ExtendedSel = 0x800;
} // namespace lbs
namespace cbs {
constexpr uint32_t Simple = 0x1, DropDown = 0x2, DropDownList = 0x3, OwnerDrawFixed = 0x10,
                   OwnerDrawVariable = 0x20, AutoHScroll = 0x40, Sort = 0x100,
                   HasStrings = 0x200, OemConvert = 0x80, UpperCase = 0x2000,
                   LowerCase = 0x4000;
} // namespace cbs
namespace tcs {
constexpr uint32_t MultiLine = 0x0200;
} // namespace tcs
namespace sbs {
constexpr uint32_t Vert = 0x1;
} // namespace sbs
namespace ss {
constexpr uint32_t Left = 0x0, Center = 0x1, Right = 0x2, BlackRect = 0x4, GrayRect = 0x5,
                   WhiteRect = 0x6, TypeMask = 0x1F, NoPrefix = 0x80, Notify = 0x100;
// The low four bits, where the alignments and the plain rectangles above differ (a mask of
// this framework, not of the system).
constexpr uint32_t LowTypeBits = 0xF;
} // namespace ss
// Dialog template styles.
namespace ds {
constexpr uint32_t SetFont = 0x40;
} // namespace ds

// The receiver of a framework window's messages; Wnd is passed because the first
// messages arrive before the creating call has returned the handle.
class TWindowTarget {
public:
  virtual intptr_t WindowMessage(TWndHandle Wnd, uint32_t Msg, uintptr_t WParam,
                                 intptr_t LParam) = 0;

protected:
  ~TWindowTarget() = default;
};

// The class style of CS_DBLCLKS, the default of a class this framework registers (cs::DblClks).
constexpr uint32_t DblClksClassStyle = 0x0008;

struct TWindowCreateParams {
  std::u16string WinClassName; // registered on first use
  std::u16string Caption;
  uint32_t Style = 0;
  uint32_t ExStyle = 0;
  int32_t X = 0, Y = 0, Width = 0, Height = 0;
  TWndHandle WndParent = nullptr; // parent of a child, owner of a top-level window
  uintptr_t Id = 0;               // control identifier of a child window
  // WinClassName names a control class of the system (EDIT, BUTTON, COMBOBOX): the window
  // is made of that class and its messages are led to Target, which passes what it does
  // not take on to the class's own handling through DefaultWindowMsg.
  bool SystemClass = false;
  // The class style and background a class gets when this call registers it (background:
  // a brush or a system colour index + 1). The class owns a brush given here; one given
  // for a class that exists already, or for a system class, is deleted.
  uint32_t ClassStyle = DblClksClassStyle;
  uintptr_t ClassBackground = 0;
};
// Class styles with the system's values.
namespace cs {
constexpr uint32_t VRedraw = 0x0001, HRedraw = 0x0002, DblClks = DblClksClassStyle;
} // namespace cs
// The style and background of a window class of this module or of the system; false when
// there is no such class.
bool WindowClassInfo(const std::u16string& ClassName, uint32_t& Style, uintptr_t& Background);
// The class style and background of a window's class.
uint32_t WindowClassStyle(TWndHandle Wnd);
uintptr_t WindowClassBackground(TWndHandle Wnd);
// The sibling just above a window in Z order; none for the top one.
TWndHandle WindowAbove(TWndHandle Wnd);

// Creates a window whose messages go to Target until it is destroyed; none on failure.
TWndHandle CreateTargetWindow(const TWindowCreateParams& Params, TWindowTarget* Target);
// Gives back the window classes registered so far (at unload, once the windows are gone).
void UnregisterTargetClasses();
// The system's default handling of a message.
intptr_t DefaultWindowMsg(TWndHandle Wnd, uint32_t Msg, uintptr_t WParam, intptr_t LParam);
// The target of a window made by CreateTargetWindow, else none.
TWindowTarget* TargetOfWindow(TWndHandle Wnd);
// Leads the messages of a window made elsewhere to Target; the window's own procedure
// stays its default handling (DefaultWindowMsg). False for no window or one that already
// has a target.
bool AttachTargetWindow(TWndHandle Wnd, TWindowTarget* Target);
// Gives an attached window its own procedure back; the window lives on.
void DetachTargetWindow(TWndHandle Wnd);
// The child window of Parent with a control identifier, else none.
TWndHandle DialogItemOf(TWndHandle Parent, uintptr_t Id);
void SetWindowId(TWndHandle Wnd, uintptr_t Id);
// Shows or hides the pop-up windows that Wnd owns.
void ShowOwnedPopupsOf(TWndHandle Wnd, bool Show);
// Shows or hides both scroll bars of a window.
void ShowScrollBars(TWndHandle Wnd, bool Show);
// A multi-line edit control wraps its lines at blanks only, as DrawText measures them, and
// never inside a word such as a file's path (which the system's own rules may break after
// a backslash); a word longer than a line is still cut where the line ends. Words for the
// caret's and the selection's steps are the same.
void WrapEditAtBlanksOnly(TWndHandle Edit);

bool PostWindowMsg(TWndHandle Wnd, uint32_t Msg, uintptr_t WParam, intptr_t LParam);

// One queued message of the calling thread, as the framework sees it before dispatching.
struct TQueuedMsg {
  TWndHandle Wnd;
  uint32_t Msg;
  uintptr_t WParam;
  intptr_t LParam;
};
// Takes one message from the thread's queue, lets PreTranslate swallow it (true), else
// translates and dispatches it. False when the queue was empty; Quit is set by WM_QUIT.
bool ProcessOneMessage(const std::function<bool(const TQueuedMsg&)>& PreTranslate, bool& Quit);
// Sleeps until a message arrives for the calling thread.
void WaitForMessage();

// Window relations and state.
TWndHandle ParentOrOwnerOf(TWndHandle Wnd);
TWndHandle ParentWindowOf(TWndHandle Wnd); // the parent of a child window only
uint32_t WindowProcessId(TWndHandle Wnd);
uint32_t WindowThreadId(TWndHandle Wnd);
uint32_t CurrentProcessId();
std::u16string WindowClassName(TWndHandle Wnd);
std::u16string GetWindowTextOf(TWndHandle Wnd);
void SetWindowTextOf(TWndHandle Wnd, const std::u16string& Text);
uint32_t WindowStyle(TWndHandle Wnd);
uint32_t WindowExStyle(TWndHandle Wnd);
void SetWindowStyle(TWndHandle Wnd, uint32_t Style);
uintptr_t WindowId(TWndHandle Wnd);
bool WindowIsMaximized(TWndHandle Wnd);
// Visible top-level windows of a thread or of a process, in Z order.
std::vector<TWndHandle> ThreadTopWindows(uint32_t ThreadId);
std::vector<TWndHandle> ProcessTopWindows(uint32_t ProcessId);

enum class TShowCmd { Hide, Normal, Show, ShowNoActivate, Minimized, Maximized };
void ShowWindowCmd(TWndHandle Wnd, TShowCmd Cmd);
// Moves and sizes; Repaint false leaves the repainting to the caller.
void SetWindowBounds(TWndHandle Wnd, const TRect& R, bool Repaint);
// The client rectangle, at 0, 0.
TRect ClientRectOf(TWndHandle Wnd);
// The normal-state rectangle and the show command of a window's placement.
bool SetNormalPlacement(TWndHandle Wnd, const TRect& R, bool Hidden);
void DestroyTargetWindow(TWndHandle Wnd);

// Focus and activation of the calling thread.
TWndHandle FocusWindow();
void SetFocusWindow(TWndHandle Wnd);
// The thread's active window as the system's GUI-thread information gives it; none on
// failure.
TWndHandle ThreadActiveWindow();
void ActivateWindow(TWndHandle Wnd);
// Puts a window into or out of the top-most band, or just after Insert in Z order.
void SetTopMost(TWndHandle Wnd, bool TopMost);
void PlaceWindowAfter(TWndHandle Wnd, TWndHandle Insert);
// The Insert of PlaceWindowAfter that sends a window to the back; none brings it to the top.
inline const TWndHandle BottomWindow = reinterpret_cast<TWndHandle>(1);
// The Close item of the window's system menu exists and is enabled.
bool SystemMenuCloseEnabled(TWndHandle Wnd);
void SetSystemMenuCloseEnabled(TWndHandle Wnd, bool Enabled);
// System-menu commands with the system's values.
namespace sc {
inline constexpr uint32_t Size = 0xF000, Minimize = 0xF020, Maximize = 0xF030, Close = 0xF060,
                          TaskList = 0xF130, Restore = 0xF120;
}
// Items of the window's system menu: removed by command or by position, appended (an empty
// text appends a separator), and listed as (command, text) pairs.
void DeleteSystemMenuCommand(TWndHandle Wnd, uint32_t Command);
void DeleteSystemMenuPosition(TWndHandle Wnd, int32_t Position);
void AppendSystemMenuItem(TWndHandle Wnd, uint32_t Command, std::u16string_view Text);
std::vector<std::pair<uint32_t, std::u16string>> SystemMenuItems(TWndHandle Wnd);
// The child windows of Parent from the top of the Z order to the bottom.
std::vector<TWndHandle> ChildWindowsInZOrder(TWndHandle Parent);
// A timer of the window that sends it WM_TIMER with the ID every Ms milliseconds.
bool StartWindowTimer(TWndHandle Wnd, uintptr_t Id, uint32_t Ms);
void StopWindowTimer(TWndHandle Wnd, uintptr_t Id);
void BringWindowToTop(TWndHandle Wnd);

// Monitors.
using TMonitorHandle = void*;
TMonitorHandle MonitorNearestWindow(TWndHandle Wnd);
TMonitorHandle MonitorNearestPoint(TPoint P);
TMonitorHandle MonitorNearestRect(const TRect& R);
bool MonitorRects(TMonitorHandle Mon, TRect& Bounds, TRect& WorkArea, bool& Primary);
std::vector<TMonitorHandle> AllMonitors();
TRect VirtualDesktopRect();

void ReleaseMouseCapture();
// Whether a key is held down now (as the thread's input state says).
bool KeyIsDown(uint32_t VirtualKey);
// Whether a key or mouse button is down now or was pressed since the last such question.
bool AsyncKeyIsDown(uint32_t VirtualKey);
// The key-state seam: the two questions above and the pause of waiting loops go through
// these, so that tests can play keys held down and time passing. The defaults ask the
// system and sleep.
extern bool (*KeyStateHook)(uint32_t VirtualKey);
extern bool (*AsyncKeyStateHook)(uint32_t VirtualKey);
extern void (*SleepHook)(uint32_t Milliseconds);
void SleepMs(uint32_t Milliseconds);
// The mouse cursor's position on the screen, through a seam tests can set; the default asks
// the system.
extern TPoint (*CursorPosHook)();
TPoint CursorPos();
// A point of the window's client area in screen coordinates.
TPoint ClientToScreenOf(TWndHandle Wnd, TPoint P);

// The thumb's track position of a scroll-bar control (its whole scroll information).
int32_t ScrollBarTrackPos(TWndHandle Wnd);

// Shows a pop-up menu of the captions at a screen point and waits for the choice: the
// index of the chosen item, -1 when none. Disabled items cannot be chosen.
struct TPopupItem {
  std::u16string Caption;
  bool Enabled = true;
};
int32_t TrackPopupItems(TWndHandle Owner, const std::vector<TPopupItem>& Items, TPoint At);
// Moves and sizes the windows in one batch, without activating them or changing their Z
// order, and shows them.
void MoveWindowsShown(const std::vector<std::pair<TWndHandle, TRect>>& Moves);

// A layer over a window's procedure (an object-bound window procedure): Hook sees every
// message of the window and calls Prev for the procedure below it. Layers of one window stack
// up, the last added on top; each is removed by the number HookWindowProc gave, and all go
// when the window is destroyed. 0 on failure.
using TWndProcPrev = std::function<intptr_t(uint32_t Msg, uintptr_t WParam, intptr_t LParam)>;
using TWndProcHook = std::function<intptr_t(uint32_t Msg, uintptr_t WParam, intptr_t LParam,
                                            const TWndProcPrev& Prev)>;
uint32_t HookWindowProc(TWndHandle Wnd, TWndProcHook Hook);
// False when the window or the layer is gone already.
bool UnhookWindowProc(TWndHandle Wnd, uint32_t Layer);
void SetMouseCapture(TWndHandle Wnd);
TWndHandle MouseCaptureWindow();
// Sizes without moving, activating or changing the Z order.
void SizeWindowOnly(TWndHandle Wnd, int32_t Width, int32_t Height);
// RedrawWindow over the whole window with RDW_* flags.
namespace rdw {
constexpr uint32_t Invalidate = 0x1, InternalPaint = 0x2, Erase = 0x4, Validate = 0x8,
                   AllChildren = 0x80, UpdateNow = 0x100, EraseNow = 0x200, Frame = 0x400;
} // namespace rdw
void RedrawWindowWith(TWndHandle Wnd, uint32_t Flags);
// The window rectangle (screen) and the widths of its borders, as GetWindowInfo gives them.
bool WindowBorders(TWndHandle Wnd, TRect& WindowRect, int32_t& CxBorders, int32_t& CyBorders);

// The clipboard's Unicode text; empty when there is none.
std::u16string ClipboardText();
bool SetClipboardText(const std::u16string& Text);
// The clipboard's 8-bit text (CF_TEXT, the system code page); empty when there is none.
std::string ClipboardAnsiText();

// The error beep of a message-box icon.
void Beep(uint32_t IconFlags);

} // namespace plat
