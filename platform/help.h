// The help engines: WinHelp for ".HLP" files and HTML Help for the rest, behind slots that
// tests fill with recorders; and thread timers, which the deferred "Documentation Missing"
// box waits on.
#pragma once
#include <cstdint>

#include "platform/winctl.h"
#include "platform/wndsys.h"

namespace plat {

// WinHelp commands and the HTML Help commands, with the system's values.
namespace helpcmd {
constexpr uint32_t Context = 1, Quit = 2, Index = 3, HelpOnHelp = 4, ContextPopup = 8,
                   Finder = 11, Key = 0x101;
} // namespace helpcmd
namespace hhcmd {
constexpr uint32_t DisplayTopic = 0, DisplayToc = 1, DisplayIndex = 2, HelpContext = 0x0F,
                   CloseAll = 0x12;
} // namespace hhcmd

// WinHelpW: non-zero on success.
using TWinHelpFunc = int32_t (*)(TWndHandle Wnd, const char16_t* File, uint32_t Command,
                                 uintptr_t Data);
// HtmlHelpW: the help window, none on failure.
using THtmlHelpFunc = TWndHandle (*)(TWndHandle Caller, const char16_t* File, uint32_t Command,
                                     uintptr_t Data);

// The system's engines. HTML Help comes from "hhctrl.ocx" of the system folder, loaded on
// first use; without it every call answers none. The native build has neither: both fail.
int32_t SystemWinHelp(TWndHandle Wnd, const char16_t* File, uint32_t Command, uintptr_t Data);
TWndHandle SystemHtmlHelp(TWndHandle Caller, const char16_t* File, uint32_t Command,
                          uintptr_t Data);

// The engines the help router calls; the system's unless a test put others here.
extern TWinHelpFunc WinHelpEngine;
extern THtmlHelpFunc HtmlHelpEngine;

// Thread timers without a window: Proc runs on the thread that started the timer, from
// its message loop, with WM_TIMER and the timer's identifier, every Ms milliseconds until
// it is stopped (Msg is wm::Timer). 0 when no timer could be made.
using TThreadTimerProc = void (*)(uint32_t Msg, uintptr_t TimerId);
uintptr_t StartThreadTimer(uint32_t Ms, TThreadTimerProc Proc);
void StopThreadTimer(uintptr_t TimerId);
// Runs the calling thread's messages, timers included, for about Ms milliseconds (for a
// thread without a loop of its own, such as a test's).
void RunThreadMessagesFor(uint32_t Ms);

} // namespace plat
