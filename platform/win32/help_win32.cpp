/*
 * Opens WinHelp and HTML Help files and runs thread timers on Win32. Two engine pointers start out
 * at the system calls and can be redirected. StartThreadTimer records a procedure under the
 * system's timer id, and TimerTrampoline looks it up when a timer message is dispatched, so the
 * starting thread must pump messages, for example through RunThreadMessagesFor.
 */
#include <windows.h>

#include <map>
#include <mutex>
#include <string>

#include "platform/help.h"
#include "platform/tick.h"

namespace plat {

int32_t SystemWinHelp(TWndHandle Wnd, const char16_t* File, uint32_t Command, uintptr_t Data) {
  return WinHelpW(static_cast<HWND>(Wnd), reinterpret_cast<LPCWSTR>(File), Command, Data);
}

namespace {
using THtmlHelpW = HWND(WINAPI*)(HWND, LPCWSTR, UINT, DWORD_PTR);

// From the system folder only: a bare name would let the current or application folder
// supply a planted "hhctrl.ocx".
THtmlHelpW ResolveHtmlHelp() {
  wchar_t dir[MAX_PATH];
  UINT n = GetSystemDirectoryW(dir, MAX_PATH);
  // A result of MAX_PATH or more is the size needed, not a length, and dir then holds no path.
  if (n == 0 || n >= MAX_PATH) return nullptr;
  std::wstring path = std::wstring(dir, n) + L"\\hhctrl.ocx";
  DWORD old = 0;
  SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &old);
  HMODULE h = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  SetThreadErrorMode(old, nullptr);
  if (!h) return nullptr;
  return reinterpret_cast<THtmlHelpW>(reinterpret_cast<void*>(GetProcAddress(h, "HtmlHelpW")));
}
} // namespace

TWndHandle SystemHtmlHelp(TWndHandle Caller, const char16_t* File, uint32_t Command,
                          uintptr_t Data) {
  static const THtmlHelpW fn = ResolveHtmlHelp();
  if (!fn) return nullptr;
  return fn(static_cast<HWND>(Caller), reinterpret_cast<LPCWSTR>(File), Command, Data);
}

TWinHelpFunc WinHelpEngine = SystemWinHelp;
THtmlHelpFunc HtmlHelpEngine = SystemHtmlHelp;

namespace {
std::mutex timerLock;
std::map<UINT_PTR, TThreadTimerProc>& Timers() {
  static std::map<UINT_PTR, TThreadTimerProc> m;
  return m;
}

void CALLBACK TimerTrampoline(HWND, UINT Msg, UINT_PTR Id, DWORD) {
  TThreadTimerProc proc = nullptr;
  {
    // The lock covers only the lookup; proc runs after its release, so it can start or stop timers
    // without deadlock.
    std::lock_guard<std::mutex> g(timerLock);
    auto it = Timers().find(Id);
    if (it != Timers().end()) proc = it->second;
  }
  if (proc) proc(Msg, Id);
}
} // namespace

uintptr_t StartThreadTimer(uint32_t Ms, TThreadTimerProc Proc) {
  UINT_PTR id = SetTimer(nullptr, 0, Ms, TimerTrampoline);
  if (id == 0) return 0;
  std::lock_guard<std::mutex> g(timerLock);
  // The timer fires only from this thread's message dispatch, so the entry is in place before the
  // trampoline looks for it.
  Timers()[id] = Proc;
  return id;
}

void StopThreadTimer(uintptr_t TimerId) {
  if (TimerId == 0) return;
  KillTimer(nullptr, TimerId);
  std::lock_guard<std::mutex> g(timerLock);
  Timers().erase(TimerId);
}

void RunThreadMessagesFor(uint32_t Ms) {
  const uint32_t start = TickCount32();
  for (;;) {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessageW(&m);
    }
    // Unsigned subtraction survives a counter wrap: from 0xFFFFFFF0 to 0x10 gives 32.
    const uint32_t spent = TickCount32() - start;
    if (spent >= Ms) break;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, Ms - spent, QS_ALLINPUT);
  }
}

} // namespace plat
