#include <windows.h>

#include "platform/registry.h"
#include "platform/win32/handles_win32.h"

namespace plat {

namespace {

HKEY HKey(TRegKey Key) { return reinterpret_cast<HKEY>(Key); }
TRegKey K(HKEY Key) { return reinterpret_cast<TRegKey>(Key); }

bool IsRoot(TRegKey Key) {
  return Key == KeyClassesRoot || Key == KeyCurrentUser || Key == KeyLocalMachine ||
         Key == KeyUsers;
}

} // namespace

bool KeyOpen(TRegKey Parent, std::u16string_view Path, TRegAccess Access, TRegKey& Key) {
  HKEY h = nullptr;
  REGSAM sam = Access == TRegAccess::Read ? KEY_READ : KEY_ALL_ACCESS;
  if (RegOpenKeyExW(HKey(Parent), WStr(Path).c_str(), 0, sam, &h) != ERROR_SUCCESS) {
    Key = InvalidRegKey;
    return false;
  }
  Key = K(h);
  return true;
}

bool KeyCreate(TRegKey Parent, std::u16string_view Path, TRegKey& Key) {
  HKEY h = nullptr;
  if (RegCreateKeyExW(HKey(Parent), WStr(Path).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                      KEY_ALL_ACCESS, nullptr, &h, nullptr) != ERROR_SUCCESS) {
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
  LONG r = RegDeleteTreeW(HKey(Parent), Path.empty() ? nullptr : WStr(Path).c_str());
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
void RegUseTemporaryStore() {}

} // namespace plat
