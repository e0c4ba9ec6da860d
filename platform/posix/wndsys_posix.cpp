// No window system: no window exists, one monitor of 1024 x 768 pixels.
#include <map>
#include <mutex>

#include "platform/wndsys.h"

namespace plat {

namespace {
constexpr TRect Screen{0, 0, 1024, 768};
}

// A name keeps its number for the life of the process: the first gets 0xC000, the next 0xC001, and
// "Foo" and "FOO" share one. 0 means an empty name or a full range.
uint32_t RegisterWindowMsg(const std::u16string& Name) {
  // The system's registered messages lie in 0xC000..0xFFFF; names compare without case.
  static std::mutex lock;
  // Made by the start-up, which registers the library's messages: the shut-down finds it.
  static std::map<std::u16string, uint32_t> known;
  if (Name.empty()) return 0;
  std::u16string key = Name;
  // Only A to Z are folded, so letters outside ASCII still compare by case.
  for (auto& c : key)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  std::lock_guard<std::mutex> g(lock);
  auto it = known.find(key);
  if (it != known.end()) return it->second;
  // 0x4000 entries fill the range up to 0xFFFF. Entries are never removed, so the map's size gives
  // the next free number.
  if (known.size() >= 0x4000) return 0;
  uint32_t n = 0xC000 + static_cast<uint32_t>(known.size());
  known.emplace(key, n);
  return n;
}

namespace {
// The process's stand-in for the session's atom table: string atoms with use counts.
struct TAtomTable {
  std::mutex Lock;
  std::map<uint16_t, std::pair<std::u16string, uint32_t>> Atoms;
};
TAtomTable& Atoms() {
  // Natively no module adds an atom, so the shut-down never reaches it.
  static TAtomTable t;
  return t;
}
} // namespace

// Adding a name again returns its atom with one more use, so each successful add needs its own
// DeleteGlobalAtom. Names compare exactly here: "Foo" and "foo" get two atoms.
uint16_t AddGlobalAtom(const std::u16string& Name) {
  if (Name.empty() || Name.size() > 255) return 0;
  auto& t = Atoms();
  std::lock_guard<std::mutex> g(t.Lock);
  for (auto& [atom, entry] : t.Atoms)
    if (entry.first == Name) {
      ++entry.second;
      return atom;
    }
  // The counter is wider than an atom because a uint16_t never passes 0xFFFF and the loop would
  // not end. The lowest free number is taken, so a deleted atom's number can return under another
  // name.
  for (uint32_t a = 0xC000; a <= 0xFFFF; ++a)
    if (!t.Atoms.count(static_cast<uint16_t>(a))) {
      t.Atoms[static_cast<uint16_t>(a)] = {Name, 1};
      return static_cast<uint16_t>(a);
    }
  return 0;
}

void DeleteGlobalAtom(uint16_t Atom) {
  auto& t = Atoms();
  std::lock_guard<std::mutex> g(t.Lock);
  auto it = t.Atoms.find(Atom);
  // After two adds the first delete leaves a count of 1, and the second reaches 0 and erases the
  // entry. An unknown atom is ignored.
  if (it != t.Atoms.end() && --it->second.second == 0) t.Atoms.erase(it);
}

std::u16string GlobalAtomName(uint16_t Atom) {
  auto& t = Atoms();
  std::lock_guard<std::mutex> g(t.Lock);
  auto it = t.Atoms.find(Atom);
  // The name is copied while the lock is still held, so a later delete cannot touch the caller's
  // string.
  return it == t.Atoms.end() ? std::u16string() : it->second.first;
}

intptr_t SendWindowMsg(TWndHandle, uint32_t, uintptr_t, intptr_t) { return 0; }
bool SendWindowMsgTimeout(TWndHandle, uint32_t, uintptr_t, intptr_t, uint32_t, intptr_t& Result) {
  Result = 0;
  return false;
}
bool SentMessageWaiting() { return false; }
bool IsWindowHandle(TWndHandle) { return false; }
bool WindowIsEnabled(TWndHandle) { return false; }
void SetWindowEnabled(TWndHandle, bool) {}
bool WindowIsVisible(TWndHandle) { return false; }
bool WindowIsMinimized(TWndHandle) { return false; }
namespace {
bool NoMouseTracking(TWndHandle) { return false; }
} // namespace
// Replaceable at run time, but never with null: TrackMouseLeave checks the window, not the hook.
bool (*TrackMouseLeaveHook)(TWndHandle) = NoMouseTracking;
bool TrackMouseLeave(TWndHandle Wnd) { return Wnd && TrackMouseLeaveHook(Wnd); }
void ShowWindowAs(TWndHandle, TWindowShow) {}
bool WindowRect(TWndHandle, TRect&) { return false; }
bool NormalWindowRect(TWndHandle, TRect&) { return false; }
bool MoveWindowTopLeft(TWndHandle, int32_t, int32_t) { return false; }
bool MoveNormalTopLeft(TWndHandle, int32_t, int32_t) { return false; }
TRect WorkAreaFromWindow(TWndHandle) { return Screen; }
TRect WorkAreaFromPoint(TPoint) { return Screen; }
bool ReadNonClientMetrics(TNonClientMetrics&) { return false; }
bool ReadNonClientMetricsAt(TNonClientMetrics&, int32_t) { return false; }
int32_t WindowPixelsPerInch(TWndHandle) { return 96; }
int32_t SystemMetric(int32_t Index) { return Index == sm::CxIcon || Index == sm::CyIcon ? 32 : 0; }
TWndHandle CreateHandlerWindow(TWndMsgHandler) { return nullptr; }
TWndHandle CreateHandlerWindow(TWndMsgHandler, const std::u16string&) { return nullptr; }
void DestroyWindowHandle(TWndHandle) {}

} // namespace plat
