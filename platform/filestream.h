// Files opened by the mode code of the buffered file streams, and the platform stream over
// a file handle.
#pragma once
#include <cstdint>
#include <string>

#include "platform/stream.h"

namespace plat {

// An open file; nullptr when none.
using TFileHandle = void*;

// Mode code: bits 0-7 the access and creation choice (1 create or empty, read-write;
// 2 read existing; 3 write existing; 4 read-write existing; 5 write, created when missing;
// 6 read-write, created when missing), 0x100 share reading, 0x200 share writing,
// 0x10000 write through, 0x20000 delete the file when its last handle closes.
TFileHandle OpenFileByMode(const std::u16string& Name, uint32_t Mode);
void CloseFileHandle(TFileHandle H);
// The count transferred, -1 on failure.
int32_t ReadFileHandle(TFileHandle H, void* Buffer, int32_t Count);
int32_t WriteFileHandle(TFileHandle H, const void* Buffer, int32_t Count);
// The new position, -1 on failure.
int64_t SeekFileHandle(TFileHandle H, int64_t Offset, TSeekOrigin Origin);
// Makes the current position the end of the file.
bool SetFileHandleEnd(TFileHandle H);
// 0, or the system's error code.
uint32_t FlushFileHandle(TFileHandle H);
// Last-write time as a UTC file time (100 ns units since 1601).
bool FileHandleWriteTime(TFileHandle H, uint64_t& FileTime);
bool SetFileHandleWriteTime(TFileHandle H, uint64_t FileTime);
// Last-write time in the packed DOS date-time form (local time); 0 when unknown.
int32_t FileHandleDosTime(TFileHandle H);

} // namespace plat

// A platform stream over a file handle that it does not close.
class THandleStream : public TStream {
  TBX_CLASS_NAME(THandleStream)
public:
  explicit THandleStream(plat::TFileHandle AHandle);
  plat::TFileHandle Handle() const { return FHandle; }
  int32_t ReadSome(void* Buffer, int32_t Count) override;
  int32_t WriteSome(const void* Buffer, int32_t Count) override;
  int64_t SeekFrom(int64_t Offset, TSeekOrigin Origin) override;
  void SetStreamSize(int64_t NewSize) override;

private:
  plat::TFileHandle FHandle;
};
