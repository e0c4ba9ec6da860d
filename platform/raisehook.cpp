// Every throw of this module goes through the run time's __cxa_throw; the link wraps that
// entry (--wrap=__cxa_throw), so the notifications run on the raising thread while the
// thrower's frames are still on the stack.
#include <atomic>
#include <cxxabi.h>

#include "platform/stacktrace.h"

namespace plat {

namespace {
constexpr int MaxRaiseNotifications = 8;
std::atomic<TRaiseNotifyProc> notifications[MaxRaiseNotifications];
// A throw inside a notification must not notify again.
thread_local bool notifying = false;

void NotifyRaise(const std::type_info* Type, void* Obj, const void* Address) {
  if (notifying) return;
  notifying = true;
  for (auto& slot : notifications) {
    TRaiseNotifyProc p = slot.load(std::memory_order_acquire);
    if (!p) continue;
    try {
      p(Type, Obj, Address);
    } catch (...) {
      // The original exception is the one that must travel on.
    }
  }
  notifying = false;
}
} // namespace

void AddRaiseNotification(TRaiseNotifyProc Proc) {
  for (auto& slot : notifications)
    if (slot.load() == Proc) return;
  for (auto& slot : notifications) {
    TRaiseNotifyProc expected = nullptr;
    if (slot.compare_exchange_strong(expected, Proc)) return;
  }
}

void RemoveRaiseNotification(TRaiseNotifyProc Proc) {
  for (auto& slot : notifications) {
    TRaiseNotifyProc expected = Proc;
    slot.compare_exchange_strong(expected, nullptr);
  }
}

bool ThrownTypeIs(const std::type_info* Thrown, void* Obj, const std::type_info& Target) {
  if (!Thrown) return false;
  void* p = Obj;
  return *Thrown == Target || Target.__do_catch(Thrown, &p, 1);
}

} // namespace plat

extern "C" {
[[noreturn]] void __real___cxa_throw(void* Obj, std::type_info* Type,
                                     void(_GLIBCXX_CDTOR_CALLABI* Dest)(void*));

[[noreturn]] void __wrap___cxa_throw(void* Obj, std::type_info* Type,
                                     void(_GLIBCXX_CDTOR_CALLABI* Dest)(void*)) {
  plat::NotifyRaise(Type, Obj, __builtin_return_address(0));
  __real___cxa_throw(Obj, Type, Dest);
}
}
