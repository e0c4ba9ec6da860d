// A stream whose data and bookkeeping live in one global memory block that can be handed
// to another module, and a read-only stream over a resource of this module.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>

#include "core/basestream.h"
#include "platform/globalmem.h"
#include "platform/resources.h"

// Head of the block (packed, little-endian), followed by the data.
inline constexpr int32_t GMStreamHeaderSize = 22;
inline constexpr uint16_t GMStreamSignature = 0xF102;

using TRawMemoryAction = std::function<void(void* Data)>;

// Works on the block whatever its status says.
class TGMStream : public TBaseStream {
  TBX_CLASS_NAME(TGMStream)
public:
  // A new block with room for ASize bytes that grows by steps of AIncSize (positive).
  static std::unique_ptr<TGMStream> CreateStream(int32_t ASize, int32_t AIncSize);
  // A stream over an existing block, positioned at 0.
  static std::unique_ptr<TGMStream> Open(plat::TGlobalHandle GMHandle);
  // Leaves the block to whoever holds the handle.
  ~TGMStream() override = default;

  void DestroyHandle();
  static void DestroyGMStreamHandle(plat::TGlobalHandle& H);
  void ProcessRawMemory(const TRawMemoryAction& Action);

  void Read(void* Buffer, int32_t Count) override;
  void Write(const void* Buffer, int32_t Count) override;
  void Seek(int64_t Pos) override;
  void Truncate() override;
  int64_t GetSize() override;
  int64_t GetPos() override;
  int32_t GetFTime() override { return 0; }
  bool GetWriteTime(uint64_t&) override { return false; }
  std::u16string GetFName() override { return {}; }

  // The data capacity recorded in the block; 0 when there is none.
  int32_t Capacity();

  plat::TGlobalHandle MemHandle = nullptr;

private:
  TGMStream() = default;
  bool EnsureCapacity(int64_t N);
};

class TResStream : public TBaseStream {
  TBX_CLASS_NAME(TResStream)
public:
  // Resource of numeric type AResGroup and name or id AResID. Only this library's own
  // module (Instance 0) is searched.
  TResStream(uint16_t AResGroup, const plat::TResName& AResID, uintptr_t Instance = 0);
  // The same with a type given by name.
  static std::unique_ptr<TResStream> Create2(const std::u16string& AResGroup,
                                             const plat::TResName& AResID, uintptr_t Instance = 0);

  void Read(void* Buffer, int32_t Count) override;
  void Write(const void* Buffer, int32_t Count) override;
  void Seek(int64_t Pos) override;
  void Truncate() override;
  int64_t GetSize() override { return ResSize; }
  int64_t GetPos() override { return CurPos; }
  int32_t GetFTime() override { return 0; }
  bool GetWriteTime(uint64_t&) override { return false; }
  std::u16string GetFName() override { return {}; }

private:
  TResStream(const plat::TResName& AType, const plat::TResName& AResID, uintptr_t Instance);

  int32_t CurPos = 0;
  int32_t ResSize = 0;
  const uint8_t* ResPtr = nullptr; // the module's bytes, never written
  const uint8_t* CurPtr = nullptr;
};
