/*
 * Puts a read cache and a buffer of pending output, the two halves of one allocation, in front of
 * an inner stream. Seek only changes FLogicalOffset; the target is positioned right before each
 * real transfer. Read looks in the cache, then in the pending output, then in the target, while
 * Write collects bytes until they no longer fit and WriteOut sends them. The cache and the pending
 * output must not overlap, or a read would return old bytes. The handle classes put this over
 * files, and TDosStream opens and closes its own.
 */
#include "core/bufstreams.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {
constexpr int32_t kMergeGap = 4096;
// The system's flush of a handle it may not write: nothing to flush, not a failure.
constexpr uint32_t kAccessDenied = 5;
} // namespace

// ---- TCustomBufStream ----

TCustomBufStream::TCustomBufStream(TStream* AStream, int32_t ABufferSize, bool ACanRead,
                                   bool AShouldFree)
    : TBaseStream(AStream, AShouldFree), FCanRead(ACanRead) {
  if (ABufferSize < 0) {
    Error(EsInit, ABufferSize);
    return;
  }
  FBufferSize = ABufferSize;
  // Size 0 is valid: no buffer exists, and since no count is below 0, every transfer goes straight
  // to the target.
  if (ABufferSize > 0) {
    FBuffers.reset(new (std::nothrow) uint8_t[2 * static_cast<size_t>(ABufferSize)]);
    if (!FBuffers) {
      FBufferSize = 0;
      Error(EsInit, 0);
      return;
    }
    FInBuffer = FBuffers.get();
    FOutBuffer = FBuffers.get() + ABufferSize;
  }
}

TCustomBufStream::~TCustomBufStream() { FreeBuffers(); }

// Runs twice for a TDosStream, from its own destructor and from the base one. The second run finds
// no pending bytes and does nothing.
void TCustomBufStream::FreeBuffers() {
  try {
    WriteOut();
  } catch (const std::exception&) {
    // the rest of the clean-up still runs
  }
  FBuffers.reset();
  FInBuffer = FOutBuffer = nullptr;
  FInBufferLength = FOutBufferLength = 0;
  FBufferSize = 0;
}

void TCustomBufStream::WriteOut() {
  if (!Valid() || FOutBufferLength == 0) return;
  TargetSeek(FOutBufferStart);
  TBaseStream::Write(FOutBuffer, FOutBufferLength);
  // After a failed write the length stays, so the bytes are still marked as pending.
  if (Valid()) FOutBufferLength = 0;
}

void TCustomBufStream::Seek(int64_t Pos) {
  if (!Valid()) return;
  if (Pos < 0) {
    Error(EsAccess, static_cast<int32_t>(Pos));
    return;
  }
  FLogicalOffset = Pos;
}

int64_t TCustomBufStream::GetPos() { return Valid() ? FLogicalOffset : -1; }

int64_t TCustomBufStream::GetSize() {
  if (!Valid()) return -1;
  if (FSize < 0) {
    int64_t size = TBaseStream::GetSize();
    if (size < 0) return -1;
    // Pending output may reach past the target's end: with 120 bytes there and 50 pending from
    // 100, the size is 150.
    FSize = std::max(size, FOutBufferStart + FOutBufferLength);
  }
  return FSize;
}

void TCustomBufStream::UpdateSize() {
  // An unknown size (-1) stays unknown, and GetSize measures it when asked.
  if (FSize >= 0 && FLogicalOffset > FSize) FSize = FLogicalOffset;
}

void TCustomBufStream::Flush() {
  WriteOut();
  TBaseStream::Flush();
  // Buffered work leaves the target's own position anywhere, so it is moved to the position the
  // caller sees.
  if (Valid()) TargetSeek(FLogicalOffset);
}

void TCustomBufStream::Reset() {
  // Must come before the lengths are cleared. If the stream is already in error, WriteOut does
  // nothing and the pending bytes are dropped.
  Flush();
  FInBufferLength = FOutBufferLength = 0;
  FSize = -1;
  TBaseStream::Reset();
}

void TCustomBufStream::Truncate() {
  if (Valid()) {
    TargetSeek(FLogicalOffset);
    TBaseStream::Truncate();
  }
  // Shortens a buffer to what lies before the new end: 50 bytes from 100 with the end at 120 leave
  // 20.
  auto cut = [this](int64_t start, int32_t& len) {
    if (start >= FLogicalOffset)
      len = 0;
    else if (start + len > FLogicalOffset)
      len = static_cast<int32_t>(FLogicalOffset - start);
  };
  cut(FInBufferStart, FInBufferLength);
  cut(FOutBufferStart, FOutBufferLength);
  FSize = FLogicalOffset;
}

// A failed read clears the whole Buffer, including bytes already copied from the cache or the
// pending output.
void TCustomBufStream::Read(void* Buffer, int32_t Count) {
  if (Count < 0) {
    if (Valid()) Error(EsReadBeyondEnd, Count);
    return;
  }
  if (Count == 0) return;
  if (!Valid()) {
    std::memset(Buffer, 0, static_cast<size_t>(Count));
    return;
  }
  auto* dst = static_cast<uint8_t*>(Buffer);
  int32_t rem = Count;
  // 1. The read cache.
  if (FInBufferLength > 0 && FLogicalOffset >= FInBufferStart &&
      FLogicalOffset < FInBufferStart + FInBufferLength) {
    // With 50 bytes cached from 100, a read of 40 at 130 takes 20 here and passes the other 20 to
    // the steps below.
    int32_t avail = static_cast<int32_t>(FInBufferStart + FInBufferLength - FLogicalOffset);
    int32_t n = std::min(avail, rem);
    std::memcpy(dst, FInBuffer + (FLogicalOffset - FInBufferStart), static_cast<size_t>(n));
    FLogicalOffset += n;
    dst += n;
    rem -= n;
    if (rem == 0) return;
  }
  // 2. The pending output.
  if (FOutBufferLength > 0) {
    int64_t outEnd = FOutBufferStart + FOutBufferLength;
    if (FLogicalOffset >= FOutBufferStart && FLogicalOffset < outEnd) {
      int32_t n = static_cast<int32_t>(std::min<int64_t>(rem, outEnd - FLogicalOffset));
      std::memcpy(dst, FOutBuffer + (FLogicalOffset - FOutBufferStart), static_cast<size_t>(n));
      FLogicalOffset += n;
      dst += n;
      rem -= n;
      if (rem == 0) return;
    } else if (FLogicalOffset < FOutBufferStart && FLogicalOffset + rem > FOutBufferStart) {
      // The request starts before the pending output and runs into it. Once that is written out,
      // the target can supply the whole range.
      WriteOut();
    }
  }
  // 3. The size.
  int64_t size = GetSize();
  if (Valid() && FLogicalOffset + rem > size) Error(EsReadBeyondEnd, -1);
  // 4. The target, through the cache for small requests. Pending output written beyond
  // the target's end leaves a gap there that the target cannot supply yet: write it out.
  if (Valid()) {
    // A refill ends at the buffer size, the stream's end or the start of the pending output,
    // whichever is nearest. At 1000, with size 3000, output pending from 1500 and a 4096-byte
    // buffer, that is 500.
    auto refillLength = [&] {
      int64_t n = std::min<int64_t>(FBufferSize, size - FLogicalOffset);
      if (FOutBufferLength > 0 && FOutBufferStart > FLogicalOffset)
        n = std::min(n, FOutBufferStart - FLogicalOffset);
      return n;
    };
    bool cached = rem < FBufferSize;
    int64_t readEnd = FLogicalOffset + (cached ? refillLength() : rem);
    if (FOutBufferLength > 0 && FOutBufferStart > FLogicalOffset &&
        TBaseStream::GetSize() < readEnd)
      WriteOut();
    if (cached) {
      // Computed again because WriteOut may just have removed the limit set by the pending output.
      int64_t n = refillLength();
      TargetSeek(FLogicalOffset);
      TBaseStream::Read(FInBuffer, static_cast<int32_t>(n));
      if (Valid()) {
        FInBufferStart = FLogicalOffset;
        FInBufferLength = static_cast<int32_t>(n);
        // rem cannot exceed n: requests past the size have failed, and those reaching into pending
        // output had it written out.
        std::memcpy(dst, FInBuffer, static_cast<size_t>(rem));
      } else {
        FInBufferLength = 0;
      }
    } else if (Valid()) {
      TargetSeek(FLogicalOffset);
      TBaseStream::Read(dst, rem);
    }
  }
  // 5.
  if (!Valid())
    std::memset(Buffer, 0, static_cast<size_t>(Count));
  else
    FLogicalOffset += rem;
}

// Testing the cache's start is enough: a cache that begins before the output was cut at the
// output's start by Write or limited by refillLength.
void TCustomBufStream::DropInputOverlappingOutput() {
  if (FInBufferLength > 0 && FInBufferStart >= FOutBufferStart &&
      FInBufferStart < FOutBufferStart + FOutBufferLength)
    FInBufferLength = 0;
}

void TCustomBufStream::Write(const void* Buffer, int32_t Count) {
  if (!Valid() || Count == 0) return;
  if (Count < 0) {
    Error(EsCannotExpand, Count);
    return;
  }
  auto* src = static_cast<const uint8_t*>(Buffer);
  int64_t rel = FLogicalOffset - FOutBufferStart;
  // 1. Inside the output buffer.
  if (FOutBufferLength > 0 && rel >= 0 && rel + Count <= FOutBufferLength) {
    std::memcpy(FOutBuffer + rel, src, static_cast<size_t>(Count));
    FLogicalOffset += Count;
    return;
  }
  // 2. Growing the output buffer, merging a small gap.
  if (FOutBufferLength > 0 && rel >= 0 && rel + Count < FBufferSize) {
    int64_t gap = rel - FOutBufferLength;
    if (gap <= 0) {
      // The new bytes touch or overlap the old end. Since the case above failed, rel + Count is
      // beyond that end, so the length can only grow.
      FOutBufferLength = static_cast<int32_t>(rel + Count);
      DropInputOverlappingOutput();
      std::memcpy(FOutBuffer + rel, src, static_cast<size_t>(Count));
      FLogicalOffset += Count;
      UpdateSize();
      return;
    }
    if (gap <= kMergeGap && FCanRead) {
      int64_t size = GetSize();
      int32_t oldLen = FOutBufferLength;
      int64_t newLen, fillEnd;
      // For a small write, up to 4096 bytes are read ahead so that later writes nearby land in the
      // buffer. With 100 bytes pending from 0, size 1000, an 8192-byte buffer and 10 bytes written
      // at 150, newLen falls from 4196 to 1000 and bytes 100 to 999 are read before the new ones
      // are laid over them.
      if (Count + gap <= kMergeGap) {
        newLen = std::min<int64_t>(oldLen + kMergeGap, FBufferSize);
        if (FOutBufferStart + newLen > size) newLen = std::max(size - FOutBufferStart, rel + Count);
        fillEnd = std::min(newLen, size - FOutBufferStart);
      } else {
        // For a larger write only the gap is read, as the rest is overwritten anyway.
        newLen = rel + Count;
        fillEnd = std::min(rel, size - FOutBufferStart);
      }
      if (Valid() && fillEnd > oldLen) {
        TargetSeek(FOutBufferStart + oldLen);
        TBaseStream::Read(FOutBuffer + oldLen, static_cast<int32_t>(fillEnd - oldLen));
      }
      if (Valid()) {
        // What the target cannot supply (beyond its end) reads as zeros.
        int64_t zeroFrom = std::max<int64_t>(oldLen, fillEnd);
        if (rel > zeroFrom)
          std::memset(FOutBuffer + zeroFrom, 0, static_cast<size_t>(rel - zeroFrom));
        FOutBufferLength = static_cast<int32_t>(newLen);
        DropInputOverlappingOutput();
        std::memcpy(FOutBuffer + rel, src, static_cast<size_t>(Count));
        FLogicalOffset += Count;
        UpdateSize();
        return;
      }
      FOutBufferLength = oldLen;
    }
  }
  // 3. A new output buffer, or straight to the target.
  WriteOut();
  // The buffer still holds unwritten bytes after a failure and must not be reused.
  if (!Valid()) return;
  // Cuts the cache where the write starts, or drops it if it begins inside the written range. A
  // cache of 100 to 199 keeps 50 bytes for a write at 150.
  if (FInBufferLength > 0) {
    if (FLogicalOffset > FInBufferStart && FLogicalOffset < FInBufferStart + FInBufferLength)
      FInBufferLength = static_cast<int32_t>(FLogicalOffset - FInBufferStart);
    else if (FInBufferStart >= FLogicalOffset && FInBufferStart < FLogicalOffset + Count)
      FInBufferLength = 0;
  }
  if (Count < FBufferSize) {
    FOutBufferStart = FLogicalOffset;
    std::memcpy(FOutBuffer, src, static_cast<size_t>(Count));
    FOutBufferLength = Count;
  } else {
    TargetSeek(FLogicalOffset);
    TBaseStream::Write(src, Count);
  }
  // 4.
  if (Valid()) {
    FLogicalOffset += Count;
    UpdateSize();
  }
}

std::string TCustomBufStream::ReadTextStringA() {
  if (Valid() && FInBufferLength > 0 && FLogicalOffset >= FInBufferStart &&
      FLogicalOffset < FInBufferStart + FInBufferLength) {
    const uint8_t* from = FInBuffer + (FLogicalOffset - FInBufferStart);
    const uint8_t* end = FInBuffer + FInBufferLength;
    const uint8_t* p = from;
    while (p < end && *p != '\r' && *p != '\n') ++p;
    // Only a line whose end is in the cache is taken here. Otherwise FLogicalOffset has not moved
    // and the general reader starts from the same place.
    if (p < end) {
      std::string s(reinterpret_cast<const char*>(from), static_cast<size_t>(p - from));
      FLogicalOffset += p - from;
      Readln();
      return Valid() ? s : std::string();
    }
  }
  return TBaseStream::ReadTextStringA();
}

// ---- THandleBufStream ----

namespace {
TStream* NewHandleStream(plat::TFileHandle AHandle) {
  try {
    return new THandleStream(AHandle);
  } catch (const std::exception&) {
    return nullptr;
  }
}
} // namespace

THandleBufStream::THandleBufStream(plat::TFileHandle AHandle, int32_t ABufferSize)
    : TCustomBufStream(NewHandleStream(AHandle), ABufferSize, true, true) {
  // Valid is tested so that an earlier buffer error is not replaced by this one.
  if (!InnerStream() && Valid()) Error(EsInit, 0);
}

THandleBufStream::THandleBufStream(int32_t ABufferSize)
    : TCustomBufStream(nullptr, ABufferSize, true, true) {}

plat::TFileHandle THandleBufStream::Handle() {
  if (auto* h = dynamic_cast<THandleStream*>(InnerStream())) return h->Handle();
  Error(EsInit, 0);
  return nullptr;
}

// ---- TDosStream ----

TDosStream::TDosStream(const std::u16string& FileName, uint32_t AMode, int32_t ABufferSize,
                       bool aExceptOnError)
    : THandleBufStream(ABufferSize), FFileName(FileName), fMode(AMode) {
  SetExceptOnError(aExceptOnError);
  if (!Valid()) {
    // The base constructor ran before SetExceptOnError, so its error is reported again to be
    // raised now.
    if (aExceptOnError) Error(Status(), ErrorCode());
    return;
  }
  FHandle = plat::OpenFileByMode(FileName, AMode);
  if (!FHandle) {
    Error(EsInit, 0);
    return;
  }
  SetInnerStream(new THandleStream(FHandle), true);
  uint32_t access = AMode & 0xFF;
  // Without read access Write cannot fill gaps from the file, so it stops merging them.
  if (access == 3 || access == 5) FCanRead = false;
}

TDosStream::~TDosStream() {
  // The order matters: pending output needs the inner stream, and the inner stream needs the open
  // handle.
  FreeBuffers();
  ReleaseInnerStream();
  plat::CloseFileHandle(FHandle);
}

void TDosStream::Flush() {
  TCustomBufStream::Flush();
  if (!FHandle || !Valid()) return;
  uint32_t code = plat::FlushFileHandle(FHandle);
  if (code != 0 && code != kAccessDenied) Error(EsCannotExpand, static_cast<int32_t>(code));
}

int32_t TDosStream::GetFTime() {
  if (!Valid()) return -1;
  // Output still in the buffer has not reached the handle, so it does not show in this time.
  return plat::FileHandleDosTime(FHandle);
}

bool TDosStream::GetWriteTime(uint64_t& FileTime) {
  return Valid() && plat::FileHandleWriteTime(FHandle, FileTime);
}

std::unique_ptr<TBaseStream> TDosStream::OpenDuplicate() {
  try {
    // Opens the file again by name, with its own handle, buffers and position. Pending output here
    // is not written first. A constructor that throws EFail gives null; other failures show in the
    // new stream's Status.
    return std::make_unique<TDosStream>(FFileName, fMode, BufferSize(), false);
  } catch (const EFail&) {
    return nullptr;
  }
}
