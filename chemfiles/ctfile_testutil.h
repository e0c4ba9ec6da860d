// Test helpers of the connection-table lines: a text file reading given bytes, and one
// writing into memory.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "chemfiles/textfile.h"
#include "core/memstreams.h"

namespace ctftest {

// The bytes of a memory stream; the position is kept.
inline std::string ContentOf(TMemStream& S) {
  std::string all(static_cast<size_t>(S.GetSize()), '\0');
  int64_t pos = S.GetPos();
  S.Seek(0);
  if (!all.empty()) S.Read(all.data(), static_cast<int32_t>(all.size()));
  S.Seek(pos);
  return all;
}

// An ASCII text for trace messages.
inline std::string Narrow(std::u16string_view S) { return std::string(S.begin(), S.end()); }

// The text with every LF turned into CR LF.
inline std::string WithCRLF(std::string_view S) {
  std::string r;
  for (char c : S) {
    if (c == '\n') r += '\r';
    r += c;
  }
  return r;
}

// A text file open for input over the given bytes.
struct TTextIn {
  explicit TTextIn(std::string_view Bytes) {
    if (!Bytes.empty()) S.Write(Bytes.data(), static_cast<int32_t>(Bytes.size()));
    S.Seek(0);
    EXPECT_TRUE(AssignTextStream(F, &S));
    F.Reset();
    EXPECT_EQ(F.IOResult(), 0);
  }
  TMemStream S;
  TTextFile F; // closed before the stream goes
};

// A text file open for output into memory.
struct TTextOut {
  TTextOut() {
    EXPECT_TRUE(AssignTextStream(F, &S));
    F.Rewrite();
    EXPECT_EQ(F.IOResult(), 0);
  }
  // What was written so far.
  std::string Text() {
    F.Flush();
    return ContentOf(S);
  }
  // The lines written, each of which must end in CR LF.
  std::vector<std::string> Lines() {
    std::string t = Text();
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t p; (p = t.find("\r\n", start)) != std::string::npos; start = p + 2)
      lines.push_back(t.substr(start, p - start));
    EXPECT_EQ(start, t.size()) << "text after the last line end";
    return lines;
  }
  TMemStream S;
  TTextFile F;
};

} // namespace ctftest
