#include "chemfiles/textfile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "chemfiles/ctfile_testutil.h"

using ctftest::ContentOf;

// A namespace of this file's own: its names meet others' in the batched build.
namespace textfiletest {

std::unique_ptr<TMemStream> StreamOf(std::string_view Bytes) {
  auto s = std::make_unique<TMemStream>();
  if (!Bytes.empty()) s->Write(Bytes.data(), static_cast<int32_t>(Bytes.size()));
  s->Seek(0);
  return s;
}

// Reads up to MaxLines lines (all when negative), closes, and gives the lines.
std::vector<std::string> ReadLines(TBaseStream& S, int MaxLines = -1) {
  TTextFile f;
  EXPECT_TRUE(AssignTextStream(f, &S));
  f.Reset();
  EXPECT_EQ(f.IOResult(), 0);
  std::vector<std::string> lines;
  std::string line;
  while ((MaxLines < 0 || static_cast<int>(lines.size()) < MaxLines) && !f.Eof()) {
    f.ReadLine(line);
    lines.push_back(line);
  }
  f.Close();
  EXPECT_EQ(f.IOResult(), 0);
  return lines;
}

using Lines = std::vector<std::string>;

TEST(TextFile, LineEndsAndTheEndOfFileByte) {
  struct Row {
    const char* Name;
    std::string Input;
    Lines Expected;
  };
  const Row rows[] = {
      {"LF only", "one\ntwo\nthree\n", {"one", "two", "three"}},
      {"CR LF", "one\r\ntwo\r\n", {"one", "two"}},
      {"CR only", "one\rtwo", {"one", "two"}},
      {"CR CR LF is one line end", "one\r\r\ntwo", {"one", "two"}},
      {"CR CR x is two line ends", "one\r\rtwo", {"one", "", "two"}},
      {"CR CR at the end", "one\r\r", {"one", ""}},
      {"LF CR is two line ends", "one\n\rtwo", {"one", "", "two"}},
      {"byte 26 inside a line", std::string("ab\x1A" "cd\r\n", 7), {"abcd"}},
      {"byte 26 alone at the end", std::string("ab\r\n\x1A", 5), {"ab"}},
      {"last line without line end", "a\r\nb", {"a", "b"}},
      {"empty lines", "\r\n\r\n", {"", ""}},
      {"empty stream", "", {}},
      {"byte 0 kept", std::string("a\0b", 3), {std::string("a\0b", 3)}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    auto s = StreamOf(row.Input);
    EXPECT_EQ(ReadLines(*s), row.Expected);
  }
}

TEST(TextFile, CloseLeavesTheStreamAfterTheLastLineRead) {
  struct Row {
    const char* Name;
    std::string Input;
    int64_t Expected; // first byte of the third line
  };
  const Row rows[] = {
      {"CR LF", "one\r\ntwo\r\nthree\r\n", 10},
      {"LF", "one\ntwo\nthree\n", 8},
      {"CR CR LF", "one\r\r\ntwo\r\r\nthree", 12},
      {"CR", "one\rtwo\rthree", 8},
      {"byte 26 before the third line", "one\r\ntwo\r\n\x1Athree", 10},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    auto s = StreamOf(row.Input);
    EXPECT_EQ(ReadLines(*s, 2), (Lines{"one", "two"}));
    EXPECT_EQ(s->GetPos(), row.Expected);
    // The next record comes from the same stream.
    EXPECT_EQ(ReadLines(*s), (Lines{"three"}));
  }
}

// The lines and, after each, the position after its line end, by a plain reading of the rules.
void ReferenceSplit(const std::string& In, Lines& Out, std::vector<int64_t>& Ends) {
  std::string cur;
  size_t i = 0;
  while (i < In.size()) {
    char c = In[i++];
    if (c == '\r' || c == '\n') {
      if (c == '\r') {
        if (i < In.size() && In[i] == '\n')
          i += 1;
        else if (i + 1 < In.size() && In[i] == '\r' && In[i + 1] == '\n')
          i += 2;
      }
      Out.push_back(cur);
      Ends.push_back(static_cast<int64_t>(i));
      cur.clear();
    } else if (c != 26) {
      cur += c;
    }
  }
  bool onlyDropped = true;
  for (size_t k = Ends.empty() ? 0 : static_cast<size_t>(Ends.back()); k < In.size(); ++k)
    if (In[k] != 26) onlyDropped = false;
  if (!onlyDropped) {
    Out.push_back(cur);
    Ends.push_back(static_cast<int64_t>(In.size()));
  }
}

TEST(TextFile, LongRandomTextAcrossManyBuffers) {
  std::mt19937 rng(7);
  const char alphabet[] = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', '\r', '\n', 26};
  // From lines longer than the buffer to runs of line ends, so that buffers end everywhere;
  // with byte 26 and without (a buffer without one holds the stream's bytes as they are).
  const double special[] = {0.0002, 0.02, 0.2, 0.6};
  for (int round = 0; round < 8; ++round) {
    SCOPED_TRACE(round);
    std::bernoulli_distribution isSpecial(special[round % 4]);
    const uint32_t specials = round < 4 ? 3 : 2;
    std::string in;
    for (int k = 0; k < 30000; ++k)
      in += isSpecial(rng) ? alphabet[8 + rng() % specials] : alphabet[rng() % 8];
    Lines expected;
    std::vector<int64_t> ends;
    ReferenceSplit(in, expected, ends);
    auto s = StreamOf(in);
    EXPECT_EQ(ReadLines(*s), expected);
    // Positions after some of the lines.
    for (size_t n : {size_t{1}, expected.size() / 3, expected.size() / 2}) {
      if (n == 0) continue;
      auto s2 = StreamOf(in);
      ReadLines(*s2, static_cast<int>(n));
      EXPECT_EQ(s2->GetPos(), ends[n - 1]) << "after " << n << " lines";
    }
  }
}

// Every line end placed across every place a buffer can end, in text with and without byte
// 26: one line end each, the stream left after it.
TEST(TextFile, LineEndsWhereTheBufferEnds) {
  for (const char* end : {"\r\n", "\r\r\n", "\r\r", "\r", "\n", "\n\r", "\r\r\r\n"})
    for (const char* head : {"", "\x1A"})
      for (int len = TextBufSize - 5; len <= TextBufSize + 2; ++len) {
        const std::string in = head + std::string(static_cast<size_t>(len), 'a') + end + "b\nc";
        SCOPED_TRACE(testing::Message() << len << " " << testing::PrintToString(std::string(end)));
        Lines expected;
        std::vector<int64_t> ends;
        ReferenceSplit(in, expected, ends);
        auto s = StreamOf(in);
        EXPECT_EQ(ReadLines(*s), expected);
        auto s2 = StreamOf(in);
        ReadLines(*s2, 1);
        EXPECT_EQ(s2->GetPos(), ends[0]);
      }
}

// The view of a line is the line ReadLine gives, also where the line runs over the end of
// the buffer or its CR LF is split between two fills, and the file keeps its position.
TEST(TextFile, LineViewsAreTheLinesAcrossBuffers) {
  std::mt19937 rng(11);
  std::string in;
  // Line lengths around the buffer's size and its halves, so that lines end everywhere.
  for (int k = 0; k < 60; ++k) {
    const int len = static_cast<int>(rng() % (TextBufSize * 2 + 3));
    for (int i = 0; i < len; ++i) in += static_cast<char>('a' + rng() % 26);
    static const char* const ends[] = {"\r\n", "\n", "\r", "\r\r\n"};
    in += ends[rng() % 4];
  }
  Lines expected;
  std::vector<int64_t> ends;
  ReferenceSplit(in, expected, ends);
  auto s = StreamOf(in);
  TTextFile f;
  ASSERT_TRUE(AssignTextStream(f, s.get()));
  f.Reset();
  std::string byCopy;
  const size_t half = expected.size() / 2;
  for (size_t n = 0; n < half; ++n) {
    SCOPED_TRACE(n);
    ASSERT_FALSE(f.Eof());
    if (n % 2) {
      f.ReadLine(byCopy);
      EXPECT_EQ(byCopy, expected[n]);
    } else {
      EXPECT_EQ(f.ReadLineView(), expected[n]);
    }
  }
  f.Close();
  EXPECT_EQ(f.IOResult(), 0);
  EXPECT_EQ(s->GetPos(), ends[half - 1]);
}

TEST(TextFile, WritingEndsLinesWithCRLF) {
  TMemStream s;
  TTextFile f;
  ASSERT_TRUE(AssignTextStream(f, &s));
  f.Rewrite();
  f.WriteLine("abc");
  f.Close();
  EXPECT_EQ(f.IOResult(), 0);
  EXPECT_EQ(ContentOf(s), "abc\r\n");
  EXPECT_EQ(s.GetPos(), 5);

  // Appending to a caller's stream starts at its end; a text beyond the buffer is whole.
  TTextFile g;
  ASSERT_TRUE(AssignTextStream(g, &s));
  g.Append();
  std::string longLine(TextBufSize * 2 + 7, 'x');
  g.Write(longLine);
  g.Close();
  EXPECT_EQ(ContentOf(s), "abc\r\n" + longLine);
}

TEST(TextFile, ModesAndResults) {
  TTextFile f;
  f.Reset();
  EXPECT_EQ(f.IOResult(), ioFileNotAssigned);
  EXPECT_EQ(f.IOResult(), 0); // reading clears it

  auto s = StreamOf("x\r\n");
  ASSERT_TRUE(AssignTextStream(f, s.get()));
  f.WriteLine("no");
  EXPECT_EQ(f.IOResult(), ioFileNotOpen);
  f.Reset();
  f.WriteLine("no");
  EXPECT_EQ(f.IOResult(), ioNotOpenForOutput);
  std::string line;
  f.ReadLine(line);
  EXPECT_EQ(line, "x");
  EXPECT_TRUE(f.Eof());
  f.Close();
  f.Close();
  EXPECT_EQ(f.IOResult(), ioFileNotOpen);

  // No stream, or a stream in error: nothing assigned.
  EXPECT_FALSE(AssignTextStream(f, nullptr));
  TMemStream bad;
  bad.SetStatusValue(-3);
  EXPECT_FALSE(AssignTextStream(f, &bad));
}

TEST(TextFile, IsTextStreamLooksAtTheFirst10240Bytes) {
  std::string text(12000, 'a');
  text[5] = '\t';
  text[6] = 26;
  text[7] = 0;
  auto s = StreamOf(text);
  s->Seek(17);
  EXPECT_TRUE(IsTextStream(*s));
  EXPECT_EQ(s->GetPos(), 17);

  text[10239] = 1;
  EXPECT_FALSE(IsTextStream(*StreamOf(text)));
  text[10239] = 'a';
  text[10240] = 1; // beyond the part looked at
  EXPECT_TRUE(IsTextStream(*StreamOf(text)));
  EXPECT_TRUE(IsTextStream(*StreamOf("")));
}

class TextFileOnDisk : public testing::Test {
protected:
  void SetUp() override {
    Dir = std::filesystem::temp_directory_path() /
          ("tbx_textfile_" + std::to_string(reinterpret_cast<uintptr_t>(this)));
    std::filesystem::create_directories(Dir);
  }
  void TearDown() override { std::filesystem::remove_all(Dir); }
  std::u16string PathOf(const char* Name) const { return (Dir / Name).u16string(); }
  void Put(const char* Name, const std::string& Bytes) const {
    std::ofstream(Dir / Name, std::ios::binary) << Bytes;
  }
  std::string Get(const char* Name) const {
    std::ifstream in(Dir / Name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::filesystem::path Dir;
};

TEST_F(TextFileOnDisk, WriteAppendAndRead) {
  TTextFile f;
  ASSERT_TRUE(AssignTextFileName(f, PathOf("a.mol")));
  f.Rewrite();
  ASSERT_EQ(f.IOResult(), 0);
  f.WriteLine("first");
  f.Close();
  f.Append();
  ASSERT_EQ(f.IOResult(), 0);
  f.WriteLine("second");
  f.Close();
  EXPECT_EQ(f.IOResult(), 0);
  EXPECT_EQ(Get("a.mol"), "first\r\nsecond\r\n");

  f.Reset();
  ASSERT_EQ(f.IOResult(), 0);
  std::string line;
  f.ReadLine(line);
  EXPECT_EQ(line, "first");
  f.ReadLine(line);
  EXPECT_EQ(line, "second");
  EXPECT_TRUE(f.Eof());
  f.Close();
  EXPECT_EQ(f.IOResult(), 0);
}

TEST_F(TextFileOnDisk, FilesThatDoNotOpenGiveTwo) {
  struct Row {
    const char* Name;
    std::u16string Path;
    bool Append;
  };
  Put("binary.mol", std::string("abc\x01xyz", 7));
  Put("text.mol", "abc");
  const std::u16string nul = PathOf("text.mol") + std::u16string(1, u'\0') + u"x";
  const Row rows[] = {
      {"missing", PathOf("missing.mol"), false},
      {"byte 1 near the start", PathOf("binary.mol"), false},
      {"byte 1, appending", PathOf("binary.mol"), true},
      {"empty name", u"", false},
      {"name with a NUL", nul, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    TTextFile f;
    ASSERT_TRUE(AssignTextFileName(f, row.Path));
    if (row.Append)
      f.Append();
    else
      f.Reset();
    EXPECT_EQ(f.IOResult(), ioFileNotFound);
    EXPECT_FALSE(f.IsOpen());
  }
  EXPECT_EQ(Get("binary.mol"), std::string("abc\x01xyz", 7));
}

TEST_F(TextFileOnDisk, ALongNameIsNotCut) {
  // A name of 300 characters whose first 259 name an existing file must not open it.
  std::string dirName(100, 'd');
  std::filesystem::create_directories(Dir / dirName);
  std::u16string base = (Dir / dirName).u16string() + u"/";
  std::u16string longName = base + std::u16string(300 - base.size(), u'n');
  std::u16string cut = longName.substr(0, 259);
  std::ofstream(std::filesystem::path(cut), std::ios::binary) << "existing";
  TTextFile f;
  ASSERT_TRUE(AssignTextFileName(f, longName));
  EXPECT_EQ(f.Name, longName);
  f.Reset();
  EXPECT_EQ(f.IOResult(), ioFileNotFound);
}

} // namespace textfiletest
