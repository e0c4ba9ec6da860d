/*
 * Runs the Markush enumeration with the real services installed and checks the concrete molecules
 * it yields. Tests add group atoms whose special bond names several candidate positions, then
 * collect the results either from NoMarkushMols, which keeps its list with the molecule, or from
 * CreateNoMarkushMolsExt, which offers each result to an acceptor callback. The services sit in
 * global tables, so the suite's set-up has to run before a molecule is built, and a test that
 * swaps a hook must put it back.
 */
#include "chemcalc/nomarkushsvc.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <vector>

#include "chemcalc/masscalc.h"
#include "chemcalc/querymol.h"
#include "chemcalc/uniquemols.h"
#include "molecule/atomparams.h"
#include "molecule/elements.h"
#include "molecule/fromtext.h"
#include "molecule/molchem_testutil.h"
#include "molecule/molresearch.h"
#include "molecule/nomarkush.h"
#include "molecule/radicals.h"
#include "molecule/ringsdetector.h"

namespace {

using molchem::Benzene;
using molchem::Naphthalene;

// Tear-down undoes the start-up calls in reverse order, services first, as they rest on the tables
// set up before them. IsomerCounts inherits both functions and is a suite of its own, so the whole
// sequence has to work more than once in a process.
class NoMarkushServices : public testing::Test {
protected:
  static void SetUpTestSuite() {
    InitElements();
    InitAtomParams();
    InitRingsDetector();
    InitMolResearch();
    InitFromText();
    InitRadicals();
    InitMassCalc();
    InitNoMarkushServices();
  }
  static void TearDownTestSuite() {
    DoneNoMarkushServices();
    DoneMassCalc();
    DoneRadicals();
    DoneFromText();
    DoneMolResearch();
    DoneRingsDetector();
    DoneAtomParams();
  }
};

// A new group atom joined to the positions by a Markush bond; its number.
int32_t AddGroup(TMolecule* M, std::u16string_view Name, int32_t H,
                 std::initializer_list<int32_t> Positions, std::u16string_view LongName = {}) {
  TAtom* a = M->AddAtom(Name);
  a->nH = uint8_t(H);
  // The new atom is appended, so the atom count is also its 1-based number.
  const int32_t n = M->AtomsCount();
  if (!LongName.empty()) M->SetLongName(n, LongName);
  auto b = std::make_unique<TMolDataSpecialBond>(bcSingle);
  // Atoms1 holds the group and Atoms2 the candidate positions; a concrete molecule has the group
  // on one of them.
  b->Atoms1()->AddAtomNum(n);
  for (int32_t p : Positions) b->Atoms2()->AddAtomNum(p);
  M->SpecialBonds()->Insert(b.release());
  return n;
}

// The nitrogen is atom 1 and has no hydrogen to give up, which is why the methylpyridine row
// offers positions 2 to 6 only.
std::unique_ptr<TMolecule> Pyridine() {
  return molchem::Perceived(
      BuildMol({{u"N"}, {u"C", 1}, {u"C", 1}, {u"C", 1}, {u"C", 1}, {u"C", 1}},
               "1=2 2-3 3=4 4-5 5=6 6-1"));
}
std::unique_ptr<TMolecule> Propane() {
  return BuildMol({{u"C", 3}, {u"C", 2}, {u"C", 3}}, "1-2 2-3");
}

// An acceptor without a limit.
bool InsertAll(TMolecule* M, TColl* L) {
  // Returning true asks for the next molecule; false would end the enumeration.
  L->Insert(static_cast<TObject*>(M));
  return true;
}

// The acceptors insert molecules as TObject pointers, so the way back goes through TObject before
// the cast down to TMolecule.
TMolecule* MolAt(TColl* L, int32_t I) {
  return static_cast<TMolecule*>(static_cast<TObject*>(L->At(I)));
}

// Runs the same table with the installed InChI-keyed filter and with the canonical-key one; both
// must recognise the same duplicates and so reach the same counts.
class IsomerCounts : public NoMarkushServices, public testing::WithParamInterface<bool> {
protected:
  void SetUp() override {
    // The hooks are global and the suite installs them only once, so without this copy the
    // replacement would stay in place for the tests that follow.
    Saved = NoMarkushHooks;
    if (GetParam())
      NoMarkushHooks.CreateUniqueFilter = [](int32_t TimeOutSec) {
        // The canonical-key list, which the InChI-keyed one falls back to without the library.
        return std::unique_ptr<TNoMarkushUniqueFilter>(
            new TUniqueListFilter<TUniqueMoleculesList>(TimeOutSec));
      };
  }
  void TearDown() override { NoMarkushHooks = Saved; }
  TNoMarkushHooks Saved;
};

INSTANTIATE_TEST_SUITE_P(Keys, IsomerCounts, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& I) {
                           return I.param ? "Canonical" : "InChI";
                         });

// Checks the number of distinct molecules against known isomer counts. For two chlorines on
// benzene there are 6 x 6 = 36 placements; 6 put both on one carbon, which has a single hydrogen,
// and the other 30 collapse to three molecules: 12 are ortho, 12 meta and 6 para. The naphthalene
// rows leave out positions 5 and 10, the fusion carbons, which carry no hydrogen.
TEST_P(IsomerCounts, PublishedIsomerCounts) {
  struct Row {
    const char* What;
    std::unique_ptr<TMolecule> (*Core)();
    std::u16string_view Group;
    int32_t GroupH;
    std::vector<int32_t> Positions;
    int32_t Groups;
    int32_t Isomers;
  };
  const std::vector<int32_t> ring{1, 2, 3, 4, 5, 6};
  const Row rows[] = {
      {"chlorobenzene", Benzene, u"Cl", 0, ring, 1, 1},
      {"dichlorobenzenes", Benzene, u"Cl", 0, ring, 2, 3},
      {"trichlorobenzenes", Benzene, u"Cl", 0, ring, 3, 3},
      {"methylpyridines", Pyridine, u"C", 3, {2, 3, 4, 5, 6}, 1, 3},
      {"methylnaphthalenes", Naphthalene, u"C", 3, {1, 2, 3, 4, 6, 7, 8, 9}, 1, 2},
      {"dichloronaphthalenes", Naphthalene, u"Cl", 0, {1, 2, 3, 4, 6, 7, 8, 9}, 2, 10},
      {"trichloronaphthalenes", Naphthalene, u"Cl", 0, {1, 2, 3, 4, 6, 7, 8, 9}, 3, 14},
      {"chloropropanes", Propane, u"Cl", 0, {1, 2, 3}, 1, 2},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.What);
    auto m = r.Core();
    for (int32_t g = 0; g < r.Groups; ++g) {
      TAtom* a = m->AddAtom(r.Group);
      a->nH = uint8_t(r.GroupH);
      auto b = std::make_unique<TMolDataSpecialBond>(bcSingle);
      b->Atoms1()->AddAtomNum(m->AtomsCount());
      for (int32_t p : r.Positions) b->Atoms2()->AddAtomNum(p);
      m->SpecialBonds()->Insert(b.release());
    }
    // Placing a group only adds a bond, so each result must have as many atoms as the drawing.
    const int32_t atoms = m->AtomsCount();
    TColl* list = m->NoMarkushMols();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->Count(), r.Isomers);
    for (int32_t i = 0; i < list->Count(); ++i) {
      TMolecule* c = MolAt(list, i);
      EXPECT_FALSE(c->HasMarkushBonds());
      EXPECT_EQ(c->AtomsCount(), atoms);
      // Every group is bonded; no position took more bonds than it had hydrogens.
      for (int32_t a = 1; a <= atoms; ++a) {
        EXPECT_GT(AtomNeighbourCount(c->AtomPtr(a - 1)), 0) << "atom " << a;
        // Names are upper-cased and padded to two characters, hence "CL" and "N ". The valence
        // includes hydrogens, so a carbon stays at 4 only when it lost one hydrogen for each group
        // it took.
        EXPECT_EQ(c->GetValence(a), c->GetName(a) == u"N " ? 3 : c->GetName(a) == u"CL" ? 1 : 4);
      }
    }
  }
}

TEST_F(NoMarkushServices, AcceptorStopsAndListsAreKept) {
  auto m = Benzene();
  for (int32_t g = 0; g < 2; ++g) AddGroup(m.get(), u"Cl", 0, {1, 2, 3, 4, 5, 6});
  TCollOf<TMolecule> list(10, 10);
  int32_t offered = 0;
  EXPECT_EQ(m->CreateNoMarkushMolsExt(false, 60, false, 0, &list,
                                      [&](TMolecule* M, TColl* L) {
                                        // Dichlorobenzene has three isomers: two are taken and the
                                        // third is refused, so three are offered and two listed.
                                        // Stopping this way is no error, and the call still
                                        // returns 0.
                                        if (++offered > 2) return false;
                                        L->Insert(static_cast<TObject*>(M));
                                        return true;
                                      }),
            0);
  EXPECT_EQ(offered, 3);
  EXPECT_EQ(list.Count(), 2);
  // The property is built once and kept until cleared.
  TColl* first = m->NoMarkushMols();
  EXPECT_TRUE(m->NoMarkushMolsGenerated());
  EXPECT_EQ(m->NoMarkushMols(), first);
  m->ClearNoMarkushMols();
  EXPECT_FALSE(m->NoMarkushMolsGenerated());
  // The full count comes back because the limit of two belonged to the acceptor above, not to the
  // molecule.
  EXPECT_EQ(m->NoMarkushMols()->Count(), 3);
}

TEST_F(NoMarkushServices, APositionWithOneHydrogenTakesOneGroup) {
  // Two chlorines on carbons 1 and 2 only: 1,2-dichlorobenzene, never both on one carbon.
  auto m = Benzene();
  AddGroup(m.get(), u"Cl", 0, {1, 2});
  AddGroup(m.get(), u"Cl", 0, {1, 2});
  TColl* list = m->NoMarkushMols();
  ASSERT_EQ(list->Count(), 1);
  TMolecule* c = MolAt(list, 0);
  // The inequality works as an exclusive or: each carbon holds exactly one of the chlorines, atoms
  // 7 and 8. Swapping the two chlorines gives the same molecule, so the list has one entry and the
  // test must accept either arrangement.
  EXPECT_TRUE(c->IsConnected(1, 7) != c->IsConnected(1, 8));
  EXPECT_TRUE(c->IsConnected(2, 7) != c->IsConnected(2, 8));
  // Both on carbon 1 alone cannot be: nothing is enumerated.
  auto one = Benzene();
  AddGroup(one.get(), u"Cl", 0, {1});
  AddGroup(one.get(), u"Cl", 0, {1});
  EXPECT_EQ(one->NoMarkushMols()->Count(), 0);
}

TEST_F(NoMarkushServices, SubstructureSearchSeesTheConcreteMolecules) {
  auto markush = molchem::MarkushChlorobenzene();
  auto plain = molchem::MarkushChlorobenzene(true);
  TDynBooleanArray fact;
  EXPECT_TRUE(markush->ContainEx(plain.get(), fact, true));
  EXPECT_EQ(markush->NoMarkushMols()->Count(), 1);
  // The covered atoms come back in the drawing's numbers: the ring and the chlorine.
  int32_t covered = 0;
  // The array is indexed by 1-based atom number, so entry 0 is passed over; six ring atoms and the
  // chlorine make 7.
  for (int32_t a = 1; a <= markush->AtomsCount() && size_t(a) < fact.size(); ++a) covered += fact[a];
  EXPECT_EQ(covered, 7);
  auto dichloro = Benzene();
  AddGroup(dichloro.get(), u"Cl", 0, {1, 2, 3, 4, 5, 6});
  AddGroup(dichloro.get(), u"Cl", 0, {1, 2, 3, 4, 5, 6});
  // One chlorine is found within the dichloro molecules, but two cannot be found within a molecule
  // that has one.
  EXPECT_TRUE(dichloro->ContainEx(plain.get(), fact, true));
  EXPECT_FALSE(plain->ContainEx(dichloro.get(), fact, true));
}

TEST_F(NoMarkushServices, MassSubNameOxygenOnSulfur) {
  // Methanedithiol with "[+O]" on either sulfur (one position up to symmetry): the S=O
  // form and the S-OH form.
  auto m = BuildMol({{u"S", 1}, {u"C", 2}, {u"S", 1}}, "1-2 2-3");
  // The label goes into the long name of a placeholder atom "R", here atom 4; the enumeration
  // reads the name to learn which atoms to add or remove.
  AddGroup(m.get(), u"R", 0, {1, 3}, u"[+O]");
  TCollOf<TMolecule> list(10, 10);
  const int32_t atoms = m->AtomsCount();
  // The third argument turns on the recognition of mass sub-names; the call further down passes
  // false for the same molecule.
  ASSERT_EQ(m->CreateNoMarkushMolsExt(false, 60, true, 0, &list, InsertAll), 0);
  // The caller's molecule keeps its atoms.
  EXPECT_EQ(m->AtomsCount(), atoms);
  EXPECT_EQ(m->GetLongName(4), u"[+O]");
  ASSERT_EQ(list.Count(), 2);
  int32_t doubles = 0, hydroxy = 0;
  for (int32_t i = 0; i < list.Count(); ++i) {
    TMolecule* c = MolAt(&list, i);
    ASSERT_EQ(c->AtomsCount(), 4);
    // The oxygen takes over the placeholder's number, so it is looked for at atom 4.
    const int32_t o = c->GetName(4) == u"O " ? 4 : 0;
    ASSERT_NE(o, 0);
    const int32_t s = c->GetFirstNeigh(o);
    ASSERT_EQ(c->GetName(s), u"S ");
    const int32_t order = BondOrderValence(c->GetBond(s, o));
    if (order == 2) {
      ++doubles;
      // One for the carbon, two for the oxygen and one for the hydrogen that stays on the sulfur.
      // In the other form that hydrogen has moved to the oxygen, leaving the sulfur with none.
      EXPECT_EQ(c->GetValence(s), 4);
      EXPECT_EQ(c->GetNH(o), 0);
    } else if (order == 1) {
      ++hydroxy;
      EXPECT_EQ(c->GetNH(o), 1);
      EXPECT_EQ(c->GetNH(s), 0);
    }
  }
  EXPECT_EQ(doubles, 1);
  EXPECT_EQ(hydroxy, 1);
  // Without recognition the label is a group of its own and no double bond arises.
  TCollOf<TMolecule> plain(10, 10);
  ASSERT_EQ(m->CreateNoMarkushMolsExt(false, 60, false, 0, &plain, InsertAll), 0);
  for (int32_t i = 0; i < plain.Count(); ++i) {
    TMolecule* c = MolAt(&plain, i);
    EXPECT_NE(BondOrderValence(c->GetBond(c->GetFirstNeigh(4), 4)), 2);
  }
}

TEST_F(NoMarkushServices, MassSubNameOxygenOnNitrogenGivesTheNOxide) {
  // Hydrazine with "[+O]" on either nitrogen: the charge-separated N-oxide and the N-OH form.
  auto m = BuildMol({{u"N", 2}, {u"N", 2}}, "1-2");
  AddGroup(m.get(), u"R", 0, {1, 2}, u"[+O]");
  TCollOf<TMolecule> list(10, 10);
  ASSERT_EQ(m->CreateNoMarkushMolsExt(false, 60, true, 0, &list,
                                      InsertAll),
            0);
  ASSERT_EQ(list.Count(), 2);
  int32_t oxides = 0, hydroxy = 0;
  for (int32_t i = 0; i < list.Count(); ++i) {
    TMolecule* c = MolAt(&list, i);
    ASSERT_EQ(c->AtomsCount(), 3);
    ASSERT_EQ(c->GetName(3), u"O ");
    const int32_t n = c->GetFirstNeigh(3);
    EXPECT_EQ(BondOrderValence(c->GetBond(n, 3)), 1);
    // The N-O bond is single in both forms, so charges and hydrogens tell them apart rather than
    // the bond order. A molecule that fits neither case raises neither counter and makes a total
    // below fail.
    if (c->GetCharge(3) == -1 && c->GetCharge(n) == 1)
      ++oxides;
    else if (c->GetNH(3) == 1 && c->GetCharge(n) == 0)
      ++hydroxy;
  }
  EXPECT_EQ(oxides, 1);
  EXPECT_EQ(hydroxy, 1);
}

TEST_F(NoMarkushServices, NegativeMassSubNameCutsTheGroupOut) {
  // p-Xylene less a methyl ("[-CH4]": the group with the hydrogen it leaves behind) on either
  // methyl: toluene, the ring carbon taking back its hydrogen.
  auto m = molchem::Perceived(BuildMol({{u"C"}, {u"C", 1}, {u"C", 1}, {u"C"}, {u"C", 1}, {u"C", 1},
                                        {u"C", 3}, {u"C", 3}},
                                       "1=2 2-3 3=4 4-5 5=6 6-1 1-7 4-8"));
  AddGroup(m.get(), u"R", 0, {7, 8}, u"[-CH4]");
  TCollOf<TMolecule> list(10, 10);
  ASSERT_EQ(m->CreateNoMarkushMolsExt(false, 60, true, 0, &list, InsertAll), 0);
  // The source keeps its eight carbons and the placeholder. The result has seven atoms, since both
  // the placeholder and the chosen methyl are gone, and the two methyls are equivalent, so only
  // one molecule remains.
  EXPECT_EQ(m->AtomsCount(), 9);
  ASSERT_EQ(list.Count(), 1);
  TMolecule* c = MolAt(&list, 0);
  ASSERT_EQ(c->AtomsCount(), 7);
  int32_t hydrogens = 0;
  for (int32_t a = 1; a <= 7; ++a) hydrogens += c->GetNH(a);
  // Five on the ring, one of them restored where the methyl was cut off, and three on the methyl
  // that stays.
  EXPECT_EQ(hydrogens, 8); // C7H8
  EXPECT_FALSE(c->HasMarkushBonds());
}

TEST_F(NoMarkushServices, UnknownMassSubNamesAreAnError) {
  auto m = BuildMol({{u"S", 1}, {u"C", 2}, {u"S", 1}}, "1-2 2-3");
  AddGroup(m.get(), u"R", 0, {1, 3}, u"[+CCl4]");
  TCollOf<TMolecule> list(10, 10);
  // The label has the form of a mass sub-name but is not a known one, so the call returns 1 and
  // the acceptor's list stays empty.
  EXPECT_EQ(m->CreateNoMarkushMolsExt(false, 60, true, 0, &list,
                                      InsertAll),
            1);
  EXPECT_EQ(list.Count(), 0);
}

TEST_F(NoMarkushServices, AQuerySourceGivesQueryMolecules) {
  auto m = Benzene();
  const int32_t cl = AddGroup(m.get(), u"Cl", 0, {1, 2, 3, 4, 5, 6});
  // The label has to be set before MakeCopy, as the query molecule is made from this drawing.
  m->SpecialBondsOrNil()->At(0)->Label2 = u"A";
  auto q = TQueryMolecule::MakeCopy(m.get());
  TColl* list = q->NoMarkushForQuery();
  ASSERT_EQ(list->Count(), 1);
  auto* c = dynamic_cast<TQueryMolecule*>(MolAt(list, 0));
  ASSERT_NE(c, nullptr);
  const int32_t p = c->GetFirstNeigh(cl);
  ASSERT_GE(p, 1);
  // The bond's second label becomes a query on the ring atom the chlorine was attached to, and the
  // other atoms stay ordinary ones.
  for (int32_t a = 1; a <= c->AtomsCount(); ++a)
    EXPECT_EQ(c->IsQueryAtom(a) != nullptr, a == p) << "atom " << a;
}

} // namespace
