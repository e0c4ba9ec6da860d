// Chunked storage of the base stream.
#include <gtest/gtest.h>

#include "core/basestream.h"
#include "core/memstreams.h"
#include "core/streamtest.h"

namespace {

using namespace streamtest;

// Pins the stored bytes of the chunk kinds. The lengths count their own field, and numbers are
// stored lowest byte first.
TEST(Chunks, StoredHeadsOfEveryKind) {
  struct {
    const char* Name;
    void (*Write)(TBaseStream&);
    Bytes Expected;
  } cases[] = {
      {"byte",
       [](TBaseStream& s) {
         s.StartStore(5);
         // Four length bytes, one flag byte and this 4-byte number make the 9 in the expected
         // head.
         s.WriteInt32(7);
         s.EndStore();
       },
       {0x09, 0, 0, 0, 0x05, 0x07, 0, 0, 0}},
      {"word",
       [](TBaseStream& s) {
         s.StartStoreW(3);
         s.EndStore();
       },
       {0x06, 0, 0, 0, 0x03, 0x00}},
      {"dword",
       [](TBaseStream& s) {
         s.StartStoreD(0x01020304);
         s.EndStore();
       },
       {0x08, 0, 0, 0, 4, 3, 2, 1}},
      {"postponed set",
       [](TBaseStream& s) {
         s.StartStoreSet(1);
         // The payload goes in before the flags are known. The closing call then puts 0x81 in the
         // reserved byte at offset 5, and the 9 at offset 6 stays: 4 + 1 + 1 + 1 = 7.
         s.WriteByte(9);
         uint8_t set = 0x81;
         s.EndStoreSet(&set, 1);
       },
       {0x07, 0, 0, 0, 0x01, 0x81, 0x09}},
      {"set",
       [](TBaseStream& s) {
         uint8_t set[2] = {4, 5};
         s.StartStoreSet(set, 2);
         s.EndStoreSet();
       },
       {0x07, 0, 0, 0, 0x02, 4, 5}},
      {"empty postponed set",
       [](TBaseStream& s) {
         // No flag byte is reserved here, so the closing call without flags is accepted and the
         // head is just the length and a zero count.
         s.StartStoreSet();
         s.EndStoreSet();
       },
       {0x05, 0, 0, 0, 0x00}},
      {"long",
       [](TBaseStream& s) {
         uint8_t set[2] = {1, 2};
         s.StartStoreLong(set, 2);
         // The plain EndStore also closes long chunks; 8 + 1 + 2 gives 0x0B.
         s.EndStore();
       },
       {0x0B, 0, 0, 0, 0, 0, 0, 0, 0x02, 0x01, 0x02}},
      {"postponed long",
       [](TBaseStream& s) {
         s.StartStoreLong(1);
         s.WriteByte(0xAA);
         uint8_t set = 3;
         s.EndStoreLong(&set, 1);
       },
       {0x0B, 0, 0, 0, 0, 0, 0, 0, 0x01, 0x03, 0xAA}},
      {"nested",
       [](TBaseStream& s) {
         s.StartStore(0xF1);
         s.StartStore(0xF2);
         // The inner chunk closes first with length 5, and the outer one counts it as payload: 5 +
         // 5 = 0x0A.
         s.EndStore();
         s.EndStore();
       },
       {0x0A, 0, 0, 0, 0xF1, 0x05, 0, 0, 0, 0xF2}},
      {"flags at closing",
       [](TBaseStream& s) {
         s.StartStoreB(0);
         s.StartStoreW(0);
         s.StartStoreD(0);
         // The lengths build up from the inside: 4 + 4 = 8 for the dword chunk, 6 + 8 = 0x0E for
         // the word chunk and 5 + 14 = 0x13 for the byte chunk. The flags given here replace the
         // zeros written at the start.
         s.EndStoreD(0x0A0B0C0D);
         s.EndStoreW(0x1234);
         s.EndStoreB(0x77);
       },
       {0x13, 0, 0, 0, 0x77, 0x0E, 0, 0, 0, 0x34, 0x12, 0x08, 0, 0, 0, 0x0D, 0x0C, 0x0B, 0x0A}},
  };
  for (const auto& c : cases) {
    TMemStream s;
    c.Write(s);
    EXPECT_EQ(Content(s), c.Expected) << c.Name;
    // Closing seeks back to patch the head, so this checks that the stream returned to the end.
    EXPECT_EQ(s.GetPos(), static_cast<int64_t>(c.Expected.size())) << c.Name;
    EXPECT_EQ(s.OpenChunkCount(), 0u) << c.Name;
  }
}

TEST(Chunks, ClosingWithTheWrongKindRaises24) {
  TMemStream s;
  s.StartStoreW(0);
  try {
    s.EndStoreB(3);
    FAIL();
  } catch (const EBaseStream& e) {
    EXPECT_EQ(e.Message(), u"TMemStream: Call EndStore with other Flag type than StartStore");
  }
  EXPECT_EQ(s.Status(), -24);
  // The length was written before the kind was checked.
  s.Reset();
  s.Seek(0);
  // Four length bytes and the two of the word flags.
  EXPECT_EQ(s.ReadInt32(), 6);

  struct {
    const char* Name;
    void (*Run)(TBaseStream&);
  } wrong[] = {
      {"EndStore of a set",
       [](TBaseStream& s) {
         s.StartStoreSet();
         s.EndStore();
       }},
      {"EndStoreSet of a byte chunk",
       [](TBaseStream& s) {
         s.StartStore(0);
         s.EndStoreSet();
       }},
      {"EndStoreSet of a postponed set with bytes",
       [](TBaseStream& s) {
         // Two flag bytes are reserved, so closing without giving them is refused.
         s.StartStoreSet(2);
         s.EndStoreSet();
       }},
      {"other set size",
       [](TBaseStream& s) {
         uint8_t set[2] = {};
         s.StartStoreSet(1);
         // The set offered is one byte longer than the room reserved for it.
         s.EndStoreSet(set, 2);
       }},
  };
  for (const auto& c : wrong) {
    TMemStream m;
    try {
      c.Run(m);
      // ADD_FAILURE lets the remaining cases run, where FAIL would leave the test.
      ADD_FAILURE() << c.Name;
    } catch (const EBaseStream&) {
      EXPECT_EQ(m.Status(), -24) << c.Name;
    }
  }
}

TEST(Chunks, UnpairedAndOversizedCallsAlwaysRaise) {
  struct {
    const char* Name;
    void (*Run)(TBaseStream&);
    int32_t Code;
  } cases[] = {
      {"EndLoad", [](TBaseStream& s) { s.EndLoad(); }, -8},
      {"EndStore", [](TBaseStream& s) { s.EndStore(); }, -9},
      {"AreDataAvailable", [](TBaseStream& s) { s.AreDataAvailable(); }, -26},
      {"GetNotLoadedData", [](TBaseStream& s) { s.GetNotLoadedData(); }, -26},
      {"set size 33", [](TBaseStream& s) { s.StartStoreSet(33); }, -25},
      {"long set size -1", [](TBaseStream& s) { s.StartStoreLong(-1); }, -25},
  };
  for (const auto& c : cases) {
    TMemStream s;
    // Errors are not set to raise here, so the throws below show that these codes raise regardless
    // of the setting.
    ASSERT_FALSE(s.ExceptOnError());
    EXPECT_THROW(c.Run(s), EBaseStream) << c.Name;
    EXPECT_EQ(s.Status(), c.Code) << c.Name;
    // The set sizes are checked before anything is pushed, so a refused start leaves no open
    // chunk.
    EXPECT_EQ(s.OpenChunkCount(), 0u) << c.Name;
  }
  TMemStream s;
  try {
    s.AreDataAvailable();
  } catch (const EBaseStream& e) {
    EXPECT_EQ(e.Message(), u"TMemStream: Call AreDataAvailable without previuos StartLoad");
  }
}

TEST(Chunks, LoadingSkipsWhatIsNotRead) {
  TMemStream s;
  s.StartStore(4);
  // Ten payload bytes make the chunk 4 + 1 + 10 = 15 long, the position expected after EndLoad.
  for (int i = 0; i < 10; ++i) s.WriteByte(static_cast<uint8_t>(i));
  s.EndStore();
  // A byte behind the chunk shows that loading stops at the chunk's end and that EndLoad lands
  // exactly there.
  s.WriteByte(0xEE);
  s.Seek(0);
  uint8_t flags = 0;
  s.StartLoad(flags);
  EXPECT_EQ(flags, 4);
  EXPECT_EQ(s.ReadByte(), 0);
  EXPECT_TRUE(s.AreDataAvailable());
  auto rest = s.GetNotLoadedData();
  ASSERT_TRUE(rest);
  EXPECT_EQ(rest->GetSize(), 9);
  // The copy is left standing at its end, so a reader has to seek to 0 before using it.
  EXPECT_EQ(rest->GetPos(), 9);
  EXPECT_FALSE(s.AreDataAvailable());
  s.EndLoad();
  EXPECT_EQ(s.GetPos(), 15);
  EXPECT_EQ(s.ReadByte(), 0xEE);
}

TEST(Chunks, LoadingSetHeads) {
  // The length 8 covers four length bytes, the count, two flags and one payload byte.
  Bytes head = {0x08, 0, 0, 0, 0x02, 0x01, 0x02, 0x99};
  auto s = StreamOf(head);
  uint8_t one[1];
  s->StartLoadSet(one, 1);
  EXPECT_EQ(one[0], 1);
  // Position 7 shows that the second stored flag was skipped although the set asked for holds one
  // byte.
  EXPECT_EQ(s->GetPos(), 7);
  EXPECT_EQ(s->ReadByte(), 0x99);
  s->EndLoad();
  s->Seek(0);
  // Filled with nines so that the zeros expected at the end must come from the load.
  uint8_t four[4] = {9, 9, 9, 9};
  s->StartLoadSet(four, 4);
  EXPECT_EQ(Bytes(four, four + 4), (Bytes{1, 2, 0, 0}));
  s->EndLoad();
}

TEST(Chunks, MarkedSetHeadsHoldTheCompactSetForm) {
  // A count byte with the top bit set, then the flag set as the set form of WriteSet: a
  // header byte (bits 0-5 the stored length, bit 6 a count of omitted leading zero bytes
  // follows, bit 7 a word-counted block follows the set), then the bytes; then the payload.
  const Bytes plain = {0x80, 0x02, 0x01, 0x02};
  // The stored length 3 in 0x43 takes in the two omitted zeros and the one byte kept, which gives
  // 0, 0, 7.
  const Bytes leadingZeros = {0x80, 0x43, 0x02, 0x07};
  // Bit 7 adds a block after the set: the word count 1, then one byte, 0xAB, which must be skipped
  // as well.
  const Bytes trailingBlock = {0x80, 0xC3, 0x02, 0x07, 0x01, 0x00, 0xAB};
  auto withLength = [](const Bytes& Head, int LengthWidth) {
    Bytes b(static_cast<size_t>(LengthWidth), 0);
    // The length field, the head and one payload byte: 4 + 4 + 1 = 9 for the plain head in a
    // normal chunk.
    b[0] = static_cast<uint8_t>(LengthWidth + Head.size() + 1);
    b.insert(b.end(), Head.begin(), Head.end());
    b.push_back(0x55); // the payload
    return b;
  };
  struct {
    const char* Name;
    Bytes Chunk;
    bool Long;
    int SetSize; // -1: the flag set skipped
    Bytes Set;
  } cases[] = {
      {"plain", withLength(plain, 4), false, 4, {1, 2, 0, 0}},
      {"plain, narrower set", withLength(plain, 4), false, 1, {1}},
      {"plain, skipped", withLength(plain, 4), false, -1, {}},
      {"leading zeros", withLength(leadingZeros, 4), false, 4, {0, 0, 7, 0}},
      {"trailing block", withLength(trailingBlock, 4), false, 4, {0, 0, 7, 0}},
      {"long chunk", withLength(plain, 8), true, 2, {1, 2}},
      {"long chunk, skipped", withLength(trailingBlock, 8), true, -1, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    auto s = StreamOf(c.Chunk);
    uint8_t set[4] = {9, 9, 9, 9};
    if (c.SetSize < 0) {
      c.Long ? s->StartLoadLong() : s->StartLoadSet();
    } else {
      c.Long ? s->StartLoadLong(set, c.SetSize) : s->StartLoadSet(set, c.SetSize);
    }
    if (c.SetSize >= 0) {
      EXPECT_EQ(Bytes(set, set + c.SetSize), c.Set);
    }
    // Reading the payload byte next proves that the head was consumed to its exact end, whether
    // the flags were kept or skipped.
    EXPECT_EQ(s->ReadByte(), 0x55);
    EXPECT_FALSE(s->AreDataAvailable());
    s->EndLoad();
    EXPECT_TRUE(s->EOf());
    EXPECT_EQ(s->Status(), EsOk);
  }
}

// Writes three chunk kinds one after the other and reads them in the same order. A wrong length in
// one would make the next head start in the wrong place.
TEST(Chunks, LoadingWordDwordAndLongChunks) {
  TMemStream s;
  s.StartStoreW(0x1234);
  s.WriteByte(1);
  s.EndStore();
  s.StartStoreD(0xCAFE);
  s.EndStore();
  uint8_t set[3] = {7, 8, 9};
  s.StartStoreLong(set, 3);
  s.WriteByte(2);
  s.EndStore();
  s.Seek(0);
  uint16_t w;
  s.StartLoadW(w);
  EXPECT_EQ(w, 0x1234);
  s.EndLoad();
  uint32_t d;
  s.StartLoadD(d);
  EXPECT_EQ(d, 0xCAFEu);
  s.EndLoad();
  uint8_t back[3];
  s.StartLoadLong(back, 3);
  EXPECT_EQ(Bytes(back, back + 3), (Bytes{7, 8, 9}));
  EXPECT_EQ(s.ReadByte(), 2);
  EXPECT_FALSE(s.AreDataAvailable());
  s.EndLoad();
  EXPECT_TRUE(s.EOf());
  EXPECT_EQ(s.Status(), 0);
}

TEST(Chunks, FailedStreamPatchesNothing) {
  TMemStream s;
  s.StartStore(1);
  s.Error(-4, 0);
  // The close does not throw and still takes the chunk off the stack, but PatchLength returns
  // before writing.
  s.EndStore();
  EXPECT_EQ(s.Status(), -4);
  EXPECT_EQ(s.OpenChunkCount(), 0u);
  s.Reset();
  EXPECT_EQ(s.ReadInt32(), 0); // the placeholder stays
}

TEST(Chunks, DamagedLengthsEndAtTheStreamEnd) {
  // Lengths shorter than the head, beyond the stream, beyond the enclosing chunk; a
  // truncated head.
  struct {
    const char* Name;
    Bytes In;
    bool Nested;
    bool Long = false;
  } cases[] = {
      {"zero", {0, 0, 0, 0, 1, 'x', 'y'}, false},
      {"negative", {0xFB, 0xFF, 0xFF, 0xFF, 1, 'x'}, false},
      {"shorter than the head", {3, 0, 0, 0, 1, 'x'}, false},
      {"beyond the end", {0xFF, 0xFF, 0xFF, 0x7F, 1, 'x'}, false},
      {"truncated head", {9, 0}, false},
      {"beyond the parent", {0x0B, 0, 0, 0, 0, 0x20, 0, 0, 0, 0, 'x', 'y', 'z', 'w'}, true},
      {"long, overflowing the position", {0, 0, 0, 0, 0, 0, 0, 0x7F, 0, 'x'}, false, true},
      {"long, negative", {0xF0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 'x'}, false, true},
  };
  for (const auto& c : cases) {
    auto s = StreamOf(c.In);
    // Opens the parent, which is 11 bytes long. Its child at position 5 claims 32 bytes where the
    // parent leaves 6.
    if (c.Nested) s->StartLoad();
    if (c.Long)
      s->StartLoadLong();
    else
      s->StartLoad();
    EXPECT_EQ(s->Status(), -3) << c.Name;
    EXPECT_FALSE(s->AreDataAvailable()) << c.Name;
    EXPECT_EQ(s->GetNotLoadedData(), nullptr) << c.Name;
    // A damaged chunk is on the stack like a sound one, so it takes its EndLoad too.
    s->EndLoad();
    if (c.Nested) s->EndLoad();
    EXPECT_EQ(s->OpenChunkCount(), 0u) << c.Name;
    s->Reset();
  }
}

TEST(Chunks, ALoopOverDamagedChunksEnds) {
  // A reader that walks chunks until none is left, over a stream whose second chunk
  // claims a length of 0.
  TMemStream s;
  s.StartStore(0);
  s.StartStore(1);
  s.WriteByte(1);
  s.EndStore();
  // A head written by hand: length 0 and flag 2. Taken at its word, it would send EndLoad back to
  // the chunk's own start.
  s.WriteInt32(0);
  s.WriteByte(2);
  s.EndStore();
  s.Seek(0);
  s.StartLoad();
  int chunks = 0;
  // The limit of 100 turns an endless loop into a failed test. The expected run counts two chunks:
  // the good one, then the damaged one that fails the stream.
  while (s.AreDataAvailable() && chunks < 100) {
    s.StartLoad();
    s.ReadByte();
    s.EndLoad();
    ++chunks;
  }
  s.EndLoad();
  EXPECT_LT(chunks, 3);
  EXPECT_EQ(s.Status(), -3);
}

} // namespace

namespace {

TEST(Chunks, ChunksOpenedOnAFailedStreamBoundTheNextOnes) {
  // A damaged chunk, a chunk opened while the stream has failed, a reset, then a long
  // chunk claiming far more than the stream holds.
  auto s = StreamOf({0, 0, 0, 0, 0x31, 0x0A, 0x40, 0x7F, 0, 'x', 'y'});
  s->StartLoad();
  EXPECT_EQ(s->Status(), -3);
  // On the failed stream this pushes an empty chunk, which becomes the enclosing chunk of the next
  // load.
  s->StartLoad();
  s->Reset();
  // The first eight bytes read as the length 0x7F400A3100000000, so the chunk is cut to the 11
  // bytes of the stream.
  s->StartLoadLong();
  EXPECT_EQ(s->Status(), -3);
  EXPECT_EQ(s->GetNotLoadedData(), nullptr);
  s->Reset();
  auto rest = s->GetNotLoadedData(); // bounded by what the stream holds
  ASSERT_TRUE(rest);
  EXPECT_EQ(rest->GetSize(), 11);
  // None of the three loads was closed, and Reset does not touch the stack.
  EXPECT_EQ(s->OpenChunkCount(), 3u);
}

} // namespace
