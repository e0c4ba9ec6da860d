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
