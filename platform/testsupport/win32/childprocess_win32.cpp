/*
 * Runs the current executable again with the given arguments and returns its exit code, or -1 when
 * it cannot be started or does not end within TimeoutMs.
 */
#include <windows.h>

#include <string>

#include "platform/testsupport/childprocess.h"

namespace plat::test {

int RunSelfWithArgs(const std::u16string& Args, unsigned TimeoutMs) {
  wchar_t path[MAX_PATH];
  DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return -1;
  // The command line needs a buffer of its own because CreateProcessW may write to it.
  std::wstring cmd = L"\"" + std::wstring(path) + L"\" " +
                     std::wstring(reinterpret_cast<const wchar_t*>(Args.c_str()));
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(path, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
    return -1;
  CloseHandle(pi.hThread);
  int result = -1;
  if (WaitForSingleObject(pi.hProcess, TimeoutMs) == WAIT_OBJECT_0) {
    DWORD code = 0;
    if (GetExitCodeProcess(pi.hProcess, &code)) result = static_cast<int>(code);
  } else {
    TerminateProcess(pi.hProcess, 1);
  }
  CloseHandle(pi.hProcess);
  return result;
}

} // namespace plat::test
