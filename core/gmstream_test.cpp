/*
 * Checks both streams through the platform layer: the byte layout of the block header, growth,
 * reopening by handle, error statuses and the refusal of bad headers, then a resource looked up in
 * this module. A stream does not free its block when it is destroyed, so tests that create one end
 * by destroying the handle.
 */
#include "core/gmstream.h"

#include <gtest/gtest.h>

#include "resources/resid.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes HeaderOf(plat::TGlobalHandle H) {
  auto* p = static_cast<uint8_t*>(plat::GMLock(H));
  Bytes b(p, p + GMStreamHeaderSize);
  plat::GMUnlock(H);
  return b;
}

TEST(GMStream, HeaderLayout) {
  auto s = TGMStream::CreateStream(16, 8);
  s->WriteInt32(0x11223344);
  // Moves Pos to 2 while Size stays 4, so swapped header fields would show. The signature 0xF102
  // is stored low byte first, as 02 F1.
  s->Seek(2);
  EXPECT_EQ(HeaderOf(s->MemHandle),
            (Bytes{0x02, 0xF1, 16, 0, 0, 0, 8, 0, 0, 0, 4, 0, 0, 0, 2, 0, 0, 0, 16, 0, 0, 0}));
  s->DestroyHandle();
  EXPECT_EQ(s->MemHandle, nullptr);
  EXPECT_EQ(s->GetSize(), 0);
}

TEST(GMStream, GrowthLadder) {
  auto s = TGMStream::CreateStream(4096, 4096);
  std::vector<uint8_t> data(9000, 7);
  s->Write(data.data(), 5000);
  // (5000 - 4096) / 4096 is 0, so one step is added: 8192, against 6144 for growth by half.
  EXPECT_EQ(s->Capacity(), 8192); // the ladder step beats 1.5 x 4096
  s->Write(data.data(), 4000);
  EXPECT_EQ(s->Capacity(), 12288); // 1.5 x 8192 beats the ladder step
  EXPECT_GE(plat::GMSize(s->MemHandle), 12288u + 22u);
  EXPECT_EQ(s->GetSize(), 9000);
  s->DestroyHandle();
}

TEST(GMStream, ReopenedBlockKeepsTheData) {
  plat::TGlobalHandle h;
  {
    auto s = TGMStream::CreateStream(10, 10);
    s->WriteStringA("kept");
    // The handle outlives the stream object, whose destructor leaves the block alone.
    h = s->MemHandle;
  }
  auto again = TGMStream::Open(h);
  EXPECT_EQ(again->GetPos(), 0);
  EXPECT_EQ(again->ReadStringA(), "kept");
  TGMStream::DestroyGMStreamHandle(h);
  EXPECT_EQ(h, nullptr);
}

TEST(GMStream, ErrorsKeepTheStreamWorking) {
  auto s = TGMStream::CreateStream(8, 8);
  s->WriteWord(5);
  s->Seek(0);
  EXPECT_EQ(s->ReadInt32(), 0);
  EXPECT_EQ(s->Status(), -3);
  EXPECT_EQ(s->GetPos(), 0);   // the position stays
  EXPECT_EQ(s->ReadWord(), 5); // and the stream still reads
  s->Seek(-4);
  EXPECT_EQ(s->Status(), -1);
  EXPECT_EQ(s->ErrorCode(), -4);
  s->Seek(20);
  // Needs 20 bytes where 8 are in place: (20 - 8) / 8 is 1, so two steps of 8 bring the capacity
  // to 24, ahead of 12 for growth by half.
  s->Truncate(); // beyond the end: the data grows with zeros
  EXPECT_EQ(s->GetSize(), 20);
  s->Seek(10);
  EXPECT_EQ(s->ReadInt32(), 0);
  int seen = 0;
  s->ProcessRawMemory([&](void* p) { seen = static_cast<uint8_t*>(p)[0]; });
  EXPECT_EQ(seen, 5);
  s->DestroyHandle();
}

TEST(GMStream, BadBlocksAndArguments) {
  EXPECT_THROW(TGMStream::CreateStream(10, 0), EFail);
  EXPECT_THROW(TGMStream::CreateStream(10, -1), EFail);
  EXPECT_THROW(TGMStream::Open(nullptr), EFail);
  struct {
    const char* Name;
    Bytes Head;
  } cases[] = {
      {"signature", {0x01, 0xF1, 0, 0, 0, 0, 1, 0, 0, 0}},
      {"capacity beyond the block",
       {0x02, 0xF1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0, 0}},
      {"size beyond the capacity",
       {0x02, 0xF1, 0, 0, 0, 0, 1, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0}},
      {"no increment", {0x02, 0xF1, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  // A zero Increment must be refused because EnsureCapacity divides by it, and a capacity of 65535
  // plus the header exceeds the 64 bytes asked for here. Open does not free a block it refuses, so
  // each pass frees its own.
  for (const auto& c : cases) {
    plat::TGlobalHandle h = plat::GMAllocate(64);
    auto* p = static_cast<uint8_t*>(plat::GMLock(h));
    std::copy(c.Head.begin(), c.Head.end(), p);
    plat::GMUnlock(h);
    EXPECT_THROW(TGMStream::Open(h), EFail) << c.Name;
    plat::GMFree(h);
  }
  try {
    TGMStream::CreateStream(1, 0);
  } catch (const EFail& e) {
    EXPECT_EQ(e.Message(), u"TGMStream: fail creating object");
  }
}

// A string-table block of this module: the one holding the stream messages.
constexpr uint32_t kBlock = IDS_EBS_ACCESS / 16 + 1;

TEST(ResStream, ReadsAModuleResource) {
  auto bytes = plat::FindModuleResource(plat::rtString, kBlock);
  ASSERT_TRUE(bytes);
  TResStream s(plat::rtString, kBlock);
  EXPECT_EQ(s.Status(), 0);
  ASSERT_EQ(s.GetSize(), static_cast<int64_t>(bytes->size()));
  Bytes all(bytes->size());
  s.Read(all.data(), static_cast<int32_t>(all.size()));
  EXPECT_TRUE(std::equal(all.begin(), all.end(), bytes->begin()));
  s.Seek(s.GetSize()); // the end itself is allowed
  EXPECT_EQ(s.Status(), 0);
  s.Seek(s.GetSize() + 1);
  EXPECT_EQ(s.Status(), -1);
  s.Reset();
  s.WriteByte(1);
  EXPECT_EQ(s.Status(), -4);
  s.Reset();
  s.Truncate();
  EXPECT_EQ(s.Status(), -1);
}

TEST(ResStream, MissingResource) {
  TResStream s(12004, 54321);
  EXPECT_EQ(s.Status(), -1);
  EXPECT_EQ(s.GetSize(), 0);
  // The failed lookup left no bytes, so the read zeroes its buffer and the status goes from -1 to
  // -3.
  EXPECT_EQ(s.ReadInt32(), 0);
  EXPECT_EQ(s.Status(), -3);
  auto named = TResStream::Create2(u"NOSUCHTYPE", u"NOSUCHNAME");
  EXPECT_EQ(named->Status(), -1);
  TResStream strict(12004, 54321);
  EXPECT_EQ(strict.Status(), -1); // a status, not an exception
}

} // namespace
