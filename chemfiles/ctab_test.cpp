#include "chemfiles/ctab.h"

#include <gtest/gtest.h>

#include "chemfiles/ctfile_testutil.h"
#include "chemfiles/sdread_fixtures.h"
#include "molecule/coordmol.h"
#include "platform/unicode.h"

namespace {

using ctftest::TTextIn;
using ctftest::TTextOut;
using ctftest::WithCRLF;

// The connection table of a molfile fixture: its text from the counts line on.
std::string TableText(std::string_view Molfile) {
  size_t p = 0;
  for (int i = 0; i < 3; ++i) p = Molfile.find('\n', p) + 1;
  return std::string(Molfile.substr(p));
}

std::unique_ptr<TCTab> ReadTable(std::string_view Text) {
  TTextIn in(Text);
  TCTFLineReader r;
  return TCTab::Read(in.F, false, r);
}

TEST(CTab, ReadsBlocksAndWritesThemBackUnchanged) {
  for (std::string_view fixture : {sdtest::k_ethanol, sdtest::k_glycine_zwitterion,
                                   sdtest::k_methane_d1}) {
    std::string text = WithCRLF(TableText(fixture));
    SCOPED_TRACE(text);
    auto t = ReadTable(text);
    EXPECT_EQ(t->AtomLineCount(), t->CountsLine->Atoms);
    EXPECT_EQ(t->BondLineCount(), t->CountsLine->Bonds);
    TTextOut out;
    t->Write(out.F, false);
    EXPECT_EQ(out.Text(), text);
  }
  auto t = ReadTable(TableText(sdtest::k_glycine_zwitterion));
  int32_t charge = 0;
  EXPECT_TRUE(t->GetProperty(ChargeKey, 5, charge));
  EXPECT_EQ(charge, -1);
  EXPECT_EQ(TrimStr(t->AtomLine(1)->Symbol), u"N");
  EXPECT_EQ(t->AtomLine(6), nullptr);
  EXPECT_EQ(t->BondLine(3)->BondType, 2);
  EXPECT_EQ(t->BondLine(4)->BondType, 1);
}

TEST(CTab, DamagedTablesFail) {
  const std::string atom = "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n";
  struct Case {
    const char* What;
    std::string Text;
  } cases[] = {
      {"no counts line", ""},
      {"negative atom count", " -1  0  0  0  0  0  0  0  0  0999 V2000\n" + atom + "M  END\n"},
      {"negative bond count", "  1 -2  0  0  0  0  0  0  0  0999 V2000\n" + atom + "M  END\n"},
      {"truncated atom block", "  3  0  0  0  0  0  0  0  0  0999 V2000\n" + atom},
      {"counts 999 over two lines", "999  0  0  0  0  0  0  0  0  0999 V2000\n" + atom + atom},
      {"short atom line", "  1  0  0  0  0  0  0  0  0  0999 V2000\n    0.0000    0.0000  C\n"},
      {"missing bond line", "  1  1  0  0  0  0  0  0  0  0999 V2000\n" + atom},
      {"missing text line", "  0  0  0  0  0  1  0  0  0  0999 V2000\nfirst\n"},
      {"alias without text", "  1  0  0  0  0  0  0  0  0  0999 V2000\n" + atom + "A    1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    EXPECT_THROW(ReadTable(c.Text), EFail);
  }
}

// A text's own line is free text: one that begins as a property line or a data item does
// not end the table; the record's end does.
TEST(CTab, TextLinesMayBeginAsOtherLines) {
  const std::string counts = "  0  0  0  0  0  1  0  0  0  0999 V2000\n";
  const std::string at = "    1.0000    2.0000\n";
  for (const char* text : {"> 95 % pure", "M  made by hand"}) {
    SCOPED_TRACE(text);
    auto t = ReadTable(counts + at + text + "\nM  END\n");
    ASSERT_NE(t->STextBlock, nullptr);
    ASSERT_EQ(t->STextBlock->Count(), 2);
    EXPECT_EQ(*t->STextBlock->Cell(1), plat::Utf8ToUtf16(text));
  }
  EXPECT_THROW(ReadTable(counts + at + "$$$$\n"), EFail);
  EXPECT_THROW(ReadTable(counts + "M  END\n"), EFail);
}

TEST(CTab, SuperfluousAliasesGoOnlyWhenEveryAtomHasOne) {
  const std::string head = "  2  1  0  0  0  0  0  0  0  0999 V2000\n"
                           "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
                           "    1.0000    0.0000    0.0000 Cl  0  0  0  0  0  0  0  0  0  0  0  0\n"
                           "  1  2  1  0  0  0  0\n";
  auto all = ReadTable(head + "A    1\nc1\nA    2\nCL2\nM  END\n");
  EXPECT_EQ(all->GetAtomAlias(1), u"");
  EXPECT_EQ(all->GetAtomAlias(2), u"");
  auto one = ReadTable(head + "A    1\nC1\nA    2\nOMe\nM  END\n");
  EXPECT_EQ(one->GetAtomAlias(1), u"C1");
  EXPECT_EQ(one->GetAtomAlias(2), u"OMe");
}

TEST(CTab, QueriesOfLinesAndProperties) {
  const std::string text = "  2  1  0  0  0  0  0  0  0  0999 V2000\n"
                           "    0.0000    0.0000    0.0000 C   0  0  0  0  0 15  0  0  0  0  0  0\n"
                           "    1.0000    0.0000    0.5000 C   0  0  0  0  0  3  0  0  0  0  0  0\n"
                           "  1  2  4  0  0  0  0\n"
                           "M  END\n";
  auto t = ReadTable(text);
  int32_t v = -1;
  EXPECT_TRUE(t->GetValence(1, v));
  EXPECT_EQ(v, 0);
  EXPECT_TRUE(t->GetValence(2, v));
  EXPECT_EQ(v, 3);
  EXPECT_FALSE(t->GetValence(3, v));
  EXPECT_TRUE(t->AromaExist());
  EXPECT_FALSE(t->PlainAdv()) << "Z differs";

  auto flat = ReadTable(TableText(sdtest::k_ethanol));
  EXPECT_TRUE(flat->PlainAdv());
  EXPECT_FALSE(flat->AromaExist());
  flat->SetProperty(MarkushCenterKey, 1, 3);
  EXPECT_FALSE(flat->PlainAdv()) << "a Markush group";

  TCTab empty;
  EXPECT_TRUE(empty.PlainAdv());
  EXPECT_FALSE(empty.GetIsotope(1, v));
  empty.SetIsotope(1, 13);
  EXPECT_TRUE(empty.GetIsotope(1, v));
  EXPECT_EQ(v, 13);
  for (int i = 0; i < MaxCountField; ++i) EXPECT_TRUE(empty.InsertAtom(std::make_unique<TAtomLine>()));
  EXPECT_FALSE(empty.InsertAtom(std::make_unique<TAtomLine>()));
  EXPECT_EQ(empty.AtomLineCount(), MaxCountField);
}

TEST(CTab, CopyIsDeep) {
  auto t = ReadTable(TableText(sdtest::k_glycine_zwitterion));
  auto c = TCTab::Copy(t.get());
  t->AtomLine(1)->Symbol = u"S  ";
  t->SetProperty(ChargeKey, 5, -2);
  EXPECT_EQ(TrimStr(c->AtomLine(1)->Symbol), u"N");
  int32_t charge = 0;
  EXPECT_TRUE(c->GetProperty(ChargeKey, 5, charge));
  EXPECT_EQ(charge, -1);
  EXPECT_EQ(c->CountsLine->CTab, c.get());
  EXPECT_THROW(TCTab::Copy(nullptr), EFail);
}

TEST(CTab, V3000CountsLineGivesNoV3000TableYet) {
  auto t = ReadTable("  0  0  0  0  0  0  0  0  0  0999 V3000\n"
                     "M  V30 BEGIN CTAB\nM  V30 COUNTS 0 0 0 0 0\nM  V30 END CTAB\nM  END\n");
  EXPECT_TRUE(t->ExtendedMolfile());
  EXPECT_FALSE(t->HasV3000Table());
  EXPECT_TRUE(t->PlainAdv());
}

TEST(CTab, CoordinatesToAndFromACoordinateMolecule) {
  // Ethanol's lines: (0, 0), (1.299, 0.75), (2.598, 0); the molecule's Y points down.
  auto t = ReadTable(TableText(sdtest::k_ethanol));
  T3DCoordMolecule m;
  m.ResizeCoordArray(3);
  t->AtomLine(3)->Z = 0.5f;
  t->ApplyCoordTo3DCoordMol(&m);
  EXPECT_FLOAT_EQ(m.Coord(1)->X, 1.299f);
  EXPECT_FLOAT_EQ(m.Coord(1)->Y, -0.75f);
  EXPECT_FLOAT_EQ(m.Coord(2)->X, 2.598f);
  EXPECT_FLOAT_EQ(m.Coord(2)->Z, 0.5f);

  // A removed centre's line is passed over both ways; points run out before lines.
  t->AtomLine(2)->DeletedInTMolecule = true;
  T3DCoordMolecule two;
  two.ResizeCoordArray(1);
  t->ApplyCoordTo3DCoordMol(&two);
  EXPECT_FLOAT_EQ(two.Coord(0)->X, 0);
  *m.Coord(0) = {5, 6, 7};
  *m.Coord(1) = {8, 9, 10};
  t->GetCoordFrom3DCoordMol(&m);
  EXPECT_FLOAT_EQ(t->AtomLine(1)->Y, -6);
  EXPECT_FLOAT_EQ(t->AtomLine(2)->X, 1.299f) << "the centre's line keeps its place";
  EXPECT_FLOAT_EQ(t->AtomLine(3)->X, 8);
  EXPECT_FLOAT_EQ(t->AtomLine(3)->Y, -9);
  EXPECT_FLOAT_EQ(t->AtomLine(3)->Z, 10);
  two.ResizeCoordArray(0);
  t->GetCoordFrom3DCoordMol(&two);
  EXPECT_FLOAT_EQ(t->AtomLine(1)->X, 5) << "no point, no change";
  t->GetCoordFrom3DCoordMol(nullptr);
  t->ApplyCoordTo3DCoordMol(nullptr);
}

} // namespace
