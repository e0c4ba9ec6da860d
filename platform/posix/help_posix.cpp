// No help engines: every request fails. Thread timers run from RunThreadMessagesFor on
// the thread that started them.
#include <thread>
#include <vector>

#include "platform/help.h"
#include "platform/tick.h"

namespace plat {

int32_t SystemWinHelp(TWndHandle, const char16_t*, uint32_t, uintptr_t) { return 0; }
TWndHandle SystemHtmlHelp(TWndHandle, const char16_t*, uint32_t, uintptr_t) { return nullptr; }

TWinHelpFunc WinHelpEngine = SystemWinHelp;
THtmlHelpFunc HtmlHelpEngine = SystemHtmlHelp;

namespace {
struct TTimer {
  uintptr_t Id;
  uint32_t Period, Due;
  TThreadTimerProc Proc;
};
// Natively no module starts or stops help timers, so the shut-down never reaches it (the main
// thread's is destroyed at exit before any library stops).
thread_local std::vector<TTimer> timers;
thread_local uintptr_t lastId = 0;
} // namespace

uintptr_t StartThreadTimer(uint32_t Ms, TThreadTimerProc Proc) {
  if (!Proc) return 0;
  timers.push_back({++lastId, Ms, TickCount32() + Ms, Proc});
  return lastId;
}

void StopThreadTimer(uintptr_t TimerId) {
  std::erase_if(timers, [TimerId](const TTimer& t) { return t.Id == TimerId; });
}

void RunThreadMessagesFor(uint32_t Ms) {
  const uint32_t start = TickCount32();
  while (TickCount32() - start < Ms) {
    const uint32_t now = TickCount32();
    // A proc may start or stop timers: fire from a copy, skip those stopped meanwhile.
    std::vector<TTimer> due;
    for (TTimer& t : timers)
      if (static_cast<int32_t>(now - t.Due) >= 0) {
        due.push_back(t);
        t.Due = now + t.Period;
      }
    for (const TTimer& t : due) {
      bool alive = false;
      for (const TTimer& u : timers) alive = alive || u.Id == t.Id;
      if (alive) t.Proc(wm::Timer, t.Id);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

} // namespace plat
