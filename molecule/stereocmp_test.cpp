#include "molecule/stereocmp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "core/workbudget.h"
#include "core/workbudget_testutil.h"
#include "molecule/elements.h"
#include "molecule/moleculs.h"
#include "molecule/molsrch_opt.h"
#include "molecule/stereo_testutil.h"

// Named, so that the using-directive ends with this file and not in the sources batched after it.
namespace stereocmptest {

using namespace stereotest;

TDynInt32Array Identity(const TMolecule* M) {
  TDynInt32Array m(size_t(M->AtomsCount()) + 1, 0);
  for (int32_t i = 1; i <= M->AtomsCount(); ++i) m[size_t(i)] = i;
  return m;
}

class StereoCmp : public testing::Test {
protected:
  static void SetUpTestSuite() { InitElements(); }
  void SetUp() override {
    Options = TMolSearchOptions::CreateDefault();
    Options->SetUseStereo(true);
    Options->SetUseRSStereo(true);
    Options->SetUseEZStereo(true);
  }
  bool Centre(TMolecule* M1, TMolecule* M2, int32_t A, bool Strict = false) {
    M2->SetSearchOptions(Options.get());
    const TDynInt32Array m12 = Identity(M1), m21 = Identity(M2);
    return CompareCenterStereo(M1, M2, m12, Strict, A, A, m21, TCallBudget());
  }
  bool Bond(TMolecule* M1, TMolecule* M2, int32_t A) {
    M2->SetSearchOptions(Options.get());
    const TDynInt32Array m12 = Identity(M1), m21 = Identity(M2);
    return CompareBondStereo(M1, M2, m12, A, A, m21);
  }
  std::unique_ptr<TMolSearchOptions> Options;
};

TEST_F(StereoCmp, AlanineCentres) {
  auto l = Alanine(false, false), lTurned = Alanine(false, true), d = Alanine(true, false);
  EXPECT_TRUE(Centre(lTurned.get(), l.get(), 1));
  EXPECT_FALSE(Centre(d.get(), l.get(), 1));
  // The wedge turned from up to down is the other enantiomer too.
  auto down = Alanine(false, false, 35);
  EXPECT_FALSE(Centre(down.get(), l.get(), 1));
  EXPECT_TRUE(Centre(Alanine(true, true, 35).get(), l.get(), 1));
  Options->SetUseRSStereo(false);
  EXPECT_TRUE(Centre(d.get(), l.get(), 1));
  EXPECT_TRUE(Centre(lTurned.get(), l.get(), 1));
}

TEST_F(StereoCmp, StrictQueryCentreNeedsAWedgeInTheTarget) {
  auto query = Alanine(false, false);
  auto plain = Alanine(false, false, 5);
  EXPECT_FALSE(Centre(plain.get(), query.get(), 1, true));
  EXPECT_TRUE(Centre(plain.get(), query.get(), 1, false));
}

// What two drawings state of their centres, each atom matched with its own number: a
// wedge states the centre, none leaves it open, and only two stated ones can differ.
TEST_F(StereoCmp, StatedCentresOfTwoDrawings) {
  struct TRow {
    const char* Case;
    bool Mirror1;
    int32_t Wedge1;
    bool Mirror2;
    int32_t Wedge2;
    TStatedStereo Expected;
  } rows[] = {
      {"both L", false, 15, false, 15, TStatedStereo::Alike},
      {"L and L drawn with the other wedge", false, 15, true, 25, TStatedStereo::Alike},
      {"neither states it", false, 5, true, 5, TStatedStereo::Alike},
      {"L and open", false, 15, false, 5, TStatedStereo::OneSided},
      {"open and D", false, 5, true, 15, TStatedStereo::OneSided},
      {"L and D", false, 15, true, 15, TStatedStereo::Differ},
  };
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.Case);
    auto m1 = Alanine(r.Mirror1, false, r.Wedge1), m2 = Alanine(r.Mirror2, false, r.Wedge2);
    // Whatever the molecules' own options: they compare configurations.
    m1->SetSearchOptions(nullptr);
    m2->SetSearchOptions(nullptr);
    for (TMolecule* m : {m1.get(), m2.get()})
      for (int32_t i = 1; i <= m->AtomsCount(); ++i) m->SetAtomMark(i, AtomMapMark, i);
    EXPECT_EQ(CompareStatedStereo(m1.get(), m2.get(), TCallBudget()), r.Expected);
    EXPECT_EQ(CompareStatedStereo(m2.get(), m1.get(), TCallBudget()), r.Expected);
    EXPECT_EQ(m1->GetAtomMark(4, AtomMapMark), 4) << "the map is left as it was";
  }
}

// Each stereo check of a matched pair pays four times the atoms of both molecules (their maps
// and the bond lengths read), before it looks; one step short it fails, the budget ended. The
// centres of both are known beforehand, so that none is sought (IsChiralAtom) on the way.
TEST_F(StereoCmp, EachCheckOfAPairPaysForBothMolecules) {
  auto l = Alanine(false, false), d = Alanine(true, false);
  l->SetSearchOptions(Options.get());
  d->SetSearchOptions(Options.get());
  for (TMolecule* m : {l.get(), d.get()}) {
    for (int32_t i = 1; i <= m->AtomsCount(); ++i) m->SetAtomMark(i, AtomMapMark, i);
    FillChiralAtoms(m, TCallBudget());
  }
  const TDynBooleanArray used(size_t(l->AtomsCount()) + 1, true);
  const int64_t price =
      WorkSteps::PerStereoCheckAtom * (int64_t(l->AtomsCount()) + d->AtomsCount());
  const struct {
    const char* Check;
    bool (*Run)(TMolecule*, TMolecule*, const TDynBooleanArray&, TWorkBudget&);
  } rows[] = {
      {"centre", [](TMolecule* A, TMolecule* B, const TDynBooleanArray& U,
                    TWorkBudget& W) { return CenterStereoMatches(A, B, U, false, 1, 1, U, W); }},
      {"bond", [](TMolecule* A, TMolecule* B, const TDynBooleanArray& U,
                  TWorkBudget& W) { return BondStereoMatches(A, B, U, 1, 1, U, W); }},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Check);
    TWorkBudget enough;
    const bool answer = r.Run(l.get(), d.get(), used, enough);
    EXPECT_EQ(enough.Used(), price);
    EXPECT_EQ(answer, r.Run(l.get(), d.get(), used, TCallBudget())) << "the same answer from another budget";
    TWorkBudget tight(price - 1);
    EXPECT_FALSE(r.Run(l.get(), d.get(), used, tight));
    EXPECT_TRUE(tight.Spent());
  }
}

// What two drawings state is paid as a stereo check of each matched pair (four times the atoms
// of both), before it looks; the centres of both are known beforehand, so that none is sought
// on the way. One step short it answers Differ, the budget ended.
TEST_F(StereoCmp, WhatTwoDrawingsStatePaysEachMatchedPair) {
  const struct {
    const char* Case;
    bool Mirror2;
    int32_t Wedge1, Wedge2;
    int32_t Matched;  // atoms 1 to Matched are each the other's partner
    int32_t Compared; // the pairs looked at: up to the first that differs
  } rows[] = {
      {"both L", false, 15, 15, 6, 6},
      {"neither states it", true, 5, 5, 6, 6},
      {"L and open", false, 15, 5, 6, 6},
      {"both L, the last O unmatched", false, 15, 15, 5, 5},
      {"L and D: the centre, atom 1, differs", true, 15, 15, 6, 1},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Case);
    auto m1 = Alanine(false, false, r.Wedge1), m2 = Alanine(r.Mirror2, false, r.Wedge2);
    for (TMolecule* m : {m1.get(), m2.get()}) {
      m->SetSearchOptions(nullptr);
      for (int32_t i = 1; i <= m->AtomsCount(); ++i)
        m->SetAtomMark(i, AtomMapMark, i <= r.Matched ? i : 0);
      FillChiralAtoms(m, TCallBudget());
    }
    const int64_t price = int64_t(r.Compared) * WorkSteps::PerStereoCheckAtom *
                          (int64_t(m1->AtomsCount()) + m2->AtomsCount());
    const TStatedStereo answer = CompareStatedStereo(m1.get(), m2.get(), TCallBudget());
    TWorkBudget enough;
    EXPECT_EQ(CompareStatedStereo(m1.get(), m2.get(), enough), answer);
    EXPECT_EQ(enough.Used(), price);
    TWorkBudget tight(price - 1);
    EXPECT_EQ(CompareStatedStereo(m1.get(), m2.get(), tight), TStatedStereo::Differ);
    EXPECT_TRUE(tight.Spent());
  }
}

// A potential centre sought on the spot pays for its two copies (an atom of the two, as a
// pair tried), then for their anchored comparison as the comparison of molecules pays (the
// same comparison made here of two copies alike, the second inverted at the atom).
TEST_F(StereoCmp, APotentialCentreSoughtPaysForItsCopies) {
  const struct {
    const char* Case;
    int32_t Atom;
    bool Centre;
  } rows[] = {{"alanine C2", 1, true}, {"alanine's carboxyl C", 3, false}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Case);
    auto m = Alanine(false, false);
    const int64_t copies = WorkSteps::PerMatchedPairAtom * 2 * int64_t(m->AtomsCount());
    std::unique_ptr<TMolSearchOptions> o = TMolSearchOptions::CreateCopy(Options.get());
    o->SetUseHinderedRotationStereo(true);
    o->SetDirectedStereoWedges(false);
    auto c1 = TMolecule::MakeCopy(m.get()), c2 = TMolecule::MakeCopy(m.get());
    for (TMolecule* c : {c1.get(), c2.get()}) {
      c->flagForPotentialChiral = true;
      c->ClearAllAtomMarks();
      c->SetSearchOptions(o.get());
    }
    c2->SetAtomMark(r.Atom, 5, 1);
    TDynBooleanArray use1(size_t(m->AtomsCount()) + 1, false), use2 = use1;
    use1[size_t(r.Atom)] = use2[size_t(r.Atom)] = true;
    TWorkBudget comparison;
    EXPECT_EQ(c1->MEqualEx(c2.get(), use1, use2, r.Atom, r.Atom, false, comparison), !r.Centre);
    c1.reset();
    c2.reset();
    const int64_t price = copies + comparison.Used();
    TWorkBudget enough;
    EXPECT_EQ(IsPotentialChiralAtom(m.get(), r.Atom, Options.get(), enough), r.Centre);
    EXPECT_EQ(enough.Used(), price);
    TWorkBudget tight(price - 1);
    EXPECT_FALSE(IsPotentialChiralAtom(m.get(), r.Atom, Options.get(), tight));
    EXPECT_TRUE(tight.Spent());
  }
}

TEST_F(StereoCmp, MapEntriesOutsideTheMoleculesReadAsUnmatched) {
  auto l = Alanine(false, false), d = Alanine(true, false);
  l->SetSearchOptions(Options.get());
  TDynInt32Array m12 = Identity(d.get()), m21 = Identity(l.get());
  m12[2] = 99;
  m21[2] = -4;
  // Two matched neighbours are too few to judge the centre.
  m12[3] = m21[3] = 0;
  EXPECT_TRUE(CompareCenterStereo(d.get(), l.get(), m12, false, 1, 1, m21, TCallBudget()));
  EXPECT_TRUE(CompareCenterStereo(d.get(), l.get(), Identity(d.get()), false, 7, 1, m21, TCallBudget()));
}

TEST_F(StereoCmp, DoubleBonds) {
  auto e = Butene(false), z = Butene(true);
  EXPECT_FALSE(Bond(e.get(), z.get(), 2));
  EXPECT_FALSE(Bond(e.get(), z.get(), 3));
  EXPECT_TRUE(Bond(e.get(), Butene(false).get(), 2));
  // A methyl at 178 degrees from the double bond: not judged.
  auto bent = Draw({{u"C", -100, 3}, {u"C", 0, 0}, {u"C", 100, 0}, {u"C", 187, 50}},
                   {{1, 2, 5}, {2, 3, 6}, {3, 4, 5}});
  EXPECT_TRUE(Bond(bent.get(), z.get(), 2));
  EXPECT_TRUE(Bond(z.get(), bent.get(), 2));
  // CH2= ends (1-butene) are never compared, however drawn.
  auto b1 = Draw({{u"C", 0, 0}, {u"C", 100, 0}, {u"C", 187, 50}, {u"C", 274, 0}},
                 {{1, 2, 6}, {2, 3, 5}, {3, 4, 5}});
  auto b1Flipped = Draw({{u"C", 0, 0}, {u"C", 100, 0}, {u"C", 187, -50}, {u"C", 274, 0}},
                        {{1, 2, 6}, {2, 3, 5}, {3, 4, 5}});
  EXPECT_TRUE(Bond(b1.get(), b1Flipped.get(), 2));
  Options->SetUseEZStereo(false);
  EXPECT_TRUE(Bond(e.get(), z.get(), 2));
}

// Zigzag chains: (name, x, y) atoms, single bonds, the atom to test and the answer.
struct TCentreCase {
  const char* What;
  std::vector<TAt> Atoms;
  std::vector<TBd> Bonds;
  int32_t Atom;
  bool Centre;
};

TEST_F(StereoCmp, PotentialCentres) {
  const std::vector<TCentreCase> cases = {
      {"butan-2-ol C2",
       {{u"C", 0, 0}, {u"C", 87, 50}, {u"C", 174, 0}, {u"C", 261, 50}, {u"O", 87, 150}},
       {{1, 2, 5}, {2, 3, 5}, {3, 4, 5}, {2, 5, 5}}, 2, true},
      {"propan-2-ol C2",
       {{u"C", 0, 0}, {u"C", 87, 50}, {u"C", 174, 0}, {u"O", 87, 150}},
       {{1, 2, 5}, {2, 3, 5}, {2, 4, 5}}, 2, false},
      {"3-methylhexane C3",
       {{u"C", 0, 0}, {u"C", 87, 50}, {u"C", 174, 0}, {u"C", 261, 50}, {u"C", 348, 0},
        {u"C", 435, 50}, {u"C", 174, -100}},
       {{1, 2, 5}, {2, 3, 5}, {3, 4, 5}, {4, 5, 5}, {5, 6, 5}, {3, 7, 5}}, 3, true},
      {"3-methylpentane C3",
       {{u"C", 0, 0}, {u"C", 87, 50}, {u"C", 174, 0}, {u"C", 261, 50}, {u"C", 348, 0},
        {u"C", 174, -100}},
       {{1, 2, 5}, {2, 3, 5}, {3, 4, 5}, {4, 5, 5}, {3, 6, 5}}, 3, false},
      {"butan-2-ol O",
       {{u"C", 0, 0}, {u"C", 87, 50}, {u"C", 174, 0}, {u"C", 261, 50}, {u"O", 87, 150}},
       {{1, 2, 5}, {2, 3, 5}, {3, 4, 5}, {2, 5, 5}}, 5, false},
      {"pent-3-yn-2-ol C4 (triple bond)",
       {{u"C", 0, 0}, {u"C", 87, 50}, {u"C", 174, 0}, {u"C", 261, 0}, {u"C", 348, 0},
        {u"O", 87, 150}},
       {{1, 2, 5}, {2, 3, 5}, {3, 4, 7}, {4, 5, 5}, {2, 6, 5}}, 4, false},
  };
  for (const TCentreCase& c : cases) {
    SCOPED_TRACE(c.What);
    auto m = Draw(c.Atoms, c.Bonds);
    EXPECT_EQ(IsPotentialChiralAtom(m.get(), c.Atom, Options.get(), TCallBudget()), c.Centre);
    // The mode is left and the marks of the molecule are untouched.
    EXPECT_FALSE(m->flagForPotentialChiral);
    for (int32_t i = 1; i <= m->AtomsCount(); ++i) EXPECT_EQ(m->GetAtomMark(i, 5), 0);
  }
}

TEST_F(StereoCmp, FillPotentialCentresTouchesOnlyWedgedAtoms) {
  auto l = Alanine(false, false);
  TDynBooleanArray flags(size_t(l->AtomsCount()) + 1, true);
  flags[1] = false;
  FillPotentialChiralAtoms(l.get(), flags, TCallBudget());
  EXPECT_TRUE(flags[1]);  // the wedged centre
  EXPECT_FALSE(flags[4]); // the methyl at the wide end is tested and is no centre
  for (int32_t i : {2, 3, 5, 6}) EXPECT_TRUE(flags[size_t(i)]) << i;
  // Past its budget it tells no centre apart: the wedged atoms are no centres.
  TWorkBudget none(0);
  TDynBooleanArray unpaid(size_t(l->AtomsCount()) + 1, true);
  FillPotentialChiralAtoms(l.get(), unpaid, none);
  EXPECT_TRUE(none.Spent());
  EXPECT_FALSE(unpaid[1]);
  EXPECT_FALSE(unpaid[4]);
  FillChiralAtoms(l.get(), TCallBudget());
  EXPECT_TRUE(IsChiralAtom(l.get(), 1, TCallBudget()));
  EXPECT_FALSE(IsChiralAtom(l.get(), 2, TCallBudget()));
  EXPECT_FALSE(IsChiralAtom(l.get(), 0, TCallBudget()));
  EXPECT_FALSE(l->flagForPotentialChiral);
}

TEST_F(StereoCmp, MeanBondLength) {
  EXPECT_EQ(MeanBondLength(Draw({{u"C", 0, 0}}, {}).get()), -1);
  auto m = Draw({{u"C", 0, 0}, {u"C", 30, 40}, {u"C", 30, 60}}, {{1, 2, 5}, {2, 3, 5}});
  EXPECT_DOUBLE_EQ(MeanBondLength(m.get()), 35);
}

} // namespace stereocmptest
