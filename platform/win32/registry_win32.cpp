#include <windows.h>

#include "platform/registry.h"

namespace plat {

namespace {

HKEY RootKey(TRegRoot Root) {
  switch (Root) {
  case TRegRoot::ClassesRoot:
    return HKEY_CLASSES_ROOT;
  case TRegRoot::LocalMachine:
    return HKEY_LOCAL_MACHINE;
  case TRegRoot::Users:
    return HKEY_USERS;
  case TRegRoot::CurrentUser:
    break;
  }
  return HKEY_CURRENT_USER;
}

std::wstring W(std::u16string_view s) { return std::wstring(s.begin(), s.end()); }

struct KeyHolder {
  HKEY Key = nullptr;
  ~KeyHolder() {
    if (Key) RegCloseKey(Key);
  }
};

} // namespace

std::optional<TRegValue> RegReadValue(TRegRoot Root, std::u16string_view Key,
                                      std::u16string_view Name) {
  KeyHolder k;
  if (RegOpenKeyExW(RootKey(Root), W(Key).c_str(), 0, KEY_READ, &k.Key) != ERROR_SUCCESS)
    return std::nullopt;
  std::wstring name = W(Name);
  DWORD type = 0, size = 0;
  if (RegQueryValueExW(k.Key, name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
    return std::nullopt;
  TRegValue v;
  v.Type = type;
  v.Data.resize(size);
  if (RegQueryValueExW(k.Key, name.c_str(), nullptr, &type, v.Data.data(), &size) != ERROR_SUCCESS)
    return std::nullopt;
  v.Data.resize(size);
  return v;
}

bool RegWriteValue(TRegRoot Root, std::u16string_view Key, std::u16string_view Name,
                   const TRegValue& Value) {
  KeyHolder k;
  if (RegCreateKeyExW(RootKey(Root), W(Key).c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &k.Key,
                      nullptr) != ERROR_SUCCESS)
    return false;
  return RegSetValueExW(k.Key, W(Name).c_str(), 0, Value.Type, Value.Data.data(),
                        static_cast<DWORD>(Value.Data.size())) == ERROR_SUCCESS;
}

bool RegRemoveValue(TRegRoot Root, std::u16string_view Key, std::u16string_view Name) {
  KeyHolder k;
  if (RegOpenKeyExW(RootKey(Root), W(Key).c_str(), 0, KEY_WRITE, &k.Key) != ERROR_SUCCESS)
    return false;
  return RegDeleteValueW(k.Key, W(Name).c_str()) == ERROR_SUCCESS;
}

} // namespace plat
