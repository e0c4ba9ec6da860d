// Test helpers of the connection-table lines: a text file reading given bytes, one writing
// into memory, and the V2000 text of small molecules built field by field in the format's
// columns (independently of the writer under test).
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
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

// An atom line's fields: coordinates, symbol, the mass difference and the charge code of the
// atom block (4 - charge for -3..3, 0 none).
struct TFileAtom {
  double X = 0, Y = 0;
  const char* Symbol = "C";
  int MassDiff = 0, ChargeCode = 0;
};
// A bond line's fields: atom numbers, bond type and stereo.
struct TFileBond {
  int A = 0, B = 0, Order = 1, Stereo = 0;
};

// The header block of a molfile named Name: the name, the program line, an empty comment.
inline std::string V2000Header(std::string_view Name = "test",
                               std::string_view Program = "  -ISIS-  01012412002D") {
  return std::string(Name) + '\n' + std::string(Program) + "\n\n";
}
inline std::string V2000CountsLine(int Atoms, int Bonds) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%3d%3d  0  0  0  0  0  0  0  0999 V2000\n", Atoms, Bonds);
  return buf;
}
inline std::string V2000AtomLine(const TFileAtom& A) {
  char buf[128];
  std::snprintf(buf, sizeof buf, "%10.4f%10.4f%10.4f %-3s%2d%3d  0  0  0  0  0  0  0  0  0  0\n",
                A.X, A.Y, 0.0, A.Symbol, A.MassDiff, A.ChargeCode);
  return buf;
}
inline std::string V2000BondLine(const TFileBond& B) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%3d%3d%3d%3d  0  0  0\n", B.A, B.B, B.Order, B.Stereo);
  return buf;
}

// A V2000 molfile (LF line ends) of the atoms and bonds with the given property lines before
// "M  END".
inline std::string MolFile2000(const std::vector<TFileAtom>& Atoms,
                               const std::vector<TFileBond>& Bonds, std::string_view Props = {},
                               std::string_view Header = {}) {
  std::string s = Header.empty() ? V2000Header() : std::string(Header);
  s += V2000CountsLine(static_cast<int>(Atoms.size()), static_cast<int>(Bonds.size()));
  for (const TFileAtom& a : Atoms) s += V2000AtomLine(a);
  for (const TFileBond& b : Bonds) s += V2000BondLine(b);
  return s + std::string(Props) + "M  END\n";
}

// A Kekule phenyl (atoms 1-6) whose seventh atom, Seventh, is bonded to ring atom 6, with the
// given property lines (LF line ends).
inline std::string PhenylWith(const char* Seventh, std::string_view Props) {
  return MolFile2000({{0, 1.4f, "C"},
                      {1.2124f, 0.7f, "C"},
                      {1.2124f, -0.7f, "C"},
                      {0, -1.4f, "C"},
                      {-1.2124f, -0.7f, "C"},
                      {-1.2124f, 0.7f, "C"},
                      {-2.4f, 1.4f, Seventh}},
                     {{1, 2, 2}, {2, 3, 1}, {3, 4, 2}, {4, 5, 1}, {5, 6, 2}, {6, 1, 1}, {6, 7, 1}}, Props);
}

// HO-(CH2)n-OH with its methylenes drawn out as a multiple group of n copies of one.
inline std::string AlkanediolMul(int32_t N) {
  std::vector<TFileAtom> atoms;
  for (int32_t i = 0; i < N + 2; ++i)
    atoms.push_back({1.3 * i, 0.75 * (i % 2), i == 0 || i == N + 1 ? "O" : "C"});
  std::vector<TFileBond> bonds;
  for (int32_t i = 1; i <= N + 1; ++i) bonds.push_back({i, i + 1});
  std::string props = "M  STY  1   1 MUL\n";
  char line[160];
  for (int32_t k = 0; k < N; k += 15) {
    std::snprintf(line, sizeof line, "M  SAL   1%3d", std::min(15, N - k));
    props += line;
    for (int32_t a = k; a < std::min(N, k + 15); ++a) {
      std::snprintf(line, sizeof line, "%4d", a + 2);
      props += line;
    }
    props += "\n";
  }
  std::snprintf(line, sizeof line, "M  SPA   1  1   2\nM  SBL   1  2   1%4d\nM  SMT   1 %d\n",
                N + 1, N);
  props += line;
  std::snprintf(line, sizeof line,
                "M  SDI   1  4    0.6500   -0.5000    0.6500    1.2500\n"
                "M  SDI   1  4%10.4f    1.2500%10.4f   -0.5000\n",
                1.3 * N + 0.65, 1.3 * N + 0.65);
  return MolFile2000(atoms, bonds, props + line, "alkanediol\n\n\n");
}

} // namespace ctftest
