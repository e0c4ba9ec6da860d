/*
 * Keeps a stream inside one global memory block: a packed header with size, position and capacity,
 * then the data. As that state lives in the block and not in the object, reading, writing and
 * seeking lock the block, work on a copy of the header, save it when it changed and unlock.
 * Writing and truncating first call EnsureCapacity, which may replace the handle, and only then
 * take their own lock. The resource stream keeps its position in the object and reads straight
 * from the module's bytes. Failures set a status, except in CreateStream and Open, which throw.
 */
#include "core/gmstream.h"

#include <algorithm>
#include <cstring>

namespace {

// The header fields, read and written byte by byte: the block is packed.
struct THeader {
  // Natural alignment would pad this struct to 24 bytes, so it cannot be copied directly to or
  // from the 22-byte header.
  uint16_t Signature;
  int32_t Initial, Increment, Size, Pos, Capacity;
};

int32_t GetI32(const uint8_t* P) {
  // Unsigned shifts avoid signed overflow for a top byte of 0x80 or more. FF FF FF FF becomes -1,
  // which Open refuses as a size or capacity.
  return static_cast<int32_t>(uint32_t(P[0]) | uint32_t(P[1]) << 8 | uint32_t(P[2]) << 16 |
                              uint32_t(P[3]) << 24);
}
void PutI32(uint8_t* P, int32_t V) {
  uint32_t u = static_cast<uint32_t>(V);
  for (int i = 0; i < 4; ++i) P[i] = static_cast<uint8_t>(u >> (8 * i));
}

THeader LoadHeader(const uint8_t* P) {
  return {static_cast<uint16_t>(P[0] | P[1] << 8),
          GetI32(P + 2),
          GetI32(P + 6),
          GetI32(P + 10),
          GetI32(P + 14),
          GetI32(P + 18)};
}
void StoreHeader(uint8_t* P, const THeader& H) {
  P[0] = static_cast<uint8_t>(H.Signature);
  P[1] = static_cast<uint8_t>(H.Signature >> 8);
  PutI32(P + 2, H.Initial);
  PutI32(P + 6, H.Increment);
  PutI32(P + 10, H.Size);
  PutI32(P + 14, H.Pos);
  PutI32(P + 18, H.Capacity);
}

// The block locked for the length of one operation.
class TLocked {
public:
  explicit TLocked(plat::TGlobalHandle H)
      : FHandle(H), FMem(static_cast<uint8_t*>(plat::GMLock(H))) {
    if (FMem) Head = LoadHeader(FMem);
  }
  ~TLocked() { Unlock(); }
  TLocked(const TLocked&) = delete;
  TLocked& operator=(const TLocked&) = delete;
  explicit operator bool() const { return FMem != nullptr; }
  uint8_t* Data() { return FMem + GMStreamHeaderSize; }
  void Save() { StoreHeader(FMem, Head); }
  void Unlock() {
    if (FMem) plat::GMUnlock(FHandle);
    FMem = nullptr;
  }
  void Relock(plat::TGlobalHandle H) {
    FHandle = H;
    FMem = static_cast<uint8_t*>(plat::GMLock(H));
  }
  THeader Head{};

private:
  plat::TGlobalHandle FHandle;
  uint8_t* FMem;
};

} // namespace

// ---- TGMStream ----

std::unique_ptr<TGMStream> TGMStream::CreateStream(int32_t ASize, int32_t AIncSize) {
  std::unique_ptr<TGMStream> s(new TGMStream());
  if (ASize < 0 || AIncSize <= 0) throw EFail(s.get());
  s->MemHandle = plat::GMAllocate(static_cast<size_t>(ASize) + GMStreamHeaderSize);
  if (!s->MemHandle) throw EFail(s.get());
  auto* p = static_cast<uint8_t*>(plat::GMLock(s->MemHandle));
  if (!p) {
    plat::GMFree(s->MemHandle);
    throw EFail(s.get());
  }
  StoreHeader(p, {GMStreamSignature, ASize, AIncSize, 0, 0, ASize});
  plat::GMUnlock(s->MemHandle);
  return s;
}

std::unique_ptr<TGMStream> TGMStream::Open(plat::TGlobalHandle GMHandle) {
  std::unique_ptr<TGMStream> s(new TGMStream());
  if (!GMHandle) throw EFail(s.get());
  // The size test comes before the lock because TLocked reads all 22 header bytes as soon as it
  // has the pointer.
  size_t real = plat::GMSize(GMHandle);
  if (real < static_cast<size_t>(GMStreamHeaderSize)) throw EFail(s.get());
  TLocked block(GMHandle);
  if (!block) throw EFail(s.get());
  const THeader& h = block.Head;
  // A header that promises more than the block holds is refused, not trusted.
  bool sound = h.Signature == GMStreamSignature && h.Capacity >= 0 && h.Increment > 0 &&
               h.Size >= 0 && h.Size <= h.Capacity &&
               static_cast<uint64_t>(h.Capacity) + GMStreamHeaderSize <= real;
  if (!sound) throw EFail(s.get());
  // The stored position needs no check, as 0 replaces it. This is the first change to the block,
  // so a refused one is left unaltered.
  block.Head.Pos = 0;
  block.Save();
  s->MemHandle = GMHandle;
  return s;
}

void TGMStream::DestroyHandle() { DestroyGMStreamHandle(MemHandle); }

void TGMStream::DestroyGMStreamHandle(plat::TGlobalHandle& H) {
  if (!H) return;
  plat::GMFree(H);
  H = nullptr;
}

void TGMStream::ProcessRawMemory(const TRawMemoryAction& Action) {
  if (!MemHandle) return;
  TLocked block(MemHandle);
  if (block) Action(block.Data());
}

int32_t TGMStream::Capacity() {
  if (!MemHandle) return 0;
  TLocked block(MemHandle);
  return block ? block.Head.Capacity : 0;
}

bool TGMStream::EnsureCapacity(int64_t N) {
  TLocked block(MemHandle);
  if (!block) return false;
  const THeader h = block.Head;
  if (h.Capacity >= N) return true;
  // Goes to the next step beyond N, or grows by half if that is more. With Initial 100, Increment
  // 10, Capacity 100 and N 101, the step gives 110 and half gives 150, so c is 150. The 64-bit
  // arithmetic cannot wrap before the limit test.
  int64_t c = (N - h.Initial) / h.Increment;
  c = (c + 1) * h.Increment + h.Initial;
  c = std::max<int64_t>(c, int64_t(h.Capacity) * 3 / 2);
  if (c > INT32_MAX - GMStreamHeaderSize) {
    Error(EsCannotExpand, 0);
    return false;
  }
  // Reallocation may move the block, so the pointer is given up first. A null result leaves
  // MemHandle at its old value; a new handle is stored before the relock, so it is kept even if
  // that fails.
  block.Unlock();
  plat::TGlobalHandle nh =
      plat::GMReallocate(MemHandle, static_cast<size_t>(c) + GMStreamHeaderSize);
  if (!nh) {
    Error(EsCannotExpand, 0);
    return false;
  }
  MemHandle = nh;
  block.Relock(nh);
  if (!block) {
    Error(EsCannotExpand, 0);
    return false;
  }
  block.Head = h;
  block.Head.Capacity = static_cast<int32_t>(c);
  block.Save();
  return true;
}

int64_t TGMStream::GetPos() {
  if (!MemHandle) return 0;
  TLocked block(MemHandle);
  return block ? block.Head.Pos : 0;
}

int64_t TGMStream::GetSize() {
  if (!MemHandle) return 0;
  TLocked block(MemHandle);
  return block ? block.Head.Size : 0;
}

void TGMStream::Seek(int64_t Pos) {
  if (!MemHandle) return;
  if (Pos < 0 || Pos > INT32_MAX) {
    Error(EsAccess, static_cast<int32_t>(Pos));
    return;
  }
  TLocked block(MemHandle);
  if (!block) return;
  // A position past Size is accepted and touches no data; a later Write or Truncate fills the gap.
  block.Head.Pos = static_cast<int32_t>(Pos);
  block.Save();
}

void TGMStream::Read(void* Buffer, int32_t Count) {
  if (!MemHandle || Count == 0) return;
  TLocked block(MemHandle);
  if (!block) return;
  THeader& h = block.Head;
  // A read is all or nothing: with Size 2 and Pos 0, asking for 4 bytes gives four zeros,
  // EsReadBeyondEnd and an unchanged Pos.
  if (Count < 0 || int64_t(h.Pos) + Count > h.Size) {
    if (Count > 0) std::memset(Buffer, 0, static_cast<size_t>(Count));
    block.Unlock();
    Error(EsReadBeyondEnd, 0);
    return;
  }
  std::memcpy(Buffer, block.Data() + h.Pos, static_cast<size_t>(Count));
  h.Pos += Count;
  block.Save();
}

void TGMStream::Write(const void* Buffer, int32_t Count) {
  if (!MemHandle || Count == 0) return;
  int64_t pos = GetPos();
  if (Count < 0 || pos + Count > INT32_MAX - GMStreamHeaderSize) {
    Error(EsCannotExpand, 0);
    return;
  }
  // Must finish before the lock below is taken, as it may move the block and change MemHandle.
  if (!EnsureCapacity(pos + Count)) return;
  TLocked block(MemHandle);
  if (!block) return;
  THeader& h = block.Head;
  // After a shrinking Truncate the bytes past Size still hold old data, so a gap left by Seek is
  // zeroed before it becomes readable.
  if (h.Pos > h.Size) std::memset(block.Data() + h.Size, 0, static_cast<size_t>(h.Pos - h.Size));
  std::memcpy(block.Data() + h.Pos, Buffer, static_cast<size_t>(Count));
  h.Pos += Count;
  h.Size = std::max(h.Size, h.Pos);
  block.Save();
}

void TGMStream::Truncate() {
  if (!MemHandle) return;
  int64_t pos = GetPos();
  if (!EnsureCapacity(pos)) return;
  TLocked block(MemHandle);
  if (!block) return;
  THeader& h = block.Head;
  if (h.Pos > h.Size) std::memset(block.Data() + h.Size, 0, static_cast<size_t>(h.Pos - h.Size));
  h.Size = h.Pos;
  block.Save();
}

// ---- TResStream ----

TResStream::TResStream(uint16_t AResGroup, const plat::TResName& AResID, uintptr_t Instance)
    : TResStream(plat::TResName(static_cast<uint32_t>(AResGroup)), AResID, Instance) {}

std::unique_ptr<TResStream> TResStream::Create2(const std::u16string& AResGroup,
                                                const plat::TResName& AResID, uintptr_t Instance) {
  return std::unique_ptr<TResStream>(new TResStream(plat::TResName(AResGroup), AResID, Instance));
}

TResStream::TResStream(const plat::TResName& AType, const plat::TResName& AResID,
                       uintptr_t Instance) {
  std::optional<std::span<const uint8_t>> res;
  // A nonzero Instance skips the lookup and ends like a missing resource: status EsAccess, size 0
  // and a null ResPtr, which Read refuses.
  if (Instance == 0) res = plat::FindModuleResource(AType, AResID);
  if (!res || res->size() > static_cast<size_t>(INT32_MAX)) {
    Error(EsAccess, 0);
    return;
  }
  ResPtr = CurPtr = res->data();
  ResSize = static_cast<int32_t>(res->size());
}

void TResStream::Seek(int64_t Pos) {
  if (Pos < 0 || Pos > ResSize) {
    // Unlike in TGMStream, a refused position is remembered: with 10 bytes, Seek(12) leaves CurPos
    // at 12, so reads fail until a valid Seek. CurPtr returns to the start and so never points
    // outside the resource.
    CurPos = static_cast<int32_t>(std::clamp<int64_t>(Pos, INT32_MIN, INT32_MAX));
    CurPtr = ResPtr;
    Error(EsAccess, 0);
    return;
  }
  CurPos = static_cast<int32_t>(Pos);
  CurPtr = ResPtr + CurPos;
}

void TResStream::Read(void* Buffer, int32_t Count) {
  if (Count == 0) return;
  if (Count < 0 || !ResPtr || CurPos < 0 || int64_t(CurPos) + Count > ResSize) {
    if (Count > 0) std::memset(Buffer, 0, static_cast<size_t>(Count));
    Error(EsReadBeyondEnd, 0);
    return;
  }
  std::memcpy(Buffer, CurPtr, static_cast<size_t>(Count));
  CurPos += Count;
  CurPtr += Count;
}

void TResStream::Write(const void*, int32_t) { Error(EsCannotExpand, 0); }

void TResStream::Truncate() { Error(EsAccess, 0); }
