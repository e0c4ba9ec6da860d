#include <pwd.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>

#include "platform/process.h"
#include "platform/unicode.h"

namespace plat {

uint32_t ProcessId() { return static_cast<uint32_t>(::getpid()); }

TOsVersion OsVersion() { return TOsVersion{10, 0, 19045, osplatform::WindowsNT}; }

namespace {

// Every thread that asks for a handle gets a life flag, cleared when the thread ends; a
// handle keeps the flag alive until it is closed.
using TLifeFlag = std::shared_ptr<std::atomic<bool>>;

struct TThreadLife {
  TLifeFlag Flag = std::make_shared<std::atomic<bool>>(true);
  ~TThreadLife() { Flag->store(false); }
};

struct THandleTable {
  std::mutex Lock;
  std::map<TThreadHandle, TLifeFlag> Handles;
  TThreadHandle Next = 1;
};

THandleTable& Table() {
  static THandleTable t;
  return t;
}

} // namespace

TThreadHandle DuplicateCurrentThreadHandle() {
  thread_local TThreadLife life;
  auto& t = Table();
  std::lock_guard<std::mutex> g(t.Lock);
  TThreadHandle h = t.Next++;
  t.Handles.emplace(h, life.Flag);
  return h;
}

void CloseThreadHandle(TThreadHandle Handle) {
  auto& t = Table();
  std::lock_guard<std::mutex> g(t.Lock);
  t.Handles.erase(Handle);
}

std::optional<bool> ThreadIsActive(TThreadHandle Handle) {
  auto& t = Table();
  std::lock_guard<std::mutex> g(t.Lock);
  auto it = t.Handles.find(Handle);
  if (it == t.Handles.end()) return std::nullopt;
  return it->second->load();
}

std::u16string UserLogonName() {
  passwd pw{};
  passwd* found = nullptr;
  char buf[4096];
  if (::getpwuid_r(::geteuid(), &pw, buf, sizeof buf, &found) == 0 && found && found->pw_name)
    return Utf8ToUtf16(found->pw_name);
  return {};
}

} // namespace plat
