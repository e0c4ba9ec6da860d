#include "chemfiles/sdfsgconvert.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "chemfiles/ctfile_testutil.h"
#include "chemfiles/interop_fixtures.h"
#include "chemfiles/sgconvert_testutil.h"
#include "molecule/atomsubmol.h"
#include "molecule/mol_datamonomer.h"
#include "molecule/mol_dataspecialbond.h"
#include "platform/unicode.h"

namespace {

using ctftest::TTextIn;
using ctftest::WithCRLF;

using ctftest::TFileAtom;
using ctftest::TFileBond;

// A V2000 molfile of the atoms and bonds with the given property lines, CR LF line ends.
std::string MolFileCRLF(const std::vector<TFileAtom>& Atoms, const std::vector<TFileBond>& Bonds,
                        std::string_view Props) {
  return WithCRLF(ctftest::MolFile2000(Atoms, Bonds, Props));
}

using sgtest::Formula;

class SDFSGConvert : public sgtest::TSGroupModules {};

// Toluene: ring atoms 1-6, methyl 7 on atom 1.
const std::vector<TFileAtom> kToluene = {
    {1.2124f, 0.7f, "C"},  {1.2124f, -0.7f, "C"}, {0, -1.4f, "C"}, {-1.2124f, -0.7f, "C"},
    {-1.2124f, 0.7f, "C"}, {0, 1.4f, "C"},        {2.5f, 1.4f, "C"}};
const std::vector<TFileBond> kTolueneBonds = {{1, 2, 2}, {2, 3, 1}, {3, 4, 2}, {4, 5, 1},
                                              {5, 6, 2}, {6, 1, 1}, {1, 7, 1}};

TEST_F(SDFSGConvert, SuperatomOverOneHeavyAtomStaysAsDrawn) {
  auto m = Read(MolFileCRLF({{0, 0, "C"}, {1.5f, 0, "Cl"}}, {{1, 2, 1}},
                            "M  STY  1   1 SUP\nM  SAL   1  1   2\nM  SMT   1 Cl\n"));
  ASSERT_EQ(m->AtomsCount(), 2);
  EXPECT_EQ(AtomAt(*m, 2)->Name, u"CL");
  EXPECT_FALSE(AtomHasSubMol(AtomAt(*m, 2)));
  EXPECT_FALSE(m->HasBioSequences());
}

// Toluene drawn as methyl (atom 1) and phenyl (atoms 2-7) in V3000.
constexpr std::string_view kMethylPhenylV3000 = R"MOL(toluene
  -ISIS-  01012412002D

  0  0  0     0  0  0  0  0  0999 V3000
M  V30 BEGIN CTAB
M  V30 COUNTS 7 7 1 0 0
M  V30 BEGIN ATOM
M  V30 1 C 2.5 1.4 0 0
M  V30 2 C 1.2124 0.7 0 0
M  V30 3 C 1.2124 -0.7 0 0
M  V30 4 C 0 -1.4 0 0
M  V30 5 C -1.2124 -0.7 0 0
M  V30 6 C -1.2124 0.7 0 0
M  V30 7 C 0 1.4 0 0
M  V30 END ATOM
M  V30 BEGIN BOND
M  V30 1 2 2 3
M  V30 2 1 3 4
M  V30 3 2 4 5
M  V30 4 1 5 6
M  V30 5 2 6 7
M  V30 6 1 7 2
M  V30 7 1 2 1
M  V30 END BOND
M  V30 BEGIN SGROUP
M  V30 1 SUP 1 ATOMS=(6 2 3 4 5 6 7) XBONDS=(1 7) LABEL=Ph
M  V30 END SGROUP
M  V30 END CTAB
M  END
)MOL";

TEST_F(SDFSGConvert, PhenylBecomesOneAtomCarryingTheRing) {
  // The methyl is atom 1 so that the ring atom that holds the bond is file atom 2.
  std::vector<TFileAtom> atoms = {kToluene[6]};
  atoms.insert(atoms.end(), kToluene.begin(), kToluene.begin() + 6);
  const std::string v2000 = MolFileCRLF(
      atoms, {{2, 3, 2}, {3, 4, 1}, {4, 5, 2}, {5, 6, 1}, {6, 7, 2}, {7, 2, 1}, {2, 1, 1}},
      "M  STY  1   1 SUP\nM  SAL   1  6   2   3   4   5   6   7\n"
      "M  SBL   1  1   7\nM  SMT   1 Ph\n");
  for (const std::string& text : {v2000, WithCRLF(kMethylPhenylV3000)}) {
    SCOPED_TRACE(text.find("V3000") != std::string::npos ? "V3000" : "V2000");
    auto m = Read(text);
    ASSERT_EQ(m->AtomsCount(), 2);
    TAtom* ph = AtomAt(*m, 2);
    EXPECT_EQ(ph->Name, u"R ");
    EXPECT_EQ(ph->LongName, u"Ph");
    ASSERT_TRUE(AtomHasSubMol(ph));
    EXPECT_EQ(AtomSubMol(ph)->AtomsCount(), 6);
    // The bond to the methyl enters the ring atom that held it (file atom 2).
    TAtom* entered = AttachedSubMolAtom(ph, 1);
    ASSERT_NE(entered, nullptr);
    EXPECT_EQ(FileNumberOf(*entered), 2);
    EXPECT_NE(m->GetBond(1, 2), 0);
    // Toluene, C7H8, either way.
    EXPECT_EQ(Formula(*m), (std::map<std::u16string, int>{{u"C ", 7}, {u"H ", 8}}));
  }
}

TEST_F(SDFSGConvert, CrossingBondsAreNamedByTheBondIndex) {
  // The same toluene with its bond lines listed last to first: XBONDS=(1 7) still names the
  // bond to the methyl (now the first line), not the seventh line (a ring bond).
  std::string shuffled(kMethylPhenylV3000);
  const std::string first = "M  V30 BEGIN BOND\n", last = "M  V30 END BOND\n";
  const size_t from = shuffled.find(first) + first.size(), to = shuffled.find(last);
  std::vector<std::string> lines;
  for (size_t p = from; p < to;) {
    const size_t e = shuffled.find('\n', p) + 1;
    lines.insert(lines.begin(), shuffled.substr(p, e - p));
    p = e;
  }
  std::string reversed;
  for (const std::string& l : lines) reversed += l;
  shuffled.replace(from, to - from, reversed);
  auto m = Read(WithCRLF(shuffled));
  ASSERT_EQ(m->AtomsCount(), 2);
  TAtom* ph = AtomAt(*m, 2);
  EXPECT_EQ(ph->LongName, u"Ph");
  ASSERT_TRUE(AtomHasSubMol(ph));
  EXPECT_EQ(AtomSubMol(ph)->AtomsCount(), 6);
  EXPECT_NE(m->GetBond(1, 2), 0);
  EXPECT_EQ(Formula(*m), (std::map<std::u16string, int>{{u"C ", 7}, {u"H ", 8}}));

  // One index on two bond lines names no bond: the table is refused.
  std::string twice(kMethylPhenylV3000);
  twice.replace(twice.find("M  V30 2 1 3 4"), 14, "M  V30 1 1 3 4");
  EXPECT_THROW(Read(WithCRLF(twice)), EFail);
}

TEST_F(SDFSGConvert, AbbreviatedMoleculesKeepTheirGrossFormula) {
  struct TCase {
    const char* Name;
    std::vector<TFileAtom> Atoms;
    std::vector<TFileBond> Bonds;
    const char* Props;
    int32_t AtomsAfter;
    std::map<std::u16string, int> Formula;
  };
  const TCase cases[] = {
      {"toluene with Me",
       kToluene,
       kTolueneBonds,
       "M  STY  1   1 SUP\nM  SAL   1  1   7\nM  SMT   1 Me\n",
       7,
       {{u"C ", 7}, {u"H ", 8}}},
      {"ethyl acetate with OEt",
       {{0, 0, "C"},
        {1.3f, 0.75f, "C"},
        {1.3f, 2.25f, "O"},
        {2.6f, 0, "O"},
        {3.9f, 0.75f, "C"},
        {5.2f, 0, "C"}},
       {{1, 2, 1}, {2, 3, 2}, {2, 4, 1}, {4, 5, 1}, {5, 6, 1}},
       "M  STY  1   1 SUP\nM  SAL   1  3   4   5   6\nM  SBL   1  1   3\nM  SMT   1 OEt\n",
       4,
       {{u"C ", 4}, {u"H ", 8}, {u"O ", 2}}},
      // Groups no single atom can stand for stay as drawn: atoms in two pieces, and a ring
      // closed through an atom outside the group (bonded to two of the group's atoms).
      {"p-xylene, both methyls one group",
       {{1.2124f, 0.7f, "C"},
        {1.2124f, -0.7f, "C"},
        {0, -1.4f, "C"},
        {-1.2124f, -0.7f, "C"},
        {-1.2124f, 0.7f, "C"},
        {0, 1.4f, "C"},
        {0, 2.8f, "C"},
        {0, -2.8f, "C"}},
       {{1, 2, 2}, {2, 3, 1}, {3, 4, 2}, {4, 5, 1}, {5, 6, 2}, {6, 1, 1}, {6, 7, 1}, {3, 8, 1}},
       "M  STY  1   1 SUP\nM  SAL   1  2   7   8\nM  SMT   1 Me\n",
       8,
       {{u"C ", 8}, {u"H ", 10}}},
      {"benzene, five ring atoms one group",
       kToluene,
       kTolueneBonds,
       "M  STY  1   1 SUP\nM  SAL   1  5   2   3   4   5   6\nM  SMT   1 C6H4\n",
       7,
       {{u"C ", 7}, {u"H ", 8}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto m = Read(MolFileCRLF(c.Atoms, c.Bonds, c.Props));
    EXPECT_EQ(m->AtomsCount(), c.AtomsAfter);
    EXPECT_EQ(Formula(*m), c.Formula);
  }
}

TEST_F(SDFSGConvert, LeavingGroupHydrogenIsRemoved) {
  // Methanol with the hydroxyl hydrogen drawn as a leaving group.
  auto m =
      Read(MolFileCRLF({{0, 0, "C"}, {1.5f, 0, "O"}, {2.5f, 0, "H"}}, {{1, 2, 1}, {2, 3, 1}},
                       "M  STY  1   1 SUP\nM  SAL   1  1   3\nM  SMT   1 H\nM  SCL   1 LGRP\n"));
  ASSERT_EQ(m->AtomsCount(), 2);
  EXPECT_EQ(AtomAt(*m, 1)->Name, u"C ");
  EXPECT_EQ(AtomAt(*m, 2)->Name, u"O ");
}

TEST_F(SDFSGConvert, PolymerBracketsGiveLeftAndRight) {
  auto m = Read(MolFileCRLF({{2, 0, "C"}, {3, 0, "C"}}, {{1, 2, 1}},
                            "M  STY  1   1 SRU\nM  SAL   1  2   1   2\nM  SMT   1 n\n"
                            "M  SDI   1  4    1.0000    0.0000    1.0000    1.0000\n"
                            "M  SDI   1  4    5.0000    0.0000    5.0000    1.0000\n"));
  ASSERT_TRUE(m->HasMonomers());
  ASSERT_EQ(m->Monomers()->Count(), 1);
  TMolDataMonomer* mon = m->Monomers()->At(0);
  EXPECT_EQ(mon->BracketsCount(), 2);
  EXPECT_EQ(mon->LeftBracketIdx, 0);
  EXPECT_EQ(mon->RightBracketIdx, 1);
}

// Polymer groups drawn without brackets keep their atoms and kind: brackets are placed
// left and right of their atoms. A copolymer keeps its two repeat units inside it.
TEST_F(SDFSGConvert, PolymerGroupsWithoutBracketsAreKept) {
  struct Case {
    const char* What;
    std::string_view Text;
    std::vector<std::pair<TDynInt32Array, std::u16string>> Groups; // atoms, caption below
  } cases[] = {
      {"repeat unit", interoptest::k_pva_sru_no_brackets, {{{2, 3, 4}, u"n"}}},
      {"copolymer",
       interoptest::k_ethylene_propylene_cop,
       {{{2, 3, 4, 5, 6}, u"ran"}, {{2, 3}, u"n"}, {{4, 5, 6}, u"n"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    auto m = Read(WithCRLF(c.Text));
    ASSERT_TRUE(m->HasMonomers());
    ASSERT_EQ(m->Monomers()->Count(), static_cast<int32_t>(c.Groups.size()));
    for (size_t k = 0; k < c.Groups.size(); ++k) {
      const TMolDataMonomer* mon = m->Monomers()->At(static_cast<int32_t>(k));
      EXPECT_EQ(mon->AsDynArray(), c.Groups[k].first);
      EXPECT_EQ(mon->BottomLabel, c.Groups[k].second);
      ASSERT_EQ(mon->BracketsCount(), 2);
      float x1, y1, x2, y2;
      for (int32_t b = 0; b < 2; ++b) {
        ASSERT_TRUE(mon->GetBracket(b, x1, y1, x2, y2));
        EXPECT_EQ(x1, x2) << "upright";
        for (int32_t a : c.Groups[k].first) {
          const int32_t ax = m->AtomPtr(a - 1)->X;
          if (b == mon->LeftBracketIdx)
            EXPECT_LT(x1, ax);
          else
            EXPECT_GT(x1, ax);
        }
      }
    }
  }
}

TEST_F(SDFSGConvert, BracketCaptionsKeepTheirPlaces) {
  // "M  ZZL" holds the bottom-left caption (a mole fraction), "M  ZZM" the average mass: read
  // from another program's file and from a record this system rebuilt in either format.
  auto m = Read(MolFileCRLF({{2, 0, "C"}, {3, 0, "C"}}, {{1, 2, 1}},
                            "M  STY  1   1 SRU\nM  SAL   1  2   1   2\nM  SMT   1 n\n"
                            "M  SDI   1  4    1.0000    0.0000    1.0000    1.0000\n"
                            "M  SDI   1  4    5.0000    0.0000    5.0000    1.0000\n"
                            "M  ZZK   1 atactic\nM  ZZL   1 0.25\nM  ZZM   1 1200\n"));
  ASSERT_TRUE(m->HasMonomers());
  for (TSDFMolWriteOptionsSet options : {0, int(sExportTo3000Always)}) {
    SCOPED_TRACE(options ? "rebuilt as V3000" : "rebuilt as V2000");
    auto copy = TSDFMolecule::Duplicate(m.get());
    ASSERT_TRUE(copy->RefreshSDF(options));
    ctftest::TTextOut out;
    copy->Write(out.F, false, options);
    auto back = Read(out.Text());
    ASSERT_TRUE(back && back->HasMonomers()) << out.Text();
    for (const TSDFMolecule* r : {m.get(), back.get()}) {
      const TMolDataMonomer* mon = r->MonomersOrNil()->At(0);
      EXPECT_EQ(mon->LeftTopLabel, u"atactic");
      EXPECT_EQ(mon->LeftBottomLabel, u"0.25");
      EXPECT_EQ(mon->AverageMW, u"1200");
    }
  }
}

// Records the contracter's calls.
class TRecordingContracter : public TMolContracter {
public:
  using TMolContracter::TMolContracter;
  void MoveOuterBonds(int32_t N1, int32_t N2) override {
    Moves.push_back({N1, N2});
    TMolContracter::MoveOuterBonds(N1, N2);
  }
  void DeleteCopyAtom(int32_t N1) override {
    Deleted.push_back(N1);
    TMolContracter::DeleteCopyAtom(N1);
  }
  std::vector<std::pair<int32_t, int32_t>> Moves;
  std::vector<int32_t> Deleted;
};

// The bracket record DoSetPolymer makes of a multiple group drawn with brackets.
void AddBracketRecord(TMolecule& M, std::initializer_list<uint16_t> Atoms) {
  auto record = std::make_unique<TMolDataMonomer>(Atoms);
  record->AddBracket(0, 0, 0, 10);
  record->AddBracket(20, 10, 20, 0);
  M.Monomers()->Insert(record.release());
}

TEST_F(SDFSGConvert, MultipleGroupFoldsOntoItsRepeatUnit) {
  // Three copies of C-C (1-2, 3-4, 5-6) in a chain between N (8, on 1) and O (7, on 6).
  auto build = [] {
    auto m = std::make_unique<TMolecule>();
    for (const char16_t* n : {u"C", u"C", u"C", u"C", u"C", u"C", u"O", u"N"}) m->AddAtom(n);
    for (auto [a, b] : std::vector<std::pair<int, int>>{{1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 7}, {1, 8}})
      m->SetBond(a, b, 1, false);
    return m;
  };
  struct TCase {
    const char* What;
    const char16_t* Subscript;
    bool Record, Folded;
  };
  for (TCase c : {TCase{"count 3", u"3", true, true}, TCase{"count n", u"n", true, false},
                  TCase{"no bracket record", u"3", false, false}}) {
    SCOPED_TRACE(c.What);
    auto m = build();
    if (c.Record) AddBracketRecord(*m, {1, 2, 3, 4, 5, 6});
    TSDFSGroups groups;
    TSDFSGroup* g = groups.GetSGroup(1);
    g->SGType = u"MUL";
    g->SGSubscript = c.Subscript;
    g->SPAtomList = {1, 2};
    g->SGAtomList = {1, 2, 3, 4, 5, 6};
    TRecordingContracter k(*m, groups, false);
    k.Contract();
    if (!c.Folded) {
      EXPECT_TRUE(k.Moves.empty());
      EXPECT_EQ(m->AtomsCount(), 8);
      continue;
    }
    EXPECT_EQ(k.Moves, (std::vector<std::pair<int32_t, int32_t>>{{3, 1}, {4, 2}, {5, 1}, {6, 2}}));
    EXPECT_EQ(k.Deleted, (std::vector<int32_t>{6, 5, 4, 3}));
    ASSERT_EQ(m->AtomsCount(), 4);
    // C1-C2, O on 2 (was on 6), N on 1.
    EXPECT_NE(m->GetBond(1, 2), 0);
    EXPECT_EQ(AtomAt(*m, 3)->Name, u"O ");
    EXPECT_NE(m->GetBond(2, 3), 0);
    EXPECT_EQ(AtomAt(*m, 4)->Name, u"N ");
    EXPECT_NE(m->GetBond(1, 4), 0);
    // The record keeps the repeat unit.
    EXPECT_EQ(m->Monomers()->At(0)->Count(), 2);
  }
}

// Three copies of C-O drawn in a chain (1-2, 3-4, 5-6) between an N (7) and a Cl (8).
std::unique_ptr<TMolecule> ThreeCopiesOfCO() {
  auto m = std::make_unique<TMolecule>();
  for (const char16_t* n : {u"C", u"O", u"C", u"O", u"C", u"O", u"N", u"Cl"}) m->AddAtom(n);
  for (auto [a, b] : std::vector<std::pair<int, int>>{{7, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 8}})
    m->SetBond(a, b, 1, false);
  AddBracketRecord(*m, {1, 2, 3, 4, 5, 6});
  return m;
}

TEST_F(SDFSGConvert, MultipleGroupWhoseCopiesDisagreeIsRefused) {
  struct TCase {
    const char* What;
    const char16_t* Count;
    TDynInt32Array Parents, Atoms;
    const char16_t* Why; // empty: folded onto two atoms
  };
  const TCase cases[] = {
      {"agree", u"3", {1, 2}, {1, 2, 3, 4, 5, 6}, u""},
      {"no parent atoms: the first copy", u"3", {}, {1, 2, 3, 4, 5, 6}, u""},
      {"parents listed the other way round", u"3", {2, 1}, {1, 2, 3, 4, 5, 6}, u""},
      {"count above the copies drawn", u"9", {1, 2}, {1, 2, 3, 4, 5, 6},
       u"multiple group 1: a count of 9, but 6 atoms drawn for 2 parent atoms"},
      {"count below the copies drawn", u"2", {1, 2}, {1, 2, 3, 4, 5, 6},
       u"multiple group 1: a count of 2, but 6 atoms drawn for 2 parent atoms"},
      {"parent outside the group", u"3", {7, 1}, {1, 2, 3, 4, 5, 6},
       u"multiple group 1: parent atom 7 lies outside the group"},
      {"a number that names no atom", u"3", {1, 2}, {1, 2, 3, 4, 5, 40},
       u"multiple group 1: atom 40 of its list is no atom of the table"},
      {"copies of other elements", u"2", {1, 2}, {1, 2, 4, 5},
       u"multiple group 1: atom 4 of a copy is no C as atom 1 of the unit"},
      {"parents of one place", u"3", {1, 3}, {1, 2, 3, 4, 5, 6},
       u"multiple group 1: parent atoms 1 and 3 stand for one atom"},
      {"a count beyond what is read", u"40000", {1, 2}, {1, 2, 3, 4, 5, 6},
       u"multiple group 1: a count of 40000 copies (1 to 32767 are read)"},
      {"a count beyond 32 bits", u"2147483648", {1, 2}, {1, 2, 3, 4, 5, 6},
       u"multiple group 1: a count of 2147483648 copies (1 to 32767 are read)"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    auto m = ThreeCopiesOfCO();
    TSDFSGroups groups;
    TSDFSGroup* g = groups.GetSGroup(1);
    g->SGType = u"MUL";
    g->SGSubscript = c.Count;
    g->SPAtomList = c.Parents;
    g->SGAtomList = c.Atoms;
    EXPECT_EQ(TMolContracter(*m, groups, false).Contract(), c.Why);
    // Refused: nothing changed; folded: N-C-O-Cl.
    EXPECT_EQ(m->AtomsCount(), std::u16string(c.Why).empty() ? 4 : 8);
  }
}

// A fold is taken only where the fold drawn out again is the drawing: copies of the unit in a
// chain between two outer atoms, each on one outer atom, or alone.
TEST_F(SDFSGConvert, MultipleGroupIsFoldedOnlyWhereItDrawsOutAsDrawn) {
  using TBonds = std::vector<std::pair<int, int>>;
  struct TCase {
    const char* What;
    TBonds Added, Removed; // on the chain N7-C1-O2-C3-O4-C5-O6-Cl8 (and a C 9)
    TDynInt32Array Atoms;
    const char16_t* Count;
    bool Folded;
    bool Refused = !Folded;
  };
  const TCase cases[] = {
      {"a chain between N and Cl", {}, {}, {1, 2, 3, 4, 5, 6}, u"3", true},
      {"a chain of two copies between N and C5", {}, {}, {1, 2, 3, 4}, u"2", true},
      {"a chain of two copies between O2 and Cl", {}, {}, {3, 4, 5, 6}, u"2", true},
      {"a copy with an outer bond the unit has not", {{3, 9}}, {}, {1, 2, 3, 4, 5, 6}, u"3", false},
      // No fold draws them out again: read as drawn.
      {"copies that run to the molecule's end", {}, {{6, 8}}, {3, 4, 5, 6}, u"2", false, false},
      {"three copies to the end", {}, {{6, 8}}, {1, 2, 3, 4, 5, 6}, u"3", false, false},
      {"copies to the end, turned round", {{4, 6}}, {{6, 8}, {4, 5}}, {1, 2, 3, 4, 5, 6}, u"3", false},
      {"a chain closing on one atom", {{6, 7}}, {{6, 8}}, {1, 2, 3, 4, 5, 6}, u"3", false},
      {"copies bonded otherwise than in a chain", {{2, 5}}, {{4, 5}}, {1, 2, 3, 4, 5, 6}, u"3", false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    auto m = ThreeCopiesOfCO();
    m->AddAtom(u"C");
    for (auto [a, b] : c.Added) m->SetBond(a, b, 1, false);
    for (auto [a, b] : c.Removed) m->DeleteBond(a, b);
    TSDFSGroups groups;
    TSDFSGroup* g = groups.GetSGroup(1);
    g->SGType = u"MUL";
    g->SGSubscript = c.Count;
    g->SGAtomList = c.Atoms;
    const int32_t before = m->AtomsCount();
    const std::u16string why = TMolContracter(*m, groups, false).Contract();
    EXPECT_EQ(why.empty(), !c.Refused) << plat::Utf16ToUtf8(why);
    if (c.Folded) {
      EXPECT_LT(m->AtomsCount(), before);
    } else {
      if (c.Refused) {
        EXPECT_NE(why.find(u"multiple group 1: "), std::u16string::npos);
      }
      EXPECT_EQ(m->AtomsCount(), before) << "nothing folded";
    }
  }
}

// A chain of two-carbon residues (atoms 2i-1, 2i), residue i linked from its atom 2i to atom
// 2i+1 of the next; Ring closes the chain. Groups are written in the order FileOrder (chain
// positions, 1-based), each with its label.
std::string ResidueChain(const std::vector<int>& FileOrder, const std::vector<std::string>& Labels,
                         bool Ring) {
  const int n = static_cast<int>(FileOrder.size());
  std::vector<TFileAtom> atoms;
  std::vector<TFileBond> bonds;
  for (int i = 1; i <= n; ++i) {
    atoms.push_back({static_cast<float>(3 * i), 0, "C"});
    atoms.push_back({static_cast<float>(3 * i + 1.5), 0, "C"});
    bonds.push_back({2 * i - 1, 2 * i, 1});
    if (i < n) bonds.push_back({2 * i, 2 * i + 1, 1});
  }
  if (Ring) bonds.push_back({2 * n, 1, 1});
  std::string p;
  char buf[256];
  for (int g = 1; g <= n; ++g) {
    const int r = FileOrder[g - 1];
    const int a = 2 * r - 1, b = 2 * r;
    const int before = r > 1 ? a - 1 : (Ring ? 2 * n : 0);
    const int after = r < n ? b + 1 : (Ring ? 1 : 0);
    std::snprintf(buf, sizeof buf,
                  "M  STY  1 %3d SUP\nM  SAL %3d  2 %3d %3d\nM  SMT %3d %s\nM  SCL %3d AA\n"
                  "M  SAP %3d  2 %3d %3d Al %3d %3d Br\n",
                  g, g, a, b, g, Labels[g - 1].c_str(), g, g, a, before, b, after);
    p += buf;
  }
  return MolFileCRLF(atoms, bonds, p);
}

// The chain positions of the residues of sequence Index, from the file numbers their
// sub-molecules keep.
std::vector<int> SequenceOrder(TMolecule& M, int32_t Index) {
  std::vector<int> res;
  TMolDataSpecialBond* b = M.GetBioSequenceByIndex(Index);
  if (!b) return res;
  for (int32_t i = 0; i < b->Atoms1()->Count(); ++i) {
    TAtomSubMolecule* sub = AtomSubMol(M.AtomPtr(b->Atoms1()->GetAt(i) - 1));
    res.push_back(sub ? (FileNumberOf(*sub->AtomPtr(0)) + 1) / 2 : 0);
  }
  return res;
}

// Many superatoms, listed last first: each group's atoms are the ones it claimed, found by
// the atoms' file numbers whatever the contractions before it renumbered. A chain of 300
// carbons with a methoxy group drawn on each, each "OMe" its superatom.
TEST_F(SDFSGConvert, ManySuperatomsEachTakeTheAtomsTheyClaimed) {
  constexpr int kChain = 300;
  std::vector<TFileAtom> atoms;
  std::vector<TFileBond> bonds;
  std::string props;
  char buf[96];
  for (int i = 1; i <= kChain; ++i) {
    atoms.push_back({1.3f * i, 0, "C"});
    if (i > 1) bonds.push_back({i - 1, i, 1});
  }
  for (int i = 1; i <= kChain; ++i) {
    atoms.push_back({1.3f * i, 1.5f, "O"});
    atoms.push_back({1.3f * i, 3.0f, "C"});
    const int o = kChain + 2 * i - 1;
    bonds.push_back({i, o, 1});
    bonds.push_back({o, o + 1, 1});
  }
  for (int g = 1; g <= kChain; ++g) {
    const int i = kChain + 1 - g, o = kChain + 2 * i - 1;
    std::snprintf(buf, sizeof buf, "M  STY  1 %3d SUP\nM  SAL %3d  2 %3d %3d\nM  SMT %3d OMe\n", g, g, o, o + 1, g);
    props += buf;
  }
  auto m = Read(MolFileCRLF(atoms, bonds, props));
  ASSERT_EQ(m->AtomsCount(), 2 * kChain);
  for (int i = 1; i <= kChain; ++i) {
    SCOPED_TRACE(i);
    // Each chain carbon holds one methoxy atom whose group holds its own two lines.
    const TAtom* c = AtomAt(*m, i);
    ASSERT_EQ(c->Name, u"C ");
    int32_t methoxy = 0;
    for (const TNeighbour& e : c->NB)
      if (e.N > kChain) methoxy = e.N;
    ASSERT_NE(methoxy, 0);
    const TAtomSubMolecule* sub = AtomSubMol(AtomAt(*m, methoxy));
    ASSERT_NE(sub, nullptr);
    ASSERT_EQ(sub->AtomsCount(), 2);
    EXPECT_EQ(FileNumberOf(*sub->AtomPtr(0)) + FileNumberOf(*sub->AtomPtr(1)), 2 * (kChain + 2 * i) - 1);
  }
}

TEST_F(SDFSGConvert, SuperatomGroupsOverTheSameAtomsBuildOneAtom) {
  auto m = Read(MolFileCRLF({{0, 0, "C"}, {1.5f, 0, "O"}, {2.5f, 0, "C"}}, {{1, 2, 1}, {2, 3, 1}},
                            "M  STY  2   1 SUP   2 SUP\nM  SAL   1  2   2   3\nM  SMT   1 OMe\n"
                            "M  SAL   2  2   2   3\nM  SMT   2 OCH3\n"));
  ASSERT_EQ(m->AtomsCount(), 2);
  EXPECT_EQ(AtomAt(*m, 2)->LongName, u"OMe");
  EXPECT_EQ(AtomAt(*m, 2)->Reserved[kSGMarkSuperatom - 1], 1);
  EXPECT_FALSE(m->HasBioSequences());
}

TEST_F(SDFSGConvert, ResidueGroupsFormSequencesInChainOrder) {
  struct TCase {
    const char* Name;
    std::vector<int> FileOrder;
    std::vector<std::string> Labels;
    bool Ring;
    std::vector<std::vector<int>> Sequences;
  };
  const TCase cases[] = {
      {"file order 3, 1, 2", {3, 1, 2}, {"C", "A", "B"}, false, {{1, 2, 3}}},
      {"a ring keeps file order", {2, 3, 1}, {"B", "C", "A"}, true, {{2, 3, 1}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto m = Read(ResidueChain(c.FileOrder, c.Labels, c.Ring));
    ASSERT_EQ(m->AtomsCount(), static_cast<int32_t>(c.FileOrder.size()));
    ASSERT_EQ(m->CountBioSequences(), static_cast<int32_t>(c.Sequences.size()));
    for (size_t i = 0; i < c.Sequences.size(); ++i)
      EXPECT_EQ(SequenceOrder(*m, static_cast<int32_t>(i)), c.Sequences[i]);
  }
}

TEST_F(SDFSGConvert, OneThreeLetterLabelSwitchesToTheAbbreviationView) {
  struct TCase {
    std::vector<std::string> Labels;
    TBsqAbbreviationView View;
  };
  for (const TCase& c : {TCase{{"A", "G"}, TBsqAbbreviationView::bav1Letter},
                         TCase{{"A", "Gly"}, TBsqAbbreviationView::bav3Letter}}) {
    SCOPED_TRACE(c.Labels[1]);
    auto m = Read(ResidueChain({1, 2}, c.Labels, false));
    ASSERT_EQ(m->CountBioSequences(), 1);
    EXPECT_EQ(m->GetBioSequenceByIndex(0)->BsqAbbrevView(), c.View);
  }
}

// Alanylalanine with both residues as template atoms of one alanine template; the
// template's leaving groups (OH of the carboxyl, H of the amine) go where residues bond.
constexpr std::string_view kAlaAlaTemplates = R"MOL(Ala-Ala
  -ISIS-  01012412002D

  0  0  0     0  0  0  0  0  0999 V3000
M  V30 BEGIN CTAB
M  V30 COUNTS 3 2 0 0 0
M  V30 BEGIN ATOM
M  V30 1 Ala 0 0 0 0 CLASS=AA SEQID=1 ATTCHORD=(2 2 Br)
M  V30 2 Ala 1.5 0 0 0 CLASS=AA SEQID=2 ATTCHORD=(4 1 Al 3 Br)
M  V30 3 O 3 0 0 0
M  V30 END ATOM
M  V30 BEGIN BOND
M  V30 1 1 1 2
M  V30 2 1 2 3
M  V30 END BOND
M  V30 END CTAB
M  V30 BEGIN TEMPLATE
M  V30 TEMPLATE 1 AA/Ala/A
M  V30 BEGIN CTAB
M  V30 COUNTS 7 6 3 0 0
M  V30 BEGIN ATOM
M  V30 1 N 0 0 0 0
M  V30 2 C 1.3 0.75 0 0
M  V30 3 C 1.3 2.25 0 0
M  V30 4 C 2.6 0 0 0
M  V30 5 O 2.6 -1.5 0 0
M  V30 6 O 3.9 0.75 0 0
M  V30 7 H -1.3 0.75 0 0
M  V30 END ATOM
M  V30 BEGIN BOND
M  V30 1 1 1 2
M  V30 2 1 2 3
M  V30 3 1 2 4
M  V30 4 2 4 5
M  V30 5 1 4 6
M  V30 6 1 1 7
M  V30 END BOND
M  V30 BEGIN SGROUP
M  V30 1 SUP 1 ATOMS=(5 1 2 3 4 5) SAP=(3 1 7 Al) SAP=(3 4 6 Br) CLASS=AA LABEL=Ala
M  V30 2 SUP 2 ATOMS=(1 6) CLASS=LGRP LABEL=OH
M  V30 3 SUP 3 ATOMS=(1 7) CLASS=LGRP LABEL=H
M  V30 END SGROUP
M  V30 END CTAB
M  V30 END TEMPLATE
M  END
)MOL";

TEST_F(SDFSGConvert, TemplateAtomsBecomeResiduesOfOneSequence) {
  auto m = Read(WithCRLF(kAlaAlaTemplates));
  ASSERT_EQ(m->AtomsCount(), 3);
  for (int32_t i : {1, 2}) {
    SCOPED_TRACE(i);
    TAtomSubMolecule* sub = AtomSubMol(AtomAt(*m, i));
    ASSERT_NE(sub, nullptr);
    EXPECT_TRUE(sub->IsBioSubMol());
    // The amine (1) and carbonyl carbon (2) attachments.
    EXPECT_EQ(AtomAt(*sub, sub->GetDefAttachAtomNum(1))->Name, u"N ");
    EXPECT_EQ(AtomAt(*sub, sub->GetDefAttachAtomNum(2))->Name, u"C ");
  }
  ASSERT_EQ(m->CountBioSequences(), 1);
  TMolDataSpecialBond* bsq = m->GetBioSequenceByIndex(0);
  ASSERT_EQ(bsq->Atoms1()->Count(), 2);
  EXPECT_EQ(bsq->Atoms1()->GetAt(0), 1);
  EXPECT_EQ(bsq->Atoms1()->GetAt(1), 2);
  // Alanylalanine, C6H12N2O3.
  EXPECT_EQ(Formula(*m), (std::map<std::u16string, int>{{u"C ", 6}, {u"H ", 12}, {u"N ", 2}, {u"O ", 3}}));
}

// The file's alanine template drawn with a wedge: the L wedge is the shared L-alanine's, the D
// wedge under the name Ala is refused, naming the template atom; drawn without one, the
// residues keep it as drawn.
TEST_F(SDFSGConvert, TemplateAtomsTakeTheConfigurationTheirTemplateDraws) {
  struct TCase {
    const char* Wedge;
    TAcidID Shared; // 0: none, the residue as drawn
    std::u16string Refusal;
  } cases[] = {
      {"", 0, u""},
      {" CFG=1", 9, u""},
      {" CFG=3", 0,
       u"atom 1 (residue \"A\"): its atoms are drawn in another configuration than Alanine, which "
       u"its name names"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Wedge);
    std::string file = WithCRLF(kAlaAlaTemplates);
    const size_t at = file.find("M  V30 2 1 2 3\r\n", file.find("BEGIN TEMPLATE"));
    ASSERT_NE(at, std::string::npos);
    file.insert(at + 14, c.Wedge);
    try {
      auto m = Read(file);
      EXPECT_TRUE(c.Refusal.empty()) << "read";
      for (int32_t i : {1, 2}) {
        const TAtomSubMolecule* sub = AtomSubMol(AtomAt(*m, i));
        ASSERT_NE(sub, nullptr);
        EXPECT_EQ(sub->IsTemplateBioSubMol() ? sub->GetAcidID() : 0u, c.Shared);
      }
    } catch (const EFail& e) {
      EXPECT_NE(e.Message().find(c.Refusal), std::u16string::npos) << plat::Utf16ToUtf8(e.Message());
      EXPECT_FALSE(c.Refusal.empty());
    }
  }
}

TEST_F(SDFSGConvert, EachTemplateAtomTakesTheTemplateOfItsClass) {
  // Two templates named Cys: the amino acid (class AA) and cysteamine (class CHEM).
  const std::string file = WithCRLF(interoptest::k_cys_cysteamine_templates_v3000);
  auto m = Read(file);
  ASSERT_EQ(m->AtomsCount(), 2);
  auto heavy = [&](int32_t N) {
    const TAtomSubMolecule* sub = AtomSubMol(AtomAt(*m, N));
    int32_t n = 0;
    for (int32_t k = 0; sub && k < sub->AtomsCount(); ++k) n += sub->AtomPtr(k)->Name != u"H ";
    return n;
  };
  EXPECT_EQ(heavy(1), 6) << "cysteine less its leaving OH";
  EXPECT_EQ(heavy(2), 4) << "cysteamine";
  // Cysteinyl-cysteamine, C5H12N2OS2.
  EXPECT_EQ(Formula(*m), (std::map<std::u16string, int>{
                             {u"C ", 5}, {u"H ", 12}, {u"N ", 2}, {u"O ", 1}, {u"S ", 2}}));
  // The record written as read keeps both templates.
  ctftest::TTextOut out;
  m->Write(out.F, false, sChooseFormatAutomatically);
  EXPECT_NE(out.Text().find("TEMPLATE 1 AA/Cys/C NATREPLACE=AA/C\r\n"), std::string::npos) << out.Text();
  EXPECT_NE(out.Text().find("TEMPLATE 2 CHEM/Cys/\r\n"), std::string::npos);
  EXPECT_EQ(Formula(*Read(out.Text())), Formula(*m));
}

// Group lines that name no atom, bond or group of the table are refused by what they name,
// never read leniently into another molecule.
TEST_F(SDFSGConvert, GroupNumbersThatNameNoAtomAreRefused) {
  const std::string good = "M  STY  1   1 SUP\nM  SAL   1  2   2   3\nM  SMT   1 OMe\n";
  struct Case {
    const char* What;
    std::string Props;
    std::u16string Why;
  } cases[] = {
      {"an atom beyond the table", "M  STY  1   1 SUP\nM  SAL   1  3   2   3  40\n",
       u"line \"M  SAL   1  3   2   3  40\": S-group 1 names atom 40 (the table has 3 atoms)"},
      {"a bond beyond the table", good + "M  SBL   1  2   1  30\n",
       u"line \"M  SBL   1  2   1  30\": S-group 1 names bond 30 (the table has 2 bonds)"},
      {"an undeclared group", good + "M  SAL   2  1   1\n",
       u"line \"M  SAL   2  1   1\": the line names S-group 2, which no \"M  STY\" line declares"},
      {"a crossing vector of no bond", good + "M  SBV   1  9    1.0000    0.0000\n",
       u"line \"M  SBV   1  9    1.0000    0.0000\": S-group 1 names bond 9 (the table has 2 bonds)"},
      {"a parent of no group", good + "M  SPL  1   1   7\n",
       u"line \"M  SPL  1   1   7\": entry 1 names S-group 7, which no \"M  STY\" line declares"},
      {"a group its own parent", good + "M  SPL  1   1   1\n",
       u"\"M  SPL\": the parents of S-group 1 form a cycle"},
      {"parents in a cycle",
       "M  STY  2   1 SUP   2 SUP\nM  SAL   1  1   2\nM  SAL   2  1   3\nM  SPL  2   1   2   2   1\n",
       u"\"M  SPL\": the parents of S-group 1 form a cycle"},
      {"a count of one and two entries", good + "M  CHG  1   1  -1   3   1\n",
       u"line \"M  CHG  1   1  -1   3   1\": the count gives 1 entries, but the line holds more"},
      {"a count of three and two entries", good + "M  ISO  3   1  13   3  18\n",
       u"line \"M  ISO  3   1  13   3  18\": the count gives 3 entries, but entry 3 is not there"},
      {"an attribute count above its entries", "M  STY  1   1 SUP\nM  SAL   1  4   2   3\n",
       u"line \"M  SAL   1  4   2   3\": the count gives 4 entries, but entry 3 is not there"},
      {"a count beyond a line", "M  CHG  9   1  -1\n",
       u"line \"M  CHG  9   1  -1\": a count of 9 entries, beyond the 8 a line holds"},
      {"a charge of no atom", "M  CHG  1   4  -1\n",
       u"line \"M  CHG  1   4  -1\": entry 1 names atom 4 (the table has 3 atoms)"},
      {"an atom list counting more elements than it names", "M  ALS   1  3 F C   N   \n",
       u"line \"M  ALS   1  3 F C   N\": the count gives 3 elements, but element 3 is not there"},
      {"an atom list of no atom", "M  ALS   7  2 F C   N   \n",
       u"line \"M  ALS   7  2 F C   N\": the list names atom 7 (the table has 3 atoms)"},
      {"an alias of no atom", "A    9\nOMe\n", u"line \"A    9\": the line names atom 9 (the table has 3 atoms)"},
      {"an unknown S-group type", "M  STY  1   1 SU\n", u"entry 1: \"SU\" is no S-group type"},
      {"a group declared twice", "M  STY  2   1 SUP   1 SRU\n",
       u"line \"M  STY  2   1 SUP   1 SRU\": S-group 1 is declared twice"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    try {
      Read(MolFileCRLF({{0, 0, "C"}, {1.5f, 0, "O"}, {2.5f, 0, "C"}}, {{1, 2, 1}, {2, 3, 1}}, c.Props));
      ADD_FAILURE() << "read";
    } catch (const EFail& e) {
      EXPECT_NE(e.Message().find(c.Why), std::u16string::npos) << plat::Utf16ToUtf8(e.Message());
    }
  }
  // The same group lines, every number in range, read.
  auto m = Read(MolFileCRLF({{0, 0, "C"}, {1.5f, 0, "O"}, {2.5f, 0, "C"}}, {{1, 2, 1}, {2, 3, 1}}, good));
  ASSERT_EQ(m->AtomsCount(), 2);
  EXPECT_EQ(AtomAt(*m, 2)->LongName, u"OMe");
}

TEST_F(SDFSGConvert, DescriptionViewPropertyMarksTheSequence) {
  std::string text = ResidueChain({1, 2}, {"Ala", "Gly"}, false);
  text.insert(text.find("M  END"), "M  ZZN   1 BDV\r\n");
  auto m = Read(text);
  ASSERT_EQ(m->CountBioSequences(), 1);
  EXPECT_TRUE(m->GetBioSequenceByIndex(0)->BsqDescriptionView());
}

// 2-Methoxybutane with its OMe drawn first (file atoms 1 and 2, a superatom) and the butane
// carbons 3 to 6; Lines (V2000) or Group (a V3000 line) one more group over file atom 5,
// numbered Num, the superatom numbered 3 - Num.
std::string MethoxybutaneV2000(int Num, const std::string& Kind, const std::string& Lines) {
  const int sup = 3 - Num;
  char head[64];
  std::snprintf(head, sizeof head, "M  STY  2   1 %s   2 %s\n", sup == 1 ? "SUP" : Kind.c_str(),
                sup == 1 ? Kind.c_str() : "SUP");
  char supLines[128];
  std::snprintf(supLines, sizeof supLines, "M  SAL   %d  2   1   2\nM  SBL   %d  1   4\nM  SMT   %d OMe\n", sup,
                sup, sup);
  return MolFileCRLF({{1.299f, 2.0f, "O"}, {2.5f, 2.7f, "C"}, {0, 0, "C"}, {1.299f, 0.75f, "C"},
                      {2.598f, 0, "C"}, {3.897f, 0.75f, "C"}},
                     {{3, 4, 1}, {4, 5, 1}, {5, 6, 1}, {4, 1, 1}, {1, 2, 1}}, head + std::string(supLines) + Lines);
}

std::string MethoxybutaneV3000(int Num, const std::string& Group) {
  const int sup = 3 - Num;
  std::string groups = "M  V30 " + std::to_string(sup) + " SUP 0 ATOMS=(2 1 2) XBONDS=(1 4) LABEL=OMe\n";
  groups = sup == 1 ? groups + "M  V30 " + Group + "\n" : "M  V30 " + Group + "\n" + groups;
  return WithCRLF("2-methoxybutane\n  -INTEROP-01012412002D\n\n  0  0  0     0  0  0  0  0  0999 V3000\n"
                  "M  V30 BEGIN CTAB\nM  V30 COUNTS 6 5 2 0 0\nM  V30 BEGIN ATOM\n"
                  "M  V30 1 O 1.299 2.0 0 0\nM  V30 2 C 2.5 2.7 0 0\nM  V30 3 C 0 0 0 0\n"
                  "M  V30 4 C 1.299 0.75 0 0\nM  V30 5 C 2.598 0 0 0\nM  V30 6 C 3.897 0.75 0 0\n"
                  "M  V30 END ATOM\nM  V30 BEGIN BOND\nM  V30 1 1 3 4\nM  V30 2 1 4 5\nM  V30 3 1 5 6\n"
                  "M  V30 4 1 4 1\nM  V30 5 1 1 2\nM  V30 END BOND\nM  V30 BEGIN SGROUP\n" +
                  groups + "M  V30 END SGROUP\nM  V30 END CTAB\nM  END\n");
}

// A group listed after a superatom whose atoms come first in the table lands on the atoms its
// file numbers name, as it does listed before it: every kind of bracket, a multiple group
// and a data group, in both formats.
TEST_F(SDFSGConvert, GroupsLandOnTheirAtomsWhateverTheOrder) {
  struct TCase {
    const char* Kind;
    std::string V2000Lines; // over file atom 5, group number N
    std::string V3000Group;
  };
  const TCase cases[] = {
      {"SRU", "M  SAL   N  1   5\nM  SBL   N  2   2   3\nM  SMT   N k\n",
       "N SRU 0 ATOMS=(1 5) XBONDS=(2 2 3) LABEL=k CONNECT=HT"},
      {"GEN", "M  SAL   N  1   5\nM  SBL   N  2   2   3\n", "N GEN 0 ATOMS=(1 5) XBONDS=(2 2 3)"},
      {"MUL", "M  SAL   N  1   5\nM  SPA   N  1   5\nM  SBL   N  2   2   3\nM  SMT   N 1\n",
       "N MUL 0 ATOMS=(1 5) PATOMS=(1 5) XBONDS=(2 2 3) MULT=1"},
      {"DAT", "M  SAL   N  1   5\nM  SDT   N NOTE\nM  SED   N fifth\n",
       "N DAT 0 ATOMS=(1 5) FIELDNAME=NOTE FIELDDATA=fifth"},
  };
  for (const TCase& c : cases)
    for (int num : {1, 2})
      for (bool v3000 : {false, true}) {
        auto numbered = [num](std::string T) {
          for (size_t at = T.find('N'); at != std::string::npos; at = T.find('N', at + 1))
            if (at == 0 || T[at - 1] == ' ' || T[at - 1] == '\n')
              if (at + 1 < T.size() && T[at + 1] == ' ') T[at] = char('0' + num);
          return T;
        };
        const std::string text = v3000 ? MethoxybutaneV3000(num, numbered(c.V3000Group))
                                       : MethoxybutaneV2000(num, c.Kind, numbered(c.V2000Lines));
        SCOPED_TRACE(std::string(c.Kind) + (num == 1 ? " listed first" : " listed after the superatom") +
                     (v3000 ? ", V3000" : ", V2000"));
        auto m = Read(text);
        // The butane carbons and the atom that stands for OMe.
        ASSERT_EQ(m->AtomsCount(), 5);
        TDynInt32Array on;
        if (std::string_view(c.Kind) == "DAT") {
          ASSERT_NE(m->DataGroups, nullptr);
          ASSERT_EQ(m->DataGroups->Count(), 1);
          on = m->DataGroups->At(0)->SGAtomList;
        } else {
          ASSERT_TRUE(m->HasMonomers());
          ASSERT_EQ(m->Monomers()->Count(), 1);
          on = m->Monomers()->At(0)->AsDynArray();
        }
        ASSERT_EQ(on.size(), 1u);
        const TAtom* a = AtomAt(*m, on[0]);
        EXPECT_EQ(a->Name, u"C ");
        EXPECT_EQ(FileNumberOf(*a), 5);
      }
}

// A group that holds some atoms of a superatom but not all of them, or a data group on any,
// cuts through it: the superatom stays drawn, its label kept beside its atoms.
TEST_F(SDFSGConvert, ASuperatomAnotherGroupCutsThroughStaysDrawn) {
  for (const char* lines :
       {"M  SAL   2  1   1\nM  SBL   2  2   4   5\nM  SMT   2 n\n", "M  SAL   2  1   1\nM  SDT   2 NOTE\nM  SED   2 o\n"}) {
    const bool data = std::string_view(lines).find("SDT") != std::string_view::npos;
    SCOPED_TRACE(data ? "a data group" : "a repeat unit");
    auto m = Read(MethoxybutaneV2000(2, data ? "DAT" : "SRU", lines));
    ASSERT_EQ(m->AtomsCount(), 6);
    for (int32_t i = 1; i <= 6; ++i) EXPECT_FALSE(AtomHasSubMol(AtomAt(*m, i)));
    ASSERT_NE(m->DataGroups, nullptr);
    bool kept = false;
    for (const TSDFSGroup* g : *m->DataGroups)
      kept = kept || (g->SGType == u"SUP" && g->SGSubscript == u"OMe" && g->SGAtomList == TDynInt32Array{1, 2});
    EXPECT_TRUE(kept);
  }
}

// A haptic bond's ring and centre, and the metal, found through the file's numbers after a
// superatom listed before them has been contracted: methoxycyclopentadienide on iron.
TEST_F(SDFSGConvert, AHapticBondAfterASuperatomKeepsItsRing) {
  const std::string text = WithCRLF(
      "methoxycyclopentadienyl iron\n  -INTEROP-01012412002D\n\n  0  0  0     0  0  0  0  0  0999 V3000\n"
      "M  V30 BEGIN CTAB\nM  V30 COUNTS 9 8 1 0 0\nM  V30 BEGIN ATOM\n"
      "M  V30 1 O 2.0 2.0 0 0\nM  V30 2 C 3.0 2.5 0 0\n"
      "M  V30 3 C 0.85 0 0 0\nM  V30 4 C 0.26 0.81 0 0\nM  V30 5 C -0.69 0.5 0 0\n"
      "M  V30 6 C -0.69 -0.5 0 0\nM  V30 7 C 0.26 -0.81 0 0 CHG=-1\n"
      "M  V30 8 Fe 0 -2 0 0 CHG=1\nM  V30 9 * 0 0 0 0\nM  V30 END ATOM\nM  V30 BEGIN BOND\n"
      "M  V30 1 2 3 4\nM  V30 2 1 4 5\nM  V30 3 2 5 6\nM  V30 4 1 6 7\nM  V30 5 1 7 3\n"
      "M  V30 6 1 3 1\nM  V30 7 1 1 2\nM  V30 8 1 9 8 ENDPTS=(5 3 4 5 6 7) ATTACH=ALL\n"
      "M  V30 END BOND\nM  V30 BEGIN SGROUP\nM  V30 1 SUP 0 ATOMS=(2 1 2) XBONDS=(1 6) LABEL=OMe\n"
      "M  V30 END SGROUP\nM  V30 END CTAB\nM  END\n");
  auto m = Read(text);
  // The ring, iron and the atom that stands for OMe; the star is gone.
  ASSERT_EQ(m->AtomsCount(), 7);
  ASSERT_TRUE(m->HasSpecialBonds());
  ASSERT_EQ(m->SpecialBonds()->Count(), 1);
  const TMolDataSpecialBond& b = *m->SpecialBonds()->At(0);
  TDynInt32Array ring = b.Atoms1()->AsDynArray(), metal = b.Atoms2()->AsDynArray();
  ASSERT_EQ(ring.size(), 5u);
  for (int32_t a : ring) {
    EXPECT_EQ(AtomAt(*m, a)->Name, u"C ");
    EXPECT_GE(FileNumberOf(*AtomAt(*m, a)), 3);
  }
  ASSERT_EQ(metal.size(), 1u);
  EXPECT_EQ(AtomAt(*m, metal[0])->Name, u"FE");
}

// Hydrogen atoms drawn on a repeat unit's atoms and left out of its list (as programs that
// add hydrogens write a polymer) are the unit's; one listed in it whose only neighbour lies
// outside refuses the file, naming it.
TEST_F(SDFSGConvert, HydrogensOfAUnitsAtomsAreTheUnits) {
  // Polypropylene: star, CH2, CH(CH3), star; hydrogens 7 to 12.
  const std::vector<TFileAtom> atoms = {
      {-1.3f, 0, "*"},    {0, 0, "C"},         {1.3f, 0.75f, "C"},   {2.6f, 0, "*"},
      {1.3f, 2.25f, "C"}, {-0.5f, 0.9f, "H"},  {0.5f, 0.9f, "H"},    {1.3f, -0.2f, "H"},
      {0.8f, 3.1f, "H"},  {1.3f, 3.2f, "H"},   {1.8f, 3.1f, "H"},    {-2.0f, 0.9f, "H"}};
  const std::vector<TFileBond> bonds = {{1, 2, 1}, {2, 3, 1}, {3, 4, 1}, {3, 5, 1}, {2, 6, 1}, {2, 7, 1},
                                        {3, 8, 1}, {5, 9, 1}, {5, 10, 1}, {5, 11, 1}, {1, 12, 1}};
  auto m = Read(MolFileCRLF(atoms, bonds, "M  STY  1   1 SRU\nM  SAL   1  3   2   3   5\nM  SBL   1  2   1   3\n"
                                          "M  SMT   1 n\nM  SCN  1   1 HT \n"));
  ASSERT_TRUE(m->HasMonomers());
  TDynInt32Array unit = m->Monomers()->At(0)->AsDynArray();
  std::sort(unit.begin(), unit.end());
  EXPECT_EQ(unit, (TDynInt32Array{2, 3, 5, 6, 7, 8, 9, 10, 11}));
  try {
    Read(MolFileCRLF(atoms, bonds, "M  STY  1   1 SRU\nM  SAL   1  4   2   3   5  12\nM  SBL   1  2   1   3\n"
                                   "M  SMT   1 n\n"));
    ADD_FAILURE() << "read";
  } catch (const EFail& e) {
    EXPECT_NE(e.Message().find(u"S-group 1 (SRU): hydrogen atom 12 lies inside it, its only neighbour, atom 1, "
                               u"outside"),
              std::u16string::npos)
        << plat::Utf16ToUtf8(e.Message());
  }
}

// A repeat unit labelled with another kind's caption would come back as that kind: refused,
// naming it. Three nested units labelled a, b and c: the innermost is no component.
TEST_F(SDFSGConvert, ARepeatUnitLabelledAsAnotherKindIsRefused) {
  const std::vector<TFileAtom> atoms = {{0, 0, "C"}, {1.3f, 0.75f, "C"}, {2.6f, 0, "C"}, {3.9f, 0.75f, "C"}};
  const std::vector<TFileBond> bonds = {{1, 2, 1}, {2, 3, 1}, {3, 4, 1}};
  const std::string nested = "M  STY  3   1 SRU   2 SRU   3 SRU\nM  SAL   1  4   1   2   3   4\nM  SMT   1 a\n"
                             "M  SAL   2  2   2   3\nM  SBL   2  2   1   3\nM  SMT   2 b\nM  SAL   3  1   2\n"
                             "M  SBL   3  2   1   2\nM  SMT   3 LABEL\nM  SPL  2   2   1   3   2\n";
  struct TCase {
    const char* Label;
    const char16_t* Kind; // empty: read
  } cases[] = {{"c", u"COM"}, {"co", u"COP"}, {"mix", u"MIX"}, {"f", u"FOR"}, {"k", u""}, {"n+1", u""}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Label);
    std::string lines = nested;
    lines.replace(lines.find("LABEL"), 5, c.Label);
    try {
      auto m = Read(MolFileCRLF(atoms, bonds, lines));
      EXPECT_TRUE(std::u16string_view(c.Kind).empty());
      EXPECT_EQ(m->Monomers()->Count(), 3);
    } catch (const EFail& e) {
      EXPECT_NE(e.Message().find(u"S-group 3 (SRU): its label \"" + plat::Utf8ToUtf16(c.Label) +
                                 u"\" is the caption of a " + c.Kind + u" bracket, which it would be read back as"),
                std::u16string::npos)
          << plat::Utf16ToUtf8(e.Message());
    }
  }
}

// Gly-Gly as Indigo writes it in V2000 (residues as superatom groups of class AA), and
// Ala-Ala-Ala as it writes it in V3000 (a template atom for each residue, a template each).
constexpr std::string_view kGlyGlyIndigo = R"MOL(
  -INDIGO-12172615452D

  9  8  0  0  0  0  0  0  0  0999 V2000
    1.2990    2.2500    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0
    1.2990    0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -1.2990    0.7500    0.0000 N   0  0  0  0  0  0  0  0  0  0  0  0
    5.1962   -1.5000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0
    6.4952    0.7500    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0
    5.1962    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    3.8971    0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    2.5981    0.0000    0.0000 N   0  0  0  0  0  0  0  0  0  0  0  0
  3  2  1  0  0  0  0
  4  3  1  0  0  0  0
  7  5  1  0  0  0  0
  7  6  2  0  0  0  0
  8  7  1  0  0  0  0
  9  8  1  0  0  0  0
  2  9  1  0  0  0  0
  2  1  2  0  0  0  0
M  STY  2   1 SUP   2 SUP
M  SLB  2   1   1   2   2
M  SAL   1  5   9   8   7   6   5
M  SBL   1  1   7
M  SMT   1 Gly
M  SCL   1 AA
M  SAP   1  1   9   0 Al
M  SAL   2  4   4   3   2   1
M  SBL   2  1   7
M  SMT   2 Gly
M  SCL   2 AA
M  SAP   2  1   2   0 Br
M  END
)MOL";
constexpr std::string_view kAlaAlaAlaIndigo = R"MOL(
  -INDIGO-12172615452D

  0  0  0  0  0  0  0  0  0  0  0 V3000
M  V30 BEGIN CTAB
M  V30 COUNTS 3 2 0 0 0
M  V30 BEGIN ATOM
M  V30 1 Ala 4.93635 -0.45 0.0 0 CLASS=AA SEQID=2 ATTCHORD=(4 3 Al 2 Br)
M  V30 2 Ala 5.84567 -4.125 0.0 0 CLASS=AA SEQID=3 ATTCHORD=(2 1 Al)
M  V30 3 Ala 1.55885 0.3 0.0 0 CLASS=AA SEQID=1 ATTCHORD=(2 1 Br)
M  V30 END ATOM
M  V30 BEGIN BOND
M  V30 1 1 3 1
M  V30 2 1 1 2
M  V30 END BOND
M  V30 END CTAB
M  V30 BEGIN TEMPLATE
M  V30 TEMPLATE 1 AA/Ala
M  V30 BEGIN CTAB
M  V30 COUNTS 5 4 1 0 0
M  V30 BEGIN ATOM
M  V30 1 N -0.259808 1.95 0.0 0
M  V30 2 C -0.259808 0.45 0.0 0 CFG=2
M  V30 3 C 1.03923 -0.3 0.0 0
M  V30 4 O 1.03923 -1.8 0.0 0
M  V30 5 C -1.55885 -0.3 0.0 0
M  V30 END ATOM
M  V30 BEGIN BOND
M  V30 1 1 1 2
M  V30 2 1 2 3
M  V30 3 2 3 4
M  V30 4 1 2 5 CFG=3
M  V30 END BOND
M  V30 BEGIN COLLECTION
M  V30 MDLV30/STERAC1 ATOMS=(1 2)
M  V30 END COLLECTION
M  V30 BEGIN SGROUP
M  V30 1 SUP 1 ATOMS=(5 1 2 3 4 5) LABEL=Ala CLASS=AA SAP=(3 3 0 Br)
M  V30 END SGROUP
M  V30 END CTAB
M  V30 TEMPLATE 2 AA/Ala
M  V30 BEGIN CTAB
M  V30 COUNTS 5 4 1 0 0
M  V30 BEGIN ATOM
M  V30 1 N -1.03923 1.2 0.0 0
M  V30 2 C 0.259807 0.45 0.0 0 CFG=2
M  V30 3 C 0.259807 -1.05 0.0 0
M  V30 4 O -1.03923 -1.8 0.0 0
M  V30 5 C 1.55885 1.2 0.0 0
M  V30 END ATOM
M  V30 BEGIN BOND
M  V30 1 1 1 2
M  V30 2 1 2 3
M  V30 3 2 3 4
M  V30 4 1 2 5 CFG=1
M  V30 END BOND
M  V30 BEGIN COLLECTION
M  V30 MDLV30/STERAC1 ATOMS=(1 2)
M  V30 END COLLECTION
M  V30 BEGIN SGROUP
M  V30 1 SUP 1 ATOMS=(5 1 2 3 4 5) LABEL=Ala CLASS=AA SAP=(3 1 0 Al) SAP=(3 3-
M  V30  0 Br)
M  V30 END SGROUP
M  V30 END CTAB
M  V30 TEMPLATE 3 AA/Ala
M  V30 BEGIN CTAB
M  V30 COUNTS 6 5 1 0 0
M  V30 BEGIN ATOM
M  V30 1 N 0.649519 1.875 0.0 0
M  V30 2 C 0.649519 0.375 0.0 0 CFG=2
M  V30 3 C -0.64952 -0.375 0.0 0
M  V30 4 O -1.94856 0.375 0.0 0
M  V30 5 C 1.94856 -0.375 0.0 0
M  V30 6 O -0.64952 -1.875 0.0 0
M  V30 END ATOM
M  V30 BEGIN BOND
M  V30 1 1 1 2
M  V30 2 1 2 3
M  V30 3 2 3 4
M  V30 4 1 2 5 CFG=1
M  V30 5 1 3 6
M  V30 END BOND
M  V30 BEGIN COLLECTION
M  V30 MDLV30/STERAC1 ATOMS=(1 2)
M  V30 END COLLECTION
M  V30 BEGIN SGROUP
M  V30 1 SUP 1 ATOMS=(6 1 2 3 4 5 6) LABEL=Ala CLASS=AA SAP=(3 1 0 Al)
M  V30 END SGROUP
M  V30 END CTAB
M  V30 END TEMPLATE
M  END
)MOL";
// Boc-glycine, the glycine a residue, the Boc a superatom group of the standard group's atoms.
constexpr std::string_view kBocGlycine = R"MOL(Boc-Gly
  -ISIS-  01012412002D

 12 11  0  0  0  0  0  0  0  0999 V2000
    0.0000    0.0000    0.0000 N   0  0  0  0  0  0  0  0  0  0  0  0
    1.2990    0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    2.5981    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    2.5981   -1.5000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0
    3.8971    0.7500    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0
   -1.2990    0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -1.2990    2.2500    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0
   -2.5981    0.0000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0
   -3.8971    0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -5.1962    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -3.8971    2.2500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -4.6471   -0.5490    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
  1  2  1  0
  2  3  1  0
  3  4  2  0
  3  5  1  0
  1  6  1  0
  6  7  2  0
  6  8  1  0
  8  9  1  0
  9 10  1  0
  9 11  1  0
  9 12  1  0
M  STY  2   1 SUP   2 SUP
M  SAL   1  7   6   7   8   9  10  11  12
M  SBL   1  1   5
M  SMT   1 Boc
M  SAP   1  1   6   1  1
M  SAL   2  5   1   2   3   4   5
M  SBL   2  1   5
M  SMT   2 Gly
M  SCL   2 AA
M  SAP   2  1   1   6 Al
M  END
)MOL";

// What a reading gives, atom by atom: the atom, its residue or group (its atoms, template or
// not) and the residue atom each bond enters.
std::string Reading(const TMolecule& M) {
  std::string r;
  for (int32_t i = 1; i <= M.AtomsCount(); ++i) {
    const TAtom* a = M.AtomPtr(i - 1);
    r += plat::Utf16ToUtf8(a->Name + u"/" + a->LongName);
    if (const TAtomSubMolecule* sub = AtomSubMol(a)) {
      r += " sub " + std::to_string(sub->AtomsCount()) + (IsTemplateAtom(a) ? " template" : "") +
           (a->SubMolCont->IsBsqGroupSubMol() ? " group" : "");
      for (const TNeighbour& e : a->NB)
        if (e.N > 0)
          r += " " + std::to_string(e.N) + ">" + std::to_string(SubMolAttachAtom(a, e.N));
    }
    r += "; ";
  }
  return r;
}

TEST_F(SDFSGConvert, ResidueAndGroupFilesReadOnSeveralThreadsAtOnce) {
  const std::string_view files[] = {kGlyGlyIndigo, kAlaAlaAlaIndigo, kBocGlycine};
  std::vector<std::string> alone;
  for (std::string_view f : files) {
    auto m = Read(std::string(f));
    alone.push_back(Reading(*m));
  }
  // Each read matched its residues with the shared templates, or its group with the standard
  // group.
  EXPECT_NE(alone[0].find(" template"), std::string::npos) << alone[0];
  // Indigo's Ala templates put their centre in an AND group: each residue keeps its own
  // (matched with the shared templates all the same, which name it).
  EXPECT_NE(alone[1].find("Ala sub 5"), std::string::npos) << alone[1];
  EXPECT_NE(alone[2].find("Boc sub 7 group"), std::string::npos) << alone[2];

  constexpr int kThreads = 4, kRounds = 8;
  std::vector<std::vector<std::string>> got(kThreads);
  std::vector<std::thread> readers;
  for (int t = 0; t < kThreads; ++t)
    readers.emplace_back([&, t] {
      for (int round = 0; round < kRounds; ++round)
        for (size_t k = 0; k < std::size(files); ++k) {
          // Each thread starts with another file, so that different files meet.
          std::string_view f = files[(k + size_t(t)) % std::size(files)];
          try {
            got[size_t(t)].push_back(Reading(*Read(std::string(f))));
          } catch (const EFail& e) {
            got[size_t(t)].push_back("refused: " + plat::Utf16ToUtf8(e.Message()));
          }
        }
    });
  for (std::thread& r : readers) r.join();
  for (int t = 0; t < kThreads; ++t) {
    ASSERT_EQ(got[size_t(t)].size(), size_t(kRounds) * std::size(files));
    for (size_t i = 0; i < got[size_t(t)].size(); ++i)
      EXPECT_EQ(got[size_t(t)][i], alone[(i % std::size(files) + size_t(t)) % std::size(files)])
          << "thread " << t << ", read " << i;
  }
}

} // namespace
