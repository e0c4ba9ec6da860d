/*
 * Reports on the running process and its surroundings: id, system version, user name, parameters
 * and thread state. Thread handles made here are real ones that the caller must close.
 */
#include <windows.h>
#include <shellapi.h>

#include "platform/process.h"

namespace plat {

uint32_t ProcessId() { return GetCurrentProcessId(); }

TOsVersion OsVersion() {
  // The system's own version call reports the true version; the documented one answers
  // what the executable's manifest promises.
  using TRtlGetVersion = LONG(WINAPI*)(OSVERSIONINFOW*);
  OSVERSIONINFOW vi{};
  vi.dwOSVersionInfoSize = sizeof vi;
  static auto rtl = reinterpret_cast<TRtlGetVersion>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "RtlGetVersion")));
  bool ok = rtl && rtl(&vi) == 0;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  // Tried when the direct call is not found or fails; if both fail, the result is a default one.
  if (!ok) ok = GetVersionExW(&vi);
#pragma GCC diagnostic pop
  if (!ok) return {};
  return TOsVersion{vi.dwMajorVersion, vi.dwMinorVersion, vi.dwBuildNumber, vi.dwPlatformId};
}

// The system's current-thread handle is a pseudo handle that means whichever thread uses it, so a
// real one is made for use from other threads.
TThreadHandle DuplicateCurrentThreadHandle() {
  HANDLE h = nullptr;
  if (!DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &h, 0, FALSE,
                       DUPLICATE_SAME_ACCESS))
    return 0;
  return reinterpret_cast<TThreadHandle>(h);
}

void CloseThreadHandle(TThreadHandle Handle) {
  if (Handle) CloseHandle(reinterpret_cast<HANDLE>(Handle));
}

// No value means the state could not be read, as distinct from a thread that has ended.
std::optional<bool> ThreadIsActive(TThreadHandle Handle) {
  DWORD code = 0;
  if (!Handle || !GetExitCodeThread(reinterpret_cast<HANDLE>(Handle), &code)) return std::nullopt;
  return code == STILL_ACTIVE;
}

std::u16string UserLogonName() {
  wchar_t buf[257];
  DWORD n = 257;
  if (!GetUserNameW(buf, &n) || n == 0) return {};
  // The count includes the closing NUL: a name of four letters gives 5.
  return std::u16string(reinterpret_cast<const char16_t*>(buf), n - 1);
}

std::vector<std::u16string> ProcessParams() {
  std::vector<std::u16string> params;
  int n = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &n);
  if (!argv) return params;
  // Starts at 1 to skip the program's name. The strings are copied, since the block freed below
  // holds them all.
  for (int i = 1; i < n; ++i) params.emplace_back(reinterpret_cast<const char16_t*>(argv[i]));
  LocalFree(argv);
  return params;
}

} // namespace plat
