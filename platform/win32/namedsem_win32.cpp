/*
 * Wraps a system semaphore that processes share by name; a failed creation leaves an invalid
 * object whose waits and releases return false.
 */
#include <windows.h>

#include "platform/namedsem.h"

namespace plat {

struct TNamedSemaphore::TImpl {
  HANDLE Handle = nullptr;
};

// If the name exists already, that semaphore is opened and both counts are ignored.
TNamedSemaphore::TNamedSemaphore(const std::u16string& Name, uint32_t InitialCount,
                                 uint32_t MaximumCount)
    : FImpl(std::make_unique<TImpl>()) {
  FImpl->Handle =
      CreateSemaphoreW(nullptr, static_cast<LONG>(InitialCount), static_cast<LONG>(MaximumCount),
                       reinterpret_cast<LPCWSTR>(Name.c_str()));
}

TNamedSemaphore::~TNamedSemaphore() {
  if (FImpl->Handle) CloseHandle(FImpl->Handle);
}

bool TNamedSemaphore::Valid() const { return FImpl->Handle != nullptr; }

bool TNamedSemaphore::Wait() {
  return Valid() && WaitForSingleObject(FImpl->Handle, INFINITE) == WAIT_OBJECT_0;
}

// Fails, leaving the count unchanged, when it is already at its maximum.
bool TNamedSemaphore::Release() {
  return Valid() && ReleaseSemaphore(FImpl->Handle, 1, nullptr) != 0;
}

} // namespace plat
