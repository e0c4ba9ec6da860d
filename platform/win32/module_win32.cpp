#include <windows.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/files.h"
#include "platform/inifile.h"
#include "platform/module.h"

namespace plat {

namespace {
// A thread-local object with a destructor would have the run time hold this library loaded
// until the thread ends (the host's own thread: never unloaded); a plain buffer needs none.
constexpr size_t kMaxErrorText = 512;
thread_local char16_t lastError[kMaxErrorText + 1] = {};

void SetLastErrorText(const std::u16string& Text) {
  const size_t n = std::min(Text.size(), kMaxErrorText);
  Text.copy(lastError, n);
  lastError[n] = 0;
}

// The last failed load's missing library (plain buffers, as above).
constexpr size_t kMaxLibraryName = 260;
thread_local bool dependencyMissing = false;
thread_local char16_t dependencyName[kMaxLibraryName + 1] = {};

// Whether the system finds a library a library in Folder imports: loaded already, beside it,
// or on the system's search path. The system's sets of interfaces (api-ms-..., ext-ms-...) are
// no files and count as found.
bool ImportFound(const std::u16string& Folder, const std::string& Name) {
  auto startsWith = [&](const char* Prefix) {
    return CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, Name.c_str(),
                          static_cast<int>(std::min(Name.size(), std::strlen(Prefix))), Prefix,
                          static_cast<int>(std::strlen(Prefix))) == CSTR_EQUAL;
  };
  if (startsWith("api-ms-") || startsWith("ext-ms-")) return true;
  const std::wstring name(Name.begin(), Name.end());
  if (GetModuleHandleW(name.c_str())) return true;
  if (!Folder.empty() && FileExistsAt(Folder + u"\\" + std::u16string(Name.begin(), Name.end())))
    return true;
  wchar_t found[MAX_PATH];
  const DWORD n = SearchPathW(nullptr, name.c_str(), nullptr, MAX_PATH, found, nullptr);
  return n > 0 && n < MAX_PATH;
}

// After a failed load of the library at Path with the system's Code: whether its file is
// there and a library it needs was not found, and which of its imports that is.
void NoteDependencyFault(DWORD Code, const std::u16string& Path) {
  dependencyMissing = false;
  dependencyName[0] = 0;
  if (Code != ERROR_MOD_NOT_FOUND || !FileExistsAt(Path)) return;
  dependencyMissing = true;
  const size_t slash = Path.find_last_of(u"\\/");
  const std::u16string folder = slash == std::u16string::npos ? u"" : Path.substr(0, slash);
  std::string image;
  if (!ReadFileBytes(Path, image)) return;
  for (const std::string& name : PeImportNames(image))
    if (!ImportFound(folder, name)) {
      const size_t n = std::min(name.size(), kMaxLibraryName);
      for (size_t i = 0; i < n; ++i) dependencyName[i] = static_cast<unsigned char>(name[i]);
      dependencyName[n] = 0;
      return;
    }
}

// The system's reason for a library at Path that did not load, in plain words.
std::u16string SystemErrorText(DWORD code, const std::u16string& Path) {
  // Inserts are left for PlainModuleError: filled here from an argument list, an insert of a
  // format the message does not say would read memory that is not there.
  wchar_t buf[512];
  DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                           code, 0, buf, 512, nullptr);
  if (n == 0) {
    std::u16string s = u"system error ";
    for (char ch : std::to_string(code)) s += static_cast<char16_t>(ch);
    return s;
  }
  return PlainModuleError(std::u16string_view(reinterpret_cast<const char16_t*>(buf), n), Path);
}
} // namespace

TModuleHandle OpenModule(const std::u16string& Path) {
  HMODULE h = LoadLibraryW(reinterpret_cast<LPCWSTR>(Path.c_str()));
  if (!h) {
    const DWORD code = GetLastError();
    SetLastErrorText(SystemErrorText(code, Path));
    NoteDependencyFault(code, Path);
  }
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
  if (!h) {
    const DWORD code = GetLastError();
    SetLastErrorText(SystemErrorText(code, FullPath));
    NoteDependencyFault(code, FullPath);
  }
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
  if (!h) {
    SetLastErrorText(SystemErrorText(err, FileName));
    NoteDependencyFault(0, FileName); // a bare name: no file of its own to speak of
  }
  SetThreadErrorMode(old, nullptr);
  return h;
}

TModuleHandle MainModule() { return GetModuleHandleW(nullptr); }

bool ModuleLoaded(const std::u16string& Path) {
  return GetModuleHandleW(reinterpret_cast<LPCWSTR>(Path.c_str())) != nullptr;
}

void* ModuleSymbol(TModuleHandle Module, const char* Name) {
  if (!Module) return nullptr;
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(Module), Name));
}

void* ModuleOrdinal(TModuleHandle Module, uint16_t Ordinal) {
  if (!Module || Ordinal == 0) return nullptr;
  return reinterpret_cast<void*>(
      GetProcAddress(static_cast<HMODULE>(Module), MAKEINTRESOURCEA(Ordinal)));
}

namespace {
// The innermost guard of this thread; a fault inside it resumes at its setjmp.
thread_local void** activeGuard = nullptr;

[[noreturn]] void ResumeAtGuard() { __builtin_longjmp(activeGuard, 1); }

bool IsProcessorFault(DWORD Code) {
  switch (Code) {
  case EXCEPTION_ACCESS_VIOLATION:
  case EXCEPTION_ARRAY_BOUNDS_EXCEEDED:
  case EXCEPTION_DATATYPE_MISALIGNMENT:
  case EXCEPTION_FLT_DIVIDE_BY_ZERO:
  case EXCEPTION_FLT_INVALID_OPERATION:
  case EXCEPTION_ILLEGAL_INSTRUCTION:
  case EXCEPTION_IN_PAGE_ERROR:
  case EXCEPTION_INT_DIVIDE_BY_ZERO:
  case EXCEPTION_INT_OVERFLOW:
  case EXCEPTION_PRIV_INSTRUCTION:
    return true;
  default:
    return false;
  }
}

// The fault is not unwound through the library's frames (they may have none): the thread
// continues in ResumeAtGuard on a fresh spot of the same stack, which jumps back.
LONG CALLBACK GuardFaultHandler(EXCEPTION_POINTERS* E) {
  if (!activeGuard || !IsProcessorFault(E->ExceptionRecord->ExceptionCode))
    return EXCEPTION_CONTINUE_SEARCH;
  CONTEXT* c = E->ContextRecord;
#ifdef _WIN64
  c->Rsp = ((c->Rsp - 512) & ~DWORD64(15)) - 8;
  c->Rip = reinterpret_cast<DWORD64>(&ResumeAtGuard);
#else
  c->Esp = ((c->Esp - 512) & ~DWORD(15)) - 4;
  c->Eip = reinterpret_cast<DWORD>(&ResumeAtGuard);
#endif
  return EXCEPTION_CONTINUE_EXECUTION;
}
} // namespace

bool GuardedCall(void (*Fn)(void*), void* Ctx) {
  static std::once_flag installed;
  std::call_once(installed, [] { AddVectoredExceptionHandler(1, &GuardFaultHandler); });
  void* buf[5];
  void** const outer = activeGuard;
  if (__builtin_setjmp(buf)) {
    activeGuard = outer;
    return false;
  }
  activeGuard = buf;
  try {
    Fn(Ctx);
  } catch (...) {
    activeGuard = outer;
    return false;
  }
  activeGuard = outer;
  return true;
}

void CloseModule(TModuleHandle Module) {
  if (Module) FreeLibrary(static_cast<HMODULE>(Module));
}

std::u16string LastModuleError() { return lastError; }

TDependencyFault LastDependencyFault() { return {dependencyMissing, dependencyName}; }

} // namespace plat
