// Windows, monitors and window messages. The native build has no window system: no window
// exists (no handle is valid, messages answer 0, windows cannot be created), and there is
// one monitor of 1024 x 768 pixels whose work area is the whole screen.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/rect.h"

namespace plat {

using TWndHandle = void*;

// The number of a window message registered by name, the same for every module of the
// session that registers that name; 0 on failure.
uint32_t RegisterWindowMsg(const std::u16string& Name);
// Session-wide atoms: Add answers 0 on failure; Name answers empty for an unknown atom.
uint16_t AddGlobalAtom(const std::u16string& Name);
void DeleteGlobalAtom(uint16_t Atom);
std::u16string GlobalAtomName(uint16_t Atom);
intptr_t SendWindowMsg(TWndHandle Wnd, uint32_t Msg, uintptr_t WParam, intptr_t LParam);
// Sends and waits at most TimeoutMs (also gives up on a hung window); false, with Result 0,
// when the window did not answer. For windows of other processes.
bool SendWindowMsgTimeout(TWndHandle Wnd, uint32_t Msg, uintptr_t WParam, intptr_t LParam,
                          uint32_t TimeoutMs, intptr_t& Result);

// Whether another thread's sent message waits for this thread to take it (without taking it).
bool SentMessageWaiting();

bool IsWindowHandle(TWndHandle Wnd);
bool WindowIsEnabled(TWndHandle Wnd);
void SetWindowEnabled(TWndHandle Wnd, bool Enabled);
bool WindowIsVisible(TWndHandle Wnd);
bool WindowIsMinimized(TWndHandle Wnd);

// Asks the system to post WM_MOUSELEAVE (0x02A3) to the window once the cursor leaves its
// client area (the system's mouse-event tracking, TME_LEAVE); the request ends with that
// message. False for no window or when the system refused (always in the native build).
// Goes through a seam tests can set, like the cursor position.
bool TrackMouseLeave(TWndHandle Wnd);
extern bool (*TrackMouseLeaveHook)(TWndHandle Wnd);

enum class TWindowShow { Hide, Normal, MinimizedNoActivate };
void ShowWindowAs(TWndHandle Wnd, TWindowShow Show);

// The window's rectangle in screen coordinates.
bool WindowRect(TWndHandle Wnd, TRect& R);
// The rectangle the window has when it is neither minimised nor maximised.
bool NormalWindowRect(TWndHandle Wnd, TRect& R);
// Moves the top-left corner without resizing, activating or changing the Z order.
bool MoveWindowTopLeft(TWndHandle Wnd, int32_t X, int32_t Y);
// Moves the top-left corner of the normal-position rectangle of a minimised window; a
// window that is not visible stays hidden.
bool MoveNormalTopLeft(TWndHandle Wnd, int32_t X, int32_t Y);

// The work area of the monitor nearest to the window or the point.
TRect WorkAreaFromWindow(TWndHandle Wnd);
TRect WorkAreaFromPoint(TPoint P);

// System metrics with the system's indexes. The native stand-in answers 32 for the icon
// size and 0 for the rest.
namespace sm {
constexpr int32_t CxIcon = 11, CyIcon = 12, CyCaption = 4, CxDlgFrame = 7, CyDlgFrame = 8;
// Caption buttons and frames.
constexpr int32_t CyBorder = 6, CxSize = 30, CySize = 31, CxFrame = 32, CyFrame = 33,
                  CySmCaption = 51, CxSmSize = 52, CySmSize = 53;
} // namespace sm
int32_t SystemMetric(int32_t Index);

// The system's font record (wide-character face name).
struct TLogFontRec {
  int32_t lfHeight, lfWidth, lfEscapement, lfOrientation, lfWeight;
  uint8_t lfItalic, lfUnderline, lfStrikeOut, lfCharSet, lfOutPrecision, lfClipPrecision, lfQuality,
      lfPitchAndFamily;
  char16_t lfFaceName[32];
};
// The system's non-client metrics record; cbSize tells the system how much of it to fill.
struct TNonClientMetrics {
  uint32_t cbSize;
  int32_t iBorderWidth, iScrollWidth, iScrollHeight, iCaptionWidth, iCaptionHeight;
  TLogFontRec lfCaptionFont;
  int32_t iSmCaptionWidth, iSmCaptionHeight;
  TLogFontRec lfSmCaptionFont;
  int32_t iMenuWidth, iMenuHeight;
  TLogFontRec lfMenuFont, lfStatusFont, lfMessageFont;
  int32_t iPaddedBorderWidth;
};
static_assert(sizeof(TLogFontRec) == 92 && sizeof(TNonClientMetrics) == 504);
// Fills Rec from the system after the caller has set cbSize; false on failure (always in
// the native build).
bool ReadNonClientMetrics(TNonClientMetrics& Rec);
// The same for a window drawn at PixelsPerInch: the system's record for it where the system
// keeps one per screen density (Windows 10 and later); elsewhere the system's own record with
// its fonts' heights taken from the system's pixels per inch to PixelsPerInch (0: the
// system's). False on failure (always in the native build).
bool ReadNonClientMetricsAt(TNonClientMetrics& Rec, int32_t PixelsPerInch);

// The pixels per inch a window is drawn at: the system's answer for the window where it
// draws each window at its own (Windows 10 and later), else the system's for every window;
// for no window the system's. The native stand-in answers 96.
int32_t WindowPixelsPerInch(TWndHandle Wnd);

// A hidden top-level window whose messages go to Handler first; the handler's answer is
// the message's result, none passes the message on to the system's default handling.
// Returns no handle when windows cannot be created. The window belongs to the calling
// thread, which destroys it.
using TWndMsgHandler =
    std::function<std::optional<intptr_t>(uint32_t Msg, uintptr_t WParam, intptr_t LParam)>;
TWndHandle CreateHandlerWindow(TWndMsgHandler Handler);
// The same as a hidden pop-up tool window of the named class.
TWndHandle CreateHandlerWindow(TWndMsgHandler Handler, const std::u16string& ClassName);
void DestroyWindowHandle(TWndHandle Wnd);

} // namespace plat
