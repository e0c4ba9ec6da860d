/*
 * Wraps a critical section: its owner may enter again but must leave as often.
 */
#include <windows.h>

#include "platform/oslock.h"

namespace plat {

// Held on the heap because an initialised critical section must not be moved.
struct TOsLock::TImpl {
  CRITICAL_SECTION CS;
  TImpl() { InitializeCriticalSection(&CS); }
  ~TImpl() { DeleteCriticalSection(&CS); }
};

TOsLock::TOsLock() : FImpl(std::make_unique<TImpl>()) {}
TOsLock::~TOsLock() = default;
void TOsLock::Enter() { EnterCriticalSection(&FImpl->CS); }
void TOsLock::Leave() { LeaveCriticalSection(&FImpl->CS); }

} // namespace plat
