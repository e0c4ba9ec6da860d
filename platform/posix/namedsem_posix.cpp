// Stand-in: the system's semaphores have one count (one error dialog at a time), which the
// stand-in keeps as an exclusive lock on a file named by the semaphore's POSIX form in the
// user's private lock folder. Unlike a POSIX named semaphore, which keeps its count when a
// process dies holding it (so every later waiter hangs), a file lock goes with its process.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "platform/filelock.h"
#include "platform/namedsem.h"
#include "platform/unicode.h"

namespace plat {

struct TNamedSemaphore::TImpl {
  int Fd = -1;
  bool Held = false;
};

TNamedSemaphore::TNamedSemaphore(const std::u16string& Name, uint32_t InitialCount,
                                 uint32_t MaximumCount)
    : FImpl(std::make_unique<TImpl>()) {
  // Only one-count semaphores are kept; an initial count of 0 would mean "held by nobody
  // who can release it", which no caller asks for.
  if (MaximumCount != 1 || InitialCount != 1) return;
  std::u16string dir = PrivateLockDir();
  if (dir.empty()) return;
  std::string path = Utf16ToUtf8(dir) + PosixSemaphoreName(Name).substr(1) + ".sem";
  FImpl->Fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
}

TNamedSemaphore::~TNamedSemaphore() {
  if (FImpl->Fd >= 0) close(FImpl->Fd); // also releases a count still held
}

bool TNamedSemaphore::Valid() const { return FImpl->Fd >= 0; }

bool TNamedSemaphore::Wait() {
  if (!Valid()) return false;
  int r;
  do r = flock(FImpl->Fd, LOCK_EX);
  while (r != 0 && errno == EINTR);
  FImpl->Held = r == 0;
  return FImpl->Held;
}

bool TNamedSemaphore::Release() {
  if (!Valid() || !FImpl->Held) return false; // the maximum count would be passed
  FImpl->Held = false;
  return flock(FImpl->Fd, LOCK_UN) == 0;
}

} // namespace plat
