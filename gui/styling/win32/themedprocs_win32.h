// The themed window procedures of the theme manager's lists and the routines they share:
// the common start (the main manager's listeners first, then the themed handling only
// with visual styles), parent backgrounds, the common messages of windowed controls and
// greyed text. InstallThemedWndProcs puts the procedures into ThemedWndProcs at start-up.
#pragma once
#include <cstdint>
#include <string>

#include "gui/styling/themedprocs.h"
#include "gui/styling/thememgr.h"
#include "platform/themeelements.h"

// Messages the procedures take, by number.
namespace tpmsg {
constexpr uint32_t NcCalcSize = 0x0083, NcPaint = 0x0085, Enable = 0x000A, Notify = 0x004E,
                   EraseBkgnd = 0x0014, Paint = 0x000F, PrintClient = 0x0318,
                   KeyDown = 0x0100, SysKeyDown = 0x0104, LbSetItemHeight = 0x01A0;
// The framework's notifications and reflected messages.
constexpr uint32_t VisibleChanged = 0xB00B, TextChanged = 0xB012, MouseEnter = 0xB013,
                   MouseLeave = 0xB014, ControlListChange = 0xB02C, DrawItem = 0xBC2B,
                   ReflectedNotify = 0xBC4E, ReflectedKeyDown = 0xBD00,
                   CtlColorEdit = 0xBD33, CtlColorBtn = 0xBD35, CtlColorStatic = 0xBD38;
} // namespace tpmsg

// ---- Shared routines ----

// The main manager's listeners (and OnControlMessage) took the message.
bool ListenerTookMessage(TControl* Control, TMessage& Message);
// The common start: true when the message is finished here, because a listener took it or
// because visual styles are off and it went on to the control's previous procedure.
bool ThemedMessageDone(TWindowProcList& List, TControl* Control, TMessage& Message);
// The window a control's painting goes through: its own, or its parent's for a graphic
// control; none when there is no window yet.
TWndHandle PaintWindowOf(TControl* Control);
// The parent's background under the control into DC: the parent erases itself when it is
// double-buffered (or the control has no window), else the theme draws it with element E
// (teNone: none), only where that is transparent when asked, over R (null: all).
void DrawParentBackgroundOrErase(TControl* Control, void* DC, plat::TThemedElement E,
                                 bool OnlyIfTransparent, const TRect* R);
// A colour message (device context in wParam): transparent text background, the parent's
// background first over the update rectangle (UseUpdateRect; nothing without one) or the
// client rectangle, then the previous procedure; the result is the null brush.
void PaintParentBackgroundFirst(TWindowProcList& List, TControl* Control, TMessage& Message,
                                bool UseUpdateRect);
// The messages windowed controls share (erasing with ParentColor, the themed border after
// WM_NCPAINT, keyboard cues, the static colour message); false: not taken.
bool CommonWindowProc(TWindowProcList& List, TControl* Control, TMessage& Message);
// The graphic child controls of W painted on DC (a canvas with W's font), as the
// framework paints them after its own face.
void PaintGraphicChildren(TWinControl* W, void* DC);
// Greyed text in the style of a disabled check box.
void DrawDisabledThemedText(void* DC, const std::u16string& Text, const TRect& R,
                            uint32_t Flags);
// The reading-order flags of DrawText for a right-to-left control; with Mirrored its
// alignment is turned too (DT_RIGHT), as a button's glyph and caption are.
uint32_t ReadingOrderFlags(const TControl* Control, bool Mirrored);

// ---- Forms, frames, list views, splitters, status bars, tab sheets and controls,
// hide-panel buttons, edits, windowed controls, animations ----
void FormWindowProc(TWindowProcList& List, TControl* Control, TMessage& Message);
void FrameWindowProc(TWindowProcList& List, TControl* Control, TMessage& Message);
void ListViewWindowProc(TWindowProcList& List, TControl* Control, TMessage& Message);
void SplitterWindowProc(TWindowProcList& List, TControl* Control, TMessage& Message);
void StatusBarWindowProc(TWindowProcList& List, TControl* Control, TMessage& Message);
void TabSheetWindowProc(TWindowProcList& List, TControl* Control, TMessage& Message);
void HideBtnWindowProc(TWindowProcList& List, TControl* Control, TMessage& Message);
void TabControlWindowProc(TWindowProcList& List, TControl* Control, TMessage& Message);
void EditWindowProc(TWindowProcList& List, TControl* Control, TMessage& Message);
void WinControlWindowProc(TWindowProcList& List, TControl* Control, TMessage& Message);
void AnimateWindowProc(TWindowProcList& List, TControl* Control, TMessage& Message);

// ---- Buttons: bit buttons, speed buttons, check list boxes ----
void ButtonControlWindowProc(TWindowProcList& List, TControl* Control, TMessage& Message);
void SpeedButtonWindowProc(TWindowProcList& List, TControl* Control, TMessage& Message);
void CheckListBoxWindowProc(TWindowProcList& List, TControl* Control, TMessage& Message);
// The themed face of a bit button or a speed button in R on DC: the element of Part (a
// flat speed button's tool-bar button), then in its content rectangle the glyph's cell and
// the caption laid out by the button's Layout, Margin and Spacing, and the focus frame.
void DrawThemedButton(TControl* Button, TThemedButtonPart Part, bool Focused, TRect R, void* DC);

// ---- Panels: group boxes, system panels, panels, track bars, labels, static texts ----
void GroupBoxWindowProc(TWindowProcList& List, TControl* Control, TMessage& Message);
// A system panel in group-box style is a group box, any other a panel.
void ZYXPanelWindowProc(TWindowProcList& List, TControl* Control, TMessage& Message);
void PanelWindowProc(TWindowProcList& List, TControl* Control, TMessage& Message);
void TrackBarWindowProc(TWindowProcList& List, TControl* Control, TMessage& Message);
void LabelWindowProc(TWindowProcList& List, TControl* Control, TMessage& Message);
void StaticWindowProc(TWindowProcList& List, TControl* Control, TMessage& Message);
