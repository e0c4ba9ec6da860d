/*
 * Checks the molecule text form in both directions and the fixed-column atom line. The main table
 * reads a text, counts the atoms and compares what is written back, so one row covers the parser
 * and the writer together. The other tests look at parsed fields directly, at the atom limit, at
 * the column helpers and at a complete atom line with its stereo letters.
 */
#include "molecule/moltext.h"

#include <gtest/gtest.h>

#include <string>

#include "molecule/molbuild_testutil.h"

namespace {

std::u16string Repeat(std::u16string_view S, int32_t N) {
  std::u16string r;
  for (int32_t i = 0; i < N; ++i) r += S;
  return r;
}

// Written differs from Text where input is dropped or put in standard form: "Cl Br" returns as
// "Cl1 Br1", and group items come back in the writer's order whatever order they were given in. A
// new row needs the exact text, blanks included.
TEST(MolText, TextsReadAndWritten) {
  struct TRow {
    const char* Name;
    std::u16string Text;
    int32_t Atoms;
    std::u16string Names; // the atom run part written back
    std::u16string Written; // the whole text written back
  } rows[] = {
      {"empty", u"", 0, u"", u""},
      {"separators only", u";;; ;", 0, u"", u""},
      {"two runs and two bonds", u"C2 O1; Bonds:1-2-1,2-3-2", 3, u"C2 O1",
       u"C2 O1; Bonds:1-2-1,2-3-2"},
      {"group of a missing atom dropped", u"C6;(N=7,X=5)", 6, u"C6", u"C6"},
      {"names with two letters", u"C2 O1 Cl1 C1", 5, u"C2 O1 Cl1 C1", u"C2 O1 Cl1 C1"},
      {"token without count", u"Cl Br", 2, u"Cl1 Br1", u"Cl1 Br1"},
      {"digits only ignored", u"5 C1", 1, u"C1", u"C1"},
      {"zero count", u"C0 N1", 1, u"N1", u"N1"},
      {"count beyond the integers", u"C99999999999 N1", 1, u"N1", u"N1"},
      {"bond to a missing atom", u"C2; Bonds:1-3-1,1-2-x,0-1-1,1-2-2", 2, u"C2",
       u"C2; Bonds:1-2-2"},
      {"query bond not written", u"C2; Bonds:1-2--1", 2, u"C2", u"C2"},
      {"unknown key ignored", u"C1; Foo:1;(N=1,X=5,Q=2)", 1, u"C1", u"C1;(N=1,X=5)"},
      {"group items", u"C2;(N=2,Y=-3,CH=1,ISO=13,VAL=4,RT=2,AL=a1,LN=Ph)", 2, u"C2",
       u"C2;(N=2,Y=-3,CH=1,ISO=13,VAL=4,LN=Ph,AL=a1,RT=2)"},
      {"real coordinates", u"C1;(N=1,ZR=1.5,YR=0,XR=2,5)", 1, u"C1", u"C1;(N=1,XR=2,ZR=1.5)"},
      {"long name with a comma", u"C1;(N=1,LN=a,b)", 1, u"C1", u"C1;(N=1,LN=a)"},
      {"unparsable value", u"C1;(N=1,X=abc,Y=4)", 1, u"C1", u"C1;(N=1,Y=4)"},
      {"group without N first", u"C1;(X=4,N=1)", 1, u"C1", u"C1"},
  };
  // The trace puts the row's name into a failure message, since all rows share the same checks.
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.Name);
    auto m = TMolecule::CreateFromString(r.Text);
    EXPECT_EQ(m->AtomsCount(), r.Atoms);
    EXPECT_EQ(m->AsString(), r.Written);
    EXPECT_EQ(m->AsString().substr(0, r.Names.size()), r.Names);
  }
}

TEST(MolText, ParsedFields) {
  // Covers a lower-case section key and blanks around a bond. "XR=0,25" splits at the comma into
  // XR=0 and a stray "25", after which YR is still read.
  auto m = TMolecule::CreateFromString(u"C2 O1; bonds:1-2-1 , 2-3-2;(N=3,XR=0,25,YR=1.5)");
  ASSERT_EQ(m->AtomsCount(), 3);
  // The stored name is padded to two characters, so a one-letter name is compared with its blank.
  EXPECT_EQ(m->GetName(3), u"O ");
  EXPECT_EQ(m->GetBond(1, 2), 1);
  EXPECT_EQ(m->GetBond(3, 2), 2);
  EXPECT_FLOAT_EQ(m->AtomPtr(2)->Yr, 1.5f);
  // Reading XR and YR fills the numbers without marking the atom as having real coordinates.
  EXPECT_FALSE(m->AtomPtr(2)->HasRealCoord);
}

TEST(MolText, RunsBeyondTheStoredLimitAreIgnored) {
  auto m = TMolecule::CreateFromString(u"C40000 N1");
  EXPECT_EQ(m->AtomsCount(), 1);
  // 32760 atoms leave 7 places: N8 is ignored as a whole, not shortened, and O7 then reaches
  // 32767. The name of the last atom proves which run was taken.
  m = TMolecule::CreateFromString(u"C32760 N8 O7");
  ASSERT_EQ(m->AtomsCount(), 32767);
  EXPECT_EQ(m->GetName(32767), u"O ");
}

TEST(MolText, ColumnFields) {
  struct TRow {
    int32_t Value, Width;
    std::u16string Text;
  } rows[] = {
      {0, 1, u"0"},     {0, 2, u" 0"},       {0, 3, u" 00"}, {0, 5, u"   00"},
      {7, 3, u"  7"},   {1234, 3, u"1234"},  {-5, 2, u"-5"}, {-12, 2, u"-12"},
  };
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.Value);
    EXPECT_EQ(IntToColumn(r.Value, r.Width), r.Text);
  }
  // Columns count from 1: in "ab 7", start 3 and width 2 select " 7". The last three calls return
  // 0 for letters, for a start beyond the text and for blanks.
  EXPECT_EQ(ColumnToInt(u" 12 x", 1, 3), 12);
  EXPECT_EQ(ColumnToInt(u"ab 7", 3, 2), 7);
  EXPECT_EQ(ColumnToInt(u"abc", 1, 3), 0);
  EXPECT_EQ(ColumnToInt(u"12", 5, 3), 0);
  EXPECT_EQ(ColumnToInt(u"   ", 1, 3), 0);
}

TEST(MolText, AtomLine) {
  auto m = MakeMol({u"C", u"C", u"C"}, {{1, 2, bcSingle}, {1, 3, 15}});
  TAtom& a = *m->AtomPtr(0);
  a.nH = 3;
  a.X = 100;
  a.Y = -20;
  // Each neighbour entry takes four characters, so atom 2 with bond digit 5 is "  25" and each of
  // the ten empty entries is " 000". The code 15 shares the digit 5 with the single bond and
  // differs only in its letter, 'd'.
  std::u16string expected = u"  1C 3 0  25  35" + Repeat(u" 000", 10) + u"  100  -20    0" +
                            u"-d" + Repeat(u".", 10);
  EXPECT_EQ(m->GetAtomString(1), expected);
  EXPECT_EQ(Atom2Str(a), expected);
  EXPECT_EQ(m->GetAtomString(4), u"");

  // The stereo letters by stereo digit.
  TAtom b;
  b.Num = 2;
  b.Name = u"N ";
  // The tens digit picks the letter: 1, 2, 3, 6, 4, 5, 7, 0 give d, u, D, D, U, U, -, -. The four
  // unfilled entries add the dots at the end.
  const int32_t codes[] = {15, 25, 35, 65, 45, 55, 75, 5};
  for (int32_t i = 0; i < 8; ++i) b.NB[i] = TNeighbour{i + 1, codes[i], false};
  std::u16string line = Atom2Str(b);
  EXPECT_EQ(line.substr(line.size() - 12), u"duDDUU--....");
}

} // namespace
