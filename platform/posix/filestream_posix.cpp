// Files on POSIX. The nearest equivalents of the Windows choices: sharing is an advisory
// lock (exclusive when the mode shares nothing, shared otherwise), write-through is
// O_SYNC, and delete-on-close removes the name when this handle closes.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>

#include "platform/filestream.h"
#include "platform/unicode.h"

namespace plat {

namespace {

// The record behind a TFileHandle. It is made by OpenFileByMode, owned by the caller, and ended by
// CloseFileHandle; Path is kept for the unlink at closing.
struct TPosixFile {
  int Fd;
  std::string Path;
  bool DeleteOnClose;
};

TPosixFile* AsFile(TFileHandle H) { return static_cast<TPosixFile*>(H); }

} // namespace

// The low byte picks access and creation, higher bits add sharing, write-through and
// delete-on-close. An unknown low byte, a failed open or a refused lock gives a null handle.
TFileHandle OpenFileByMode(const std::u16string& Name, uint32_t Mode) {
  int flags;
  switch (Mode & 0xFF) {
  case 1:
    flags = O_RDWR | O_CREAT | O_TRUNC;
    break;
  case 2:
    flags = O_RDONLY;
    break;
  case 3:
    flags = O_WRONLY;
    break;
  case 4:
    flags = O_RDWR;
    break;
  case 5:
    flags = O_WRONLY | O_CREAT;
    break;
  case 6:
    flags = O_RDWR | O_CREAT;
    break;
  default:
    return nullptr;
  }
  if (Mode & 0x10000) flags |= O_SYNC;
  std::string path = Utf16ToUtf8(Name);
  int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0644);
  if (fd < 0) return nullptr;
  // Low byte 2 is read-only and shares in any case. Mode 4 alone takes the exclusive lock, while
  // 0x104 takes the shared one. LOCK_NB makes a conflict fail at once instead of waiting.
  bool shares = (Mode & 0x300) != 0 || (Mode & 0xFF) == 2;
  if (::flock(fd, (shares ? LOCK_SH : LOCK_EX) | LOCK_NB) != 0) {
    ::close(fd);
    return nullptr;
  }
  return new TPosixFile{fd, path, (Mode & 0x20000) != 0};
}

void CloseFileHandle(TFileHandle H) {
  TPosixFile* f = AsFile(H);
  if (!f) return;
  // The name goes while the descriptor is still open, so the lock is held until after the removal.
  if (f->DeleteOnClose) ::unlink(f->Path.c_str());
  ::close(f->Fd);
  delete f;
}

// Reads on until Count bytes are in or the file ends, so a short count means end of file or an
// error after some data. The result is -1 only when nothing was read.
int32_t ReadFileHandle(TFileHandle H, void* Buffer, int32_t Count) {
  if (!H || Count < 0) return -1;
  int32_t done = 0;
  while (done < Count) {
    ssize_t n =
        ::read(AsFile(H)->Fd, static_cast<char*>(Buffer) + done, static_cast<size_t>(Count - done));
    if (n < 0) return done > 0 ? done : -1;
    if (n == 0) break;
    done += static_cast<int32_t>(n);
  }
  return done;
}

int32_t WriteFileHandle(TFileHandle H, const void* Buffer, int32_t Count) {
  if (!H || Count < 0) return -1;
  int32_t done = 0;
  while (done < Count) {
    ssize_t n = ::write(AsFile(H)->Fd, static_cast<const char*>(Buffer) + done,
                        static_cast<size_t>(Count - done));
    // As in reading, bytes already written are reported in preference to the error, so callers
    // must compare the result with Count.
    if (n <= 0) return done > 0 ? done : -1;
    done += static_cast<int32_t>(n);
  }
  return done;
}

int64_t SeekFileHandle(TFileHandle H, int64_t Offset, TSeekOrigin Origin) {
  if (!H) return -1;
  int whence = Origin == TSeekOrigin::soBeginning ? SEEK_SET
               : Origin == TSeekOrigin::soCurrent ? SEEK_CUR
                                                  : SEEK_END;
  off_t r = ::lseek(AsFile(H)->Fd, static_cast<off_t>(Offset), whence);
  return r < 0 ? -1 : static_cast<int64_t>(r);
}

// Cuts or extends the file to the current position, so a seek comes first; the position itself
// does not move.
bool SetFileHandleEnd(TFileHandle H) {
  if (!H) return false;
  off_t pos = ::lseek(AsFile(H)->Fd, 0, SEEK_CUR);
  return pos >= 0 && ::ftruncate(AsFile(H)->Fd, pos) == 0;
}

uint32_t FlushFileHandle(TFileHandle H) {
  if (!H) return 6; // an invalid handle, as Windows numbers it
  return ::fsync(AsFile(H)->Fd) == 0 ? 0 : static_cast<uint32_t>(errno);
}

bool FileHandleWriteTime(TFileHandle H, uint64_t& FileTime) {
  struct stat st;
  if (!H || ::fstat(AsFile(H)->Fd, &st) != 0) return false;
  // 100 ns units from 1601-01-01 to 1970-01-01.
  FileTime = (static_cast<uint64_t>(st.st_mtim.tv_sec) + 11644473600ULL) * 10000000ULL +
             static_cast<uint64_t>(st.st_mtim.tv_nsec) / 100;
  return true;
}

bool SetFileHandleWriteTime(TFileHandle H, uint64_t FileTime) {
  // Times before 1970 are refused, because the unsigned subtraction below would wrap round.
  if (!H || FileTime < 11644473600ULL * 10000000ULL) return false;
  const uint64_t unix100 = FileTime - 11644473600ULL * 10000000ULL;
  struct timespec ts[2];
  ts[0].tv_sec = 0;
  // UTIME_OMIT leaves the access time as it is; only the second entry, the write time, is set.
  ts[0].tv_nsec = UTIME_OMIT;
  ts[1].tv_sec = static_cast<time_t>(unix100 / 10000000ULL);
  // The remainder is in 100 ns units: 15000000 units become 1 second and 5000000 * 100 = 500000000
  // ns.
  ts[1].tv_nsec = static_cast<long>(unix100 % 10000000ULL) * 100;
  return ::futimens(AsFile(H)->Fd, ts) == 0;
}

int32_t FileHandleDosTime(TFileHandle H) {
  struct stat st;
  if (!H || ::fstat(AsFile(H)->Fd, &st) != 0) return 0;
  struct tm t;
  time_t secs = st.st_mtime;
  // DOS dates count years from 1980, which is tm_year 80; earlier times give 0, the same as a
  // failure.
  if (!::localtime_r(&secs, &t) || t.tm_year < 80) return 0;
  uint32_t date =
      static_cast<uint32_t>(((t.tm_year - 80) << 9) | ((t.tm_mon + 1) << 5) | t.tm_mday);
  // Seconds are stored halved to fit five bits. 2024-03-15 13:45:30 gives date 0x586F and time
  // 0x6DAF, together 0x586F6DAF.
  uint32_t time = static_cast<uint32_t>((t.tm_hour << 11) | (t.tm_min << 5) | (t.tm_sec / 2));
  return static_cast<int32_t>(date << 16 | time);
}

} // namespace plat
