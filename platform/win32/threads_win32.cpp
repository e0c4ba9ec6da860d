/*
 * Wraps the system's critical section and lets one thread watch whether another still runs.
 */
#include <windows.h>

#include "platform/threads.h"

namespace plat {

struct TOsCriticalSection::TImpl {
  CRITICAL_SECTION Section;
};

// The section sits on the heap behind FImpl, as a CRITICAL_SECTION must not change its address
// once initialized.
TOsCriticalSection::TOsCriticalSection() : FImpl(std::make_unique<TImpl>()) {
  InitializeCriticalSection(&FImpl->Section);
}

TOsCriticalSection::~TOsCriticalSection() { DeleteCriticalSection(&FImpl->Section); }
void TOsCriticalSection::Enter() { EnterCriticalSection(&FImpl->Section); }
void TOsCriticalSection::Leave() { LeaveCriticalSection(&FImpl->Section); }
bool TOsCriticalSection::TryEnter() { return TryEnterCriticalSection(&FImpl->Section) != 0; }

uint32_t CurrentThreadId() { return GetCurrentThreadId(); }

namespace {

class TWinThreadLife : public TThreadLife {
public:
  // GetCurrentThread gives a pseudo handle that means whichever thread uses it. The duplicate is a
  // real handle to this thread, so the object must be made on the thread it watches.
  TWinThreadLife() {
    HANDLE h = nullptr;
    if (DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &h, 0, FALSE,
                        DUPLICATE_SAME_ACCESS))
      FHandle = h;
  }
  ~TWinThreadLife() override {
    if (FHandle) CloseHandle(FHandle);
  }
  bool IsActive() const override {
    DWORD code = 0;
    // When the state cannot be read, the thread counts as running.
    if (!FHandle || !GetExitCodeThread(FHandle, &code)) return true;
    return code == STILL_ACTIVE;
  }
  bool HasHandle() const override { return FHandle != nullptr; }

private:
  HANDLE FHandle = nullptr;
};

} // namespace

std::unique_ptr<TThreadLife> CurrentThreadLife() { return std::make_unique<TWinThreadLife>(); }

} // namespace plat
