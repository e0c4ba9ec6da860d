// A lock for short critical regions inside the process (the run time's mutex is missing
// in the Windows tool chain's thread model).
#pragma once
#include <memory>

namespace plat {

class TOsLock {
public:
  TOsLock();
  ~TOsLock();
  TOsLock(const TOsLock&) = delete;
  TOsLock& operator=(const TOsLock&) = delete;
  void Enter();
  void Leave();

private:
  struct TImpl;
  std::unique_ptr<TImpl> FImpl;
};

class TOsLockGuard {
public:
  explicit TOsLockGuard(TOsLock& ALock) : FLock(ALock) { FLock.Enter(); }
  ~TOsLockGuard() { FLock.Leave(); }
  TOsLockGuard(const TOsLockGuard&) = delete;
  TOsLockGuard& operator=(const TOsLockGuard&) = delete;

private:
  TOsLock& FLock;
};

} // namespace plat
