/*
 * These streams treat a block of memory as a byte sequence with one position, an offset that Seek
 * stores without checking. Range checks happen when the position is used, and most operations test
 * Valid() first, so a recorded error stops them. The virtual DataEnd lets the single Read serve
 * both the read-only stream, whose data fills its capacity, and the writable ones, whose data ends
 * at FEmptyPos. The growable stream enlarges its block in SetCapacity before it hands the copying
 * to PutBytes.
 */
#include "core/memstreams.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

// ---- TFixedMemStream ----

TFixedMemStream::TFixedMemStream(const void* Buffer, int64_t Size)
    : FBufferStart(static_cast<uint8_t*>(const_cast<void*>(Buffer))) {
  if (Size < 0) {
    FBufferStart = nullptr;
    Error(EsInit, -1);
    return;
  }
  // A null buffer gets capacity 0 whatever Size says, so a positive read fails the end check
  // before it can touch the pointer.
  FCapacity = Buffer ? Size : 0;
}

TFixedMemStream::TFixedMemStream(const TDynUInt8Array& Buffer)
    : TFixedMemStream(Buffer.data(), static_cast<int64_t>(Buffer.size())) {}

// The stream points into the string and copies nothing, so the string must outlive it and keep its
// length; a temporary lasts only to the end of its full expression.
TFixedMemStream::TFixedMemStream(const std::string& Buffer)
    : TFixedMemStream(Buffer.data(), static_cast<int64_t>(Buffer.size())) {}

std::unique_ptr<TFixedMemStream> TFixedMemStream::CreateFromStr(const std::string& S) {
  if (S.empty()) return nullptr;
  return std::make_unique<TFixedMemStream>(S);
}

TDynUInt8Array TFixedMemStream::ByteArray() const {
  // The copy covers the whole capacity. On the writable streams that includes bytes past the end
  // of the data, so cut it to GetSize where only data is wanted.
  if (FCapacity <= 0) return {};
  return TDynUInt8Array(FBufferStart, FBufferStart + FCapacity);
}

void TFixedMemStream::Read(void* Buffer, int32_t Count) {
  if (Count == 0) return;
  if (Count < 0) {
    if (Valid()) Error(EsReadBeyondEnd, Count);
    return;
  }
  if (!Valid()) {
    std::memset(Buffer, 0, static_cast<size_t>(Count));
    return;
  }
  // A read is all or nothing: with 10 bytes and position 8, a read of 4 would end at 12, so the
  // buffer gets four zeros and the position stays at 8.
  if (FCurrentPos >= 0 && FCurrentPos + Count <= DataEnd()) {
    std::memcpy(Buffer, FBufferStart + FCurrentPos, static_cast<size_t>(Count));
    FCurrentPos += Count;
    return;
  }
  std::memset(Buffer, 0, static_cast<size_t>(Count));
  Error(EsReadBeyondEnd, -1);
}

void TFixedMemStream::Write(const void*, int32_t) {
  if (Valid()) Error(EsCannotExpand, 0);
}

void TFixedMemStream::Truncate() {
  if (Valid()) Error(EsCannotExpand, 0);
}

void TFixedMemStream::Seek(int64_t Pos) {
  if (Valid()) FCurrentPos = Pos;
}

int64_t TFixedMemStream::GetSize() { return Valid() ? FCapacity : -1; }

int64_t TFixedMemStream::GetPos() {
  if (!Valid()) return -1;
  if (FCurrentPos < 0 || FCurrentPos > FCapacity) {
    // The error code is the offending position itself, narrowed to 32 bits.
    Error(EsAccess, static_cast<int32_t>(FCurrentPos));
    return -1;
  }
  return FCurrentPos;
}

// ---- TFixedRWMemStream ----

TFixedRWMemStream::TFixedRWMemStream(void* Buffer, int64_t BufferSize)
    : TFixedMemStream(Buffer, BufferSize) {}

std::unique_ptr<TFixedRWMemStream> TFixedRWMemStream::CreateAppend(void* Buffer, int64_t BufferSize,
                                                                   int64_t FilledSize) {
  auto s = std::make_unique<TFixedRWMemStream>(Buffer, BufferSize < 0 ? 0 : BufferSize);
  if (FilledSize < 0 || BufferSize < 0 || FilledSize > BufferSize) {
    // A bad size still yields a stream, one in its error state, so callers check the status and
    // not for null.
    s->Error(EsInit, -1);
    return s;
  }
  s->FEmptyPos = FilledSize;
  s->FCurrentPos = FilledSize;
  return s;
}

// Data extended beyond its end reads as zeros there, not as old contents.
void TFixedRWMemStream::ZeroGap() {
  // The clamp matters when the growable stream truncates: its position may then lie beyond the
  // block.
  int64_t to = std::min(FCurrentPos, FCapacity);
  if (to > FEmptyPos) std::memset(FBufferStart + FEmptyPos, 0, static_cast<size_t>(to - FEmptyPos));
}

void TFixedRWMemStream::PutBytes(const void* Buffer, int32_t Count) {
  // The gap must be cleared before FEmptyPos moves, because the old end marks where it starts.
  // Callers have already made sure that Count bytes fit.
  ZeroGap();
  std::memcpy(FBufferStart + FCurrentPos, Buffer, static_cast<size_t>(Count));
  FCurrentPos += Count;
  if (FCurrentPos > FEmptyPos) FEmptyPos = FCurrentPos;
}

void TFixedRWMemStream::Write(const void* Buffer, int32_t Count) {
  if (!Valid() || Count == 0) return;
  // Comparing the room left avoids a sum; a position beyond the capacity makes the room negative
  // and fails too.
  if (Count < 0 || FCurrentPos < 0 || FCapacity - FCurrentPos < Count) {
    Error(EsCannotExpand, -1);
    return;
  }
  PutBytes(Buffer, Count);
}

void TFixedRWMemStream::Truncate() {
  if (!Valid()) return;
  if (FCurrentPos < 0 || FCurrentPos > FCapacity) {
    Error(EsAccess, -1);
    return;
  }
  ZeroGap();
  FEmptyPos = FCurrentPos;
}

int64_t TFixedRWMemStream::GetSize() { return Valid() ? FEmptyPos : -1; }

// ---- TMemStream ----

TMemStream::TMemStream(int64_t AInitialCapacity) {
  // This sets the capacity exactly, so 100 stays 100; SetCapacity would round it up to 8192.
  if (AInitialCapacity > 0) Reallocate(AInitialCapacity);
  fMemoryDelta = 8192;
}

TMemStream::~TMemStream() { std::free(FBufferStart); }

void TMemStream::Reallocate(int64_t N) {
  if (N <= 0) {
    std::free(FBufferStart);
    FBufferStart = nullptr;
    FCapacity = FCurrentPos = FEmptyPos = 0;
    return;
  }
  if (static_cast<uint64_t>(N) > SIZE_MAX / 2) throw std::bad_alloc();
  auto* p = static_cast<uint8_t*>(std::realloc(FBufferStart, static_cast<size_t>(N)));
  // FBufferStart still holds the old block here, which a failed realloc leaves intact, so the
  // stream keeps its data after the throw.
  if (!p) throw std::bad_alloc();
  // Bytes between the old end of the data and a write beyond it read as zeros.
  if (N > FCapacity) std::memset(p + FCapacity, 0, static_cast<size_t>(N - FCapacity));
  FBufferStart = p;
  FCapacity = N;
  if (FEmptyPos > N) FEmptyPos = N;
}

void TMemStream::SetCapacity(int64_t N) {
  int64_t granule = fMemoryDelta;
  if (N > FCapacity) {
    int64_t quarter = FCapacity / 4, p2 = 1;
    while (p2 < quarter) p2 <<= 1;
    granule = std::max(fMemoryDelta, p2);
  }
  // From 100000, a quarter is 25000 and the granule 32768, so a need of 100001 becomes 4 * 32768 =
  // 131072. Shrinking rounds by fMemoryDelta alone, and 0 stays 0, which frees the block.
  if (N > 0 && granule > 0) N = (N + granule - 1) / granule * granule;
  if (N == FCapacity) return;
  Reallocate(N);
}

void TMemStream::Write(const void* Buffer, int32_t Count) {
  if (!Valid() || Count == 0) return;
  if (Count < 0 || FCurrentPos < 0) {
    Error(EsCannotExpand, -1);
    return;
  }
  if (FCapacity - FCurrentPos < Count) SetCapacity(FCurrentPos + Count);
  if (FCapacity - FCurrentPos < Count) {
    Error(EsCannotExpand, -1);
    return;
  }
  PutBytes(Buffer, Count);
}

void TMemStream::Truncate() {
  if (!Valid()) return;
  if (FCurrentPos < 0) {
    Error(EsAccess, -1);
    return;
  }
  int64_t pos = FCurrentPos;
  // This has to precede SetCapacity, which clears only bytes past the old capacity; stale bytes
  // between the data and that capacity would otherwise become data.
  ZeroGap();
  SetCapacity(pos);
  FEmptyPos = pos;
  FCurrentPos = pos;
}

bool TMemStream::CopyFromStream(TBaseStream& Src, int64_t Size) {
  if (Size <= 0) return true;
  if (Valid() && FCurrentPos >= 0 && FCurrentPos + Size > FEmptyPos) {
    int64_t pos = FCurrentPos;
    SetSize(pos + Size);
    // The copy must start at the old position, whatever SetSize did to it.
    Seek(pos);
  }
  return TBaseStream::CopyFromStream(Src, Size);
}
