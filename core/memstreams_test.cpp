/*
 * These tests pin down the capacities, positions and error codes of the memory streams. Status
 * tells the kind of failure and ErrorCode its detail, so the failure cases mostly check both.
 */
#include "core/memstreams.h"

#include <gtest/gtest.h>

namespace {

TEST(MemStream, CapacityGrowthLadder) {
  TMemStream s;
  EXPECT_EQ(s.Capacity(), 0);
  s.WriteByte(1);
  EXPECT_EQ(s.Capacity(), 8192);
  std::vector<uint8_t> block(8192);
  // The need of 8193 bytes passes one granule of 8192, so the capacity becomes two.
  s.Write(block.data(), 8192); // 8193 bytes in all
  EXPECT_EQ(s.Capacity(), 16384);

  TMemStream big(100000);
  EXPECT_EQ(big.Capacity(), 100000);
  std::vector<uint8_t> fill(100001);
  big.Write(fill.data(), 100000);
  EXPECT_EQ(big.Capacity(), 100000);
  big.WriteByte(1); // granule 32768: a power of two not below a quarter of the capacity
  EXPECT_EQ(big.Capacity(), 131072);
  EXPECT_EQ(TMemStream(100).Capacity(), 100);
}

TEST(MemStream, TruncateBeyondTheEndGrowsAndShrinkReleases) {
  TMemStream s;
  s.Seek(20000);
  s.Truncate();
  EXPECT_EQ(s.GetSize(), 20000);
  // 20000 rounds up to three granules of 8192.
  EXPECT_EQ(s.Capacity(), 24576);
  s.Seek(5);
  EXPECT_EQ(s.ReadByte(), 0); // the gap reads as zeros
  s.Seek(100);
  s.Truncate();
  EXPECT_EQ(s.GetSize(), 100);
  // Shrinking rounds as well: 100 bytes still take one whole granule.
  EXPECT_EQ(s.Capacity(), 8192);
  s.Seek(0);
  s.Truncate();
  EXPECT_EQ(s.Capacity(), 0);
  EXPECT_EQ(s.RawMemory(), nullptr);
  s.SetSize(300);
  EXPECT_EQ(s.GetSize(), 300);
  EXPECT_EQ(s.GetPos(), 0);
}

TEST(MemStream, WriteBeforeTheMemoryFails) {
  TMemStream s;
  s.Seek(-1);
  s.WriteByte(1);
  EXPECT_EQ(s.Status(), -4);
  EXPECT_EQ(s.ErrorCode(), -1);
}

TEST(FixedMemStream, ReadsPastTheEndGiveZerosAndMinus3) {
  uint8_t mem[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  TFixedMemStream s(mem, 10);
  s.Seek(8);
  EXPECT_EQ(s.ReadInt32(), 0);
  EXPECT_EQ(s.Status(), -3);
  EXPECT_EQ(s.ErrorCode(), -1);
  // Reset clears the error and rewinds, so the next byte is the first one and not the ninth.
  s.Reset();
  EXPECT_EQ(s.ReadByte(), 1);
  s.WriteByte(1);
  EXPECT_EQ(s.Status(), -4);
  EXPECT_EQ(s.ErrorCode(), 0);
  // The refused write must leave the caller's memory as it was.
  EXPECT_EQ(mem[1], 2);
}

TEST(FixedMemStream, PositionOutsideTheMemory) {
  uint8_t mem[4] = {};
  TFixedMemStream s(mem, 4);
  s.Seek(9);
  EXPECT_EQ(s.GetPos(), -1);
  EXPECT_EQ(s.Status(), -1);
  // The code carries the position that was out of range.
  EXPECT_EQ(s.ErrorCode(), 9);
}

TEST(FixedMemStream, ConstructionForms) {
  uint8_t mem[2] = {};
  EXPECT_EQ(TFixedMemStream(mem, -1).Status(), -2);
  EXPECT_EQ(TFixedMemStream(TDynUInt8Array{}).GetSize(), 0);
  std::string text = "abc";
  TFixedMemStream t(text);
  EXPECT_EQ(t.ByteArray(), (TDynUInt8Array{'a', 'b', 'c'}));
  EXPECT_EQ(TFixedMemStream::CreateFromStr(""), nullptr);
  EXPECT_EQ(TFixedMemStream::CreateFromStr("x")->GetSize(), 1);
}

TEST(FixedRWMemStream, FillsButNeverGrows) {
  uint8_t mem[6] = {};
  TFixedRWMemStream s(mem, 6);
  EXPECT_EQ(s.GetSize(), 0);
  s.WriteInt32(0x04030201);
  EXPECT_EQ(s.GetSize(), 4);
  // Four of six bytes are used, so four more do not fit and the write is refused whole.
  s.WriteInt32(5);
  EXPECT_EQ(s.Status(), -4);
  EXPECT_EQ(s.ErrorCode(), -1);
  s.Reset();
  s.Seek(2);
  s.Truncate();
  EXPECT_EQ(s.GetSize(), 2);
  // Truncate left the position at 2, so the read has to go back to the start.
  s.Seek(0);
  EXPECT_EQ(s.ReadInt32(), 0); // only two bytes of data remain
  EXPECT_EQ(s.Status(), -3);
}

TEST(FixedRWMemStream, CreateAppendChecksItsSizes) {
  uint8_t mem[4] = {1, 2, 3, 4};
  // Five filled bytes cannot lie in a buffer of four; the failure shows in the status of the
  // returned stream.
  EXPECT_EQ(TFixedRWMemStream::CreateAppend(mem, 4, 5)->Status(), -2);
  EXPECT_EQ(TFixedRWMemStream::CreateAppend(mem, 4, -1)->Status(), -2);
  auto s = TFixedRWMemStream::CreateAppend(mem, 4, 3);
  EXPECT_EQ(s->GetPos(), 3);
  EXPECT_EQ(s->GetSize(), 3);
  // Appending starts at the filled size, so this byte takes the last free place.
  s->WriteByte(9);
  EXPECT_EQ(mem[3], 9);
  EXPECT_EQ(s->GetSize(), 4);
}

} // namespace
