#include <windows.h>

#include "platform/filelock.h"

namespace plat {

TFileLockHandle TryLockFile(const std::u16string& Path, TFileLockMode Mode) {
  // Readers share reading; every holder shares deletion, which delete-on-close needs so
  // that a second holder can open the file at all.
  const bool shared = Mode == TFileLockMode::Shared;
  DWORD access = (shared ? GENERIC_READ : GENERIC_WRITE) | DELETE;
  DWORD share = (shared ? FILE_SHARE_READ : 0) | FILE_SHARE_DELETE;
  HANDLE h = CreateFileW(
      reinterpret_cast<LPCWSTR>(Path.c_str()), access, share, nullptr, OPEN_ALWAYS,
      FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  return h == INVALID_HANDLE_VALUE ? nullptr : h;
}

void UnlockFile(TFileLockHandle Handle) {
  if (Handle) CloseHandle(static_cast<HANDLE>(Handle));
}

std::u16string PrivateLockDir() {
  // The temporary folder of a Windows user lies in the user's own profile.
  wchar_t buf[MAX_PATH + 2];
  DWORD n = GetTempPathW(MAX_PATH + 1, buf);
  if (n == 0 || n > MAX_PATH + 1) return {};
  std::u16string dir(reinterpret_cast<const char16_t*>(buf), n);
  if (dir.back() != u'\\') dir += u'\\';
  return dir;
}

std::u16string MakeOwnedTempFolder(const char*) { return {}; }

int RemoveOrphanedTempFolders(const char*) { return 0; }

void UsePrivateRuntimeFolder() {}

} // namespace plat
