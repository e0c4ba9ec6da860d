/*
 * Gives file streams their system calls: open, read, write, seek, flush and file times.
 * OpenFileByMode translates a packed mode number into CreateFileW arguments, and the handle it
 * returns is passed to the other functions until CloseFileHandle ends it. Null is the mark of an
 * unusable handle throughout, and each function checks for it before calling the system.
 */
#include <windows.h>

#include "platform/filestream.h"

namespace plat {

namespace {

HANDLE AsHandle(TFileHandle H) { return static_cast<HANDLE>(H); }

} // namespace

TFileHandle OpenFileByMode(const std::u16string& Name, uint32_t Mode) {
  DWORD access, creation, share = 0;
  // The low byte picks access and creation, higher bits add sharing and flags: 0x105 opens for
  // writing, creates the file if absent and lets others read it.
  switch (Mode & 0xFF) {
  case 1:
    access = GENERIC_READ | GENERIC_WRITE;
    creation = CREATE_ALWAYS;
    break;
  case 2:
    access = GENERIC_READ;
    creation = OPEN_EXISTING;
    // Plain reading shares with other readers even without the 0x100 bit.
    share |= FILE_SHARE_READ;
    break;
  case 3:
    access = GENERIC_WRITE;
    creation = OPEN_EXISTING;
    break;
  case 4:
    access = GENERIC_READ | GENERIC_WRITE;
    creation = OPEN_EXISTING;
    break;
  case 5:
    access = GENERIC_WRITE;
    creation = OPEN_ALWAYS;
    break;
  case 6:
    access = GENERIC_READ | GENERIC_WRITE;
    creation = OPEN_ALWAYS;
    break;
  default:
    return nullptr;
  }
  if (Mode & 0x100) share |= FILE_SHARE_READ;
  if (Mode & 0x200) share |= FILE_SHARE_WRITE;
  DWORD flags = FILE_ATTRIBUTE_NORMAL;
  if (Mode & 0x10000) flags |= FILE_FLAG_WRITE_THROUGH;
  if (Mode & 0x20000) {
    flags |= FILE_FLAG_DELETE_ON_CLOSE;
    // Without this, no other handle asking for delete access could be open beside this one.
    share |= FILE_SHARE_DELETE;
  }
  HANDLE h = CreateFileW(reinterpret_cast<LPCWSTR>(Name.c_str()), access, share, nullptr, creation,
                         flags, nullptr);
  // INVALID_HANDLE_VALUE is not null, so it is translated here to suit the null tests in the other
  // functions.
  return h == INVALID_HANDLE_VALUE ? nullptr : h;
}

void CloseFileHandle(TFileHandle H) {
  if (H) CloseHandle(AsHandle(H));
}

int32_t ReadFileHandle(TFileHandle H, void* Buffer, int32_t Count) {
  DWORD n = 0;
  if (!H || Count < 0 || !ReadFile(AsHandle(H), Buffer, static_cast<DWORD>(Count), &n, nullptr))
    return -1;
  // May be less than Count; 0 means the end of the file, while -1 is kept for failure.
  return static_cast<int32_t>(n);
}

int32_t WriteFileHandle(TFileHandle H, const void* Buffer, int32_t Count) {
  DWORD n = 0;
  if (!H || Count < 0 || !WriteFile(AsHandle(H), Buffer, static_cast<DWORD>(Count), &n, nullptr))
    return -1;
  return static_cast<int32_t>(n);
}

int64_t SeekFileHandle(TFileHandle H, int64_t Offset, TSeekOrigin Origin) {
  LARGE_INTEGER dist, pos;
  dist.QuadPart = Offset;
  DWORD method = Origin == TSeekOrigin::soBeginning ? FILE_BEGIN
                 : Origin == TSeekOrigin::soCurrent ? FILE_CURRENT
                                                    : FILE_END;
  // The result is the new position from the start of the file, whatever the origin was.
  if (!H || !SetFilePointerEx(AsHandle(H), dist, &pos, method)) return -1;
  return pos.QuadPart;
}

bool SetFileHandleEnd(TFileHandle H) { return H && SetEndOfFile(AsHandle(H)); }

uint32_t FlushFileHandle(TFileHandle H) {
  // Returns a Win32 error code, where 0 is success.
  if (!H) return ERROR_INVALID_HANDLE;
  return FlushFileBuffers(AsHandle(H)) ? 0 : GetLastError();
}

bool FileHandleWriteTime(TFileHandle H, uint64_t& FileTime) {
  FILETIME ft;
  if (!H || !GetFileTime(AsHandle(H), nullptr, nullptr, &ft)) return false;
  // The two 32-bit halves are joined by shifting, which needs no particular alignment of FILETIME.
  FileTime = (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
  return true;
}

bool SetFileHandleWriteTime(TFileHandle H, uint64_t FileTime) {
  FILETIME ft{static_cast<DWORD>(FileTime), static_cast<DWORD>(FileTime >> 32)};
  return H && SetFileTime(AsHandle(H), nullptr, nullptr, &ft);
}

int32_t FileHandleDosTime(TFileHandle H) {
  FILETIME ft, local;
  WORD date, time;
  if (!H || !GetFileTime(AsHandle(H), nullptr, nullptr, &ft) ||
      !FileTimeToLocalFileTime(&ft, &local) || !FileTimeToDosDateTime(&local, &date, &time))
    return 0;
  // Date in the high word, time in the low: midnight on 1 January 1980 is date 33, giving
  // 0x00210000. Years from 2044 set the top bit and come out negative, so test for failure with ==
  // 0.
  return static_cast<int32_t>((static_cast<uint32_t>(date) << 16) | time);
}

} // namespace plat
