/*
 * Checks reading, checking, renumbering and writing of V3000 connection tables, mainly by feeding
 * small molfile texts through the readers and comparing the table, the molecule or the text
 * written back. There are two ways in: a molfile read and written as a record shows what the table
 * keeps of its text, while a molecule read from the text shows what the atoms and bonds became.
 * Molecules made or changed in memory go the other way, through InitMol into a V3000 table, out as
 * text and back in. The fixture installs the V3000 reader once for the suite, and the cases rely
 * on that. Failing input is expected to raise EFail or a class derived from it, and several cases
 * also compare the message.
 */
#include "chemfiles/ctab3000.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "chemfiles/ctfile_testutil.h"
#include "chemfiles/interop_fixtures.h"
#include "chemfiles/roundtrip_fixtures.h"
#include "chemfiles/sdfmol.h"
#include "chemfiles/sdread_fixtures.h"
#include "chemfiles/v3000_fixtures.h"
#include "molecule/atomparams.h"
#include "molecule/elements.h"
#include "molecule/mol_dataspecialbond.h"

namespace {

using ctftest::TTextIn;
using ctftest::TTextOut;
using ctftest::WithCRLF;

// Common setup and helpers: one pair stays at the level of the molfile record, where the text can
// be compared exactly, and the other goes on to the molecule, where chemistry and refusals show.
class CTab3000 : public testing::Test {
protected:
  // Runs once before the first case of the suite, not before each one, so the installed tables and
  // reader slots are shared state. A case that changed them would affect those after it.
  static void SetUpTestSuite() {
    InitElements();
    InitAtomParams();
    InitCTab3000();
  }
  // Takes down in the reverse order of the setup, so the V3000 reader leaves its slots before the
  // atom parameters go.
  static void TearDownTestSuite() {
    DoneCTab3000();
    DoneAtomParams();
  }
  static std::unique_ptr<TMolFile> ReadMolFile(std::string_view Text) {
    TTextIn in(Text);
    return TMolFile::Read(in.F, false);
  }
  // Returns the whole output as a string with its line ends, which lets callers compare byte for
  // byte or search for a full line including its CR LF.
  static std::string Written(TMolFile& MF) {
    TTextOut out;
    MF.Write(out.F, false);
    return out.Text();
  }
  static std::unique_ptr<TSDFMolecule> ReadMol(std::string_view Text) {
    TTextIn in(Text);
    return TSDFMolecule::Read(in.F);
  }
  // Text refused by the molecule reader with the reason Why after its class's words.
  static void ExpectRefused(std::string_view Text, const std::u16string& Why) {
    // Passing takes an EFail whose whole message matches. A text that reads without error is
    // reported by ADD_FAILURE, since otherwise a missing exception would go unnoticed; an
    // exception of another class escapes the catch and fails the case.
    try {
      ReadMol(Text);
      ADD_FAILURE() << "read";
    } catch (const EFail& e) {
      EXPECT_EQ(e.Message(), u"TSDFMolecule: fail creating object: " + Why)
          << ctftest::Narrow(e.Message());
    }
  }
  // The molecule written through a V3000 table and read back.
  static std::unique_ptr<TSDFMolecule> ThroughV3000(TMolecule& Mol, std::string* Text = nullptr) {
    // SetVer3000 must come before InitMol, which is called on the V3000 table that hangs on the
    // V2000 one. The molecule returned is built from the text alone, so nothing of mf has to
    // outlive this call.
    TMolFile mf;
    mf.SetVer3000();
    mf.CTab->CTab3000->InitMol(Mol, 0);
    std::string text = Written(mf);
    // Handed out before the text is read back, so the caller's string is already filled if that
    // read throws.
    if (Text) *Text = text;
    return ReadMol(text);
  }
};

// The first line, "test", is the record name that the expected refusal messages quote. The counts
// are all 0 and the real ones stand in the V30 COUNTS line of the body.
constexpr std::string_view kHeader = "test\n  -ISIS-  01012412002D\n\n"
                                     "  0  0  0     0  0  0  0  0  0999 V3000\n";

// Converts the line ends after joining, so header, body and the closing "M  END" all carry CR LF
// as the written text does. Bodies can then be spelled with plain newlines.
std::string V3000File(std::string_view Body) {
  return WithCRLF(std::string(kHeader) + std::string(Body) + "M  END\n");
}

TEST_F(CTab3000, TablesReadFromFilesAreWrittenBackByteForByte) {
  // The S-group line of the second body is broken where the writer has to break it: up to the
  // blank after "CSTATE=(4 1" it has 74 characters, and the next word "-1.5000" would take it to
  // 81, past the 80 allowed. The coordinates have four decimals for the same reason, as a shorter
  // spelling would not come back byte for byte.
  const char* bodies[] = {
      // Unknown atom and bond keywords, an R-group block, an unknown line, a quoted value.
      "M  V30 BEGIN CTAB\n"
      "M  V30 COUNTS 3 2 0 0 0\n"
      "M  V30 BEGIN ATOM\n"
      "M  V30 1 C 0.0000 0.0000 0.0000 0 CHG=1 RGROUPS=(2 1 2)\n"
      "M  V30 2 R# 1.5000 0.0000 0.0000 0 FOO=\"a b\"\n"
      "M  V30 3 O 3.0000 0.0000 0.0000 0\n"
      "M  V30 END ATOM\n"
      "M  V30 BEGIN BOND\n"
      "M  V30 1 1 1 2 STBOX=1\n"
      "M  V30 2 2 2 3 CFG=2\n"
      "M  V30 END BOND\n"
      "M  V30 BEGIN RGROUP 1\n"
      "M  V30 RLOGIC 0 0 \"\"\n"
      "M  V30 END RGROUP\n"
      "M  V30 LINKNODE 1 2 2 1 2 1 3\n"
      "M  V30 END CTAB\n",
      // An S-group with PATOMS and CSTATE.
      "M  V30 BEGIN CTAB\n"
      "M  V30 COUNTS 2 1 1 0 0\n"
      "M  V30 BEGIN ATOM\n"
      "M  V30 1 C 0.0000 0.0000 0.0000 0\n"
      "M  V30 2 O 1.5000 0.0000 0.0000 0\n"
      "M  V30 END ATOM\n"
      "M  V30 BEGIN BOND\n"
      "M  V30 1 1 1 2\n"
      "M  V30 END BOND\n"
      "M  V30 BEGIN SGROUP\n"
      "M  V30 1 SUP 0 LABEL=OH ATOMS=(1 2) PATOMS=(1 2) XBONDS=(1 1) CSTATE=(4 1 -\n"
      "M  V30 -1.5000 0.0000 0)\n"
      "M  V30 END SGROUP\n"
      "M  V30 END CTAB\n",
      // Enhanced stereo, an OBJ3D block and a template.
      "M  V30 BEGIN CTAB\n"
      "M  V30 COUNTS 1 0 0 1 0\n"
      "M  V30 BEGIN ATOM\n"
      "M  V30 1 C 0.0000 0.0000 0.0000 0 ATTCHORD=(2 2 Al) CLASS=AA SEQID=1\n"
      "M  V30 END ATOM\n"
      "M  V30 BEGIN BOND\n"
      "M  V30 END BOND\n"
      "M  V30 BEGIN OBJ3D\n"
      "M  V30 1 -1 PLANE3PT\n"
      "M  V30 END OBJ3D\n"
      "M  V30 BEGIN COLLECTION\n"
      "M  V30 MDLV30/STERAC1 ATOMS=(1 1)\n"
      "M  V30 END COLLECTION\n"
      "M  V30 END CTAB\n"
      "M  V30 BEGIN TEMPLATE\n"
      "M  V30 TEMPLATE 1 AA/Gly/G\n"
      "M  V30 BEGIN CTAB\n"
      "M  V30 COUNTS 1 0 0 0 0\n"
      "M  V30 BEGIN ATOM\n"
      "M  V30 1 N 0.0000 0.0000 0.0000 0\n"
      "M  V30 END ATOM\n"
      "M  V30 BEGIN BOND\n"
      "M  V30 END BOND\n"
      "M  V30 END CTAB\n"
      "M  V30 END TEMPLATE\n",
  };
  for (const char* body : bodies) {
    std::string text = V3000File(body);
    SCOPED_TRACE(text);
    auto mf = ReadMolFile(text);
    // An assertion and not an expectation: without the V3000 table the comparisons below would say
    // nothing about it.
    ASSERT_TRUE(mf->CTab->CTab3000);
    EXPECT_EQ(Written(*mf), text);
    // The copy must write the same text as its source, so a block, line or position that Copy left
    // out would show here.
    auto copy = TMolFile::Copy(mf.get());
    EXPECT_EQ(Written(*copy), text);
  }
}

TEST_F(CTab3000, BlocksEndAtTheirMatchingEndAndKeepTheirPlaces) {
  // An R-group block holds whole member tables with BEGIN and END lines of their own. Were the
  // first END taken as its close, the block would have fewer than 17 lines and the rest would
  // spill into the trailer as further items.
  auto rgroup = ReadMolFile(WithCRLF(rttest::k_rgroup_query_v3000));
  const TCTab3000& r = *rgroup->CTab->CTab3000;
  EXPECT_EQ(r.AtomLines->Count(), 7);
  EXPECT_TRUE(r.Remainder.empty());
  ASSERT_EQ(r.Trailer.size(), 1u);
  EXPECT_EQ(r.Trailer[0]->BlockName, u"RGROUP 1");
  EXPECT_EQ(r.Trailer[0]->Lines.size(), 17u); // RLOGIC and both member tables
  EXPECT_EQ(r.Trailer[0]->EndLine, u"END RGROUP");
  // Here the unknown block with inner blocks stands inside the table, so it goes to Remainder and
  // not to Trailer. That the collection is still found shows that reading went on at the right
  // line after the block.
  auto nested = ReadMolFile(WithCRLF(rttest::k_ethanol_nested_block_v3000));
  const TCTab3000& n = *nested->CTab->CTab3000;
  ASSERT_EQ(n.Remainder.size(), 1u);
  EXPECT_EQ(n.Remainder[0]->Lines.size(), 4u);
  ASSERT_TRUE(n.Collection);
  EXPECT_EQ(n.Collection->Count(), 1);
  // Blocks before and after the templates go back on their sides of them.
  const std::string text = V3000File(
      "M  V30 BEGIN CTAB\nM  V30 COUNTS 1 0 0 0 0\nM  V30 BEGIN ATOM\n"
      "M  V30 1 C 0.0000 0.0000 0.0000 0\nM  V30 END ATOM\nM  V30 BEGIN BOND\nM  V30 END BOND\n"
      "M  V30 END CTAB\nM  V30 BEGIN RGROUP 1\nM  V30 RLOGIC 0 0 \"\"\nM  V30 END RGROUP\n"
      "M  V30 BEGIN TEMPLATE\nM  V30 TEMPLATE 1 AA/Gly/G\nM  V30 BEGIN CTAB\n"
      "M  V30 COUNTS 1 0 0 0 0\nM  V30 BEGIN ATOM\nM  V30 1 N 0.0000 0.0000 0.0000 0\n"
      "M  V30 END ATOM\nM  V30 BEGIN BOND\nM  V30 END BOND\nM  V30 END CTAB\n"
      "M  V30 END TEMPLATE\nM  V30 BEGIN RGROUP 2\nM  V30 RLOGIC 0 0 \"\"\nM  V30 END RGROUP\n");
  // RGROUP 1 stands before the templates and RGROUP 2 after them, so TemplatesAt is 1: one trailer
  // block is written, then the templates, then the other block. With 0 or 2 both groups would land
  // on one side.
  auto mf = ReadMolFile(text);
  EXPECT_EQ(mf->CTab->CTab3000->TemplatesAt, 1u);
  EXPECT_EQ(Written(*mf), text);
  EXPECT_EQ(Written(*TMolFile::Copy(mf.get())), text);
  // A block that never ends takes the table's END with it: the table fails.
  EXPECT_THROW(ReadMol(V3000File("M  V30 BEGIN CTAB\nM  V30 COUNTS 1 0 0 0 0\nM  V30 BEGIN ATOM\n"
                                 "M  V30 1 C 0 0 0 0\nM  V30 END ATOM\nM  V30 BEGIN FOO\n"
                                 "M  V30 BEGIN BAR\nM  V30 END BAR\nM  V30 END CTAB\n")),
               EFail);
}

TEST_F(CTab3000, TwoCollectionBlocksAreWrittenAsOne) {
  // Such a table is not written back byte for byte: the entries of both blocks share one
  // collection and come out between a single BEGIN and END, in the order they were read.
  auto mf = ReadMolFile(V3000File("M  V30 BEGIN CTAB\nM  V30 COUNTS 2 0 0 0 0\nM  V30 BEGIN ATOM\n"
                                  "M  V30 1 C 0 0 0 0\nM  V30 2 C 1 0 0 0\nM  V30 END ATOM\n"
                                  "M  V30 BEGIN COLLECTION\nM  V30 MDLV30/STERAC1 ATOMS=(1 1)\n"
                                  "M  V30 END COLLECTION\nM  V30 BEGIN COLLECTION\n"
                                  "M  V30 MDLV30/STEREL2 ATOMS=(1 2)\nM  V30 END COLLECTION\n"
                                  "M  V30 END CTAB\n"));
  // The searched text runs from BEGIN COLLECTION to END COLLECTION without a gap, so a second
  // BEGIN between the two entries, or the entries in the other order, would not match.
  std::string w = Written(*mf);
  EXPECT_NE(w.find("M  V30 BEGIN COLLECTION\r\nM  V30 MDLV30/STERAC1 ATOMS=(1 1)\r\n"
                   "M  V30 MDLV30/STEREL2 ATOMS=(1 2)\r\nM  V30 END COLLECTION\r\n"),
            std::string::npos)
      << w;
}

// Each body breaks one rule of the format, and the molecule reader must throw instead of returning
// part of a molecule. Just the exception class is checked here; the wording has cases of its own.
TEST_F(CTab3000, DamagedTablesFailCleanly) {
  const char* atom = "M  V30 1 C 0 0 0 0\n";
  // In the last body the atom lines have the indexes 2 and 3 and the bond goes from 2 to 1. There
  // is a first atom line, so taking 1 as a place would let the bond through; taken as an Index it
  // names no line and must fail.
  struct Case {
    const char* What;
    std::string Body;
  } cases[] = {
      {"no BEGIN CTAB", "M  V30 COUNTS 1 0 0 0 0\n"},
      {"no BEGIN ATOM", std::string("M  V30 BEGIN CTAB\nM  V30 COUNTS 1 0 0 0 0\n") + atom +
                            "M  V30 END ATOM\nM  V30 END CTAB\n"},
      {"short counts", "M  V30 BEGIN CTAB\nM  V30 COUNTS 1 0\n"},
      {"short atom line", "M  V30 BEGIN CTAB\nM  V30 COUNTS 1 0 0 0 0\nM  V30 BEGIN ATOM\n"
                          "M  V30 1 C 0 0\nM  V30 END ATOM\nM  V30 END CTAB\n"},
      {"repeated BOND block", std::string("M  V30 BEGIN CTAB\nM  V30 COUNTS 1 0 0 0 0\n"
                                          "M  V30 BEGIN ATOM\n") +
                                  atom +
                                  "M  V30 END ATOM\nM  V30 BEGIN BOND\nM  V30 END BOND\n"
                                  "M  V30 BEGIN BOND\nM  V30 END BOND\nM  V30 END CTAB\n"},
      {"no END CTAB",
       std::string("M  V30 BEGIN CTAB\nM  V30 COUNTS 1 0 0 0 0\nM  V30 BEGIN ATOM\n") + atom +
           "M  V30 END ATOM\n"},
      {"bond to atom 9",
       std::string("M  V30 BEGIN CTAB\nM  V30 COUNTS 1 1 0 0 0\nM  V30 BEGIN ATOM\n") + atom +
           "M  V30 END ATOM\nM  V30 BEGIN BOND\nM  V30 1 1 1 9\n"
           "M  V30 END BOND\nM  V30 END CTAB\n"},
      {"index on two lines", "M  V30 BEGIN CTAB\nM  V30 COUNTS 2 0 0 0 0\nM  V30 BEGIN ATOM\n"
                             "M  V30 1 C 0 0 0 0\nM  V30 1 O 1 0 0 0\nM  V30 END ATOM\n"
                             "M  V30 END CTAB\n"},
      {"bond to an index of no line", "M  V30 BEGIN CTAB\nM  V30 COUNTS 2 1 0 0 0\n"
                                      "M  V30 BEGIN ATOM\nM  V30 2 C 0 0 0 0\nM  V30 3 O 1 0 0 0\n"
                                      "M  V30 END ATOM\nM  V30 BEGIN BOND\nM  V30 1 1 2 1\n"
                                      "M  V30 END BOND\nM  V30 END CTAB\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    EXPECT_THROW(ReadMol(V3000File(c.Body)), EFail);
  }
}

// A block a table holds once begun again, a table without its BEGIN CTAB or BEGIN ATOM, and a
// counts line stamped V3000 over a V2000 table are refused naming the record, the line and
// what stands there: alanine's atoms with a second ATOM block holding water's O are no
// alanine.
TEST_F(CTab3000, BlocksOutOfPlaceAreRefusedNamingTheLine) {
  const std::string alanine =
      "M  V30 BEGIN CTAB\nM  V30 COUNTS 6 5 0 0 0\nM  V30 BEGIN ATOM\n"
      "M  V30 1 C 0 0 0 0\nM  V30 2 C 1.3 0.75 0 0\nM  V30 3 N 0 -1.5 0 0\n"
      "M  V30 4 C 2.6 0 0 0\nM  V30 5 O 3.9 0.75 0 0\nM  V30 6 O 2.6 -1.5 0 0\n"
      "M  V30 END ATOM\n";
  const std::string bonds = "M  V30 BEGIN BOND\nM  V30 1 1 1 2\nM  V30 2 1 1 3\nM  V30 3 1 2 4\n"
                            "M  V30 4 1 4 5\nM  V30 5 2 4 6\nM  V30 END BOND\n";
  // The oxygen has index 7, which the alanine atoms 1 to 6 do not use. The refusal thus comes from
  // the second block itself and not from an index standing on two lines.
  const std::string water = "M  V30 BEGIN ATOM\nM  V30 7 O 5 5 0 0\nM  V30 END ATOM\n";
  // Why is the reason without the reader's leading words, which ExpectRefused puts in front. Where
  // there is no V3000 line to number, as in the empty table and the V2000 atoms, the message names
  // the table or the counts line instead.
  struct TCase {
    const char* What;
    std::string File;
    std::u16string Why;
  } cases[] = {
      {"a second ATOM block after the bonds",
       V3000File(alanine + bonds + water + "M  V30 END CTAB\n"),
       u"record \"test\", V3000 line 18: BEGIN ATOM again, after the block that V3000 line 3 "
       u"begins (a table holds one)"},
      {"a second ATOM block before them", V3000File(alanine + water + bonds + "M  V30 END CTAB\n"),
       u"record \"test\", V3000 line 11: BEGIN ATOM again, after the block that V3000 line 3 "
       u"begins (a table holds one)"},
      {"a second BOND block",
       V3000File(alanine + bonds + "M  V30 BEGIN BOND\nM  V30 END BOND\nM  V30 END CTAB\n"),
       u"record \"test\", V3000 line 18: BEGIN BOND again, after the block that V3000 line 11 "
       u"begins (a table holds one)"},
      {"no BEGIN ATOM",
       V3000File("M  V30 BEGIN CTAB\nM  V30 COUNTS 1 0 0 0 0\nM  V30 1 C 0 0 0 0\n"
                 "M  V30 END ATOM\nM  V30 END CTAB\n"),
       u"record \"test\", V3000 line 3: \"1 C 0 0 0 0\" where BEGIN ATOM must follow the counts "
       u"line"},
      {"no BEGIN CTAB", V3000File("M  V30 COUNTS 1 0 0 0 0\n"),
       u"record \"test\", V3000 line 1: \"COUNTS 1 0 0 0 0\" where BEGIN CTAB must open the table"},
      {"no V3000 lines", V3000File(""),
       u"record \"test\", V3000 table: no \"M  V30 BEGIN CTAB\" after the counts line"},
      {"a V2000 table under a V3000 counts line",
       WithCRLF("test\n  -ISIS-  01012412002D\n\n  0  0  0     0  0  0  0  0  0999 V3000\n"
                "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
                "    1.2990    0.7500    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0\n"
                "  1  2  1  0  0  0  0\nM  END\n"),
       u"record \"test\", counts line: V3000, but the line after it is a V2000 atom line "
       u"(\"0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\"), not "
       u"\"M  V30 BEGIN CTAB\""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    ExpectRefused(c.File, c.Why);
  }
  // Without the second block it is alanine.
  EXPECT_EQ(ReadMol(V3000File(alanine + bonds + "M  V30 END CTAB\n"))->AtomsCount(), 6);
}

// C-O-N with its atom lines in the order 3, 1, 2; a data group on N (index 3) and an
// enhanced-stereo collection on C (index 1).
std::string MethoxyamineLines(const std::vector<std::string>& AtomLines) {
  // The caller decides the order of the atom lines, while the bonds, the data group and the
  // collection are fixed and name atoms by Index. Any order of the same three lines therefore
  // describes the same molecule.
  std::string s = "M  V30 BEGIN CTAB\nM  V30 COUNTS 3 2 1 0 0\nM  V30 BEGIN ATOM\n";
  for (const std::string& l : AtomLines) s += "M  V30 " + l + "\n";
  return s + "M  V30 END ATOM\nM  V30 BEGIN BOND\nM  V30 1 1 1 2\nM  V30 2 1 2 3\n"
             "M  V30 END BOND\nM  V30 BEGIN SGROUP\nM  V30 1 DAT 0 ATOMS=(1 3)\n"
             "M  V30 END SGROUP\nM  V30 BEGIN COLLECTION\nM  V30 MDLV30/STEABS ATOMS=(1 1)\n"
             "M  V30 END COLLECTION\nM  V30 END CTAB\n";
}

// The element pairs of a molecule's bonds, each pair sorted.
std::multiset<std::u16string> BondElements(TMolecule& M) {
  // A multiset, so that two bonds between the same elements count twice. A bond stands in the
  // neighbour lists of both its atoms; taking it where the neighbour has the higher number counts
  // it once and also passes over slots whose N is 0. Atom numbers start at 1 and AtomPtr at 0,
  // hence the i - 1.
  std::multiset<std::u16string> r;
  for (int32_t i = 1; i <= M.AtomsCount(); ++i)
    for (const TNeighbour& e : M.AtomPtr(i - 1)->NB)
      if (e.N > i)
        r.insert(std::min(M.GetName(i), M.GetName(e.N)) + u"-" +
                 std::max(M.GetName(i), M.GetName(e.N)));
  return r;
}

TEST_F(CTab3000, AtomsAreJoinedByTheirIndex) {
  auto inOrder =
      ReadMol(V3000File(MethoxyamineLines({"1 C 0 0 0 0", "2 O 1 0 0 0", "3 N 2 0 0 0"})));
  auto shuffled =
      ReadMol(V3000File(MethoxyamineLines({"3 N 2 0 0 0", "1 C 0 0 0 0", "2 O 1 0 0 0"})));
  // C-O and O-N both times; never N-C-O.
  const std::multiset<std::u16string> methoxyamine = {u"C -O ", u"N -O "};
  // Element names are padded to two characters, so the expected pairs contain blanks. Comparing
  // elements and not atom numbers lets both orders be held against one set, though their atoms are
  // numbered differently.
  EXPECT_EQ(BondElements(*inOrder), methoxyamine);
  EXPECT_EQ(BondElements(*shuffled), methoxyamine);
  // Atoms of the molecule follow the places of their lines: N is atom 1 and C atom 2 in the
  // shuffled file. The hydrogen counts show that both are end atoms with one single bond; a carbon
  // in the middle would not have three.
  EXPECT_EQ(shuffled->GetNH(1), 2) << "NH2";
  EXPECT_EQ(shuffled->GetNH(2), 3) << "CH3";
  // The table names every atom by its line's place now, and writes itself so.
  const TCTab3000& t = *shuffled->CTab()->CTab3000;
  EXPECT_EQ(t.AtomLines->Line(1)->Index, 1);
  EXPECT_EQ(t.AtomLines->Line(3)->Index, 3);
  // Places after joining: index 3 (N) is at 1, index 1 (C) at 2 and index 2 (O) at 3. The bond "1
  // 2" from C to O thus becomes 2 to 3, and the bond "2 3" from O to N becomes 3 to 1.
  EXPECT_EQ(t.BondLines->Line(1)->FirstAtom, 2);
  EXPECT_EQ(t.BondLines->Line(1)->SecondAtom, 3);
  EXPECT_EQ(t.BondLines->Line(2)->SecondAtom, 1);
  // The group was written with atom 3 and the collection with atom 1. Both must move along with
  // the bonds, or the data would hang on oxygen and the stereo mark on nitrogen.
  EXPECT_EQ(t.SGroups->At(0)->Poly->SGAtomList, TDynInt32Array{1}) << "the N line";
  EXPECT_EQ(t.Collection->At(0)->ItemIDs, TDynInt32Array{2}) << "the C line";
  // The renumbered table is written with indexes equal to places, and reading that text must give
  // the same bonds again. A number left in the old scheme would join the wrong atoms here.
  auto again = ReadMol(Written(*shuffled->MolFile()));
  EXPECT_EQ(BondElements(*again), methoxyamine);
}

TEST_F(CTab3000, HighlightedBondsFollowTheirLines) {
  // Bond lines listed 2, 1, 3; the highlight names bonds 2 (C2-C3) and 3 (C3-O4) by Index.
  auto m = ReadMol(WithCRLF(interoptest::k_propanol_hilite_v3000));
  const TCTab3000& t = *m->CTab()->CTab3000;
  ASSERT_TRUE(t.Collection);
  ASSERT_EQ(t.Collection->Count(), 1);
  // The first number in the brackets is the count. Bond index 2 is on the first line and index 3
  // on the third, so "(2 2 3)" becomes "(2 1 3)".
  EXPECT_EQ(t.Collection->At(0)->Remainder, u"BONDS=(2 1 3)");
  std::set<std::pair<int32_t, int32_t>> highlighted;
  for (int32_t b : {1, 3}) highlighted.insert({t.BondLines->Line(b)->FirstAtom, t.BondLines->Line(b)->SecondAtom});
  // Looks the highlighted places up again and compares their atoms, which shows that the rewritten
  // numbers still mean C2-C3 and C3-O4.
  EXPECT_EQ(highlighted, (std::set<std::pair<int32_t, int32_t>>{{2, 3}, {3, 4}}));
  // A number that names no bond line goes; the other words of the line stay.
  const std::string file(interoptest::k_propanol_hilite_v3000);
  std::string odd = file;
  // The 13 is the length of the text replaced. The new list counts three bonds, 3, 9 and 2: 9
  // names no line and is dropped, 3 stays 3 and 2 becomes 1, so the count falls to 2 and the order
  // is kept. The rebuilt list goes behind the words that stay.
  odd.replace(odd.find("BONDS=(2 2 3)"), 13, "BONDS=(3 3 9 2) COLOR=RED");
  auto n = ReadMol(WithCRLF(odd));
  EXPECT_EQ(n->CTab()->CTab3000->Collection->At(0)->Remainder, u"COLOR=RED BONDS=(2 3 1)");
}

TEST_F(CTab3000, TheRadicalMarkerIsWrittenAsARadical) {
  // Earlier writes put the model's radical marker as a charge of 255: still read so.
  auto m = ReadMol(WithCRLF(interoptest::k_ethyl_radical_marker_v3000));
  ASSERT_EQ(m->AtomsCount(), 2);
  // In the molecule the radical is still the special charge value, and the hydrogen count must not
  // take it for a real charge: CH2 keeps its two hydrogens.
  EXPECT_EQ(m->GetCharge(2), GlobalMolParams().RadicalCharge);
  EXPECT_EQ(m->GetNH(2), 2);
  // Written, it is a doublet radical without a charge, which other programs read as such.
  std::string text;
  auto back = ThroughV3000(*m, &text);
  SCOPED_TRACE(text);
  EXPECT_NE(text.find("M  V30 2 C 1.3300 0.0000 0.0000 0 RAD=2\r\n"), std::string::npos);
  EXPECT_EQ(text.find("CHG="), std::string::npos);
  // The round trip does not restore the marker. RAD=2 comes back as RadicalType 1 with charge 0,
  // so the two numberings differ, and the hydrogen count has to be 2 in either form.
  EXPECT_EQ(back->GetCharge(2), 0);
  EXPECT_EQ(back->AtomPtr(1)->RadicalType, 1) << "doublet";
  EXPECT_EQ(back->GetNH(2), 2);
  // A radical type of the atom's own stands beside the marker.
  m->AtomPtr(1)->RadicalType = 3;
  // It is m that changes, not back, so the marker charge is still on the atom. Its own radical
  // type must then decide the RAD value, and the marker must still not appear as CHG. The molecule
  // read back is of no interest here and is dropped.
  ThroughV3000(*m, &text);
  // The text is printed explicitly because the trace set above still holds the first text.
  EXPECT_NE(text.find(" RAD=3"), std::string::npos) << text;
  EXPECT_EQ(text.find("CHG="), std::string::npos) << text;
}

TEST_F(CTab3000, TablesNestedTooDeepFail) {
  // Any record that reads well will do; its table merely serves as the holder of the V30 lines and
  // of the nesting counter.
  auto mf = ReadMolFile(v3test::k_methane_13c_v3000);
  TCTab& t = *mf->CTab;
  auto begin = std::make_unique<TMolProperty>();
  begin->Name = V30Key;
  begin->PushStr(u"M  V30 BEGIN CTAB");
  t.EnsureProperties().Add(std::move(begin));
  // Setting the counter to the limit stands in for sixteen tables nested in one another, so that
  // the next one opened is already too deep.
  t.CurNestingLevel = MaxCTabNesting;
  int32_t index = 0;
  EXPECT_THROW(TCTab3000::CreateInside(t, index, true), EFail);
  // The counter must have its old value after the throw. A failed attempt that left it raised
  // would make later tables of the same record count as nested deeper than they are.
  EXPECT_EQ(t.CurNestingLevel, MaxCTabNesting);
}

TEST_F(CTab3000, LongLinesAreWrappedWithinEightyCharacters) {
  // The atom line is far longer than 80 characters and is given unbroken, which the reader
  // accepts. Its label has blanks and ends in a hyphen, the character that also marks a continued
  // line, so the value must survive both quoting and wrapping.
  auto m = ReadMol(V3000File("M  V30 BEGIN CTAB\nM  V30 COUNTS 1 0 0 0 0\nM  V30 BEGIN ATOM\n"
                             "M  V30 1 C 0 0 0 0 ZYXLAB=\"a label of many words that goes on "
                             "and on well past the end of one line of the file, ending in -\"\n"
                             "M  V30 END ATOM\nM  V30 END CTAB\n"));
  TTextOut out;
  m->MolFile()->Write(out.F, false);
  auto lines = out.Lines();
  int continued = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(lines[i]);
    EXPECT_LE(lines[i].size(), 80u);
    // The empty check comes first because back() must not be called on an empty string, and the
    // header has a blank line. A line ending in a hyphen promises another one, which has to exist
    // and carry the V30 prefix.
    if (!lines[i].empty() && lines[i].back() == '-') {
      ++continued;
      ASSERT_LT(i + 1, lines.size());
      EXPECT_EQ(lines[i + 1].rfind("M  V30 ", 0), 0u);
    }
  }
  // Guards the loop against passing for nothing: without at least one continued line no wrapping
  // took place.
  EXPECT_GE(continued, 1);
  auto again = ReadMol(out.Text());
  // Compares the joined label with the one first read, so a blank lost or doubled at a line break,
  // or the final hyphen taken for a continuation mark, would be found.
  EXPECT_EQ(again->MolFile()->CTab->CTab3000->AtomLines->Line(1)->LongName,
            m->MolFile()->CTab->CTab3000->AtomLines->Line(1)->LongName);
}

TEST_F(CTab3000, PublishedStructuresReadAsTheirV2000Forms) {
  struct Case {
    const char* Name;
    std::string_view V2000, V3000;
  } cases[] = {{"L-alanine", v3test::k_alanine_v2000, v3test::k_alanine_v3000},
               {"glycine zwitterion", sdtest::k_glycine_zwitterion, v3test::k_glycine_zwitterion_v3000},
               {"[13C]methane", sdtest::k_methane_13c, v3test::k_methane_13c_v3000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Both texts describe the same drawing, the older form being the reference. The atom counts
    // are asserted first, since the loop below asks both molecules for the same atom numbers.
    auto a = ReadMol(c.V2000), b = ReadMol(c.V3000);
    ASSERT_EQ(a->AtomsCount(), b->AtomsCount());
    EXPECT_EQ(a->BondsCount(), b->BondsCount());
    for (int32_t i = 1; i <= a->AtomsCount(); ++i) {
      SCOPED_TRACE(i);
      TAtom x, y;
      a->GetAtom(x, i);
      b->GetAtom(y, i);
      EXPECT_EQ(x.Name, y.Name);
      EXPECT_EQ(x.Charge, y.Charge);
      EXPECT_EQ(x.Isotope, y.Isotope);
      EXPECT_EQ(x.nH, y.nH);
      EXPECT_EQ(x.X, y.X);
      EXPECT_EQ(x.Y, y.Y);
      // Neighbours are compared slot by slot, unused slots included. The bonds must therefore be
      // the same and also stand in the same order around an atom, which is stricter than equal
      // structure.
      for (int32_t k = 0; k < MaxNeighbours; ++k) {
        EXPECT_EQ(x.NB[k].N, y.NB[k].N);
        EXPECT_EQ(x.NB[k].Conn, y.NB[k].Conn);
      }
    }
  }
  // The wedge: up from the alpha carbon to the methyl.
  auto ala = ReadMol(v3test::k_alanine_v3000);
  TAtom ca;
  ala->GetAtom(ca, 2);
  bool wedge = false;
  // The kind is read from the alpha carbon's own entry for atom 6. A stereo bond has a direction,
  // so the entry seen from the other end would not serve as well.
  for (const TNeighbour& e : ca.NB) wedge = wedge || (e.N == 6 && BondStereoKind(e.Conn) == 2);
  EXPECT_TRUE(wedge);
  EXPECT_EQ(ala->GetCharge(1), 0);
}

TEST_F(CTab3000, MoleculesGoThroughV3000Tables) {
  auto mol = ReadMol(v3test::k_alanine_v2000);
  // Atoms 2 and 5 share the label "&1" and must end up in one collection line, while "or2" on atom
  // 6 makes a line of its own.
  mol->SetEnhStereo(2, u"&1");
  mol->SetEnhStereo(5, u"&1");
  mol->SetEnhStereo(6, u"or2");
  TAtom n;
  // GetAtom fills a copy, so the changed names reach the molecule when PutAtom stores it again.
  mol->GetAtom(n, 1);
  n.Name = u"R ";
  n.LongName = u"Boc";
  mol->PutAtom(n);
  std::string text;
  auto back = ThroughV3000(*mol, &text);
  SCOPED_TRACE(text);
  // A residue named "R " has no element symbol to write. Its atom line gets a star, and the real
  // label goes into ZYXLAB, from which both names are restored on reading.
  EXPECT_NE(text.find("M  V30 1 * "), std::string::npos);
  EXPECT_NE(text.find("ZYXLAB=Boc"), std::string::npos);
  // The first number in the brackets counts the atoms: "(2 2 5)" is two atoms, 2 and 5, and "(1
  // 6)" is one atom, 6.
  EXPECT_NE(text.find("M  V30 MDLV30/STERAC1 ATOMS=(2 2 5)"), std::string::npos);
  EXPECT_NE(text.find("M  V30 MDLV30/STEREL2 ATOMS=(1 6)"), std::string::npos);
  EXPECT_EQ(back->GetName(1), u"R ");
  EXPECT_EQ(back->GetLongName(1), u"Boc");
  // The "&1" set on the atoms comes back as "&" without its number, whereas "or2" keeps its own.
  // Atom 3, which had no label, must not gain one.
  EXPECT_EQ(back->GetAtomExtAttrValue(2, u"Stereo"), u"&");
  EXPECT_EQ(back->GetAtomExtAttrValue(5, u"Stereo"), u"&");
  EXPECT_EQ(back->GetAtomExtAttrValue(6, u"Stereo"), u"or2");
  EXPECT_EQ(back->GetAtomExtAttrValue(3, u"Stereo"), u"");
  EXPECT_EQ(back->BondsCount(), mol->BondsCount());
}

TEST_F(CTab3000, SDFilesOfV3000RecordsReadRecordByRecord) {
  std::string sd = std::string(v3test::k_methane_13c_v3000) + "> <ID>\n1\n\n$$$$\n" +
                   std::string(v3test::k_alanine_v3000) + "$$$$\n";
  // Both records come from one stream, so the first read has to consume its data item and the
  // "$$$$" line and stop there, or the second would start in the wrong place. A third read finds
  // no record and must throw, not return an empty molecule.
  TTextIn in(WithCRLF(sd));
  auto a = TSDFMolecule::Read(in.F);
  auto b = TSDFMolecule::Read(in.F);
  EXPECT_EQ(a->AtomsCount(), 1);
  EXPECT_EQ(a->GetDes(u"ID", true), u"1");
  EXPECT_EQ(b->AtomsCount(), 6);
  EXPECT_THROW(TSDFMolecule::Read(in.F), EFail);
}

TEST_F(CTab3000, V2000EnhancedStereoLinesReachTheAtoms) {
  std::string text(v3test::k_alanine_v2000);
  // The added lines go before "M  END", where the property lines of a V2000 table belong. The
  // label must reach atoms 2 and 6 and not atom 1, so the 1s in the second line are not to be
  // taken as atom numbers.
  text.insert(text.find("M  END"), "M  ZZO   1 or2\nM  ZZO  2   1   2   1   6\n");
  auto m = ReadMol(text);
  EXPECT_EQ(m->GetAtomExtAttrValue(2, u"Stereo"), u"or2");
  EXPECT_EQ(m->GetAtomExtAttrValue(6, u"Stereo"), u"or2");
  EXPECT_EQ(m->GetAtomExtAttrValue(1, u"Stereo"), u"");
}

TEST_F(CTab3000, MarkushBondsAndQueryBondsFromMolecules) {
  // Benzene and a methyl carbon bonded to "one of" three ring atoms.
  auto mol = ReadMol(sdtest::k_benzene);
  TAtom c;
  CreateAtom(c, u"C ", 3);
  c.X = 2000;
  mol->AddAtom(c);
  // One side of the special bond holds the three possible ring atoms, the other the methyl carbon,
  // which is atom 7 behind the six of benzene. Insert takes a plain pointer, so release gives up
  // ownership at that call.
  auto sb = std::make_unique<TMolDataSpecialBond>(bcSingle);
  for (int32_t a : {1, 2, 3}) sb->Atoms1()->AddAtomNum(a);
  sb->Atoms2()->AddAtomNum(7);
  mol->SpecialBonds()->Insert(sb.release());
  mol->SmartSetBond(4, 5, -3, false);
  std::string text;
  auto back = ThroughV3000(*mol, &text);
  SCOPED_TRACE(text);
  // The centre needs an atom line of its own and becomes number 8 after the seven real atoms. "(4
  // 8 1 2 3)" is a count of four, then the centre and its three ring atoms; the bond joins 7 to 8
  // and repeats the ring atoms as end points.
  EXPECT_NE(text.find("M  V30 8 * "), std::string::npos);
  EXPECT_NE(text.find("ZYXMARKUSH=(4 8 1 2 3)"), std::string::npos);
  EXPECT_NE(text.find(" 1 7 8 ENDPTS=(3 1 2 3) ATTACH=ANY"), std::string::npos);
  // Bond code -3 between atoms 4 and 5 is a query bond and is written as type 8 with TOPO=1, the
  // same values the table of bond codes expects for it.
  EXPECT_NE(text.find(" 8 4 5 TOPO=1"), std::string::npos);
  // The star was there for the file alone: on reading it turns back into one special bond and the
  // molecule again has seven atoms.
  EXPECT_EQ(back->AtomsCount(), 7);
  ASSERT_TRUE(back->HasSpecialBonds());
  EXPECT_EQ(back->SpecialBonds()->Count(), 1);
}

TEST_F(CTab3000, BondCodesGiveTheirLines) {
  // In codes such as 75, 76 and 74 the last digit gives the bond (single, double, aromatic) and
  // the tens digit the stereo mark, here CFG=2 for all three. Codes 25 and 45 both give CFG=1, but
  // 45 has the atoms swapped, because the mark belongs to the first atom written; 15 and 35 pair
  // up in the same way with CFG=3.
  struct Case {
    int32_t Code;
    int32_t Type, Cfg, Topo, Ext;
    bool Reversed, Chiral;
  } cases[] = {
      {bcSingle, 1, 0, 0, 0, false, false}, {bcDouble, 2, 0, 0, 0, false, false},
      {bcAromatic, 4, 0, 0, 0, false, false}, {25, 1, 1, 0, 0, false, true},
      {15, 1, 3, 0, 0, false, true},         {35, 1, 3, 0, 0, true, true},
      {45, 1, 1, 0, 0, true, true},          {75, 1, 2, 0, 0, false, false},
      {76, 2, 2, 0, 0, false, false},        {74, 4, 2, 0, 0, false, false},
      {-3, 8, 0, 1, 0, false, false},
      {-2, 8, 0, 2, 0, false, false},        {-1, 8, 0, 0, 0, false, false},
      {-5, 5, 0, 0, 0, false, false},        {-4, 6, 0, 0, 0, false, false},
      {-7, 1, 0, 2, 0, false, false},        {-6, 2, 0, 0, 24, false, false},
      {199, 3, 0, 0, 14, false, false},      {149, 9, 0, 0, 19, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Code);
    // A new stub for each code, because the call appends a line and can set the chiral flag of the
    // counts line. In a shared table Line(1) would stay the first code's bond and a flag once set
    // could hide a wrong row.
    auto t = TCTab3000::CreateStub(nullptr);
    ASSERT_TRUE(t->BondLineFromCode(c.Code, 1, 2));
    const TBondLine3000& b = *t->BondLines->Line(1);
    EXPECT_EQ(b.BondType, c.Type);
    EXPECT_EQ(b.BondConfig, c.Cfg);
    EXPECT_EQ(b.Topology, c.Topo);
    EXPECT_EQ(b.ExtBondType, c.Ext);
    EXPECT_EQ(b.FirstAtom, c.Reversed ? 2 : 1);
    EXPECT_EQ(t->CountsLine->Chiral, c.Chiral);
  }
  auto t = TCTab3000::CreateStub(nullptr);
  // Codes without a written form are reported by the return value and not by an exception: 0, and
  // -8, which lies just below the lowest code of the rows above.
  EXPECT_FALSE(t->BondLineFromCode(0, 1, 2));
  EXPECT_FALSE(t->BondLineFromCode(-8, 1, 2));
  // An aromatic bond of either geometry reads back as such, never as a single bond (CH2:CH2).
  TMolecule m;
  m.AddAtom(u"C");
  m.AddAtom(u"C");
  m.SetBond(1, 2, MakeBondCode(EitherStereoDigit, bcAromatic), true);
  m.AtomPtr(0)->nH = m.AtomPtr(1)->nH = 2;
  EXPECT_EQ(ThroughV3000(m)->GetBond(1, 2), MakeBondCode(EitherStereoDigit, bcAromatic));
}

TEST_F(CTab3000, QueryOptionsOfV3000Tables) {
  // An isotope is a property of a real atom and must not make the molecule a query, while the atom
  // list below must.
  auto plain = ReadMol(v3test::k_methane_13c_v3000);
  EXPECT_FALSE(plain->HasQueryOptions());
  auto list = ReadMol(V3000File("M  V30 BEGIN CTAB\nM  V30 COUNTS 1 0 0 0 0\nM  V30 BEGIN ATOM\n"
                                "M  V30 1 \"NOT [C,N]\" 0 0 0 0\nM  V30 END ATOM\nM  V30 END CTAB\n"));
  EXPECT_TRUE(list->HasQueryOptions());
  // The symbol is quoted in the file because it contains a blank. In the molecule the list is held
  // in lower case without that blank, and it is written in capitals, again without it.
  EXPECT_EQ(list->GetLongName(1), u"not[C,N]");
  auto written = TCTab3000::CreateStub(nullptr);
  written->InitMol(*list, 0);
  EXPECT_EQ(written->AtomLines->Line(1)->Symbol, u"NOT[C,N]");
}

// A haptic bond as drawing programs write it: a cyclopentadienyl ring (atoms 1-5, double
// bonds 1-2 and 3-4, a carbanion on atom 5 where Charged), iron (6) and a star at the ring's
// centre (7), the bond of type Type from the star or from the iron.
std::string HapticFile(bool StarFirst, int Type, bool Charged) {
  // Atom 5 has just the two single ring bonds, so when neutral it carries a hydrogen more than the
  // other ring atoms; with the charge it does not. This difference is what the hydrogen mark is
  // later checked against.
  std::string s = "M  V30 BEGIN CTAB\nM  V30 COUNTS 7 6 0 0 0\nM  V30 BEGIN ATOM\n"
                  "M  V30 1 C 0.85 0 0 0\nM  V30 2 C 0.26 0.81 0 0\nM  V30 3 C -0.69 0.5 0 0\n"
                  "M  V30 4 C -0.69 -0.5 0 0\n";
  s += std::string("M  V30 5 C 0.26 -0.81 0 0") + (Charged ? " CHG=-1\n" : "\n");
  s += std::string("M  V30 6 Fe 0 -2 0 0") + (Charged ? " CHG=1\n" : "\n");
  s += "M  V30 7 * 0 0 0 0\nM  V30 END ATOM\nM  V30 BEGIN BOND\nM  V30 1 2 1 2\nM  V30 2 1 2 3\n"
       "M  V30 3 2 3 4\nM  V30 4 1 4 5\nM  V30 5 1 5 1\n";
  // Bond 6 is the haptic one. Its ends are iron and star in the order asked for, and the end
  // points are a count of 5 followed by the ring atoms.
  s += "M  V30 6 " + std::to_string(Type) + (StarFirst ? " 7 6" : " 6 7") +
       " ENDPTS=(5 1 2 3 4 5) ATTACH=ALL\nM  V30 END BOND\nM  V30 END CTAB\n";
  return V3000File(s);
}

// The star is the centre whichever end the bond is written from: the iron stays iron, the
// ring's atoms one delocalised group, a type 9 bond written back in its direction; a ring
// carbon that gave the group a hydrogen is marked, a carbanion gives none.
TEST_F(CTab3000, HapticBondsKeepTheirMetalAndDirection) {
  for (bool starFirst : {true, false})
    for (int type : {1, 9})
      for (bool charged : {true, false}) {
        SCOPED_TRACE(std::string(starFirst ? "star first" : "iron first") + ", type " + std::to_string(type) +
                     (charged ? ", carbanion" : ", neutral"));
        auto m = ReadMol(HapticFile(starFirst, type, charged));
        // Seven atom lines give six atoms, as the star does not stay an atom. If the wrong end
        // were taken for the centre, iron would be lost, which is why its name is checked next.
        ASSERT_EQ(m->AtomsCount(), 6);
        EXPECT_EQ(m->GetName(6), u"FE");
        for (int32_t i = 1; i <= 5; ++i) EXPECT_EQ(m->GetName(i), u"C ");
        ASSERT_TRUE(m->HasSpecialBonds());
        ASSERT_EQ(m->SpecialBonds()->Count(), 1);
        const TMolDataSpecialBond& b = *m->SpecialBonds()->At(0);
        EXPECT_TRUE(b.IsFerrocene());
        EXPECT_EQ(b.Atoms1()->AsDynArray(), (TDynInt32Array{1, 2, 3, 4, 5}));
        EXPECT_EQ(b.Atoms2()->AsDynArray(), (TDynInt32Array{6}));
        for (int32_t i = 1; i <= 5; ++i) {
          SCOPED_TRACE(i);
          // The two sides are equal when the mark stands on atom 5 of the neutral ring and nowhere
          // else; in the charged ring no atom may have it.
          EXPECT_EQ(!m->GetAtomExtAttrValue(i, DelocHydrogenAttr).empty(), !charged && i == 5);
        }
        std::string text;
        auto back = ThroughV3000(*m, &text);
        EXPECT_EQ(back->AtomsCount(), 6);
        EXPECT_EQ(back->GetName(6), u"FE");
        // Atoms 1-6 as read, the centre 7 after them.
        const std::string line = "M  V30 6 " + std::to_string(type) +
                                 (starFirst && type == 9 ? " 7 6" : " 6 7");
        // Direction is kept for type 9 alone: star first is written "7 6" again. With type 1 the
        // centre comes second even if the file had it first.
        EXPECT_NE(text.find(line), std::string::npos) << text;
        EXPECT_NE(text.find("ENDPTS=(5 1 2 3 4 5) ATTACH=ALL"), std::string::npos) << text;
      }
}

// A record holds one table: BEGIN CTAB again, before or after the counts line, among the
// blocks or after END CTAB, is refused naming the record and the V3000 line.
TEST_F(CTab3000, ATableBegunTwiceIsRefusedNamingTheLine) {
  const std::string atoms = "M  V30 COUNTS 1 0 0 0 0\nM  V30 BEGIN ATOM\nM  V30 1 C 0 0 0 0\nM  V30 END ATOM\n";
  struct TCase {
    std::string Body;
    std::u16string Why;
  } cases[] = {
      {"M  V30 BEGIN CTAB\nM  V30 BEGIN CTAB\n" + atoms + "M  V30 END CTAB\n",
       u"record \"test\", V3000 line 2: BEGIN CTAB again, inside the table that V3000 line 1 begins"},
      {"M  V30 BEGIN CTAB\nM  V30 COUNTS 1 0 0 0 0\nM  V30 BEGIN CTAB\n" + atoms.substr(atoms.find("M  V30 BEGIN ATOM")) +
           "M  V30 END CTAB\n",
       u"record \"test\", V3000 line 3: BEGIN CTAB again, inside the table that V3000 line 1 begins"},
      {"M  V30 BEGIN CTAB\n" + atoms + "M  V30 BEGIN CTAB\nM  V30 END CTAB\n",
       u"record \"test\", V3000 line 6: BEGIN CTAB again, inside the table that V3000 line 1 begins"},
      {"M  V30 BEGIN CTAB\n" + atoms + "M  V30 END CTAB\nM  V30 BEGIN CTAB\n" + atoms + "M  V30 END CTAB\n",
       u"record \"test\", V3000 line 7: BEGIN CTAB again, after the END CTAB of the table that V3000 line 1 "
       u"begins (a record holds one table)"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Body);
    ExpectRefused(V3000File(c.Body), c.Why);
  }
}

} // namespace
