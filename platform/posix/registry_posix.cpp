// In-process stand-in of the registry: keys and value names compare without case, as in
// the real one.
#include <map>
#include <mutex>

#include "platform/registry.h"

namespace plat {

namespace {

std::u16string Fold(std::u16string_view s) {
  std::u16string r(s);
  for (auto& c : r)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  while (!r.empty() && r.back() == u'\\') r.pop_back();
  return r;
}

struct Store {
  std::mutex Lock;
  std::map<std::pair<uint32_t, std::u16string>, std::map<std::u16string, TRegValue>> Keys;
};

Store& TheStore() {
  static Store s;
  return s;
}

} // namespace

std::optional<TRegValue> RegReadValue(TRegRoot Root, std::u16string_view Key,
                                      std::u16string_view Name) {
  Store& s = TheStore();
  std::lock_guard<std::mutex> g(s.Lock);
  auto k = s.Keys.find({static_cast<uint32_t>(Root), Fold(Key)});
  if (k == s.Keys.end()) return std::nullopt;
  auto v = k->second.find(Fold(Name));
  if (v == k->second.end()) return std::nullopt;
  return v->second;
}

bool RegWriteValue(TRegRoot Root, std::u16string_view Key, std::u16string_view Name,
                   const TRegValue& Value) {
  Store& s = TheStore();
  std::lock_guard<std::mutex> g(s.Lock);
  s.Keys[{static_cast<uint32_t>(Root), Fold(Key)}][Fold(Name)] = Value;
  return true;
}

bool RegRemoveValue(TRegRoot Root, std::u16string_view Key, std::u16string_view Name) {
  Store& s = TheStore();
  std::lock_guard<std::mutex> g(s.Lock);
  auto k = s.Keys.find({static_cast<uint32_t>(Root), Fold(Key)});
  return k != s.Keys.end() && k->second.erase(Fold(Name)) > 0;
}

} // namespace plat
