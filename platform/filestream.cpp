/*
 * Adapts the file handle functions to the stream interface. A failed read or write counts as 0
 * bytes, while a failed seek still answers -1.
 */
#include "platform/filestream.h"

#include "platform/exception.h"

THandleStream::THandleStream(plat::TFileHandle AHandle) : FHandle(AHandle) {
  if (!AHandle) throw Exception(u"Invalid file handle");
}

int32_t THandleStream::ReadSome(void* Buffer, int32_t Count) {
  int32_t n = plat::ReadFileHandle(FHandle, Buffer, Count);
  return n < 0 ? 0 : n;
}

int32_t THandleStream::WriteSome(const void* Buffer, int32_t Count) {
  int32_t n = plat::WriteFileHandle(FHandle, Buffer, Count);
  return n < 0 ? 0 : n;
}

int64_t THandleStream::SeekFrom(int64_t Offset, TSeekOrigin Origin) {
  return plat::SeekFileHandle(FHandle, Offset, Origin);
}

// Resizing has to move the file position. With the position at 100, growing to 200 goes back to
// 100, but shrinking to 40 leaves it at 40.
void THandleStream::SetStreamSize(int64_t NewSize) {
  int64_t pos = plat::SeekFileHandle(FHandle, 0, TSeekOrigin::soCurrent);
  if (plat::SeekFileHandle(FHandle, NewSize, TSeekOrigin::soBeginning) != NewSize ||
      !plat::SetFileHandleEnd(FHandle))
    throw Exception(u"Cannot set the file size");
  if (pos < NewSize) plat::SeekFileHandle(FHandle, pos, TSeekOrigin::soBeginning);
}
