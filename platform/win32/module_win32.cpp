#include <windows.h>

#include <string>

#include "platform/module.h"

namespace plat {

namespace {
thread_local std::u16string lastError;

std::u16string SystemErrorText(DWORD code) {
  wchar_t buf[512];
  DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                           code, 0, buf, 512, nullptr);
  while (n > 0 && (buf[n - 1] == L'\r' || buf[n - 1] == L'\n' || buf[n - 1] == L' ')) --n;
  if (n == 0) {
    std::u16string s = u"system error ";
    for (char ch : std::to_string(code)) s += static_cast<char16_t>(ch);
    return s;
  }
  return std::u16string(reinterpret_cast<const char16_t*>(buf), n);
}
} // namespace

TModuleHandle OpenModule(const std::u16string& Path) {
  HMODULE h = LoadLibraryW(reinterpret_cast<LPCWSTR>(Path.c_str()));
  if (!h) lastError = SystemErrorText(GetLastError());
  return h;
}

TModuleHandle OpenModuleAtPath(const std::u16string& FullPath) {
  // Only an absolute path (drive or UNC): a bare name would go through the search path.
  bool absolute = FullPath.size() > 2 &&
                  ((FullPath[1] == u':' && (FullPath[2] == u'\\' || FullPath[2] == u'/')) ||
                   (FullPath[0] == u'\\' && FullPath[1] == u'\\'));
  if (!absolute) return nullptr;
  DWORD old = 0;
  SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &old);
  HMODULE h = LoadLibraryExW(reinterpret_cast<LPCWSTR>(FullPath.c_str()), nullptr,
                             LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!h) lastError = SystemErrorText(GetLastError());
  SetThreadErrorMode(old, nullptr);
  return h;
}

TModuleHandle OpenModuleSafeSearch(const std::u16string& FileName) {
  if (FileName.empty() || FileName.find_first_of(u"\\/:") != std::u16string::npos) return nullptr;
  DWORD old = 0;
  SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &old);
  // The application's folder and the system folder; the current folder is never searched.
  HMODULE h = LoadLibraryExW(reinterpret_cast<LPCWSTR>(FileName.c_str()), nullptr,
                             LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
  DWORD err = h ? 0 : GetLastError();
  if (!h && err == ERROR_INVALID_PARAMETER) {
    // A system without the search flags: the same two folders by full path.
    wchar_t dir[MAX_PATH];
    std::wstring folders[2];
    DWORD n = GetModuleFileNameW(nullptr, dir, MAX_PATH);
    if (n > 0 && n < MAX_PATH) {
      std::wstring exe(dir, n);
      size_t slash = exe.find_last_of(L"\\/");
      if (slash != std::wstring::npos) folders[0] = exe.substr(0, slash);
    }
    UINT m = GetSystemDirectoryW(dir, MAX_PATH);
    if (m > 0 && m < MAX_PATH) folders[1].assign(dir, m);
    const std::wstring name(FileName.begin(), FileName.end());
    for (const std::wstring& f : folders) {
      if (f.empty()) continue;
      h = LoadLibraryExW((f + L"\\" + name).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
      if (h) break;
      err = GetLastError();
    }
  }
  if (!h) lastError = SystemErrorText(err);
  SetThreadErrorMode(old, nullptr);
  return h;
}

TModuleHandle MainModule() { return GetModuleHandleW(nullptr); }

void* ModuleSymbol(TModuleHandle Module, const char* Name) {
  if (!Module) return nullptr;
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(Module), Name));
}

void CloseModule(TModuleHandle Module) {
  if (Module) FreeLibrary(static_cast<HMODULE>(Module));
}

std::u16string LastModuleError() { return lastError; }

} // namespace plat
