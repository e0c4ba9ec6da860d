/*
 * Implements a stream over a byte vector with one position that reading, writing and seeking
 * share. The position may lie beyond the end: reading there gives 0 bytes, and writing there first
 * grows the vector.
 */
#include "platform/stream.h"

#include <algorithm>
#include <cstring>

#include "platform/exception.h"

int32_t TBytesStream::ReadSome(void* Buffer, int32_t Count) {
  int64_t size = static_cast<int64_t>(FBytes.size());
  if (Count <= 0 || FPos >= size) return 0;
  int32_t n = static_cast<int32_t>(std::min<int64_t>(Count, size - FPos));
  std::memcpy(Buffer, FBytes.data() + FPos, static_cast<size_t>(n));
  FPos += n;
  return n;
}

int32_t TBytesStream::WriteSome(const void* Buffer, int32_t Count) {
  if (Count <= 0) return 0;
  size_t end = static_cast<size_t>(FPos) + static_cast<size_t>(Count);
  // Growing fills any gap with zeros: writing 2 bytes at position 5 of a 3-byte stream zeroes
  // bytes 3 and 4.
  if (end > FBytes.size()) FBytes.resize(end);
  std::memcpy(FBytes.data() + FPos, Buffer, static_cast<size_t>(Count));
  FPos += Count;
  return Count;
}

int64_t TBytesStream::SeekFrom(int64_t Offset, TSeekOrigin Origin) {
  int64_t base = Origin == TSeekOrigin::soBeginning ? 0
                 : Origin == TSeekOrigin::soCurrent ? FPos
                                                    : static_cast<int64_t>(FBytes.size());
  // Thrown before FPos changes, so a failed seek keeps the old position.
  if (base + Offset < 0) throw Exception(u"Invalid stream position");
  FPos = base + Offset;
  return FPos;
}

void TBytesStream::SetStreamSize(int64_t NewSize) {
  if (NewSize < 0) throw Exception(u"Invalid stream size");
  FBytes.resize(static_cast<size_t>(NewSize));
  // Shrinking pulls the position back to the new end; growing leaves it.
  if (FPos > NewSize) FPos = NewSize;
}
