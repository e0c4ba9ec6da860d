// Threads as the system's locks and per-thread stores see them.
#pragma once
#include <cstdint>
#include <memory>

namespace plat {

// The operating system's re-entrant lock: the owning thread may enter again and leaves as
// often as it entered.
class TOsCriticalSection {
public:
  TOsCriticalSection();
  ~TOsCriticalSection();
  TOsCriticalSection(const TOsCriticalSection&) = delete;
  TOsCriticalSection& operator=(const TOsCriticalSection&) = delete;
  void Enter();
  void Leave();
  bool TryEnter();

private:
  struct TImpl;
  std::unique_ptr<TImpl> FImpl;
};

// The id of the calling thread.
uint32_t CurrentThreadId();

// Tells whether the thread that took it still runs. Windows keeps a duplicated handle of
// the thread; when duplication failed the thread counts as running.
class TThreadLife {
public:
  virtual ~TThreadLife() = default;
  virtual bool IsActive() const = 0;
  // False when no handle of the thread could be had.
  virtual bool HasHandle() const = 0;
};

std::unique_ptr<TThreadLife> CurrentThreadLife();

} // namespace plat
