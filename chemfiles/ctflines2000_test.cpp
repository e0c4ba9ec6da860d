/*
 * Checks atom, bond and counts lines against exact column text, in both directions. Input text
 * goes through a reader into a line object whose fields are compared, and a line object is written
 * to a captured output whose single line is compared. Counts lines also need an owning table, so a
 * fake one supplies block sizes and holds the property block that writing a counts line may create
 * or change. Malformed, short and missing input is covered beside the regular layouts, since some
 * of it raises EFail and some leaves defaults standing.
 */
#include "chemfiles/ctflines2000.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "chemfiles/ctfile_testutil.h"
#include "molecule/moleculs.h"

namespace {

using ctftest::TTextIn;
using ctftest::TTextOut;

// A table with fixed block sizes.
class TFakeTable : public ICountsLineOwner {
public:
  int32_t AtomLineCount() const override { return AtomsN; }
  int32_t BondLineCount() const override { return BondsN; }
  int32_t AtomListLineCount() const override { return AtomListsN; }
  int32_t TextLineCount() const override { return TextLinesN; }
  bool HasV3000Table() const override { return V3000; }
  TPropertiesBlock* PropertiesBlock() override { return Block.get(); }
  void SetPropertiesBlock(std::unique_ptr<TPropertiesBlock> B) override { Block = std::move(B); }

  // Plain numbers, independent of each other and of Block, so a test can tell which of them a
  // written count came from.
  int32_t AtomsN = 0, BondsN = 0, AtomListsN = 0, TextLinesN = 0;
  bool V3000 = false;
  // Starts out null, which lets a test see a counts line create the block during its write; the
  // table owns it from then on.
  std::unique_ptr<TPropertiesBlock> Block;
};

// The one line that Line writes.
template <class L>
std::string Written(L& Line) {
  TTextOut out;
  Line.Write(out.F);
  std::vector<std::string> lines = out.Lines();
  // A non-fatal check, so the return below still has to cope with no lines at all.
  EXPECT_EQ(lines.size(), 1u);
  return lines.empty() ? std::string() : lines[0];
}

TEST(AtomLine, WrittenByColumns) {
  TAtomLine a;
  a.X = 1.5f;
  a.Y = -2.25f;
  a.Symbol = u"Cl";
  std::string line = Written(a);
  EXPECT_EQ(line, "    1.5000   -2.2500    0.0000 Cl  0  0  0  0  0  0  0  0  0  0  0  0");
  EXPECT_EQ(line.size(), 69u);
  // A symbol longer than its three columns is cut, so the fields after it stay in place. Index 31
  // is column 32, and the fourth character compared is the blank that opens MassDiff.
  a.Symbol = u"Abcd";
  EXPECT_EQ(Written(a).substr(31, 4), "Abc ");
}

TEST(AtomLine, EveryFieldReadsAndWritesBack) {
  const std::string line =
      "   -0.4125    0.7145   12.0000 N  -1  3  1  2  1 15  1  2  3 12  1  1";
  TTextIn in(line + "\r\n");
  TCTFLineReader r;
  auto a = TAtomLine::Read(in.F, r);
  EXPECT_FLOAT_EQ(a->X, -0.4125f);
  EXPECT_FLOAT_EQ(a->Y, 0.7145f);
  EXPECT_FLOAT_EQ(a->Z, 12.0f);
  EXPECT_EQ(a->Symbol, u"N  ");
  EXPECT_EQ(a->MassDiff, -1);
  const int32_t expected[] = {3, 1, 2, 1, 15, 1, 2, 3, 12, 1, 1};
  const int32_t actual[] = {a->Charge,    a->Stereo,        a->Hydrogens,    a->StereoCareBox,
                            a->Valence,   a->H0,            a->ComponentType, a->ComponentNum,
                            a->AAMapping, a->InvRetFlag,    a->ExactChangeFlag};
  // Both arrays follow the column order of the file, so the index in a failure message tells which
  // three-column field went wrong.
  for (int k = 0; k < 11; ++k) EXPECT_EQ(actual[k], expected[k]) << "field " << k;
  EXPECT_EQ(Written(*a), line);
  EXPECT_EQ(Written(*TAtomLine::Copy(a.get())), line);
  EXPECT_THROW(TAtomLine::Copy(nullptr), EFail);
}

TEST(AtomLine, ShortLinesAndOddNumbers) {
  struct Row {
    const char* Name;
    std::string Line;
    bool Ok;
    float X;
    const char16_t* Symbol;
    int32_t Charge;
  };
  // The 34-character row ends just before MassDiff, so its numeric fields keep 0. A comma fails
  // the fixed layout check and is left to the general readers. The value 1.0e+99 parses as a
  // double but is not finite as a float, so X stays 0 while the rest of the line is still read.
  const Row rows[] = {
      {"31 characters", std::string(31, ' '), false, 0, u"", 0},
      {"34 characters", "    1.0000    2.0000    3.0000 Br ", true, 1, u"Br ", 0},
      {"32 characters", "    1.0000    2.0000    3.0000 C", true, 1, u"C", 0},
      {"comma as point", "    1,2500    2.0000    3.0000 O   0  5", true, 1.25f, u"O  ", 5},
      {"letters in a field", "      abcd    2.0000    3.0000 O   0 xx", true, 0, u"O  ", 0},
      {"beyond a single", "   1.0e+99    2.0000    3.0000 C", true, 0, u"C", 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    TTextIn in(row.Line + "\r\n");
    TCTFLineReader r;
    if (!row.Ok) {
      EXPECT_THROW(TAtomLine::Read(in.F, r), EFail);
      continue;
    }
    auto a = TAtomLine::Read(in.F, r);
    EXPECT_FLOAT_EQ(a->X, row.X);
    EXPECT_FLOAT_EQ(a->Z, 3.0f);
    EXPECT_EQ(a->Symbol, row.Symbol);
    EXPECT_EQ(a->Charge, row.Charge);
    EXPECT_EQ(a->Hydrogens, 0);
  }
  TTextIn empty("");
  TCTFLineReader r;
  EXPECT_THROW(TAtomLine::Read(empty.F, r), EFail);
}

// Lines of zero fields, the commonest kind, and the same with one field that is not zero,
// wherever it stands: every field still reads as written.
TEST(AtomLine, ZeroFieldsAndOneThatIsNot) {
  const std::string head = "    0.8660   -1.5000    0.0000 C  ";
  const std::string zeros = " 0  0  0  0  0  0  0  0  0  0  0  0";
  ASSERT_EQ((head + zeros).size(), 69u);
  for (size_t at = 0; at <= zeros.size(); ++at) {
    // at == zeros.size(): all zeros; else the digit at "at" (a field's last column) is 7.
    if (at < zeros.size() && zeros[at] != '0') continue;
    std::string tail = zeros;
    if (at < zeros.size()) tail[at] = '7';
    SCOPED_TRACE(tail);
    // The extra text starts at column 70, after the 35 columns compared with the all-zero tail, so
    // it must not disturb that shortcut either.
    TTextIn in(head + tail + " 9\r\n"); // a column beyond the last field is not read
    TCTFLineReader r;
    auto a = TAtomLine::Read(in.F, r);
    EXPECT_FLOAT_EQ(a->X, 0.866f);
    EXPECT_FLOAT_EQ(a->Y, -1.5f);
    const int32_t fields[] = {a->MassDiff,  a->Charge,     a->Stereo,        a->Hydrogens,
                              a->StereoCareBox, a->Valence, a->H0,          a->ComponentType,
                              a->ComponentNum,  a->AAMapping, a->InvRetFlag, a->ExactChangeFlag};
    for (size_t k = 0; k < std::size(fields); ++k) {
      // MassDiff takes two columns and the others three: k = 0 ends at index 1, k = 1 at 4 and k =
      // 11 at 34, the last character of the tail.
      const size_t last = k == 0 ? 1 : 2 + 3 * k - 1; // the field's last column in tail
      EXPECT_EQ(fields[k], at == last ? 7 : 0) << "field " << k;
    }
  }
}

// Coordinates as writers give them ("%10.4f") and texts just beside that layout: each reads
// as the C library reads its text, to the bit.
TEST(AtomLine, CoordinatesReadAsTheirText) {
  std::vector<std::string> fields = {"    0.0000", "   -0.0000", "   -0.5000", "    -.5000",
                                     "     .5000", "   +1.2500", "99999.9999", "-9999.9999",
                                     "00012.3400", "  1.23456 ", "   1.2345 ", "    1.2345",
                                     "   12.345 ", " - 1.0000 ", "  1 2.0000", "\t  12.3400",
                                     " 1-2.0000 ", "  +-1.0000", "1234-.0000", "   1.23-45"};
  // A sweep of the layout itself.
  for (int32_t i = -200000; i <= 200000; i += 7919) {
    char text[32];
    // The largest magnitude is 200000 * 0.0137 = 2740, and "-2740.0000" just fills ten characters,
    // so no swept text breaks the width asserted below.
    std::snprintf(text, sizeof text, "%10.4f", i * 0.0137);
    fields.push_back(text);
  }
  for (const std::string& f : fields) {
    SCOPED_TRACE("\"" + f + "\"");
    ASSERT_EQ(f.size(), 10u);
    TTextIn in(f + "    2.0000    3.0000 C   0  0\r\n");
    TCTFLineReader r;
    auto a = TAtomLine::Read(in.F, r);
    // The C++ library's reading of the text (blanks around it, a "+" in front allowed).
    const size_t from = f.find_first_not_of(" \t");
    // std::from_chars does not accept a leading plus, so it is stepped over here.
    const char* first = f.data() + from + (f[from] == '+' ? 1 : 0);
    double d = 0;
    const auto [end, ec] = std::from_chars(first, f.data() + f.size(), d);
    // With the plus skipped, "+-1.0000" would read as -1, so a minus right after a plus is
    // refused. Text left after the number must be blank: "1.23-45" stops at the second minus and
    // counts as unreadable.
    const bool whole = ec == std::errc() && (f[from] != '+' || *first != '-') &&
                       std::string_view(end, f.data() + f.size() - end).find_first_not_of(' ') ==
                           std::string_view::npos;
    EXPECT_EQ(a->X, whole ? static_cast<float>(d) : 0.0f);
    // Negative zero compares equal to zero, so only the sign bit shows that "-0.0000" kept its
    // sign.
    EXPECT_EQ(std::signbit(a->X), whole && std::signbit(d));
  }
}

TEST(AtomLine, CoordinatesFromAMoleculeAtom) {
  auto atom = NewAtomRecord(1, u"C");
  atom->X = 250;
  atom->Y = 100;
  atom->Xr = 1.5f;
  atom->Yr = -2.0f;
  atom->Zr = 0.5f;
  TAtomLine a;
  a.Z = 7;
  // X = 0.02 * (250 - 200) = 1 and Y = -0.02 * (100 - 50) = -1; Z keeps the 7 set before.
  a.SetCoordsFromAtom(atom.get(), false, 50, 200, 0.02); // Y points down in drawing units
  EXPECT_FLOAT_EQ(a.X, 1.0f);
  EXPECT_FLOAT_EQ(a.Y, -1.0f);
  EXPECT_FLOAT_EQ(a.Z, 7.0f);
  // Real coordinates ignore both minimums: X = 2 * 1.5, Y = -2 * -2 and Z = 2 * 0.5.
  a.SetCoordsFromAtom(atom.get(), true, 50, 200, 2.0);
  EXPECT_FLOAT_EQ(a.X, 3.0f);
  EXPECT_FLOAT_EQ(a.Y, 4.0f);
  EXPECT_FLOAT_EQ(a.Z, 1.0f);
  a.SetCoordsFromAtom(nullptr, true, 0, 0, 1.0);
  EXPECT_FLOAT_EQ(a.X, 3.0f);
}

TEST(BondLine, WrittenByColumnsAndReadBack) {
  TBondLine b;
  b.FirstAtom = 2;
  b.SecondAtom = 5;
  b.BondType = 1;
  b.Stereo = 6;
  EXPECT_EQ(Written(b), "  2  5  1  6  0  0  0");

  TTextIn in("  1 12  2  3xyz  1  2\r\n  3  4\r\n");
  TCTFLineReader r;
  auto c = TBondLine::Read(in.F, r);
  EXPECT_EQ(c->FirstAtom, 1);
  EXPECT_EQ(c->SecondAtom, 12);
  EXPECT_EQ(c->BondType, 2);
  EXPECT_EQ(c->Stereo, 3);
  EXPECT_EQ(c->NotUsed, u"xyz");
  EXPECT_EQ(c->Topology, 1);
  EXPECT_EQ(c->RCenterStatus, 2);
  EXPECT_EQ(Written(*TBondLine::Copy(c.get())), "  1 12  2  3xyz  1  2");
  // The second line has only six characters. Its numeric fields past them keep their defaults, but
  // NotUsed is assigned whatever was cut, so its default gives way to an empty string.
  auto d = TBondLine::Read(in.F, r); // short lines are not refused
  EXPECT_EQ(d->SecondAtom, 4);
  EXPECT_EQ(d->NotUsed, u"");
  EXPECT_THROW(TBondLine::Read(in.F, r), EFail);
}

TEST(CountsLine, ReadAndWrittenWithTheCountsOfTheBlocks) {
  TFakeTable t;
  TTextIn in("  3  2  0  0  1  0  0  0  0  0999 V2000\r\n");
  TCTFLineReader r;
  auto c = TCountsLine::Read(in.F, r, &t);
  EXPECT_EQ(c->Atoms, 3);
  EXPECT_EQ(c->Bonds, 2);
  EXPECT_TRUE(c->Chiral);
  EXPECT_EQ(c->Props, 999);
  EXPECT_FALSE(c->ExtendedMolfile());

  t.AtomsN = 5;
  t.BondsN = 4;
  t.AtomListsN = 1;
  t.TextLinesN = 4;
  // The counts read from the file are replaced by the table's: 5 atoms, 4 bonds, and 4 text lines
  // make 2 STexts. Props stays 999 although the new block holds a single property.
  EXPECT_EQ(Written(*c), "  5  4  1  0  1  2  0  0  0  0999 V2000");
  ASSERT_TRUE(t.Block);
  EXPECT_EQ(t.Block->Count(), 1);
  EXPECT_EQ(t.Block->Last()->Name, u"M  END");

  // Props other than 999 are the lines of the property block, "M  END" last.
  c->Props = 0;
  // Writing removes the existing "M  END" and adds it again, so it ends up last and is not
  // doubled. The two properties give Props = 2.
  t.Block->SetProperty(u"M  CHG", 1, 1);
  EXPECT_EQ(Written(*c), "  5  4  1  0  1  2  0  0  0  0  2 V2000");
  EXPECT_EQ(t.Block->Count(), 2);
  EXPECT_EQ(t.Block->Last()->Name, u"M  END");
}

TEST(CountsLine, FieldsThatDoNotParseKeepTheirDefaults) {
  TTextIn in("abc  2  0xyz  x  0  0  0  0  0  1\r\n");
  TCTFLineReader r;
  auto c = TCountsLine::Read(in.F, r, nullptr);
  EXPECT_EQ(c->Atoms, 0);
  EXPECT_EQ(c->Bonds, 2);
  EXPECT_EQ(c->Obsolete, u"xyz");
  EXPECT_FALSE(c->Chiral);
  EXPECT_EQ(c->Props, 1);
  // The line stops at column 33, so Version becomes empty instead of keeping the V2000 default.
  EXPECT_EQ(c->Version, u"");
  TTextIn none("");
  EXPECT_THROW(TCountsLine::Read(none.F, r, nullptr), EFail);
}

TEST(CountsLine, LargeCountsKeepTheVersionInPlace) {
  // Without an owner, Write neither touches properties nor recounts, so the values set here reach
  // the text directly.
  TCountsLine c;
  c.Atoms = 12;
  c.Bonds = 11;
  c.Props = 1200;
  c.STexts = 1500;
  c.AtomLists = 1000;
  std::string line = Written(c);
  EXPECT_EQ(line, " 12 11999  0  0999  0  0  0  0999 V2000");
  EXPECT_EQ(line.substr(33, 6), " V2000");

  // The same through a table whose property block holds 1200 lines.
  TFakeTable t;
  t.Block = std::make_unique<TPropertiesBlock>();
  // These 1199 properties and the "M  END" added by the write make 1200. The cap applies to the
  // text only; the Props field keeps the real count.
  for (int32_t i = 1; i <= 1199; ++i) t.Block->Add(TMolProperty::Create(u"M  CHG", 1, i));
  TCountsLine d(&t);
  line = Written(d);
  EXPECT_EQ(d.Props, 1200);
  EXPECT_EQ(line, "  0  0  0  0  0  0  0  0  0  0999 V2000");
}

TEST(CountsLine, V3000Tables) {
  TFakeTable t;
  t.Block = std::make_unique<TPropertiesBlock>();
  t.Block->Add(TMolProperty::InitMEnd());
  t.Block->SetProperty(u"M  CHG", 1, 1);
  TCountsLine c(&t);
  c.Version = V3000Version;
  c.Props = 3;
  t.V3000 = true;
  // An extended version prints 999 whatever Props holds, while the field itself is recounted from
  // the block.
  EXPECT_EQ(Written(c), "  0  0  0  0  0  0  0  0  0  0999 V3000");
  EXPECT_EQ(t.Block->Count(), 1); // "M  END" comes with the V3000 table
  EXPECT_EQ(c.Props, 1);

  // The version alone does not drop "M  END": without a V3000 table in the owner, the write puts
  // it back.
  t.V3000 = false;
  EXPECT_EQ(Written(c), "  0  0  0  0  0  0  0  0  0  0999 V3000");
  EXPECT_EQ(t.Block->Last()->Name, u"M  END");

  // The copy takes its owner from the argument, not from the source line, so it can be detached
  // from the table or moved to another.
  auto copy = TCountsLine::Copy(&c, nullptr);
  EXPECT_EQ(copy->CTab, nullptr);
  EXPECT_EQ(copy->Version, V3000Version);
  EXPECT_THROW(TCountsLine::Copy(nullptr, &t), EFail);
}

} // namespace
