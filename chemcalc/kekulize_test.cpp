#include "chemcalc/kekulize.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <random>
#include <set>

#include "chemcalc/chem_testutil.h"
#include "chemfiles/ctfile_testutil.h"
#include "chemfiles/molfiletext.h"
#include "chemfiles/sdfmol.h"
#include "chemfiles/sdfmolwrite.h"
#include "chemfiles/sdread_fixtures.h"
#include "core/clock.h"
#include "molecule/atomparams.h"
#include "molecule/elements.h"
#include "molecule/molbuild_testutil.h"
#include "molecule/molresearch.h"
#include "molecule/ringsdetector.h"
#include "platform/unicode.h"

namespace {

using Kekulize = TChemModulesTest;

// The kekulization within a budget of the default size, named by InchiOf (none: no names).
TKekuleAnswer Kekulized(TMolecule* M, const TStdInchiOf& InchiOf = nullptr) {
  TWorkBudget budget;
  return KekulizeAromaticSystems(M, InchiOf, budget);
}

int32_t Order(const TMolecule& M, int32_t A, int32_t B) {
  int32_t c = M.GetBond(A, B);
  return c > 0 ? c % 10 : c;
}
bool IsDouble(int32_t Order) { return Order == bcRingDouble || Order == bcDouble; }
bool IsSingle(int32_t Order) { return Order == bcRingSingle || Order == bcSingle; }

// Double bonds of an atom.
int32_t Doubles(const TMolecule& M, int32_t A) {
  int32_t n = 0;
  for (int32_t b = 1; b <= M.AtomsCount(); ++b)
    if (b != A && M.GetBond(A, b) != 0 && IsDouble(Order(M, A, b))) ++n;
  return n;
}
int32_t AromaticBonds(const TMolecule& M) {
  int32_t n = 0;
  for (int32_t a = 1; a <= M.AtomsCount(); ++a)
    for (int32_t b = a + 1; b <= M.AtomsCount(); ++b)
      if (Order(M, a, b) == bcAromatic) ++n;
  return n;
}

std::unique_ptr<TMolecule> Ring(std::initializer_list<std::u16string_view> Names,
                                std::initializer_list<int32_t> NH) {
  auto m = std::make_unique<TMolecule>();
  for (auto n : Names) m->AddAtom(n);
  int32_t i = 1;
  for (int32_t h : NH) m->AtomPtr(i++ - 1)->nH = static_cast<uint8_t>(h);
  const int32_t n = m->AtomsCount();
  for (int32_t a = 1; a <= n; ++a) m->SetBond(a, a % n + 1, bcAromatic, true);
  return m;
}

TEST_F(Kekulize, AromaticRingsGetOneDoubleBondPerAtom) {
  struct Case {
    const char* Name;
    std::unique_ptr<TMolecule> Mol;
  };
  auto naphthalene = std::make_unique<TMolecule>();
  for (int i = 0; i < 10; ++i) naphthalene->AddAtom(u"C")->nH = 1;
  // Two rings sharing the bond 1-6: 1-2-3-4-5-6 and 6-7-8-9-10-1.
  for (auto [a, b] : {std::pair{1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 1}, {6, 7}, {7, 8},
                      {8, 9}, {9, 10}, {10, 1}})
    naphthalene->SetBond(a, b, bcAromatic, true);
  naphthalene->AtomPtr(0)->nH = 0;
  naphthalene->AtomPtr(5)->nH = 0;
  Case cases[] = {
      {"benzene", Ring({u"C", u"C", u"C", u"C", u"C", u"C"}, {1, 1, 1, 1, 1, 1})},
      {"pyridine", Ring({u"N", u"C", u"C", u"C", u"C", u"C"}, {0, 1, 1, 1, 1, 1})},
      {"naphthalene", std::move(naphthalene)},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.Name);
    int32_t addedH = -1, without = -1;
    ASSERT_TRUE(KekulizeMolecule(c.Mol.get(), false, addedH, without, 0, 0));
    EXPECT_EQ(addedH, 0);
    EXPECT_EQ(without, 0);
    EXPECT_EQ(AromaticBonds(*c.Mol), 0);
    for (int32_t a = 1; a <= c.Mol->AtomsCount(); ++a) EXPECT_EQ(Doubles(*c.Mol, a), 1) << a;
  }
}

TEST_F(Kekulize, PyrroleWithoutHydrogenNeedsOne) {
  // N1 with no hydrogen, four CH.
  auto pyrrole = Ring({u"N", u"C", u"C", u"C", u"C"}, {0, 1, 1, 1, 1});
  auto copy = TAromaConvMolecule::MakeCopy(pyrrole.get());
  std::vector<bool> all(6, true);
  all[0] = false;
  EXPECT_EQ(copy->Dearomatize(false, 1, all), -1);
  int32_t addedH = 0, without = 0;
  EXPECT_FALSE(KekulizeMolecule(pyrrole.get(), false, addedH, without, 1, 0));
  EXPECT_EQ(AromaticBonds(*pyrrole), 5) << "a failure leaves the molecule as it was";

  auto again = TAromaConvMolecule::MakeCopy(pyrrole.get());
  EXPECT_EQ(again->Dearomatize(true, 1, all), 1);
  ASSERT_TRUE(KekulizeMolecule(pyrrole.get(), true, addedH, without, 1, 0));
  EXPECT_EQ(addedH, 1);
  EXPECT_EQ(pyrrole->GetNH(1), 1);
  EXPECT_TRUE(IsSingle(Order(*pyrrole, 1, 2)));
  EXPECT_TRUE(IsSingle(Order(*pyrrole, 1, 5)));
  EXPECT_TRUE(IsDouble(Order(*pyrrole, 2, 3)));
  EXPECT_TRUE(IsSingle(Order(*pyrrole, 3, 4)));
  EXPECT_TRUE(IsDouble(Order(*pyrrole, 4, 5)));
}

// Hydrogens only where a system has no Kekule form as drawn, on its pyrrole-type atoms;
// hydrogens the atoms carry are taken bonds; a Kekule form that names another compound
// (every atom of a five-membered ring with a double bond where a ring N may have lost its
// hydrogen) is refused.
TEST_F(Kekulize, AromaticSystemsGetHydrogensOnlyWhereTheyHaveNoKekuleForm) {
  struct Case {
    const char* Name;
    std::unique_ptr<TMolecule> Mol;
    bool Done;
    std::vector<int32_t> NH; // after, per atom
  };
  // Pyrrole and benzene in one file: the benzene ring is kekulized as it is.
  auto both = Ring({u"N", u"C", u"C", u"C", u"C"}, {0, 1, 1, 1, 1});
  for (int i = 0; i < 6; ++i) both->AddAtom(u"C")->nH = 1;
  for (int32_t a = 6; a <= 11; ++a) both->SetBond(a, a == 11 ? 6 : a + 1, bcAromatic, true);
  // 2H-pyrrole-like five-ring fused to nothing but with an exocyclic C=C: the ring's atoms
  // all get a double bond; its nitrogen may have lost a hydrogen.
  auto imine = Ring({u"N", u"C", u"C", u"C", u"C"}, {0, 1, 1, 1, 0});
  imine->AddAtom(u"C")->nH = 2;
  imine->SetBond(5, 6, bcDouble, true);
  // Azulene with its fusion carbons first (1 and 2, the five-membered ring 1-3-4-5-2, the
  // seven-membered 2-6-...-10-1): pairing atoms in order takes the fusion bond and leaves
  // C5 and C10 apart; the exact matching finds the form along the rim.
  auto azulene = std::make_unique<TMolecule>();
  for (int i = 0; i < 10; ++i) azulene->AddAtom(u"C")->nH = i < 2 ? 0 : 1;
  for (auto [a, b] : {std::pair{1, 2}, {1, 3}, {3, 4}, {4, 5}, {5, 2}, {2, 6}, {6, 7}, {7, 8},
                      {8, 9}, {9, 10}, {10, 1}})
    azulene->SetBond(a, b, bcAromatic, true);
  Case cases[] = {
      {"pyrrole without its N-H", Ring({u"N", u"C", u"C", u"C", u"C"}, {0, 1, 1, 1, 1}), true,
       {1, 1, 1, 1, 1}},
      {"pyrrole with its N-H", Ring({u"N", u"C", u"C", u"C", u"C"}, {1, 1, 1, 1, 1}), true,
       {1, 1, 1, 1, 1}},
      {"pyridine", Ring({u"N", u"C", u"C", u"C", u"C", u"C"}, {0, 1, 1, 1, 1, 1}), true,
       {0, 1, 1, 1, 1, 1}},
      {"arsinine", Ring({u"AS", u"C", u"C", u"C", u"C", u"C"}, {0, 1, 1, 1, 1, 1}), true,
       {0, 1, 1, 1, 1, 1}},
      {"silabenzene", Ring({u"SI", u"C", u"C", u"C", u"C", u"C"}, {1, 1, 1, 1, 1, 1}), true,
       {1, 1, 1, 1, 1, 1}},
      {"pyrrole and benzene", std::move(both), true, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
      {"exocyclic double bond", std::move(imine), false, {0, 1, 1, 1, 0, 2}},
      // Five CH: an odd ring without a Kekule form and no atom to take a hydrogen.
      {"cyclopentadienyl radical", Ring({u"C", u"C", u"C", u"C", u"C"}, {1, 1, 1, 1, 1}), false,
       {1, 1, 1, 1, 1}},
      {"azulene", std::move(azulene), true, {0, 0, 1, 1, 1, 1, 1, 1, 1, 1}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(Kekulized(c.Mol.get()) == TKekuleAnswer::Done, c.Done);
    if (c.Done) {
      EXPECT_EQ(AromaticBonds(*c.Mol), 0);
    }
    for (int32_t a = 1; a <= c.Mol->AtomsCount(); ++a) EXPECT_EQ(c.Mol->GetNH(a), c.NH[a - 1]) << a;
  }
}

// The InChI library's stand-in: one name for every molecule, its calls counted.
struct TCountingNamer {
  int32_t Calls = 0;
  TStdInchiOf Fn() {
    return [this](const TMolecule&) {
      ++Calls;
      return std::u16string(u"one compound");
    };
  }
};

// The atoms that carry more hydrogens than in Before.
std::vector<int32_t> GainedH(const TMolecule& Before, const TMolecule& After) {
  std::vector<int32_t> r;
  for (int32_t a = 1; a <= After.AtomsCount(); ++a)
    if (After.GetNH(a) > Before.GetNH(a)) r.push_back(a);
  return r;
}

// Rings whose hydrogens the drawing left out: the form with neither a double bond nor a
// hydrogen on a ring N, and forms without 4n + 2 pi electrons in a ring of such atoms, are
// no forms of the drawn compound; the fewest hydrogens on pyrrole-type atoms that give one
// are placed. Ring anions take none.
TEST_F(Kekulize, LeftOutRingHydrogensGoWhereTheDrawnCompoundHasThem) {
  struct Case {
    const char* Name;
    std::unique_ptr<TMolecule> Mol;
    std::vector<int32_t> Gained;
  };
  auto minus = [](std::unique_ptr<TMolecule> M, int32_t Atom) {
    M->AtomPtr(Atom - 1)->Charge = -1;
    return M;
  };
  Case cases[] = {
      // 1-methyluracil: C1 N2 C3 C4 C5(=O6) N7 C8(=O9); the form without hydrogens leaves
      // N7 with neither.
      {"1-methyluracil",
       MakeMol({{u"C", 3}, {u"N"}, {u"C", 1}, {u"C", 1}, {u"C"}, {u"O"}, {u"N"}, {u"C"}, {u"O"}},
               {{1, 2, bcSingle}, {2, 3, bcAromatic}, {3, 4, bcAromatic}, {4, 5, bcAromatic},
                {5, 6, bcDouble}, {5, 7, bcAromatic}, {7, 8, bcAromatic}, {8, 9, bcDouble},
                {8, 2, bcAromatic}}),
       {7}},
      // Maleic hydrazide: without hydrogens the ring reads as the diazene (four electrons).
      {"maleic hydrazide",
       MakeMol({{u"O"}, {u"C"}, {u"C", 1}, {u"C", 1}, {u"C"}, {u"O"}, {u"N"}, {u"N"}},
               {{1, 2, bcDouble}, {2, 3, bcAromatic}, {3, 4, bcAromatic}, {4, 5, bcAromatic},
                {5, 6, bcDouble}, {5, 7, bcAromatic}, {7, 8, bcAromatic}, {8, 2, bcAromatic}}),
       {7, 8}},
      // 1,4-Dihydropyrrolo[3,2-b]pyrrole: N1 C2 C3 C3a N4 C5 C6 C6a; without hydrogens every
      // atom pairs up (C=N), but each ring then holds five electrons: both N-H.
      {"pyrrolo[3,2-b]pyrrole",
       MakeMol({{u"N"}, {u"C", 1}, {u"C", 1}, {u"C"}, {u"N"}, {u"C", 1}, {u"C", 1}, {u"C"}},
               {{1, 2, bcAromatic}, {2, 3, bcAromatic}, {3, 4, bcAromatic}, {4, 8, bcAromatic},
                {8, 1, bcAromatic}, {4, 5, bcAromatic}, {5, 6, bcAromatic}, {6, 7, bcAromatic},
                {7, 8, bcAromatic}}),
       {1, 5}},
      // 1H-phosphole: the hydrogen goes to phosphorus, never to a carbon.
      {"1H-phosphole", Ring({u"C", u"C", u"C", u"P", u"C"}, {1, 1, 1, 0, 1}), {4}},
      {"cyclopentadienide", minus(Ring({u"C", u"C", u"C", u"C", u"C"}, {1, 1, 1, 1, 1}), 1), {}},
      {"stibolide", minus(Ring({u"SB", u"C", u"C", u"C", u"C"}, {0, 1, 1, 1, 1}), 1), {}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::unique_ptr<TMolecule> before = TMolecule::MakeCopy(c.Mol.get());
    TCountingNamer namer;
    ASSERT_EQ(Kekulized(c.Mol.get(), namer.Fn()), TKekuleAnswer::Done);
    EXPECT_EQ(namer.Calls, 0) << "one placement: nothing to name";
    EXPECT_EQ(AromaticBonds(*c.Mol), 0);
    EXPECT_EQ(GainedH(*before, *c.Mol), c.Gained);
    // The ring anion gives the lone pair: no double bond.
    for (int32_t a = 1; a <= c.Mol->AtomsCount(); ++a) {
      if (c.Mol->AtomPtr(a - 1)->Charge == -1) {
        EXPECT_EQ(Doubles(*c.Mol, a), 0) << a;
      }
    }
  }
}

// A ring atom with a drawn double bond out of its aromatic system gives the ring one electron
// where the bond goes on along a chain (to a carbon), none where it ends on another element
// (C=O): a pyrrole ring between two methylidene carbons takes its N-H, maleimide drawn
// aromatic has no form of its own (four electrons).
TEST_F(Kekulize, ADoubleBondOutOfTheRingGivesItsElectronAlongAChainOnly) {
  auto flanked = [](std::u16string_view Out) {
    auto m = Ring({u"N", u"C", u"C", u"C", u"C"}, {0, 0, 1, 1, 0});
    for (int32_t a : {2, 5}) m->SetBond(a, m->AddAtom(Out)->Num, bcDouble, true);
    for (int32_t a : {6, 7}) m->AtomPtr(a - 1)->nH = Out == u"C" ? 2 : 0;
    return m;
  };
  auto methylidene = flanked(u"C");
  auto before = TMolecule::MakeCopy(methylidene.get());
  ASSERT_EQ(Kekulized(methylidene.get()), TKekuleAnswer::Done);
  EXPECT_EQ(GainedH(*before, *methylidene), std::vector<int32_t>{1});
  auto maleimide = flanked(u"O");
  EXPECT_EQ(Kekulized(maleimide.get()), TKekuleAnswer::NoKekuleForm);
  EXPECT_EQ(AromaticBonds(*maleimide), 5);
}

// Purine without its N-H hydrogen: the hydrogen may sit on N7 or N9 (on N1 or N3 it leaves
// both rings without six electrons, a less aromatic tautomer than the drawing shows).
// Placements that are one molecule (imidazole) need no name; the others are answered only
// where every one gets the same standard InChI.
TEST_F(Kekulize, PlacementsAreAnsweredOnlyWhereTheyNameOneCompound) {
  // C1 N2 C3 C4 N5 C6 N7 C8 N9: the six-membered ring 1-2-3-4-8-9, the five-membered
  // 4-5-6-7-8.
  auto purine = [] {
    return MakeMol(
        {{u"C", 1}, {u"N"}, {u"C", 1}, {u"C"}, {u"N"}, {u"C", 1}, {u"N"}, {u"C"}, {u"N"}},
        {{1, 2, bcAromatic}, {2, 3, bcAromatic}, {3, 4, bcAromatic}, {4, 5, bcAromatic},
         {5, 6, bcAromatic}, {6, 7, bcAromatic}, {7, 8, bcAromatic}, {8, 9, bcAromatic},
         {9, 1, bcAromatic}, {4, 8, bcAromatic}});
  };
  std::vector<std::vector<int32_t>> placed;
  auto record = [&](const TMolecule& M) {
    std::u16string name;
    std::vector<int32_t> h;
    for (int32_t a : {2, 5, 7, 9})
      if (M.GetNH(a) > 0) {
        h.push_back(a);
        name += char16_t(u'0' + a);
      }
    placed.push_back(h);
    return name;
  };
  auto same = [&](const TMolecule& M) {
    record(M);
    return std::u16string(u"InChI=1S/C5H4N4/...");
  };
  auto none = [](const TMolecule&) { return std::u16string(); };

  auto m = purine();
  EXPECT_EQ(Kekulized(m.get(), record), TKekuleAnswer::Ambiguous);
  EXPECT_EQ(placed, (std::vector<std::vector<int32_t>>{{5}, {7}}));
  EXPECT_EQ(AromaticBonds(*m), 10) << "a refusal leaves the molecule as it was";
  EXPECT_EQ(Kekulized(m.get(), none), TKekuleAnswer::Ambiguous);
  EXPECT_EQ(Kekulized(m.get()), TKekuleAnswer::Ambiguous) << "no InChIs: no answer";
  placed.clear();
  ASSERT_EQ(Kekulized(m.get(), same), TKekuleAnswer::Done);
  EXPECT_EQ(placed, (std::vector<std::vector<int32_t>>{{5}, {7}}));
  EXPECT_EQ(AromaticBonds(*m), 0);
  EXPECT_EQ(GainedH(*purine(), *m), std::vector<int32_t>{5});

  // Imidazole: N1-H and N3-H are one molecule.
  auto imidazole = Ring({u"N", u"C", u"N", u"C", u"C"}, {0, 1, 0, 1, 1});
  TCountingNamer namer;
  ASSERT_EQ(Kekulized(imidazole.get(), namer.Fn()), TKekuleAnswer::Done);
  EXPECT_EQ(namer.Calls, 0);
  EXPECT_EQ(imidazole->GetNH(1) + imidazole->GetNH(3), 1);
}

// Seven 3-methylpyrazoles without their N-H hydrogens: two placements each, compared ring by
// ring with the others held (one name for the first placement and one for each other: a
// sum of calls, not the 128 of every combination). Within a budget too small for the names,
// which the namer pays from it by the atoms named as the library's calls do, the file is
// refused and left as it was.
TEST_F(Kekulize, EachSystemsPlacementsAreNamedOnTheirOwnWithinTheBudget) {
  auto pyrazoles = [] {
    auto m = std::make_unique<TMolecule>();
    for (int32_t u = 0; u < 7; ++u) {
      const int32_t b = m->AtomsCount();
      for (auto [name, h] :
           {std::pair{u"C", 3}, {u"C", 0}, {u"C", 1}, {u"C", 1}, {u"N", 0}, {u"N", 0}})
        m->AddAtom(name)->nH = static_cast<uint8_t>(h);
      m->SetBond(b + 1, b + 2, bcSingle, true);
      for (auto [x, y] : {std::pair{2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 2}})
        m->SetBond(b + x, b + y, bcAromatic, true);
    }
    return m;
  };
  auto m = pyrazoles();
  TCountingNamer namer;
  ASSERT_EQ(Kekulized(m.get(), namer.Fn()), TKekuleAnswer::Done);
  EXPECT_EQ(namer.Calls, 8);
  EXPECT_EQ(AromaticBonds(*m), 0);
  EXPECT_EQ(GainedH(*pyrazoles(), *m).size(), 7u);

  m = pyrazoles();
  TWorkBudget small(WorkSteps::PerNamedAtom * m->AtomsCount());
  auto paying = [&small](const TMolecule& M) {
    if (!small.Spend(WorkSteps::PerNamedAtom * M.AtomsCount())) return std::u16string();
    return std::u16string(u"one compound");
  };
  EXPECT_EQ(KekulizeAromaticSystems(m.get(), paying, small), TKekuleAnswer::OverBudget);
  EXPECT_TRUE(small.Spent());
  EXPECT_EQ(small.EndedIn(), TWorkKind::Rings);
  EXPECT_EQ(AromaticBonds(*m), 35);
  EXPECT_TRUE(GainedH(*pyrazoles(), *m).empty());
}

// The names asked of the placements come from a library that may give up on the time left:
// an empty name with the budget's time up is the budget's refusal, not two compounds.
TEST_F(Kekulize, ANameCutShortByTheTimeIsTheBudgetsRefusal) {
  // 3-Methylpyrazole drawn aromatic without its N-H: two placements, one compound by name
  // only when the namer says so.
  auto pyrazole = [] {
    auto m = MakeMol({u"N", u"N", u"C", u"C", u"C", u"C"}, {{3, 6, bcSingle}});
    for (int32_t i = 1; i <= 5; ++i) m->SetBond(i, i % 5 + 1, bcAromatic, true);
    m->SetNh(4, 1);
    m->SetNh(5, 1);
    m->SetNh(6, 3);
    return m;
  };
  TClockOverride clock;
  clock.SetTick(0);
  TWorkBudget budget(WorkSteps::File, 1000);
  int32_t calls = 0;
  auto m = pyrazole();
  const TKekuleAnswer answer = KekulizeAromaticSystems(
      m.get(),
      [&](const TMolecule&) {
        ++calls;
        // The library used all the time left and gave up.
        const TWorkBudget::TStage library(budget, TWorkKind::Library);
        clock.AdvanceTick(1000);
        return std::u16string();
      },
      budget);
  EXPECT_EQ(answer, TKekuleAnswer::OverBudget);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(AromaticBonds(*m), 5);
}

// A ring of eight atoms and more drawn aromatic: every other form of its double bonds is
// named too, and where a name differs in its double-bond layer (the E or Z of a double bond
// there) the answer is FormsDiffer, the molecule unchanged; where every form names the same,
// Done. Small rings alone ask no name. The namer here tells forms apart by their double bonds.
TEST_F(Kekulize, KekuleFormsOfALargeRingMustNameTheSame) {
  // Methyl-[18]annulene: 18 ring carbons drawn aromatic, a methyl on the first.
  auto annulene = [] {
    auto m = MakeMol({u"C"}, {});
    for (int32_t i = 2; i <= 19; ++i) m->AddAtom(u"C");
    for (int32_t i = 2; i <= 19; ++i) m->SetBond(i, i == 19 ? 2 : i + 1, bcAromatic, true);
    m->SetBond(1, 2, bcSingle, true);
    m->SetNh(1, 3);
    m->SetNh(2, 0);
    for (int32_t i = 3; i <= 19; ++i) m->SetNh(i, 1);
    return m;
  };
  int32_t calls = 0;
  auto byDoubleBonds = [&calls](const TMolecule& M) {
    ++calls;
    std::u16string name = u"InChI=1S/C19H18/b";
    for (int32_t a = 1; a <= M.AtomsCount(); ++a)
      for (const TNeighbour& e : M.AtomPtr(a - 1)->NB)
        if (e.N > a && IsDouble(BondOrderCode(e.Conn)))
          name += std::u16string(1, char16_t(u'A' + a));
    return name;
  };
  auto m = annulene();
  TWorkBudget budget;
  EXPECT_EQ(KekulizeAromaticSystems(m.get(), byDoubleBonds, budget), TKekuleAnswer::FormsDiffer);
  EXPECT_EQ(calls, 2) << "the chosen form and the one other";
  EXPECT_EQ(AromaticBonds(*m), 18);

  calls = 0;
  TWorkBudget again;
  auto oneName = [&calls](const TMolecule&) {
    ++calls;
    return std::u16string(u"one");
  };
  EXPECT_EQ(KekulizeAromaticSystems(m.get(), oneName, again), TKekuleAnswer::Done);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(AromaticBonds(*m), 0);

  // Naphthalene: rings of six, no further name asked.
  auto naphthalene = MakeMol({u"C", u"C", u"C", u"C", u"C", u"C", u"C", u"C", u"C", u"C"}, {});
  const int32_t ring[][2] = {{1, 2}, {2, 3}, {3, 4}, {4, 5},  {5, 6}, {6, 1},
                             {5, 7}, {7, 8}, {8, 9}, {9, 10}, {10, 4}};
  for (const auto& b : ring) naphthalene->SetBond(b[0], b[1], bcAromatic, true);
  for (int32_t a = 1; a <= 10; ++a) naphthalene->SetNh(a, a == 4 || a == 5 ? 0 : 1);
  calls = 0;
  TWorkBudget third;
  EXPECT_EQ(KekulizeAromaticSystems(naphthalene.get(), byDoubleBonds, third), TKekuleAnswer::Done);
  EXPECT_EQ(calls, 0);
}

// Every ring atom counted once: a ring ion takes no double bond in the Kekule form and
// counts in the pi electrons as it gives its ring (three-connected S+ its lone pair, C+ and
// B their empty orbital); nitrogen atoms get hydrogens where that leaves them without a
// double bond.
TEST_F(Kekulize, RingIonsTakeNoDoubleBondAndCountTheirElectrons) {
  struct Case {
    const char* Name;
    std::unique_ptr<TMolecule> Mol;
    int32_t Ion; // the ring ion's atom
    std::vector<int32_t> Gained;
  };
  auto charged = [](std::unique_ptr<TMolecule> M, int32_t Atom, int32_t Charge) {
    M->AtomPtr(Atom - 1)->Charge = Charge;
    return M;
  };
  // 1-methylthiazolium: C1 S2+ C3 C4 N5 C6, the nitrogen between two carbons.
  auto thiazolium =
      MakeMol({{u"C", 3}, {u"S"}, {u"C", 1}, {u"C", 1}, {u"N"}, {u"C", 1}}, {{1, 2, bcSingle},
                                                                             {2, 3, bcAromatic},
                                                                             {3, 4, bcAromatic},
                                                                             {4, 5, bcAromatic},
                                                                             {5, 6, bcAromatic},
                                                                             {6, 2, bcAromatic}});
  Case cases[] = {
      {"tropylium",
       charged(Ring({u"C", u"C", u"C", u"C", u"C", u"C", u"C"}, {1, 1, 1, 1, 1, 1, 1}), 1, 1),
       1,
       {}},
      {"1-methylthiazolium", charged(std::move(thiazolium), 2, 1), 2, {}},
      {"1,2-azaborine", Ring({u"B", u"N", u"C", u"C", u"C", u"C"}, {1, 0, 1, 1, 1, 1}), 1, {2}},
      {"borazine", Ring({u"B", u"N", u"B", u"N", u"B", u"N"}, {1, 0, 1, 0, 1, 0}), 1, {2, 4, 6}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::unique_ptr<TMolecule> before = TMolecule::MakeCopy(c.Mol.get());
    TCountingNamer namer;
    ASSERT_EQ(Kekulized(c.Mol.get(), namer.Fn()), TKekuleAnswer::Done);
    EXPECT_EQ(AromaticBonds(*c.Mol), 0);
    EXPECT_EQ(Doubles(*c.Mol, c.Ion), 0);
    EXPECT_EQ(GainedH(*before, *c.Mol), c.Gained);
  }
}

// 1,4-Diazocine drawn aromatic without N-H hydrogens has a Kekule form as drawn, but its
// ring then holds 8 pi electrons: only the 1,4-dihydro compound (10) is the ring the file
// marks aromatic. Porphine's four-N-H form (28 electrons) is no such form either.
TEST_F(Kekulize, ALargeRingHoldsFourNPlusTwoElectronsInEveryForm) {
  auto diazocine = [] {
    return Ring({u"N", u"C", u"C", u"N", u"C", u"C", u"C", u"C"}, {0, 1, 1, 0, 1, 1, 1, 1});
  };
  auto m = diazocine();
  TCountingNamer namer;
  ASSERT_EQ(Kekulized(m.get(), namer.Fn()), TKekuleAnswer::Done);
  // One placement and one form (its N-H break every alternating ring): nothing to compare,
  // no name asked.
  EXPECT_EQ(namer.Calls, 0);
  EXPECT_EQ(GainedH(*diazocine(), *m), (std::vector<int32_t>{1, 4}));
  EXPECT_EQ(AromaticBonds(*m), 0);
}

TEST_F(Kekulize, NoAromaticBondsNothingChanges) {
  auto ethanol = MakeMol({u"C", u"C", u"O"}, {{1, 2, bcSingle}, {2, 3, bcSingle}});
  int32_t addedH = 7, without = 7;
  EXPECT_TRUE(KekulizeMolecule(ethanol.get(), true, addedH, without, 3, kekBySystem));
  EXPECT_EQ(addedH, 0);
  EXPECT_EQ(without, 0);
  EXPECT_EQ(ethanol->GetBond(1, 2), bcSingle);
  EXPECT_EQ(ethanol->GetBond(2, 3), bcSingle);
  EXPECT_TRUE(KekulizeMoleculeSimple(nullptr, false, 0, 0));
}

TEST_F(Kekulize, ComponentModeFailsWholeSystemModeKekulizesWhatItCan) {
  // Benzene (1-6) and, apart, a pyrrole without its hydrogen (7-11).
  auto build = [] {
    auto m = Ring({u"C", u"C", u"C", u"C", u"C", u"C"}, {1, 1, 1, 1, 1, 1});
    for (int i = 0; i < 5; ++i) m->AddAtom(i == 0 ? u"N" : u"C")->nH = i == 0 ? 0 : 1;
    for (int32_t a = 7; a <= 11; ++a) m->SetBond(a, a == 11 ? 7 : a + 1, bcAromatic, true);
    return m;
  };
  auto components = build();
  int32_t addedH = 0, without = 0;
  EXPECT_FALSE(KekulizeMolecule(components.get(), false, addedH, without, 0, 0));
  EXPECT_EQ(AromaticBonds(*components), 11);

  auto systems = build();
  EXPECT_TRUE(KekulizeMolecule(systems.get(), false, addedH, without, 0, kekBySystem));
  EXPECT_EQ(AromaticBonds(*systems), 5) << "the pyrrole stays aromatic";
  for (int32_t a = 1; a <= 6; ++a) EXPECT_EQ(Doubles(*systems, a), 1) << a;
}

TEST_F(Kekulize, BondsSetKeepsLargestNumbersFirst) {
  TBondsSet s;
  s.AddBond(5, 2, kbPending);
  s.AddBond(3, 4, kbPending);
  s.AddBond(2, 5, kbDouble); // present: stays pending
  s.AddBond(1, 6, kbSingle);
  EXPECT_EQ(s.Count(), 3);
  EXPECT_EQ(s.Contains(5, 2), kbPending);
  EXPECT_EQ(s.First(), (TBondsSet::TKey{3, 4}));
  s.SetBond(4, 3, 0);
  EXPECT_EQ(s.First(), (TBondsSet::TKey{2, 5}));
  TBondsSet other;
  other.AddBond(2, 5, kbDouble);
  other.AddBond(7, 8, kbSingle);
  s.Unite(other);
  EXPECT_EQ(s.Contains(2, 5), kbPending);
  EXPECT_EQ(s.Contains(8, 7), kbSingle);
  s.Subtract(other);
  EXPECT_EQ(s.Count(), 1);
  EXPECT_EQ(s.Contains(1, 6), kbSingle);
}

TEST_F(Kekulize, ValencesRiseThroughTheElementList) {
  EXPECT_EQ(NextValence(u"N ", 3), 5);
  EXPECT_EQ(NextValence(u"N ", 5), 0);
  EXPECT_EQ(NextValence(u"R ", 1), 2);
  EXPECT_EQ(NextValence(u"R ", 2), 3);
  EXPECT_EQ(NextValence(u"R ", 3), 0);
  EXPECT_EQ(NextValence(u"S ", 2), 4);
  EXPECT_EQ(NextValence(u"S ", 4), 6);
  // A sulfur with five bonds is raised to 6.
  auto m = MakeMol({u"S", u"C", u"C", u"C", u"C", u"C"},
                   {{1, 2, bcSingle}, {1, 3, bcSingle}, {1, 4, bcSingle}, {1, 5, bcSingle},
                    {1, 6, bcSingle}});
  auto copy = TAromaConvMolecule::MakeCopy(m.get());
  EXPECT_EQ(copy->GetHardValence(1), 6);
  EXPECT_EQ(copy->GetValence(2), 4);
  EXPECT_EQ(copy->GetPossibleLinks(1), 6);
}

// The published benzene with its six bonds written as aromatic (type 4).
std::string AromaticBenzene() {
  std::string t(sdtest::k_benzene);
  for (const char* kekule : {"  1  0  0  0  0\n", "  2  0  0  0  0\n"})
    for (size_t p; (p = t.find(kekule)) != std::string::npos;) t.replace(p, 3, "  4");
  return t;
}

TEST_F(Kekulize, MolfileTextComesBackKekulized) {
  const std::string text = AromaticBenzene();
  ASSERT_EQ(text.find("  2  0  0  0  0"), std::string::npos);
  auto m = MolfileTextToMol(text, 0);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(AromaticBonds(*m), 0);
  for (int32_t a = 1; a <= 6; ++a) {
    EXPECT_EQ(Doubles(*m, a), 1) << a;
    EXPECT_EQ(m->GetNH(a), 1) << a;
  }
  // Writing checks a copy: the aromatic molecule stays aromatic, the text is kekulized.
  auto aromatic = Ring({u"C", u"C", u"C", u"C", u"C", u"C"}, {1, 1, 1, 1, 1, 1});
  for (int32_t i = 0; i < 6; ++i) aromatic->AtomPtr(i)->X = i * 100;
  std::optional<std::string> written = MolToMolfileText(aromatic.get(), m2sAllowNoAtoms);
  ASSERT_TRUE(written.has_value());
  EXPECT_EQ(AromaticBonds(*aromatic), 6);
  EXPECT_EQ(written->find("  4  0  0  0  0\r\n"), std::string::npos) << *written;
}

TEST_F(Kekulize, LargeImpossibleSystemGivesUp) {
  // Thirty three-atom aromatic chains of bare carbons joined by single bonds: each needs a
  // hydrogen, three may be placed. Without a bound the three-atom candidates alone would
  // make 117,480 attempts.
  auto m = std::make_unique<TMolecule>();
  const int32_t units = 30;
  for (int32_t u = 0; u < units; ++u) {
    for (int32_t k = 0; k < 3; ++k) m->AddAtom(u"C")->nH = 0;
    const int32_t b = u * 3;
    m->SetBond(b + 1, b + 2, bcAromatic, true);
    m->SetBond(b + 2, b + 3, bcAromatic, true);
    if (u > 0) m->SetBond(b, b + 1, bcSingle, true);
  }
  int32_t addedH = 0, without = 0;
  EXPECT_FALSE(KekulizeMolecule(m.get(), true, addedH, without, 3, 0));
  EXPECT_EQ(AromaticBonds(*m), units * 2);
}

// Builds a molecule of aromatic bonds from its atoms (element, hydrogens) and bonds.
struct TGraphMol {
  std::unique_ptr<TMolecule> Mol = std::make_unique<TMolecule>();
  int32_t Add(std::u16string_view Name, int32_t H) {
    Mol->AddAtom(Name)->nH = static_cast<uint8_t>(H);
    return Mol->AtomsCount();
  }
  void Bond(int32_t A, int32_t B) { Mol->SetBond(A, B, bcAromatic, true); }
};

// A linear ladder of benzene rings joined by pyrrole rings (carbazole, indolo[3,2-b]carbazole
// and longer), its ring N-H hydrogens left out as toolkits write it aromatic: Pyrroles N
// atoms, 6 (Pyrroles + 1) carbons. The nitrogen atoms are returned in Nitrogens.
std::unique_ptr<TMolecule> PyrroleLadder(int32_t Pyrroles, std::vector<int32_t>& Nitrogens) {
  TGraphMol g;
  std::vector<std::array<int32_t, 6>> rings;
  for (int32_t r = 0; r <= Pyrroles; ++r) {
    std::array<int32_t, 6> b{};
    // Atoms 0-1 are fused to the pyrrole before, 3-4 to the one after.
    for (int32_t k = 0; k < 6; ++k) {
      const bool fused = (r > 0 && (k == 0 || k == 1)) || (r < Pyrroles && (k == 3 || k == 4));
      b[size_t(k)] = g.Add(u"C", fused ? 0 : 1);
    }
    for (int32_t k = 0; k < 6; ++k) g.Bond(b[size_t(k)], b[size_t((k + 1) % 6)]);
    rings.push_back(b);
  }
  Nitrogens.clear();
  for (int32_t r = 0; r < Pyrroles; ++r) {
    const std::array<int32_t, 6>&a = rings[size_t(r)], &b = rings[size_t(r) + 1];
    const int32_t n = g.Add(u"N", 0);
    Nitrogens.push_back(n);
    g.Bond(a[4], b[0]);
    g.Bond(n, a[3]);
    g.Bond(n, b[1]);
  }
  return std::move(g.Mol);
}

// Ladders whose every pyrrole ring has a Kekule form with 4n + 2 electrons of its own only
// with its N-H: the whole ladder's count (34 atoms, 34 electrons without any N-H) excuses
// none of them; placements are decided ring by ring, so that forty N-H cost forty rings.
TEST_F(Kekulize, EachRingTheFileMarksAromaticHoldsItsOwnElectrons) {
  for (int32_t pyrroles : {1, 4, 8, 12, 20, 40}) {
    SCOPED_TRACE(pyrroles);
    std::vector<int32_t> nitrogens;
    auto m = PyrroleLadder(pyrroles, nitrogens);
    auto before = TMolecule::MakeCopy(m.get());
    EXPECT_EQ(m->AtomsCount(), 7 * pyrroles + 6);
    TCountingNamer namer;
    TWorkBudget budget;
    ASSERT_EQ(KekulizeAromaticSystems(m.get(), namer.Fn(), budget), TKekuleAnswer::Done);
    EXPECT_EQ(GainedH(*before, *m), nitrogens) << "C" << 6 * pyrroles + 6 << "H"
                                               << 4 * pyrroles + 6 + pyrroles << "N" << pyrroles;
    EXPECT_EQ(namer.Calls, 0);
    EXPECT_EQ(AromaticBonds(*m), 0);
    // A few hundred steps a ring, not two to the power of the nitrogens.
    EXPECT_LT(WorkSteps::File - budget.Left(), 2000 * (pyrroles + 1));
  }
}

// Porphine (four pyrroles, four methine bridges; C20H14N4) written aromatic without its two
// N-H: its pyrrolenine rings hold 4n + 2 electrons only with the macrocycle (26 in all);
// the forms with none (24) or four N-H (isophlorin, 28) are not the drawn compound.
// Hexaphyrin(1.1.1.1.1.1) drawn the same way holds 30 electrons with none and 34 with
// four: two compounds, refused.
std::unique_ptr<TMolecule> Porphyrinoid(int32_t Pyrroles, std::vector<int32_t>& Nitrogens) {
  TGraphMol g;
  Nitrogens.clear();
  std::vector<std::array<int32_t, 5>> rings;
  for (int32_t r = 0; r < Pyrroles; ++r) {
    std::array<int32_t, 5> p{g.Add(u"N", 0), g.Add(u"C", 0), g.Add(u"C", 1), g.Add(u"C", 1),
                             g.Add(u"C", 0)};
    for (int32_t k = 0; k < 5; ++k) g.Bond(p[size_t(k)], p[size_t((k + 1) % 5)]);
    Nitrogens.push_back(p[0]);
    rings.push_back(p);
  }
  for (int32_t r = 0; r < Pyrroles; ++r) {
    const int32_t meso = g.Add(u"C", 1);
    g.Bond(rings[size_t(r)][4], meso);
    g.Bond(meso, rings[size_t((r + 1) % Pyrroles)][1]);
  }
  return std::move(g.Mol);
}

TEST_F(Kekulize, AMacrocycleCountsItsElectronsWhole) {
  std::vector<int32_t> nitrogens;
  auto porphine = Porphyrinoid(4, nitrogens);
  std::vector<int32_t> hydrogens;
  auto byHydrogens = [&](const TMolecule& M) {
    int32_t h = 0;
    for (int32_t a = 1; a <= M.AtomsCount(); ++a) h += M.GetNH(a);
    hydrogens.push_back(h);
    return std::u16string(u"H") + char16_t(u'0' + h);
  };
  ASSERT_EQ(Kekulized(porphine.get(), byHydrogens), TKekuleAnswer::Done);
  int32_t h = 0;
  for (int32_t a = 1; a <= porphine->AtomsCount(); ++a) h += porphine->GetNH(a);
  EXPECT_EQ(h, 14) << "C20H14N4";
  for (int32_t named : hydrogens) EXPECT_EQ(named, 14);

  auto hexaphyrin = Porphyrinoid(6, nitrogens);
  hydrogens.clear();
  EXPECT_EQ(Kekulized(hexaphyrin.get(), byHydrogens), TKekuleAnswer::Ambiguous);
  EXPECT_EQ(AromaticBonds(*hexaphyrin), 42);
}

// The matching alone, on graphs where an augmenting path must pass an odd cycle (blossom):
// corannulene, C60, fused rings with five- and seven-membered rings, each in 300 random
// atom orders; and small random graphs against every matching tried by hand.
std::vector<std::vector<int32_t>> AdjacencyOf(int32_t N,
                                              const std::vector<std::pair<int32_t, int32_t>>& E) {
  std::vector<std::vector<int32_t>> adj(static_cast<size_t>(N));
  for (auto [a, b] : E) {
    adj[size_t(a)].push_back(b);
    adj[size_t(b)].push_back(a);
  }
  return adj;
}

std::vector<std::pair<int32_t, int32_t>> Corannulene() {
  std::vector<std::pair<int32_t, int32_t>> e;
  // Hub 0-4, spokes 5-9, rim 10-19 (two per hexagon).
  for (int32_t i = 0; i < 5; ++i) {
    e.push_back({i, (i + 1) % 5});
    e.push_back({i, 5 + i});
    e.push_back({5 + i, 10 + 2 * i});
    e.push_back({10 + 2 * i, 11 + 2 * i});
    e.push_back({11 + 2 * i, 5 + (i + 1) % 5});
  }
  return e;
}

// C60 as the truncated icosahedron: one atom per directed edge of an icosahedron.
std::vector<std::pair<int32_t, int32_t>> Buckminsterfullerene() {
  std::vector<std::pair<int32_t, int32_t>> ico;
  for (int32_t i = 0; i < 5; ++i) {
    ico.push_back({0, 1 + i});
    ico.push_back({1 + i, 1 + (i + 1) % 5});
    ico.push_back({1 + i, 6 + i});
    ico.push_back({1 + i, 6 + (i + 1) % 5});
    ico.push_back({6 + i, 6 + (i + 1) % 5});
    ico.push_back({6 + i, 11});
  }
  auto adjacent = [&](int32_t a, int32_t b) {
    return std::any_of(ico.begin(), ico.end(), [&](auto p) {
      return (p.first == a && p.second == b) || (p.first == b && p.second == a);
    });
  };
  std::vector<std::pair<int32_t, int32_t>> dir;
  for (auto [a, b] : ico) {
    dir.push_back({a, b});
    dir.push_back({b, a});
  }
  std::vector<std::pair<int32_t, int32_t>> e;
  for (size_t i = 0; i < dir.size(); ++i)
    for (size_t j = i + 1; j < dir.size(); ++j) {
      const bool reverse = dir[i].first == dir[j].second && dir[i].second == dir[j].first;
      const bool around = dir[i].first == dir[j].first && adjacent(dir[i].second, dir[j].second);
      if (reverse || around) e.push_back({int32_t(i), int32_t(j)});
    }
  return e;
}

// Five- and seven-membered rings in a row, each sharing one bond with the next.
std::vector<std::pair<int32_t, int32_t>> OddRingRibbon() {
  std::vector<std::pair<int32_t, int32_t>> e{{0, 1}};
  int32_t next = 2, top = 0, bottom = 1;
  for (int32_t size : {5, 7, 5, 7}) {
    // From top over size - 2 new atoms to bottom; two new atoms in the middle form the
    // bond the next ring shares.
    std::vector<int32_t> path{top};
    for (int32_t k = 0; k < size - 2; ++k) path.push_back(next++);
    path.push_back(bottom);
    for (size_t k = 0; k + 1 < path.size(); ++k) e.push_back({path[k], path[k + 1]});
    const size_t half = (path.size() - 1) / 2;
    top = path[half];
    bottom = path[half + 1];
  }
  return e;
}

int32_t BruteForceMatching(const std::vector<std::pair<int32_t, int32_t>>& E, size_t From,
                           std::vector<bool>& Used) {
  int32_t best = 0;
  for (size_t k = From; k < E.size(); ++k) {
    auto [a, b] = E[k];
    if (Used[size_t(a)] || Used[size_t(b)]) continue;
    Used[size_t(a)] = Used[size_t(b)] = true;
    best = std::max(best, 1 + BruteForceMatching(E, k + 1, Used));
    Used[size_t(a)] = Used[size_t(b)] = false;
  }
  return best;
}

TEST(KekuleMatching, OddCyclesInFusedRingsInEveryAtomOrder) {
  struct Case {
    const char* Name;
    int32_t Atoms;
    std::vector<std::pair<int32_t, int32_t>> Bonds;
  };
  const Case cases[] = {{"corannulene", 20, Corannulene()},
                        {"C60", 60, Buckminsterfullerene()},
                        {"5-7-5-7 ribbon", 18, OddRingRibbon()}};
  std::mt19937 random(20261214);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    int32_t atoms = c.Atoms;
    for (auto [a, b] : c.Bonds) atoms = std::max({atoms, a + 1, b + 1});
    if (atoms <= 20) {
      std::vector<bool> used(size_t(atoms), false);
      ASSERT_EQ(2 * BruteForceMatching(c.Bonds, 0, used), atoms) << "a Kekule structure exists";
    }
    for (int32_t round = 0; round < 300; ++round) {
      std::vector<int32_t> order(static_cast<size_t>(atoms));
      for (int32_t i = 0; i < atoms; ++i) order[size_t(i)] = i;
      for (int32_t i = atoms - 1; i > 0; --i)
        std::swap(order[size_t(i)], order[random() % uint32_t(i + 1)]);
      std::vector<std::pair<int32_t, int32_t>> bonds;
      for (auto [a, b] : c.Bonds) bonds.push_back({order[size_t(a)], order[size_t(b)]});
      std::shuffle(bonds.begin(), bonds.end(), random);
      const auto adj = AdjacencyOf(atoms, bonds);
      std::vector<int32_t> mate;
      TWorkBudget budget;
      ASSERT_EQ(MaximumMatching(adj, mate, budget), atoms / 2) << "round " << round;
      for (int32_t v = 0; v < atoms; ++v) {
        const int32_t w = mate[size_t(v)];
        ASSERT_GE(w, 0);
        ASSERT_EQ(mate[size_t(w)], v);
        ASSERT_NE(std::find(adj[size_t(v)].begin(), adj[size_t(v)].end(), w), adj[size_t(v)].end());
      }
    }
  }
  // Small random graphs: as many pairs as the best matching tried edge by edge.
  for (int32_t round = 0; round < 300; ++round) {
    const int32_t atoms = 4 + int32_t(random() % 9);
    std::vector<std::pair<int32_t, int32_t>> bonds;
    for (int32_t a = 0; a < atoms; ++a)
      for (int32_t b = a + 1; b < atoms; ++b)
        if (random() % 4 == 0) bonds.push_back({a, b});
    std::vector<bool> used(size_t(atoms), false);
    std::vector<int32_t> mate;
    TWorkBudget budget;
    ASSERT_EQ(MaximumMatching(AdjacencyOf(atoms, bonds), mate, budget),
              BruteForceMatching(bonds, 0, used))
        << "round " << round;
  }
}

// The matching's own work is paid from the budget: C60 within what its trial alone costs
// is refused.
TEST_F(Kekulize, TheMatchingSpendsFromTheBudget) {
  const auto bonds = Buckminsterfullerene();
  std::vector<int32_t> mate;
  TWorkBudget generous;
  ASSERT_EQ(MaximumMatching(AdjacencyOf(60, bonds), mate, generous), 30);
  const int64_t cost = WorkSteps::File - generous.Left();
  EXPECT_GT(cost, 60);
  TWorkBudget short_(cost - 1);
  EXPECT_EQ(MaximumMatching(AdjacencyOf(60, bonds), mate, short_), -1);
  // Through the kekulization: the trial's own 60 steps and no more.
  auto c60 = std::make_unique<TMolecule>();
  for (int32_t i = 0; i < 60; ++i) c60->AddAtom(u"C")->nH = 0;
  for (auto [a, b] : bonds) c60->SetBond(a + 1, b + 1, bcAromatic, true);
  TWorkBudget trialOnly(60);
  EXPECT_EQ(KekulizeAromaticSystems(c60.get(), trialOnly), TKekuleAnswer::OverBudget);
  TWorkBudget enough;
  EXPECT_EQ(KekulizeAromaticSystems(c60.get(), enough), TKekuleAnswer::Done);
  EXPECT_EQ(AromaticBonds(*c60), 0);
  for (int32_t a = 1; a <= 60; ++a) EXPECT_EQ(Doubles(*c60, a), 1) << a;
}

// The matching's own work, counted by hand for graphs the greedy start cannot finish: each
// vertex the greedy start looks at pays itself and its bonds; each search for an augmenting
// path pays its working sets (a step a vertex), each vertex it takes from its queue itself and
// its bonds, and each blossom it contracts a step a vertex.
TEST_F(Kekulize, TheMatchingPaysEachVertexAndBondItLooksAt) {
  const auto bond = WorkSteps::PerRingSearchBond;
  const struct {
    const char* Name;
    std::vector<std::vector<int32_t>> Adj;
    int32_t Pairs;
    int64_t Spent;
  } rows[] = {
      // b(0)-c(1), a(2)-b, c-d(3): greedy pairs b-c and leaves a and d; the path from a
      // goes a, c (b's mate), and ends on d.
      {"a path of four, its middle paired first",
       {{1, 2}, {0, 3}, {0}, {1}},
       2,
       bond * (4 + 2 * 3) + bond * (4 + (1 + 1) + (1 + 2))},
      // The ring 0-1-2-3-4 with 5 on 0: greedy pairs 0-1 and 2-3; from 4 the search meets
      // the odd ring at 2-1, contracts it (base 4) and ends on 5 from 0, having taken 4, 2,
      // 1 and 0 from its queue.
      {"a five-ring with a tail",
       {{1, 4, 5}, {0, 2}, {1, 3}, {2, 4}, {3, 0}, {0}},
       3,
       bond * (6 + 2 * 6) + bond * (6 + (1 + 2) + (1 + 2) + 6 + (1 + 2) + (1 + 3))},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Name);
    std::vector<int32_t> mate;
    TWorkBudget budget;
    EXPECT_EQ(MaximumMatching(r.Adj, mate, budget), r.Pairs);
    EXPECT_EQ(budget.SpentOn(TWorkKind::Rings), r.Spent);
    EXPECT_EQ(budget.Used(), r.Spent);
  }
}

// The kekulization's own steps, counted from each drawing (ring atoms drawn aromatic, their
// ring N-H left out as an aromatic drawing leaves it): the search of the rings of five to seven
// atoms (each atom it enters, itself and its two bonds: from each atom every path of up to seven
// atoms through higher numbers, around a ring numbered in order both ways from atom 1 and
// upwards from the others), the search of where each atom's bonds
// lie (a step an atom, and each neighbour it enters but the one it came from: 2 bonds less the
// tree's atoms - 1), each trial form (a step an atom of the system, and its matching: each free
// atom and its bonds among the free atoms), each ring check as a hydrogen place is decided
// (one, and one a ring decided there), and the answer written (PerPlacedAtom an atom).
// Two placements cost their molecules (PerPlacedAtom an atom each) and their comparison,
// whose price molequal's tests count; with a namer, also their invariants (PerPlacedAtom an
// atom a round) and the search of bonds whose double bond could take an E or Z (a step an
// atom, and each neighbour looked at going round the ring the other way).
TEST_F(Kekulize, TheRingsPayEachAtomAndBondTheyLookAt) {
  const auto bond = WorkSteps::PerRingSearchBond, trial = WorkSteps::PerTrialFormAtom,
             check = WorkSteps::PerRingCheck, placed = WorkSteps::PerPlacedAtom;
  // A ring of n atoms: its small rings sought, and where its bonds lie, n + 2n - (n - 1).
  auto smallRings = [&](int64_t N) {
    int64_t entered = 1 + 2 * std::min<int64_t>(N - 1, 6);
    for (int64_t a = 2; a <= N; ++a) entered += 1 + std::min<int64_t>(N - a, 6);
    return bond * (1 + 2) * entered;
  };
  auto bondsOfRing = [&](int64_t N) { return smallRings(N) + bond * (N + 2 * N - (N - 1)); };
  // The two placements of imidazole's hydrogen (N1 or N3), as molecules, compared.
  auto imidazole = [] { return Ring({u"N", u"C", u"N", u"C", u"C"}, {0, 1, 0, 1, 1}); };
  auto placedAt = [&](int32_t Atom) {
    auto m = imidazole();
    ++m->AtomPtr(Atom - 1)->nH;
    return m;
  };
  auto n1 = placedAt(1), n3 = placedAt(3);
  TWorkBudget comparison;
  {
    const TWorkBudget::TStage rings(comparison, TWorkKind::Rings);
    ASSERT_TRUE(n1->Equal(n3.get(), false, comparison));
  }
  const int64_t compared = comparison.SpentOn(TWorkKind::Rings);
  ASSERT_GT(compared, 0);
  // Imidazole's hydrogen places decided: N1 twice (with and without), N3 twice after each
  // N1 that holds (both do), where the ring is decided: 2 * 1 + 4 * (1 + 1).
  const int64_t imidazoleChecks = check * (2 * 1 + 4 * (1 + 1));
  // Its two trial forms, each with four free atoms joined by three bonds.
  const int64_t imidazoleTrials = 2 * (trial * 5 + bond * (4 + 2 * 3));
  const struct {
    const char* Name;
    std::unique_ptr<TMolecule> Mol;
    bool Named;
    int64_t Spent;
  } rows[] = {
      {"benzene", Ring({u"C", u"C", u"C", u"C", u"C", u"C"}, {1, 1, 1, 1, 1, 1}), false,
       bondsOfRing(6) + trial * 6 + bond * (6 + 2 * 6) + placed * 6},
      // Pyrrole: one place; with its hydrogen the ring holds six electrons, without it five.
      // Its one form: the four carbons free, joined by three bonds.
      {"pyrrole", Ring({u"N", u"C", u"C", u"C", u"C"}, {0, 1, 1, 1, 1}), false,
       bondsOfRing(5) + check * 2 * (1 + 1) + trial * 5 + bond * (4 + 2 * 3) + placed * 5},
      {"imidazole", imidazole(), false,
       bondsOfRing(5) + imidazoleChecks + imidazoleTrials + placed * 5 + 2 * placed * 5 +
           compared},
      // A ten-ring with a pyrrole-type N, no ring of five to seven atoms: a macrocycle. Each
      // of its bonds is searched for the smallest ring through it (a step an atom, 2 looks at
      // A and at each of the seven atoms after it, and at the last 1 or 2 as its neighbours
      // come: 2 for the bonds 1-10 and 9-10); each of the two placements pays the ring's
      // electrons counted (one check, then the ring's atoms); only the one without the
      // hydrogen holds ten, and is tried.
      {"aza[10]annulene", Ring({u"N", u"C", u"C", u"C", u"C", u"C", u"C", u"C", u"C", u"C"},
                               {0, 1, 1, 1, 1, 1, 1, 1, 1, 1}),
       false,
       bondsOfRing(10) + bond * (10 * (10 + 2 + 2 * 7 + 1) + 1 + 1) + check * 2 * 1 +
           trial * 2 * 10 + trial * 10 + bond * (10 + 2 * 10) + placed * 10},
      // Named: each placement's invariants in two rounds (the second tells no more atoms
      // apart), and each ring bond's search round the ring the other way: 1 + 2 + 2 looks,
      // and at the last atom 1 or 2 as its neighbours come (B first: bonds 1-2, 2-3, 3-4).
      {"imidazole named", imidazole(), true,
       bondsOfRing(5) + imidazoleChecks + imidazoleTrials + placed * 5 + 2 * placed * 5 +
           compared + 2 * 2 * placed * 5 + bond * (5 + 5 * (1 + 2 + 2) + 1 + 2 + 1 + 1 + 2)},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Name);
    TWorkBudget budget;
    int32_t names = 0;
    const TStdInchiOf namer = [&](const TMolecule&) {
      ++names;
      return std::u16string(u"InChI=1S/C3H4N2/c1-2-5-3-4-1/h1-3H,(H,4,5)");
    };
    ASSERT_EQ(KekulizeAromaticSystems(r.Mol.get(), r.Named ? namer : nullptr, budget),
              TKekuleAnswer::Done);
    EXPECT_EQ(AromaticBonds(*r.Mol), 0);
    EXPECT_EQ(names, 0) << "one compound however its hydrogen sits: no name asked";
    EXPECT_EQ(budget.SpentOn(TWorkKind::Rings), r.Spent);
    EXPECT_EQ(budget.Used(), r.Spent);
  }
}

// ---- Aromatic bonds off rings ----

// A drawing as a file gives it, read by the MOL reader (its hydrogens counted as the reader
// counts them): atoms along a zigzag, the bonds given.
std::unique_ptr<TMolecule> Drawn(const std::vector<const char*>& Symbols,
                                 const std::vector<ctftest::TFileBond>& Bonds,
                                 std::string_view Props = {}) {
  std::vector<ctftest::TFileAtom> atoms;
  for (size_t i = 0; i < Symbols.size(); ++i)
    atoms.push_back({1.3 * static_cast<double>(i), i % 2 == 0 ? 0.0 : 0.75, Symbols[i]});
  ctftest::TTextIn in(ctftest::MolFile2000(atoms, Bonds, Props));
  return TSDFMolecule::Read(in.F);
}

int32_t Hydrogens(const TMolecule& M) {
  int32_t h = 0;
  for (int32_t a = 1; a <= M.AtomsCount(); ++a) h += M.GetNH(a);
  return h;
}

// The drawing kekulized, named by a counting namer: where the answer is not Done the molecule
// stays as drawn (its aromatic bonds and hydrogens); where it is, no aromatic bond is left, the
// molecule has the hydrogens of its published formula and no name was asked (one form each).
// The molecule kekulized, or nullptr where refused; the drawing as it was into Before.
std::unique_ptr<TMolecule> KekulizedOrAsDrawn(const std::vector<const char*>& Atoms,
                                              const std::vector<ctftest::TFileBond>& Bonds,
                                              std::string_view Props, TKekuleAnswer Answer,
                                              int32_t PublishedHydrogens,
                                              std::unique_ptr<TMolecule>& Before) {
  std::unique_ptr<TMolecule> m = Drawn(Atoms, Bonds, Props);
  if (!m) {
    ADD_FAILURE() << "not read";
    return nullptr;
  }
  Before = TMolecule::MakeCopy(m.get());
  TCountingNamer namer;
  EXPECT_EQ(Kekulized(m.get(), namer.Fn()), Answer);
  if (Answer != TKekuleAnswer::Done) {
    EXPECT_EQ(AromaticBonds(*m), AromaticBonds(*Before));
    EXPECT_EQ(Hydrogens(*m), Hydrogens(*Before));
    return nullptr;
  }
  EXPECT_EQ(AromaticBonds(*m), 0);
  EXPECT_EQ(Hydrogens(*m), PublishedHydrogens);
  EXPECT_EQ(namer.Calls, 0);
  return m;
}

// Bonds drawn aromatic outside every ring: each of their atoms gets one double bond among
// its aromatic bonds, the hydrogens the reader counted for a single bond given up for it
// (published formulas); where no Kekule form gives every such atom one (an odd chain, a
// methyl drawn aromatic on a ring) or the toolkits read the drawing as different compounds
// (a cation, a ring atom whose ring is not drawn aromatic through it), the answer names why
// and the molecule stays as drawn.
TEST_F(Kekulize, AromaticBondsOffRingsGetADoubleBondOrAreRefused) {
  using B = ctftest::TFileBond;
  const std::vector<B> benzene = {{1, 2, 4}, {2, 3, 4}, {3, 4, 4}, {4, 5, 4}, {5, 6, 4}, {6, 1, 4}};
  auto with = [](std::vector<B> Bonds, std::initializer_list<B> More) {
    Bonds.insert(Bonds.end(), More);
    return Bonds;
  };
  const std::vector<const char*> c6 = {"C", "C", "C", "C", "C", "C"};
  auto plus = [](std::vector<const char*> A, std::initializer_list<const char*> More) {
    A.insert(A.end(), More);
    return A;
  };
  struct Case {
    const char* Name;
    std::vector<const char*> Atoms;
    std::vector<B> Bonds;
    const char* Props;
    TKekuleAnswer Answer;
    int32_t Hydrogens; // of the published formula, where Done
  } cases[] = {
      {"ethene C:C", {"C", "C"}, {{1, 2, 4}}, "", TKekuleAnswer::Done, 4},
      {"buta-1,3-diene", {"C", "C", "C", "C"}, {{1, 2, 4}, {2, 3, 4}, {3, 4, 4}}, "",
       TKekuleAnswer::Done, 6},
      {"acrolein", {"C", "C", "C", "O"}, {{1, 2, 4}, {2, 3, 4}, {3, 4, 4}}, "",
       TKekuleAnswer::Done, 4},
      {"propenethial", {"C", "C", "C", "S"}, {{1, 2, 4}, {2, 3, 4}, {3, 4, 4}}, "",
       TKekuleAnswer::Done, 4},
      {"styrene, its vinyl and the bond to it aromatic", plus(c6, {"C", "C"}),
       with(benzene, {{1, 7, 4}, {7, 8, 4}}), "", TKekuleAnswer::Done, 8},
      {"biphenyl, the bond between the rings aromatic", plus(c6, {"C", "C", "C", "C", "C", "C"}),
       with(benzene, {{7, 8, 4}, {8, 9, 4}, {9, 10, 4}, {10, 11, 4}, {11, 12, 4}, {12, 7, 4},
                      {1, 7, 4}}),
       "", TKekuleAnswer::Done, 10},
      {"propene drawn C:C:C", {"C", "C", "C"}, {{1, 2, 4}, {2, 3, 4}}, "",
       TKekuleAnswer::NoChainForm, 0},
      {"penta-1,3-diene drawn C:C:C:C:C", {"C", "C", "C", "C", "C"},
       {{1, 2, 4}, {2, 3, 4}, {3, 4, 4}, {4, 5, 4}}, "", TKekuleAnswer::NoChainForm, 0},
      {"toluene, the methyl's bond aromatic", plus(c6, {"C"}), with(benzene, {{1, 7, 4}}), "",
       TKekuleAnswer::NoChainForm, 0},
      {"acetophenone, the methyl's bond aromatic too", plus(c6, {"C", "O", "C"}),
       with(benzene, {{1, 7, 4}, {7, 8, 4}, {7, 9, 4}}), "", TKekuleAnswer::NoChainForm, 0},
      {"nitroethene", {"C", "C", "N", "O", "O"}, {{1, 2, 4}, {2, 3, 4}, {3, 4, 4}, {3, 5, 1}},
       "M  CHG  2   3   1   5  -1\n", TKekuleAnswer::ChainReadDifferently, 0},
      {"fulvene, its exocyclic bond aromatic", {"C", "C", "C", "C", "C", "C"},
       {{1, 2, 1}, {2, 3, 2}, {3, 4, 1}, {4, 5, 2}, {5, 1, 1}, {1, 6, 4}}, "",
       TKekuleAnswer::ChainReadDifferently, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::unique_ptr<TMolecule> drawn;
    const std::unique_ptr<TMolecule> m =
        KekulizedOrAsDrawn(c.Atoms, c.Bonds, c.Props, c.Answer, c.Hydrogens, drawn);
    if (!m) continue;
    for (int32_t a = 1; a <= m->AtomsCount(); ++a)
      for (const TNeighbour& e : drawn->AtomPtr(a - 1)->NB)
        if (e.N > 0 && IsAromaticBond(e.Conn)) {
          EXPECT_EQ(Doubles(*m, a), 1) << a;
          break;
        }
  }
}

// A bond from an aromatic ring typed 4 to an atom out of it. Where that atom's bonds fill its
// valence and it gives a ring a lone pair (N, P of three bonds, O, S, Se of two, B of three) or
// has a double or triple bond of its own, the bond stays single and the ring keeps its own
// double bonds: the compounds RDKit and Open Babel both read (published formulas). Where the
// atom has no lone pair to give (a tert-butyl's carbon, chlorine), readers give it the double
// bond the ring cannot spare: NoChainForm. Where its hydrogens gave way to the double bond (a
// hydroxyl's, a lactam's C=O typed 4 with the ring's N-H left out), the double bond out and the
// single bond leave the ring atoms of opposite parity, so that readers read other compounds:
// refused by name, NoChainForm where the double bond out has no form at all (phenol).
TEST_F(Kekulize, BondsFromARingToAFullAtomStaySingleOthersAreReadBothWaysAndRefused) {
  using B = ctftest::TFileBond;
  const std::vector<B> benzene = {{1, 2, 4}, {2, 3, 4}, {3, 4, 4}, {4, 5, 4}, {5, 6, 4}, {6, 1, 4}};
  auto with = [](std::vector<B> Bonds, std::initializer_list<B> More) {
    Bonds.insert(Bonds.end(), More);
    return Bonds;
  };
  auto phenyl = [](std::initializer_list<const char*> More) {
    std::vector<const char*> a = {"C", "C", "C", "C", "C", "C"};
    a.insert(a.end(), More);
    return a;
  };
  struct Case {
    const char* Name;
    std::vector<const char*> Atoms;
    std::vector<B> Bonds;
    TKekuleAnswer Answer;
    int32_t Hydrogens; // of the published formula, where Done
  } cases[] = {
      {"anisole", phenyl({"O", "C"}), with(benzene, {{1, 7, 4}, {7, 8, 1}}), TKekuleAnswer::Done,
       8},
      {"N,N-dimethylaniline", phenyl({"N", "C", "C"}),
       with(benzene, {{1, 7, 4}, {7, 8, 1}, {7, 9, 1}}), TKekuleAnswer::Done, 11},
      {"phenylboronic acid", phenyl({"B", "O", "O"}),
       with(benzene, {{1, 7, 4}, {7, 8, 1}, {7, 9, 1}}), TKekuleAnswer::Done, 7},
      {"dimethylphenylphosphine", phenyl({"P", "C", "C"}),
       with(benzene, {{1, 7, 4}, {7, 8, 1}, {7, 9, 1}}), TKekuleAnswer::Done, 11},
      {"thioanisole", phenyl({"S", "C"}), with(benzene, {{1, 7, 4}, {7, 8, 1}}),
       TKekuleAnswer::Done, 8},
      {"methyl phenyl selenide", phenyl({"Se", "C"}), with(benzene, {{1, 7, 4}, {7, 8, 1}}),
       TKekuleAnswer::Done, 8},
      {"diphenyl ether, both bonds to O aromatic", phenyl({"O", "C", "C", "C", "C", "C", "C"}),
       with(benzene, {{1, 7, 4},
                      {7, 8, 4},
                      {8, 9, 4},
                      {9, 10, 4},
                      {10, 11, 4},
                      {11, 12, 4},
                      {12, 13, 4},
                      {13, 8, 4}}),
       TKekuleAnswer::Done, 10},
      {"methyl phenyl sulfone", phenyl({"S", "O", "O", "C"}),
       with(benzene, {{1, 7, 4}, {7, 8, 2}, {7, 9, 2}, {7, 10, 1}}), TKekuleAnswer::Done, 8},
      {"benzonitrile", phenyl({"C", "N"}), with(benzene, {{1, 7, 4}, {7, 8, 3}}),
       TKekuleAnswer::Done, 5},
      {"N-phenylmorpholine, the N in its own ring", phenyl({"N", "C", "C", "O", "C", "C"}),
       with(benzene,
            {{1, 7, 4}, {7, 8, 1}, {8, 9, 1}, {9, 10, 1}, {10, 11, 1}, {11, 12, 1}, {12, 7, 1}}),
       TKekuleAnswer::Done, 13},
      {"tert-butylbenzene", phenyl({"C", "C", "C", "C"}),
       with(benzene, {{1, 7, 4}, {7, 8, 1}, {7, 9, 1}, {7, 10, 1}}), TKekuleAnswer::NoChainForm, 0},
      {"chlorobenzene", phenyl({"Cl"}), with(benzene, {{1, 7, 4}}), TKekuleAnswer::NoChainForm, 0},
      {"phenol", phenyl({"O"}), with(benzene, {{1, 7, 4}}), TKekuleAnswer::NoChainForm, 0},
      {"2-pyridone, its C=O typed 4 and its N-H left out",
       {"N", "C", "C", "C", "C", "C", "O"},
       with(benzene, {{2, 7, 4}}),
       TKekuleAnswer::ExocyclicReadDifferently,
       0},
      {"2-hydroxypyridine, its C-O typed 4",
       {"N", "C", "C", "C", "C", "C", "O"},
       with(benzene, {{2, 7, 4}}),
       TKekuleAnswer::ExocyclicReadDifferently,
       0},
      {"4-pyridone, its C=O typed 4 and its N-H left out",
       {"N", "C", "C", "C", "C", "C", "O"},
       with(benzene, {{4, 7, 4}}),
       TKekuleAnswer::ExocyclicReadDifferently,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::unique_ptr<TMolecule> drawn;
    const std::unique_ptr<TMolecule> m =
        KekulizedOrAsDrawn(c.Atoms, c.Bonds, "", c.Answer, c.Hydrogens, drawn);
    if (!m) continue;
    EXPECT_TRUE(IsSingle(Order(*m, 1, 7)));
    for (int32_t a = 1; a <= 6; ++a) EXPECT_EQ(Doubles(*m, a), 1) << a;
  }
}

// The corrole trianion of a gallium(III) salt as RDKit draws it aromatic: one pyrrolenine ring
// keeps its C=C drawn double, out of the aromatic system, which so holds 24 pi electrons (three
// N- of two, seventeen carbons and the imine N of one); its inner ring of fifteen atoms (the
// path through the four N) holds 18. A macrocycle is judged by that ring: the salt is its
// molecule, C19H11N4(3-) beside Ga(3+), no hydrogen placed.
TEST_F(Kekulize, AMacrocycleIsJudgedByItsInnerRing) {
  TGraphMol g;
  std::vector<std::array<int32_t, 5>> rings;
  for (int32_t r = 0; r < 4; ++r) {
    std::array<int32_t, 5> p{g.Add(u"N", 0), g.Add(u"C", 0), g.Add(u"C", 1), g.Add(u"C", 1),
                             g.Add(u"C", 0)};
    if (r > 0) g.Mol->AtomPtr(p[0] - 1)->Charge = -1;
    g.Bond(p[4], p[0]);
    g.Bond(p[0], p[1]);
    if (r == 0) {
      g.Mol->SetBond(p[1], p[2], bcSingle, true);
      g.Mol->SetBond(p[2], p[3], bcDouble, true);
      g.Mol->SetBond(p[3], p[4], bcSingle, true);
    } else {
      g.Bond(p[1], p[2]);
      g.Bond(p[2], p[3]);
      g.Bond(p[3], p[4]);
    }
    rings.push_back(p);
  }
  for (int32_t r = 0; r < 3; ++r) {
    const int32_t meso = g.Add(u"C", 1);
    g.Bond(rings[size_t(r)][4], meso);
    g.Bond(meso, rings[size_t(r + 1)][1]);
  }
  g.Bond(rings[3][4], rings[0][1]);
  g.Mol->AtomPtr(g.Add(u"GA", 0) - 1)->Charge = 3;
  const std::unique_ptr<TMolecule> drawn = TMolecule::MakeCopy(g.Mol.get());
  TCountingNamer namer;
  ASSERT_EQ(Kekulized(g.Mol.get(), namer.Fn()), TKekuleAnswer::Done);
  EXPECT_EQ(GainedH(*drawn, *g.Mol), std::vector<int32_t>{});
  EXPECT_EQ(AromaticBonds(*g.Mol), 0);
  for (const auto& p : rings)
    for (int32_t a : p)
      if (g.Mol->AtomPtr(a - 1)->Charge == 0) {
        EXPECT_EQ(Doubles(*g.Mol, a), 1) << a;
      }
}

// Two porphines joined at a meso carbon by a bond typed 4, one aromatic system with two inner
// rings: each holds its own 18 electrons, so that each porphine takes two of the four N-H
// (C40H26N8), never none in one and four in the other.
TEST_F(Kekulize, EachInnerRingOfAMacrocycleArrayHoldsItsOwnElectrons) {
  std::vector<int32_t> first, second;
  std::unique_ptr<TMolecule> m = Porphyrinoid(4, first);
  const std::unique_ptr<TMolecule> other = Porphyrinoid(4, second);
  const int32_t half = m->AtomsCount();
  for (int32_t a = 1; a <= half; ++a)
    m->AddAtom(other->AtomPtr(a - 1)->Name)->nH = other->AtomPtr(a - 1)->nH;
  for (int32_t a = 1; a <= half; ++a)
    for (const TNeighbour& e : other->AtomPtr(a - 1)->NB)
      if (e.N > a) m->SetBond(half + a, half + e.N, e.Conn, true);
  // Each one's last methine carbon gives its hydrogen to the bond.
  m->AtomPtr(half - 1)->nH = 0;
  m->AtomPtr(2 * half - 1)->nH = 0;
  m->SetBond(half, 2 * half, bcAromatic, true);
  auto byHalves = [&](const TMolecule& M) {
    int32_t h[2] = {0, 0};
    for (int32_t n : first) h[0] += M.GetNH(n);
    for (int32_t n : second) h[1] += M.GetNH(half + n);
    return std::u16string(u"NH ") + char16_t(u'0' + h[0]) + u' ' + char16_t(u'0' + h[1]);
  };
  ASSERT_EQ(Kekulized(m.get(), byHalves), TKekuleAnswer::Done);
  EXPECT_EQ(byHalves(*m), u"NH 2 2");
  EXPECT_EQ(Hydrogens(*m), 26) << "C40H26N8";
}

// 5,6-Dimethoxy-[1,2,5]oxadiazolo[3,4-b]pyrazine drawn aromatic: its four ring N could take
// hydrogens, but drawn as it is every ring holds six electrons; a hydrogen placed would leave
// its ring with seven or eight. It is its molecule, no hydrogen placed and no name asked.
TEST_F(Kekulize, ARingSystemWithNoHydrogenToPlaceKeepsNone) {
  TGraphMol g;
  // The pyrazine ring C1 N2 C3 C4 N5 C6, the oxadiazole C3 N7 O8 N9 C4, a methoxy on C1, C6.
  const int32_t c1 = g.Add(u"C", 0), n2 = g.Add(u"N", 0), c3 = g.Add(u"C", 0),
                c4 = g.Add(u"C", 0), n5 = g.Add(u"N", 0), c6 = g.Add(u"C", 0),
                n7 = g.Add(u"N", 0), o8 = g.Add(u"O", 0), n9 = g.Add(u"N", 0);
  for (auto [a, b] : {std::pair{c1, n2}, {n2, c3}, {c3, c4}, {c4, n5}, {n5, c6}, {c6, c1},
                      {c3, n7}, {n7, o8}, {o8, n9}, {n9, c4}})
    g.Bond(a, b);
  for (int32_t ring : {c1, c6}) {
    const int32_t o = g.Add(u"O", 0), me = g.Add(u"C", 3);
    g.Mol->SetBond(ring, o, bcSingle, true);
    g.Mol->SetBond(o, me, bcSingle, true);
  }
  const std::unique_ptr<TMolecule> drawn = TMolecule::MakeCopy(g.Mol.get());
  TCountingNamer namer;
  ASSERT_EQ(Kekulized(g.Mol.get(), namer.Fn()), TKekuleAnswer::Done);
  EXPECT_EQ(GainedH(*drawn, *g.Mol), std::vector<int32_t>{}) << "C6H6N4O3";
  EXPECT_EQ(namer.Calls, 0);
  EXPECT_EQ(AromaticBonds(*g.Mol), 0);
}

// Every Kekule form of porphine (C20H14N4) drawn aromatic without its N-H: the macrocycle's
// bonds of the methine bridges (in no ring of seven atoms or fewer) take an E or Z where
// double. Every placement of the two N-H and, in each, every set of double bonds among those
// bonds is named once, as a search of all perfect matchings here finds them; where every name
// is the same the answer is Done, where one differs in its double-bond layer FormsDiffer,
// elsewhere Ambiguous; the names are paid before they are asked, so a budget one step short of
// them refuses the file.
// The bonds of Porphyrinoid's methine carbons (its last Pyrroles atoms).
std::set<std::pair<int32_t, int32_t>> BridgeBonds(const TMolecule& M, int32_t Pyrroles) {
  std::set<std::pair<int32_t, int32_t>> r;
  const int32_t firstMethine = M.AtomsCount() - Pyrroles + 1;
  for (int32_t a = 1; a <= M.AtomsCount(); ++a)
    for (int32_t b = std::max(a + 1, firstMethine); b <= M.AtomsCount(); ++b)
      if (M.GetBond(a, b) != 0) r.insert({a, b});
  return r;
}

// A form's place in the comparison: its N-H and its double bonds among Bridges.
std::string FormSignature(const TMolecule& M, const std::set<std::pair<int32_t, int32_t>>& Bridges,
                          const std::vector<int32_t>& Nitrogens) {
  std::string s = "H";
  for (int32_t n : Nitrogens)
    if (M.GetNH(n) > 0) s += " " + std::to_string(n);
  s += " /b";
  for (auto [a, b] : Bridges)
    if (IsDouble(Order(M, a, b))) s += " " + std::to_string(a) + "=" + std::to_string(b);
  return s;
}

// Every perfect matching of the graph's bonds among the atoms Free (by atom), projected.
void AllMatchings(const std::vector<std::pair<int32_t, int32_t>>& Bonds, std::vector<bool>& Free,
                  std::vector<std::pair<int32_t, int32_t>>& Chosen,
                  const std::function<void()>& Found) {
  int32_t first = 0;
  for (size_t a = 1; a < Free.size() && first == 0; ++a)
    if (Free[a]) first = static_cast<int32_t>(a);
  if (first == 0) return Found();
  for (auto [a, b] : Bonds) {
    if ((a != first && b != first) || !Free[size_t(a)] || !Free[size_t(b)]) continue;
    Free[size_t(a)] = Free[size_t(b)] = false;
    Chosen.push_back({a, b});
    AllMatchings(Bonds, Free, Chosen, Found);
    Chosen.pop_back();
    Free[size_t(a)] = Free[size_t(b)] = true;
  }
}

TEST_F(Kekulize, EveryFormAndPlacementOfAMacrocycleIsNamedOnce) {
  std::vector<int32_t> nitrogens;
  const auto drawn = Porphyrinoid(4, nitrogens);
  const std::set<std::pair<int32_t, int32_t>> bridges = BridgeBonds(*drawn, 4);
  ASSERT_EQ(bridges.size(), 8u) << "the methine carbons' bonds";
  std::vector<std::pair<int32_t, int32_t>> bonds;
  for (int32_t a = 1; a <= drawn->AtomsCount(); ++a)
    for (int32_t b = a + 1; b <= drawn->AtomsCount(); ++b)
      if (drawn->GetBond(a, b) != 0) bonds.push_back({a, b});
  // Two N-H on any two of the four nitrogens (cis and trans, both 26 pi electrons).
  std::set<std::string> expected;
  for (size_t i = 0; i < nitrogens.size(); ++i)
    for (size_t j = i + 1; j < nitrogens.size(); ++j) {
      std::vector<bool> free(size_t(drawn->AtomsCount()) + 1, true);
      free[0] = false;
      free[size_t(nitrogens[i])] = free[size_t(nitrogens[j])] = false;
      std::vector<std::pair<int32_t, int32_t>> chosen;
      AllMatchings(bonds, free, chosen, [&] {
        auto form = TMolecule::MakeCopy(drawn.get());
        ++form->AtomPtr(nitrogens[i] - 1)->nH;
        ++form->AtomPtr(nitrogens[j] - 1)->nH;
        for (auto [a, b] : chosen) form->SetBond(a, b, bcDouble, true);
        expected.insert(FormSignature(*form, bridges, nitrogens));
      });
    }
  ASSERT_GT(expected.size(), 6u);

  std::map<std::string, int32_t> named;
  auto recording = [&](std::u16string Name) {
    return [&named, &bridges, &nitrogens, Name](const TMolecule& M) {
      const std::string sig = FormSignature(M, bridges, nitrogens);
      ++named[sig];
      if (Name == u"by double bonds") {
        std::string layer = sig;
        std::replace(layer.begin(), layer.end(), '/', '|');
        return u"InChI=1S/C20H14N4/b" + plat::Utf8ToUtf16(layer);
      }
      if (Name == u"by hydrogens") return u"InChI=1S/C20H14N4/h" + plat::Utf8ToUtf16(sig.substr(0, sig.find(" /b")));
      return Name;
    };
  };
  // As the library's binding does, the namer pays for each name from the budget.
  auto paying = [](TWorkBudget& Budget, TStdInchiOf Namer) {
    return [&Budget, Namer](const TMolecule& M) {
      Budget.Spend(WorkSteps::PerNamedAtom * M.AtomsCount());
      return Namer(M);
    };
  };
  auto m = TMolecule::MakeCopy(drawn.get());
  TWorkBudget budget;
  ASSERT_EQ(KekulizeAromaticSystems(m.get(), paying(budget, recording(u"InChI=1S/C20H14N4")),
                                    budget),
            TKekuleAnswer::Done);
  std::set<std::string> seen;
  for (const auto& [sig, calls] : named) {
    seen.insert(sig);
    EXPECT_EQ(calls, 1) << sig;
  }
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(AromaticBonds(*m), 0);
  EXPECT_EQ(Hydrogens(*m), 14);

  // A budget that cannot pay for every name is refused before any is asked: one step short,
  // nothing is named.
  const int64_t used = budget.Used();
  named.clear();
  m = TMolecule::MakeCopy(drawn.get());
  TWorkBudget short_(used - 1);
  EXPECT_EQ(KekulizeAromaticSystems(m.get(), paying(short_, recording(u"InChI=1S/C20H14N4")),
                                    short_),
            TKekuleAnswer::OverBudget);
  EXPECT_TRUE(named.empty());
  EXPECT_EQ(AromaticBonds(*m), AromaticBonds(*drawn));
  // Refused as its steps run out in the rings' stage, the budget ended with it.
  EXPECT_TRUE(short_.Spent());
  EXPECT_EQ(short_.End(), TWorkBudget::TEnd::Work);
  EXPECT_EQ(short_.EndedIn(), TWorkKind::Rings);

  for (auto [how, answer] : {std::pair{u"by double bonds", TKekuleAnswer::FormsDiffer},
                             {u"by hydrogens", TKekuleAnswer::Ambiguous}}) {
    SCOPED_TRACE(plat::Utf16ToUtf8(how));
    m = TMolecule::MakeCopy(drawn.get());
    EXPECT_EQ(Kekulized(m.get(), recording(how)), answer);
    EXPECT_EQ(AromaticBonds(*m), AromaticBonds(*drawn));
  }
}

// A bond drawn aromatic with either geometry (Open Babel's crossed double bonds of a
// macrocycle, typed 4) has no E or Z in any form: methyl-[18]annulene drawn so asks no name,
// and each of its double bonds keeps its either geometry for the InChI.
TEST_F(Kekulize, AnAromaticBondOfEitherGeometryKeepsItAsADoubleBond) {
  auto m = MakeMol({{u"C", 3}}, {});
  for (int32_t i = 2; i <= 19; ++i) m->AddAtom(u"C")->nH = i == 2 ? 0 : 1;
  for (int32_t i = 2; i <= 19; ++i)
    m->SetBond(i, i == 19 ? 2 : i + 1, MakeBondCode(EitherStereoDigit, bcAromatic), true);
  m->SetBond(1, 2, bcSingle, true);
  TCountingNamer namer;
  ASSERT_EQ(Kekulized(m.get(), namer.Fn()), TKekuleAnswer::Done);
  EXPECT_EQ(namer.Calls, 0);
  int32_t doubles = 0;
  for (int32_t i = 2; i <= 19; ++i) {
    const int32_t code = m->GetBond(i, i == 19 ? 2 : i + 1);
    if (IsDouble(code % 10)) {
      ++doubles;
      EXPECT_TRUE(IsEitherStereo(code)) << i;
    } else {
      EXPECT_EQ(BondStereoKind(code), 0) << i << ": a single bond drawn wavy would be another";
    }
  }
  EXPECT_EQ(doubles, 9);
}

// A macrocycle with a double bond drawn crossed, its steps counted from the drawing: a ring of
// ten carbons drawn aromatic but for the crossed C1=C2. The search of the rings of five to seven
// atoms follows the aromatic bonds only (from atom 1 down through 10, 9 ... and from each other
// atom upwards, seven atoms a path at most), each atom entered paying itself and its two bonds;
// where the bonds lie (a step an atom and each neighbour entered but the one it came from); the
// one trial form (a step an atom) and its matching of the free atoms 3 to 10, a path; the
// crossed bond's search (a step an atom) and the smallest ring through it, once from each end (a
// step an atom and one more, and the looks of going round: two at each atom but the last before
// the far end, which looks once where that end is its first neighbour); each aromatic bond's
// search of a small ring (a step an atom, then one look and two at each of five levels); the
// turning bonds between free atoms, 3-4 to 9-10: each pays its free atoms and the bonds fixed
// so far, and where the form's own double bond is tried single the atoms from it on are matched
// again (each vertex itself and its bonds, the search from the first, left alone: a step a vertex
// and the vertex) and found no form; the answer written (PerPlacedAtom an atom). Two names: the
// form's and the crossed bond's as its coordinates give it.
TEST_F(Kekulize, AMacrocycleWithACrossedDoubleBondPaysEachSearchAndMatching) {
  const auto bond = WorkSteps::PerRingSearchBond, trial = WorkSteps::PerTrialFormAtom,
             placed = WorkSteps::PerPlacedAtom;
  constexpr int64_t n = 10, free = 8;
  auto m = Ring({u"C", u"C", u"C", u"C", u"C", u"C", u"C", u"C", u"C", u"C"},
                {1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
  m->SetBond(1, 2, MakeBondCode(EitherStereoDigit, bcDouble), true);
  int64_t entered = 1 + 6; // from atom 1 down to 5
  for (int64_t a = 2; a <= n; ++a) entered += 1 + std::min<int64_t>(n - a, 6);
  const int64_t smallRings = bond * (1 + 2) * entered;
  const int64_t bondsLie = bond * (n + 2 * n - (n - 1));
  auto pathMatching = [&](int64_t Atoms) { return bond * (Atoms + 2 * (Atoms - 1)); };
  const int64_t form = trial * n + pathMatching(free);
  const int64_t crossed = bond * n + bond * ((n + 1) + 2 + 2 * 7 + 1) +
                          bond * ((n + 1) + 2 + 2 * 7 + 2);
  const int64_t stereoBonds = bond * n + bond * (n - 1) * (1 + 2 * 5);
  int64_t turning = 0;
  for (int64_t k = 0; k < free - 1; ++k) {
    turning += bond * (free + k + 1);
    // The form's own double bonds are 3-4, 5-6, 7-8, 9-10: each tried single leaves its
    // first atom alone among the atoms from it on, the path's first bond gone.
    if (k % 2 == 0) turning += pathMatching(free - k) - 2 * bond + bond * (free - k + 1);
  }
  const int64_t spent = smallRings + bondsLie + form + crossed + stereoBonds + turning + placed * n;
  int32_t names = 0;
  const TStdInchiOf namer = [&](const TMolecule&) {
    ++names;
    return std::u16string(u"InChI=1S/C10H10/c1-2-4-6-8-10-9-7-5-3-1/h1-10H");
  };
  TWorkBudget budget;
  ASSERT_EQ(KekulizeAromaticSystems(m.get(), namer, budget), TKekuleAnswer::Done);
  EXPECT_EQ(names, 2);
  EXPECT_EQ(budget.SpentOn(TWorkKind::Rings), spent);
  EXPECT_EQ(budget.Used(), spent);
}

} // namespace
