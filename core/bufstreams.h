// Buffered streams: over another stream or a file handle, and the buffered file stream
// opened by a mode code. Small reads come from a read cache, small writes gather in an
// output buffer, writes just past it are merged by reading the gap.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "core/basestream.h"
#include "platform/filestream.h"

class TCustomBufStream : public TBaseStream {
  TBX_CLASS_NAME(TCustomBufStream)
public:
  // ABufferSize 0: unbuffered.
  TCustomBufStream(TStream* AStream, int32_t ABufferSize, bool ACanRead, bool AShouldFree);
  ~TCustomBufStream() override;

  void Read(void* Buffer, int32_t Count) override;
  void Write(const void* Buffer, int32_t Count) override;
  void Seek(int64_t Pos) override;
  void Truncate() override;
  int64_t GetSize() override;
  int64_t GetPos() override;
  void Flush() override;
  void Reset() override;
  std::string ReadTextStringA() override;

  int32_t BufferSize() const { return FBufferSize; }

protected:
  // Writes the output buffer to the target.
  void WriteOut();
  void FreeBuffers();
  bool FCanRead;

private:
  void TargetSeek(int64_t Pos) { TBaseStream::Seek(Pos); }
  void UpdateSize();
  void DropInputOverlappingOutput();

  int64_t FSize = -1;
  int64_t FLogicalOffset = 0;
  int64_t FInBufferStart = 0;
  int64_t FOutBufferStart = 0;
  int32_t FBufferSize = 0;
  int32_t FInBufferLength = 0;
  int32_t FOutBufferLength = 0;
  std::unique_ptr<uint8_t[]> FBuffers; // both buffers in one block
  uint8_t* FInBuffer = nullptr;
  uint8_t* FOutBuffer = nullptr;
};

class THandleBufStream : public TCustomBufStream {
  TBX_CLASS_NAME(THandleBufStream)
public:
  THandleBufStream(plat::TFileHandle AHandle, int32_t ABufferSize);
  virtual plat::TFileHandle Handle();

protected:
  // No target yet: a descendant attaches one.
  explicit THandleBufStream(int32_t ABufferSize);
};

class TDosStream : public THandleBufStream {
  TBX_CLASS_NAME(TDosStream)
public:
  TDosStream(const std::u16string& FileName, uint32_t AMode, int32_t ABufferSize,
             bool aExceptOnError);
  ~TDosStream() override;

  plat::TFileHandle Handle() override { return FHandle; }
  void Flush() override;
  int32_t GetFTime() override;
  bool GetWriteTime(uint64_t& FileTime) override;
  std::u16string GetFName() override { return FFileName; }
  std::unique_ptr<TBaseStream> OpenDuplicate() override;
  uint32_t Mode() const { return fMode; }

private:
  plat::TFileHandle FHandle = nullptr;
  std::u16string FFileName;
  uint32_t fMode;
};

// A buffered file stream that never raises on opening: a file that does not open gives a
// stream with status EsInit.
class TBufStream : public TDosStream {
  TBX_CLASS_NAME(TBufStream)
public:
  TBufStream(const std::u16string& FileName, uint32_t Mode, int32_t ABufferSize)
      : TDosStream(FileName, Mode, ABufferSize, false) {}
};
