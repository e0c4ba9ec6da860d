/*
 * Runs the perception pass on small molecules built from an atom list and a bond string such as
 * "1=2 2-3", and compares what it leaves behind with expected answers. Most tests build a
 * molecule, call Research or MakeRingBonds on it, and then read back the ring list, the aromatic
 * marks, the bond codes or the atom predicates. The answers come from hand-written tables or, for
 * random graphs, from a separate path search. Some tests also change state outside the molecule
 * (the global parameters, a thread object, the perception hooks) and set it back themselves,
 * because later tests share it.
 */
#include "molecule/molresearch.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <string>

#include "containers/zyxlocks.h"
#include "core/strcoll.h"
#include "molecule/elements.h"
#include "molecule/moleculs.h"
#include "molecule/molhooks.h"
#include "molecule/perception_testutil.h"
#include "molecule/ringsdetector.h"

namespace {

class Perception : public testing::Test {
protected:
  // Runs once before the first test of the suite, not before each one, so the tests share what it
  // sets up.
  static void SetUpTestSuite() { InitElements(); }
};

// Bonds numbers the atoms from 1 in the order of Atoms, so the first entry of the vector is atom 1
// of the string.
struct TAromaCase {
  const char* Name;
  std::vector<TPAtom> Atoms;
  const char* Bonds;
  bool Aromatic;    // some ring is aromatic
  int32_t AromaBonds; // -1: not checked
};

std::vector<TPAtom> With(std::vector<TPAtom> A, size_t I, TPAtom X) {
  A[I] = X;
  return A;
}

// The table is static, so a pointer to a row stays valid after the call. Bond counts follow from
// the rings: naphthalene has two six-rings sharing one bond, 6 + 6 - 1 = 11, and indole 6 + 5 - 1
// = 10. A bond between rings or to a side chain does not count, which leaves biphenyl with 12 and
// styrene with 6. Where two Kekule forms of one skeleton are listed, both must give the same
// count.
const std::vector<TAromaCase>& AromaCases() {
  static const std::vector<TAromaCase> cases = {
      {"benzene", Carbons(6, 1), "1=2 2-3 3=4 4-5 5=6 6-1", true, 6},
      {"pyridine", With(Carbons(6, 1), 0, {u"N"}), "1=2 2-3 3=4 4-5 5=6 6-1", true, 6},
      {"pyrimidine", With(With(Carbons(6, 1), 0, {u"N"}), 2, {u"N"}), "1=2 2-3 3=4 4-5 5=6 6-1",
       true, 6},
      {"pyrrole", With(Carbons(5, 1), 0, {u"N", 1}), "1-2 2=3 3-4 4=5 5-1", true, 5},
      {"furan", With(Carbons(5, 1), 0, {u"O"}), "1-2 2=3 3-4 4=5 5-1", true, 5},
      {"thiophene", With(Carbons(5, 1), 0, {u"S"}), "1-2 2=3 3-4 4=5 5-1", true, 5},
      {"imidazole", With(With(Carbons(5, 1), 0, {u"N", 1}), 2, {u"N"}), "1-2 2=3 3-4 4=5 5-1",
       true, 5},
      // Atoms 9 and 10 are the fusion carbons 8a and 4a.
      {"naphthalene", With(With(Carbons(10, 1), 8, {u"C"}), 9, {u"C"}),
       "1=2 2-3 3=4 4-10 10=9 9-1 10-5 5=6 6-7 7=8 8-9", true, 11},
      {"naphthalene, other Kekule form", With(With(Carbons(10, 1), 8, {u"C"}), 9, {u"C"}),
       "1-2 2=3 3-4 4=10 10-9 9=1 10-5 5=6 6-7 7=8 8-9", true, 11},
      {"quinoline", With(With(With(Carbons(10, 1), 0, {u"N"}), 8, {u"C"}), 9, {u"C"}),
       "1=2 2-3 3=4 4-10 10=9 9-1 10-5 5=6 6-7 7=8 8-9", true, 10 + 1},
      // Indole: 1 N-H, 2 and 3 the pyrrole CH, 4 C3a, 5..8 C4..C7, 9 C7a.
      {"indole", With(With(With(Carbons(9, 1), 0, {u"N", 1}), 3, {u"C"}), 8, {u"C"}),
       "1-2 2=3 3-4 4=9 9-1 4-5 5=6 6-7 7=8 8-9", true, 10},
      {"indole, other Kekule form", With(With(With(Carbons(9, 1), 0, {u"N", 1}), 3, {u"C"}), 8,
                                          {u"C"}),
       "1-2 2=3 3-4 4-9 9-1 4=5 5-6 6=7 7-8 8=9", true, 10},
      // Azulene: 1..3 C1..C3, 4 C3a, 5 C8a, 6..10 C4..C8.
      {"azulene", With(With(Carbons(10, 1), 3, {u"C"}), 4, {u"C"}),
       "1=2 2-3 3=4 4-5 5-1 4-6 6=7 7-8 8=9 9-10 10=5", true, 11},
      {"cyclopentadienyl anion", With(Carbons(5, 1), 0, {u"C", 1, -1}), "1-2 2=3 3-4 4=5 5-1",
       true, 5},
      {"tropylium", With(Carbons(7, 1), 0, {u"C", 1, 1}), "1-2 2=3 3-4 4=5 5-6 6=7 7-1", true, 7},
      {"cyclopropenyl cation", With(Carbons(3, 1), 0, {u"C", 1, 1}), "1-2 2=3 3-1", true, 3},
      // Ring ions count as the hydrogens and the kekulizer count them: three-connected
      // chalcogen cations and anions of silicon give their lone pair.
      {"1-methylthiophenium", With(With(Carbons(6, 1), 0, {u"S", 0, 1}), 5, {u"C", 3}),
       "1-2 2=3 3-4 4=5 5-1 1-6", true, 5},
      {"1-methylthiazolium", With(With(With(Carbons(6, 1), 0, {u"S", 0, 1}), 3, {u"N"}), 5, {u"C", 3}),
       "1-2 2=3 3-4 4=5 5-1 1-6", true, 5},
      {"1-methylfuranium", With(With(Carbons(6, 1), 0, {u"O", 0, 1}), 5, {u"C", 3}),
       "1-2 2=3 3-4 4=5 5-1 1-6", true, 5},
      {"1-methylsilolide", With(With(Carbons(6, 1), 0, {u"SI", 0, -1}), 5, {u"C", 3}),
       "1-2 2=3 3-4 4=5 5-1 1-6", true, 5},
      {"biphenyl", With(With(Carbons(12, 1), 0, {u"C"}), 6, {u"C"}),
       "1=2 2-3 3=4 4-5 5=6 6-1 1-7 7=8 8-9 9=10 10-11 11=12 12-7", true, 12},
      {"styrene", With(Carbons(8, 1), 6, {u"C", 2}), "1=2 2-3 3=4 4-5 5=6 6-1 1-8 8=7", true, 6},
      {"cyclobutadiene", Carbons(4, 1), "1=2 2-3 3=4 4-1", false, 0},
      {"cyclooctatetraene", Carbons(8, 1), "1=2 2-3 3=4 4-5 5=6 6-7 7=8 8-1", false, 0},
      {"cyclopentadiene", With(Carbons(5, 1), 0, {u"C", 2}), "1-2 2=3 3-4 4=5 5-1", false, 0},
      {"cyclohexene", With(With(Carbons(6, 2), 0, {u"C", 1}), 1, {u"C", 1}),
       "1=2 2-3 3-4 4-5 5-6 6-1", false, 0},
      {"1,4-cyclohexadiene", With(With(With(With(Carbons(6, 2), 0, {u"C", 1}), 1, {u"C", 1}), 3,
                                       {u"C", 1}),
                                  4, {u"C", 1}),
       "1=2 2-3 3-4 4=5 5-6 6-1", false, 0},
  };
  return cases;
}

TEST_F(Perception, AromaticityOfTextbookMolecules) {
  for (const TAromaCase& c : AromaCases()) {
    SCOPED_TRACE(c.Name);
    auto m = BuildMol(c.Atoms, c.Bonds);
    EXPECT_TRUE(m->Research());
    // The loop below dereferences m->Rings, so a molecule without results must end the test here.
    ASSERT_TRUE(m->Researched());
    bool aromatic = false;
    // One aromatic ring is enough for the flag; the bond count below is what tells a fully
    // aromatic system from a partly aromatic one.
    for (TRing* r : *m->Rings) aromatic = aromatic || r->Aroma;
    EXPECT_EQ(aromatic, c.Aromatic);
    EXPECT_EQ(AromaticBondCount(*m), c.AromaBonds);
    // The ring flags, the bond marks and this molecule-wide answer are checked separately, so that
    // they cannot drift apart.
    EXPECT_EQ(m->HasAromaMarks(), c.Aromatic);
  }
}

TEST_F(Perception, AzuleneWithoutTheFiveSevenRule) {
  const TAromaCase* azulene = nullptr;
  for (const TAromaCase& c : AromaCases())
    if (std::string(c.Name) == "azulene") azulene = &c;
  ASSERT_TRUE(azulene);
  TGlobalMolParams& p = GlobalMolParams();
  // This switch is global, so it is turned on again right after Research; the azulene row of the
  // table needs it on.
  p.TreatAzulenSystemAsAromatic = false;
  auto m = BuildMol(azulene->Atoms, azulene->Bonds);
  m->Research();
  p.TreatAzulenSystemAsAromatic = true;
  // The count is 0 and not 5 or 7: without the rule neither ring of azulene counts as aromatic by
  // itself.
  EXPECT_EQ(AromaticBondCount(*m), 0);
}

TEST_F(Perception, OnlyKekuleRingBondsMakeAromaticity) {
  // Bond code 4 as read from a file: not aromatic before kekulization, also after the ring
  // bond pass in either form.
  for (int32_t mode = 0; mode < 3; ++mode) {
    // Mode 0 leaves the codes as built. Mode 1 runs the ring bond pass with both switches off,
    // which keeps code 4; mode 2 sets Bond4ToSingle, which turns a ring 4 into 1.
    SCOPED_TRACE(mode);
    auto m = BuildMol(Carbons(6, 1), "1:2 2:3 3:4 4:5 5:6 6:1", false);
    if (mode == 1) m->MakeRingBonds(false, false);
    if (mode == 2) m->MakeRingBonds(true, false);
    m->Research();
    EXPECT_EQ(AromaticBondCount(*m), 0);
    EXPECT_FALSE(m->Rings->At(0)->Aroma);
  }
  // The same six carbons with alternating bonds serve as the control: the zeros above come from
  // the bond codes, not from the atoms.
  auto k = BuildMol(Carbons(6, 1), "1=2 2-3 3=4 4-5 5=6 6-1");
  k->Research();
  EXPECT_EQ(AromaticBondCount(*k), 6);
}

TEST_F(Perception, AromaAtomListDecides) {
  // Cyclopentadiene's CH2 carbon (-1) is excused, and any listed symbol makes the ring aromatic.
  InitZyxLocks();
  auto list = std::make_unique<TStringColl>();
  list->PushStr(u"C");
  // release gives up the test's hold on the list, so nothing here deletes it. The list has to be
  // in place before Research runs.
  SetThreadObject(u"moleculs.AromaAtomList", list.release());
  auto m = BuildMol(With(Carbons(5, 1), 0, {u"C", 2}), "1-2 2=3 3-4 4=5 5-1");
  m->Research();
  SetThreadObject(u"moleculs.AromaAtomList", nullptr);
  EXPECT_EQ(AromaticBondCount(*m), 5);
  // The list is withdrawn by now, so a second run on the same molecule must also remove the five
  // marks of the first.
  m->Research();
  EXPECT_EQ(AromaticBondCount(*m), 0);
  DoneZyxLocks();
}

TEST_F(Perception, MakeRingBondsTable) {
  // Order digit in a ring (atoms 1-2 of a three-ring) and in a chain (atoms 4-5) after each
  // pair of switches (Bond4ToSingle, RingBond2Chain).
  struct Row {
    // In the column names the first letter is Bond4ToSingle and the second RingBond2Chain, T for
    // on. Each pair is {ring, chain}: code 4 under TF gives {1, 5}, a single ring bond and a
    // single chain bond.
    int32_t Code;
    int32_t FF[2], TF[2], FT[2];
  };
  const Row rows[] = {
      {1, {1, 1}, {1, 1}, {1, 5}},   {2, {2, 2}, {2, 2}, {2, 6}},  {3, {3, 3}, {3, 3}, {3, 7}},
      {4, {4, 4}, {1, 5}, {4, 4}},   {5, {1, 5}, {1, 5}, {1, 5}},  {6, {2, 6}, {2, 6}, {2, 6}},
      {7, {3, 7}, {3, 7}, {3, 7}},   {8, {8, 8}, {8, 8}, {8, 9}},  {9, {8, 9}, {8, 9}, {8, 9}},
      {11, {11, 11}, {11, 11}, {11, 15}}, {15, {11, 15}, {11, 15}, {11, 15}},
  };
  for (const Row& r : rows)
    for (int32_t sw = 0; sw < 3; ++sw) {
      SCOPED_TRACE(testing::Message() << "code " << r.Code << " switches " << sw);
      // The string leaves out 1-2 and 4-5, which SetBond adds with the code under test: 1-2 closes
      // the ring 1-2-3, and 4-5 lengthens the chain hanging on atom 1.
      auto m = BuildMol(Carbons(5, 0), "2-3 3-1 4-1", false);
      m->SetBond(1, 2, r.Code, true);
      m->SetBond(4, 5, r.Code, true);
      const int32_t* want = sw == 0 ? r.FF : sw == 1 ? r.TF : r.FT;
      EXPECT_TRUE(m->MakeRingBonds(sw == 1, sw == 2));
      EXPECT_EQ(m->GetBond(1, 2), want[0]);
      EXPECT_EQ(m->GetBond(4, 5), want[1]);
      // When a ring 4 is rewritten as 1, the code no longer shows that it was aromatic, so the
      // bond must carry the mark instead. No other combination in the table may set it.
      EXPECT_EQ(m->AromaBond(1, 2), r.Code == 4 && sw == 1);
    }
  // A query bond is left alone.
  auto q = BuildMol(Carbons(2, 0), "", false);
  q->SetBond(1, 2, -4, true);
  q->MakeRingBonds(true, true);
  EXPECT_EQ(q->GetBond(1, 2), -4);
}

TEST_F(Perception, MakeRingBondsAgreesWithPathSearchOnRandomGraphs) {
  // Chains, rings, fused and spiro systems and several components at once: every bond is a
  // ring bond (single: 1) exactly when another path joins its atoms, else a chain bond (5).
  std::mt19937 rng(7);
  for (int round = 0; round < 300; ++round) {
    // n runs from 2 to 25, and count from 0 to n + n / 2; for n = 10 that is up to 15 attempts,
    // enough for trees as well as several rings.
    const int32_t n = 2 + static_cast<int32_t>(rng() % 24);
    std::string bonds;
    std::set<std::pair<int32_t, int32_t>> seen;
    std::map<int32_t, int32_t> degree;
    const int32_t count = static_cast<int32_t>(rng() % (n + n / 2 + 1));
    for (int32_t k = 0; k < count; ++k) {
      int32_t a = 1 + static_cast<int32_t>(rng() % n), b = 1 + static_cast<int32_t>(rng() % n);
      // Self-bonds and a seventh bond on an atom are skipped without another try, so a graph may
      // end up with fewer bonds than count.
      if (a == b || degree[a] == 6 || degree[b] == 6) continue;
      // The smaller number goes first, so 3-1 and 1-3 are one bond. The degrees are raised only
      // after this check, so that a duplicate does not count.
      if (!seen.insert({std::min(a, b), std::max(a, b)}).second) continue;
      ++degree[a], ++degree[b];
      bonds += std::to_string(a) + "-" + std::to_string(b) + " ";
    }
    SCOPED_TRACE(bonds);
    auto m = BuildMol(Carbons(n, 0), bonds.c_str(), false);
    std::map<std::pair<int32_t, int32_t>, bool> ring;
    // The reference answers are taken before MakeRingBonds rewrites the codes.
    for (const auto& [a, b] : seen) ring[{a, b}] = HasPathAvoidingBond(m.get(), a, b);
    m->MakeRingBonds(false, true);
    for (const auto& [ab, inRing] : ring)
      EXPECT_EQ(m->GetBond(ab.first, ab.second), inRing ? 1 : 5) << ab.first << "-" << ab.second;
  }
}

TEST_F(Perception, ComponentsAndExtraction) {
  // Sodium acetate: CH3-C(=O)-O(-) and Na(+).
  auto m = BuildMol({{u"C", 3}, {u"C"}, {u"O"}, {u"O", 0, -1}, {u"NA", 0, 1}}, "1-2 2=3 2-4");
  m->Research();
  // Atoms 1 to 4 are held together by three bonds and sodium has none, so atom 5 forms the second
  // component.
  EXPECT_EQ(m->Info.Cohs, 2);
  EXPECT_EQ(m->Info.Ribs, 3);
  EXPECT_EQ(m->GetCoh(5), 2);
  InitRingsDetector();
  auto parts = m->ExtractCoherences();
  DoneRingsDetector();
  // The next lines index both parts, so a wrong count must stop the test. The sizes 4 and 1 add up
  // to the five atoms built.
  ASSERT_EQ(parts->Count(), 2);
  EXPECT_EQ(static_cast<TMolecule*>(parts->At(0))->AtomsCount(), 4);
  EXPECT_EQ(static_cast<TMolecule*>(parts->At(1))->AtomsCount(), 1);
}

TEST_F(Perception, AtomPredicates) {
  // Toluene: ring atoms 1..6, methyl 7; and a vinyl group 8=9 on atom 7.
  auto m = BuildMol({{u"C"}, {u"C", 1}, {u"C", 1}, {u"C", 1}, {u"C", 1}, {u"C", 1}, {u"C", 1},
                     {u"C", 1}, {u"C", 2}, {u"H"}},
                    "1=2 2-3 3=4 4-5 5=6 6-1 1-7 7-8 8=9 9-10");
  m->Research();
  EXPECT_TRUE(m->IsAromaAtom(1));
  EXPECT_TRUE(m->IsRingAtom(1));
  // Atom 1 also carries the chain bond to atom 7, so not all of its bonds are aromatic; atom 2 has
  // ring bonds only.
  EXPECT_FALSE(m->IsAllAromaAtom(1));
  EXPECT_TRUE(m->IsAllAromaAtom(2));
  EXPECT_TRUE(m->IsChainAtom(7));
  EXPECT_FALSE(m->IsChainAtom(1));
  EXPECT_TRUE(m->IsCsp3Atom(7));
  EXPECT_FALSE(m->IsCsp3Atom(2));
  EXPECT_TRUE(m->IsVinilAtom(8));
  EXPECT_FALSE(m->IsVinilAtom(2));
  EXPECT_FALSE(m->IsFusedAtom(1));
  // AtomPtr counts from 0, unlike the predicates that take a number, so this is atom 1 with its
  // side chain.
  EXPECT_TRUE(m->SubstAtom(m->AtomPtr(0)));
  // Numbers outside 1 to 10 must give false instead of reading past the atoms.
  EXPECT_FALSE(m->IsAromaAtom(0));
  EXPECT_FALSE(m->IsAromaAtom(99));
  // Ten atoms less the one separate hydrogen.
  EXPECT_EQ(m->NoHCount(), 9);
  TDynInt32Array marks;
  EXPECT_EQ(m->DetectAcyclycSystemsEx(marks), 1);
  // Eleven entries for ten atoms: entry 0 is unused, ring atoms 1 to 6 hold 0, and atoms 7 to 10
  // belong to system 1.
  EXPECT_EQ(marks, (TDynInt32Array{0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1}));
  EXPECT_TRUE(m->IsRingAtom(2));
  EXPECT_TRUE(m->IsAromaRingByAtoms(m->Rings->At(0)));
  EXPECT_TRUE(m->IsAromaRingByBonds(m->Rings->At(0)));
  // Clearing the marks keeps the ring list, so Rings->At(0) can still be read afterwards;
  // ClearResearch then drops the results as a whole.
  m->ClearAroma();
  EXPECT_FALSE(m->HasAromaMarks());
  EXPECT_FALSE(m->IsAromaRingByBonds(m->Rings->At(0)));
  m->ClearResearch();
  EXPECT_FALSE(m->Researched());
  EXPECT_EQ(m->Systems, nullptr);
}

TEST_F(Perception, IsTermAtom) {
  auto bridging = BuildMol({{u"C"}, {u"H"}, {u"C"}}, "1-2 2-3");
  EXPECT_FALSE(bridging->IsTermAtom(2));
  // Atom 2 has two neighbours here as well, but one is a hydrogen, and that leaves it terminal.
  // Atom 1, a carbon, is not, and atom 4 does not exist.
  auto terminal = BuildMol({{u"C"}, {u"H"}, {u"H"}}, "1-2 2-3");
  EXPECT_TRUE(terminal->IsTermAtom(2));
  EXPECT_FALSE(terminal->IsTermAtom(1));
  EXPECT_FALSE(terminal->IsTermAtom(4));
}

TEST_F(Perception, HooksAndCorrectAllNh) {
  InitMolResearch();
  EXPECT_NE(ResearchHook, nullptr);
  auto m = BuildMol(Carbons(6, 0), "1=2 2-3 3=4 4-5 5=6 6-1", false);
  // The calls go through the slots and must give the same six bonds as the member functions do in
  // the tests above.
  MakeRingBondsHook(m.get(), false, false);
  ResearchHook(m.get());
  EXPECT_EQ(AromaticBondCount(*m), 6);
  DoneMolResearch();
  EXPECT_EQ(ResearchHook, nullptr);
  EXPECT_TRUE(m->CorrectAllNh());
}

} // namespace
