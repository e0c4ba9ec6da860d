/*
 * Runs the buffered streams against in-memory targets and real temporary files, checking both the
 * bytes that arrive and the writes that carry them. The first tests put a TCustomBufStream over a
 * target that records the size of each write, which makes gathering, gap filling and the bypass
 * for large blocks visible. A random run beside a TMemStream then covers mixed operations. The
 * file tests share a fixture with a directory of its own, and their streams must be closed before
 * TearDown removes it.
 */
#include "core/bufstreams.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "core/memstreams.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A platform stream that counts the writes that reach it.
class TCountingStream : public TBytesStream {
public:
  using TBytesStream::TBytesStream;
  // Records the requested count before passing the call on, so the list holds one entry per call,
  // in call order, whatever the base class returns.
  int32_t WriteSome(const void* Buffer, int32_t Count) override {
    Writes.push_back(Count);
    return TBytesStream::WriteSome(Buffer, Count);
  }
  std::vector<int32_t> Writes;
};

// Byte i is (i * 13 + 1) mod 256: byte 1 is 14, byte 20 is 261 - 256 = 5. As 13 is odd, values
// repeat only after 256 bytes, so data copied to a slightly wrong offset shows up.
Bytes Pattern(size_t N) {
  Bytes b(N);
  for (size_t i = 0; i < N; ++i) b[i] = static_cast<uint8_t>(i * 13 + 1);
  return b;
}

TEST(BufStream, SmallWritesWithAGapBecomeOneTargetWrite) {
  Bytes original = Pattern(1000);
  TCountingStream target(original);
  {
    // The target is not owned (last argument false) and outlives the stream, so the checks after
    // this block also cover writes made by the destructor.
    TCustomBufStream s(&target, 4096, true, false);
    Bytes ten(10, 0xAA);
    s.Write(ten.data(), 10);
    s.Seek(100);
    s.Write(ten.data(), 10);
    s.Flush();
    EXPECT_EQ(s.Status(), 0);
  }
  // Filling the gap at 10..99 reads the target up to its end at 1000, so the single write covers
  // the whole file and not just the 110 bytes up to the last change.
  ASSERT_EQ(target.Writes, (std::vector<int32_t>{1000}));
  Bytes expected = original;
  std::fill(expected.begin(), expected.begin() + 10, 0xAA);
  std::fill(expected.begin() + 100, expected.begin() + 110, 0xAA);
  EXPECT_EQ(target.Bytes(), expected);
}

TEST(BufStream, ABufferSizedBlockBypassesTheBuffer) {
  TCountingStream target;
  TCustomBufStream s(&target, 4096, true, false);
  Bytes small(10, 1), block = Pattern(4096);
  s.Write(small.data(), 10);
  EXPECT_TRUE(target.Writes.empty());
  // The 10 waiting bytes must go out before the block, or the two would reach the target out of
  // order. The final size is 10 + 4096 = 4106.
  s.Write(block.data(), 4096);
  EXPECT_EQ(target.Writes, (std::vector<int32_t>{10, 4096}));
  EXPECT_EQ(s.GetSize(), 4106);
}

TEST(BufStream, WriteOnlyTargetsAreNotReadForGaps) {
  TCountingStream target(Pattern(1000));
  // With ACanRead false the gap at 10..99 cannot be filled, so each run of 10 bytes goes out alone
  // and byte 50 keeps its value.
  TCustomBufStream s(&target, 4096, false, false);
  Bytes ten(10, 0xAA);
  s.Write(ten.data(), 10);
  s.Seek(100);
  s.Write(ten.data(), 10);
  s.Flush();
  EXPECT_EQ(target.Writes, (std::vector<int32_t>{10, 10}));
  EXPECT_EQ(target.Bytes()[50], Pattern(1000)[50]);
}

TEST(BufStream, ReadsPastTheEndAndNegativeBufferSize) {
  TBytesStream target(Pattern(10));
  TCustomBufStream s(&target, 64, true, false);
  s.Seek(8);
  // Only bytes 8 and 9 remain for a 4-byte read, so the value comes back as 0 and the status is
  // set.
  EXPECT_EQ(s.ReadInt32(), 0);
  EXPECT_EQ(s.Status(), -3);
  EXPECT_EQ(s.ErrorCode(), -1);
  s.Reset();
  // The value 1 is byte 0 of the pattern (byte 8 would be 105), so reading resumes at the start
  // after Reset.
  EXPECT_EQ(s.ReadByte(), 1);
  TCustomBufStream bad(&target, -5, true, false);
  // A negative size is refused by the constructor, and ErrorCode() carries the size itself.
  EXPECT_EQ(bad.Status(), -2);
  EXPECT_EQ(bad.ErrorCode(), -5);
}

// Random reads, writes, seeks and truncations agree with a memory stream, for buffer
// sizes around the sizes of the requests.
TEST(BufStream, AgreesWithAMemoryStream) {
  // Requests run from 1 to 150 bytes: 16 and 64 meet both smaller and larger ones, 5000 only
  // smaller ones, and 0 has no buffer at all.
  for (int32_t bufSize : {0, 1, 16, 64, 5000}) {
    // A fixed seed per buffer size makes a failing step repeatable.
    std::mt19937 rng(1234 + bufSize);
    TBytesStream target(Pattern(300));
    TCustomBufStream s(&target, bufSize, true, false);
    TMemStream model;
    Bytes init = Pattern(300);
    model.Write(init.data(), 300);
    model.Seek(0);
    for (int step = 0; step < 3000; ++step) {
      int op = static_cast<int>(rng() % 10);
      int64_t size = model.GetSize();
      if (op < 3) {
        // Positions reach up to 199 bytes past the end, so later writes also have to extend the
        // file across a hole. The added 200 keeps the divisor above zero when the size is 0.
        int64_t pos = static_cast<int64_t>(rng() % static_cast<uint32_t>(size + 200));
        s.Seek(pos);
        model.Seek(pos);
      } else if (op < 6) {
        int32_t n = static_cast<int32_t>(rng() % 150) + 1;
        Bytes data(static_cast<size_t>(n));
        for (auto& b : data) b = static_cast<uint8_t>(rng());
        s.Write(data.data(), n);
        model.Write(data.data(), n);
      } else if (op < 9) {
        int64_t pos = model.GetPos();
        int32_t n = static_cast<int32_t>(rng() % 150) + 1;
        // A read past the end would set an error status and spoil the later checks, so the count
        // is cut to what is left. At or beyond the end nothing is left and the step is skipped.
        if (pos + n > size) n = static_cast<int32_t>(size - pos);
        if (n <= 0) continue;
        Bytes a(static_cast<size_t>(n)), b(static_cast<size_t>(n));
        s.Read(a.data(), n);
        model.Read(b.data(), n);
        ASSERT_EQ(a, b) << "buffer " << bufSize << " step " << step;
      } else if (rng() % 4 == 0) {
        // About one step in 40 gets here, with the position possibly beyond the end.
        s.Truncate();
        model.Truncate();
      } else {
        s.Flush();
      }
      ASSERT_EQ(s.Status(), 0) << "buffer " << bufSize << " step " << step;
      ASSERT_EQ(s.GetSize(), model.GetSize()) << "buffer " << bufSize << " step " << step;
      ASSERT_EQ(s.GetPos(), model.GetPos());
    }
    s.Flush();
    Bytes all = model.ByteArray();
    // Cuts off whatever the array holds beyond the logical size, so that only stream content is
    // compared.
    all.resize(static_cast<size_t>(model.GetSize()));
    EXPECT_EQ(target.Bytes(), all) << "buffer " << bufSize;
  }
}

class DosStreamFiles : public testing::Test {
protected:
  void SetUp() override {
    // The address of the fixture in the name keeps apart fixtures that exist at the same time.
    Dir = std::filesystem::temp_directory_path() /
          ("tbx_bufstreams_" + std::to_string(reinterpret_cast<uintptr_t>(this)));
    std::filesystem::create_directories(Dir);
  }
  void TearDown() override { std::filesystem::remove_all(Dir); }
  std::u16string PathOf(const char* Name) const { return (Dir / Name).u16string(); }
  std::filesystem::path Dir;
};

TEST_F(DosStreamFiles, MissingFile) {
  TBufStream s(PathOf("missing.dat"), 2, 4096);
  EXPECT_EQ(s.Status(), -2);
  try {
    // The same failed open raises here because aExceptOnError is true; TBufStream passes false.
    TDosStream d(PathOf("missing.dat"), 2, 4096, true);
    FAIL();
  } catch (const EBaseStream& e) {
    EXPECT_EQ(e.Message(), u"TDosStream: Cannot initialize stream");
  }
  EXPECT_EQ(TBufStream(PathOf("x"), 7, 4096).Status(), -2); // unknown mode
}

TEST_F(DosStreamFiles, WriteThenReadLines) {
  {
    TBufStream w(PathOf("lines.txt"), 1, 4096);
    ASSERT_EQ(w.Status(), 0);
    w.WriteTextStringA("first");
    w.WriteTextStringA("second line");
    w.WriteTextExactA("last");
    EXPECT_EQ(w.GetFName(), PathOf("lines.txt"));
  }
  // 5 + 2 for the first line, 11 + 2 for the second and 4 for the last, which has no line end: 24.
  EXPECT_EQ(std::filesystem::file_size(Dir / "lines.txt"), 24u);
  // A buffer of 8 bytes is shorter than the second line, so reading that line needs more than one
  // fill.
  TBufStream r(PathOf("lines.txt"), 2, 8);
  EXPECT_NE(r.GetFTime(), 0);
  uint64_t ft = 0;
  EXPECT_TRUE(r.GetWriteTime(ft));
  EXPECT_GT(ft, 116444736000000000ULL); // after 1970
  EXPECT_EQ(r.ReadTextStringA(), "first");
  auto twin = r.Clone();
  ASSERT_TRUE(twin);
  // The clone takes over the position, 7 bytes in after "first" and its line end, and from there
  // moves independently of the original.
  EXPECT_EQ(twin->GetPos(), 7);
  EXPECT_EQ(r.ReadTextStringA(), "second line");
  EXPECT_EQ(r.ReadTextStringA(), "last");
  EXPECT_TRUE(r.EOf());
  EXPECT_EQ(twin->ReadTextStringA(), "second line");
  r.WriteByte(1); // read-only file: fails when the buffer reaches it
  r.Flush();
  EXPECT_EQ(r.Status(), -4);
}

TEST_F(DosStreamFiles, SharingAndDeleteOnClose) {
  {
    TBufStream owner(PathOf("locked.dat"), 1, 4096); // shares nothing
    ASSERT_EQ(owner.Status(), 0);
    TBufStream other(PathOf("locked.dat"), 2, 4096);
    EXPECT_EQ(other.Status(), -2);
  }
  {
    // Both opens pass the same two sharing flags, and the second succeeds while the first is still
    // open.
    TBufStream shared(PathOf("shared.dat"), 1 | 0x100 | 0x200, 4096);
    TBufStream reader(PathOf("shared.dat"), 2 | 0x100 | 0x200, 4096);
    EXPECT_EQ(reader.Status(), 0);
  }
  {
    TBufStream temp(PathOf("temp.dat"), 1 | 0x20000 | 0x10000, 4096);
    ASSERT_EQ(temp.Status(), 0);
    temp.WriteInt32(5);
    temp.Flush();
    EXPECT_EQ(temp.Status(), 0);
  }
  // The file was there while the stream lived; closing it is what removed it.
  EXPECT_FALSE(std::filesystem::exists(Dir / "temp.dat"));
}

TEST_F(DosStreamFiles, TruncateAndReopenForWriting) {
  {
    TBufStream w(PathOf("t.dat"), 1, 64);
    Bytes data = Pattern(500);
    w.Write(data.data(), 500);
    w.Seek(123);
    // Cuts at the current position, so the Seek to 123 decides the new length.
    w.Truncate();
    EXPECT_EQ(w.GetSize(), 123);
  }
  EXPECT_EQ(std::filesystem::file_size(Dir / "t.dat"), 123u);
  {
    // Mode 4 keeps the existing content, which lets the integer land at 123, right after the old
    // data.
    TBufStream a(PathOf("t.dat"), 4, 64);
    a.Seek(a.GetSize());
    a.WriteInt32(-1);
  }
  TBufStream r(PathOf("t.dat"), 2, 64);
  r.Seek(123);
  EXPECT_EQ(r.ReadInt32(), -1);
  EXPECT_NE(r.Handle(), nullptr);
}

} // namespace

namespace {

TEST_F(DosStreamFiles, HandleBufStreamOverAnOpenFile) {
  plat::TFileHandle h = plat::OpenFileByMode(PathOf("h.dat"), 1);
  ASSERT_NE(h, nullptr);
  {
    THandleBufStream s(h, 16);
    EXPECT_EQ(s.Handle(), h);
    // Takes 15 bytes, a 2-byte length and 13 characters, which fit the 16-byte buffer. The read
    // below must therefore see data that may not have reached the file yet.
    s.WriteStringA("over a handle");
    s.Seek(0);
    EXPECT_EQ(s.ReadStringA(), "over a handle");
  } // the stream leaves the handle open
  // Asks the file itself, after the stream is gone, so the 15 bytes must have been written out by
  // then.
  EXPECT_EQ(plat::SeekFileHandle(h, 0, TSeekOrigin::soEnd), 15);
  plat::CloseFileHandle(h);

  // A null handle is reported through the status, without an exception.
  THandleBufStream none(nullptr, 16);
  EXPECT_EQ(none.Status(), -2);
}

} // namespace
