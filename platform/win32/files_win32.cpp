/*
 * Answers questions about paths, files and folders and carries out simple operations on them
 * through the Win32 API. Functions returning a path give an empty string on failure, and most of
 * them share GrowingCall, which repeats a system call until its buffer is large enough. Functions
 * that some systems may lack are looked up by name at first use and kept in statics, so their
 * absence becomes an ordinary result and the module still loads.
 */
#include <shlobj.h>
#include <windows.h>

#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/win32/handles_win32.h"

namespace plat {

namespace {

DWORD AttributesOf(const std::u16string& Path) {
  return Path.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(W(Path));
}

// Calls Fill(buffer, size) -> length, growing the buffer while the answer says it was short.
template <class F>
std::u16string GrowingCall(F Fill, DWORD Start = MAX_PATH) {
  std::vector<wchar_t> buf(Start);
  // The limit on tries ends the loop even if the answer keeps outgrowing the buffer; the result is
  // then empty.
  for (int tries = 0; tries < 8; ++tries) {
    DWORD n = Fill(buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0) return {};
    // On success the length excludes the terminator, so it is smaller than the buffer.
    if (n < buf.size()) return U(buf.data(), n);
    // A larger answer is the size needed, an equal one only says the text was cut: with 260
    // characters, an answer of 300 leads to 301 and an answer of 260 to 520.
    buf.resize(n > buf.size() ? n + 1 : buf.size() * 2);
  }
  return {};
}

HMODULE ThisModule() {
  HMODULE h = nullptr;
  // Looking up the address of a function in here finds the DLL or program that contains it. The
  // reference count is unchanged, so the handle must not be freed.
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                              GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          reinterpret_cast<LPCWSTR>(&ThisModule), &h))
    return nullptr;
  return h;
}

} // namespace

bool FileExistsAt(const std::u16string& Path) {
  DWORD a = AttributesOf(Path);
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool DirExistsAt(const std::u16string& Path) {
  DWORD a = AttributesOf(Path);
  // The failure value has every bit set, so without the first test a missing path would pass as a
  // folder.
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool MakeDir(const std::u16string& Path) {
  return !Path.empty() && CreateDirectoryW(W(Path), nullptr);
}

bool RemoveDir(const std::u16string& Path) { return !Path.empty() && RemoveDirectoryW(W(Path)); }

bool DeleteFileAt(const std::u16string& Path) { return !Path.empty() && DeleteFileW(W(Path)); }

bool CopyFileTo(const std::u16string& Source, const std::u16string& Target, bool FailIfExists) {
  return !Source.empty() && !Target.empty() && CopyFileW(W(Source), W(Target), FailIfExists);
}

TCreateNew CreateNewFile(const std::u16string& Path) {
  if (Path.empty()) return TCreateNew::Failed;
  // CREATE_NEW checks and creates in one step, so two callers cannot both be told they made the
  // file. The handle is closed at once, leaving an empty file.
  HANDLE h =
      CreateFileW(W(Path), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h != INVALID_HANDLE_VALUE) {
    CloseHandle(h);
    return TCreateNew::Created;
  }
  DWORD e = GetLastError();
  if (e == ERROR_FILE_EXISTS || e == ERROR_ALREADY_EXISTS) return TCreateNew::Exists;
  // A folder of that name answers "access denied".
  return AttributesOf(Path) != INVALID_FILE_ATTRIBUTES ? TCreateNew::Exists : TCreateNew::Failed;
}

std::u16string FullPathName(const std::u16string& Path) {
  if (Path.empty()) return {};
  return GrowingCall([&](wchar_t* b, DWORD n) { return GetFullPathNameW(W(Path), n, b, nullptr); });
}

std::u16string UniversalPathName(const std::u16string& Path) {
  using TGetUniversal = DWORD(WINAPI*)(LPCWSTR, DWORD, LPVOID, LPDWORD);
  // Loaded at the first call and kept for the life of the process, as fn is looked up in it each
  // time.
  static HMODULE mpr = LoadLibraryW(L"mpr.dll");
  if (!mpr || Path.empty()) return {};
  auto fn = reinterpret_cast<TGetUniversal>(
      reinterpret_cast<void*>(GetProcAddress(mpr, "WNetGetUniversalNameW")));
  if (!fn) return {};
  std::vector<BYTE> buf(1024);
  DWORD size = static_cast<DWORD>(buf.size());
  DWORD r = fn(W(Path), UNIVERSAL_NAME_INFO_LEVEL, buf.data(), &size);
  // size now holds the number of bytes needed, so one retry with that much follows.
  if (r == ERROR_MORE_DATA) {
    buf.resize(size);
    r = fn(W(Path), UNIVERSAL_NAME_INFO_LEVEL, buf.data(), &size);
  }
  if (r != NO_ERROR) return {};
  auto* info = reinterpret_cast<UNIVERSAL_NAME_INFOW*>(buf.data());
  // The name lies inside buf, so it has to become a string of its own before buf is destroyed.
  return info->lpUniversalName ? U(info->lpUniversalName) : std::u16string();
}

std::optional<std::u16string> LongPathName(const std::u16string& Path) {
  using TGetLong = DWORD(WINAPI*)(LPCWSTR, LPWSTR, DWORD);
  static auto fn = reinterpret_cast<TGetLong>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetLongPathNameW")));
  // No value means the system lacks the function; an empty string means an empty path or a failed
  // call.
  if (!fn) return std::nullopt;
  if (Path.empty()) return std::u16string();
  return GrowingCall([&](wchar_t* b, DWORD n) { return fn(W(Path), b, n); });
}

std::u16string TempFolder() {
  return GrowingCall([](wchar_t* b, DWORD n) { return GetTempPathW(n, b); });
}

std::u16string SpecialFolder(TWndHandle Owner, int32_t Csidl) {
  // SHGetFolderPathW takes no buffer size and expects room for MAX_PATH characters.
  wchar_t buf[MAX_PATH] = {};
  if (FAILED(SHGetFolderPathW(static_cast<HWND>(Owner), Csidl, nullptr, SHGFP_TYPE_CURRENT, buf)))
    return {};
  return U(buf);
}

std::u16string ThisModuleFileName() {
  HMODULE h = ThisModule();
  if (!h) return {};
  return GrowingCall([&](wchar_t* b, DWORD n) {
    DWORD r = GetModuleFileNameW(h, b, n);
    return r == n ? n : r; // a full buffer means it was cut short
  });
}

// A null name yields the handle of the process's program file, so this is false when the code sits
// in a DLL.
bool ThisModuleIsExecutable() { return ThisModule() == GetModuleHandleW(nullptr); }

std::u16string ProcessImageName() {
  using TQuery = BOOL(WINAPI*)(HANDLE, DWORD, LPWSTR, PDWORD);
  static auto fn = reinterpret_cast<TQuery>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "QueryFullProcessImageNameW")));
  if (!fn) return {};
  return GrowingCall([&](wchar_t* b, DWORD n) {
    DWORD size = n;
    if (!fn(GetCurrentProcess(), 0, b, &size))
      return GetLastError() == ERROR_INSUFFICIENT_BUFFER ? n : 0;
    return size;
  });
}

} // namespace plat
