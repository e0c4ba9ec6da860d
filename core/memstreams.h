// Streams over memory: read-only and writable streams over the caller's memory, and the
// growable scratch stream that owns its memory.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/basestream.h"
#include "core/dynarrays.h"

// A read-only stream over memory that the caller owns and keeps alive.
class TFixedMemStream : public TBaseStream {
  TBX_CLASS_NAME(TFixedMemStream)
public:
  TFixedMemStream(const void* Buffer, int64_t Size);
  explicit TFixedMemStream(const TDynUInt8Array& Buffer);
  explicit TFixedMemStream(const std::string& Buffer);
  // None for the empty text.
  static std::unique_ptr<TFixedMemStream> CreateFromStr(const std::string& S);

  void Read(void* Buffer, int32_t Count) override;
  void Write(const void* Buffer, int32_t Count) override;
  void Seek(int64_t Pos) override;
  void Truncate() override;
  int64_t GetSize() override;
  int64_t GetPos() override;
  int32_t GetFTime() override { return 0; }
  bool GetWriteTime(uint64_t&) override { return false; }
  std::u16string GetFName() override { return {}; }

  const uint8_t* RawMemory() const { return FBufferStart; }
  int64_t Capacity() const { return FCapacity; }
  TDynUInt8Array ByteArray() const;

protected:
  TFixedMemStream() = default;
  // The end of the readable data.
  virtual int64_t DataEnd() const { return FCapacity; }

  uint8_t* FBufferStart = nullptr;
  int64_t FCapacity = 0;   // FBufferEnd - FBufferStart
  int64_t FCurrentPos = 0; // offset from FBufferStart; may lie outside the memory
};

// A writable stream over memory that the caller owns; it never grows.
class TFixedRWMemStream : public TFixedMemStream {
  TBX_CLASS_NAME(TFixedRWMemStream)
public:
  TFixedRWMemStream(void* Buffer, int64_t BufferSize);
  // The first FilledSize bytes are data already.
  static std::unique_ptr<TFixedRWMemStream> CreateAppend(void* Buffer, int64_t BufferSize,
                                                         int64_t FilledSize);
  void Write(const void* Buffer, int32_t Count) override;
  void Truncate() override;
  int64_t GetSize() override;

protected:
  TFixedRWMemStream() = default;
  int64_t DataEnd() const override { return FEmptyPos; }
  void PutBytes(const void* Buffer, int32_t Count);
  void ZeroGap();

  int64_t FEmptyPos = 0; // offset of the end of the data
};

// The growable scratch stream; grows by at least a quarter of its size, in granules of
// MemoryDelta (8192) bytes or more.
class TMemStream : public TFixedRWMemStream {
  TBX_CLASS_NAME(TMemStream)
public:
  explicit TMemStream(int64_t AInitialCapacity = 0);
  ~TMemStream() override;

  void Write(const void* Buffer, int32_t Count) override;
  void Truncate() override;
  bool CopyFromStream(TBaseStream& Src, int64_t Size) override;

  int64_t MemoryDelta() const { return fMemoryDelta; }
  // A power of two.
  void SetMemoryDelta(int64_t Value) { fMemoryDelta = Value; }
  void SetCapacity(int64_t N);

private:
  void Reallocate(int64_t N);
  int64_t fMemoryDelta = 8192;
};
