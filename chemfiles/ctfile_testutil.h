// Test helpers of the connection-table lines: a text file reading given bytes, one writing
// into memory, and V2000 texts made to measure.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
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

// HO-(CH2)n-OH with its methylenes drawn out as a multiple group of n copies of one.
inline std::string AlkanediolMul(int32_t N) {
  std::string t = "alkanediol\n\n\n";
  char line[512];
  std::snprintf(line, sizeof line, "%3d%3d  0  0  0  0  0  0  0  0999 V2000\n", N + 2, N + 1);
  t += line;
  for (int32_t i = 0; i < N + 2; ++i) {
    std::snprintf(line, sizeof line, "%10.4f%10.4f    0.0000 %-3s 0  0  0  0  0  0  0  0  0  0  0  0\n",
                  1.3 * i, 0.75 * (i % 2), i == 0 || i == N + 1 ? "O" : "C");
    t += line;
  }
  for (int32_t i = 1; i <= N + 1; ++i) {
    std::snprintf(line, sizeof line, "%3d%3d  1  0  0  0  0\n", i, i + 1);
    t += line;
  }
  t += "M  STY  1   1 MUL\n";
  for (int32_t k = 0; k < N; k += 15) {
    std::snprintf(line, sizeof line, "M  SAL   1%3d", std::min(15, N - k));
    t += line;
    for (int32_t a = k; a < std::min(N, k + 15); ++a) {
      std::snprintf(line, sizeof line, "%4d", a + 2);
      t += line;
    }
    t += "\n";
  }
  std::snprintf(line, sizeof line, "M  SPA   1  1   2\nM  SBL   1  2   1%4d\nM  SMT   1 %d\n", N + 1, N);
  t += line;
  std::snprintf(line, sizeof line, "M  SDI   1  4    0.6500   -0.5000    0.6500    1.2500\n"
                                   "M  SDI   1  4%10.4f    1.2500%10.4f   -0.5000\nM  END\n",
                1.3 * N + 0.65, 1.3 * N + 0.65);
  return t + line;
}

} // namespace ctftest
