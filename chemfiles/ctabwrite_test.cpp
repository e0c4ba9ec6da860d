/*
 * Builds small molecules in memory, writes them as V2000 or V3000 molfile text and checks that
 * text line by line, or reads it back and compares the molecule. Chain and the builders on top of
 * it make the input, Written turns it into a string, Lines and Props cut that string up, and
 * TTextIn hands it to TSDFMolecule::Read for the round trips. Bonds, groups and property lines
 * count atoms from 1, while AtomPtr counts from 0, so the same atom appears under two numbers.
 * Line indexes in the checks follow from the layout: three header lines, the counts line at index
 * 3, then atoms, bonds and properties.
 */
#include "chemfiles/ctabwrite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "chemfiles/ctab3000.h"
#include "chemfiles/ctfile_testutil.h"
#include "chemfiles/molwrite_testutil.h"
#include "chemfiles/sdfmol.h"
#include "chemfiles/sdfmolwrite.h"
#include "core/clock.h"
#include "core/workbudget_testutil.h"
#include "molecule/atomparams.h"
#include "molecule/elements.h"
#include "molecule/mol_datacharges.h"
#include "molecule/mol_datamonomer.h"
#include "molecule/mol_dataspecialbond.h"
#include "molecule/molbuild_testutil.h"
#include "platform/testsupport/scopedset.h"

namespace {

using ctftest::TTextIn;
using ctftest::TTextOut;

// Adds nothing of its own; whatever set-up the tests share comes from TMolWriteTest.
class CTabWrite : public TMolWriteTest {};

// Atoms along X, 100 drawing units apart (one bond length: 1.33 in the file).
std::unique_ptr<TSDFMolecule> Chain(std::initializer_list<std::u16string_view> Names) {
  // Hydrogen counts are set to 0 here, so a test that wants the usual CH3 or CH2 has to set nH
  // afterwards, or the writer may state a valence for the bare atom.
  auto m = std::make_unique<TSDFMolecule>();
  int32_t x = 0;
  for (auto n : Names) {
    TAtom* a = m->AddAtom(n);
    a->nH = 0;
    a->X = x;
    x += 100;
  }
  return m;
}

// Ethane in one bracket of the given caption below.
std::unique_ptr<TSDFMolecule> BracketedEthane(std::u16string_view Bottom) {
  // The bracket is one vertical stroke from (0, 0) to (0, 100), through the first carbon. Both
  // carbons keep the nH of 0 that Chain gives them.
  auto m = Chain({u"C", u"C"});
  m->SetBond(1, 2, bcSingle, true);
  auto* mono = new TMolDataMonomer({1, 2});
  mono->BottomLabel = Bottom;
  mono->AddBracket(0, 0, 0, 100);
  m->Monomers()->Insert(mono);
  return m;
}

// The default options let the writer pick the format. Tests that depend on one format pass 0 for
// V2000 or sExportTo3000Always for V3000. An EFail from Write passes through to the caller, which
// the tests for refused molecules rely on.
std::string Written(TSDFMolecule& M, TSDFMolWriteOptionsSet Options = sChooseFormatAutomatically,
                    bool WithEnd = false) {
  TTextOut out;
  M.Write(out.F, WithEnd, Options);
  return out.Text();
}

// Cuts at CR LF and drops a tail that lacks one, so back() is the last complete line. Empty lines
// are kept, which is what holds the counts line at index 3 and the first atom at index 4.
std::vector<std::string> Lines(const std::string& Text) {
  std::vector<std::string> r;
  size_t start = 0;
  for (size_t p; (p = Text.find("\r\n", start)) != std::string::npos; start = p + 2)
    r.push_back(Text.substr(start, p - start));
  return r;
}

// First and third header lines are empty. The second is compared byte for byte, so it has to come
// out the same on each run.
constexpr char kWriteHeader[] = "\r\n  Zyxtrone12132601302D\r\n\r\n";
// Continues an atom line right after a one-letter symbol: the first two blanks fill up the
// three-column symbol field, so a two-letter symbol such as Cl cannot use it. With the 30
// coordinate columns, a blank and the letter it makes a line of 69 characters.
constexpr char kAtomTail[] = "   0  0  0  0  0  0  0  0  0  0  0  0\r\n";

// Ethyl with an OH and a CH3 on C2 drawn as a wedge: C1-C2(-O5)-C3-C4, every bond 100 units.
std::unique_ptr<TSDFMolecule> WedgeMol(int32_t Code) {
  // Code is the type of the bond from C2 to O5, the one thing that differs between callers. The
  // hydrogen counts 3, 1, 2, 3, 1 fill each atom to its usual valence, so the valence column stays
  // 0 in the expected lines.
  auto m = Chain({u"C", u"C", u"C", u"C"});
  TAtom* o = m->AddAtom(u"O");
  o->X = 100;
  o->Y = 100;
  const int32_t nh[] = {3, 1, 2, 3, 1};
  for (int32_t i = 0; i < 5; ++i) m->AtomPtr(i)->nH = static_cast<uint8_t>(nh[i]);
  m->SetBond(1, 2, bcSingle, true);
  m->SetBond(2, 3, bcSingle, true);
  m->SetBond(3, 4, bcSingle, true);
  m->SetBond(2, 5, Code, true);
  return m;
}

TEST_F(CTabWrite, WedgeBondByteExact) {
  // Bond 2-5 is set last but written before 3-4, because the lines are ordered by atom number. The
  // oxygen's Y of 100 becomes -1.3300: the file's Y axis points the other way from the drawing's.
  auto m = WedgeMol(15);
  std::string expected = std::string(kWriteHeader) +
                         "  5  4  0  0  1  0  0  0  0  0  1 V2000\r\n"
                         "    0.0000    0.0000    0.0000 C" +
                         kAtomTail + "    1.3300    0.0000    0.0000 C" + kAtomTail +
                         "    2.6600    0.0000    0.0000 C" + kAtomTail +
                         "    3.9900    0.0000    0.0000 C" + kAtomTail +
                         "    1.3300   -1.3300    0.0000 O" + kAtomTail +
                         "  1  2  1  0  0  0  0\r\n"
                         "  2  3  1  0  0  0  0\r\n"
                         "  2  5  1  6  0  0  0\r\n"
                         "  3  4  1  0  0  0  0\r\n"
                         "M  END\r\n";
  EXPECT_EQ(Written(*m), expected);
  // The same bond seen from its other end: the line starts at atom 5.
  auto reversed = WedgeMol(35);
  std::vector<std::string> lines = Lines(Written(*reversed));
  // Four lines up to the counts and five atom lines put the first bond at index 9, so the wedge,
  // third of the bonds, is at index 11.
  ASSERT_GE(lines.size(), 12u);
  EXPECT_EQ(lines[3].substr(12, 3), "  1") << "chiral flag";
  EXPECT_EQ(lines[11], "  5  2  1  6  0  0  0");
}

TEST_F(CTabWrite, BondCodesGiveTheirLines) {
  // One row for each bond code, tried on two carbons. In Line the fields are first atom, second
  // atom, type, stereo, an unused one, and ring or chain topology (1 ring, 2 chain).
  struct Case {
    int32_t Code;
    const char* Line;
    const char* Kind; // the "M  ZZE" line, or none
    bool Chiral;
  };
  // Codes that share a bond line are told apart by the property line: 15 and 65 both give type 1
  // with stereo 6, and just 65 adds "M  ZZE" with 23. Codes 35, 45, 115 and 9 swap the two atoms
  // instead, since the bond line gives its direction by which atom comes first.
  const Case cases[] = {
      {5, "  1  2  1  0  0  0  0", nullptr, false},
      {6, "  1  2  2  0  0  0  0", nullptr, false},
      {7, "  1  2  3  0  0  0  0", nullptr, false},
      {4, "  1  2  4  0  0  0  0", nullptr, false},
      {15, "  1  2  1  6  0  0  0", nullptr, true},
      {25, "  1  2  1  1  0  0  0", nullptr, true},
      {35, "  2  1  1  6  0  0  0", nullptr, true},
      {45, "  2  1  1  1  0  0  0", nullptr, true},
      {65, "  1  2  1  6  0  0  0", "M  ZZE  1   1  23", true},
      {55, "  1  2  1  1  0  0  0", "M  ZZE  1   1  23", true},
      {26, "  1  2  2  0  0  0  0", "M  ZZE  1   1  12", false},
      {75, "  1  2  1  4  0  0  0", nullptr, false},
      {76, "  1  2  2  3  0  0  0", nullptr, false},
      {74, "  1  2  4  3  0  0  0", nullptr, false},
      {85, "  1  2  1  1  0  0  0", "M  ZZE  1   1  16", true},
      {115, "  2  1  1  1  0  0  0", "M  ZZE  1   1  16", true},
      {195, "  1  2  3  0  0  0  0", "M  ZZE  1   1  14", false},
      {184, "  1  2  4  0  0  0  0", "M  ZZE  1   1  11", false},
      {9, "  2  1  0  0  0  0  0", nullptr, false},
      {139, "  1  2  9  0  0  0  0", "M  ZZE  1   1  18", false},
      {149, "  1  2  9  0  0  0  0", "M  ZZE  1   1  19", false},
      {159, "  1  2 10  0  0  0  0", "M  ZZE  1   1  20", false},
      {-1, "  1  2  8  0  0  0  0", nullptr, false},
      {-2, "  1  2  8  0  0  2  0", nullptr, false},
      {-3, "  1  2  8  0  0  1  0", nullptr, false},
      {-4, "  1  2  6  0  0  0  0", nullptr, false},
      {-5, "  1  2  5  0  0  0  0", nullptr, false},
      {-6, "  1  2  2  0  0  0  0", "M  ZZE  1   1  24", false},
      {-7, "  1  2  1  0  0  2  0", nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Code);
    auto m = Chain({u"C", u"C"});
    m->SetBond(1, 2, c.Code, true);
    std::vector<std::string> lines = Lines(Written(*m, 0));
    ASSERT_GE(lines.size(), 8u);
    // The chiral flag follows the bond code and not a real stereocentre: two carbons have none,
    // yet code 15 sets it. Stereo values 3 and 4 leave it at 0.
    EXPECT_EQ(lines[3].substr(12, 3), c.Chiral ? "  1" : "  0");
    EXPECT_EQ(lines[6], c.Line);
    // With two atoms and one bond, index 7 is the first line after the table, so a null Kind means
    // that "M  END" follows at once.
    EXPECT_EQ(lines[7], c.Kind ? c.Kind : "M  END");
  }
}

TEST_F(CTabWrite, ChargesRadicalsIsotopesAndNames) {
  struct Case {
    const char* Name;
    std::u16string_view Atom;
    // Null leaves the atom as Chain made it.
    void (*Edit)(TAtom&);
    const char* AtomLine; // columns 32-39: symbol, mass difference, charge
    std::vector<std::string> Props;
  };
  // The charge column holds 4 minus the charge: 2 gives 2 and -1 gives 5. A charge of 5 does not
  // fit that code, so the column stays 0 and "M  CHG" alone carries it; 20 is written in neither
  // place. An isotope leaves the mass difference at 0 and puts the full mass, 13, in "M  ISO".
  const Case cases[] = {
      {"charge 2", u"C", [](TAtom& a) { a.Charge = 2; }, "C   0  2", {"M  CHG  1   1   2"}},
      {"charge -1", u"O", [](TAtom& a) { a.Charge = -1; }, "O   0  5", {"M  CHG  1   1  -1"}},
      {"charge 5", u"C", [](TAtom& a) { a.Charge = 5; }, "C   0  0", {"M  CHG  1   1   5"}},
      {"charge 20", u"C", [](TAtom& a) { a.Charge = 20; }, "C   0  0", {}},
      {"doublet", u"C", [](TAtom& a) { a.RadicalType = 1; }, "C   0  0", {"M  RAD  1   1   2"}},
      {"singlet", u"C", [](TAtom& a) { a.RadicalType = 2; }, "C   0  4", {"M  RAD  1   1   1"}},
      {"triplet", u"C", [](TAtom& a) { a.RadicalType = 3; }, "C   0  0", {"M  RAD  1   1   3"}},
      {"radical charge", u"C", [](TAtom& a) { a.Charge = 255; }, "C   0  4", {"M  RAD  1   1   2"}},
      {"13C", u"C", [](TAtom& a) { a.Isotope = 13; }, "C   0  0", {"M  ISO  1   1  13"}},
      {"chlorine", u"CL", nullptr, "Cl  0  0", {}},
      {"OMe", u"R", [](TAtom& a) { a.LongName = u"OMe"; }, "R   0  0", {"A    1", "OMe"}},
      {"R", u"R", [](TAtom& a) { a.LongName = u"R"; }, "R   0  0", {}},
      {"wildcard", u"  ", [](TAtom& a) { a.LongName = u"*"; }, "*   0  0", {"A    1", "*"}},
      {"label", u"C", [](TAtom& a) { a.AtomLabel = u"12"; }, "C   0  0", {"M  ZZC   1 12"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto m = Chain({c.Atom});
    TAtom* a = m->AtomPtr(0);
    if (c.Edit) c.Edit(*a);
    // The hydrogens the rules give, so that no valence field is written.
    a->nH = 0;
    std::vector<std::string> lines = Lines(Written(*m, 0));
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[4].substr(31, 8), c.AtomLine);
    // One atom and no bonds, so the properties start at index 5, and the final "M  END" is cut
    // off. The raw lines are compared here because the text under an "A" line, such as "OMe", has
    // no prefix to filter by.
    std::vector<std::string> props(lines.begin() + 5, lines.end() - 1);
    EXPECT_EQ(props, c.Props);
    EXPECT_EQ(lines.back(), "M  END");
  }
}

TEST_F(CTabWrite, ValenceFieldGivesTheHydrogensBack) {
  // A carbon with one bond and no hydrogens, a nitrogen with four bonds: their hydrogen
  // counts come back from the valence field.
  auto m = Chain({u"C", u"C", u"N", u"C", u"C", u"C"});
  // Atom 1 is the one that departs from the usual count: a carbon with one bond would be given
  // three hydrogens on reading, so its field must say 1. The nitrogen with charge 1 and four bonds
  // gets none by the rules, and its field stays 0.
  m->SetBond(1, 2, bcSingle, true);
  m->SetBond(2, 3, bcSingle, true);
  m->SetBond(3, 4, bcSingle, true);
  m->SetBond(3, 5, bcSingle, true);
  m->SetBond(3, 6, bcSingle, true);
  const int32_t nh[] = {0, 2, 0, 3, 3, 3};
  for (int32_t i = 0; i < 6; ++i) m->AtomPtr(i)->nH = static_cast<uint8_t>(nh[i]);
  m->AtomPtr(2)->Charge = 1;
  ctftest::TTextIn in(Written(*m, 0));
  auto back = TSDFMolecule::Read(in.F);
  for (int32_t i = 1; i <= 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(back->GetNH(i), nh[i - 1]);
  }
  EXPECT_EQ(back->CTab()->AtomLine(1)->Valence, 1) << "one bond, no hydrogens";
  EXPECT_EQ(back->CTab()->AtomLine(3)->Valence, 0);
  // A lone carbon without hydrogens has valence 0, written as 15.
  auto bare = Chain({u"C"});
  ctftest::TTextIn in2(Written(*bare, 0));
  auto bareBack = TSDFMolecule::Read(in2.F);
  // A 0 in this column already means that no valence is stated, which is why a real valence of
  // zero needs a number of its own.
  EXPECT_EQ(bareBack->CTab()->AtomLine(1)->Valence, 15);
  EXPECT_EQ(bareBack->GetNH(1), 0);
}

// The field states the total valence as other programs read it: bonds and hydrogens,
// whatever the charge; a metal's field is its user valence. Both versions say the same and
// read back to the same atom.
TEST_F(CTabWrite, ValenceFieldStatesTheTotalValence) {
  // Field equals Chlorines plus NH in every row. The stored valences are one higher than the
  // valence they mean, with 0 for none: iron(III) holds 4 and sodium of valence 0 holds 1. The
  // model counts its valence under the charge, so N+ with a total of 2 comes back as valence 1,
  // stored as 2, and C- with a total of 2 as valence 3, stored as 4.
  struct Case {
    const char* What;
    std::u16string Name;
    int32_t Charge, NH, StoredValence, Chlorines, Field, StoredValenceBack;
  } cases[] = {
      // Model valence 1 under the charge; two hydrogens, so the total is 2.
      {"N+ with two hydrogens", u"N", 1, 2, 2, 0, 2, 2},
      // The rules agree with the hydrogens: the user valence is not needed back.
      {"O- with a user valence and its hydrogen", u"O", -1, 1, 2, 0, 1, 0},
      {"C- with two bonds and no hydrogen", u"C", -1, 0, 3, 2, 2, 4},
      {"CH3 without a radical", u"C", 0, 3, 0, 0, 3, 4},
      {"iron(III) chloride", u"FE", 0, 0, 4, 3, 3, 4},
      {"sodium of valence 0", u"NA", 0, 0, 1, 0, 0, 1},
      // Tin with two hydrogens and no bonds: SnH2, not SnH4; read as tin(II).
      {"SnH2", u"SN", 0, 2, 0, 0, 2, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    auto m = Chain({c.Name});
    // The atom under test is number 1, so the chlorines take the numbers from 2 up and each bond
    // goes to k + 2.
    for (int32_t k = 0; k < c.Chlorines; ++k) {
      m->AddAtom(u"CL")->nH = 0;
      m->SetBond(1, k + 2, bcSingle, true);
    }
    TAtom* a = m->AtomPtr(0);
    a->Charge = c.Charge;
    a->nH = static_cast<uint8_t>(c.NH);
    a->Valence = c.StoredValence;
    for (bool v3000 : {false, true}) {
      SCOPED_TRACE(v3000 ? "V3000" : "V2000");
      ctftest::TTextIn in(Written(*m, v3000 ? sExportTo3000Always : 0));
      auto back = TSDFMolecule::Read(in.F);
      int32_t field = 0;
      // The sodium row needs true together with a field of 0: a stated valence of zero must count
      // as given, in V2000 and in V3000.
      ASSERT_TRUE(back->CTab()->GetValence(1, field));
      EXPECT_EQ(field, c.Field);
      EXPECT_EQ(back->GetNH(1), c.NH);
      EXPECT_EQ(back->GetCharge(1), c.Charge);
      EXPECT_EQ(back->AtomPtr(0)->Valence, c.StoredValenceBack);
    }
  }
}

// Benzene (1-6) with a chlorine (7) bonded to no ring atom yet.
std::unique_ptr<TSDFMolecule> BenzeneAndCl() {
  auto m = Chain({u"C", u"C", u"C", u"C", u"C", u"C", u"CL"});
  for (int32_t a = 1; a <= 6; ++a) {
    // a % 6 + 1 closes the ring, as atom 6 bonds back to atom 1. Odd atoms start single bonds and
    // even ones double bonds, so 1-2, 3-4 and 5-6 are single and 2-3, 4-5 and 6-1 double.
    m->SetBond(a, a % 6 + 1, a % 2 ? bcRingSingle : bcRingDouble, true);
    m->AtomPtr(a - 1)->nH = 1;
  }
  return m;
}

// The property lines of a written table.
std::vector<std::string> Props(const std::string& Text) {
  // Keeps the lines in written order, "M  END" included, so expected lists finish with it. The
  // text line below an "A" line is lost, so tests of atom names have to look at the whole text.
  std::vector<std::string> r;
  for (const std::string& l : Lines(Text))
    if (l.rfind("M  ", 0) == 0 || l.rfind("A  ", 0) == 0) r.push_back(l);
  return r;
}

TEST_F(CTabWrite, MarkushBondGetsACentreAndReadsBack) {
  auto m = BenzeneAndCl();
  // This bond runs from a set of atoms, 1 to 3, to the chlorine, which no ordinary bond line can
  // state. The writer puts an extra "*" atom in for the set and bonds that to the chlorine.
  auto sb = new TMolDataSpecialBond(bcSingle);
  for (int32_t a : {1, 2, 3}) sb->Atoms1()->AddAtomNum(a);
  sb->Atoms2()->AddAtomNum(7);
  sb->X1 = 100;
  sb->Y1 = 50;
  m->SpecialBonds()->Insert(sb);
  const std::string text = Written(*m, 0);
  std::vector<std::string> lines = Lines(text);
  ASSERT_EQ(lines[3].substr(0, 6), "  8  7");
  EXPECT_EQ(lines[11].substr(31, 3), "*  ") << "the centre line";
  EXPECT_EQ(lines.at(18), "  8  7  1  0  0  0  0");
  // "M  ZZA" ties group 1 to atom 8, and "M  ZZB" lists the three atoms it stands for. With these
  // two lines the reader can drop atom 8 again and rebuild the special bond.
  EXPECT_EQ(Props(text), (std::vector<std::string>{"M  ZZA  1   1   8", "M  ZZB   1  3   1   2   3",
                                                   "M  END"}));
  ctftest::TTextIn in(text);
  auto back = TSDFMolecule::Read(in.F);
  ASSERT_EQ(back->AtomsCount(), 7) << "the centre is no atom";
  ASSERT_TRUE(back->HasMarkushBonds());
  const TMolDataSpecialBond* rb = back->SpecialBondsOrNil()->At(0);
  EXPECT_EQ(rb->Atoms1()->AsDynArray(), (TDynInt32Array{1, 2, 3}));
  EXPECT_EQ(rb->Atoms2()->AsDynArray(), (TDynInt32Array{7}));
}

TEST_F(CTabWrite, DistributedChargeSharesTheDelocalisationCentre) {
  auto m = BenzeneAndCl();
  auto fb = new TMolDataSpecialBond(bcSingle);
  for (int32_t a = 1; a <= 6; ++a) fb->Atoms1()->AddAtomNum(a);
  fb->Atoms2()->AddAtomNum(7);
  // With this flag the set is written as a delocalised system, with "M  ZZF" and "M  ZZH" in place
  // of the Markush lines.
  fb->SetFerrocene1(true);
  m->SpecialBonds()->Insert(fb);
  // Covers the same six atoms as the bond, so the writer reuses centre 8 and adds no second one.
  // The charge of -1 appears twice there: as 5 in the atom line and as -1 in "M  CHG".
  auto* charge = new TMolDataDistrCharge({1, 2, 3, 4, 5, 6}, -1, 0);
  m->DistrCharges()->Insert(charge);
  const std::string text = Written(*m, 0);
  std::vector<std::string> lines = Lines(text);
  EXPECT_EQ(lines[11].substr(31, 8), "*   0  5") << "the charge sits on the centre";
  EXPECT_EQ(Props(text),
            (std::vector<std::string>{"M  ZZF  1   1   8", "M  ZZH   1  6   1   2   3   4   5   6",
                                      "M  CHG  1   8  -1", "M  END"}));
  // A charge over other atoms gets a centre and a solid group of its own.
  auto other = BenzeneAndCl();
  // There is no special bond in this molecule, so the centre, again atom 8, exists for the charge
  // alone. Solid adds the "M  ZZG" line.
  auto* solid = new TMolDataDistrCharge({1, 2, 3}, 1, 0);
  solid->Solid = true;
  other->DistrCharges()->Insert(solid);
  EXPECT_EQ(Props(Written(*other, 0)),
            (std::vector<std::string>{"M  ZZF  1   1   8", "M  ZZH   1  3   1   2   3",
                                      "M  ZZG  1   1   1", "M  CHG  1   8   1", "M  END"}));
}

TEST_F(CTabWrite, MonomerBracketsBecomeSGroupLines) {
  auto m = Chain({u"C", u"C"});
  m->SetBond(1, 2, bcSingle, true);
  for (int32_t i = 0; i < 2; ++i) m->AtomPtr(i)->nH = 2;
  auto* mono = new TMolDataMonomer({1, 2});
  mono->BottomLabel = u"n";
  mono->TopLabel = u"hh";
  mono->AddBracket(0, 0, 0, 100);
  m->Monomers()->Insert(mono);
  // The bottom label "n" makes the group an SRU, and the top label "hh" its connection, in
  // capitals and padded to three characters. The bracket's end at Y 100 is written as -1.3300,
  // scaled and turned over like the atoms.
  std::vector<std::string> props = Props(Written(*m, 0));
  ASSERT_GE(props.size(), 5u);
  EXPECT_EQ(props[0], "M  STY  1   1 SRU");
  EXPECT_NE(std::find(props.begin(), props.end(), "M  SLB  1   1   1"), props.end());
  EXPECT_NE(std::find(props.begin(), props.end(), "M  SCN  1   1 HH "), props.end());
  EXPECT_NE(std::find(props.begin(), props.end(), "M  SAL   1  2   1   2"), props.end());
  EXPECT_NE(std::find(props.begin(), props.end(),
                      "M  SDI   1  4    0.0000    0.0000    0.0000   -1.3300"),
            props.end());
}

TEST_F(CTabWrite, BracketLabelsAreReadAsAV2000Table) {
  // The labels of the V3000 brackets (lines3000_test). A repeat count is a multiple group
  // with its copies drawn out (here three ethanes, or sixty: beyond the oligomer counts).
  struct Case {
    const char16_t* Bottom;
    std::vector<std::string> Lines;
  } cases[] = {
      {u"n", {"M  STY  1   1 SRU", "M  SMT   1 n"}},
      {u"3",
       {"M  STY  1   1 MUL", "M  SMT   1 3", "M  SAL   1  6   1   2   3   4   5   6",
        "M  SPA   1  2   1   2"}},
      {u"60", {"M  STY  1   1 MUL", "M  SMT   1 60", "M  SPA   1  2   1   2"}},
      {u"co", {"M  STY  1   1 COP"}},
      {u"alt", {"M  STY  1   1 COP", "M  SST  1   1 ALT"}},
      {u"c12", {"M  STY  1   1 COM", "M  SNC  1   1  12"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ctftest::Narrow(c.Bottom));
    auto m = BracketedEthane(c.Bottom);
    std::vector<std::string> props = Props(Written(*m, 0));
    for (const std::string& l : c.Lines)
      EXPECT_NE(std::find(props.begin(), props.end(), l), props.end()) << l;
  }
  // Beyond the copies a V2000 table numbers a multiple group stays one: V2000 refuses it
  // (it once became a repeat unit of 1,000), V3000 draws its copies out.
  auto m = BracketedEthane(u"1000");
  // A thousand copies of two carbons need 2000 atoms and 1000 bonds, one bond per ethane, which
  // are the numbers the V3000 counts line must show. V2000 has three columns for a count, so it
  // has to throw.
  EXPECT_THROW(Written(*m, 0), EFail);
  const std::string v3000 = Written(*m, sExportTo3000Always);
  EXPECT_NE(v3000.find("M  V30 COUNTS 2000 1000 1 0 0"), std::string::npos);
  EXPECT_NE(v3000.find("1 MUL 0 MULT=1000 CONNECT=HT ATOMS=(2000 1 2 3 "), std::string::npos)
      << v3000.substr(0, 400);
}

// A repeat unit goes with its crossing bonds, which tell other programs its head and tail:
// V2000 "M  SBL", V3000 XBONDS; the bracket of CH3-[CH2-CH2]n-CH3 crosses bonds 1 and 3.
TEST_F(CTabWrite, RepeatUnitsGoWithTheirCrossingBonds) {
  auto m = Chain({u"C", u"C", u"C", u"C"});
  for (int32_t i = 1; i < 4; ++i) m->SetBond(i, i + 1, bcSingle, true);
  auto* mono = new TMolDataMonomer({2, 3});
  mono->BottomLabel = u"n";
  // Atoms sit at X 0, 100, 200 and 300. The strokes at 50 and 250 therefore cut bond 1 (atoms 1-2)
  // and bond 3 (atoms 3-4), which become the two entries of the crossing list.
  mono->AddBracket(50, 50, 50, -50);
  mono->AddBracket(250, -50, 250, 50);
  m->Monomers()->Insert(mono);
  std::vector<std::string> props = Props(Written(*m, 0));
  EXPECT_NE(std::find(props.begin(), props.end(), "M  SBL   1  2   1   3"), props.end());
  EXPECT_NE(Written(*m, sExportTo3000Always).find("ATOMS=(2 2 3) XBONDS=(2 1 3)"),
            std::string::npos);
}

// The repeat units of a copolymer name it as their parent: V2000 "M  SPL", V3000 PARENT.
TEST_F(CTabWrite, RepeatUnitsNameTheirCopolymer) {
  auto m = Chain({u"C", u"C", u"C", u"C", u"C", u"C"});
  for (int32_t i = 1; i < 6; ++i) m->SetBond(i, i + 1, bcSingle, true);
  // The copolymer comes first and encloses both units, so it is group 1 and the units are 2 and 3.
  for (auto [atoms, label] : {std::pair{std::vector<uint16_t>{2, 3, 4, 5}, u"ran"},
                              std::pair{std::vector<uint16_t>{2, 3}, u"n"},
                              std::pair{std::vector<uint16_t>{4, 5}, u"n"}}) {
    auto* mono = new TMolDataMonomer(std::span<const uint16_t>(atoms));
    mono->BottomLabel = label;
    // Atom n stands at X = (n - 1) * 100, so the strokes fall half a bond outside the group: for
    // atoms 2 to 5 at 50 and 450, in the middle of bonds 1-2 and 5-6.
    mono->AddBracket(float(atoms.front() * 100 - 150), 50, float(atoms.front() * 100 - 150), -50);
    mono->AddBracket(float(atoms.back() * 100 - 50), -50, float(atoms.back() * 100 - 50), 50);
    m->Monomers()->Insert(mono);
  }
  std::vector<std::string> props = Props(Written(*m, 0));
  // The count 2 is followed by pairs of child and parent: group 2 under 1, then group 3 under 1.
  EXPECT_NE(std::find(props.begin(), props.end(), "M  SPL  2   2   1   3   1"), props.end());
  const std::string v3000 = Written(*m, sExportTo3000Always);
  size_t parents = 0;
  for (size_t p = v3000.find("PARENT=1"); p != std::string::npos; p = v3000.find("PARENT=1", p + 1))
    ++parents;
  EXPECT_EQ(parents, 2u) << v3000;
}

// The copolymer's units stand before it in the model: every parent line still follows the
// type lines it names (other readers look both groups up as they read it).
TEST_F(CTabWrite, ParentLinesFollowTheTypeLinesWhateverTheOrderOfTheGroups) {
  auto m = Chain({u"C", u"C", u"C", u"C", u"C", u"C"});
  for (int32_t i = 1; i < 6; ++i) m->SetBond(i, i + 1, bcSingle, true);
  // The units now take the numbers 1 and 2 and the copolymer 3, so each parent has a higher number
  // than its children. A writer that put out each group's lines in one go would name group 3
  // before its type was known.
  for (auto [atoms, label] : {std::pair{std::vector<uint16_t>{2, 3}, u"n"},
                              std::pair{std::vector<uint16_t>{4, 5}, u"m"},
                              std::pair{std::vector<uint16_t>{2, 3, 4, 5}, u"ran"}}) {
    auto* mono = new TMolDataMonomer(std::span<const uint16_t>(atoms));
    mono->BottomLabel = label;
    mono->AddBracket(float(atoms.front() * 100 - 150), 50, float(atoms.front() * 100 - 150), -50);
    mono->AddBracket(float(atoms.back() * 100 - 50), -50, float(atoms.back() * 100 - 50), 50);
    m->Monomers()->Insert(mono);
  }
  std::vector<std::string> props = Props(Written(*m, 0));
  const auto types = std::find(props.begin(), props.end(), "M  STY  3   1 SRU   2 SRU   3 COP");
  const auto parents = std::find(props.begin(), props.end(), "M  SPL  2   1   3   2   3");
  // Both lines must be found before their places are compared: a missing parent line would give
  // end(), and the comparison below would then pass.
  ASSERT_NE(types, props.end());
  ASSERT_NE(parents, props.end());
  EXPECT_LT(types, parents);
  // Each unit keeps its own count, the copolymer its subtype.
  EXPECT_NE(std::find(props.begin(), props.end(), "M  SMT   1 n"), props.end());
  EXPECT_NE(std::find(props.begin(), props.end(), "M  SMT   2 m"), props.end());
  EXPECT_NE(std::find(props.begin(), props.end(), "M  SST  1   3 RAN"), props.end());
}

TEST_F(CTabWrite, QueryBondsReadBackAsTheirCodes) {
  // Both formats: the query's chain single bond and its double bond that is not aromatic.
  for (int32_t code : {-1, -2, -3, -4, -5, -6, -7}) {
    // The cast gives both list elements the type int, without which the braces would not form one
    // list for the loop.
    for (TSDFMolWriteOptionsSet options : {0, int(sExportTo3000Always)}) {
      SCOPED_TRACE(std::to_string(code) + (options ? " V3000" : " V2000"));
      auto m = Chain({u"C", u"C"});
      m->SetBond(1, 2, code, true);
      TTextIn in(Written(*m, options));
      // Two codes depend on more than the bond type in V2000: -7 on the chain topology field and
      // -6 on its "M  ZZE" line. Without them they would come back as a plain single and double
      // bond.
      auto back = TSDFMolecule::Read(in.F);
      EXPECT_EQ(back->GetBond(1, 2), code);
    }
  }
}

TEST_F(CTabWrite, QueryAtomsStayQueries) {
  // A carbon bonded by "single or double" to an atom list, by "any" to A and by "single or
  // aromatic" to a negated list, and a plain bond to Q: lists are "L" atoms with their
  // "M  ALS" lines, A and Q symbols of their own, and the carbon, whose orders make no sum,
  // gets no valence field.
  auto m = Chain({u"C", u"R", u"R", u"R", u"R"});
  m->AtomPtr(0)->nH = 0;
  const char16_t* longNames[] = {u"[C,N,O]", u"A", u"not[Br,Cl]", u"Q"};
  const int32_t codes[] = {-5, -1, -4, bcSingle};
  // The four query atoms are numbers 2 to 5, hence k + 1 for AtomPtr and k + 2 for SetBond. All
  // are "R" in the model, and the long name decides the symbol in the file.
  for (int32_t k = 0; k < 4; ++k) {
    m->AtomPtr(k + 1)->LongName = longNames[k];
    m->SetBond(1, k + 2, codes[k], true);
  }
  const std::string text = Written(*m, 0);
  const std::vector<std::string> lines = Lines(text);
  ASSERT_GE(lines.size(), 9u);
  EXPECT_EQ(lines[4].substr(30, 9), " C   0  0") << "no valence field";
  // Columns 49 to 51 hold the valence.
  EXPECT_EQ(lines[4].substr(48, 3), "  0");
  EXPECT_EQ(lines[5].substr(31, 3), "L  ");
  EXPECT_EQ(lines[6].substr(31, 3), "A  ");
  EXPECT_EQ(lines[7].substr(31, 3), "L  ");
  EXPECT_EQ(lines[8].substr(31, 3), "Q  ");
  // After the atom number and the count of elements, F marks a plain list and T a negated one;
  // each symbol is padded to four characters.
  EXPECT_EQ(Props(text), (std::vector<std::string>{"M  ALS   2  3 F C   N   O   ",
                                                   "M  ALS   4  2 T Br  Cl  ", "M  END"}));
  for (TSDFMolWriteOptionsSet options : {0, int(sExportTo3000Always)}) {
    SCOPED_TRACE(options ? "V3000" : "V2000");
    TTextIn in(Written(*m, options));
    auto back = TSDFMolecule::Read(in.F);
    ASSERT_EQ(back->AtomsCount(), 5);
    EXPECT_TRUE(back->FileHasQueryOptions());
    for (int32_t k = 0; k < 4; ++k) EXPECT_EQ(back->AtomPtr(k + 1)->LongName, longNames[k]);
    // The carbon keeps its zero hydrogens although no valence was stated for it.
    EXPECT_EQ(back->GetNH(1), 0);
  }
}

TEST_F(CTabWrite, EnhancedStereoGroupsReadBack) {
  auto m = WedgeMol(15);
  // Atoms 3 and 4 are a CH2 and a CH3, so the labels are written whether or not the atom is a
  // stereocentre.
  m->SetEnhStereo(2, u"&1");
  m->SetEnhStereo(3, u"or2");
  m->SetEnhStereo(4, u"&1");
  const std::string text = Written(*m, 0);
  // Each group takes two lines, its label and then its atoms: group 1 is "&1" with the two atoms 2
  // and 4, although they were not labelled one after the other, and group 2 is "or2" with atom 3.
  EXPECT_EQ(Props(text), (std::vector<std::string>{"M  ZZO   1 &1", "M  ZZO   1  2   2   4",
                                                   "M  ZZO   2 or2", "M  ZZO   2  1   3",
                                                   "M  END"}));
  ctftest::TTextIn in(text);
  auto back = TSDFMolecule::Read(in.F);
  EXPECT_EQ(back->GetAtomExtAttrValue(2, u"Stereo"), u"&1");
  EXPECT_EQ(back->GetAtomExtAttrValue(3, u"Stereo"), u"or2");
  EXPECT_EQ(back->GetAtomExtAttrValue(4, u"Stereo"), u"&1");
  EXPECT_EQ(back->GetAtomExtAttrValue(1, u"Stereo"), u"");
  // Not written when asked not to.
  EXPECT_EQ(Props(Written(*m, sDoNotWriteEnhStereo)), std::vector<std::string>{"M  END"});
}

TEST_F(CTabWrite, GivenHydrogenCountsAreKept) {
  // A methyl carbon with two hydrogens (a radical-free CH2 end) keeps them with the option.
  auto m = Chain({u"C", u"O"});
  m->SetBond(1, 2, bcSingle, true);
  m->AtomPtr(0)->nH = 2;
  m->AtomPtr(1)->nH = 1;
  const std::string text = Written(*m, sdfmwo_DoNotChangeH);
  // The entry reads one atom, number 1, two hydrogens. The oxygen has the count the rules give and
  // gets no entry.
  EXPECT_EQ(Props(text), (std::vector<std::string>{"M  ZZI  1   1   2", "M  END"}));
  ctftest::TTextIn in(text);
  EXPECT_EQ(TSDFMolecule::Read(in.F)->GetNH(1), 2);
  EXPECT_EQ(Props(Written(*m, 0)), std::vector<std::string>{"M  END"});
}

TEST_F(CTabWrite, TooManyAtomsForV2000AreRefused) {
  auto m = std::make_unique<TSDFMolecule>();
  // 1200 is more than the 999 that a three-column V2000 count can hold. Each bond is set right
  // after its second atom is added, as both ends must exist.
  for (int32_t i = 0; i < 1200; ++i) {
    TAtom* a = m->AddAtom(u"C");
    a->X = i * 100;
    if (i > 0) m->SetBond(i, i + 1, bcSingle, true);
  }
  EXPECT_THROW(TCTab::InitMol(m.get(), 0), EFail);
  TTextOut out;
  EXPECT_THROW(m->Write(out.F, false, 0), EFail) << "an error, never 999 atom lines";
  // The refusal has to come before the first byte, so that a caller is not left with half a table,
  // and the molecule must not keep a record from the failed attempt.
  EXPECT_EQ(out.Text(), "");
  EXPECT_EQ(m->SDFRec, nullptr);
  // Automatic choice takes V3000 for it: every atom and bond, and the reader gets them back.
  auto table = TCTab::InitMol(m.get(), sChooseFormatAutomatically);
  EXPECT_TRUE(table->ExtendedMolfile());
  EXPECT_EQ(table->AtomLineCount(), 0) << "no V2000 lines";
  ASSERT_NE(table->CTab3000, nullptr);
  EXPECT_EQ(table->CTab3000->AtomLines->Count(), 1200);
  EXPECT_EQ(table->CTab3000->BondLines->Count(), 1199);
  const std::string text = Written(*m, sChooseFormatAutomatically);
  EXPECT_NE(text.find("M  V30 COUNTS 1200 1199 0 0 0\r\n"), std::string::npos);
  ctftest::TTextIn in(text);
  auto back = TSDFMolecule::Read(in.F);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->AtomsCount(), 1200);
  // Samples both ends of the chain, an atom next to an end and one in the middle. An end has a
  // single neighbour: 1 has 2, and 1200 has 1199.
  for (int32_t i : {1, 2, 600, 1200}) {
    SCOPED_TRACE(i);
    std::vector<int32_t> nb;
    // Entries without a positive number are no neighbours and are skipped. Both lists are compared
    // in ascending order, so the order in which the reader made the bonds does not matter.
    for (const TNeighbour& e : back->AtomPtr(i - 1)->NB)
      if (e.N > 0) nb.push_back(e.N);
    std::vector<int32_t> chain;
    if (i > 1) chain.push_back(i - 1);
    if (i < 1200) chain.push_back(i + 1);
    std::sort(nb.begin(), nb.end());
    EXPECT_EQ(nb, chain) << testing::PrintToString(nb);
  }
}

TEST_F(CTabWrite, WritingScaleFitsTheColumns) {
  struct Case {
    const char* Name;
    std::vector<std::array<float, 3>> Real; // empty: integer coordinates
    std::vector<std::array<int32_t, 2>> Int;
    double Scale;
  };
  // A coordinate has ten columns with four decimals. That leaves 99999 as the largest positive
  // number, so 199998 is halved; a large Y turns negative in the file and gives one digit to the
  // sign, so 19998 is halved to 9999. Integer drawings aim at a bond of 1.33, hence 0.0133 for 100
  // units, unless the extent needs a smaller factor, as with 20000000.
  const Case cases[] = {
      {"real, fits", {{0, 0, 0}, {1.5f, -2, 0}}, {}, 1},
      {"real, too wide", {{0, 0, 0}, {199998, 0, 0}}, {}, 0.5},
      {"real, too low", {{0, 0, 0}, {0, 19998, 0}}, {}, 0.5},
      {"integer, bond 100", {}, {{0, 0}, {100, 0}}, 0.0133},
      {"integer, huge bond", {}, {{0, 0}, {1, 0}, {0, 20000000}}, 9999.0 / 20000000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto m = std::make_unique<TSDFMolecule>();
    size_t n = c.Real.empty() ? c.Int.size() : c.Real.size();
    for (size_t i = 0; i < n; ++i) {
      TAtom* a = m->AddAtom(u"C");
      if (!c.Real.empty()) {
        a->HasRealCoord = true;
        a->Xr = c.Real[i][0];
        a->Yr = c.Real[i][1];
        a->Zr = c.Real[i][2];
      } else {
        a->X = c.Int[i][0];
        a->Y = c.Int[i][1];
      }
    }
    if (n >= 2) m->SetBond(1, 2, bcSingle, true);
    float scale = 0, xMin = 0, yMin = 0;
    bool real = false;
    ASSERT_TRUE(ComputeWritingScale(*m, scale, xMin, real, yMin));
    EXPECT_EQ(real, !c.Real.empty());
    // The tolerance is relative, because the expected factors run from about 0.0005 to 1 and the
    // result is a float.
    EXPECT_NEAR(scale, c.Scale, 1e-6 * c.Scale);
    // Atom lines keep their columns: the symbol stays in column 32, each coordinate field
    // holds a number of its own.
    std::vector<std::string> lines = Lines(Written(*m, 0));
    for (size_t i = 4; i < 4 + n; ++i) {
      ASSERT_LT(i, lines.size());
      const std::string& l = lines[i];
      EXPECT_EQ(l.size(), 69u) << l;
      EXPECT_EQ(l.substr(30, 2), " C") << l;
      // A number that outgrew its ten columns would push the next fields along. stod using all ten
      // characters and the decimal point at index 5 show that each field starts and ends where it
      // should.
      for (size_t f = 0; f < 3; ++f) {
        const std::string field = l.substr(10 * f, 10);
        size_t used = 0;
        std::stod(field, &used);
        EXPECT_EQ(used, 10u) << field;
        EXPECT_EQ(field[5], '.') << field;
      }
    }
  }
  // Without atoms there is nothing to scale and the function returns false. The output variables
  // are left unset here and must not be read.
  TSDFMolecule empty;
  float scale, xMin, yMin;
  bool real;
  EXPECT_FALSE(ComputeWritingScale(empty, scale, xMin, real, yMin));
}

TEST_F(CTabWrite, LabelMoleculesTravelAsMolfileText) {
  auto m = Chain({u"C", u"R"});
  m->SetBond(1, 2, bcSingle, true);
  m->AtomPtr(0)->nH = 3;
  m->AtomPtr(1)->LongName = u"Et";
  auto ethyl = std::make_unique<TMolecule>();
  ethyl->AddAtom(u"C")->X = 0;
  ethyl->AddAtom(u"C")->X = 100;
  ethyl->SetBond(1, 2, bcSingle, true);
  // Two hydrogens and one bond leave the first carbon one valence short, which is where the label
  // joins the rest of the molecule.
  ethyl->AtomPtr(0)->nH = 2;
  ethyl->AtomPtr(1)->nH = 3;
  std::unique_ptr<TMolecule> label(ethyl.release());
  ASSERT_TRUE(m->AddExpandedLabel(u"Et", label));
  ASSERT_TRUE(m->AtomHasLabelMol(2));
  // V2000 "M  ZZJ" lines and the V3000 expanded-label block carry the same text.
  for (TSDFMolWriteOptionsSet options : {TSDFMolWriteOptionsSet(0), TSDFMolWriteOptionsSet(sExportTo3000Always)}) {
    SCOPED_TRACE(int(options));
    const std::string text = Written(*m, options);
    if (options == 0) {
      EXPECT_NE(text.find("A    2\r\nEt\r\n"), std::string::npos);
      EXPECT_NE(text.find("M  ZZJ   2 "), std::string::npos) << text;
    } else {
      EXPECT_NE(text.find("M  V30 BEGIN ZYXEXPLABEL\r\n"), std::string::npos) << text;
      EXPECT_NE(text.find("M  V30 2 M  END\r\nM  V30 2 $$$$\r\nM  V30 END ZYXEXPLABEL\r\n"),
                std::string::npos)
          << text;
    }
    ctftest::TTextIn in(text);
    auto back = TSDFMolecule::Read(in.F);
    ASSERT_TRUE(back->AtomHasLabelMol(2));
    TMolecule* again = back->GetAtomLabelMol(2, TCallBudget());
    ASSERT_NE(again, nullptr);
    // The label was given with two atoms, so the third is the attachment point, added on the way
    // out and back. The carbons keep their order: number 2 is still the CH3.
    EXPECT_EQ(again->AtomsCount(), 3) << "two carbons and the attachment";
    EXPECT_EQ(again->GetName(1), u"C ");
    EXPECT_EQ(again->GetNH(2), 3);
  }
}

// An S-group export that works on its own copy and writes one group.
class TFakeExport : public ISGroupExport {
public:
  // The nitrogen is added to the copy and bonded to the atom that was last before it. AtomsCount
  // already includes it, so for ethane the new bond is 2-3.
  explicit TFakeExport(TMolecule& Mol) : Copy(TMolecule::MakeCopy<TMolecule>(&Mol)) {
    Copy->AddAtom(u"N")->X = 300; // an expanded residue atom
    Copy->SetBond(Copy->AtomsCount() - 1, Copy->AtomsCount(), bcSingle, true);
  }
  // The writer takes its atoms and bonds from here, so whatever the export adds reaches the file
  // without changing the caller's molecule.
  TMolecule& Molecule() override { return *Copy; }
  // The writer starts numbering the bracket groups after this count, so it has to match the groups
  // that OutToCTab2000 writes.
  int32_t GroupCount() const override { return 1; }
  void AddCrossingBonds(TCTab&) override {}
  void OutToCTab2000(TCTab& Table) override { Table.SetProperty(u"M  STY", 1, u"SUP"); }
  std::unique_ptr<TMolecule> Copy;
};

TEST_F(CTabWrite, SGroupExportWritesItsCopyAndNumbersTheBracketsAfterIt) {
  auto m = BracketedEthane(u"n");
  plat::test::TScopedSet fakeExport(
      SGroupExportHook,
      [](TMolecule& Mol, double XScale, double YScale) -> std::unique_ptr<ISGroupExport> {
        // Y is scaled by the same factor as X with the sign reversed, because the file's Y axis is
        // the opposite of the drawing's.
        EXPECT_DOUBLE_EQ(XScale, -YScale);
        return std::make_unique<TFakeExport>(Mol);
      });
  const std::string text = Written(*m, 0);
  // The real hook is back before the checks start, so none of them runs with the fake one.
  fakeExport.Restore();
  std::vector<std::string> lines = Lines(text);
  // Two carbons and the added nitrogen give 3 atoms; the ethane bond and the added one give 2
  // bonds.
  EXPECT_EQ(lines[3].substr(0, 6), "  3  2") << "the export's atoms are written";
  EXPECT_EQ(m->AtomsCount(), 2) << "the molecule itself is not touched";
  std::vector<std::string> props = Props(text);
  ASSERT_GE(props.size(), 2u);
  // The export's group keeps number 1, and the molecule's own bracket, which would be 1 without
  // it, moves to 2. Both types share a single line.
  EXPECT_EQ(props[0], "M  STY  2   1 SUP   2 SRU");
}

} // namespace
