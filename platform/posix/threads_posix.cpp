// Stand-in: std::recursive_mutex for the lock; thread ids from a process-wide counter; a
// thread's end is seen through a flag that a thread-local object clears when the thread
// exits.
#include <atomic>
#include <mutex>

#include "platform/threads.h"

namespace plat {

struct TOsCriticalSection::TImpl {
  std::recursive_mutex Mutex;
};

TOsCriticalSection::TOsCriticalSection() : FImpl(std::make_unique<TImpl>()) {}
TOsCriticalSection::~TOsCriticalSection() = default;
void TOsCriticalSection::Enter() { FImpl->Mutex.lock(); }
void TOsCriticalSection::Leave() { FImpl->Mutex.unlock(); }
bool TOsCriticalSection::TryEnter() { return FImpl->Mutex.try_lock(); }

namespace {

std::atomic<uint32_t> nextThreadId{1};

struct TThreadRecord {
  uint32_t Id = nextThreadId.fetch_add(1);
  std::shared_ptr<std::atomic<bool>> Alive = std::make_shared<std::atomic<bool>>(true);
  ~TThreadRecord() { Alive->store(false, std::memory_order_release); }
};

TThreadRecord& ThisThread() {
  // The main thread's is destroyed at exit before any library stops: the shut-down never asks
  // for its thread (the stores go without looking at theirs).
  thread_local TThreadRecord record;
  return record;
}

class TPosixThreadLife : public TThreadLife {
public:
  explicit TPosixThreadLife(std::shared_ptr<std::atomic<bool>> AAlive)
      : FAlive(std::move(AAlive)) {}
  bool IsActive() const override { return FAlive->load(std::memory_order_acquire); }
  bool HasHandle() const override { return true; }

private:
  std::shared_ptr<std::atomic<bool>> FAlive;
};

} // namespace

uint32_t CurrentThreadId() { return ThisThread().Id; }

std::unique_ptr<TThreadLife> CurrentThreadLife() {
  return std::make_unique<TPosixThreadLife>(ThisThread().Alive);
}

} // namespace plat
