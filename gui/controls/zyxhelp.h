// Help routing and COM on the loading thread. Every help request of the system's windows
// passes through WinHelpHook; HelpRouter sends ".HLP" files to WinHelp and the rest to HTML
// Help with the commands translated, and answers a context request that found nothing, a
// moment later, with one "Documentation Missing" box.
#pragma once
#include <cstdint>
#include <string>

#include "platform/help.h"

// The process's help call: (window, file, command, data), non-zero on success. The
// system's WinHelp until start-up puts HelpRouter here.
extern plat::TWinHelpFunc WinHelpHook;

// WinHelp's own entry, through the platform's replaceable engine.
int32_t SystemWinHelpCall(plat::TWndHandle Wnd, const char16_t* File, uint32_t Command,
                          uintptr_t Data);

// Initialises COM for the calling thread: flags -1 take the platform's choice. True when
// COM is usable on the thread (also when it already was); pass the answer to
// UninitializeCom to balance it.
bool InitializeCom(int32_t Flags = -1);
void UninitializeCom(bool Initialized);

// ".HLP" (any case) goes to WinHelp with the same arguments; anything else to HtmlHelpRoute,
// answering -1 on success and 0 on failure. A failed HELP_CONTEXT shows the deferred box.
int32_t HelpRouter(plat::TWndHandle Wnd, const char16_t* File, uint32_t Command, uintptr_t Data);
// A WinHelp request as an HTML Help call (caller window none); true when HTML Help
// answered a window.
bool HtmlHelpRoute(plat::TWndHandle Wnd, const std::u16string& File, uint32_t Command,
                   uintptr_t Data);

// The deferred box: On starts the 100 ms thread timer unless one runs; off stops it.
void SetMissingDocTimer(bool On);
// The timer's handler: acts on WM_TIMER of its own timer only, and not inside its own box.
void MissingDocTimerProc(uint32_t Msg, uintptr_t TimerId);

// Start-up: HelpRouter into WinHelpHook and COM for the loading thread. Shut-down: stops
// the timer, undoes COM when start-up did it and gives WinHelpHook back.
void InitZyxHelp();
void DoneZyxHelp();
