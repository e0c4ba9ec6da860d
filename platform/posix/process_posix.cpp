#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <memory>
#include <mutex>

#include "platform/process.h"
#include "platform/threads.h"
#include "platform/unicode.h"

namespace plat {

uint32_t ProcessId() { return static_cast<uint32_t>(::getpid()); }

std::vector<std::u16string> CommandLineArgs() {
  std::vector<std::u16string> args;
  FILE* f = std::fopen("/proc/self/cmdline", "rb");
  if (!f) return args;
  std::string cur;
  for (int c; (c = std::fgetc(f)) != EOF;)
    if (c) {
      cur.push_back(static_cast<char>(c));
    } else {
      args.push_back(Utf8ToUtf16(cur));
      cur.clear();
    }
  std::fclose(f);
  return args;
}

TOsVersion OsVersion() { return TOsVersion{10, 0, 19045, osplatform::WindowsNT}; }

namespace {

// A handle is an entry of this table: the life of the thread that asked for it.
struct THandleTable {
  std::mutex Lock;
  std::map<TThreadHandle, std::unique_ptr<TThreadLife>> Handles;
  TThreadHandle Next = 1;
};

THandleTable& Table() {
  static THandleTable t;
  return t;
}

} // namespace

TThreadHandle DuplicateCurrentThreadHandle() {
  std::unique_ptr<TThreadLife> life = CurrentThreadLife();
  auto& t = Table();
  std::lock_guard<std::mutex> g(t.Lock);
  TThreadHandle h = t.Next++;
  t.Handles.emplace(h, std::move(life));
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
  return it->second->IsActive();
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
