#include <windows.h>

#include <cstdlib>
#include <string>

#include "platform/registry.h"
#include "platform/unicode.h"
#include "platform/win32/handles_win32.h"

namespace plat {

namespace {

HKEY HKey(TRegKey Key) { return reinterpret_cast<HKEY>(Key); }
TRegKey K(HKEY Key) { return reinterpret_cast<TRegKey>(Key); }

// Test hosts (test programs, the host tool's private runs) keep the current user's settings
// below a key of their own, made by RegUseTemporaryStore, which every current-user path is
// then taken below. The programs they start and the libraries they load (the product DLL,
// which has its own copy of this code) learn it from the variable TBX_REGISTRY_KEY, read once;
// it is honoured only where it names a key below TemporaryStoresKey, so no environment can
// move the user's settings anywhere else.
constexpr char16_t TemporaryStoresKey[] = u"Software\\Tarbenix test settings";
constexpr wchar_t TemporaryStoreVariable[] = L"TBX_REGISTRY_KEY";

// The private key a test host named for this process; empty when there is none or the name
// is not one of the test hosts' keys.
std::u16string InheritedStoreKey() {
  wchar_t buf[MAX_PATH];
  const DWORD n = GetEnvironmentVariableW(TemporaryStoreVariable, buf, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return {};
  const std::u16string key(buf, buf + n);
  const std::u16string prefix = std::u16string(TemporaryStoresKey) + u"\\";
  if (key.size() <= prefix.size() || key.compare(0, prefix.size(), prefix) != 0 ||
      key.find(u'\\', prefix.size()) != std::u16string::npos || key.find(u"..") != std::u16string::npos)
    return {};
  return key;
}

// The root of the current user's settings below the user's real key; empty: the user's own.
std::u16string& TemporaryStoreKey() {
  static std::u16string key = InheritedStoreKey();
  return key;
}

std::wstring PathBelow(TRegKey Parent, std::u16string_view Path) {
  if (Parent != KeyCurrentUser) return WStr(Path);
  const std::u16string& root = TemporaryStoreKey();
  if (root.empty()) return WStr(Path);
  return WStr(Path.empty() ? root : root + u"\\" + std::u16string(Path));
}

// The key this process made, removed at its exit.
std::u16string& OwnTemporaryStore() {
  static std::u16string key;
  return key;
}

void RemoveTemporaryStore() {
  RegDeleteTreeW(HKEY_CURRENT_USER, WStr(OwnTemporaryStore()).c_str());
  RegDeleteKeyW(HKEY_CURRENT_USER, WStr(OwnTemporaryStore()).c_str());
  // The common key goes only once no other program has its key there.
  RegDeleteKeyW(HKEY_CURRENT_USER, WStr(TemporaryStoresKey).c_str());
}

bool IsRoot(TRegKey Key) {
  return Key == KeyClassesRoot || Key == KeyCurrentUser || Key == KeyLocalMachine ||
         Key == KeyUsers;
}

} // namespace

bool KeyOpen(TRegKey Parent, std::u16string_view Path, TRegAccess Access, TRegKey& Key) {
  HKEY h = nullptr;
  REGSAM sam = Access == TRegAccess::Read ? KEY_READ : KEY_ALL_ACCESS;
  if (RegOpenKeyExW(HKey(Parent), PathBelow(Parent, Path).c_str(), 0, sam, &h) != ERROR_SUCCESS) {
    Key = InvalidRegKey;
    return false;
  }
  Key = K(h);
  return true;
}

bool KeyCreate(TRegKey Parent, std::u16string_view Path, TRegKey& Key) {
  HKEY h = nullptr;
  const std::wstring path = PathBelow(Parent, Path);
  LONG r = RegCreateKeyExW(HKey(Parent), path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                           KEY_ALL_ACCESS, nullptr, &h, nullptr);
  // Below a test program's private store, which is volatile, keys are volatile too.
  if (r == ERROR_CHILD_MUST_BE_VOLATILE)
    r = RegCreateKeyExW(HKey(Parent), path.c_str(), 0, nullptr, REG_OPTION_VOLATILE,
                        KEY_ALL_ACCESS, nullptr, &h, nullptr);
  if (r != ERROR_SUCCESS) {
    Key = InvalidRegKey;
    return false;
  }
  Key = K(h);
  return true;
}

bool KeyClose(TRegKey Key) {
  if (Key == InvalidRegKey || IsRoot(Key)) return true;
  return RegCloseKey(HKey(Key)) == ERROR_SUCCESS;
}

bool KeyQueryInfo(TRegKey Key, std::u16string_view Name, uint32_t& Type, uint32_t& Size) {
  DWORD type = 0, size = 0;
  if (RegQueryValueExW(HKey(Key), WStr(Name).c_str(), nullptr, &type, nullptr, &size) !=
      ERROR_SUCCESS)
    return false;
  Type = type;
  Size = size;
  return true;
}

bool KeyQueryValue(TRegKey Key, std::u16string_view Name, TRegValue& Value) {
  std::wstring name = WStr(Name);
  for (int attempt = 0; attempt < 4; ++attempt) { // the value may grow between the calls
    DWORD type = 0, size = 0;
    if (RegQueryValueExW(HKey(Key), name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
      return false;
    std::vector<uint8_t> data(size);
    LONG r = RegQueryValueExW(HKey(Key), name.c_str(), nullptr, &type, data.data(), &size);
    if (r == ERROR_MORE_DATA) continue;
    if (r != ERROR_SUCCESS) return false;
    data.resize(size);
    Value.Type = type;
    Value.Data = std::move(data);
    return true;
  }
  return false;
}

bool KeySetValue(TRegKey Key, std::u16string_view Name, uint32_t Type, const void* Data,
                 size_t Size) {
  if (Size > 0xFFFFFFFFu) return false;
  return RegSetValueExW(HKey(Key), WStr(Name).c_str(), 0, Type, static_cast<const BYTE*>(Data),
                        static_cast<DWORD>(Size)) == ERROR_SUCCESS;
}

bool KeyDeleteValue(TRegKey Key, std::u16string_view Name) {
  return RegDeleteValueW(HKey(Key), WStr(Name).c_str()) == ERROR_SUCCESS;
}

bool KeyDeleteTree(TRegKey Parent, std::u16string_view Path) {
  const std::wstring below = PathBelow(Parent, Path);
  LONG r = RegDeleteTreeW(HKey(Parent), below.empty() ? nullptr : below.c_str());
  return r == ERROR_SUCCESS || r == ERROR_FILE_NOT_FOUND;
}

TRegEnum KeyEnumValue(TRegKey Key, uint32_t Index, size_t MaxName, size_t MaxData,
                      std::u16string& Name, TRegValue& Value) {
  std::wstring name(MaxName, L'\0');
  std::vector<uint8_t> data(MaxData ? MaxData : 1); // no buffer would ask for the size only
  DWORD nameLen = static_cast<DWORD>(MaxName), dataLen = static_cast<DWORD>(MaxData), type = 0;
  LONG r =
      RegEnumValueW(HKey(Key), Index, name.data(), &nameLen, nullptr, &type, data.data(), &dataLen);
  if (r == ERROR_NO_MORE_ITEMS) return TRegEnum::NoMore;
  if (r != ERROR_SUCCESS) return TRegEnum::TooBig;
  Name.assign(name.begin(), name.begin() + nameLen);
  data.resize(dataLen);
  Value.Type = type;
  Value.Data = std::move(data);
  return TRegEnum::Ok;
}

bool KeyEnumSubKey(TRegKey Key, uint32_t Index, std::u16string& Name) {
  wchar_t name[256];
  DWORD len = 256;
  if (RegEnumKeyExW(HKey(Key), Index, name, &len, nullptr, nullptr, nullptr, nullptr) !=
      ERROR_SUCCESS)
    return false;
  Name.assign(name, name + len);
  return true;
}

uint32_t ExpandEnvVars(std::u16string_view Text, char16_t* Buf, uint32_t BufChars) {
  std::wstring src = WStr(Text);
  return ExpandEnvironmentStringsW(src.c_str(), reinterpret_cast<wchar_t*>(Buf), BufChars);
}

std::u16string RegStoreFolder() { return {}; }

bool RegUseTemporaryStore() {
  // A program started by one on a private key shares that key, as the native store's
  // folder is shared with the programs started.
  if (!TemporaryStoreKey().empty()) return true;
  // Named by the process and the time, so that programs side by side never share one.
  const std::u16string path =
      std::u16string(TemporaryStoresKey) + u"\\" +
      Utf8ToUtf16(std::to_string(GetCurrentProcessId()) + "-" + std::to_string(GetTickCount64()));
  // Volatile: the system drops it with the session (under Wine with the wine server), so a
  // program killed before its exit leaves nothing behind for long.
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, WStr(path).c_str(), 0, nullptr, REG_OPTION_VOLATILE,
                      KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
    return false;
  RegCloseKey(key);
  if (!SetEnvironmentVariableW(TemporaryStoreVariable, WStr(path).c_str())) {
    RegDeleteKeyW(HKEY_CURRENT_USER, WStr(path).c_str());
    return false;
  }
  TemporaryStoreKey() = path;
  OwnTemporaryStore() = path;
  std::atexit(RemoveTemporaryStore);
  return true;
}

std::u16string RegTemporaryStoreKey() { return TemporaryStoreKey(); }

} // namespace plat
