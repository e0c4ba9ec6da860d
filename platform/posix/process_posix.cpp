#include <pwd.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>

#include "platform/process.h"
#include "platform/threads.h"
#include "platform/unicode.h"

namespace plat {

uint32_t ProcessId() { return static_cast<uint32_t>(::getpid()); }

TOsVersion OsVersion() { return TOsVersion{10, 0, 19045, osplatform::WindowsNT}; }

namespace {

// A handle is an entry of this table: the life of the thread that asked for it.
struct THandleTable {
  std::mutex Lock;
  std::map<TThreadHandle, std::unique_ptr<TThreadLife>> Handles;
  TThreadHandle Next = 1;
};

THandleTable& Table() {
  // Natively the library keeps no thread handle: the shut-down never reaches it.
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

std::vector<std::u16string> ProcessParams() {
  // The arguments as the kernel keeps them, each ended by a NUL; the first is the program.
  std::ifstream f("/proc/self/cmdline", std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  std::vector<std::u16string> params;
  size_t start = 0;
  for (bool first = true; start < all.size(); first = false) {
    size_t end = all.find('\0', start);
    if (end == std::string::npos) end = all.size();
    if (!first) params.push_back(Utf8ToUtf16(all.substr(start, end - start)));
    start = end + 1;
  }
  return params;
}

} // namespace plat
