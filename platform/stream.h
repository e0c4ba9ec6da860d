// The platform's plain byte stream, which the system's own streams wrap and which they
// can be handed to in turn. Errors of a platform stream are exceptions.
#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/object.h"

enum class TSeekOrigin : uint16_t { soBeginning = 0, soCurrent = 1, soEnd = 2 };

class TStream : public TObject {
  TBX_CLASS_NAME(TStream)
public:
  // Reads at most Count bytes; returns the count read.
  virtual int32_t ReadSome(void* Buffer, int32_t Count) = 0;
  // Writes at most Count bytes; returns the count written.
  virtual int32_t WriteSome(const void* Buffer, int32_t Count) = 0;
  // Returns the new position.
  virtual int64_t SeekFrom(int64_t Offset, TSeekOrigin Origin) = 0;
  virtual int64_t StreamSize() {
    int64_t pos = SeekFrom(0, TSeekOrigin::soCurrent);
    int64_t size = SeekFrom(0, TSeekOrigin::soEnd);
    SeekFrom(pos, TSeekOrigin::soBeginning);
    return size;
  }
  virtual void SetStreamSize(int64_t NewSize) = 0;
  int64_t Position() { return SeekFrom(0, TSeekOrigin::soCurrent); }
};

// A platform stream over a byte vector it owns.
class TBytesStream : public TStream {
  TBX_CLASS_NAME(TBytesStream)
public:
  TBytesStream() = default;
  explicit TBytesStream(std::vector<uint8_t> ABytes) : FBytes(std::move(ABytes)) {}
  int32_t ReadSome(void* Buffer, int32_t Count) override;
  int32_t WriteSome(const void* Buffer, int32_t Count) override;
  int64_t SeekFrom(int64_t Offset, TSeekOrigin Origin) override;
  int64_t StreamSize() override { return static_cast<int64_t>(FBytes.size()); }
  void SetStreamSize(int64_t NewSize) override;
  const std::vector<uint8_t>& Bytes() const { return FBytes; }

private:
  std::vector<uint8_t> FBytes;
  int64_t FPos = 0;
};
