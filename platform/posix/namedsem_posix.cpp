// Stand-in: POSIX named semaphores. Unlike a Windows semaphore, which dies with its last
// handle, a POSIX one stays until it is unlinked; it is left in place so that every
// process of the executable keeps finding the same one.
#include <fcntl.h>
#include <semaphore.h>

#include <cerrno>

#include "platform/namedsem.h"

namespace plat {

struct TNamedSemaphore::TImpl {
  sem_t* Sem = SEM_FAILED;
  uint32_t Maximum = 1;
};

TNamedSemaphore::TNamedSemaphore(const std::u16string& Name, uint32_t InitialCount,
                                 uint32_t MaximumCount)
    : FImpl(std::make_unique<TImpl>()) {
  FImpl->Maximum = MaximumCount;
  FImpl->Sem = sem_open(PosixSemaphoreName(Name).c_str(), O_CREAT, 0600, InitialCount);
}

TNamedSemaphore::~TNamedSemaphore() {
  if (FImpl->Sem != SEM_FAILED) sem_close(FImpl->Sem);
}

bool TNamedSemaphore::Valid() const { return FImpl->Sem != SEM_FAILED; }

bool TNamedSemaphore::Wait() {
  if (!Valid()) return false;
  int r;
  do r = sem_wait(FImpl->Sem);
  while (r != 0 && errno == EINTR);
  return r == 0;
}

bool TNamedSemaphore::Release() {
  if (!Valid()) return false;
  int value = 0;
  if (sem_getvalue(FImpl->Sem, &value) == 0 && value >= static_cast<int>(FImpl->Maximum))
    return false;
  return sem_post(FImpl->Sem) == 0;
}

} // namespace plat
