/*
 * Feeds connection tables and SD files, most of them built as text in memory, to
 * TSDFMolecule::Read and checks the molecule that comes back or the refusal it throws as EFail.
 * The small builders put header, counts line, atom, bond and property lines together without
 * checking that they agree, so a test can make a table that contradicts itself. The fixture fills
 * the element and valence tables once for the suite, and its helpers read one text, read a stream
 * record by record, or compare whole refusal messages. Later tests go on to the record behind a
 * molecule: its data items, its atom lines, its copies and its coordinates. Atom numbers and table
 * lines count from 1, while AtomPtr and Coord count from 0.
 */
#include "chemfiles/sdfmol.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "chemfiles/ctab3000.h"
#include "chemfiles/ctfile_testutil.h"
#include "chemfiles/sdread_fixtures.h"
#include "chemfiles/toolkit_fixtures.h"
#include "containers/rbmaps.h"
#include "molecule/atomparams.h"
#include "molecule/coordmol.h"
#include "molecule/elements.h"
#include "molecule/mol_datacharges.h"
#include "molecule/mol_dataspecialbond.h"
#include "platform/testsupport/scopedset.h"
#include "platform/unicode.h"

namespace {

using ctftest::Narrow;
using ctftest::TTextIn;

// The fixture has static helpers only and keeps no data between tests, so the tests can run in any
// order once the suite set-up has filled the tables they share.
class SDFMolecule : public testing::Test {
protected:
  // The valence calculator fills the reader's hooks as at start-up.
  static void SetUpTestSuite() {
    InitElements();
    InitAtomParams();
    InitCTab3000();
  }
  static void TearDownTestSuite() {
    // Taken down in the reverse of the order of SetUpTestSuite, the V3000 part before the atom
    // parameters.
    DoneCTab3000();
    DoneAtomParams();
  }

  // Reads only the first record of Text. The stream is a local that ends with the call, so the
  // molecule returned has to stand without it. An EFail from the reader passes through to the
  // caller, which the refusal tests rely on.
  static std::unique_ptr<TSDFMolecule> ReadMol(std::string_view Text) {
    TTextIn in(Text);
    return TSDFMolecule::Read(in.F);
  }
  // Every record of In, each read or refused in turn.
  static void ReadRecords(TTextIn& In, std::vector<std::unique_ptr<TSDFMolecule>>& Read,
                          std::vector<std::u16string>& Refusals) {
    // The loop ends only at the end of the stream, so it depends on Read moving on even when it
    // throws. A refusal that left the position at the damaged record would be repeated without
    // end.
    while (!In.F.Eof()) {
      try {
        // When Read throws, push_back is never reached, so Read holds whole molecules only, in
        // file order. Which refusal came between which molecules is not kept; the tests tell them
        // apart by record name.
        Read.push_back(TSDFMolecule::Read(In.F));
      } catch (const EFail& e) {
        Refusals.push_back(e.Message());
      }
    }
  }
  // A file the reader must refuse, and the whole message it refuses it with.
  struct TRefusal {
    const char* What;
    std::string Text;
    std::u16string Message;
  };
  // The array is taken by reference so that N is deduced from the table of cases, and a new case
  // needs no count changed anywhere.
  template <size_t N>
  static void ExpectRefusals(const TRefusal (&Cases)[N]) {
    for (const TRefusal& c : Cases) {
      SCOPED_TRACE(c.What);
      try {
        ReadMol(c.Text);
        // Reached only when nothing was thrown. ADD_FAILURE notes the failure and goes on, so one
        // text that reads by mistake does not hide the cases after it.
        ADD_FAILURE() << "read";
      } catch (const EFail& e) {
        // The whole message is compared, not a part of it, so any change of wording in the reader
        // shows here. Narrow makes the UTF-16 message printable in the test's output.
        EXPECT_EQ(e.Message(), c.Message) << Narrow(e.Message());
      }
    }
  }
  // Hydrogens of a formula: implicit ones and explicit atoms of that name.
  static int32_t Count(TSDFMolecule& M, std::u16string_view Name) {
    // Atom names are two characters wide, padded with a blank, hence "H " and "D ". For CH3D, with
    // the atoms C and D, "H " gives the 3 hydrogens the atoms carry and "D " gives the 1 explicit
    // atom; the carried ones are added for "H " alone.
    int32_t n = 0;
    for (int32_t i = 1; i <= M.AtomsCount(); ++i) {
      if (Name == u"H ") n += M.GetNH(i);
      if (M.GetName(i) == Name) ++n;
    }
    return n;
  }
};

// A molfile of the given atom, bond and property lines.
std::string Molfile(int Atoms, int Bonds, const std::string& Lines) {
  // The counts go into the counts line as given and are not compared with Lines; the tests of
  // damaged records pass wrong ones on purpose. "M  END" is always added, so a text that has to
  // break off before it must be put together by hand.
  return ctftest::V2000Header() + ctftest::V2000CountsLine(Atoms, Bonds) + Lines + "M  END\n";
}

// MassDiff and Charge are the codes of the file's columns, not physical values: charge code 3
// reads as charge 1, code 5 as -1, and mass difference 1 on carbon as isotope 13.
std::string AtomLine(double X, double Y, const char* Sym, int MassDiff = 0, int Charge = 0) {
  return ctftest::V2000AtomLine({X, Y, Sym, MassDiff, Charge});
}

// Ethanol in V3000 with the S-group lines given.
std::string V3000WithGroups(const std::string& Groups) {
  // The number of S-groups in the COUNTS line is the number of line ends, so each group must take
  // exactly one line and end with a newline. Two groups on two lines give "COUNTS 3 2 2 0 0".
  const auto count = std::count(Groups.begin(), Groups.end(), '\n');
  return "test\n\n\n  0  0  0     0  0  0  0  0  0999 V3000\nM  V30 BEGIN CTAB\n"
         "M  V30 COUNTS 3 2 " + std::to_string(count) + " 0 0\nM  V30 BEGIN ATOM\nM  V30 1 C 0 0 0 0\nM  V30 2 C 1 0 0 0\n"
         "M  V30 3 O 2 0 0 0\nM  V30 END ATOM\nM  V30 BEGIN BOND\nM  V30 1 1 1 2\nM  V30 2 1 2 3\n"
         "M  V30 END BOND\nM  V30 BEGIN SGROUP\n" +
         Groups + "M  V30 END SGROUP\nM  V30 END CTAB\nM  END\n";
}

TEST_F(SDFMolecule, PublishedMoleculesGiveTheirFormulas) {
  struct Case {
    const char* Name;
    std::string_view Text;
    // Atoms counts the atoms of the table, not the hydrogens the valence rules add: ethanol has 3
    // atoms and 6 hydrogens. In CH3D the deuterium is an atom of its own, so the count is 2 with 3
    // hydrogens left on the carbon.
    int32_t Atoms, H, D, TotalCharge, Isotope13, Radicals;
  } cases[] = {
      {"ethanol C2H6O", sdtest::k_ethanol, 3, 6, 0, 0, 0, 0},
      {"acetic acid C2H4O2", sdtest::k_acetic_acid, 4, 4, 0, 0, 0, 0},
      {"benzene C6H6", sdtest::k_benzene, 6, 6, 0, 0, 0, 0},
      {"pyridine C5H5N", sdtest::k_pyridine, 6, 5, 0, 0, 0, 0},
      {"glycine zwitterion C2H5NO2", sdtest::k_glycine_zwitterion, 5, 5, 0, 0, 0, 0},
      {"ammonium NH4+", sdtest::k_ammonium, 1, 4, 0, 1, 0, 0},
      {"methyl radical CH3", sdtest::k_methyl_radical, 1, 3, 0, 0, 0, 1},
      {"[13C]methane", sdtest::k_methane_13c, 1, 4, 0, 0, 1, 0},
      {"CH3D", sdtest::k_methane_d1, 2, 3, 1, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto m = ReadMol(c.Text);
    // A wrong atom count ends the whole test here, because the sums below would then say nothing
    // useful about this molecule.
    ASSERT_EQ(m->AtomsCount(), c.Atoms);
    EXPECT_EQ(Count(*m, u"H "), c.H);
    EXPECT_EQ(Count(*m, u"D "), c.D);
    EXPECT_EQ(m->GetTotalCharge(), c.TotalCharge);
    int32_t iso = 0, rad = 0;
    for (int32_t i = 1; i <= m->AtomsCount(); ++i) {
      // Each comparison adds 0 or 1, so iso and rad become the number of atoms that have isotope
      // 13 and radical type 1. The isotope is a mass number, not a difference from the usual mass.
      iso += m->AtomIsotope(i) == 13;
      rad += m->AtomRadicalType(i) == 1;
    }
    EXPECT_EQ(iso, c.Isotope13);
    EXPECT_EQ(rad, c.Radicals);
  }
  // A total charge of 0 would also come from a molecule whose charges were lost, so the two ends
  // of the zwitterion are checked one by one: 1 on atom 1 and -1 on atom 5.
  auto g = ReadMol(sdtest::k_glycine_zwitterion);
  EXPECT_EQ(g->GetCharge(1), 1);
  EXPECT_EQ(g->GetCharge(5), -1);
  EXPECT_EQ(g->GetBond(3, 4), bcDouble);
}

TEST_F(SDFMolecule, CoordinateScale) {
  auto m = ReadMol(Molfile(2, 0, AtomLine(0, 0, "C") + AtomLine(2, 1, "C")));
  // The file's 2 becomes 1000 and its 1 becomes -500: both are multiplied by 500, and Y changes
  // sign because it runs the other way in the molecule.
  EXPECT_FLOAT_EQ(m->XYScale, 500);
  EXPECT_EQ(m->GetX(1), 0);
  EXPECT_EQ(m->GetY(1), 0);
  EXPECT_EQ(m->GetX(2), 1000);
  EXPECT_EQ(m->GetY(2), -500);
  EXPECT_TRUE(m->PlainCTab);
  EXPECT_FALSE(m->AtomHasRealCoord(1));
  // A single atom has no extent from which to take a scale, so the scale is 0 and the atom lands
  // on the origin whatever its line says, here 3 and 4.
  auto one = ReadMol(Molfile(1, 0, AtomLine(3, 4, "C")));
  EXPECT_FLOAT_EQ(one->XYScale, 0);
  EXPECT_EQ(one->GetX(1), 0);
  EXPECT_EQ(one->GetY(1), 0);
  // Not flat: the file values stay as real coordinates, Y negated.
  std::string z = AtomLine(0, 0, "C");
  z.replace(20, 10, "    1.5000");
  // One atom with a Z other than 0 is enough to make the whole table not plain, so atom 2, whose
  // own Z is 0, has real coordinates as well. They are not scaled: Y of 1 is -1 and Z of 1.5 stays
  // 1.5.
  auto real = ReadMol(Molfile(2, 0, z + AtomLine(2, 1, "C")));
  EXPECT_FALSE(real->PlainCTab);
  EXPECT_TRUE(real->AtomHasRealCoord(2));
  EXPECT_DOUBLE_EQ(real->AtomYr(2), -1);
  EXPECT_DOUBLE_EQ(real->AtomZr(1), 1.5);
}

TEST_F(SDFMolecule, AtomFields) {
  struct Case {
    const char* What;
    std::string Line;
    // Name is the two-character element field and LongName the free text beside it. A symbol that
    // is no element becomes "R " with the symbol kept in LongName, while a star has a name of two
    // blanks and no text.
    std::u16string Name, LongName;
    // For carbon the mass difference is added to 12, so 1 gives 13 and -1 gives 11. Hydrogen takes
    // another way: differences 1 and 2 change the name to D or T and leave the isotope at 0.
    int32_t Isotope, Charge, Radical;
  } cases[] = {
      {"H mass difference 1", AtomLine(0, 0, "H", 1), u"D ", u"", 0, 0, 0},
      {"H mass difference 2", AtomLine(0, 0, "H", 2), u"T ", u"", 0, 0, 0},
      {"C mass difference 1", AtomLine(0, 0, "C", 1), u"C ", u"", 13, 0, 0},
      {"C mass difference -1", AtomLine(0, 0, "C", -1), u"C ", u"", 11, 0, 0},
      {"charge field 3", AtomLine(0, 0, "C", 0, 3), u"C ", u"", 0, 1, 0},
      {"charge field 4 is a doublet", AtomLine(0, 0, "C", 0, 4), u"C ", u"", 0, 0, 1},
      {"charge field 5", AtomLine(0, 0, "N", 0, 5), u"N ", u"", 0, -1, 0},
      {"star", AtomLine(0, 0, "*"), u"  ", u"", 0, 0, 0},
      {"two letters, no element", AtomLine(0, 0, "Xx"), u"R ", u"Xx", 0, 0, 0},
      {"three letters", AtomLine(0, 0, "Abc"), u"R ", u"Abc", 0, 0, 0},
      {"lower-case element", AtomLine(0, 0, "cl"), u"CL", u"", 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    auto m = ReadMol(Molfile(1, 0, c.Line));
    ASSERT_EQ(m->AtomsCount(), 1);
    EXPECT_EQ(m->GetName(1), c.Name);
    EXPECT_EQ(m->GetLongName(1), c.LongName);
    EXPECT_EQ(m->AtomIsotope(1), c.Isotope);
    EXPECT_EQ(m->GetCharge(1), c.Charge);
    EXPECT_EQ(m->AtomRadicalType(1), c.Radical);
    EXPECT_EQ(m->AtomPtr(0)->Reserved[1], 1) << "mark 2 holds the line";
  }
}

// A superatom group of one bare star with its caption, nothing drawn behind it (as RDKit
// writes a condensed abbreviation): the star stands for the caption's label, as the V3000
// group does; a star with an alias, an element or more atoms in the group keeps what it is.
TEST_F(SDFMolecule, ASuperatomOfOneStarIsItsCaptionsLabel) {
  // The star is atom 3 and is bonded to atom 2. The SAL and alias lines below name it by that
  // number, and the counts 3 and 2 hold for all the cases since those add property lines only.
  const std::string ethylStar = AtomLine(0, 0, "C") + AtomLine(1.5, 0, "C") + AtomLine(3, 0, "*") +
                                "  1  2  1  0  0  0  0\n  2  3  1  0  0  0  0\n";
  struct Case {
    const char* What;
    std::string Lines;
    std::u16string Name, LongName;
  } cases[] = {
      {"the star alone", ethylStar + "M  STY  1   1 SUP\nM  SAL   1  1   3\nM  SMT   1 NMe3+ I-\n",
       u"R ", u"NMe3+ I-"},
      {"no caption", ethylStar + "M  STY  1   1 SUP\nM  SAL   1  1   3\n", u"  ", u""},
      {"an alias of its own",
       ethylStar + "A    3\nOMe\nM  STY  1   1 SUP\nM  SAL   1  1   3\nM  SMT   1 OEt\n", u"R ",
       u"OMe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    // In the alias case two texts compete for the star: the alias "OMe" and the caption "OEt". The
    // alias wins, so the label shows which of the two the reader asked first.
    auto m = ReadMol(Molfile(3, 2, c.Lines));
    ASSERT_EQ(m->AtomsCount(), 3);
    EXPECT_EQ(m->GetName(3), c.Name);
    EXPECT_EQ(m->GetLongName(3), c.LongName);
  }
}

TEST_F(SDFMolecule, ChargeLinesSupersedeTheAtomLineFields) {
  std::string atoms = AtomLine(0, 0, "N", 0, 3) + AtomLine(1, 0, "O") + "  1  2  1  0  0  0  0\n";
  auto m = ReadMol(Molfile(2, 1, atoms + "M  CHG  1   2  -1\n"));
  // The nitrogen's field 3 is worth charge 1, but the "M  CHG" line names only atom 2. One such
  // line sets aside the charge fields of all atoms, also of those it does not name, so atom 1 ends
  // at 0.
  EXPECT_EQ(m->GetCharge(1), 0);
  EXPECT_EQ(m->GetCharge(2), -1);
  auto fieldOnly = ReadMol(Molfile(2, 1, atoms));
  // The same atoms without the "M  CHG" line show that the field itself reads, so the 0 above
  // comes from the line and not from a field that was never taken.
  EXPECT_EQ(fieldOnly->GetCharge(1), 1);
  // Our own writer puts field 4 and "M  RAD" value 1 on a singlet.
  auto singlet = ReadMol(Molfile(1, 0, AtomLine(0, 0, "C", 0, 4) + "M  RAD  1   1   1\n"));
  // The file's radical code and the stored type are different numbers: code 1 is stored as 2, code
  // 3 as 3. Field 4 alone would give type 1, so a 2 here also shows that the property line
  // replaced the field.
  EXPECT_EQ(singlet->AtomRadicalType(1), 2);
  auto props = ReadMol(Molfile(1, 0, AtomLine(0, 0, "C") + "M  RAD  1   1   3\nM  ISO  1   1  14\n"));
  EXPECT_EQ(props->AtomRadicalType(1), 3);
  // "M  ISO" gives the mass number itself, so 14 is stored as it stands, where the atom line's
  // field would hold the difference 2. On hydrogen the mass 2 turns the atom into "D ", as
  // difference 1 does.
  EXPECT_EQ(props->AtomIsotope(1), 14);
  auto deut = ReadMol(Molfile(1, 0, AtomLine(0, 0, "H") + "M  ISO  1   1   2\n"));
  EXPECT_EQ(deut->GetName(1), u"D ");
}

TEST_F(SDFMolecule, BondCodes) {
  struct Row {
    // Some rows differ in one column to show which one decides. Topology goes before stereo and
    // type: {1, 0, 1} and {1, 2, 1} both give -3, and {2, 0, 2} and {10, 0, 2} both give -2.
    // Stereo 1 turns a single bond into 25 but leaves a double bond at 6.
    int32_t Type, Stereo, Topology, Code;
  } rows[] = {
      {1, 0, 0, 5},    {2, 0, 0, 6},   {3, 0, 0, 7},   {1, 1, 0, 25},  {2, 1, 0, 6},
      {1, 4, 0, 75},   {2, 3, 0, 76},  {1, 3, 0, 5},   {1, 6, 0, 15},  {1, 0, 1, -3},
      {2, 0, 2, -2},   {4, 0, 0, 4},   {5, 0, 0, -5},  {6, 0, 0, -4},  {7, 0, 0, -4},
      {8, 0, 0, -1},   {98, 0, 0, 9},  {0, 0, 0, 99},  {99, 0, 0, 99}, {9, 0, 0, 139},
      {10, 0, 0, 159}, {9, 1, 0, 139}, {10, 0, 2, -2}, {4, 1, 0, 25},  {1, 2, 1, -3},
      // An aromatic bond of either geometry stays aromatic (Open Babel's crossed double bonds
      // of a porphyrin typed 4).
      {4, 3, 0, 74},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.Type << " " << r.Stereo << " " << r.Topology);
    EXPECT_EQ(FileBondCode(r.Type, r.Stereo, r.Topology), r.Code);
  }
  struct Kind {
    // The kind is applied to a bond code already made, and the result can depend on that code:
    // kind 23 turns 15 into 65 and 25 into 55 but leaves 5 alone. A kind with no rule, such as 99,
    // returns the code unchanged.
    int32_t Code, Kind, Result;
  } kinds[] = {{5, 11, 184}, {6, 12, 56},  {7, 14, 197}, {5, 16, 85}, {5, 18, 139},
               {5, 19, 149}, {5, 20, 159}, {5, 21, 169}, {5, 22, 179}, {15, 23, 65},
               {25, 23, 55}, {5, 23, 5},   {6, 99, 6}};
  for (const Kind& k : kinds) {
    SCOPED_TRACE(testing::Message() << k.Code << " kind " << k.Kind);
    EXPECT_EQ(ApplyBondKind(k.Code, k.Kind), k.Result);
  }
  std::string atoms = AtomLine(0, 0, "C") + AtomLine(1, 0, "C") + AtomLine(2, 0, "C");
  auto m = ReadMol(Molfile(3, 2, atoms + "  1  2  3  0  0  0  0\n  2  3  1  1  0  0  0\n" +
                                      "M  ZZE  1   1  14\n"));
  // Both steps meet in one bond: type 3 gives code 7, then the "M  ZZE" entry applies kind 14 to
  // bond 1 and 7 becomes 197. Bond 2 is not named there and keeps the 25 of its stereo field.
  EXPECT_EQ(m->GetBond(1, 2), 197) << "a quadruple bond";
  EXPECT_EQ(m->GetBond(2, 3), 25);
  // Asked from its other end, a bond with a direction gives the reversed code, so callers must
  // keep the order of the two atoms in mind.
  EXPECT_EQ(m->GetBond(3, 2), ReverseBondCode(25));
}

TEST_F(SDFMolecule, DamagedRecordsAreRefused) {
  std::string two = AtomLine(0, 0, "C") + AtomLine(1, 0, "C");
  struct Case {
    const char* What;
    // The truncated table, the counts of 999 and the V3000 table are written out in full, as
    // Molfile would add an "M  END" or a V2000 counts line that these cases must not have.
    std::string Text;
  } cases[] = {
      {"empty file", ""},
      {"bond to atom 0", Molfile(2, 1, two + "  0  2  1  0  0  0  0\n")},
      {"bond beyond the atoms", Molfile(2, 1, two + "  1  3  1  0  0  0  0\n")},
      {"bond of an atom to itself", Molfile(2, 1, two + "  1  1  1  0  0  0  0\n")},
      {"truncated atom block", "x\n\n\n  3  0  0  0  0  0  0  0  0  0999 V2000\n" + two},
      {"counts 999", "x\n\n\n999  0  0  0  0  0  0  0  0  0999 V2000\n" + two + "M  END\n"},
      {"garbage", "\x7f\x01garbage\n%%%\n\n\n\n\n\n\n"},
      {"a V3000 table", "x\n\n\n  0  0  0  0  0  0  0  0  0  0999 V3000\nM  V30 BEGIN CTAB\n"
                        "M  V30 END CTAB\nM  END\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    // Only the type of the exception matters here; the wording is checked by the tests with
    // TRefusal tables. An empty text counts as damage too, unlike a record holding data items
    // alone, which reads as a molecule without atoms.
    EXPECT_THROW(ReadMol(c.Text), EFail);
  }
}

// Each refusal says which record and what in it is wrong: the line and its field.
TEST_F(SDFMolecule, RefusalsNameTheRecordTheLineAndTheField) {
  const std::string two = AtomLine(0, 0, "C") + AtomLine(1, 0, "C");
  const std::string bond = "  1  2  1  0  0  0  0\n";
  // The start shared by all the messages below. The record is called "test" because that is the
  // first header line, both in V2000Header and in the texts written out by hand.
  const std::u16string head = u"TSDFMolecule: fail creating object: record \"test\", ";
  const TRefusal cases[] = {
      {"more atoms counted than drawn", Molfile(3, 1, two + bond),
       head +
           u"atom line 3 of the 3 the counts line gives: \"1  2  1  0  0  0  0\" is no atom line"},
      {"more atoms counted than the file has",
       "test\n\n\n  3  0  0  0  0  0  0  0  0  0999 V2000\n" + two,
       head + u"atom line 3 of the 3 the counts line gives: the file ends"},
      {"fewer atoms counted than drawn", Molfile(1, 1, two + bond),
       head + u"bond line 1 of the 1 the counts line gives: \"1.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\" is an atom line (the counts line gives 1 atoms)"},
      {"more bonds counted than drawn", Molfile(2, 2, two + bond),
       head + u"bond line 2 of the 2 the counts line gives: \"M  END\" is no bond line"},
      {"a bond to an atom that is not there", Molfile(2, 1, two + "  1  3  1  0  0  0  0\n"),
       head + u"bond line 1: no atom 3 (the table has 2 atoms)"},
      {"a negative count",
       "test\n\n\n  2  1 -1  0  0  0  0  0  0  0999 V2000\n" + two + bond + "M  END\n",
       head + u"counts line: a negative count of atom lists (-1)"},
      {"a V3000 table never ended",
       "test\n\n\n  0  0  0     0  0  0  0  0  0999 V3000\nM  V30 BEGIN CTAB\n"
       "M  V30 COUNTS 1 0 0 0 0\nM  V30 BEGIN ATOM\nM  V30 1 C 0 0 0 0\nM  V30 END ATOM\nM  END\n",
       head + u"V3000 table: no END CTAB after its BEGIN CTAB"},
      {"a V3000 atom line that does not read",
       "test\n\n\n  0  0  0     0  0  0  0  0  0999 V3000\nM  V30 BEGIN CTAB\n"
       "M  V30 COUNTS 1 0 0 0 0\nM  V30 BEGIN ATOM\nM  V30 1 C x y z 0\nM  V30 END ATOM\n"
       "M  V30 END CTAB\nM  END\n",
       head + u"V3000 table: \"1 C x y z 0\" does not read"},
      {"atom list lines counted but not there",
       "test\n\n\n  1  0  2  0  0  0  0  0  0  0999 V2000\n" + AtomLine(0, 0, "C") + "M  END\n",
       head + u"line 1 of the 2 atom list and text lines the counts line gives: \"M  END\" is no such line"},
      {"a V3000 bond to an atom that is not there",
       "test\n\n\n  0  0  0     0  0  0  0  0  0999 V3000\nM  V30 BEGIN CTAB\n"
       "M  V30 COUNTS 1 1 0 0 0\nM  V30 BEGIN ATOM\nM  V30 1 C 0 0 0 0\nM  V30 END ATOM\n"
       "M  V30 BEGIN BOND\nM  V30 1 1 1 2\nM  V30 END BOND\nM  V30 END CTAB\nM  END\n",
       head + u"bond line 1: no atom 2 (the table has 1 atoms)"},
      {"fewer bonds counted than drawn", Molfile(2, 0, two + bond),
       head + u"line \"1  2  1  0  0  0  0\": a bond line where a property line is expected (the "
              u"counts line gives 0 bonds)"},
      {"a bond line without its type", Molfile(2, 1, two + "  1  2\n"),
       head + u"bond line 1 (\"1  2\"): no bond type in columns 7-9"},
      {"a line of no kind among the properties", Molfile(2, 1, two + bond + "hello\n"),
       head + u"line \"hello\": no property line of a kind a table holds"},
      {"a V3000 count beyond 32 bits",
       "test\n\n\n  0  0  0     0  0  0  0  0  0999 V3000\nM  V30 BEGIN CTAB\n"
       "M  V30 COUNTS 2147483648 0 0 0 0\nM  V30 BEGIN ATOM\nM  V30 1 C 0 0 0 0\nM  V30 END ATOM\n"
       "M  V30 END CTAB\nM  END\n",
       head + u"V3000 counts line \"COUNTS 2147483648 0 0 0 0\": not COUNTS and five numbers within 32 bits"},
      {"a V3000 group naming atom 99", V3000WithGroups("M  V30 1 SUP 0 ATOMS=(1 99)\n"),
       head + u"V3000 S-group 1, ATOMS: no atom 99 in the table"},
      {"a V3000 group naming bond 9", V3000WithGroups("M  V30 1 SRU 0 ATOMS=(1 2) XBONDS=(1 9)\n"),
       head + u"V3000 S-group 1, XBONDS: no bond 9 in the table"},
      {"a V3000 parent of no group", V3000WithGroups("M  V30 1 SUP 0 ATOMS=(1 2) PARENT=4\n"),
       head + u"V3000 S-group 1, PARENT: no S-group 4 in the table"},
      {"V3000 parents in a cycle",
       V3000WithGroups("M  V30 1 SUP 0 ATOMS=(1 2) PARENT=2\nM  V30 2 SUP 0 ATOMS=(1 1) PARENT=1\n"),
       head + u"\"PARENT\": the parents of S-group 1 form a cycle"},
      {"a V3000 charge that does not read",
       "test\n\n\n  0  0  0     0  0  0  0  0  0999 V3000\nM  V30 BEGIN CTAB\n"
       "M  V30 COUNTS 1 0 0 0 0\nM  V30 BEGIN ATOM\nM  V30 1 O 0 0 0 0 CHG=x\nM  V30 END ATOM\n"
       "M  V30 END CTAB\nM  END\n",
       head + u"V3000 table: \"1 O 0 0 0 0 CHG=x\" does not read"},
      {"a V3000 atom list beyond 32 bits", V3000WithGroups("M  V30 1 SUP 0 ATOMS=(2147483647 1 2)\n"),
       head + u"V3000 table: \"1 SUP 0 ATOMS=(2147483647 1 2)\" does not read"},
      {"an alias line last in the file", ctftest::V2000Header() + ctftest::V2000CountsLine(2, 1) + two + bond + "A    2",
       head + u"line \"A    2\": the alias line is the file's last, without its text line"},
      {"an alias line last with its line end", ctftest::V2000Header() + ctftest::V2000CountsLine(2, 1) + two + bond + "A    2\n",
       head + u"line \"A    2\": the alias line is the file's last, without its text line"},
      {"an alias line before the table's end", Molfile(2, 1, two + bond + "A    2\n"),
       head + u"line \"A    2\": the alias line has no text line (\"M  END\" follows it)"},
      {"a V3000 haptic bond to atom 77",
       "test\n\n\n  0  0  0     0  0  0  0  0  0999 V3000\nM  V30 BEGIN CTAB\n"
       "M  V30 COUNTS 5 1 0 0 0\nM  V30 BEGIN ATOM\nM  V30 1 C 0 0 0 0 CHG=-1\nM  V30 2 C 1 0 0 0\n"
       "M  V30 3 C 0.5 1 0 0\nM  V30 4 * 0.5 0.5 0 0\nM  V30 5 Fe 0.5 3 0 0 CHG=2\nM  V30 END ATOM\n"
       "M  V30 BEGIN BOND\nM  V30 1 1 4 5 ENDPTS=(3 1 2 77) ATTACH=ALL\nM  V30 END BOND\nM  V30 END CTAB\nM  END\n",
       head + u"V3000 bond line 1, ENDPTS: no atom 77 in the table"},
  };
  ExpectRefusals(cases);
}

// Methanol's atoms as a V3000 table with the atom and bond lines given.
std::string V3000Table(const std::string& Atoms, const std::string& Bonds) {
  // Counts line ends, so each atom and bond line passed in must finish with a newline. The COUNTS
  // line then always agrees with the lines given, and a case built here fails for its own reason
  // and not for a wrong count.
  auto count = [](const std::string& Lines) {
    return std::to_string(std::count(Lines.begin(), Lines.end(), '\n'));
  };
  return "test\n\n\n  0  0  0     0  0  0  0  0  0999 V3000\nM  V30 BEGIN CTAB\nM  V30 COUNTS " +
         count(Atoms) + " " + count(Bonds) + " 0 0 0\nM  V30 BEGIN ATOM\n" + Atoms +
         "M  V30 END ATOM\nM  V30 BEGIN BOND\n" + Bonds +
         "M  V30 END BOND\nM  V30 END CTAB\nM  END\n";
}

// One bond line per pair of atoms, and only the bond types the format defines: a second line
// between two bonded atoms (of any type, in either order), a bond of an atom to itself, a
// type outside the table and a V3000 index on two lines name the record, the line and the
// field. Types 9 and 10 are coordination and hydrogen bonds in both versions.
TEST_F(SDFMolecule, OneBondPerAtomPairOfATypeTheFormatDefines) {
  const std::string co = AtomLine(0, 0, "C") + AtomLine(1, 0, "O");
  const std::u16string head = u"TSDFMolecule: fail creating object: record \"test\", ";
  const std::string atoms3000 = "M  V30 1 C 0 0 0 0\nM  V30 2 O 1 0 0 0\n";
  const TRefusal cases[] = {
      {"a C-O single, then double",
       Molfile(2, 2, co + "  1  2  1  0  0  0  0\n  1  2  2  0  0  0  0\n"),
       head + u"bond line 2: atoms 1 and 2 again, which bond line 1 joins already"},
      {"the same bond turned round",
       Molfile(2, 2, co + "  1  2  1  0  0  0  0\n  2  1  1  0  0  0  0\n"),
       head + u"bond line 2: atoms 2 and 1 again, which bond line 1 joins already"},
      {"a bond of an atom to itself", Molfile(2, 1, co + "  2  2  1  0  0  0  0\n"),
       head + u"bond line 1: both atom fields name atom 2, a bond to itself"},
      {"V2000 type 11", Molfile(2, 1, co + "  1  2 11  0  0  0  0\n"),
       head + u"bond line 1: bond type 11 in columns 7-9, which the format does not define"},
      {"V2000 type 77", Molfile(2, 1, co + "  1  2 77  0  0  0  0\n"),
       head + u"bond line 1: bond type 77 in columns 7-9, which the format does not define"},
      {"V3000 single, then double", V3000Table(atoms3000, "M  V30 1 1 1 2\nM  V30 2 2 2 1\n"),
       head + u"V3000 bond line 2: atoms 2 and 1 again, which bond line 1 joins already"},
      {"a V3000 bond of an atom to itself", V3000Table(atoms3000, "M  V30 1 1 1 1\n"),
       head + u"V3000 bond line 1: both atom fields name atom 1, a bond to itself"},
      {"V3000 type 11", V3000Table(atoms3000, "M  V30 1 11 1 2\n"),
       head + u"V3000 bond line 1: bond type 11 in its second field, which the format does not "
              u"define"},
      {"a V3000 atom index on two lines",
       V3000Table("M  V30 1 C 0 0 0 0\nM  V30 2 O 1 0 0 0\nM  V30 1 N 2 0 0 0\n",
                  "M  V30 1 1 1 2\n"),
       head + u"V3000 atom line 3: index 1 in its first field, which atom line 1 has already"},
      {"a V3000 bond index on two lines",
       V3000Table("M  V30 1 C 0 0 0 0\nM  V30 2 O 1 0 0 0\nM  V30 3 N 2 0 0 0\n",
                  "M  V30 1 1 1 2\nM  V30 1 1 2 3\n"),
       head + u"V3000 bond line 2: index 1 in its first field, which bond line 1 has already"},
  };
  ExpectRefusals(cases);
  // Coordination (9) and hydrogen bonds (10) in both versions; no hydrogen goes to either.
  const std::string npt = AtomLine(0, 0, "N") + AtomLine(1, 0, "Pt");
  const std::string oo = AtomLine(0, 0, "O") + AtomLine(2.8, 0, "O");
  struct Special {
    const char* What;
    std::string Text;
    // Hydrogens are those of atom 1. A nitrogen or oxygen whose only bond is of one of these kinds
    // keeps 3 or 2, as if it had none; were the bond counted as a single bond, they would be 2 and
    // 1.
    int32_t Code, Hydrogens;
  } specials[] = {
      {"V2000 coordination", Molfile(2, 1, npt + "  1  2  9  0  0  0  0\n"), 139, 3},
      {"V3000 coordination",
       V3000Table("M  V30 1 N 0 0 0 0\nM  V30 2 Pt 1 0 0 0\n", "M  V30 1 9 1 2\n"), 139, 3},
      {"V2000 hydrogen bond", Molfile(2, 1, oo + "  1  2 10  0  0  0  0\n"), 159, 2},
      {"V3000 hydrogen bond",
       V3000Table("M  V30 1 O 0 0 0 0\nM  V30 2 O 2.8 0 0 0\n", "M  V30 1 10 1 2\n"), 159, 2},
  };
  for (const Special& c : specials) {
    SCOPED_TRACE(c.What);
    auto m = ReadMol(c.Text);
    EXPECT_EQ(m->GetBond(1, 2), c.Code);
    EXPECT_EQ(m->GetNH(1), c.Hydrogens);
  }
}

// Every pair of a table of 40 atoms (780 lines, far past the first slots the pair table
// takes) is its own first line; each again, turned round, names the line that joined it. Atom
// numbers at the ends of the range are pairs like any other.
TEST(BondLinePairs, EveryPairOnceWhateverTheTableGrowsTo) {
  // The table remembers what it is asked: Refusal gives an empty text for a new pair and records
  // it with its line number, and otherwise gives the message naming the earlier line. The order of
  // the calls is therefore part of the test.
  TBondLinePairs pairs;
  constexpr int32_t kAtoms = 40;
  int32_t line = 0;
  // With b starting above a, each pair comes once and in one direction: 39 pairs with atom 1, then
  // 38 with atom 2, down to 1, which makes the 780 lines.
  for (int32_t a = 1; a <= kAtoms; ++a)
    for (int32_t b = a + 1; b <= kAtoms; ++b)
      ASSERT_EQ(pairs.Refusal(++line, a, b), u"") << a << "-" << b;
  line = 0;
  for (int32_t a = 1; a <= kAtoms; ++a)
    for (int32_t b = a + 1; b <= kAtoms; ++b) {
      ++line;
      EXPECT_EQ(pairs.Refusal(1000, b, a), u"bond line 1000: atoms " + IntStr(b) + u" and " +
                                               IntStr(a) + u" again, which bond line " +
                                               IntStr(line) + u" joins already");
    }
  TBondLinePairs ends;
  EXPECT_EQ(ends.Refusal(1, INT32_MAX, -1), u"");
  EXPECT_EQ(ends.Refusal(2, INT32_MAX, 0), u"");
  EXPECT_EQ(ends.Refusal(3, -1, INT32_MAX),
            u"bond line 3: atoms -1 and 2147483647 again, which bond line 1 joins already");
}

// A damaged record in the middle of an SD file is one refused record: the records around it
// read whole, with their data items, and nothing of it comes back as a record of its own.
TEST_F(SDFMolecule, ADamagedRecordIsOneRefusal) {
  // Atoms goes into the counts line only: two atoms and one bond are drawn in any case, so 3 makes
  // the record contradict itself. Item is the value of the ID data item, by which a record is
  // known after reading.
  auto record = [](const char* Name, int Atoms, const char* Item) {
    return std::string(Name) + "\n  -ZYXDRAW-01012412002D\n\n" +
           ctftest::V2000CountsLine(Atoms, 1) + AtomLine(0, 0, "C") + AtomLine(1.3, 0.75, "O") +
           "  1  2  1  0  0  0  0\nM  END\n> <ID>\n" + Item + "\n\n$$$$\n";
  };
  // The middle one counts three atoms where it draws two.
  TTextIn in(record("first", 2, "1") + record("second", 3, "2") + record("third", 2, "3"));
  std::vector<std::unique_ptr<TSDFMolecule>> read;
  std::vector<std::u16string> refusals;
  ReadRecords(in, read, refusals);
  // Stops the test when the count is off, because the elements are reached by index below. A
  // damaged record whose rest came back as a record of its own would show here as a third molecule
  // or a second refusal.
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[0]->GetMolName(), u"first");
  EXPECT_EQ(read[0]->GetDes(u"ID", true), u"1");
  EXPECT_EQ(read[1]->GetMolName(), u"third");
  EXPECT_EQ(read[1]->GetDes(u"ID", true), u"3");
  EXPECT_EQ(read[1]->AtomsCount(), 2);
  ASSERT_EQ(refusals.size(), 1u);
  EXPECT_EQ(refusals[0],
            u"TSDFMolecule: fail creating object: record \"second\", atom line 3 of the 3 "
            u"the counts line gives: \"1  2  1  0  0  0  0\" is no atom line");
  // Written back: the two records, as read.
  ctftest::TTextOut out;
  // Both molecules go to the same stream, so the text is a whole SD file again and can be checked
  // for the number of its record ends.
  for (auto& m : read) m->Write(out.F, true, sChooseFormatAutomatically);
  const std::string text = out.Text();
  size_t ends = 0;
  // Counts the "$$$$" marks, each search starting one character past the last hit. One mark for
  // each molecule written gives 2; the name "second" must not turn up, as nothing of the refused
  // record may have been carried into its neighbours.
  for (size_t p = text.find("$$$$"); p != std::string::npos; p = text.find("$$$$", p + 1)) ++ends;
  EXPECT_EQ(ends, 2u);
  EXPECT_EQ(text.find("second"), std::string::npos);
}

// However a record disagrees with itself (a bond line the counts line does not count, a
// counts line whose counts do not read, a charge line counting fewer entries than it has, a
// blank line in a data value), it is one refusal at most: the records around it read whole.
TEST_F(SDFMolecule, EachDamagedRecordIsOneRefusalAndTheNextReads) {
  // Counts and Props are whole lines with their line ends, or empty; they stand before the atoms
  // and before "M  END". Two atoms and one bond are always drawn, so good is the only counts line
  // that fits them.
  auto record = [](const char* Name, const std::string& Counts, const std::string& Props,
                   const char* Item) {
    return std::string(Name) + "\n  -ZYXDRAW-01012412002D\n\n" + Counts + AtomLine(0, 0, "C") +
           AtomLine(1.3, 0.75, "O") + "  1  2  1  0  0  0  0\n" + Props + "M  END\n> <ID>\n" + Item +
           "\n\n$$$$\n";
  };
  const std::string good = ctftest::V2000CountsLine(2, 1);
  struct Case {
    const char* What;
    std::string Counts, Props;
    const char* Item;
    // The number of refusals expected, 0 or 1. It also fixes the number of molecules, 3 less the
    // refused ones, and says whether there is a middle molecule to look at.
    int Refused;
  } cases[] = {
      {"a bond line not counted", ctftest::V2000CountsLine(2, 0), "", "2", 1},
      {"counts that do not read", "  2 -1  0  0  0  0  0  0  0  0999 V2000\n", "", "2", 1},
      {"a charge count short of its entries", good, "M  CHG  1   1  -1   2   1\n", "2", 1},
      {"a blank line inside a value", good, "", "2\n\nmore", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    TTextIn in(record("first", good, "", "1") + record("second", c.Counts, c.Props, c.Item) +
               record("third", good, "", "3"));
    std::vector<std::unique_ptr<TSDFMolecule>> read;
    std::vector<std::u16string> refusals;
    ReadRecords(in, read, refusals);
    ASSERT_EQ(refusals.size(), size_t(c.Refused));
    if (c.Refused) {
      // The refusal must name the middle record. Blame laid on its neighbour would mean that the
      // reader had lost its place in the file.
      EXPECT_NE(refusals[0].find(u"record \"second\", "), std::u16string::npos) << Narrow(refusals[0]);
    }
    ASSERT_EQ(read.size(), 3u - size_t(c.Refused));
    EXPECT_EQ(read.front()->GetDes(u"ID", true), u"1");
    EXPECT_EQ(read.back()->GetMolName(), u"third");
    EXPECT_EQ(read.back()->GetDes(u"ID", true), u"3");
    if (!c.Refused) {
      // The blank line does not end the value, since more text follows it before "$$$$". The lines
      // "2" and "more" are joined by "; " and the blank one adds nothing.
      EXPECT_EQ(read[1]->GetDes(u"ID", true), u"2; more");
    }
  }
}

// A record whose counts line gives more bonds than it draws ends at its own "M  END" or
// "$$$$": however many lines the count reaches past them, the next record is read whole.
TEST_F(SDFMolecule, ABondCountTooLargeEndsAtItsOwnRecord) {
  auto record = [](const char* Name, int Bonds, const char* Item) {
    return std::string(Name) + "\n  -ZYXDRAW-01012412002D\n\n" +
           ctftest::V2000CountsLine(2, Bonds) + AtomLine(0, 0, "C") + AtomLine(1.3, 0.75, "O") +
           "  1  2  1  0  0  0  0\nM  CHG  1   2  -1\nM  END\n> <ID>\n" + Item + "\n\n$$$$\n";
  };
  // After its bond the second record has 6 more lines, "$$$$" included, and the third has 13. A
  // surplus of 2 stays inside the record, 8 reaches into the next one, and 20 goes past the last
  // line of the file.
  for (int over : {2, 8, 20}) {
    SCOPED_TRACE(over);
    TTextIn in(record("first", 1, "1") + record("second", 1 + over, "2") + record("third", 1, "3"));
    std::vector<std::unique_ptr<TSDFMolecule>> read;
    std::vector<std::u16string> refusals;
    ReadRecords(in, read, refusals);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0]->GetMolName(), u"first");
    EXPECT_EQ(read[1]->GetMolName(), u"third");
    EXPECT_EQ(read[1]->GetDes(u"ID", true), u"3");
    ASSERT_EQ(refusals.size(), 1u);
    // The message is the same each time but for the count, "of the 3", "of the 9" or "of the 21",
    // because the reader stops at the first line that is no bond line and not at the end of the
    // counted lines.
    EXPECT_EQ(refusals[0], u"TSDFMolecule: fail creating object: record \"second\", bond line 2 of the " +
                               IntStr(1 + over) + u" the counts line gives: \"M  CHG  1   2  -1\" is no bond line");
  }
}

// A record of header lines alone is one refusal, named; the record after it reads whole.
TEST_F(SDFMolecule, ARecordOfHeaderLinesAloneIsRefused) {
  const std::string good = "next\n  -ZYXDRAW-01012412002D\n\n" + ctftest::V2000CountsLine(1, 0) +
                           AtomLine(0, 0, "C") + "M  END\n$$$$\n";
  // The three texts end before the counts line, end after the name, or have other words in its
  // place, "at" being the fourth line. In the first two the reader must stop at "$$$$" and not
  // look for a counts line among the lines of the next record.
  for (const std::string& lonely : {std::string("lonely\n  -ZYXDRAW-01012412002D\n\n$$$$\n"),
                                    std::string("lonely\n$$$$\n"),
                                    std::string("lonely\nno\ntable\nat\nall\nhere\n$$$$\n")}) {
    SCOPED_TRACE(lonely);
    TTextIn in(lonely + good);
    try {
      TSDFMolecule::Read(in.F);
      ADD_FAILURE() << "read";
    } catch (const EFail& e) {
      EXPECT_EQ(e.Message(),
                u"TSDFMolecule: fail creating object: record \"lonely\", no counts line in the record");
    }
    // Read from the same stream after the exception: the next record is found from its first line
    // on only if the refusal used up "$$$$" and no more.
    std::unique_ptr<TSDFMolecule> next = TSDFMolecule::Read(in.F);
    EXPECT_EQ(next->GetMolName(), u"next");
    EXPECT_EQ(next->AtomsCount(), 1);
  }
}

TEST_F(SDFMolecule, MarkushCentreBecomesASpecialBond) {
  std::string atoms = AtomLine(0, 0, "C") + AtomLine(1, 0, "C") + AtomLine(0.5, 1, "C") +
                      AtomLine(0.5, 0.4, "*") + AtomLine(3, 3, "Cl");
  std::string bonds = "  1  2  1  0  0  0  0\n  2  3  1  0  0  0  0\n  3  1  1  0  0  0  0\n"
                      "  4  5  1  0  0  0  0\n";
  // Atom 9 is not in the table; group 2 names the same centre again.
  auto m = ReadMol(Molfile(5, 4, atoms + bonds + "M  ZZA  2   1   4   2   4\n"
                                                  "M  ZZB   1  4   1   2   3   9\n"));
  ASSERT_EQ(m->AtomsCount(), 4) << "the centre is removed, once";
  EXPECT_EQ(m->GetName(4), u"CL");
  ASSERT_NE(m->SpecialBondsOrNil(), nullptr);
  ASSERT_EQ(m->SpecialBondsOrNil()->Count(), 1);
  TMolDataSpecialBond* sb = m->SpecialBondsOrNil()->At(0);
  // The "M  ZZB" line lists 1, 2, 3 and 9; the 9 is dropped since the table has five atoms, and
  // the rest of the group is kept.
  EXPECT_EQ(sb->Atoms1()->AsDynArray(), (TDynInt32Array{1, 2, 3}));
  EXPECT_EQ(sb->Atoms2()->AsDynArray(), (TDynInt32Array{4})) << "the chlorine, renumbered";
  EXPECT_TRUE(sb->IsMarkush());
  // The link to the ring is held by the special bond alone. Code that walks ordinary neighbours
  // sees the chlorine as a lone atom.
  EXPECT_EQ(m->GetNeighs(4), 0);
  EXPECT_TRUE(m->CTab()->AtomLine(4)->DeletedInTMolecule);
  EXPECT_EQ(m->GetAtomLine(4), m->CTab()->AtomLine(5));
  EXPECT_EQ(m->GetAtomLine(5), nullptr);
  EXPECT_EQ(m->GetAtomNumByLine(5), 4);
  EXPECT_EQ(m->AtomPtr(3)->Reserved[1], 5) << "mark 2 keeps the line";
  EXPECT_FALSE(m->PlainAdv());
  // Converting the kept record again gives the same molecule.
  auto again = TSDFMolecule::MakeFromSDFRec(m->SDFRec.get());
  // The record already has a line flagged as deleted from the first conversion. The second must
  // come to the same 4 atoms, and m still owns the record, so it has to outlive the call.
  EXPECT_EQ(again->AtomsCount(), 4);
}

TEST_F(SDFMolecule, DelocalisationCentreGivesADistributedCharge) {
  // The cyclopentadienyl anion drawn with a centre carrying the charge.
  std::string atoms;
  for (int i = 0; i < 5; ++i) atoms += AtomLine(i, i % 2, "C");
  atoms += AtomLine(2, 0.5, "*");
  auto m = ReadMol(Molfile(6, 5, atoms + "  1  2  1  0  0  0  0\n  2  3  1  0  0  0  0\n"
                                         "  3  4  1  0  0  0  0\n  4  5  1  0  0  0  0\n"
                                         "  5  1  1  0  0  0  0\nM  CHG  1   6  -1\n"
                                         "M  ZZF  1   1   6\nM  ZZH   1  5   1   2   3   4   5\n"
                                         "M  ZZG  1   1   1\n"));
  EXPECT_EQ(m->AtomsCount(), 5);
  ASSERT_NE(m->DistrChargesOrNil(), nullptr);
  ASSERT_EQ(m->DistrChargesOrNil()->Count(), 1);
  TMolDataDistrCharge* c = m->DistrChargesOrNil()->At(0);
  EXPECT_EQ(c->Charge, -1);
  EXPECT_TRUE(c->Solid);
  EXPECT_EQ(c->AsDynArray(), (TDynInt32Array{1, 2, 3, 4, 5}));
  // The total takes in the distributed charge, and only once: -1, not 0 from the atoms alone and
  // not -2 from counting the star's charge as well.
  EXPECT_EQ(m->GetTotalCharge(), -1);
  // C5H5-: each ring carbon gives one of its two hydrogens to the delocalised group.
  EXPECT_EQ(Count(*m, u"H "), 5);
}

TEST_F(SDFMolecule, TinDichlorideKeepsValenceTwo) {
  // SnCl2, not SnH2Cl2: tin with two bonds is read as tin(II).
  std::string atoms = AtomLine(0, 0, "Sn") + AtomLine(1, 0, "Cl") + AtomLine(-1, 0, "Cl");
  auto m = ReadMol(Molfile(3, 2, atoms + "  1  2  1  0  0  0  0\n  1  3  1  0  0  0  0\n"));
  EXPECT_EQ(Count(*m, u"H "), 0);
  // The file states no valence. The reader sets the user valence to 2 itself, which is what keeps
  // the valence rules from adding two hydrogens to the tin.
  EXPECT_EQ(m->AtomUserValence(1), 2);
}

TEST_F(SDFMolecule, GivenHydrogenCountsAndLabels) {
  std::string atoms = AtomLine(0, 0, "C") + AtomLine(1, 0, "N") + AtomLine(2, 0, "O");
  // The "M  ZZI" line has two entries: one hydrogen for atom 1 and 300 for atom 2. Atoms 1 and 3
  // also get a "V" value, atom 3 an "M  ZZC" label and atom 2 an alias, so each atom shows which
  // of its sources wins.
  auto m = ReadMol(Molfile(3, 0, atoms + "M  ZZI  2   1   1   2 300\nV    1 first\nV    3 third\n"
                                         "M  ZZC   3 own\nA    2\nOMe\n"));
  EXPECT_EQ(m->GetNH(1), 1) << "given";
  EXPECT_EQ(m->GetAtomLabel(1), u"") << "no atom value on a given count";
  EXPECT_EQ(m->GetNH(2), 0) << "300 is ignored; the alias makes an R atom";
  EXPECT_EQ(m->GetName(2), u"R ");
  EXPECT_EQ(m->GetLongName(2), u"OMe");
  EXPECT_EQ(m->GetAtomLabel(3), u"own") << "the label before the atom value";
  // A label leaves the hydrogens alone: the oxygen keeps the 2 the rules give it, where the alias
  // on atom 2 made an R atom with none.
  EXPECT_EQ(m->GetNH(3), 2);
}

TEST_F(SDFMolecule, AtomValuesBecomeLabels) {
  std::string atoms = AtomLine(0, 0, "C") + AtomLine(1, 0, "N");
  auto m = ReadMol(Molfile(2, 1, atoms + "  1  2  1  0  0  0  0\nV    2 second\n"));
  // A value goes to the atom named by the number on its "V" line; the other atom stays without a
  // label.
  EXPECT_EQ(m->GetAtomLabel(1), u"");
  EXPECT_EQ(m->GetAtomLabel(2), u"second");
}

// An atom line with the valence field (columns 49-51) set to Field.
std::string AtomLineV(double X, double Y, const char* Sym, const char* Field) {
  std::string line = AtomLine(X, Y, Sym);
  // Column 49 is offset 48. Field must be exactly three characters long, as a shorter or longer
  // one would shift the columns after it.
  line.replace(48, 3, Field);
  return line;
}

// The system's writer puts the field only where the rules disagree with the atom's
// hydrogens: user valences, tin, lead, germanium, metals. Its files read as they always did.
TEST_F(SDFMolecule, ValenceFieldsOfTheSystemsWriterReadAsBefore) {
  // Each string continues the one before, and all the bonds start at atom 1, so the atom whose
  // valence is tested has to be the first line.
  const std::string oneBond = "  1  2  1  0  0  0  0\n";
  const std::string twoBonds = oneBond + "  1  3  1  0  0  0  0\n";
  const std::string threeBonds = twoBonds + "  1  4  1  0  0  0  0\n";
  struct Case {
    const char* What;
    int Atoms, Bonds;
    std::string Lines;
    // NH is the stated valence less the bonds: tin with field 4 and two methyls has 4 - 2 = 2. The
    // stored number is one higher than the valence, so 0 is free to mean that none is set; field
    // 15 states valence 0 and is therefore stored as 1.
    int32_t NH, StoredValence; // of atom 1
  } cases[] = {
      {"carbon with user valence 2", 1, 0, AtomLineV(0, 0, "C", "  2"), 2, 3},
      {"carbon with three hydrogens, no radical", 1, 0, AtomLineV(0, 0, "C", "  3"), 3, 4},
      {"nitrogen of valence 0", 1, 0, AtomLineV(0, 0, "N", " 15"), 0, 1},
      {"SnH4", 1, 0, AtomLineV(0, 0, "Sn", "  4"), 4, 5},
      {"Sn(CH3)2H2", 3, 2,
       AtomLineV(0, 0, "Sn", "  4") + AtomLine(1, 0, "C") + AtomLine(-1, 0, "C") + twoBonds, 2, 5},
      {"PbCl2", 3, 2,
       AtomLineV(0, 0, "Pb", "  2") + AtomLine(1, 0, "Cl") + AtomLine(-1, 0, "Cl") + twoBonds, 0,
       3},
      {"GeH2", 1, 0, AtomLineV(0, 0, "Ge", "  2"), 2, 3},
      {"FeCl3", 4, 3,
       AtomLineV(0, 0, "Fe", "  3") + AtomLine(1, 0, "Cl") + AtomLine(-1, 0, "Cl") +
           AtomLine(0, 1, "Cl") + threeBonds,
       0, 4},
      {"sodium of valence 0", 1, 0, AtomLineV(0, 0, "Na", " 15"), 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    auto m = ReadMol(Molfile(c.Atoms, c.Bonds, c.Lines));
    EXPECT_EQ(m->GetNH(1), c.NH);
    EXPECT_EQ(m->AtomPtr(0)->Valence, c.StoredValence) << "stored as valence + 1";
  }
}

// Other programs' fields: the total valence whatever the charge or radical.
TEST_F(SDFMolecule, FileValenceIsTheTotalValence) {
  struct Case {
    const char* What;
    std::string Text;
    // A stored 0 means that the rules alone arrive at the file's hydrogens, so no user valence is
    // kept. For N+ of valence 2 they do not: 2 is stored, which is user valence 1, and with the
    // charge of 1 the rules make the two hydrogens from it.
    int32_t NH, StoredValence;
  } cases[] = {
      {"N+ of valence 4, no bonds",
       Molfile(1, 0, AtomLineV(0, 0, "N", "  4") + "M  CHG  1   1   1\n"), 4, 0},
      {"O- of valence 1", Molfile(1, 0, AtomLineV(0, 0, "O", "  1") + "M  CHG  1   1  -1\n"), 1, 0},
      {"doublet carbon of valence 3",
       Molfile(1, 0, AtomLineV(0, 0, "C", "  3") + "M  RAD  1   1   2\n"), 3, 0},
      // The rules give N+ four hydrogens; the file says two: a user valence keeps them.
      {"N+ of valence 2", Molfile(1, 0, AtomLineV(0, 0, "N", "  2") + "M  CHG  1   1   1\n"), 2, 2},
      {"V3000 N+ of VAL 4", std::string(toolkittest::k_tetramethylammonium_v3000), 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    auto m = ReadMol(c.Text);
    EXPECT_EQ(m->GetNH(1), c.NH);
    EXPECT_EQ(m->AtomPtr(0)->Valence, c.StoredValence);
    // With the user valence, the rules give the atom its own hydrogens.
    TAtom copy(*m->AtomPtr(0));
    int32_t v = 0;
    // Works on a copy, so the molecule stays as read. The hydrogens checked above could have been
    // written straight from the file; calculating them again shows that the stored valence leads
    // to the same number and that a later recalculation will not change it.
    CalcAtomParamsFixedCharge(&copy, m.get(), v);
    EXPECT_EQ(copy.nH, c.NH);
  }
}

// Numbers a file cannot mean are refused, naming the record, the line, the atom and the
// value: read as blank fields they gave another molecule (C with charge 16 as methane).
// An atom line's mass difference beside "M  ISO" lines is its isotope to some programs and
// superseded to others, where the lines name other atoms: refused; the lines' own atoms and a
// table without them read as they always did.
TEST_F(SDFMolecule, AMassDifferenceBesideIsotopeLinesForOtherAtomsIsRefused) {
  // The carbon's mass difference 1 means carbon-13 as long as no isotope line speaks of another
  // atom. The first text below names only the oxygen, which leaves the carbon's field open to two
  // readings.
  const std::string methanol =
      AtomLine(0, 0, "C", 1) + AtomLine(1.5, 0, "O") + "  1  2  1  0  0  0  0\n";
  try {
    ReadMol(Molfile(2, 1, methanol + "M  ISO  1   2  18\n"));
    ADD_FAILURE() << "read";
  } catch (const EFail& e) {
    EXPECT_NE(e.Message().find(
                  u"record \"test\", atom line 1 (C): mass difference 1 beside \"M  ISO\" "
                  u"lines that name other atoms, which programs read as its isotope or as none"),
              std::u16string::npos)
        << plat::Utf16ToUtf8(e.Message());
  }
  // The lines name atom 1 itself here, so there is no doubt and their 14 replaces the 13 of the
  // atom line.
  EXPECT_EQ(ReadMol(Molfile(2, 1, methanol + "M  ISO  2   1  14   2  18\n"))->AtomPtr(0)->Isotope,
            14);
  EXPECT_EQ(ReadMol(Molfile(2, 1, methanol))->AtomPtr(0)->Isotope, 13);
}

TEST_F(SDFMolecule, NumbersOutsideTheFormatAreRefusedByName) {
  // The first header line is "v", so messages about these texts name record "v" and not "test".
  // The keywords end the line of the only atom, a carbon without bonds.
  auto v3000 = [](const std::string& Keywords) {
    return "v\n\n\n  0  0  0     0  0  0  0  0  0999 V3000\nM  V30 BEGIN CTAB\n"
           "M  V30 COUNTS 1 0 0 0 0\nM  V30 BEGIN ATOM\nM  V30 1 C 0 0 0 0 " +
           Keywords + "\nM  V30 END ATOM\nM  V30 END CTAB\nM  END\n";
  };
  // Dimethyliron whose iron has the V3000 keywords given.
  auto ethane3000 = [](const std::string& Keywords) {
    return "v\n\n\n  0  0  0     0  0  0  0  0  0999 V3000\nM  V30 BEGIN CTAB\n"
           "M  V30 COUNTS 3 2 0 0 0\nM  V30 BEGIN ATOM\nM  V30 1 Fe 0 0 0 0 " +
           Keywords + "\nM  V30 2 C 1.5 0 0 0\nM  V30 3 C -1.5 0 0 0\nM  V30 END ATOM\n"
           "M  V30 BEGIN BOND\nM  V30 1 1 1 2\nM  V30 2 1 1 3\nM  V30 END BOND\nM  V30 END CTAB\nM  END\n";
  };
  auto fluorine3000 = [&](const std::string& Keywords) {
    // Swaps the symbol of atom 1 and keeps both bonds, which gives a fluorine with two. The text
    // searched for must occur as written in ethane3000: if it were not found, replace would throw
    // for a position past the end.
    std::string text = ethane3000(Keywords);
    return text.replace(text.find(" 1 Fe "), 6, " 1 F ");
  };
  // The lines after an atom line of the test's own: that atom becomes number 1, and these are
  // atoms 2 and 3 with a single bond from 1 to each.
  const std::string methyls = AtomLine(1.5, 0, "C") + AtomLine(-1.5, 0, "C") +
                              "  1  2  1  0  0  0  0\n  1  3  1  0  0  0  0\n";
  const std::u16string v3 = u"record \"v\", V3000 atom line 1: ";
  const std::u16string v2 = u"record \"test\", ";
  struct Case {
    const char* What;
    std::string Text;
    // A part of the message, looked for with find, so the start that all refusals share is left
    // out. Many cases lie one step outside a range, such as charge 16 and -16 or VAL 15 and -2;
    // the ends of the ranges are read further down. Field 14 is within range and fails later, when
    // the rules cannot keep 14 hydrogens on carbon.
    std::u16string Why;
  } cases[] = {
      {"VAL=2147483647", v3000("VAL=2147483647"),
       v3 + u"VAL=2147483647 on atom 1 (C), outside the -1 to 14 the format defines"},
      {"VAL=-2147483648", v3000("VAL=-2147483648"),
       v3 + u"VAL=-2147483648 on atom 1 (C), outside the -1 to 14 the format defines"},
      {"VAL=15", v3000("VAL=15"),
       v3 + u"VAL=15 on atom 1 (C), outside the -1 to 14 the format defines"},
      {"VAL=-2", v3000("VAL=-2"),
       v3 + u"VAL=-2 on atom 1 (C), outside the -1 to 14 the format defines"},
      {"CHG=2147483647", v3000("CHG=2147483647"),
       v3 + u"charge 2147483647 on atom 1 (C), beyond the -15 to 15 the format defines"},
      {"CHG=-2147483648", v3000("CHG=-2147483648"),
       v3 + u"charge -2147483648 on atom 1 (C), beyond the -15 to 15 the format defines"},
      {"CHG=16", v3000("CHG=16"),
       v3 + u"charge 16 on atom 1 (C), beyond the -15 to 15 the format defines"},
      {"CHG=-16", v3000("CHG=-16"),
       v3 + u"charge -16 on atom 1 (C), beyond the -15 to 15 the format defines"},
      {"RAD=4", v3000("RAD=4"),
       v3 + u"radical code 4 on atom 1 (C), outside the 0 to 3 the format defines"},
      {"RAD=-1", v3000("RAD=-1"),
       v3 + u"radical code -1 on atom 1 (C), outside the 0 to 3 the format defines"},
      {"MASS=-13", v3000("MASS=-13"),
       v3 + u"mass number -13 on atom 1 (C), outside the 1 to 999 a mass number can be"},
      {"MASS=2147483647", v3000("MASS=2147483647"),
       v3 + u"mass number 2147483647 on atom 1 (C), outside the 1 to 999 a mass number can be"},
      // Below the bonds the readers part where an RDKit release refuses the bonds (F with two).
      {"V3000 VAL below the bonds", fluorine3000("VAL=1"),
       v3 + u"VAL=1 gives atom 1 (F) valence 1, below the 2 of its bonds"},
      {"V2000 field -1", Molfile(1, 0, AtomLineV(0, 0, "C", " -1")),
       v2 + u"atom line 1 (C): valence field -1, outside the 0 to 15 the format defines"},
      {"V2000 field 999", Molfile(1, 0, AtomLineV(0, 0, "C", "999")),
       v2 + u"atom line 1 (C): valence field 999, outside the 0 to 15 the format defines"},
      {"V2000 field 16", Molfile(1, 0, AtomLineV(0, 0, "C", " 16")),
       v2 + u"atom line 1 (C): valence field 16, outside the 0 to 15 the format defines"},
      {"V2000 field below the bonds", Molfile(3, 2, AtomLineV(0, 0, "F", "  1") + methyls),
       v2 + u"atom line 1: valence field 1 gives atom 1 (F) valence 1, below the 2 of its bonds"},
      {"a field the rules cannot keep", Molfile(1, 0, AtomLineV(0, 0, "C", " 14")),
       v2 + u"atom line 1: valence field 14 gives atom 1 (C) 14 hydrogens, which the valence "
            u"rules cannot keep with its charge 0"},
      {"charge field 9", Molfile(1, 0, AtomLine(0, 0, "N", 0, 9)),
       v2 + u"atom line 1 (N): charge field 9, outside the 0 to 7 the format defines"},
      {"mass difference 5", Molfile(1, 0, AtomLine(0, 0, "C", 5)),
       v2 + u"atom line 1 (C): mass difference 5, outside the -3 to 4 the format defines"},
      {"mass difference -4", Molfile(1, 0, AtomLine(0, 0, "C", -4)),
       v2 + u"atom line 1 (C): mass difference -4, outside the -3 to 4 the format defines"},
      {"M  CHG 999", Molfile(1, 0, AtomLine(0, 0, "C") + "M  CHG  1   1 999\n"),
       v2 + u"line \"M  CHG  1   1 999\": entry 1: charge 999 on atom 1 (C), beyond the -15 to 15 "
            u"the format defines"},
      {"M  CHG 16", Molfile(1, 0, AtomLine(0, 0, "C") + "M  CHG  1   1  16\n"),
       v2 + u"line \"M  CHG  1   1  16\": entry 1: charge 16 on atom 1 (C), beyond the -15 to 15 "
            u"the format defines"},
      {"M  CHG -128", Molfile(1, 0, AtomLine(0, 0, "C") + "M  CHG  1   1-128\n"),
       v2 + u"line \"M  CHG  1   1-128\": entry 1: charge -128 on atom 1 (C), beyond the -15 to 15 "
            u"the format defines"},
      {"M  ISO -5", Molfile(1, 0, AtomLine(0, 0, "C") + "M  ISO  1   1  -5\n"),
       v2 + u"line \"M  ISO  1   1  -5\": entry 1: mass number -5 on atom 1 (C), outside the 1 to "
            u"999 a mass number can be"},
      {"M  RAD 9", Molfile(1, 0, AtomLine(0, 0, "Cl") + "M  RAD  1   1   9\n"),
       v2 + u"line \"M  RAD  1   1   9\": entry 1: radical code 9 on atom 1 (Cl), outside the 0 to "
            u"3 the format defines"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    try {
      ReadMol(c.Text);
      ADD_FAILURE() << "read";
    } catch (const EFail& e) {
      EXPECT_NE(e.Message().find(c.Why), std::u16string::npos) << plat::Utf16ToUtf8(e.Message());
    }
  }
  // VAL=0 is no valence stated, as the format defines it and the readers read it: methane.
  EXPECT_EQ(ReadMol(v3000("VAL=0"))->GetNH(1), 4);
  // The values at the ends of the format's ranges read.
  for (const std::string& text :
       {v3000("CHG=15 MASS=999 RAD=3"), v3000("CHG=-15 VAL=-1"), v3000("MASS=0"),
        Molfile(1, 0, AtomLineV(0, 0, "C", " 15") + "M  CHG  1   1 -15\nM  RAD  1   1   0\n"),
        Molfile(1, 0, AtomLine(0, 0, "C", 4, 7)), Molfile(1, 0, AtomLine(0, 0, "C", -3))}) {
    SCOPED_TRACE(text);
    // Only that these read is checked. An error of one in a limit would refuse one of them, as the
    // refused cases above start right next to these values.
    EXPECT_EQ(ReadMol(text)->AtomsCount(), 1);
  }
  // Valence 0 beside bonds is no implicit hydrogens, as writers mean it.
  for (const std::string& text :
       {ethane3000("VAL=-1"), Molfile(3, 2, AtomLineV(0, 0, "Fe", " 15") + methyls)}) {
    SCOPED_TRACE(text);
    // VAL=-1 and field 15 are the two versions' way to state valence 0. That is below the two
    // bonds of the iron, yet it is not refused as VAL=1 is on the fluorine with two bonds; it
    // means that no hydrogens are to be added.
    EXPECT_EQ(ReadMol(text)->GetNH(1), 0);
  }
}

// Numbers of a file are decimal. A "$" hexadecimal number ("$1"), which the toolkits read two
// ways (RDKit and Indigo refuse the file, Open Babel reads 0), and any other text in a number
// field are refused, naming the record, the line, the field and its text: "M  CHG" with
// "$1" gave ethanol a cation.
TEST_F(SDFMolecule, NumbersThatAreNotDecimalAreRefusedByName) {
  const std::string methyl =
      AtomLine(0, 0, "C") + AtomLine(1.3, 0.75, "O") + "  1  2  1  0  0  0  0\n";
  // Column counts from 1, as in the messages, and Text must be three characters so that the fields
  // after it stay in place. Columns 37 and 49 are the charge and valence fields.
  auto atomField = [](int Column, const char* Text) {
    std::string line = AtomLine(0, 0, "C");
    line.replace(size_t(Column - 1), 3, Text);
    return line + AtomLine(1.3, 0.75, "O") + "  1  2  1  0  0  0  0\n";
  };
  // Atom is the whole text of the first atom line, its index included, and Counts can be replaced
  // as well, so a bad number can be put in either place. The second atom and the bond stay valid.
  auto v3000 = [](const std::string& Atom, const std::string& Counts = "COUNTS 2 1 0 0 0") {
    return "v\n\n\n  0  0  0     0  0  0  0  0  0999 V3000\nM  V30 BEGIN CTAB\nM  V30 " + Counts +
           "\nM  V30 BEGIN ATOM\nM  V30 " + Atom +
           "\nM  V30 2 O 1.3 0.75 0 0\nM  V30 END ATOM\n"
           "M  V30 BEGIN BOND\nM  V30 1 1 1 2\nM  V30 END BOND\nM  V30 END CTAB\nM  END\n";
  };
  const std::u16string v2 = u"TSDFMolecule: fail creating object: record \"test\", ";
  const std::u16string v3 = u"TSDFMolecule: fail creating object: record \"v\", ";
  // The ending for the text "$1" only; cases with another "$" number spell out their own. A field
  // of letters, " xy", is refused without this remark, since it is no hexadecimal number either.
  const std::u16string hex1 =
      u" (\"$1\" is a hexadecimal number, which some readers take and others refuse)";
  const TRefusal cases[] = {
      {"M  CHG $1", Molfile(2, 1, methyl + "M  CHG  1   2  $1\n"),
       v2 + u"line \"M  CHG  1   2  $1\": entry 1: no number in columns 14-17" + hex1},
      {"M  CHG -$1", Molfile(2, 1, methyl + "M  CHG  1   2 -$1\n"),
       v2 + u"line \"M  CHG  1   2 -$1\": entry 1: no number in columns 14-17 (\"-$1\" is a "
            u"hexadecimal number, which some readers take and others refuse)"},
      {"M  ISO $D", Molfile(2, 1, methyl + "M  ISO  1   1  $D\n"),
       v2 + u"line \"M  ISO  1   1  $D\": entry 1: no number in columns 14-17 (\"$D\" is a "
            u"hexadecimal number, which some readers take and others refuse)"},
      {"M  CHG on atom $2", Molfile(2, 1, methyl + "M  CHG  1  $2   1\n"),
       v2 + u"line \"M  CHG  1  $2   1\": the count gives 1 entries, but entry 1 is not there "
            u"(\"$2\" is a "
            u"hexadecimal number, which some readers take and others refuse)"},
      {"a charge field $1", Molfile(2, 1, atomField(37, " $1")),
       v2 + u"atom line 1 (C): charge field \" $1\" in columns 37-39 is no decimal number" + hex1},
      {"a charge field of letters", Molfile(2, 1, atomField(37, " xy")),
       v2 + u"atom line 1 (C): charge field \" xy\" in columns 37-39 is no decimal number"},
      {"a valence field $F", Molfile(2, 1, atomField(49, " $F")),
       v2 + u"atom line 1 (C): valence field \" $F\" in columns 49-51 is no decimal number (\"$F\" "
            u"is a hexadecimal number, which some readers take and others refuse)"},
      {"a bond's stereo $1",
       Molfile(2, 1, AtomLine(0, 0, "C") + AtomLine(1.3, 0.75, "O") + "  1  2  1 $1  0  0  0\n"),
       v2 +
           u"bond line 1 (\"1  2  1 $1  0  0  0\"): stereo field \" $1\" in columns 10-12 is no "
           u"decimal number" +
           hex1},
      {"a bond to atom $2",
       Molfile(2, 1, AtomLine(0, 0, "C") + AtomLine(1.3, 0.75, "O") + "  1 $2  1  0  0  0  0\n"),
       v2 + u"bond line 1 (\"1 $2  1  0  0  0  0\"): second atom field \" $2\" in columns 4-6 is "
            u"no decimal number (\"$2\" is a hexadecimal number, which some readers take and "
            u"others refuse)"},
      {"a chiral flag $1",
       ctftest::V2000Header() + "  2  1  0  0 $1  0  0  0  0  0999 V2000\n" + methyl + "M  END\n",
       v2 + u"counts line: chiral flag field \" $1\" in columns 13-15 is no decimal number" + hex1},
      {"V3000 CHG=$1", v3000("1 C 0 0 0 0 CHG=$1"),
       v3 + u"V3000 table: \"1 C 0 0 0 0 CHG=$1\" does not read" + hex1},
      {"V3000 index $1", v3000("$1 C 0 0 0 0"),
       v3 + u"V3000 table: \"$1 C 0 0 0 0\" does not read" + hex1},
      {"V3000 COUNTS $2", v3000("1 C 0 0 0 0", "COUNTS $2 1 0 0 0"),
       v3 + u"V3000 counts line \"COUNTS $2 1 0 0 0\": not COUNTS and five numbers within 32 bits "
            u"(\"$2\" is "
            u"a hexadecimal number, which some readers take and others refuse)"},
  };
  ExpectRefusals(cases);
  // Decimal numbers with their signs read; "$" in a text (an alias) is no number.
  for (const std::string& text :
       {Molfile(2, 1, methyl + "M  CHG  1   2  +1\n"), Molfile(2, 1, methyl + "A    2\n$\n"),
        v3000("1 C 0 0 0 0 CHG=+1")}) {
    SCOPED_TRACE(text);
    // A sign in front of a decimal number is accepted in both versions. The alias shows that "$"
    // is turned away in number fields only and not wherever it stands in a record.
    EXPECT_EQ(ReadMol(text)->AtomsCount(), 2);
  }
}

TEST_F(SDFMolecule, AtomListsAndQueries) {
  std::string atoms = AtomLine(0, 0, "L") + AtomLine(1, 0, "C") + "  1  2  1  0  0  0  0\n";
  auto m = ReadMol(Molfile(2, 1, atoms + "M  ALS   1  2 F O   N   \n"));
  // The "F" in the list line gives a plain list and the "T" below a negated one, "not[...]". The
  // elements do not keep the order of the file: O, N comes out as [N,O] and S, O as not[O,S].
  EXPECT_EQ(m->GetLongName(1), u"[N,O]");
  EXPECT_TRUE(m->HasQueryOptions());
  auto neg = ReadMol(Molfile(2, 1, atoms + "M  ALS   1  2 T S   O   \n"));
  EXPECT_EQ(neg->GetLongName(1), u"not[O,S]");
  EXPECT_FALSE(ReadMol(sdtest::k_ethanol)->HasQueryOptions());
  EXPECT_TRUE(ReadMol(Molfile(1, 0, AtomLine(0, 0, "Q")))->HasQueryOptions());
  // The record's marks answer also through the molecule's own (virtual) test.
  auto q = ReadMol(Molfile(1, 0, AtomLine(0, 0, "Q")));
  // The call goes through a pointer to the base class, so it reaches the record's marks only if
  // the method is truly overridden and not just hidden by one of the same name.
  TMolecule* asMolecule = q.get();
  EXPECT_TRUE(asMolecule->HasQueryOptions());
}

TEST_F(SDFMolecule, RecordAccess) {
  std::string sdf = std::string(sdtest::k_ethanol) + ">  <CAS>\n64-17-5\n\n>  <NAME>\nethyl\nalcohol\n\n$$$$\n";
  TTextIn in(sdf);
  auto m = TSDFMolecule::Read(in.F);
  EXPECT_EQ(m->GetMolName(), u"ethanol");
  EXPECT_EQ(m->GetMolInfo(), u"  -ISIS-  01012412002D");
  // The item is stored as "CAS"; with false as second argument it is found under "cas" too. The
  // calls with true give the name exactly as the file has it.
  EXPECT_EQ(m->GetDes(u"cas", false), u"64-17-5");
  EXPECT_EQ(m->GetDes(u"NAME", true), u"ethyl; alcohol");
  // The same two lines are joined in two ways: GetDes puts "; " between them and GetPCharDes
  // nothing.
  EXPECT_EQ(m->GetPCharDes(u"NAME"), u"ethylalcohol");
  auto names = m->GetDesNames();
  ASSERT_NE(names, nullptr);
  EXPECT_EQ(names->Count(), 2);
  EXPECT_EQ(names->GetItemSafe(1), u"NAME");
  EXPECT_EQ(m->GetDataValues()->GetValue(u"CAS"), u"64-17-5");
  // The index starts at 0 and is moved on by GetNextProperty itself, which also sets p. The
  // table's "M  END" line counts as a property, so even plain ethanol has one, and the second call
  // finds no more.
  int32_t i = 0;
  TMolProperty* p = nullptr;
  EXPECT_TRUE(m->GetNextProperty(i, p));
  EXPECT_EQ(p->Name, MEndKey);
  EXPECT_FALSE(m->GetNextProperty(i, p));
  EXPECT_FALSE(m->AromaExist());
  auto dup = TSDFMolecule::Duplicate(m.get());
  EXPECT_EQ(dup->AtomsCount(), 3);
  EXPECT_EQ(dup->GetDes(u"CAS", true), u"64-17-5");
  auto self = m->MakeSelfCopy();
  // The copy is handed back under a base type, so the cast checks that it is still a TSDFMolecule
  // underneath.
  EXPECT_NE(dynamic_cast<TSDFMolecule*>(self.get()), nullptr);
  m->PutDes(u"NEW", u"v");
  EXPECT_EQ(m->GetDes(u"NEW", true), u"v");
  // The duplicate was taken before PutDes and has its own data items, so the new one does not
  // reach it. An item that is not there gives an empty text and no exception.
  EXPECT_EQ(dup->GetDes(u"NEW", true), u"");

  // A record that starts with a data item has no table at all. It reads as a molecule of 0 atoms
  // with its items kept, while a record of header lines alone is refused.
  TTextIn items(">  <ONLY>\nitems\n\n$$$$\n");
  auto empty = TSDFMolecule::Read(items.F);
  EXPECT_EQ(empty->AtomsCount(), 0);
  EXPECT_EQ(empty->GetDes(u"ONLY", true), u"items");
  EXPECT_TRUE(empty->PlainAdv());

  // A molecule made by the plain constructor has read nothing. Asking it for names, lines or data
  // gives null or an empty text, and SetMolName must work from this state too.
  TSDFMolecule none;
  EXPECT_EQ(none.GetDesNames(), nullptr);
  EXPECT_EQ(none.GetMolName(), u"");
  EXPECT_EQ(none.GetAtomLine(1), nullptr);
  none.SetMolName(u"made");
  EXPECT_EQ(none.GetMolName(), u"made");
}

TEST_F(SDFMolecule, ConstructorsFromRecordAndMolfile) {
  TTextIn in(sdtest::k_pyridine);
  auto rec = TSDFRecord::Read(in.F, false);
  auto a = TSDFMolecule::MakeFromSDFRec(rec.get());
  EXPECT_EQ(a->AtomsCount(), 6);
  // Uses the table of the same record after a molecule has been made from it, so the first
  // conversion must leave the record usable. The test owns rec throughout and passes plain
  // pointers.
  auto b = TSDFMolecule::MakeFromMolFile(rec->MolFile.get(), true);
  EXPECT_EQ(b->AtomsCount(), 6);
  EXPECT_EQ(b->GetName(1), u"N ");
  // A null record is accepted and gives an empty molecule without a record, whereas MakeCopy
  // refuses a null source.
  auto none = TSDFMolecule::MakeFromSDFRec(nullptr);
  EXPECT_EQ(none->AtomsCount(), 0);
  EXPECT_EQ(none->SDFRec, nullptr);
  EXPECT_THROW(TSDFMolecule::MakeCopy(nullptr), EFail);
}

TEST_F(SDFMolecule, RecordsOfAFileOneAfterAnother) {
  std::string sdf;
  for (std::string_view f : {sdtest::k_benzene, sdtest::k_ammonium, sdtest::k_methane_d1})
    sdf += std::string(f) + "$$$$\n";
  // Blank lines follow the last "$$$$". The fourth Read must refuse them and not return an empty
  // molecule, or a caller would count one record too many.
  TTextIn in(sdf + "\n\n");
  EXPECT_EQ(TSDFMolecule::Read(in.F)->AtomsCount(), 6);
  EXPECT_EQ(TSDFMolecule::Read(in.F)->AtomsCount(), 1);
  EXPECT_EQ(TSDFMolecule::Read(in.F)->AtomsCount(), 2);
  EXPECT_THROW(TSDFMolecule::Read(in.F), EFail);
}

TEST_F(SDFMolecule, CoordinatesOfACoordinateMolecule) {
  // The Markush fixture's centre (line 4) has no point: the chlorine of line 5 is atom 4.
  std::string atoms = AtomLine(0, 0, "C") + AtomLine(1, 0, "C") + AtomLine(0.5, 1, "C") +
                      AtomLine(0.5, 0.4, "*") + AtomLine(3, 3, "Cl");
  auto m = ReadMol(Molfile(5, 4, atoms + "  1  2  1  0  0  0  0\n  2  3  1  0  0  0  0\n"
                                         "  3  1  1  0  0  0  0\n  4  5  1  0  0  0  0\n"
                                         "M  ZZA  1   1   4\nM  ZZB   1  3   1   2   3\n"));
  ASSERT_EQ(m->AtomsCount(), 4);
  auto c = T3DCoordMolecule::CopyMolecule(m.get());
  // The copied molecule needs one point for each of its 4 atoms before the reader's coordinates
  // can be put into it.
  c->ResizeCoordArray(4);
  m->ApplyCoordTo3DCoordMol(c.get());
  EXPECT_FLOAT_EQ(c->Coord(3)->X, 3);
  EXPECT_FLOAT_EQ(c->Coord(3)->Y, -3);
  *c->Coord(3) = {4, -5, 0};
  m->GetCoordFrom3DCoordMol(c.get());
  EXPECT_FLOAT_EQ(m->CTab()->AtomLine(5)->X, 4);
  EXPECT_FLOAT_EQ(m->CTab()->AtomLine(5)->Y, 5);
  EXPECT_FLOAT_EQ(m->CTab()->AtomLine(4)->X, 0.5f);

  // A copy has no record until it takes the points; without a writer it is an empty one.
  auto copy = TSDFMolecule::MakeCopy3D(c.get());
  EXPECT_EQ(copy->AtomsCount(), 4);
  EXPECT_EQ(copy->GetName(4), u"CL");
  ASSERT_NE(copy->CTab(), nullptr);
  // With a writer the record's lines take the points.
  plat::test::TScopedSet writer(MakeSDFRecHook, [](TSDFMolecule& Mol) {
    // Stands in for the writer: a record with one blank atom line for each atom. Whatever
    // coordinates the lines hold afterwards can only have come from MakeCopy3D.
    auto rec = std::make_unique<TSDFRecord>();
    rec->MolFile = std::make_unique<TMolFile>();
    for (int32_t i = 0; i < Mol.AtomsCount(); ++i)
      rec->MolFile->CTab->InsertAtom(std::make_unique<TAtomLine>());
    return rec;
  });
  auto written = TSDFMolecule::MakeCopy3D(c.get());
  writer.Restore();
  ASSERT_EQ(written->CTab()->AtomLineCount(), 4);
  EXPECT_FLOAT_EQ(written->CTab()->AtomLine(4)->Y, 5);
  EXPECT_THROW(TSDFMolecule::MakeCopy3D(nullptr), EFail);
  TSDFMolecule none;
  // Without a record there are no lines to take points from, and the target keeps what it has: the
  // 4 that was set by hand above.
  none.ApplyCoordTo3DCoordMol(c.get());
  EXPECT_FLOAT_EQ(c->Coord(3)->X, 4) << "no record, no points given";
}

} // namespace
